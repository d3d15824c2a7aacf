// The built-in table of the locales SetLocale accepts.
#include "platform/vbscript/ScriptLocales.h"

#include <vector>

namespace sv::vbs {

using namespace automation;

namespace {

using Order = RegionalSettings::DateOrder;

// The four lists are full months, short months, full weekdays and short weekdays, with weeks
// starting on Sunday; the other tables must keep this order. LocaleTable stores pointers to these
// objects, so they need static lifetime.
const CalendarNames kEnglish{
    {"January", "February", "March", "April", "May", "June", "July", "August", "September", "October", "November",
     "December"},
    {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"},
    {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"},
    {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"}};

// Letters outside ASCII are written as their UTF-8 bytes: \xC3\xA4 is the a-umlaut.
const CalendarNames kGerman{
    {"Januar", "Februar", "M\xC3\xA4rz", "April", "Mai", "Juni", "Juli", "August", "September", "Oktober", "November",
     "Dezember"},
    {"Jan", "Feb", "M\xC3\xA4r", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"},
    {"Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag"},
    {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"}};

// "d\xC3\xA9" is closed before "cembre" because a hex escape takes in every hex digit that
// follows, and c is one. Short forms equal to the full name, such as "mars", carry no dot.
const CalendarNames kFrench{
    {"janvier", "f\xC3\xA9vrier", "mars", "avril", "mai", "juin", "juillet", "ao\xC3\xBBt", "septembre", "octobre",
     "novembre", "d\xC3\xA9" "cembre"},
    {"janv.", "f\xC3\xA9vr.", "mars", "avr.", "mai", "juin", "juil.", "ao\xC3\xBBt", "sept.", "oct.", "nov.",
     "d\xC3\xA9" "c."},
    {"dimanche", "lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi"},
    {"dim.", "lun.", "mar.", "mer.", "jeu.", "ven.", "sam."}};

const CalendarNames kItalian{
    {"gennaio", "febbraio", "marzo", "aprile", "maggio", "giugno", "luglio", "agosto", "settembre", "ottobre",
     "novembre", "dicembre"},
    {"gen", "feb", "mar", "apr", "mag", "giu", "lug", "ago", "set", "ott", "nov", "dic"},
    {"domenica", "luned\xC3\xAC", "marted\xC3\xAC", "mercoled\xC3\xAC", "gioved\xC3\xAC", "venerd\xC3\xAC", "sabato"},
    {"dom", "lun", "mar", "mer", "gio", "ven", "sab"}};

// The literal for Saturday is split after \xA1 since the b that follows would count as a hex
// digit; "mi\xC3\xA9rcoles" needs no split, as r is not one.
const CalendarNames kSpanish{
    {"enero", "febrero", "marzo", "abril", "mayo", "junio", "julio", "agosto", "septiembre", "octubre", "noviembre",
     "diciembre"},
    {"ene.", "feb.", "mar.", "abr.", "may.", "jun.", "jul.", "ago.", "sep.", "oct.", "nov.", "dic."},
    {"domingo", "lunes", "martes", "mi\xC3\xA9rcoles", "jueves", "viernes", "s\xC3\xA1" "bado"},
    {"dom.", "lun.", "mar.", "mi\xC3\xA9.", "jue.", "vie.", "s\xC3\xA1" "b."}};

// Short names are listed rather than cut from the full ones: "maart" shortens to "mrt".
const CalendarNames kDutch{
    {"januari", "februari", "maart", "april", "mei", "juni", "juli", "augustus", "september", "oktober", "november",
     "december"},
    {"jan", "feb", "mrt", "apr", "mei", "jun", "jul", "aug", "sep", "okt", "nov", "dec"},
    {"zondag", "maandag", "dinsdag", "woensdag", "donderdag", "vrijdag", "zaterdag"},
    {"zo", "ma", "di", "wo", "do", "vr", "za"}};

// Here the letter a after \xA7 forces the split in the name for Tuesday.
const CalendarNames kPortuguese{
    {"janeiro", "fevereiro", "mar\xC3\xA7o", "abril", "maio", "junho", "julho", "agosto", "setembro", "outubro",
     "novembro", "dezembro"},
    {"jan", "fev", "mar", "abr", "mai", "jun", "jul", "ago", "set", "out", "nov", "dez"},
    {"domingo", "segunda-feira", "ter\xC3\xA7" "a-feira", "quarta-feira", "quinta-feira", "sexta-feira",
     "s\xC3\xA1" "bado"},
    {"dom", "seg", "ter", "qua", "qui", "sex", "s\xC3\xA1" "b"}};

// Numbers and dates: decimal and grouping signs, date order and separator, whether day and
// month take two digits, and the 24-hour clock (else h:mm:ss AM/PM).
RegionalSettings Numbers(char decimal, char group, Order order, char dateSeparator, bool pad, bool hour24) {
    RegionalSettings rs;
    rs.decimal = decimal;
    rs.group = group;
    rs.order = order;
    rs.dateSeparator = dateSeparator;
    rs.padDayMonth = pad;
    // The parameter says 24-hour, the field says 12-hour, so the flag is inverted.
    rs.hour12 = !hour24;
    return rs;
}

// Currency: its symbol before the amount or after it with a blank, two decimals, a minus sign.
CurrencySettings Money(const RegionalSettings& rs, const char* symbol, bool first, bool spaced) {
    CurrencySettings cs;
    cs.symbol = symbol;
    cs.symbolFirst = first;
    cs.spaced = spaced;
    // Amounts take their signs from the locale's number settings, so the two cannot differ. Fields
    // not set here keep the defaults of CurrencySettings.
    cs.decimal = rs.decimal;
    cs.group = rs.group;
    return cs;
}

struct ScriptLocale {
    std::int32_t lcid;
    RegionalConventions conventions;
};

// `names` is kept as a pointer, so pass one of the constant tables above, not a temporary.
ScriptLocale Locale(std::int32_t lcid, RegionalSettings rs, const char* symbol, bool symbolFirst, bool spaced,
                    const CalendarNames& names, const char* longDate) {
    // Must come before the return, which moves rs away.
    CurrencySettings cs = Money(rs, symbol, symbolFirst, spaced);
    return {lcid, RegionalConventions{std::move(rs), std::move(cs), &names, longDate}};
}

const std::vector<ScriptLocale>& LocaleTable() {
    // Built once, on the first call, and constant from then on, so pointers to its entries stay
    // valid while the program runs normally.
    static const std::vector<ScriptLocale> table = [] {
        const char* euro = "\xE2\x82\xAC";
        // US English is what a script has without SetLocale in the C locale.
        ScriptLocale us{1033, RegionalConventions{RegionalSettings{}, CurrencySettings{}, &kEnglish, "dddd, MMMM d, yyyy"}};
        const RegionalSettings german = Numbers(',', '.', Order::DMY, '.', true, true);
        const RegionalSettings french = Numbers(',', ' ', Order::DMY, '/', true, true);
        // Shared by the Italian and Brazilian rows and, through `spanish`, by both Spanish ones; a
        // change here reaches all four.
        const RegionalSettings latin = Numbers(',', '.', Order::DMY, '/', true, true);
        const RegionalSettings spanish = latin;
        // To add a locale, add a row with an identifier not yet used, since the lookup stops at
        // the first match. In the long dates, text between single quotes is literal: without the
        // quotes around " de " its d would read as a day field.
        return std::vector<ScriptLocale>{
            us,
            Locale(2057, Numbers('.', ',', Order::DMY, '/', true, true), "\xC2\xA3", true, false, kEnglish, "dd MMMM yyyy"),
            Locale(1031, german, euro, false, true, kGerman, "dddd, d. MMMM yyyy"),
            Locale(1036, french, euro, false, true, kFrench, "dddd d MMMM yyyy"),
            Locale(3084, Numbers(',', ' ', Order::YMD, '-', true, true), "$", false, true, kFrench, "d MMMM yyyy"),
            Locale(1040, latin, euro, false, true, kItalian, "dddd d MMMM yyyy"),
            Locale(3082, spanish, euro, false, true, kSpanish, "dddd, d' de 'MMMM' de 'yyyy"),
            Locale(1034, spanish, euro, false, true, kSpanish, "dddd, d' de 'MMMM' de 'yyyy"),
            Locale(1043, Numbers(',', '.', Order::DMY, '-', false, true), euro, true, true, kDutch, "dddd d MMMM yyyy"),
            Locale(1046, latin, "R$", true, true, kPortuguese, "dddd, d' de 'MMMM' de 'yyyy"),
        };
    }();
    return table;
}

}  // namespace

// The result points into the static table, so the caller does not own it and must not free it.
const RegionalConventions* ScriptLocaleConventions(std::int32_t lcid) {
    for (const ScriptLocale& l : LocaleTable())
        if (l.lcid == lcid) return &l.conventions;
    // There is no fallback to a related locale: 1033 and 2057 are found, but another English
    // identifier gives null.
    return nullptr;
}

}  // namespace sv::vbs

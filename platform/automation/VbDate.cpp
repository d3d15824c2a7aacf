// VB date serials, the regional date forms of the process locale, and reading date text.
#include "platform/automation/VbDate.h"

#include <langinfo.h>

#include <climits>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "foundation/LocalDateSerial.h"
#include "foundation/UtilStrings.h"
#include "platform/automation/Variant.h"

namespace sv::automation {

namespace {

// Both limits are serials, that is, days counted from 30 Dec 1899. DateSerial checks against them
// directly; IsValidDateSerial widens them to leave room for a time of day.
constexpr double kMinSerial = -657434.0;         // 1 Jan 100
constexpr double kMaxSerial = 2958465.0 + 86399.0 / 86400.0;  // 31 Dec 9999 23:59:59

// Days since 1970-01-01 of a civil date (proleptic Gregorian), and back.
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
    // The year is counted from March, so January and February belong to the year before and a leap
    // day falls at the very end. Month lengths then follow the single formula with 153 below.
    y -= m <= 2;
    // Years are grouped in 400-year cycles of 146097 days. Subtracting 399 first makes the
    // division round down for negative years, which keeps yoe in 0..399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the number of days from 1 March of year 0 to 1 Jan 1970. For 30 Dec 1899: era 4,
    // yoe 299, doy 304 and doe 109511 give 584388 + 109511 - 719468 = -25569.
    return era * 146097 + doe - 719468;
}

void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    // The corrections take out the leap days gathered so far, so that dividing by 365 gives the
    // year of the cycle. Day 0 has doe 135080, which gives yoe 369, doy 306 and mp 10, and so 1
    // January 1970.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// This is the day number of serial 0, -25569. Subtract it from a day number to get a serial's day,
// and add it to go back.
const std::int64_t kEpochDays = DaysFromCivil(1899, 12, 30);

// A serial from a day number (calendar order) and a time fraction: VB keeps the time of a
// negative serial as a positive fraction behind the day.
double Compose(std::int64_t day, double time) {
    // Six in the morning on day -2 is -2.25, not -1.75. Adding the fraction to a negative day
    // would give a different date when Decompose reads it back.
    return day >= 0 ? static_cast<double>(day) + time : static_cast<double>(day) - time;
}

// The reverse of Compose, rounded to whole seconds. The fraction is read without its sign, so
// -2.25 gives day -2 and 21600 seconds, and -0.25 reads the same as 0.25.
void Decompose(double serial, std::int64_t& day, std::int64_t& seconds) {
    const double whole = std::trunc(serial);
    day = static_cast<std::int64_t>(whole);
    seconds = std::llround(std::fabs(serial - whole) * 86400.0);
    // Rounding can reach a full day: 1.999999 gives 86400 seconds and becomes day 2 at midnight.
    // Time runs forward for negative serials too, so the day always goes up by one.
    if (seconds >= 86400) {
        seconds -= 86400;
        day += 1;
    }
}

// The window runs from 1930 to 2029: 29 is 2029 and 30 is 1930.
int TwoDigitYear(int y) { return y < 30 ? 2000 + y : 1900 + y; }

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
// m must already be in 1..12, as it indexes the table directly. ValidDay tests the month before it
// calls this.
int DaysInMonth(int y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// "C", "POSIX" and the C locale with UTF-8 text ("C.UTF-8"), which carry no regional conventions.
bool IsCLocale(const char* name) {
    // A null name, which setlocale can return, counts as the C locale.
    return name == nullptr || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0 ||
           std::strncmp(name, "C.", 2) == 0;
}

// The conventions this thread works in instead of the process locale's, or null.
const RegionalConventions* ThreadConventions() {
    // There are two levels: the thread's variable points to a slot, and the slot points to the
    // conventions. If either is null, the process locale applies.
    return detail::tRegionalSource ? *detail::tRegionalSource : nullptr;
}

}  // namespace

// Each thread starts with null and so follows the process locale until a source is set for it.
// Initialisation at compile time means the variable is valid from the thread's first read.
constinit thread_local const RegionalConventions* const* detail::tRegionalSource = nullptr;

// Thread conventions replace the locale as a whole. Otherwise the defaults of RegionalSettings are
// overwritten by category, numbers from LC_NUMERIC and dates from LC_TIME, so one may be regional
// while the other keeps its defaults.
RegionalSettings CurrentRegionalSettings() {
    if (const RegionalConventions* c = ThreadConventions()) return c->numbers;
    RegionalSettings rs;
    // Passing null only asks for the current locale's name and does not change it.
    if (!IsCLocale(std::setlocale(LC_NUMERIC, nullptr))) {
        const std::lconv* lc = std::localeconv();
        if (lc->decimal_point && lc->decimal_point[0]) rs.decimal = lc->decimal_point[0];
        // The separator is a single char, so one that begins with a non-ASCII byte, such as a
        // UTF-8 no-break space, is dropped rather than cut in half. 0 means no grouping.
        rs.group = lc->thousands_sep && lc->thousands_sep[0] && !(lc->thousands_sep[0] & 0x80) ? lc->thousands_sep[0]
                                                                                               : 0;
    }
    if (IsCLocale(std::setlocale(LC_TIME, nullptr))) return rs;

    // The date order, separator and padding are read out of the locale's strftime pattern:
    // "%d.%m.%Y" gives day, month, year with '.' and padded numbers. The text is copied at once
    // because later nl_langinfo calls may reuse the buffer.
    const std::string dateFormat = nl_langinfo(D_FMT);
    std::vector<char> order;
    bool sepFound = false;
    rs.padDayMonth = false;
    for (std::size_t i = 0; i < dateFormat.size(); ++i) {
        if (dateFormat[i] != '%') {
            // Only the first literal character after a field is taken as the separator; text
            // before the first field and later literals are ignored.
            if (!sepFound && !order.empty()) {
                rs.dateSeparator = dateFormat[i];
                sepFound = true;
            }
            continue;
        }
        if (++i >= dateFormat.size()) break;
        const char c = dateFormat[i];
        if (c == 'd' || c == 'e') order.push_back('d');
        if (c == 'm') order.push_back('m');
        if (c == 'y' || c == 'Y') order.push_back('y');
        // %e writes the day without a leading zero, so it adds to the order but does not ask for
        // padding.
        if (c == 'd' || c == 'm') rs.padDayMonth = true;
        // %F is short for %Y-%m-%d, so it sets the order, the separator and the padding in one go.
        if (c == 'F') order = {'y', 'm', 'd'}, rs.dateSeparator = '-', rs.padDayMonth = true;
    }
    // A pattern with fewer than three recognised fields leaves the default order in place.
    if (order.size() >= 3) {
        if (order[0] == 'y') rs.order = RegionalSettings::DateOrder::YMD;
        else if (order[0] == 'd') rs.order = RegionalSettings::DateOrder::DMY;
        else rs.order = RegionalSettings::DateOrder::MDY;
    }
    const std::string timeFormat = nl_langinfo(T_FMT);
    const std::string am = nl_langinfo(AM_STR);
    // A 12-hour clock needs both a pattern that uses it and a text for AM. Without that text,
    // morning and evening could not be told apart in the output.
    rs.hour12 = !am.empty() && (timeFormat.find("%p") != std::string::npos ||
                                timeFormat.find("%r") != std::string::npos || timeFormat.find("%I") != std::string::npos);
    if (rs.hour12) {
        rs.am = am;
        rs.pm = nl_langinfo(PM_STR);
    }
    return rs;
}

CurrencySettings CurrentCurrencySettings() {
    if (const RegionalConventions* c = ThreadConventions()) return c->currency;
    CurrencySettings cs;
    if (IsCLocale(std::setlocale(LC_MONETARY, nullptr))) return cs;
    const std::lconv* lc = std::localeconv();
    // Yields the text's character only if it is exactly one ASCII byte, and the fallback for
    // anything missing, longer or non-ASCII.
    auto single = [](const char* text, char fallback) {
        return text && text[0] && !(text[0] & 0x80) && !text[1] ? text[0] : fallback;
    };
    cs.symbol = lc->currency_symbol ? lc->currency_symbol : "";
    // CHAR_MAX in an lconv field means that the locale does not specify it, so the default of
    // CurrencySettings stays.
    if (lc->p_cs_precedes != CHAR_MAX) cs.symbolFirst = lc->p_cs_precedes != 0;
    if (lc->p_sep_by_space != CHAR_MAX) cs.spaced = lc->p_sep_by_space != 0;
    if (lc->frac_digits != CHAR_MAX) cs.digits = lc->frac_digits;
    // A locale without a usable monetary decimal point falls back on the one for ordinary numbers.
    cs.decimal = single(lc->mon_decimal_point, CurrentRegionalSettings().decimal);
    cs.group = lc->mon_thousands_sep && lc->mon_thousands_sep[0] ? single(lc->mon_thousands_sep, 0) : 0;
    // In lconv, a sign position of 0 stands for parentheses around the amount.
    cs.negativeInParens = lc->n_sign_posn == 0;
    return cs;
}

double DateSerial(int year, int month, int day) {
    if (year >= 0 && year < 100) year = TwoDigitYear(year);
    // Months outside 1..12 carry into the year, and the floor makes this work downward too. Month
    // 14 of 2023 is February 2024, and month 0 is December of the year before.
    std::int64_t y = year + static_cast<std::int64_t>(std::floor((month - 1) / 12.0));
    const int m = ((month - 1) % 12 + 12) % 12 + 1;
    if (y < 100 || y > 9999) RaiseVbError(err::kInvalidCall);
    // The day is added as an offset from the first of the month, so it may be 0, negative or past
    // the month's end: day 0 of March 2024 is 29 February.
    const std::int64_t days = DaysFromCivil(y, m, 1) + (day - 1) - kEpochDays;
    const double serial = static_cast<double>(days);
    // The year was in range, but a large day offset can still carry the date past either limit.
    if (serial < kMinSerial || serial > kMaxSerial) RaiseVbError(err::kInvalidCall);
    return serial;
}

double TimeSerial(int hour, int minute, int second) {
    // Hours, minutes and seconds may each be negative or exceed their usual range; only the total
    // counts. It is summed in 64 bits so that large hours cannot overflow.
    const std::int64_t total = std::int64_t{hour} * 3600 + std::int64_t{minute} * 60 + second;
    // The day is rounded down, so the rest is never negative, as Compose needs. Hour -1 gives a
    // total of -3600, day -1 and 82800 seconds, which is 23:00 on 29 Dec 1899. Hour 25 gives day 1
    // at 1:00.
    const std::int64_t day = total >= 0 ? total / 86400 : -((-total + 86399) / 86400);
    return Compose(day, static_cast<double>(total - day * 86400) / 86400.0);
}

DateParts SplitDate(double serial) {
    std::int64_t day = 0, seconds = 0;
    Decompose(serial, day, seconds);
    DateParts p;
    // The date comes from the day after rounding to seconds, so a time just short of midnight
    // shows as 0:00:00 of the next day and never as 24:00:00.
    CivilFromDays(day + kEpochDays, p.year, p.month, p.day);
    p.hour = static_cast<int>(seconds / 3600);
    p.minute = static_cast<int>(seconds / 60 % 60);
    p.second = static_cast<int>(seconds % 60);
    return p;
}

int Weekday(double serial) {
    std::int64_t day = 0, seconds = 0;
    Decompose(serial, day, seconds);
    // The result runs from 1 for Sunday to 7 for Saturday. A negative day leaves a remainder down
    // to -6, and the added 7 keeps the sum from going below zero. Day 1 gives 14 % 7 + 1 = 1, a
    // Sunday.
    return static_cast<int>(((day % 7) + 7 + 6) % 7) + 1;  // serial 0 was a Saturday
}

bool IsValidDateSerial(double serial) {
    // The time of a negative serial lies behind its day, so 1 Jan 100 12:00 is -657434.5.
    return std::isfinite(serial) && serial > kMinSerial - 1.0 && serial < kMaxSerial + 1.0 / 86400.0;
}

std::string FormatShortDate(double serial) {
    const RegionalSettings rs = CurrentRegionalSettings();
    const DateParts p = SplitDate(serial);
    char d[8], m[8], y[8];
    // Padding applies to day and month only; the year is written with at least four digits in each
    // order.
    std::snprintf(d, sizeof d, rs.padDayMonth ? "%02d" : "%d", p.day);
    std::snprintf(m, sizeof m, rs.padDayMonth ? "%02d" : "%d", p.month);
    std::snprintf(y, sizeof y, "%04d", p.year);
    const std::string sep(1, rs.dateSeparator);
    switch (rs.order) {
        case RegionalSettings::DateOrder::DMY: return d + sep + m + sep + y;
        case RegionalSettings::DateOrder::YMD: return y + sep + m + sep + d;
        default: return m + sep + d + sep + y;
    }
}

std::string FormatLongTime(double serial) {
    const RegionalSettings rs = CurrentRegionalSettings();
    const DateParts p = SplitDate(serial);
    char buf[64];
    if (rs.hour12) {
        // Hours 0 and 12 are both written as 12, and 13 becomes 1. The AM or PM text is chosen
        // from the 24-hour value.
        const int h = p.hour % 12 == 0 ? 12 : p.hour % 12;
        std::snprintf(buf, sizeof buf, "%d:%02d:%02d %s", h, p.minute, p.second,
                      (p.hour < 12 ? rs.am : rs.pm).c_str());
    } else {
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", p.hour, p.minute, p.second);
    }
    return buf;
}

std::string MonthName(int month, bool abbreviate) {
    static constexpr const char* kEnglish[] = {"January", "February", "March",     "April",   "May",      "June",
                                               "July",    "August",   "September", "October", "November", "December"};
    static constexpr nl_item kMon[] = {MON_1, MON_2, MON_3, MON_4, MON_5, MON_6, MON_7, MON_8, MON_9, MON_10, MON_11, MON_12};
    static constexpr nl_item kAbMon[] = {ABMON_1, ABMON_2, ABMON_3, ABMON_4,  ABMON_5,  ABMON_6,
                                         ABMON_7, ABMON_8, ABMON_9, ABMON_10, ABMON_11, ABMON_12};
    // This check protects the table lookups below, which use month - 1 as an index.
    if (month < 1 || month > 12) RaiseVbError(err::kInvalidCall);
    // Conventions may come without names; the process locale then supplies them.
    if (const RegionalConventions* c = ThreadConventions(); c && c->names)
        return (abbreviate ? c->names->monthsShort : c->names->months)[static_cast<std::size_t>(month - 1)];
    if (IsCLocale(std::setlocale(LC_TIME, nullptr))) {
        const std::string name = kEnglish[month - 1];
        // The English abbreviations are the first three letters of the full names.
        return abbreviate ? name.substr(0, 3) : name;
    }
    return nl_langinfo(abbreviate ? kAbMon[month - 1] : kMon[month - 1]);
}

std::string WeekdayName(int weekday, bool abbreviate) {
    static constexpr const char* kEnglish[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    static constexpr nl_item kDay[] = {DAY_1, DAY_2, DAY_3, DAY_4, DAY_5, DAY_6, DAY_7};
    static constexpr nl_item kAbDay[] = {ABDAY_1, ABDAY_2, ABDAY_3, ABDAY_4, ABDAY_5, ABDAY_6, ABDAY_7};
    // Weekdays are numbered as Weekday returns them, from 1 for Sunday, which is also the order of
    // DAY_1 to DAY_7.
    if (weekday < 1 || weekday > 7) RaiseVbError(err::kInvalidCall);
    if (const RegionalConventions* c = ThreadConventions(); c && c->names)
        return (abbreviate ? c->names->weekdaysShort : c->names->weekdays)[static_cast<std::size_t>(weekday - 1)];
    if (IsCLocale(std::setlocale(LC_TIME, nullptr))) {
        const std::string name = kEnglish[weekday - 1];
        return abbreviate ? name.substr(0, 3) : name;
    }
    return nl_langinfo(abbreviate ? kAbDay[weekday - 1] : kDay[weekday - 1]);
}

namespace {

// A date written by a pattern of the long date's letters.
std::string FormatDatePattern(double serial, std::string_view pattern) {
    const DateParts p = SplitDate(serial);
    std::string out;
    char buf[16];
    for (std::size_t i = 0; i < pattern.size();) {
        const char c = pattern[i];
        // Text between single quotes is copied as it stands, so its letters are not taken for
        // fields. If the closing quote is missing, the rest of the pattern is literal.
        if (c == '\'') {
            const std::size_t close = pattern.find('\'', i + 1);
            const std::size_t end = close == std::string_view::npos ? pattern.size() : close;
            out.append(pattern.substr(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        std::size_t n = 1;
        while (i + n < pattern.size() && pattern[i + n] == c) ++n;
        // A run of the same letter is one field, and its length picks the form. On 5 March 2024,
        // "d" gives 5, "dd" gives 05, "MMM" the short month name, "MMMM" the full one and "yy"
        // gives 24.
        i += n;
        if (c == 'd' && n >= 3) out += WeekdayName(Weekday(serial), n == 3);
        else if (c == 'M' && n >= 3) out += MonthName(p.month, n == 3);
        else if (c == 'd' || c == 'M') {
            std::snprintf(buf, sizeof buf, n == 2 ? "%02d" : "%d", c == 'd' ? p.day : p.month);
            out += buf;
        } else if (c == 'y') {
            std::snprintf(buf, sizeof buf, n <= 2 ? "%02d" : "%04d", n <= 2 ? p.year % 100 : p.year);
            out += buf;
        } else {
            // Other characters, such as spaces and commas, are copied through as often as they
            // occur.
            out.append(n, c);
        }
    }
    return out;
}

}  // namespace

std::string FormatLongDate(double serial) {
    // An empty pattern in the thread's conventions means none is set, and the date is then put
    // together from the regional order below.
    if (const RegionalConventions* c = ThreadConventions(); c && c->longDate[0] != '\0')
        return FormatDatePattern(serial, c->longDate);
    const RegionalSettings rs = CurrentRegionalSettings();
    const DateParts p = SplitDate(serial);
    const std::string day = std::to_string(p.day), month = MonthName(p.month, false);
    char year[8];
    std::snprintf(year, sizeof year, "%04d", p.year);
    std::string date;
    switch (rs.order) {
        case RegionalSettings::DateOrder::DMY: date = day + " " + month + " " + year; break;
        case RegionalSettings::DateOrder::YMD: date = year + (" " + month) + " " + day; break;
        default: date = month + " " + day + ", " + year;
    }
    return WeekdayName(Weekday(serial), false) + ", " + date;
}

// Day 0 stands for "no date" and 0 seconds for "no time", so 0.5 is written as a time alone and
// 2.0 as a date alone. Serial 0 is written as midnight. The tests use the rounded seconds, in line
// with the text that is printed.
std::string FormatGeneralDate(double serial) {
    std::int64_t day = 0, seconds = 0;
    Decompose(serial, day, seconds);
    if (day == 0) return FormatLongTime(serial);
    if (seconds == 0) return FormatShortDate(serial);
    return FormatShortDate(serial) + " " + FormatLongTime(serial);
}

// ---- Reading date text

namespace {

// Words are stored in lower case. For a number, text keeps the digits as typed, because ParseDate
// needs their count as well as the value.
struct Token {
    enum Kind { Number, Word, Colon, Sep } kind;
    std::string text;
    int value = 0;
};

// Splits the text into numbers, words and colons, and returns false at the first character that
// fits none of these and is no separator.
bool Tokenize(std::string_view s, std::vector<Token>& out) {
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (std::isdigit(c)) {
            std::size_t j = i;
            while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
            // No part of a date has more than four digits. The limit also keeps atoi within range.
            if (j - i > 4) return false;
            out.push_back({Token::Number, std::string(s.substr(i, j - i)), std::atoi(std::string(s.substr(i, j - i)).c_str())});
            i = j;
        } else if (std::isalpha(c) || c >= 0x80) {
            std::size_t j = i;
            while (j < s.size() && (std::isalpha(static_cast<unsigned char>(s[j])) || static_cast<unsigned char>(s[j]) >= 0x80))
                ++j;
            out.push_back({Token::Word, ToLowerAscii(s.substr(i, j - i))});
            i = j;
        } else if (c == ':') {
            out.push_back({Token::Colon, ":"});
            ++i;
        } else if (c == '/' || c == '-' || c == '.' || c == ',' || std::isspace(c)) {
            // Separators end a token but leave none behind, so "1/2/2024", "1-2-2024" and "1 2
            // 2024" all read alike.
            ++i;
        } else {
            return false;
        }
    }
    return true;
}

std::string Lower(const char* s) { return ToLowerAscii(s ? s : ""); }

// An English name written in full or shortened to three or more of its first letters.
bool IsEnglishName(const std::string& w, std::string_view full) {
    // Three letters are enough to tell the English months and weekdays apart, so "sep", "sept" and
    // "september" all match but "ma" does not.
    return w.size() >= 3 && w.size() <= full.size() && full.substr(0, w.size()) == w;
}

// A regional name as the date text's words are written: lower case, without an
// abbreviation's point ("janv." is "janv").
bool SameName(const std::string& w, const char* name) {
    std::string lower = ToLowerAscii(name);
    // Tokenize treats '.' as a separator, so a word from the text never ends in one.
    if (!lower.empty() && lower.back() == '.') lower.pop_back();
    return w == lower;
}

// 1..12 for an English or regional month name or abbreviation, 0 otherwise.
int MonthFromName(const std::string& w) {
    static constexpr const char* kEnglish[] = {"january", "february", "march",     "april",   "may",      "june",
                                               "july",    "august",   "september", "october", "november", "december"};
    // English names are tried first and work in each locale. After them come the thread's names if
    // it has any, otherwise those of the process locale, but never both.
    for (int m = 0; m < 12; ++m)
        if (IsEnglishName(w, kEnglish[m])) return m + 1;
    if (const RegionalConventions* c = ThreadConventions(); c && c->names) {
        for (int m = 0; m < 12; ++m)
            if (SameName(w, c->names->months[m]) || SameName(w, c->names->monthsShort[m])) return m + 1;
        return 0;
    }
    static constexpr nl_item kMon[] = {MON_1, MON_2, MON_3, MON_4, MON_5, MON_6, MON_7, MON_8, MON_9, MON_10, MON_11, MON_12};
    static constexpr nl_item kAbMon[] = {ABMON_1, ABMON_2, ABMON_3, ABMON_4,  ABMON_5,  ABMON_6,
                                         ABMON_7, ABMON_8, ABMON_9, ABMON_10, ABMON_11, ABMON_12};
    for (int m = 0; m < 12; ++m)
        if (w == Lower(nl_langinfo(kMon[m])) || w == Lower(nl_langinfo(kAbMon[m]))) return m + 1;
    return 0;
}

bool IsWeekdayName(const std::string& w) {
    static constexpr const char* kDays[] = {"sunday", "monday", "tuesday", "wednesday", "thursday", "friday", "saturday"};
    for (const char* d : kDays)
        if (IsEnglishName(w, d)) return true;
    if (const RegionalConventions* c = ThreadConventions(); c && c->names)
        for (int d = 0; d < 7; ++d)
            if (SameName(w, c->names->weekdays[d]) || SameName(w, c->names->weekdaysShort[d])) return true;
    return false;
}

int CurrentYear() { return SplitDate(NowDateSerial()).year; }

// A number with the count of digits typed. The count tells "24", which means 2024, from "0024",
// which is the year 24 and is rejected by ValidDay.
struct DateNum {
    int value;
    std::size_t digits;
};

int Year(const DateNum& n) { return n.digits <= 2 ? TwoDigitYear(n.value) : n.value; }

// The month is tested before DaysInMonth is called, which would otherwise index outside its table.
bool ValidDay(int y, int m, int d) { return y >= 100 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= DaysInMonth(y, m); }

// Day, month and year from the date numbers (no month name), in the regional order with
// VB's fallbacks when that order gives no valid date.
bool ResolveNumeric(const std::vector<DateNum>& n, RegionalSettings::DateOrder order, int& y, int& m, int& d) {
    using O = RegionalSettings::DateOrder;
    if (n.size() == 3) {
        std::vector<O> tries;
        // A first number of three or four digits can only be a year, so no other order is tried.
        if (n[0].digits > 2) tries = {O::YMD};
        else tries = {order, O::MDY, O::DMY, O::YMD};
        // The first order that gives a real date wins. "31/12/2023" in a month-first region fails
        // as month 31 and is then read as 31 December. "5/6/2023" is valid at once and stays May
        // 6.
        for (O o : tries) {
            if (o == O::YMD) y = Year(n[0]), m = n[1].value, d = n[2].value;
            else if (o == O::DMY) d = n[0].value, m = n[1].value, y = Year(n[2]);
            else m = n[0].value, d = n[1].value, y = Year(n[2]);
            if (ValidDay(y, m, d)) return true;
        }
        return false;
    }
    if (n.size() == 2) {
        // The second number cannot be a day, so it is a year and the date is the first of that
        // month: "3/2024" is 1 March 2024 and "5/45" is 1 May 1945.
        if (n[1].digits > 2 || n[1].value > 31) {  // month and year
            m = n[0].value, y = Year(n[1]), d = 1;
            return ValidDay(y, m, d);
        }
        y = CurrentYear();
        // Without a year the current one is used. Only the day-month-year order puts the day
        // first; year-month-day reads the pair as month and day.
        const bool dayFirst = order == O::DMY;
        m = dayFirst ? n[1].value : n[0].value;
        d = dayFirst ? n[0].value : n[1].value;
        if (ValidDay(y, m, d)) return true;
        // If the regional order fails, the pair is tried the other way round, so "25/3" in a
        // month-first region is 25 March.
        std::swap(m, d);
        return ValidDay(y, m, d);
    }
    return false;
}

}  // namespace

// Works in passes over the tokens, with used marking what is already consumed: first the clock
// time, then AM or PM, then the date from the rest. Text that does not fit yields nullopt and no
// error.
std::optional<double> ParseDate(std::string_view text) {
    std::vector<Token> t;
    if (!Tokenize(text, t) || t.empty()) return std::nullopt;
    const RegionalSettings rs = CurrentRegionalSettings();
    const std::string am = Lower(rs.am.c_str()), pm = Lower(rs.pm.c_str());

    std::vector<bool> used(t.size(), false);
    bool hasTime = false;
    int hour = 0, minute = 0, second = 0;
    // The time: h:mm[:ss], or a lone hour followed by AM/PM.
    for (std::size_t i = 0; i + 2 < t.size() && !hasTime; ++i) {
        if (t[i].kind == Token::Number && t[i + 1].kind == Token::Colon && t[i + 2].kind == Token::Number) {
            hour = t[i].value, minute = t[i + 2].value;
            used[i] = used[i + 1] = used[i + 2] = true;
            if (i + 4 < t.size() && t[i + 3].kind == Token::Colon && t[i + 4].kind == Token::Number) {
                second = t[i + 4].value;
                used[i + 3] = used[i + 4] = true;
            }
            hasTime = true;
        }
    }
    int ampm = 0;  // 1 AM, 2 PM
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i].kind != Token::Word) continue;
        const std::string& w = t[i].text;
        if (w == "am" || w == "a" || w == am) ampm = 1;
        else if (w == "pm" || w == "p" || w == pm) ampm = 2;
        else continue;
        used[i] = true;
        // Covers "5 pm": with no time found yet, the unused number just before the word becomes
        // the hour.
        if (!hasTime && i > 0 && t[i - 1].kind == Token::Number && !used[i - 1]) {
            hour = t[i - 1].value;
            used[i - 1] = true;
            hasTime = true;
        }
    }
    if (ampm != 0) {
        // AM or PM needs an hour from 1 to 12, so "13:00 pm" is rejected, as is an "am" with no
        // number before it.
        if (!hasTime || hour < 1 || hour > 12) return std::nullopt;
        // 12 becomes 0 before the afternoon's 12 hours are added, so 12 AM is hour 0 and 12 PM is
        // hour 12.
        hour = hour % 12 + (ampm == 2 ? 12 : 0);
    }
    if (hasTime && (hour > 23 || minute > 59 || second > 59)) return std::nullopt;

    std::vector<DateNum> nums;
    int monthName = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (used[i]) continue;
        if (t[i].kind == Token::Colon) return std::nullopt;
        if (t[i].kind == Token::Number) {
            nums.push_back({t[i].value, t[i].text.size()});
        } else if (const int m = MonthFromName(t[i].text); m != 0 && monthName == 0) {
            monthName = m;
        } else if (!IsWeekdayName(t[i].text)) {
            return std::nullopt;
        }
    }

    int y = 0, m = 0, d = 0;
    bool hasDate = true;
    if (monthName != 0) {
        m = monthName;
        if (nums.size() == 1) {
            // With a month name and one number, "March 2024" is the first of that month, while
            // "March 5" is the fifth in the current year.
            if (nums[0].digits > 2 || nums[0].value > 31) y = Year(nums[0]), d = 1;
            else y = CurrentYear(), d = nums[0].value;
        } else if (nums.size() == 2) {
            // With two numbers the day comes first unless the first one can only be a year: "5
            // March 24" is 5 March 2024, and "2024 March 5" is the same day.
            if (nums[0].digits > 2 || nums[0].value > 31) y = Year(nums[0]), d = nums[1].value;
            else d = nums[0].value, y = Year(nums[1]);
        } else {
            return std::nullopt;
        }
        if (!ValidDay(y, m, d)) return std::nullopt;
    } else if (nums.empty()) {
        // A time alone is a valid value on day 0, but a lone weekday name is not a date.
        if (!hasTime) return std::nullopt;
        hasDate = false;
    } else if (!ResolveNumeric(nums, rs.order, y, m, d)) {
        return std::nullopt;
    }

    const std::int64_t day = hasDate ? DaysFromCivil(y, m, d) - kEpochDays : 0;
    // Compose places the time correctly for dates before 30 Dec 1899 as well: 1 Jan 1899 6:00 is
    // day -363 and gives -363.25.
    return Compose(day, (hour * 3600 + minute * 60 + second) / 86400.0);
}

}  // namespace sv::automation

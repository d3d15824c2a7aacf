// VB dates and regional settings: date serials (days since 1899-12-30, time as the
// fraction), their parts, the general date text and reading date text as VB's CDate does.
// Regional settings follow the process locale (the C locale reads as US English), or on one
// thread the conventions a RegionalScope names there.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace sv::automation {

// The number and date conventions of the process locale.
struct RegionalSettings {
    enum class DateOrder { MDY, DMY, YMD };
    char decimal = '.';
    char group = ',';            // 0 when the locale groups no digits
    DateOrder order = DateOrder::MDY;
    char dateSeparator = '/';
    bool padDayMonth = false;    // "01/05/2024" rather than "1/5/2024"
    bool hour12 = true;          // "3:04:05 PM" rather than "15:04:05"
    std::string am = "AM";
    std::string pm = "PM";
};
RegionalSettings CurrentRegionalSettings();

// The currency conventions of the process locale; the C locale reads as US English.
struct CurrencySettings {
    std::string symbol = "$";
    bool symbolFirst = true;       // "$1.00" rather than "1.00 $"
    bool spaced = false;           // a blank between the symbol and the amount
    int digits = 2;                // after the decimal sign
    char decimal = '.';
    char group = ',';              // 0 when the locale groups no digits
    bool negativeInParens = false; // "($1.00)" rather than "-$1.00"
};
CurrencySettings CurrentCurrencySettings();

// The names of the months and weekdays of one language.
struct CalendarNames {
    std::array<const char*, 12> months, monthsShort;
    std::array<const char*, 7> weekdays, weekdaysShort;  // Sunday first
};

// A complete set of regional conventions, which a thread can work in instead of the process
// locale's (a script engine's own locale).
struct RegionalConventions {
    RegionalSettings numbers;
    CurrencySettings currency;
    const CalendarNames* names = nullptr;
    // The long date: d, dd, ddd, dddd, M, MM, MMM, MMMM, yy, yyyy, 'literal text'.
    const char* longDate = "";
};

namespace detail {
// Where this thread's conventions are named (see RegionalScope); null: the process locale's.
extern constinit thread_local const RegionalConventions* const* tRegionalSource;
}  // namespace detail

// While a scope lives, the number and date functions of this thread follow the conventions
// *source points to at each call (the process locale's while it points to none); a null
// source gives the process locale's. Scopes nest: the innermost holds. Cheap enough for
// every call of a script and of a host object's member.
class RegionalScope {
public:
    explicit RegionalScope(const RegionalConventions* const* source) noexcept : saved_(detail::tRegionalSource) {
        detail::tRegionalSource = source;
    }
    ~RegionalScope() { detail::tRegionalSource = saved_; }
    RegionalScope(const RegionalScope&) = delete;
    RegionalScope& operator=(const RegionalScope&) = delete;

private:
    const RegionalConventions* const* saved_;
};

struct DateParts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0;
};

// VB's DateSerial / TimeSerial: months and days out of range roll over as in VB;
// error 5 when the result lies outside years 100..9999.
double DateSerial(int year, int month, int day);
double TimeSerial(int hour, int minute, int second);
// The parts of a serial (time rounded to the second).
DateParts SplitDate(double serial);
// 1 = Sunday ... 7 = Saturday.
int Weekday(double serial);
// True when the serial lies in VB's date range (1 Jan 100 .. 31 Dec 9999).
bool IsValidDateSerial(double serial);

// The general date text: short date, a blank, long time; the date alone when the time
// is midnight, the time alone when the date part is 0 (30 Dec 1899).
std::string FormatGeneralDate(double serial);
std::string FormatShortDate(double serial);
std::string FormatLongTime(double serial);
// The long date: the weekday's and the month's names with the day and year in the regional
// order ("Tuesday, December 15, 2026" in US English).
std::string FormatLongDate(double serial);

// The regional name of a month (1..12) or a weekday (1 = Sunday ... 7 = Saturday), in full or
// abbreviated ("Dec", "Tue"); English in the C locale.
std::string MonthName(int month, bool abbreviate);
std::string WeekdayName(int weekday, bool abbreviate);

// Reads a date and/or time text as VB's CDate: numeric dates in the regional order (with
// VB's fallback when the day and month cannot be in that order), ISO "yyyy-mm-dd", English
// or regional month names, times with ":" and AM/PM. Nothing when the text is no date.
std::optional<double> ParseDate(std::string_view text);

}  // namespace sv::automation

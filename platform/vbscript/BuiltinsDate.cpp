// Date and time built-ins on VB date serials (days since 30 Dec 1899, time as fraction).
#include "platform/vbscript/Builtins.h"

#include "foundation/LocalDateSerial.h"
#include "platform/automation/VbDate.h"
#include "platform/vbscript/Engine.h"
#include "platform/vbscript/Lexer.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace sv::vbs {

using namespace automation;

namespace {


// A date serial as a point on a straight time line: VB keeps the time of a negative serial as a
// positive fraction behind its day (-1.25 is 29 Dec 1899 06:00), so arithmetic on hours or days
// goes through this form and back.
double Linear(double serial) {
    const double day = std::trunc(serial);
    return day + std::fabs(serial - day);
}

double FromLinear(double linear) {
    const double day = std::floor(linear);
    const double time = linear - day;
    return day >= 0 ? day + time : day - time;
}

// A date part of a value: Null gives Null, anything else its date serial.
template <class Fn>
Variant Part(const Variant& v, Fn fn) {
    if (ValueOf(v).IsNull()) return Variant::Null();
    return Variant(static_cast<std::int16_t>(fn(SplitDate(CDate(v)), CDate(v))));
}

int DayOfYear(const DateParts& p) {
    return static_cast<int>(DateSerial(p.year, p.month, p.day) - DateSerial(p.year, 1, 1)) + 1;
}

// 1 Jan of a year; year 99 (before the first valid date) counted back from year 100 so that
// DateSerial's two-digit-year window never applies.
double NewYear(int year) { return year >= 100 ? DateSerial(year, 1, 1) : DateSerial(100, 1, 1) - 365; }

// The first day of week 1 of a year: the week holding 1 January (firstWeek 1), the first week
// with at least four days of the year (2), or the first whole week (3).
double FirstWeekStart(int year, int firstDay, int firstWeek) {
    const double jan1 = NewYear(year);
    const int before = (Weekday(jan1) - firstDay + 7) % 7;  // days of that week in the old year
    double start = jan1 - before;
    if ((firstWeek == 2 && before > 3) || (firstWeek == 3 && before > 0)) start += 7;
    return start;
}

// The week of the year, days before week 1 counting in the last week of the year before and days
// in week 1 of the next year (when a week may be shared) counting as week 1.
int WeekOfYear(double serial, int firstDay, int firstWeek) {
    const double day = std::floor(Linear(serial));
    const int year = SplitDate(day).year;
    double start = FirstWeekStart(year, firstDay, firstWeek);
    if (day < start) start = FirstWeekStart(year - 1, firstDay, firstWeek);
    else if (firstWeek != 1 && year < 9999 && day >= FirstWeekStart(year + 1, firstDay, firstWeek)) return 1;
    return static_cast<int>((day - start) / 7) + 1;
}

std::string Interval(const Variant& v) { return ToLower(CStr(v)); }

double AddMonths(double serial, std::int64_t months) {
    const DateParts p = SplitDate(serial);
    const std::int64_t total = static_cast<std::int64_t>(p.year) * 12 + (p.month - 1) + months;
    if (total < 100 * 12 || total >= 10000 * 12) ThrowRuntimeError(err::kInvalidCall);
    const int year = static_cast<int>(total / 12), month = static_cast<int>(total % 12) + 1;
    const int last = static_cast<int>(DateSerial(year, month + 1, 1) - DateSerial(year, month, 1));
    const double linear = Linear(serial);
    return FromLinear(DateSerial(year, month, std::min(p.day, last)) + (linear - std::floor(linear)));
}

double DateAddImpl(const std::string& iv, std::int64_t n, double serial) {
    auto plus = [&](double days) { return FromLinear(Linear(serial) + days); };
    double r;
    if (iv == "yyyy") r = AddMonths(serial, n * 12);
    else if (iv == "q") r = AddMonths(serial, n * 3);
    else if (iv == "m") r = AddMonths(serial, n);
    else if (iv == "d" || iv == "y" || iv == "w") r = plus(static_cast<double>(n));
    else if (iv == "ww") r = plus(static_cast<double>(n) * 7);
    else if (iv == "h") r = plus(static_cast<double>(n) / 24);
    else if (iv == "n") r = plus(static_cast<double>(n) / 1440);
    else if (iv == "s") r = plus(static_cast<double>(n) / 86400);
    else ThrowRuntimeError(err::kInvalidCall);
    if (!IsValidDateSerial(r)) ThrowRuntimeError(err::kInvalidCall);
    return r;
}

std::int64_t DateDiffImpl(const std::string& iv, double a, double b, int firstDay) {
    const DateParts pa = SplitDate(a), pb = SplitDate(b);
    const double la = Linear(a), lb = Linear(b);
    // Whole units passed on the clock (the seconds rounded as SplitDate does).
    auto units = [&](double perDay) {
        return static_cast<std::int64_t>(std::floor(lb * perDay + 1e-7)) -
               static_cast<std::int64_t>(std::floor(la * perDay + 1e-7));
    };
    if (iv == "yyyy") return pb.year - pa.year;
    if (iv == "q") return (pb.year * 4 + (pb.month - 1) / 3) - (pa.year * 4 + (pa.month - 1) / 3);
    if (iv == "m") return (pb.year * 12 + pb.month) - (pa.year * 12 + pa.month);
    if (iv == "d" || iv == "y") return units(1);
    if (iv == "w") return units(1) / 7;
    if (iv == "ww") {
        auto start = [&](double linear) {
            const double day = std::floor(linear + 1e-7);
            return day - ((Weekday(day) - firstDay + 7) % 7);
        };
        return static_cast<std::int64_t>((start(lb) - start(la)) / 7);
    }
    if (iv == "h") return units(24);
    if (iv == "n") return units(1440);
    if (iv == "s") return units(86400);
    ThrowRuntimeError(err::kInvalidCall);
}

// The first day of the week (1 = Sunday; 0, the system's, is Sunday too).
int FirstDayArg(const Args& a, std::size_t i) {
    int d = Given(a, i) ? CLng(a[i]) : 1;
    if (d == 0) d = 1;
    if (d < 1 || d > 7) ThrowRuntimeError(err::kInvalidCall);
    return d;
}

// The rule for week 1 (1 = the week of 1 January; 0, the system's, is the same).
int FirstWeekArg(const Args& a, std::size_t i) {
    int w = Given(a, i) ? CLng(a[i]) : 1;
    if (w == 0) w = 1;
    if (w < 1 || w > 3) ThrowRuntimeError(err::kInvalidCall);
    return w;
}

}  // namespace

float TimerAt(std::chrono::system_clock::time_point now) {
    using namespace std::chrono;
    // The whole seconds and their fraction from one integer count, so the value never steps
    // back at a second's boundary.
    const auto sinceEpoch = now.time_since_epoch();
    const auto whole = floor<seconds>(sinceEpoch);
    const std::time_t t = static_cast<std::time_t>(whole.count());
    std::tm tm{};
    localtime_r(&t, &tm);
    const double frac = duration<double>(sinceEpoch - whole).count();
    return static_cast<float>(tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec + frac);
}

void AddDateBuiltins(std::vector<Builtin>& out) {
    using F = Variant (*)(Engine&, Args&);
    auto add = [&](const char* name, int lo, int hi, F fn) { out.push_back({name, lo, hi, fn, {}}); };
    add("Now", 0, 0, [](Engine&, Args&) { return Variant::FromDate(NowDateSerial()); });
    add("Date", 0, 0, [](Engine&, Args&) { return Variant::FromDate(std::floor(NowDateSerial())); });
    add("Time", 0, 0, [](Engine&, Args&) {
        double n = NowDateSerial();
        return Variant::FromDate(n - std::floor(n));
    });
    add("Timer", 0, 0, [](Engine&, Args&) { return Variant(TimerAt(std::chrono::system_clock::now())); });
    add("Year", 1, 1, [](Engine&, Args& a) { return Part(a[0], [](const DateParts& p, double) { return p.year; }); });
    add("Month", 1, 1, [](Engine&, Args& a) { return Part(a[0], [](const DateParts& p, double) { return p.month; }); });
    add("Day", 1, 1, [](Engine&, Args& a) { return Part(a[0], [](const DateParts& p, double) { return p.day; }); });
    add("Hour", 1, 1, [](Engine&, Args& a) { return Part(a[0], [](const DateParts& p, double) { return p.hour; }); });
    add("Minute", 1, 1, [](Engine&, Args& a) { return Part(a[0], [](const DateParts& p, double) { return p.minute; }); });
    add("Second", 1, 1, [](Engine&, Args& a) { return Part(a[0], [](const DateParts& p, double) { return p.second; }); });
    add("Weekday", 1, 2, [](Engine&, Args& a) {
        if (ValueOf(a[0]).IsNull()) return Variant::Null();
        int first = FirstDayArg(a, 1);
        return Variant(static_cast<std::int16_t>((Weekday(CDate(a[0])) - first + 7) % 7 + 1));
    });
    add("DateSerial", 3, 3, [](Engine&, Args& a) {
        const std::int16_t year = CInt(a[0]), month = CInt(a[1]), day = CInt(a[2]);
        return Variant::FromDate(DateSerial(year, month, day));
    });
    add("TimeSerial", 3, 3, [](Engine&, Args& a) {
        const std::int16_t hour = CInt(a[0]), minute = CInt(a[1]), second = CInt(a[2]);
        return Variant::FromDate(TimeSerial(hour, minute, second));
    });
    add("DateValue", 1, 1, [](Engine&, Args& a) { return Variant::FromDate(std::floor(CDate(a[0]))); });
    add("TimeValue", 1, 1, [](Engine&, Args& a) {
        double d = CDate(a[0]);
        return Variant::FromDate(d - std::floor(d));
    });
    add("DateAdd", 3, 3, [](Engine&, Args& a) {
        // The arguments are read in their order; the count is rounded to a whole number (a
        // Long), and a Null date gives Null.
        const std::string interval = Interval(a[0]);
        const std::int32_t count = CLng(a[1]);
        if (ValueOf(a[2]).IsNull()) return Variant::Null();
        return Variant::FromDate(DateAddImpl(interval, count, CDate(a[2])));
    });
    add("DateDiff", 3, 5, [](Engine&, Args& a) {
        const int firstDay = FirstDayArg(a, 3);
        FirstWeekArg(a, 4);  // checked; a count of weeks does not depend on it
        if (ValueOf(a[1]).IsNull() || ValueOf(a[2]).IsNull()) return Variant::Null();
        const std::string interval = Interval(a[0]);
        const double from = CDate(a[1]), to = CDate(a[2]);
        return Variant(DateDiffImpl(interval, from, to, firstDay));
    });
    add("DatePart", 2, 4, [](Engine&, Args& a) {
        if (ValueOf(a[1]).IsNull()) return Variant::Null();
        std::string iv = Interval(a[0]);
        double d = CDate(a[1]);
        DateParts p = SplitDate(d);
        const int first = FirstDayArg(a, 2);
        const int firstWeek = FirstWeekArg(a, 3);
        int r;
        if (iv == "yyyy") r = p.year;
        else if (iv == "q") r = (p.month - 1) / 3 + 1;
        else if (iv == "m") r = p.month;
        else if (iv == "y") r = DayOfYear(p);
        else if (iv == "d") r = p.day;
        else if (iv == "w") r = (Weekday(d) - first + 7) % 7 + 1;
        else if (iv == "ww") r = WeekOfYear(d, first, firstWeek);
        else if (iv == "h") r = p.hour;
        else if (iv == "n") r = p.minute;
        else if (iv == "s") r = p.second;
        else ThrowRuntimeError(err::kInvalidCall);
        return Variant(static_cast<std::int16_t>(r));
    });
    add("MonthName", 1, 2, [](Engine&, Args& a) {
        const std::int32_t month = CLng(a[0]);
        return Variant(MonthName(month, Given(a, 1) && CBool(a[1])));
    });
    add("WeekdayName", 1, 3, [](Engine&, Args& a) {
        const int w = CLng(a[0]);
        if (w < 1 || w > 7) ThrowRuntimeError(err::kInvalidCall);
        const int first = FirstDayArg(a, 2);
        return Variant(WeekdayName((w - 1 + first - 1) % 7 + 1, Given(a, 1) && CBool(a[1])));
    });
    add("FormatDateTime", 1, 2, [](Engine&, Args& a) {
        // As the number formats, a Null value is no date (error 13).
        if (ValueOf(a[0]).IsNull()) ThrowRuntimeError(err::kTypeMismatch);
        double d = CDate(a[0]);
        int fmt = Given(a, 1) ? CLng(a[1]) : 0;
        switch (fmt) {
            case 0: return Variant(FormatGeneralDate(d));
            case 1: return Variant(FormatLongDate(d));
            case 2: return Variant(FormatShortDate(d));
            case 3: return Variant(FormatLongTime(d));
            case 4: {
                DateParts p = SplitDate(d);
                char buf[16];
                std::snprintf(buf, sizeof buf, "%02d:%02d", p.hour, p.minute);
                return Variant(std::string(buf));
            }
            default: ThrowRuntimeError(err::kInvalidCall);
        }
    });
}

}  // namespace sv::vbs

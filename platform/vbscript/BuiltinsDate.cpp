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

bool Given(const Args& a, std::size_t i) { return a.size() > i && !a[i].IsMissing(); }

const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// A date part of a value: Null gives Null, anything else its date serial.
template <class Fn>
Variant Part(const Variant& v, Fn fn) {
    if (ValueOf(v).IsNull()) return Variant::Null();
    return Variant(static_cast<std::int16_t>(fn(SplitDate(CDate(v)), CDate(v))));
}

int DayOfYear(const DateParts& p) {
    return static_cast<int>(DateSerial(p.year, p.month, p.day) - DateSerial(p.year, 1, 1)) + 1;
}

// Week of the year counting from the week of 1 January (weeks starting on `firstDay`).
int WeekOfYear(double serial, int firstDay) {
    DateParts p = SplitDate(serial);
    double jan1 = DateSerial(p.year, 1, 1);
    int offset = (Weekday(jan1) - firstDay + 7) % 7;
    return static_cast<int>((std::floor(serial) - jan1 + offset) / 7) + 1;
}

std::string Interval(const Variant& v) { return ToLower(CStr(v)); }

double AddMonths(double serial, std::int64_t months) {
    DateParts p = SplitDate(serial);
    std::int64_t total = static_cast<std::int64_t>(p.year) * 12 + (p.month - 1) + months;
    int year = static_cast<int>(total / 12), month = static_cast<int>(total % 12) + 1;
    int last = static_cast<int>(DateSerial(year, month + 1, 1) - DateSerial(year, month, 1));
    double time = serial - std::floor(serial);
    return DateSerial(year, month, std::min(p.day, last)) + time;
}

double DateAddImpl(const std::string& iv, double n, double serial) {
    auto whole = static_cast<std::int64_t>(std::trunc(n));
    double r;
    if (iv == "yyyy") r = AddMonths(serial, whole * 12);
    else if (iv == "q") r = AddMonths(serial, whole * 3);
    else if (iv == "m") r = AddMonths(serial, whole);
    else if (iv == "d" || iv == "y" || iv == "w") r = serial + static_cast<double>(whole);
    else if (iv == "ww") r = serial + static_cast<double>(whole) * 7;
    else if (iv == "h") r = serial + static_cast<double>(whole) / 24;
    else if (iv == "n") r = serial + static_cast<double>(whole) / 1440;
    else if (iv == "s") r = serial + static_cast<double>(whole) / 86400;
    else ThrowRuntimeError(err::kInvalidCall);
    if (!IsValidDateSerial(r)) ThrowRuntimeError(err::kInvalidCall);
    return r;
}

std::int64_t DateDiffImpl(const std::string& iv, double a, double b, int firstDay) {
    DateParts pa = SplitDate(a), pb = SplitDate(b);
    auto units = [&](double perDay) {
        return static_cast<std::int64_t>(std::floor(b * perDay + 1e-7)) -
               static_cast<std::int64_t>(std::floor(a * perDay + 1e-7));
    };
    if (iv == "yyyy") return pb.year - pa.year;
    if (iv == "q") return (pb.year * 4 + (pb.month - 1) / 3) - (pa.year * 4 + (pa.month - 1) / 3);
    if (iv == "m") return (pb.year * 12 + pb.month) - (pa.year * 12 + pa.month);
    if (iv == "d" || iv == "y") return units(1);
    if (iv == "w") return units(1) / 7;
    if (iv == "ww") {
        auto start = [&](double s) { return std::floor(s) - ((Weekday(s) - firstDay + 7) % 7); };
        return static_cast<std::int64_t>((start(b) - start(a)) / 7);
    }
    if (iv == "h") return units(24);
    if (iv == "n") return units(1440);
    if (iv == "s") return units(86400);
    ThrowRuntimeError(err::kInvalidCall);
}

std::string LongDate(double serial) {
    DateParts p = SplitDate(serial);
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s, %s %02d, %d", kDays[Weekday(serial) - 1], kMonths[p.month - 1], p.day,
                  p.year);
    return buf;
}

int FirstDayArg(const Args& a, std::size_t i) {
    int d = Given(a, i) ? CLng(a[i]) : 1;
    if (d == 0) d = 1;
    if (d < 1 || d > 7) ThrowRuntimeError(err::kInvalidCall);
    return d;
}

}  // namespace

void AddDateBuiltins(std::vector<Builtin>& out) {
    using F = Variant (*)(Engine&, Args&);
    auto add = [&](const char* name, int lo, int hi, F fn) { out.push_back({name, lo, hi, fn, {}}); };
    add("Now", 0, 0, [](Engine&, Args&) { return Variant::FromDate(NowDateSerial()); });
    add("Date", 0, 0, [](Engine&, Args&) { return Variant::FromDate(std::floor(NowDateSerial())); });
    add("Time", 0, 0, [](Engine&, Args&) {
        double n = NowDateSerial();
        return Variant::FromDate(n - std::floor(n));
    });
    add("Timer", 0, 0, [](Engine&, Args&) {
        using namespace std::chrono;
        auto now = system_clock::now();
        std::time_t t = system_clock::to_time_t(now);
        std::tm tm{};
        localtime_r(&t, &tm);
        double frac = duration<double>(now.time_since_epoch()).count();
        frac -= std::floor(frac);
        return Variant(static_cast<float>(tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec + frac));
    });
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
        return Variant::FromDate(DateSerial(CInt(a[0]), CInt(a[1]), CInt(a[2])));
    });
    add("TimeSerial", 3, 3, [](Engine&, Args& a) {
        return Variant::FromDate(TimeSerial(CInt(a[0]), CInt(a[1]), CInt(a[2])));
    });
    add("DateValue", 1, 1, [](Engine&, Args& a) { return Variant::FromDate(std::floor(CDate(a[0]))); });
    add("TimeValue", 1, 1, [](Engine&, Args& a) {
        double d = CDate(a[0]);
        return Variant::FromDate(d - std::floor(d));
    });
    add("DateAdd", 3, 3, [](Engine&, Args& a) {
        return Variant::FromDate(DateAddImpl(Interval(a[0]), CDbl(a[1]), CDate(a[2])));
    });
    add("DateDiff", 3, 5, [](Engine&, Args& a) {
        if (ValueOf(a[1]).IsNull() || ValueOf(a[2]).IsNull()) return Variant::Null();
        return Variant(DateDiffImpl(Interval(a[0]), CDate(a[1]), CDate(a[2]), FirstDayArg(a, 3)));
    });
    add("DatePart", 2, 4, [](Engine&, Args& a) {
        if (ValueOf(a[1]).IsNull()) return Variant::Null();
        std::string iv = Interval(a[0]);
        double d = CDate(a[1]);
        DateParts p = SplitDate(d);
        int first = FirstDayArg(a, 2);
        int r;
        if (iv == "yyyy") r = p.year;
        else if (iv == "q") r = (p.month - 1) / 3 + 1;
        else if (iv == "m") r = p.month;
        else if (iv == "y") r = DayOfYear(p);
        else if (iv == "d") r = p.day;
        else if (iv == "w") r = (Weekday(d) - first + 7) % 7 + 1;
        else if (iv == "ww") r = WeekOfYear(d, first);
        else if (iv == "h") r = p.hour;
        else if (iv == "n") r = p.minute;
        else if (iv == "s") r = p.second;
        else ThrowRuntimeError(err::kInvalidCall);
        return Variant(static_cast<std::int32_t>(r));
    });
    add("MonthName", 1, 2, [](Engine&, Args& a) {
        int m = CLng(a[0]);
        if (m < 1 || m > 12) ThrowRuntimeError(err::kInvalidCall);
        std::string name = kMonths[m - 1];
        return Variant(Given(a, 1) && CBool(a[1]) ? name.substr(0, 3) : name);
    });
    add("WeekdayName", 1, 3, [](Engine&, Args& a) {
        int w = CLng(a[0]);
        if (w < 1 || w > 7) ThrowRuntimeError(err::kInvalidCall);
        int first = FirstDayArg(a, 2);
        std::string name = kDays[(w - 1 + first - 1) % 7];
        return Variant(Given(a, 1) && CBool(a[1]) ? name.substr(0, 3) : name);
    });
    add("FormatDateTime", 1, 2, [](Engine&, Args& a) {
        double d = CDate(a[0]);
        int fmt = Given(a, 1) ? CLng(a[1]) : 0;
        switch (fmt) {
            case 0: return Variant(FormatGeneralDate(d));
            case 1: return Variant(LongDate(d));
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

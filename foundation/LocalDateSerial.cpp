/*
 * Converts a moment to a date serial through its local calendar fields. Whole days are counted
 * between calendar dates, not from elapsed seconds, so a change of daylight saving time does not
 * shift the day count.
 */
#include "foundation/LocalDateSerial.h"

#include <ctime>

namespace sv {

double LocalDateSerial(std::chrono::system_clock::time_point moment) {
    using namespace std::chrono;
    const std::time_t t = system_clock::to_time_t(moment);
    std::tm local{};
    localtime_r(&t, &local);
    const sys_days date = year_month_day{year{local.tm_year + 1900}, month{static_cast<unsigned>(local.tm_mon + 1)},
                                         day{static_cast<unsigned>(local.tm_mday)}};
    constexpr sys_days kSerialZero = year{1899} / December / 30;
    const int seconds = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    // Example: 1 January 1900, 06:00 gives 2 + 21600 / 86400 = 2.25.
    return static_cast<double>((date - kSerialZero).count()) + seconds / 86400.0;
}

double NowDateSerial() { return LocalDateSerial(std::chrono::system_clock::now()); }

}  // namespace sv

// The local date and time as a date serial: days since 30 Dec 1899 with the time of day as the
// fraction, to the whole second (the form the script engine, macros and listing items use for "now").
#pragma once

#include <chrono>

namespace sv {

// The serial of a moment in the process's local time zone.
double LocalDateSerial(std::chrono::system_clock::time_point moment);
// The serial of the present moment.
double NowDateSerial();

}  // namespace sv

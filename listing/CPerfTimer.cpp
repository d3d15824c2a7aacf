/*
 * Adds up running time over start, pause and resume, and prints the total as text. DoStart marks a
 * starting point, and DoPause adds the stretch since then; DoStop goes through DoPause. Printing
 * reads only the stored total, so during a run it leaves out the current stretch.
 */
#include "listing/CPerfTimer.h"

#include <clocale>
#include <cmath>
#include <cstdio>

namespace sv {

std::string FormatHashPattern(double value, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, std::fabs(value));
    std::string digits = buf;
    // snprintf writes the locale's separator; find it as the first non-digit.
    std::size_t sep = 0;
    while (sep < digits.size() && digits[sep] >= '0' && digits[sep] <= '9') ++sep;
    std::string whole = digits.substr(0, sep);
    std::string fraction = sep < digits.size() ? digits.substr(sep + 1) : std::string();
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    if (whole == "0") whole.clear();
    const char* point = std::localeconv()->decimal_point;
    // The sign is dropped when rounding leaves no digits: -0.0004 with 3 decimals gives ".".
    std::string out = (value < 0 && (!whole.empty() || !fraction.empty())) ? "-" : "";
    return out + whole + (point && *point ? point : ".") + fraction;
}

void CPerfTimer::DoStart() {
    if (state_ == State::Running) return;
    // Only a start after a stop clears the total; after a pause it is kept.
    if (state_ == State::Stopped) elapsed_ = 0;
    start_ = Now();
    state_ = State::Running;
}

std::string CPerfTimer::DoPause() {
    if (state_ == State::Running) {
        elapsed_ += std::chrono::duration<double>(Now() - start_).count();
        state_ = State::Paused;
    }
    return PrintSec();
}

std::string CPerfTimer::DoStop() {
    // Must come before the state changes, or DoPause would not add the last stretch.
    std::string reading = DoPause();
    state_ = State::Stopped;
    return reading;
}

std::string CPerfTimer::PrintSec() const { return FormatHashPattern(elapsed_, 3); }

std::string CPerfTimer::PrintMsSec() const { return FormatHashPattern(elapsed_ * 1000.0, 3); }

}  // namespace sv

// Number and date texts of the results and status documents: numbers by a digit pattern
// ("#.##", "#0.00", "#00", "#", "0") with the decimal separator of the process locale, and
// the current local date and time in the general date form.
//
// Threads: any.
#pragma once

#include <string>

namespace sv {

// The value by a pattern of "0" and "#" digits with an optional "." (the locale's decimal
// separator is written). Before the point, each "0" is a digit always written and "#" one
// written only when needed; after it, "0" digits are always written and "#" digits drop when
// trailing zeros. The value is rounded (halves away from zero) to the places after the point.
// "#.##": 12.5 -> "12.5", 0.25 -> ".25", 7 -> "7."; "#" of 0.4 -> ""; "#0.00" of 2.5 -> "2.50";
// "#00" of 5 -> "05".
std::string FormatNumberPattern(double value, const std::string& pattern);

// The current local date and time in the general date form (short date, a blank, long time).
std::string NowGeneralDateText();

// The current local date and time by a strftime pattern ("%Y-%m-%d_%H-%M-%S").
std::string NowLocalText(const char* pattern);

}  // namespace sv

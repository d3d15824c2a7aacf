// Number text as VB reads and writes it: the regional decimal and group separators,
// "&H"/"&O" prefixes, exponents; 15 significant digits for Double, 7 for Single.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sv::automation {

// The number a text stands for, or nothing when it is no number (VB's string coercion).
std::optional<double> ParseVbNumber(std::string_view text);

// VB's text of a number: "0.1", "1E+20", "1.5E-05"; significant = 15 (Double) or 7 (Single).
std::string FormatVbNumber(double value, int significant = 15);

}  // namespace sv::automation

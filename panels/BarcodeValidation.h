// The filter a barcode value must pass to count as a barcode of its definition: none, a length
// range, a pattern the whole value matches, or a pattern the value starts with. Patterns use the
// four pattern symbols of the macro catalogue (one digit, any one character, digits to the end,
// any characters to the end); every other pattern character must equal the value's character.
// Values and patterns are UTF-8; a character is a code point (a byte that is no valid UTF-8 counts
// as one character). Pure functions: safe from any thread.
#pragma once

#include "sessioncore/ProjectSettings.h"

#include <cstdint>
#include <string>

namespace sv {

// Bounds of the length boxes.
inline constexpr std::int32_t kMinBarcodeLengthLimit = 0;
inline constexpr std::int32_t kMaxBarcodeLengthLimit = 999;

// Whether the value passes the definition's filter: Length the length within the limits above 0;
// Pattern the pattern matches; StartWith the start pattern followed by "any characters to the end"
// matches; an empty pattern and any other code accept every value.
bool IsValidBarcode(const std::string& text, const BarcodeSettings& rule);

// The pattern match alone: without a to-the-end symbol as its last character the pattern must be
// as long as the value; position by position "any character" accepts anything, "one digit" a
// digit, "digits to the end" a digit here and at every later position, "any characters to the end"
// the rest at once; every other character must be equal (letter case counts).
bool MatchesBarcodePattern(const std::string& text, const std::string& pattern);

}  // namespace sv

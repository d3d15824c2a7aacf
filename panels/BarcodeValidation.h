// The filter a barcode value must pass to count as a barcode of its definition: none, a length
// range, a pattern the whole value matches, or a pattern the value starts with. Patterns use the
// four pattern symbols of the macro catalogue (one digit, any one character, digits to the end,
// any characters to the end); every other pattern character must equal the value's character.
// Values and patterns are UTF-8; a character is a code point (a byte that is no valid UTF-8 counts
// as one character). Pure functions: safe from any thread.
#pragma once

#include "foundation/clsXmlSettings.h"

#include <cstdint>
#include <string>

namespace sv {

// Codes of root\Validation.
inline constexpr std::int32_t kValidationNone = 100;
inline constexpr std::int32_t kValidationLength = 101;
inline constexpr std::int32_t kValidationPattern = 102;
inline constexpr std::int32_t kValidationStartsWith = 103;

// Bounds of the length boxes.
inline constexpr std::int32_t kMinBarcodeLengthLimit = 0;
inline constexpr std::int32_t kMaxBarcodeLengthLimit = 999;

// The filter of one definition as stored under its root.
struct BarcodeValidationRule {
    std::int32_t validation = kValidationNone;
    std::int32_t minLength = 0;  // MinBcLength; 0 or less: no lower limit
    std::int32_t maxLength = 0;  // MaxBcLength; 0 or less: no upper limit
    std::string pattern;         // Pattern (validation 102)
    std::string startWith;       // StartWith (validation 103)
};

// The filter under root ("Barcode", "Barcode1", "Barcode2"): Validation, MinBcLength, MaxBcLength,
// Pattern and StartWith through the settings reader (missing or empty numbers read as 0).
BarcodeValidationRule ReadValidationRule(const clsXmlSettings& settings, const std::string& root);

// Whether the value passes the filter: 101 the length within the limits above 0; 102 the pattern
// matches; 103 the start pattern followed by "any characters to the end" matches; an empty pattern
// and any other code accept every value.
bool IsValidBarcode(const std::string& text, const BarcodeValidationRule& rule);

// The pattern match alone: without a to-the-end symbol as its last character the pattern must be
// as long as the value; position by position "any character" accepts anything, "one digit" a
// digit, "digits to the end" a digit here and at every later position, "any characters to the end"
// the rest at once; every other character must be equal (letter case counts).
bool MatchesBarcodePattern(const std::string& text, const std::string& pattern);

}  // namespace sv

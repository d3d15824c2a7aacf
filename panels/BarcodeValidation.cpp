/*
 * Decides whether a barcode value passes its definition's filter. A length rule is answered
 * directly, while the pattern and start-with rules become one pattern string that goes to the
 * matcher. The matcher splits value and pattern into characters and compares them by position, so
 * a multi-byte character takes one place.
 */
#include "panels/BarcodeValidation.h"

#include "processing/MacroCatalogue.h"
#include "processing/MacroText.h"

#include <string_view>
#include <vector>

namespace sv {

namespace {

// The characters of a UTF-8 text, each as its own bytes.
std::vector<std::string> Characters(std::string_view text) {
    std::vector<std::string> chars;
    while (!text.empty()) {
        chars.push_back(Utf8Mid(text, 0, 1));
        // Drops exactly the bytes just taken; the loop ends because a non-empty text yields at
        // least one byte.
        text.remove_prefix(chars.back().size());
    }
    return chars;
}

bool IsDigit(const std::string& c) {
    return c.size() == 1 && c[0] >= '0' && c[0] <= '9';
}

}  // namespace

bool MatchesBarcodePattern(const std::string& text, const std::string& pattern) {
    if (pattern.empty()) return true;
    const std::string anyNumber = AnyNumberChar();
    const std::string anyChar = AnyCharChar();
    const std::string numbersToEnd = NumbersToEndChar();
    const std::string charsToEnd = CharsToEndChar();
    const auto toEnd = [&](const std::string& p) { return p == numbersToEnd || p == charsToEnd; };

    const std::vector<std::string> value = Characters(text);
    const std::vector<std::string> symbols = Characters(pattern);
    // Unequal lengths are settled here unless the pattern ends in a to-the-end symbol. The
    // empty-pattern return above guarantees that back() has an element.
    if (value.size() != symbols.size() && !toEnd(symbols.back())) return false;

    bool digitsToEnd = false;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // Positions past the pattern's end are reached only after a digits-to-the-end symbol, so
        // the empty string is never compared as a character.
        const std::string p = i < symbols.size() ? symbols[i] : std::string();
        const std::string& c = value[i];
        if (p == numbersToEnd) digitsToEnd = true;
        if (digitsToEnd || p == anyNumber) {
            if (!IsDigit(c)) return false;
        } else if (p == anyChar) {
            continue;
        } else if (p == charsToEnd) {
            return true;
        } else if (c != p) {
            return false;
        }
    }
    // A value that ends before the pattern does must have reached a to-the-end symbol: "IN" does
    // not start with "INV".
    return digitsToEnd || value.size() >= symbols.size() || toEnd(symbols[value.size()]);
}

bool IsValidBarcode(const std::string& text, const BarcodeSettings& rule) {
    std::string pattern;
    switch (rule.validation) {
        case BarcodeValidation::Length: {
            const auto length = static_cast<std::int64_t>(Utf8Length(text));
            // A limit of 0 or less is no limit: minimum 3 with maximum 0 refuses 2 characters and
            // accepts 50.
            if (rule.minLength > 0 && length < rule.minLength) return false;
            if (rule.maxLength > 0 && length > rule.maxLength) return false;
            return true;
        }
        case BarcodeValidation::Pattern: pattern = rule.pattern; break;
        // The start "INV" accepts "INV" and "INV7". An empty start leaves the closing symbol
        // alone, which accepts any value, the empty one included.
        case BarcodeValidation::StartWith: pattern = rule.startWith + CharsToEndChar(); break;
        default: return true;
    }
    return MatchesBarcodePattern(text, pattern);
}

}  // namespace sv

// Reading and writing number text as VB does.
#include "platform/automation/VbNumber.h"

#include <algorithm>
#include <charconv>
#include <locale.h>
#include <stdlib.h>
#include <cmath>
#include <cstdint>

#include "foundation/UtilStrings.h"
#include "platform/automation/VbDate.h"

namespace sv::automation {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// "&H1F", "&O17", with an optional type suffix "&"; up to four hex digits read as a
// 16-bit value (so "&HFFFF" is -1), more as a 32-bit value.
std::optional<double> ParseRadix(std::string_view s) {
    // The caller passes only text of three or more characters starting with "&", so s[1] is there
    // to read.
    const int base = (s[1] == 'h' || s[1] == 'H') ? 16 : (s[1] == 'o' || s[1] == 'O') ? 8 : 0;
    if (base == 0) return std::nullopt;
    std::string_view digits = s.substr(2);
    bool longSuffix = false;
    if (!digits.empty() && digits.back() == '&') {
        digits.remove_suffix(1);
        longSuffix = true;
    }
    if (digits.empty()) return std::nullopt;
    std::uint64_t v = 0;
    const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v, base);
    // from_chars stops at the first character that is no digit of the base, so "&O18" ends early
    // and is refused, as is a value above 32 bits.
    if (r.ec != std::errc() || r.ptr != digits.data() + digits.size() || v > 0xFFFFFFFFull) return std::nullopt;
    // The size of the value decides, not the count of digits: "&H0000FFFF" is 65535 and wraps to
    // -1, while "&HFFFF&" skips this line and stays 65535.
    if (!longSuffix && v <= 0xFFFF) return static_cast<double>(static_cast<std::int16_t>(static_cast<std::uint16_t>(v)));
    return static_cast<double>(static_cast<std::int32_t>(static_cast<std::uint32_t>(v)));
}

}  // namespace

// Copies the text piece by piece into a buffer in C form, then converts that. With US settings
// "1,234.5D2" becomes "1234.5e2" and gives 123450. Text left over after the last piece makes the
// whole no number.
std::optional<double> ParseVbNumber(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    // A bare "&H" falls through to the decimal reading, finds no digit there and gives nothing.
    if (text.size() > 2 && text[0] == '&') return ParseRadix(text);

    const RegionalSettings rs = CurrentRegionalSettings();
    std::string buf;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) buf += text[i++];
    bool digits = false;
    // Group separators are dropped wherever they stand after the first digit, so "1,2,3" reads as
    // 123, but a leading one ends the loop.
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            buf += c;
            digits = true;
        } else if (rs.group != 0 && c == rs.group && digits) {
            continue;
        } else {
            break;
        }
    }
    // Digits may stand on either side of the decimal sign, so ".5" and "5." both pass, while the
    // sign alone leaves digits false.
    if (i < text.size() && text[i] == rs.decimal) {
        buf += '.';
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            buf += text[i];
            digits = true;
        }
    }
    if (!digits) return std::nullopt;
    // VB also writes a Double's exponent with "D"; strtod knows only "e".
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D')) {
        buf += 'e';
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) buf += text[i++];
        bool expDigits = false;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            buf += text[i];
            expDigits = true;
        }
        // "1E" or "1E+" is refused as a whole rather than read as 1.
        if (!expDigits) return std::nullopt;
    }
    if (i != text.size()) return std::nullopt;

    // The buffer is in C form now; read it in the C locale whatever the process locale is.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    char* end = nullptr;
    // The buffer holds nothing but a sign, digits, "." and "e", so the words and hex forms strtod
    // would accept, such as "inf" or "0x1F", cannot reach it.
    const double v = strtod_l(buf.c_str(), &end, cLocale);
    if (end != buf.c_str() + buf.size() || !std::isfinite(v)) return std::nullopt;  // overflow is no number
    return v;
}

std::string FormatVbNumber(double value, int significant) {
    std::string s = VbNumberText(value, significant);
    const char decimal = CurrentRegionalSettings().decimal;
    // Only the point is exchanged, with no group separators added: under a comma locale "1.5E-05"
    // becomes "1,5E-05".
    if (decimal != '.') std::replace(s.begin(), s.end(), '.', decimal);
    return s;
}

}  // namespace sv::automation

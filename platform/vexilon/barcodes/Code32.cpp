/*
 * Converts between six base-32 characters and a nine-digit number, most significant character
 * first; reading also verifies the check digit, writing does not.
 */
#include "platform/vexilon/barcodes/Code32.h"

#include <cstdint>

namespace sv::vx {

namespace {

constexpr const char kAlphabet[] = "0123456789BCDFGHJKLMNPQRSTUVWXYZ";

int AlphabetIndex(char c) {
    for (int i = 0; i < 32; ++i)
        if (kAlphabet[i] == c) return i;
    return -1;
}

}  // namespace

int Code32CheckDigit(const std::string& eightDigits) {
    int sum = 0;
    for (std::size_t i = 0; i < eightDigits.size(); ++i) {
        const int d = eightDigits[i] - '0';
        if (i % 2 == 0) {
            sum += d;
        } else {
            const int p = 2 * d;
            // 8 doubles to 16 and adds 1 + 6 = 7.
            sum += p / 10 + p % 10;
        }
    }
    return sum % 10;
}

std::optional<std::string> Code32FromCode39(const std::string& code39Text) {
    if (code39Text.size() != 6) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : code39Text) {
        const int i = AlphabetIndex(c);
        if (i < 0) return std::nullopt;
        value = value * 32 + static_cast<std::uint64_t>(i);
    }
    // Six characters reach 32^6 - 1 = 1,073,741,823; this bound also keeps the padding count below
    // from going negative.
    if (value > 999'999'999) return std::nullopt;
    std::string digits = std::to_string(value);
    // Restores the leading zeros lost in the number, so the check digit is at index 8.
    digits.insert(0, 9 - digits.size(), '0');
    if (Code32CheckDigit(digits.substr(0, 8)) != digits[8] - '0') return std::nullopt;
    return "A" + digits;
}

std::string Code32ToCode39(const std::string& nineDigits) {
    std::uint64_t value = std::stoull(nineDigits);
    std::string out(6, '0');
    // Fills from the right, remainder first: 123456788 gives "3PRM8N".
    for (int i = 5; i >= 0; --i) {
        out[static_cast<std::size_t>(i)] = kAlphabet[value % 32];
        value /= 32;
    }
    return out;
}

}  // namespace sv::vx

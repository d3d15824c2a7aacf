/*
 * Turns one row of dark and light run lengths into digit strings by gathering bars between two
 * wide spaces and classing each bar as narrow or wide. A gathered group is tried left to right,
 * then mirrored, and a hit records which way it read. The row reader doesn't test the check digit,
 * so one that is present stays in the digits.
 */
#include "platform/vexilon/barcodes/TwoOfFiveAirline.h"

#include "platform/vexilon/barcodes/SymbologyTypes.h"

#include <algorithm>

namespace sv::vx {

namespace {

// 2 of 5 digit patterns, 1 = wide (weights 1 2 4 7 and parity).
constexpr const char* kDigits[10] = {"00110", "10001", "01001", "11000", "00101",
                                     "10100", "01100", "00011", "10010", "01010"};
constexpr int kMinDigits = 2;

// Decodes bar widths (start to stop in reading order); empty when they are no symbol.
std::string DecodeBars(const std::vector<int>& bars, double narrow) {
    const std::size_t n = bars.size();
    // Four bars belong to start and stop and five to each digit, so two digits need 14 bars and
    // three need 19.
    if (n < 4 + 5 * kMinDigits || (n - 4) % 5 != 0) return {};
    const double threshold = narrow * 1.9;
    auto wide = [&](int w) { return w > threshold; };
    // Mirrored, the stop puts a wide bar second, where the start needs a narrow one, so a symbol
    // can't pass both ways.
    if (wide(bars[0]) || wide(bars[1]) || !wide(bars[n - 2]) || wide(bars[n - 1])) return {};
    std::string digits;
    for (std::size_t g = 2; g + 2 < n; g += 5) {
        char pattern[6] = {};
        for (int k = 0; k < 5; ++k) pattern[k] = wide(bars[g + k]) ? '1' : '0';
        const auto it = std::find_if(std::begin(kDigits), std::end(kDigits),
                                     [&](const char* p) { return std::string_view(p) == pattern; });
        if (it == std::end(kDigits)) return {};
        digits.push_back(static_cast<char>('0' + (it - std::begin(kDigits))));
    }
    return digits;
}

}  // namespace

int Mod10CheckDigit(const std::string& digits) {
    int sum = 0, weight = 3;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it, weight = 4 - weight) sum += (*it - '0') * weight;
    // The outer remainder turns 10 into 0; for 123 the sum is 9 + 2 + 3 = 14, giving 6.
    return (10 - sum % 10) % 10;
}

void DecodeAirline25Row(const std::vector<Run>& runs, int y, std::vector<RowHit>& out) {
    for (std::size_t i = 1; i < runs.size(); ++i) {
        if (!runs[i].dark) continue;
        const double narrow0 = runs[i].length;
        if (runs[i - 1].length < 5 * narrow0) continue;  // quiet zone before the symbol
        // Bars up to the first space that is no narrow space.
        std::vector<int> bars;
        int narrowest = runs[i].length;
        std::size_t k = i;
        for (; k < runs.size(); k += 2) {
            bars.push_back(runs[k].length);
            narrowest = std::min(narrowest, runs[k].length);
            if (k + 1 >= runs.size() || runs[k + 1].length > 2.2 * narrowest) break;
        }
        // k passes the end when the row closes on a narrow space, and the group is dropped.
        if (k >= runs.size() || bars.size() < 4 + 5 * kMinDigits) continue;
        if (k + 1 < runs.size() && runs[k + 1].length < 5 * narrowest) continue;  // quiet zone after
        const int x0 = runs[i].start, x1 = runs[k].start + runs[k].length - 1;
        std::string digits = DecodeBars(bars, narrowest);
        bool reversed = false;
        if (digits.empty()) {
            std::reverse(bars.begin(), bars.end());
            digits = DecodeBars(bars, narrowest);
            reversed = true;
        }
        if (!digits.empty()) {
            out.push_back({y, x0, x1, digits, sym::kAirline25, reversed});
        }
        // Bars already tried aren't tried again as starts, and the space after them can serve as
        // the next symbol's quiet zone.
        i = k;
    }
}

}  // namespace sv::vx

#include "platform/vexilon/barcodes/PostalCodes.h"

#include "platform/vexilon/barcodes/FourStateAusPost.h"
#include "platform/vexilon/barcodes/FourStateImb.h"
#include "platform/vexilon/barcodes/SymbologyTypes.h"

#include <algorithm>
#include <string_view>

namespace sv::vx {

namespace {

constexpr const char* kPostnetDigits[10] = {"11000", "00011", "00101", "00110", "01001",
                                            "01010", "01100", "10001", "10010", "10100"};
constexpr const char kRoyalMailTable[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr const char* kRoyalMailHalf[6] = {"0011", "0101", "0110", "1001", "1010", "1100"};
constexpr std::size_t kMinBars = 22;

struct Bar {
    int x0, x1, top, bottom;
};

// Tall/short pattern (1 = tall) of Postnet or Planet bars in reading order.
std::string DecodeTwoState(const std::string& tall, bool planet, bool keepCheck) {
    const std::size_t n = tall.size();
    if (n < 2 + 5 * 6 || (n - 2) % 5 != 0 || tall.front() != '1' || tall.back() != '1') return {};
    std::string digits;
    int sum = 0;
    for (std::size_t g = 1; g + 1 < n; g += 5) {
        std::string group = tall.substr(g, 5);
        if (planet)
            for (char& c : group) c = c == '1' ? '0' : '1';
        const auto it = std::find_if(std::begin(kPostnetDigits), std::end(kPostnetDigits),
                                     [&](const char* p) { return group == p; });
        if (it == std::end(kPostnetDigits)) return {};
        const int d = static_cast<int>(it - std::begin(kPostnetDigits));
        digits.push_back(static_cast<char>('0' + d));
        sum += d;
    }
    if (sum % 10 != 0) return {};
    if (!keepCheck) digits.pop_back();
    return digits;
}

bool HasAscender(char state) { return state == 'F' || state == 'A'; }
bool HasDescender(char state) { return state == 'F' || state == 'D'; }

// Royal Mail bars (F, A, D, T) in reading order.
std::string DecodeRoyalMail(std::string_view bars, bool keepCheck) {
    const std::size_t n = bars.size();
    if (n < 2 + 4 * 2 || (n - 2) % 4 != 0 || bars.front() != 'A' || bars.back() != 'F') return {};
    std::string text;
    int rows = 0, cols = 0;
    for (std::size_t c = 1; c + 1 < n; c += 4) {
        char upper[5] = {}, lower[5] = {};
        for (std::size_t k = 0; k < 4; ++k) {
            upper[k] = HasAscender(bars[c + k]) ? '1' : '0';
            lower[k] = HasDescender(bars[c + k]) ? '1' : '0';
        }
        int row = -1, col = -1;
        for (int i = 0; i < 6; ++i) {
            if (std::string_view(kRoyalMailHalf[i]) == upper) row = i;
            if (std::string_view(kRoyalMailHalf[i]) == lower) col = i;
        }
        if (row < 0 || col < 0) return {};
        text.push_back(kRoyalMailTable[row * 6 + col]);
        if (c + 5 < n) rows += row + 1, cols += col + 1;
    }
    const char check = kRoyalMailTable[((rows % 6 + 5) % 6) * 6 + (cols % 6 + 5) % 6];
    if (text.back() != check) return {};
    if (!keepCheck) text.pop_back();
    return text;
}

// Four-state bars as read upside down: the order turns and ascenders become descenders.
std::string TurnedOver(std::string_view bars) {
    std::string turned(bars.rbegin(), bars.rend());
    for (char& b : turned) b = b == 'A' ? 'D' : b == 'D' ? 'A' : b;
    return turned;
}

// Runs from index i on that look like evenly spaced postal bars; empty when fewer than kMinBars.
std::vector<Bar> BarSequence(const StridedView& v, const std::vector<Run>& runs, std::size_t& i, int y) {
    std::vector<Bar> bars;
    const int w = runs[i].length;
    if (runs[i - 1].length < 3 * w) return bars;
    int pitch = 0;
    std::size_t k = i;
    for (; k < runs.size() && runs[k].dark; k += 2) {
        if (runs[k].length * 2 < w || runs[k].length > 2 * w) break;
        bars.push_back({runs[k].start, runs[k].start + runs[k].length - 1, y, y});
        if (k + 1 >= runs.size()) break;
        const int gap = runs[k + 1].length + runs[k].length;
        if (!pitch) pitch = gap;
        if (gap * 10 < pitch * 7 || gap * 10 > pitch * 14) break;  // end of the evenly spaced bars
    }
    i = k;
    if (bars.size() < kMinBars) return {};
    for (Bar& b : bars) {
        const int xc = (b.x0 + b.x1) / 2;
        while (b.top > 0 && v.Dark(xc, b.top - 1)) --b.top;
        while (b.bottom < v.height - 1 && v.Dark(xc, b.bottom + 1)) ++b.bottom;
    }
    return bars;
}

void DecodeBars(const std::vector<Bar>& bars, int y, const PostalWanted& wanted, std::vector<RowHit>& out) {
    int minTop = bars[0].top, maxBottom = bars[0].bottom, minH = 1 << 30, maxH = 0;
    for (const Bar& b : bars) {
        minTop = std::min(minTop, b.top);
        maxBottom = std::max(maxBottom, b.bottom);
        minH = std::min(minH, b.bottom - b.top + 1);
        maxH = std::max(maxH, b.bottom - b.top + 1);
    }
    const int full = maxBottom - minTop + 1;
    if (maxH * 10 < minH * 16) return;  // no height modulation
    const int tol = std::max(2, full / 8);
    bool bottomsAligned = true, topsAligned = true;
    for (const Bar& b : bars) {
        bottomsAligned = bottomsAligned && maxBottom - b.bottom <= tol;
        topsAligned = topsAligned && b.top - minTop <= tol;
    }
    const int x0 = bars.front().x0, x1 = bars.back().x1;
    auto emit = [&](std::string text, std::int32_t type, bool reversed) {
        if (!text.empty()) out.push_back({y, x0, x1, std::move(text), type, reversed});
    };
    if ((wanted.postnet || wanted.planet) && bottomsAligned != topsAligned) {
        // Upright codes stand on their bottoms; upside down they hang from their tops.
        const bool reversed = topsAligned;
        std::string tall;
        for (const Bar& b : bars) tall.push_back((b.bottom - b.top + 1) * 2 > minH + maxH ? '1' : '0');
        if (reversed) std::reverse(tall.begin(), tall.end());
        if (wanted.postnet) emit(DecodeTwoState(tall, false, wanted.keepCheck), sym::kPostnet, reversed);
        if (wanted.planet) emit(DecodeTwoState(tall, true, wanted.keepCheck), sym::kPlanet, reversed);
    }
    const bool fourState = wanted.royalMail || wanted.intelligentMail || wanted.australiaPost;
    if (fourState && !bottomsAligned && !topsAligned) {
        std::string states;
        for (const Bar& b : bars) {
            const bool up = b.top - minTop <= full / 5, down = maxBottom - b.bottom <= full / 5;
            states.push_back(up && down ? 'F' : up ? 'A' : down ? 'D' : 'T');
        }
        const std::string turned = TurnedOver(states);
        // Each code is tried upright first; a valid value read both ways is taken upright.
        auto decode = [&](bool want, std::int32_t type, auto&& decoder) {
            if (!want) return;
            std::string text = decoder(states);
            if (!text.empty()) return emit(std::move(text), type, false);
            emit(decoder(turned), type, true);
        };
        decode(wanted.royalMail, sym::kRoyalMail,
               [&](std::string_view b) { return DecodeRoyalMail(b, wanted.keepCheck); });
        decode(wanted.intelligentMail, sym::kIntelligentMail, DecodeIntelligentMail);
        decode(wanted.australiaPost, sym::kAustraliaPost, DecodeAustraliaPost);
    }
}

}  // namespace

void DecodePostalRow(const StridedView& v, const std::vector<Run>& runs, int y, const PostalWanted& wanted,
                     std::vector<RowHit>& out) {
    for (std::size_t i = 1; i < runs.size(); ++i) {
        if (!runs[i].dark) continue;
        std::size_t next = i;
        const std::vector<Bar> bars = BarSequence(v, runs, next, y);
        if (!bars.empty()) DecodeBars(bars, y, wanted, out);
        i = std::max(i, next);
    }
}

}  // namespace sv::vx

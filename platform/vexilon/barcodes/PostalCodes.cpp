#include "platform/vexilon/barcodes/PostalCodes.h"

#include "platform/vexilon/barcodes/FourStateAusPost.h"
#include "platform/vexilon/barcodes/FourStateImb.h"
#include "platform/vexilon/barcodes/ReaderGeometry.h"
#include "platform/vexilon/barcodes/SymbologyTypes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

namespace sv::vx {

namespace {

constexpr const char* kPostnetDigits[10] = {"11000", "00011", "00101", "00110", "01001",
                                            "01010", "01100", "10001", "10010", "10100"};
constexpr const char kRoyalMailTable[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr const char* kRoyalMailHalf[6] = {"0011", "0101", "0110", "1001", "1010", "1100"};
constexpr std::size_t kMinBars = 22;
// Bars examined between two questions to the stop hook.
constexpr std::size_t kBarsBetweenStopChecks = 4096;

// A bar in the coordinates of one reading direction: x along the symbol, y across it (top
// up). top and bottom are measured straight up and down; once the symbol's slant is known
// they are taken along it.
struct Bar {
    int x0, x1;
    double top, bottom;
    double thickness;  // dark pixels per row: the bar's width, skewed or not
};

// A value decoded from a sequence of bars.
struct PostalValue {
    std::string text;
    std::int32_t type = 0;
    bool reversed = false;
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

void DecodeBars(const std::vector<Bar>& bars, const PostalWanted& wanted, std::vector<PostalValue>& out) {
    double minTop = bars[0].top, maxBottom = bars[0].bottom, minH = 1e9, maxH = 0;
    for (const Bar& b : bars) {
        minTop = std::min(minTop, b.top);
        maxBottom = std::max(maxBottom, b.bottom);
        minH = std::min(minH, b.bottom - b.top + 1);
        maxH = std::max(maxH, b.bottom - b.top + 1);
    }
    const double full = maxBottom - minTop + 1;
    if (maxH * 10 < minH * 16) return;  // no height modulation
    const double tol = std::max(2.0, full / 8);
    bool bottomsAligned = true, topsAligned = true;
    for (const Bar& b : bars) {
        bottomsAligned = bottomsAligned && maxBottom - b.bottom <= tol;
        topsAligned = topsAligned && b.top - minTop <= tol;
    }
    auto emit = [&](std::string text, std::int32_t type, bool reversed) {
        if (!text.empty()) out.push_back({std::move(text), type, reversed});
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

// Bar-like shapes in one reading direction's coordinates, sorted along it.
std::vector<Bar> BarShapes(const DarkComponents& shapes, bool vertical, int pageHeight) {
    std::vector<Bar> bars;
    for (const DarkComponent& c : shapes.components) {
        // A lying bar of the page, seen from the quarter-turned view: x runs up the page.
        const int x0 = vertical ? pageHeight - 1 - c.y1 : c.x0, x1 = vertical ? pageHeight - 1 - c.y0 : c.x1;
        const int y0 = vertical ? c.x0 : c.y0, y1 = vertical ? c.x1 : c.y1;
        const int w = x1 - x0 + 1, h = y1 - y0 + 1;
        // Trackers are over twice as tall as wide; full bars about ten times (a few
        // degrees of skew widen a bar's box by a few pixels).
        if (h * 10 < w * 17 || h > 16 * w) continue;
        // Mostly dark: a bar fills its box, a letter does not.
        if (c.pixels * 2 < static_cast<std::int64_t>(w) * h) continue;
        bars.push_back({x0, x1, double(y0), double(y1), double(c.pixels) / h});
    }
    std::sort(bars.begin(), bars.end(), [](const Bar& a, const Bar& b) { return a.x0 < b.x0; });
    return bars;
}

// The nearest bar after bar i along the symbol that could be its neighbour in a code:
// overlapping it across the symbol (every bar of a code crosses its tracker band), of a
// like width, with a gap narrower than three bars; -1 when none.
int NextBar(const std::vector<Bar>& bars, std::size_t i) {
    const Bar& a = bars[i];
    const int w = a.x1 - a.x0 + 1;
    for (std::size_t j = i + 1; j < bars.size() && bars[j].x0 <= a.x1 + 1 + 3 * w; ++j) {
        const Bar& b = bars[j];
        const int bw = b.x1 - b.x0 + 1;
        if (b.x0 <= a.x1 || bw * 2 < w || bw > 2 * w) continue;
        const double overlap = std::min(a.bottom, b.bottom) - std::max(a.top, b.top) + 1;
        if (overlap * 3 >= std::min(a.bottom - a.top, b.bottom - b.top) + 1) return static_cast<int>(j);
    }
    return -1;
}

// Least-squares slope of points (x, y).
double Slope(const std::vector<std::array<double, 2>>& points) {
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const auto& p : points) sx += p[0], sy += p[1], sxx += p[0] * p[0], sxy += p[0] * p[1];
    const double n = static_cast<double>(points.size()), d = n * sxx - sx * sx;
    return d > 0 ? (n * sxy - sx * sy) / d : 0;
}

// The symbol's slant (across-offset per unit along it): the highest top and the lowest
// bottom of each quarter of the bars lie on its ascender and descender lines (or, for
// Postnet, its tall bars' tops and its base line).
double Slant(const std::vector<Bar>& bars) {
    std::vector<std::array<double, 2>> tops, bottoms;
    const std::size_t quarter = bars.size() / 4;
    for (std::size_t q = 0; q < 4; ++q) {
        const auto first = bars.begin() + static_cast<std::ptrdiff_t>(q * quarter);
        const auto last = q == 3 ? bars.end() : first + static_cast<std::ptrdiff_t>(quarter);
        const auto top = std::min_element(first, last, [](const Bar& a, const Bar& b) { return a.top < b.top; });
        const auto bottom =
            std::max_element(first, last, [](const Bar& a, const Bar& b) { return a.bottom < b.bottom; });
        tops.push_back({(top->x0 + top->x1) / 2.0, top->top});
        bottoms.push_back({(bottom->x0 + bottom->x1) / 2.0, bottom->bottom});
    }
    return (Slope(tops) + Slope(bottoms)) / 2;
}

// A run of evenly spaced bars read as a postal code; its outline in the direction's
// coordinates goes to outline.
void DecodeSequence(std::vector<Bar> bars, const PostalWanted& wanted, std::vector<PostalValue>& values,
                    Outline& outline) {
    const double slant = Slant(bars), x0 = bars.front().x0;
    for (Bar& b : bars) {
        const double shift = slant * ((b.x0 + b.x1) / 2.0 - x0);
        b.top -= shift;
        b.bottom -= shift;
    }
    DecodeBars(bars, wanted, values);
    if (values.empty()) return;
    double top = bars[0].top, bottom = bars[0].bottom;
    for (const Bar& b : bars) top = std::min(top, b.top), bottom = std::max(bottom, b.bottom);
    const double x1 = bars.back().x1 + 1.0, rise = slant * (x1 - x0);
    outline.x = {x0, x1, x1, x0};
    outline.y = {top, top + rise, bottom + 1 + rise, bottom + 1};
}

// The postal codes of a sequence of evenly spaced bars, added to hits as results on the page.
void AddSequence(const std::vector<Bar>& run, const PostalWanted& wanted, const ViewToPage& toPage,
                 std::vector<BarcodeHit>& hits) {
    if (run.size() < kMinBars) return;
    std::vector<PostalValue> values;
    Outline o;
    DecodeSequence(run, wanted, values, o);
    const ViewBox box = o.Mapped(toPage).Bounds();
    double widths = 0;
    for (const Bar& b : run) widths += b.thickness;
    for (PostalValue& v : values) {
        BarcodeHit h;
        h.type = v.type;
        h.text = h.data = std::move(v.text);
        h.encoding = enc::kText;
        h.rect = {box.x0, box.y0, box.x1, box.y1};
        // Reading direction: along the symbol's top side, backwards when read upside down.
        const PagePoint from = toPage(o.x[0], o.y[0]), to = toPage(o.x[1], o.y[1]);
        const double sign = v.reversed ? -1 : 1;
        h.rotation = QuarterTurnOf(sign * (to.x - from.x), sign * (to.y - from.y)) / 90;
        h.moduleSize = widths / static_cast<double>(run.size());  // the bars are the narrowest elements
        hits.push_back(std::move(h));
    }
}

}  // namespace

std::vector<BarcodeHit> ReadPostalCodes(const GreyPage& page, const PostalWanted& wanted, bool horizontal,
                                        bool vertical, ReadingContext& context) {
    std::vector<BarcodeHit> hits;
    DarkComponents& shapes = context.scratch().bars;
    // Bars are a few pixels wide and at most a quarter inch tall (600 dpi).
    if (!FindDarkComponents(page.view, 2, 160, shapes)) return hits;
    context.CheckStop();
    for (bool lying : {false, true}) {
        if (lying ? !vertical : !horizontal) continue;
        const std::vector<Bar> bars = BarShapes(shapes, lying, page.view.height);
        const ViewToPage toPage = lying ? ViewToPage::QuarterTurn(page.view.height) : ViewToPage::Identity();
        std::vector<int> next(bars.size()), previous(bars.size(), -1);
        for (std::size_t i = 0; i < bars.size(); ++i) {
            if (i % kBarsBetweenStopChecks == 0) context.CheckStop();
            next[i] = NextBar(bars, i);
            if (next[i] >= 0) previous[static_cast<std::size_t>(next[i])] = static_cast<int>(i);
        }
        for (std::size_t start = 0; start < bars.size(); ++start) {
            if (previous[start] >= 0 || next[start] < 0) continue;
            // Follow the chain. Where the spacing changes, a sequence ends and the next one
            // starts again at the sequence's last bar: text in line with a code can end on
            // the code's first bar.
            std::vector<Bar> run{bars[start]};
            double pitch = 0;
            for (int i = static_cast<int>(start), j = next[start]; j >= 0;
                 i = j, j = next[static_cast<std::size_t>(j)]) {
                const Bar &a = bars[static_cast<std::size_t>(i)], &b = bars[static_cast<std::size_t>(j)];
                const double gap = (b.x0 + b.x1 - a.x0 - a.x1) / 2.0;
                if (pitch > 0 && (gap * 10 < pitch * 7 || gap * 10 > pitch * 14)) {
                    AddSequence(run, wanted, toPage, hits);
                    run = {a};
                    pitch = 0;
                }
                if (pitch == 0) pitch = gap;
                run.push_back(b);
            }
            AddSequence(run, wanted, toPage, hits);
        }
    }
    return hits;
}

}  // namespace sv::vx

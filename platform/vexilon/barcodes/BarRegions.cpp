#include "platform/vexilon/barcodes/BarRegions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sv::vx {

namespace {

// Rows between the pairs of rows measured: two pairs a cell.
constexpr int kPairStep = 16;
// A cell holds bars when its edges are this many at least (a bar's edge crosses each pair of
// rows measured once and counts twice; bars of 2 to 6 pixels give 20 to 60 in a cell) ...
constexpr int kMinEdges = 6;
// ... and this much of their strength runs one way (text: about half).
constexpr double kMinCoherence = 0.6;
// Neighbouring cells of one region turn by this much at most (degrees).
constexpr double kMaxTurn = 12;
// Grey levels a cell of a grey page must span to show edges at all.
constexpr int kMinContrast = 48;
// Regions of fewer cells, or whose cells reach less far along their bars (pixels), are not
// probed: too small to tell bars from the strokes of text. Near the page's rows and columns,
// where lines of text make regions, only regions of many cells are probed (a symbol there
// the reads along the page's rows missed, in a photo's noise say, is read again with its
// rows averaged).
constexpr int kMinProbedCells = 3;
constexpr double kMinProbedHeight = 48;  // at BarSearch::cellScale 1
constexpr int kAxisRegionCells = 16;
// Regions this many widths of a symbol's elements apart across its bars are joined to it, as
// far as that reaches beyond what the search asks: a cell between edges as wide apart as a
// cell is not a bar cell, so the cells of a symbol of large modules make several regions,
// with gaps of a few elements between them.
constexpr double kJoinElements = 8;

// Rows sampled in a row of cells: two pairs.
constexpr int kSampledRows = 2 * kBarCell / kPairStep;

// Sixty-four pixels of a black and white row as bits, set where dark (below 128), the first
// pixel lowest.
std::uint64_t BilevelWord(const std::uint8_t* p) {
#if defined(__SSE2__)
    std::uint64_t light = 0;
    for (int k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        light |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(v))) << (16 * k);
    }
    // A black-and-white pixel is dark when its top bit is clear.
    return ~light;
#else
    std::uint64_t bits = 0;
    for (int i = 0; i < 64; ++i) bits |= static_cast<std::uint64_t>(p[i] < 128) << i;
    return bits;
#endif
}

// A black and white row as bits, 64 a word; pixels past the row's end are light.
void PackBilevelRow(const std::uint8_t* row, int width, std::uint64_t* out) {
    int x = 0;
    for (; x + 64 <= width; x += 64) out[x / 64] = BilevelWord(row + x);
    if (x < width) {
        std::array<std::uint8_t, 64> tail;
        tail.fill(255);
        std::memcpy(tail.data(), row + x, static_cast<std::size_t>(width - x));
        out[x / 64] = BilevelWord(tail.data());
    }
}

// The dark level of pixels whose darkest and lightest are lo and hi: halfway between, or none
// (0) where they span too few grey levels to hold edges.
std::uint8_t DarkLevel(int lo, int hi) { return hi - lo >= kMinContrast ? static_cast<std::uint8_t>((lo + hi) / 2) : 0; }

// The 32 pixels of a grey cell at `at` in each of its Rows sampled rows as bits, set where
// dark: at or below the cell's dark level (DarkLevel of those pixels). Its darkest and lightest
// pixels are stored in `lo` and `hi`.
template <int Rows>
std::array<std::uint32_t, Rows> GreyCellBits(const std::array<const std::uint8_t*, kSampledRows>& at,
                                             std::uint8_t& lo, std::uint8_t& hi) {
    std::array<std::uint32_t, Rows> bits{};
#if defined(__SSE2__)
    __m128i v[2 * Rows];
    for (int r = 0; r < Rows; ++r)
        for (int k = 0; k < 2; ++k) v[2 * r + k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at[r] + 16 * k));
    __m128i mn = v[0], mx = v[0];
    for (int i = 1; i < 2 * Rows; ++i) mn = _mm_min_epu8(mn, v[i]), mx = _mm_max_epu8(mx, v[i]);
    // The darkest and (complemented) the lightest folded together: eight bytes of each, halved
    // down to one in each half.
    const __m128i inverted = _mm_xor_si128(mx, _mm_set1_epi8(-1));
    __m128i both = _mm_min_epu8(_mm_unpacklo_epi64(mn, inverted), _mm_unpackhi_epi64(mn, inverted));
    both = _mm_min_epu8(both, _mm_srli_epi64(both, 32));
    both = _mm_min_epu8(both, _mm_srli_epi64(both, 16));
    both = _mm_min_epu8(both, _mm_srli_epi64(both, 8));
    lo = static_cast<std::uint8_t>(_mm_cvtsi128_si32(both) & 0xFF);
    hi = static_cast<std::uint8_t>(255 - (_mm_extract_epi16(both, 4) & 0xFF));
    const std::uint8_t level = DarkLevel(lo, hi);
    if (lo > level) return bits;  // nothing dark: paper, or a flat tone
    const __m128i dark = _mm_set1_epi8(static_cast<char>(level));
    for (int r = 0; r < Rows; ++r) {
        const __m128i d0 = _mm_cmpeq_epi8(_mm_min_epu8(v[2 * r], dark), v[2 * r]);
        const __m128i d1 = _mm_cmpeq_epi8(_mm_min_epu8(v[2 * r + 1], dark), v[2 * r + 1]);
        bits[r] = static_cast<std::uint32_t>(_mm_movemask_epi8(d0)) |
                  static_cast<std::uint32_t>(_mm_movemask_epi8(d1)) << 16;
    }
#else
    lo = 255, hi = 0;
    for (int r = 0; r < Rows; ++r)
        for (int i = 0; i < kBarCell; ++i) lo = std::min(lo, at[r][i]), hi = std::max(hi, at[r][i]);
    const std::uint8_t level = DarkLevel(lo, hi);
    for (int r = 0; r < Rows; ++r)
        for (int i = 0; i < kBarCell; ++i) bits[r] |= static_cast<std::uint32_t>(at[r][i] <= level) << i;
#endif
    return bits;
}

// The sampled rows of a row of grey cells as bits (see GreyCellBits), two cells a word, and
// each cell's darkest and lightest pixel. The last cell, when the page's width cuts it,
// is measured on a copy of its pixels made whole with the row's last one (which leaves its
// darkest and lightest as they are); its pixels past the page's edge are light.
template <int Rows>
void PackGreyRows(const std::array<const std::uint8_t*, kSampledRows>& rows, int width, std::uint8_t* lo,
                  std::uint8_t* hi, std::vector<std::uint64_t>* out) {
    const int whole = width / kBarCell;
    std::array<const std::uint8_t*, kSampledRows> at{};
    int cx = 0;
    for (; cx + 2 <= whole; cx += 2) {
        for (int r = 0; r < Rows; ++r) at[r] = rows[r] + cx * kBarCell;
        const auto a = GreyCellBits<Rows>(at, lo[cx], hi[cx]);
        for (int r = 0; r < Rows; ++r) at[r] += kBarCell;
        const auto b = GreyCellBits<Rows>(at, lo[cx + 1], hi[cx + 1]);
        for (int r = 0; r < Rows; ++r) out[r][cx / 2] = a[r] | static_cast<std::uint64_t>(b[r]) << 32;
    }
    std::array<std::array<std::uint8_t, kBarCell>, Rows> padded;
    for (; cx * kBarCell < width; ++cx) {
        const int x0 = cx * kBarCell, n = std::min(kBarCell, width - x0);
        for (int r = 0; r < Rows; ++r) {
            std::memcpy(padded[r].data(), rows[r] + x0, static_cast<std::size_t>(n));
            std::fill(padded[r].begin() + n, padded[r].end(), rows[r][width - 1]);
            at[r] = padded[r].data();
        }
        const std::uint32_t inside = n == kBarCell ? ~0u : (1u << n) - 1;
        const auto bits = GreyCellBits<Rows>(at, lo[cx], hi[cx]);
        for (int r = 0; r < Rows; ++r) {
            std::uint64_t& word = out[r][cx / 2];
            word = (cx % 2 ? word : 0) | static_cast<std::uint64_t>(bits[r] & inside) << (32 * (cx % 2));
        }
    }
}

// The edges of a pair of rows, by the two diagonal differences of each 2 x 2 block: their
// squares and product summed per cell (32 pixels, half a word). Built twice, with the
// processor's bit count where it has one (chosen when the program loads).
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("popcnt", "default")))
#endif
void AddPairEdges(const std::uint64_t* a, const std::uint64_t* b, int words, BarRegionScratch::Cell* cells) {
    constexpr std::uint64_t kLow = 0xFFFFFFFFull;
    for (int w = 0; w < words; ++w) {
        const std::uint64_t a0 = a[w], b0 = b[w];
        const std::uint64_t an = w + 1 < words ? a[w + 1] : 0, bn = w + 1 < words ? b[w + 1] : 0;
        if ((a0 | b0) == 0 && ((an | bn) & 1) == 0) continue;  // white paper
        // The pixels one to the right.
        const std::uint64_t a1 = (a0 >> 1) | (an << 63), b1 = (b0 >> 1) | (bn << 63);
        const std::uint64_t r1 = a0 ^ b1;  // top left against bottom right
        const std::uint64_t r2 = b0 ^ a1;  // bottom left against top right
        // The product: +1 where both differ alike, -1 where they differ oppositely.
        const std::uint64_t both = r1 & r2;
        const std::uint64_t same = both & ~(b1 ^ b0);
        BarRegionScratch::Cell* c = cells + 2 * w;
        auto add = [](BarRegionScratch::Cell& cell, std::uint64_t p1, std::uint64_t p2, std::uint64_t s,
                      std::uint64_t d) {
            cell.s11 += __builtin_popcountll(p1);
            cell.s22 += __builtin_popcountll(p2);
            cell.s12 += 2 * __builtin_popcountll(s) - __builtin_popcountll(d);
        };
        add(c[0], r1 & kLow, r2 & kLow, same & kLow, both & kLow);
        add(c[1], r1 >> 32, r2 >> 32, same >> 32, both >> 32);
    }
}

// The direction across the edges of a sum of differences (degrees, 0 <= d < 180) and how
// much of their strength runs that way.
void Direction(double s11, double s22, double s12, double& degrees, double& coherence) {
    const double energy = s11 + s22;
    coherence = energy > 0 ? std::hypot(s11 - s22, 2 * s12) / energy : 0;
    // The differences are taken along the diagonals: the first at 45 degrees, the second at 135.
    degrees = 45 + 0.5 * std::atan2(2 * s12, s11 - s22) * 180 / std::numbers::pi;
    degrees = std::fmod(degrees + 360, 180.0);
}

// How far the direction lies from the page's rows or columns, in degrees.
double OffAxis(double degrees) {
    const double d = std::fmod(std::fmod(degrees, 90.0) + 90, 90.0);
    return std::min(d, 90 - d);
}

double AngleBetween(double a, double b) {
    const double d = std::fmod(std::abs(a - b), 180.0);
    return std::min(d, 180 - d);
}

// The regions that hold bars (the first `withBars`, largest first) with the regions of about
// one direction near them joined, in their direction; largest first.
std::vector<BarRegion> JoinToBars(const std::vector<BarRegion>& regions, std::size_t withBars, const BarSearch& search) {
    std::vector<bool> joined(regions.size(), false);
    // Each region's corners, to be seen in the frame of a group.
    std::vector<std::array<double, 8>> corners(regions.size());
    for (std::size_t j = 0; j < regions.size(); ++j) {
        const BarRegion& r = regions[j];
        const double rx = std::cos(r.degrees * std::numbers::pi / 180),
                     ry = std::sin(r.degrees * std::numbers::pi / 180);
        for (int k = 0; k < 4; ++k) {
            const double p = (k & 1 ? 0.5 : -0.5) * r.length, q = (k & 2 ? 0.5 : -0.5) * r.height;
            corners[j][2 * k] = r.cx + p * rx - q * ry;
            corners[j][2 * k + 1] = r.cy + p * ry + q * rx;
        }
    }
    std::vector<BarRegion> out;
    for (std::size_t i = 0; i < withBars; ++i) {
        if (joined[i]) continue;
        joined[i] = true;
        BarRegion g = regions[i];
        const double ux = std::cos(g.degrees * std::numbers::pi / 180),
                     uy = std::sin(g.degrees * std::numbers::pi / 180);
        // The group's box in its own frame: across (a) and along (b) its bars. A region probed
        // without bars joins only beside it, its middle within the box's extent along the bars,
        // and widens the window along them (w) but not the box: lines of text one under another,
        // in a symbol's direction on a page fed askew, would join region to region up and down
        // the page and take in the regions of other symbols, of which, in a group too large for
        // the page's bound of windows, none but the part about the group's own bars is read.
        double a0 = g.cx * ux + g.cy * uy - g.length / 2, a1 = a0 + g.length;
        double b0 = -g.cx * uy + g.cy * ux - g.height / 2, b1 = b0 + g.height;
        double w0 = b0, w1 = b1;
        const double joinAcross = std::max(search.joinAcross, kJoinElements * g.bars.width);
        // A region's direction as its probe measured it where that found bars: the cells of a
        // region of a cell or two (a PDF417 symbol's start column) measure it coarsely.
        const auto turn = [&](const BarRegion& r) {
            return search.HoldsBars(r.bars) ? std::fmod(r.bars.degrees + 360, 180.0) : r.degrees;
        };
        const double groupTurn = turn(g);
        for (bool grew = true; grew;) {
            grew = false;
            for (std::size_t j = 0; j < regions.size(); ++j) {
                const BarRegion& r = regions[j];
                if (joined[j] || AngleBetween(turn(r), groupTurn) > search.joinTurn) continue;
                // The corners of r's box in the group's frame.
                double c0 = 1e18, c1 = -1e18, d0 = 1e18, d1 = -1e18;
                for (int k = 0; k < 4; ++k) {
                    const double x = corners[j][2 * k], y = corners[j][2 * k + 1];
                    const double a = x * ux + y * uy, b = -x * uy + y * ux;
                    c0 = std::min(c0, a), c1 = std::max(c1, a), d0 = std::min(d0, b), d1 = std::max(d1, b);
                }
                if (c0 > a1 + joinAcross || c1 < a0 - joinAcross || d0 > b1 + search.joinAlong ||
                    d1 < b0 - search.joinAlong)
                    continue;
                const bool text = r.probed && !search.HoldsBars(r.bars);
                if (text && std::abs((d0 + d1) / 2 - (b0 + b1) / 2) > (b1 - b0) / 2 + search.joinAlong) continue;
                a0 = std::min(a0, c0), a1 = std::max(a1, c1);
                if (text)
                    w0 = std::min(w0, d0), w1 = std::max(w1, d1);
                else
                    b0 = std::min(b0, d0), b1 = std::max(b1, d1);
                g.cells += r.cells;
                if (r.bars.elements > g.bars.elements && !search.HoldsBars(g.bars)) g.bars = r.bars;
                joined[j] = grew = true;
            }
        }
        b0 = std::min(b0, w0), b1 = std::max(b1, w1);
        g.length = a1 - a0;
        g.height = b1 - b0;
        const double am = (a0 + a1) / 2, bm = (b0 + b1) / 2;
        g.cx = am * ux - bm * uy;
        g.cy = am * uy + bm * ux;
        // Across the bars as the best probe saw them (the cells' edges measure it coarsely).
        g.degrees = std::fmod(g.bars.degrees + 360, 180.0);
        if (g.length >= search.minLength) out.push_back(g);
    }
    // Where PDF417 start and stop patterns count, the groups that hold one first: 1-D symbols
    // and the text joined to them make larger groups of bars, and the first groups read take
    // most of the page's bound of windows.
    std::stable_sort(out.begin(), out.end(), [&](const BarRegion& a, const BarRegion& b) {
        if (search.startOrStop && a.bars.startOrStop != b.bars.startOrStop) return a.bars.startOrStop;
        return a.cells > b.cells;
    });
    return out;
}

// How the page is cut into cells: cw x ch of them, `side` pixels square, stride a row. A
// packed row's words are measured in parts of kBarCell pixels, two a word, `scale` parts a
// cell (`parts` of them a row: one more when their count is odd).
struct Cells {
    int scale, side, cw, ch, words, parts, stride;
    std::size_t count;
    double perRow;  // 1 / stride: a cell's row without a division, exact for any page's cells
    // Cell i's middle on the page, in pixels.
    struct Point {
        double x, y;
    };
    Point Middle(int i) const {
        const int row = static_cast<int>((i + 0.5) * perRow);
        return {(i - row * stride + 0.5) * side, (row + 0.5) * side};
    }
    // Where cell i is probed in a region whose middle is (cx, cy) and whose bars run along
    // (-uy, ux): the middle of its part (kBarCell a side) nearest the line through the
    // region's middle across the bars, the first of those as near. A symbol less tall than a
    // cell of several parts may pass its middle by, and a probe there cross its bars on too
    // few of its lines.
    Point ProbePoint(int i, double cx, double cy, double ux, double uy) const {
        const Point m = Middle(i);
        if (scale == 1) return m;
        Point best = m;
        double least = std::numeric_limits<double>::infinity();
        const double offset = (scale - 1) / 2.0;
        for (int py = 0; py < scale; ++py)
            for (int px = 0; px < scale; ++px) {
                const double x = m.x + (px - offset) * kBarCell, y = m.y + (py - offset) * kBarCell;
                const double along = std::abs((y - cy) * ux - (x - cx) * uy);
                if (along < least) least = along, best = {x, y};
            }
        return best;
    }
};

Cells CellsOf(const GreyView& page, int scale) {
    Cells g;
    g.scale = std::max(1, scale);
    g.side = kBarCell * g.scale;
    g.cw = (page.width + g.side - 1) / g.side;
    g.ch = (page.height + g.side - 1) / g.side;
    g.words = (page.width + 63) / 64;
    g.parts = 2 * g.words;
    g.stride = (g.parts + g.scale - 1) / g.scale;
    g.count = static_cast<std::size_t>(g.stride) * g.ch;
    g.perRow = 1.0 / g.stride;
    return g;
}

// The sampled rows of row cy of cells (none past the page's end), in `rows`; their count.
int SampledRows(const GreyView& page, const Cells& g, int cy, std::array<const std::uint8_t*, kSampledRows>& rows) {
    const int y0 = cy * g.side, y1 = std::min(page.height, y0 + g.side);
    int count = 0;
    for (int y = y0; y < y1; y += kPairStep * g.scale)
        for (int dy = 0; dy < 2 && y + dy < page.height; ++dy)
            rows[static_cast<std::size_t>(count++)] = page.data + static_cast<std::ptrdiff_t>(y + dy) * page.stride;
    return count;
}

// The edges of each cell's sampled pairs of rows, and each cell's dark level on a grey page.
// Cells of several parts sum their parts' edges, and take the level of all their pixels.
void MeasureCells(const GreyView& page, bool bilevel, const Cells& g, BarRegionScratch& s) {
    s.cells.assign(g.count, {});
    for (auto& r : s.rows) r.assign(static_cast<std::size_t>(g.words), 0);
    const std::size_t parts = static_cast<std::size_t>(g.parts);
    if (!bilevel) {
        s.cellLevels.assign(g.count, 0);
        s.partDarkest.resize(parts);
        s.partLightest.resize(parts);
    }
    if (g.scale > 1) s.parts.resize(parts);
    // The page's parts of a row of cells (the rest of the last word's are paper).
    const int partsOnPage = (page.width + kBarCell - 1) / kBarCell;
    for (int cy = 0; cy < g.ch; ++cy) {
        std::array<const std::uint8_t*, kSampledRows> rows{}, next{};
        const int count = SampledRows(page, g, cy, rows);
        // The next row of cells' rows asked for while this one is measured: each is read once,
        // too short a run for the processor to see coming.
        for (int r = 0, nextCount = SampledRows(page, g, cy + 1, next); r < nextCount; ++r)
            for (int x = 0; x < page.width; x += 64) __builtin_prefetch(next[r] + x);
        const std::size_t row = static_cast<std::size_t>(cy) * g.stride;
        if (bilevel) {
            for (int r = 0; r < count; ++r) PackBilevelRow(rows[r], page.width, s.rows[r].data());
        } else {
            std::uint8_t* const lo = s.partDarkest.data();
            std::uint8_t* const hi = s.partLightest.data();
            switch (count) {
                case 4: PackGreyRows<4>(rows, page.width, lo, hi, s.rows); break;
                case 3: PackGreyRows<3>(rows, page.width, lo, hi, s.rows); break;
                case 2: PackGreyRows<2>(rows, page.width, lo, hi, s.rows); break;
                default: PackGreyRows<1>(rows, page.width, lo, hi, s.rows); break;
            }
            for (int cx = 0; cx < g.cw; ++cx) {
                const auto first = static_cast<std::size_t>(cx * g.scale);
                const auto last = static_cast<std::size_t>(std::min((cx + 1) * g.scale, partsOnPage));
                const auto darkest = std::min_element(lo + first, lo + last);
                const auto lightest = std::max_element(hi + first, hi + last);
                s.cellLevels[row + static_cast<std::size_t>(cx)] = DarkLevel(*darkest, *lightest);
            }
        }
        BarRegionScratch::Cell* const cells = s.cells.data() + row;
        if (g.scale > 1) std::fill(s.parts.begin(), s.parts.end(), BarRegionScratch::Cell{});
        for (int pair = 0; 2 * pair + 1 < count; ++pair)
            AddPairEdges(s.rows[2 * pair].data(), s.rows[2 * pair + 1].data(), g.words,
                         g.scale == 1 ? cells : s.parts.data());
        if (g.scale == 1) continue;
        for (int part = 0; part < partsOnPage; ++part) {
            BarRegionScratch::Cell& c = cells[part / g.scale];
            const BarRegionScratch::Cell& p = s.parts[static_cast<std::size_t>(part)];
            c.s11 += p.s11, c.s22 += p.s22, c.s12 += p.s12;
        }
    }
}

// A cell's region while regions grow: a bar cell not yet in one, or no bar cell.
constexpr int kUnjoined = -1;
constexpr int kNoBars = -2;

// Row of the cells' directions, which have a border of cells without bars all round: a cell's
// eight neighbours are read without a test, and four cells at a time.
int DirectionRow(const Cells& g) { return ((g.cw + 3) & ~3) + 4; }

// The cells that hold bars, listed in order, with their direction as a doubled angle (bars a
// half turn apart run alike) in a unit vector, so that neighbours are compared without any
// trigonometry.
void MarkBarCells(const Cells& g, BarRegionScratch& s) {
    const int row = DirectionRow(g);
    s.cellX.assign(static_cast<std::size_t>(g.ch + 2) * row, 0);
    s.cellY.assign(static_cast<std::size_t>(g.ch + 2) * row, 0);
    s.region.assign(g.count, kNoBars);
    s.barCells.clear();
    for (int cy = 0; cy < g.ch; ++cy)
        for (int cx = 0; cx < g.cw; ++cx) {
            const std::size_t i = static_cast<std::size_t>(cy) * g.stride + cx;
            const auto& c = s.cells[i];
            const int energy = c.s11 + c.s22;
            if (energy < kMinEdges) continue;
            // The doubled direction of the differences, which run along the diagonals: turned
            // back by the first diagonal's 45 degrees (a quarter turn, doubled).
            const double dx = c.s11 - c.s22, dy = 2.0 * c.s12, norm = std::sqrt(dx * dx + dy * dy);
            if (norm < kMinCoherence * energy) continue;
            const std::size_t at = static_cast<std::size_t>(cy + 1) * row + cx + 1;
            s.cellX[at] = static_cast<float>(-dy / norm);
            s.cellY[at] = static_cast<float>(dx / norm);
            s.region[i] = kUnjoined;
            s.barCells.push_back(static_cast<std::int32_t>(i));
        }
}

// The offsets of a cell's eight neighbours, row by row, in the cells' directions (row `row`)
// or in their measures (row `stride`).
std::array<std::int32_t, 8> Neighbours(std::int32_t row) {
    return {-row - 1, -row, -row + 1, -1, 1, row - 1, row, row + 1};
}

// For each cell, which of its eight neighbours (bit k: the k-th of Neighbours) hold bars that
// run as its own do, within 2 kMaxTurn of its doubled direction (cells without bars have none).
void MarkAlikeNeighbours(const Cells& g, float minAlike, BarRegionScratch& s) {
    const int row = DirectionRow(g);
    const auto around = Neighbours(row);
    s.alike.assign(g.count + 4, 0);
    const float* const xs = s.cellX.data();
    const float* const ys = s.cellY.data();
    for (int cy = 0; cy < g.ch; ++cy)
        for (int cx = 0; cx < g.cw; cx += 4) {
            const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(cy + 1) * row + cx + 1;
            std::uint8_t* out = s.alike.data() + static_cast<std::ptrdiff_t>(cy) * g.stride + cx;
            const int n = std::min(4, g.cw - cx);
#if defined(__SSE2__)
            const __m128 x = _mm_loadu_ps(xs + at), y = _mm_loadu_ps(ys + at), least = _mm_set1_ps(minAlike);
            // Four cells without bars (most of a page) have no alike neighbours.
            const __m128 none = _mm_setzero_ps();
            if (_mm_movemask_ps(_mm_or_ps(_mm_cmpneq_ps(x, none), _mm_cmpneq_ps(y, none))) == 0) continue;
            __m128i bits = _mm_setzero_si128();
            for (int k = 0; k < 8; ++k) {
                const __m128 nx = _mm_loadu_ps(xs + at + around[k]), ny = _mm_loadu_ps(ys + at + around[k]);
                const __m128 alike = _mm_add_ps(_mm_mul_ps(nx, x), _mm_mul_ps(ny, y));
                bits = _mm_or_si128(bits, _mm_and_si128(_mm_castps_si128(_mm_cmpge_ps(alike, least)), _mm_set1_epi32(1 << k)));
            }
            const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(bits, bits), _mm_setzero_si128());
            const std::uint32_t four = static_cast<std::uint32_t>(_mm_cvtsi128_si32(packed));
            for (int l = 0; l < n; ++l) out[l] = static_cast<std::uint8_t>(four >> (8 * l));
#else
            for (int l = 0; l < n; ++l) {
                std::uint8_t bits = 0;
                for (int k = 0; k < 8; ++k) {
                    const std::ptrdiff_t j = at + l + around[k];
                    bits |= static_cast<std::uint8_t>((xs[j] * xs[at + l] + ys[j] * ys[at + l] >= minAlike) << k);
                }
                out[l] = bits;
            }
#endif
        }
}

using CellRegion = BarRegionScratch::CellRegion;

// Whether the direction of sums of differences lies within `within` degrees of the page's
// rows or columns, as Direction and OffAxis measure it. The direction is 45 degrees plus half
// that of (s11 - s22, 2 s12), so it lies on a row or column where that points up or down the
// page: clear cases are told by the tangent, without any trigonometry.
class NearAxis {
public:
    explicit NearAxis(double within)
        : within_(within),
          inner_(within > 0.01 ? std::tan((2 * within - 0.01) * std::numbers::pi / 180) : -1),
          outer_(std::tan((2 * within + 0.01) * std::numbers::pi / 180)) {}
    bool operator()(double s11, double s22, double s12) const {
        const double across = std::abs(s11 - s22), along = std::abs(2 * s12);
        if (across < inner_ * along) return true;
        if (across > outer_ * along) return false;
        double degrees = 0, coherence = 0;
        Direction(s11, s22, s12, degrees, coherence);
        return OffAxis(degrees) < within_;
    }

private:
    double within_, inner_, outer_;
};

// Neighbouring bar cells (diagonals too) of about one direction, as regions off the page's
// rows and columns (by minOffAxis degrees) or of many cells. A region's cells are listed in
// the order they join it, each cell's neighbours in the order of Neighbours; in the scratch's
// `grown`, whose memory is kept from page to page (a page of text at 600 dpi grows a thousand
// regions and more).
void GrowRegions(const Cells& g, double minOffAxis, BarRegionScratch& s) {
    std::vector<CellRegion>& out = s.grown;
    out.clear();
    const NearAxis nearAxis(minOffAxis);
    MarkAlikeNeighbours(g, static_cast<float>(std::cos(2 * kMaxTurn * std::numbers::pi / 180)), s);
    // Each bar cell joins one region, once: the cells listed and those waiting to grow from
    // are never more than all of them.
    const std::size_t most = s.barCells.size();
    s.members.resize(most);
    s.stack.resize(most);
    int* const members = s.members.data();
    int* const stack = s.stack.data();
    int* const region = s.region.data();
    const std::uint8_t* const alikeOf = s.alike.data();
    const auto neighbours = Neighbours(g.stride);
    int listed = 0, id = 0;
    for (const std::int32_t start : s.barCells) {
        if (region[start] >= 0) continue;
        const int first = listed;
        region[start] = id;
        int waiting = 0;
        stack[waiting++] = start;
        double s11 = 0, s22 = 0, s12 = 0;
        while (waiting > 0) {
            const int i = stack[--waiting];
            members[listed++] = i;
            const auto& c = s.cells[static_cast<std::size_t>(i)];
            s11 += c.s11, s22 += c.s22, s12 += c.s12;
            // Its alike neighbours in order, those not yet in a region.
            for (unsigned alike = alikeOf[i]; alike != 0; alike &= alike - 1) {
                const int j = i + neighbours[static_cast<std::size_t>(__builtin_ctz(alike))];
                if (region[j] != kUnjoined) continue;
                region[j] = id;
                stack[waiting++] = j;
            }
        }
        ++id;
        CellRegion r{{}, first, listed, s11, s22, s12};
        r.region.cells = r.last - r.first;
        if (r.region.cells < kAxisRegionCells && nearAxis(s11, s22, s12)) {
            listed = first;
            continue;
        }
        out.push_back(r);
    }
    s.members.resize(static_cast<std::size_t>(listed));
}

// The region's direction, and its middle and extent measured in that direction.
void MeasureRegion(const Cells& g, const BarRegionScratch& s, CellRegion& f) {
    BarRegion& r = f.region;
    Direction(f.s11, f.s22, f.s12, r.degrees, r.coherence);
    const double ux = std::cos(r.degrees * std::numbers::pi / 180), uy = std::sin(r.degrees * std::numbers::pi / 180);
    double a0 = 1e18, a1 = -1e18, b0 = 1e18, b1 = -1e18;
    for (int k = f.first; k < f.last; ++k) {
        const auto [x, y] = g.Middle(s.members[static_cast<std::size_t>(k)]);
        const double a = x * ux + y * uy, b = -x * uy + y * ux;
        a0 = std::min(a0, a), a1 = std::max(a1, a), b0 = std::min(b0, b), b1 = std::max(b1, b);
    }
    r.length = a1 - a0 + g.side;
    r.height = b1 - b0 + g.side;
    const double am = (a0 + a1) / 2, bm = (b0 + b1) / 2;
    r.cx = am * ux - bm * uy;
    r.cy = am * uy + bm * ux;
}

// Neighbouring cells of a region turn by kMaxTurn at most, so a region may follow a curve
// (rings, arcs, contour lines) and turn with it so far that its edges, summed, hardly run one
// way: this much of their strength at most. A symbol's bars run one way from end to end, as
// every one of its cells' edges do (kMinCoherence): such a region holds none.
constexpr double kMinRegionCoherence = kMinCoherence / 2;

// Probes of a region after its middle stand this far across its bars (pixels) from those
// before, where its cells allow: about as far as a probe's first lines reach either way. The
// cells with the most edges lie along the middle guard of an EAN or UPC symbol, where a probe
// of large modules finds too few elements, too alike, to tell them from strokes.
constexpr double kProbesApartAcross = 48;

// Probes the region at one of its cells for every three it has, up to kProbesPerRegion (twice
// as many where PDF417 start and stop patterns count),
// while `probes` lasts and until one finds bars: for 1-D symbols first the cell nearest its
// middle (lines there cross a symbol end to end), then the cells with the most edges apart
// across the bars (kProbesApartAcross); where PDF417 start and stop patterns count, first those
// nearest its ends across the bars (where those columns stand), then the cells with the most
// edges.
void ProbeRegion(const GreyView& page, bool bilevel, const Cells& g, const BarSearch& search, CellRegion& f,
                 int& probes, BarRegionScratch& s) {
    BarRegion& r = f.region;
    // A curve's region is known to hold no bars without a probe.
    if (r.coherence < kMinRegionCoherence) {
        r.probed = true;
        return;
    }
    const auto first = s.members.begin() + f.first, last = s.members.begin() + f.last;
    auto next = first;
    const double ux = std::cos(r.degrees * std::numbers::pi / 180), uy = std::sin(r.degrees * std::numbers::pi / 180);
    // How far across the bars a cell's middle lies from the region's.
    const auto across = [&](int i) {
        const auto [x, y] = g.Middle(i);
        return (x - r.cx) * ux + (y - r.cy) * uy;
    };
    if (search.startOrStop) {
        for (int end = 0; end < 2 && next != last; ++end, ++next)
            std::iter_swap(next, std::min_element(next, last, [&](int a, int b) {
                return end ? across(a) > across(b) : across(a) < across(b);
            }));
    } else {
        // The first of the nearest.
        auto nearest = first;
        double least = 0;
        for (auto it = first; it != last; ++it) {
            const auto [x, y] = g.Middle(*it);
            const double d = (x - r.cx) * (x - r.cx) + (y - r.cy) * (y - r.cy);
            if (it == first || d < least) nearest = it, least = d;
        }
        std::iter_swap(next++, nearest);
    }
    // Near the rows and columns, where text makes large regions, the middle alone.
    const int most = OffAxis(r.degrees) < search.minOffAxis ? 1 : search.startOrStop ? 2 * kProbesPerRegion : kProbesPerRegion;
    const auto tried = first + std::min<std::ptrdiff_t>(std::min(most, 1 + r.cells / 3), last - first);
    // The edges of a start or stop column all run one way; those of codewords also along
    // their rows.
    const auto strength = [&](int i) {
        const auto& c = s.cells[static_cast<std::size_t>(i)];
        const double energy = c.s11 + c.s22;
        if (!search.startOrStop) return energy;
        const double dx = c.s11 - c.s22, dy = 2.0 * c.s12;
        return std::sqrt(dx * dx + dy * dy) / std::max(1.0, energy);
    };
    if (next < tried && search.startOrStop) {
        std::partial_sort(next, tried, last, [&](int a, int b) { return strength(a) > strength(b); });
    } else if (next < tried) {
        // Each the first of the strongest of those far enough across the bars from the cells
        // before it whose probe stays on the bars: its lines on bars as long as the region's
        // (kProbeSpan either way along them), and twice as far as its first lines reach from
        // the region's ends across them; or where none is, of those far enough across, or of
        // all. The strongest cells of a symbol of large modules lie near its guards and its
        // bars' ends, where a probe's lines leave it before they cross enough of its elements.
        const std::size_t n = static_cast<std::size_t>(last - first);
        std::vector<double>& energy = s.cellStrength;
        std::vector<double>& at = s.cellAcross;
        std::vector<double>& along = s.cellAlong;
        energy.resize(n);
        at.resize(n);
        along.resize(n);
        for (std::size_t k = 0; k < n; ++k) {
            const int i = first[static_cast<std::ptrdiff_t>(k)];
            energy[k] = strength(i);
            at[k] = across(i);
            const auto [x, y] = g.ProbePoint(i, r.cx, r.cy, ux, uy);
            along[k] = std::abs((y - r.cy) * ux - (x - r.cx) * uy);
        }
        const double reach = r.height / 2 - kProbeSpan, reachAcross = r.length / 2 - 2 * kProbesApartAcross;
        const auto within = [&](std::size_t k) { return along[k] <= reach && std::abs(at[k]) <= reachAcross; };
        for (std::size_t slot = static_cast<std::size_t>(next - first); slot < static_cast<std::size_t>(tried - first);
             ++slot) {
            std::size_t strongest = slot, apart = n, inside = n;
            for (std::size_t k = slot; k < n; ++k) {
                if (energy[k] > energy[strongest]) strongest = k;
                if (apart != n && energy[k] <= energy[apart] && (!within(k) || (inside != n && energy[k] <= energy[inside])))
                    continue;
                if (!std::all_of(at.begin(), at.begin() + static_cast<std::ptrdiff_t>(slot),
                                 [&](double a) { return std::abs(at[k] - a) >= kProbesApartAcross; }))
                    continue;
                if (apart == n || energy[k] > energy[apart]) apart = k;
                if (within(k) && (inside == n || energy[k] > energy[inside])) inside = k;
            }
            const std::size_t pick = inside != n ? inside : apart != n ? apart : strongest;
            std::swap(first[static_cast<std::ptrdiff_t>(slot)], first[static_cast<std::ptrdiff_t>(pick)]);
            std::swap(energy[slot], energy[pick]);
            std::swap(at[slot], at[pick]);
            std::swap(along[slot], along[pick]);
        }
    }
    for (auto it = first; it != tried && probes > 0 && !search.HoldsBars(r.bars); ++it, --probes) {
        const int i = *it;
        r.probed = true;
        // A grey cell's pixels at or below its level are dark.
        const int darkBelow = bilevel ? 128 : s.cellLevels[static_cast<std::size_t>(i)] + 1;
        const auto [x, y] = g.ProbePoint(i, r.cx, r.cy, ux, uy);
        const BarProbe p = ProbeBars(page, darkBelow, x, y, r.degrees, search.minElements, !search.startOrStop, s.probe);
        if (search.HoldsBars(p) || (p.elements > r.bars.elements && !search.HoldsBars(r.bars))) r.bars = p;
    }
    // Near the rows and columns PDF417 symbols are read along them: there only a start or stop
    // pattern counts (the grain of a dithered photo continues by chance over a few elements).
    if (search.startOrStop && !r.bars.startOrStop && OffAxis(r.bars.degrees) < search.minOffAxis) r.bars.elements = 0;
}

}  // namespace

std::vector<BarRegion> FindBarRegions(const GreyView& page, bool bilevel, const BarSearch& search,
                                      BarRegionScratch& s) {
    s.tally = {};
    s.probe.looks = 0;
    if (page.width < 2 || page.height < 2) return {};
    const Cells g = CellsOf(page, search.cellScale);
    MeasureCells(page, bilevel, g, s);
    MarkBarCells(g, s);
    GrowRegions(g, search.minOffAxis, s);
    std::vector<CellRegion>& found = s.grown;
    std::sort(found.begin(), found.end(),
              [](const CellRegion& a, const CellRegion& b) { return a.region.cells > b.region.cells; });
    // Probes, largest regions first (regions of a cell or two are too small to tell bars from
    // strokes, and are measured only to join a region with bars, but for a start or stop
    // pattern of PDF417).
    const int allowed = std::max(kProbesPerRegion, g.cw * g.ch / kCellsPerProbe);
    int probes = allowed;
    for (CellRegion& f : found) {
        if (f.region.cells < kMinProbedCells) break;
        MeasureRegion(g, s, f);
        if (probes > 0 && f.region.length >= search.minLength && f.region.height >= kMinProbedHeight * g.scale)
            ProbeRegion(page, bilevel, g, search, f, probes, s);
    }
    // Where PDF417 start and stop patterns count, then the regions of a cell or two while the
    // probes last, for such a pattern: the rows of a symbol of fine modules (three modules high)
    // cut the edges of its codewords every few pixels, so that only the cells of its start and
    // stop columns show edges running one way, a cell or two of them.
    if (search.startOrStop)
        for (CellRegion& f : found) {
            if (f.region.cells >= kMinProbedCells) continue;
            if (probes <= 0) break;
            MeasureRegion(g, s, f);
            ProbeRegion(page, bilevel, g, search, f, probes, s);
            // Too small to tell a symbol's other elements from strokes: such a region stays a
            // part that may join a region with bars.
            if (!f.region.bars.startOrStop) f.region.bars = {}, f.region.probed = false;
        }
    // The regions with bars first, then the others that may join them.
    std::vector<BarRegion> regions;
    for (const CellRegion& f : found) {
        s.tally.mostElements = std::max(s.tally.mostElements, f.region.bars.elements);
        if (search.HoldsBars(f.region.bars)) regions.push_back(f.region);
    }
    const std::size_t withBars = regions.size();
    s.tally.regions = static_cast<int>(found.size());
    s.tally.probes = allowed - probes;
    s.tally.looks = s.probe.looks;
    s.tally.withBars = static_cast<int>(withBars);
    if (withBars == 0) return {};
    for (CellRegion& f : found) {
        if (search.HoldsBars(f.region.bars)) continue;
        if (f.region.cells < kMinProbedCells) MeasureRegion(g, s, f);
        regions.push_back(f.region);
    }
    return JoinToBars(regions, withBars, search);
}

}  // namespace sv::vx

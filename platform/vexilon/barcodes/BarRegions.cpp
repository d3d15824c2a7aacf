#include "platform/vexilon/barcodes/BarRegions.h"

#include <algorithm>
#include <array>
#include <cmath>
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
constexpr double kMinProbedHeight = 48;
constexpr int kAxisRegionCells = 16;
// Regions this many widths of a symbol's elements apart across its bars are joined to it, as
// far as that reaches beyond what the search asks: a cell between edges as wide apart as a
// cell is not a bar cell, so the cells of a symbol of large modules make several regions,
// with gaps of a few elements between them.
constexpr double kJoinElements = 8;

// Row y's pixels as bits (set = at or below the level of their 32 pixels; on a black and
// white page, below 128), 64 a word, the first pixel lowest; pixels past the row's end are
// light.
void PackRow(const std::uint8_t* row, int width, const std::uint8_t* levels, bool bilevel,
             std::uint64_t* out) {
    const int words = (width + 63) / 64;
    int x = 0;
#if defined(__SSE2__)
    // A black-and-white pixel is dark when its top bit is clear.
    for (; bilevel && x + 64 <= width; x += 64) {
        std::uint64_t bits = 0;
        for (int k = 0; k < 4; ++k) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x + 16 * k));
            bits |= static_cast<std::uint64_t>(~static_cast<unsigned>(_mm_movemask_epi8(v)) & 0xFFFFu)
                    << (16 * k);
        }
        out[x / 64] = bits;
    }
    for (; x + 64 <= width; x += 64) {
        std::uint64_t bits = 0;
        for (int half = 0; half < 2; ++half) {
            const __m128i level = _mm_set1_epi8(static_cast<char>(levels[x / kBarCell + half]));
            for (int k = 2 * half; k < 2 * half + 2; ++k) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x + 16 * k));
                const __m128i dark = _mm_cmpeq_epi8(_mm_min_epu8(v, level), v);
                bits |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(dark))) << (16 * k);
            }
        }
        out[x / 64] = bits;
    }
#endif
    for (int w = x / 64; w < words; ++w) {
        std::uint64_t bits = 0;
        for (int i = 0; i < 64 && w * 64 + i < width; ++i)
            bits |= static_cast<std::uint64_t>(row[w * 64 + i] <= levels[(w * 64 + i) / kBarCell]) << i;
        out[w] = bits;
    }
}

// The dark level of each 32 pixels of the rows of a row of cells: halfway between the
// darkest and lightest pixel of its sampled rows, or none (0: nothing dark) where they span
// too few grey levels to hold edges.
void CellLevels(const GreyView& page, int y0, int y1, std::vector<std::uint8_t>& levels) {
    std::array<const std::uint8_t*, 2 * kBarCell / kPairStep> sampled{};
    std::size_t count = 0;
    for (int y = y0; y < y1; y += kPairStep)
        for (int dy = 0; dy < 2 && y + dy < page.height; ++dy)
            sampled[count++] = page.data + static_cast<std::ptrdiff_t>(y + dy) * page.stride;
    const std::span<const std::uint8_t* const> rows(sampled.data(), count);
    for (int x0 = 0, cell = 0; x0 < page.width; x0 += kBarCell, ++cell) {
        const int x1 = std::min(page.width, x0 + kBarCell);
        int lo = 255, hi = 0, x = x0;
#if defined(__SSE2__)
        if (x1 - x0 == kBarCell) {
            __m128i mn = _mm_set1_epi8(-1), mx = _mm_setzero_si128();
            for (const std::uint8_t* row : rows)
                for (int k = 0; k < kBarCell; k += 16) {
                    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x0 + k));
                    mn = _mm_min_epu8(mn, v);
                    mx = _mm_max_epu8(mx, v);
                }
            // Folded in halves down to one byte.
            mn = _mm_min_epu8(mn, _mm_srli_si128(mn, 8));
            mx = _mm_max_epu8(mx, _mm_srli_si128(mx, 8));
            mn = _mm_min_epu8(mn, _mm_srli_si128(mn, 4));
            mx = _mm_max_epu8(mx, _mm_srli_si128(mx, 4));
            mn = _mm_min_epu8(mn, _mm_srli_si128(mn, 2));
            mx = _mm_max_epu8(mx, _mm_srli_si128(mx, 2));
            mn = _mm_min_epu8(mn, _mm_srli_si128(mn, 1));
            mx = _mm_max_epu8(mx, _mm_srli_si128(mx, 1));
            lo = _mm_cvtsi128_si32(mn) & 0xFF;
            hi = _mm_cvtsi128_si32(mx) & 0xFF;
            x = x1;
        }
#endif
        for (const std::uint8_t* row : rows)
            for (int i = x; i < x1; ++i) lo = std::min<int>(lo, row[i]), hi = std::max<int>(hi, row[i]);
        levels[cell] = hi - lo >= kMinContrast ? static_cast<std::uint8_t>((lo + hi) / 2) : 0;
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
        const std::uint64_t both = r1 & r2;
        const std::uint64_t same = both & ~(b1 ^ b0), opposite = both & (b1 ^ b0);
        BarRegionScratch::Cell* c = cells + 2 * w;
        auto add = [](BarRegionScratch::Cell& cell, std::uint64_t p1, std::uint64_t p2, std::uint64_t s,
                      std::uint64_t o) {
            cell.s11 += __builtin_popcountll(p1);
            cell.s22 += __builtin_popcountll(p2);
            cell.s12 += __builtin_popcountll(s) - __builtin_popcountll(o);
        };
        add(c[0], r1 & kLow, r2 & kLow, same & kLow, opposite & kLow);
        add(c[1], r1 >> 32, r2 >> 32, same >> 32, opposite >> 32);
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

// How the page is cut into cells: cw x ch of them, stride a row (cells come in pairs a word
// of a packed row: one more column when the count is odd).
struct Cells {
    int cw, ch, words, stride;
    std::size_t count;
    double X(int i) const { return (i % stride + 0.5) * kBarCell; }
    double Y(int i) const { return (i / stride + 0.5) * kBarCell; }
};

// The edges of each cell's sampled pairs of rows, and each cell's dark level on a grey page.
void MeasureCells(const GreyView& page, bool bilevel, const Cells& g, BarRegionScratch& s) {
    s.cells.assign(g.count, {});
    for (auto& r : s.rows) r.resize(static_cast<std::size_t>(g.words));
    s.levels.assign(static_cast<std::size_t>(g.stride), 127);
    if (!bilevel) s.cellLevels.resize(g.count);
    for (int cy = 0; cy < g.ch; ++cy) {
        const int y0 = cy * kBarCell, y1 = std::min(page.height, y0 + kBarCell);
        if (!bilevel) {
            CellLevels(page, y0, y1, s.levels);
            std::copy(s.levels.begin(), s.levels.end(),
                      s.cellLevels.begin() + static_cast<std::ptrdiff_t>(cy) * g.stride);
        }
        for (int y = y0; y < y1 && y + 1 < page.height; y += kPairStep) {
            PackRow(page.data + static_cast<std::ptrdiff_t>(y) * page.stride, page.width, s.levels.data(),
                    bilevel, s.rows[0].data());
            PackRow(page.data + static_cast<std::ptrdiff_t>(y + 1) * page.stride, page.width, s.levels.data(),
                    bilevel, s.rows[1].data());
            AddPairEdges(s.rows[0].data(), s.rows[1].data(), g.words,
                         s.cells.data() + static_cast<std::size_t>(cy) * g.stride);
        }
    }
}

// The cells that hold bars, with their direction as a doubled angle (bars a half turn apart
// run alike) in a unit vector, so that neighbours are compared without any trigonometry.
void MarkBarCells(const Cells& g, BarRegionScratch& s) {
    s.cellX.assign(g.count, 0);
    s.cellY.assign(g.count, 0);
    s.barCell.assign(g.count, 0);
    for (std::size_t i = 0; i < g.count; ++i) {
        const auto& c = s.cells[i];
        const int energy = c.s11 + c.s22;
        if (energy < kMinEdges || static_cast<int>(i % g.stride) >= g.cw) continue;
        // The doubled direction of the differences, which run along the diagonals: turned back
        // by the first diagonal's 45 degrees (a quarter turn, doubled).
        const double dx = c.s11 - c.s22, dy = 2.0 * c.s12, norm = std::sqrt(dx * dx + dy * dy);
        if (norm < kMinCoherence * energy) continue;
        s.cellX[i] = static_cast<float>(-dy / norm);
        s.cellY[i] = static_cast<float>(dx / norm);
        s.barCell[i] = 1;
    }
}

// A region of bar cells: its cells, one after another in the scratch's members.
struct CellRegion {
    BarRegion region;
    int first, last;
};

// Neighbouring bar cells (diagonals too) of about one direction, as regions off the page's
// rows and columns (by minOffAxis degrees) or of many cells.
std::vector<CellRegion> GrowRegions(const Cells& g, double minOffAxis, BarRegionScratch& s) {
    std::vector<CellRegion> out;
    const float minAlike = static_cast<float>(std::cos(2 * kMaxTurn * std::numbers::pi / 180));
    s.region.assign(g.count, -1);
    s.members.clear();
    // The eight neighbours of a cell off the page's edges (the cell itself is in its region).
    const std::ptrdiff_t st = g.stride;
    const std::array<std::ptrdiff_t, 8> neighbours{-st - 1, -st, -st + 1, -1, 1, st - 1, st, st + 1};
    int id = 0;
    for (std::size_t start = 0; start < g.count; ++start) {
        if (!s.barCell[start] || s.region[start] >= 0) continue;
        const int first = static_cast<int>(s.members.size());
        s.region[start] = id;
        s.stack.assign(1, static_cast<int>(start));
        double s11 = 0, s22 = 0, s12 = 0;
        while (!s.stack.empty()) {
            const int i = s.stack.back();
            s.stack.pop_back();
            s.members.push_back(i);
            const auto& c = s.cells[static_cast<std::size_t>(i)];
            s11 += c.s11, s22 += c.s22, s12 += c.s12;
            const int x = i % g.stride, y = i / g.stride;
            const auto join = [&](std::size_t j) {
                if (!s.barCell[j] || s.region[j] >= 0 ||
                    s.cellX[j] * s.cellX[i] + s.cellY[j] * s.cellY[i] < minAlike)
                    return;
                s.region[j] = id;
                s.stack.push_back(static_cast<int>(j));
            };
            if (x > 0 && y > 0 && x + 1 < g.cw && y + 1 < g.ch) {
                for (const std::ptrdiff_t d : neighbours) join(static_cast<std::size_t>(i + d));
                continue;
            }
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= g.cw || ny >= g.ch) continue;
                    join(static_cast<std::size_t>(ny) * g.stride + nx);
                }
        }
        ++id;
        CellRegion r{{}, first, static_cast<int>(s.members.size())};
        Direction(s11, s22, s12, r.region.degrees, r.region.coherence);
        r.region.cells = r.last - r.first;
        if (OffAxis(r.region.degrees) < minOffAxis && r.region.cells < kAxisRegionCells) {
            s.members.resize(static_cast<std::size_t>(first));
            continue;
        }
        out.push_back(r);
    }
    return out;
}

// The region's middle and extent, measured in its own direction.
void MeasureRegion(const Cells& g, const BarRegionScratch& s, CellRegion& f) {
    BarRegion& r = f.region;
    const double ux = std::cos(r.degrees * std::numbers::pi / 180), uy = std::sin(r.degrees * std::numbers::pi / 180);
    double a0 = 1e18, a1 = -1e18, b0 = 1e18, b1 = -1e18;
    for (int k = f.first; k < f.last; ++k) {
        const int i = s.members[static_cast<std::size_t>(k)];
        const double x = g.X(i), y = g.Y(i);
        const double a = x * ux + y * uy, b = -x * uy + y * ux;
        a0 = std::min(a0, a), a1 = std::max(a1, a), b0 = std::min(b0, b), b1 = std::max(b1, b);
    }
    r.length = a1 - a0 + kBarCell;
    r.height = b1 - b0 + kBarCell;
    const double am = (a0 + a1) / 2, bm = (b0 + b1) / 2;
    r.cx = am * ux - bm * uy;
    r.cy = am * uy + bm * ux;
}

// Probes the region at one of its cells for every three it has, up to kProbesPerRegion (twice
// as many where PDF417 start and stop patterns count),
// while `probes` lasts and until one finds bars: for 1-D symbols first the cell nearest its
// middle (lines there cross a symbol end to end); where PDF417 start and stop patterns count,
// first those nearest its ends across the bars (where those columns stand); then the cells
// with the most edges.
void ProbeRegion(const GreyView& page, bool bilevel, const Cells& g, const BarSearch& search, CellRegion& f,
                 int& probes, BarRegionScratch& s) {
    BarRegion& r = f.region;
    const auto first = s.members.begin() + f.first, last = s.members.begin() + f.last;
    auto next = first;
    if (search.startOrStop) {
        const double ux = std::cos(r.degrees * std::numbers::pi / 180),
                     uy = std::sin(r.degrees * std::numbers::pi / 180);
        const auto across = [&](int i) { return (g.X(i) - r.cx) * ux + (g.Y(i) - r.cy) * uy; };
        for (int end = 0; end < 2 && next != last; ++end, ++next)
            std::iter_swap(next, std::min_element(next, last, [&](int a, int b) {
                return end ? across(a) > across(b) : across(a) < across(b);
            }));
    } else {
        const auto distance = [&](int i) {
            const double x = g.X(i) - r.cx, y = g.Y(i) - r.cy;
            return x * x + y * y;
        };
        std::iter_swap(next++, std::min_element(first, last, [&](int a, int b) { return distance(a) < distance(b); }));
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
    if (next < tried)
        std::partial_sort(next, tried, last, [&](int a, int b) { return strength(a) > strength(b); });
    for (auto it = first; it != tried && probes > 0 && !search.HoldsBars(r.bars); ++it, --probes) {
        const int i = *it;
        r.probed = true;
        // A grey cell's pixels at or below its level are dark.
        const int darkBelow = bilevel ? 128 : s.cellLevels[static_cast<std::size_t>(i)] + 1;
        const BarProbe p = ProbeBars(page, darkBelow, g.X(i), g.Y(i), r.degrees, search.minElements,
                                     !search.startOrStop, s.probe);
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
    if (page.width < 2 || page.height < 2) return {};
    Cells g;
    g.cw = (page.width + kBarCell - 1) / kBarCell;
    g.ch = (page.height + kBarCell - 1) / kBarCell;
    g.words = (page.width + 63) / 64;
    g.stride = 2 * g.words;
    g.count = static_cast<std::size_t>(g.stride) * g.ch;
    MeasureCells(page, bilevel, g, s);
    MarkBarCells(g, s);
    std::vector<CellRegion> found = GrowRegions(g, search.minOffAxis, s);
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
        if (probes > 0 && f.region.length >= search.minLength && f.region.height >= kMinProbedHeight)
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

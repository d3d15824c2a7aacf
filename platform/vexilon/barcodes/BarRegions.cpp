#include "platform/vexilon/barcodes/BarRegions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sv::vx {

namespace {

// Rows between the pairs of rows measured: four pairs a cell.
constexpr int kPairStep = 16;
// A cell holds bars when its edges are this many at least (a bar's edge crosses each of the
// eight rows measured once; bars of 2 to 6 pixels give 20 to 60 in a cell) ...
constexpr int kMinEdges = 6;
// ... and this much of their strength runs one way (text: about half).
constexpr double kMinCoherence = 0.6;
// Neighbouring cells of one region turn by this much at most (degrees).
constexpr double kMaxTurn = 12;
// Grey levels a cell of a grey page must span to show edges at all.
constexpr int kMinContrast = 48;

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
        for (int k = 0; k < 4; ++k) {
            const __m128i level = _mm_set1_epi8(static_cast<char>(levels[(x + 16 * k) / kBarCell]));
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x + 16 * k));
            const __m128i dark = _mm_cmpeq_epi8(_mm_min_epu8(v, level), v);
            bits |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(dark))) << (16 * k);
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
    std::vector<const std::uint8_t*> rows;
    for (int y = y0; y < y1; y += kPairStep)
        for (int dy = 0; dy < 2 && y + dy < page.height; ++dy)
            rows.push_back(page.data + static_cast<std::ptrdiff_t>(y + dy) * page.stride);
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
            alignas(16) std::uint8_t a[16], b[16];
            _mm_store_si128(reinterpret_cast<__m128i*>(a), mn);
            _mm_store_si128(reinterpret_cast<__m128i*>(b), mx);
            lo = *std::min_element(a, a + 16);
            hi = *std::max_element(b, b + 16);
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

double AngleBetween(double a, double b) {
    const double d = std::fmod(std::abs(a - b), 180.0);
    return std::min(d, 180 - d);
}

}  // namespace

std::vector<BarRegion> FindBarRegions(const GreyView& page, bool bilevel, BarRegionScratch& s) {
    std::vector<BarRegion> out;
    if (page.width < 2 || page.height < 2) return out;
    const int cw = (page.width + kBarCell - 1) / kBarCell, ch = (page.height + kBarCell - 1) / kBarCell;
    // Cells come in pairs a word: one more column when the count is odd.
    const int words = (page.width + 63) / 64, stride = 2 * words;
    s.cells.assign(static_cast<std::size_t>(stride) * ch, {});
    for (auto& r : s.rows) r.resize(static_cast<std::size_t>(words));
    s.levels.assign(static_cast<std::size_t>(stride), 127);
    for (int cy = 0; cy < ch; ++cy) {
        const int y0 = cy * kBarCell, y1 = std::min(page.height, y0 + kBarCell);
        if (!bilevel) CellLevels(page, y0, y1, s.levels);
        for (int y = y0; y < y1 && y + 1 < page.height; y += kPairStep) {
            PackRow(page.data + static_cast<std::ptrdiff_t>(y) * page.stride, page.width, s.levels.data(),
                    bilevel, s.rows[0].data());
            PackRow(page.data + static_cast<std::ptrdiff_t>(y + 1) * page.stride, page.width, s.levels.data(),
                    bilevel, s.rows[1].data());
            AddPairEdges(s.rows[0].data(), s.rows[1].data(), words,
                         s.cells.data() + static_cast<std::size_t>(cy) * stride);
        }
    }
    // The cells that hold bars, with their direction.
    const std::size_t count = s.cells.size();
    std::vector<double> angle(count, -1);
    for (std::size_t i = 0; i < count; ++i) {
        const auto& c = s.cells[i];
        if (c.s11 + c.s22 < kMinEdges || static_cast<int>(i % stride) >= cw) continue;
        double degrees = 0, coherence = 0;
        Direction(c.s11, c.s22, c.s12, degrees, coherence);
        if (coherence >= kMinCoherence) angle[i] = degrees;
    }
    // Regions: neighbouring bar cells (diagonals too) of about one direction.
    s.region.assign(count, -1);
    int regions = 0;
    for (std::size_t start = 0; start < count; ++start) {
        if (angle[start] < 0 || s.region[start] >= 0) continue;
        const int id = regions++;
        s.region[start] = id;
        s.stack.assign(1, static_cast<int>(start));
        double s11 = 0, s22 = 0, s12 = 0;
        std::vector<int> members;
        while (!s.stack.empty()) {
            const int i = s.stack.back();
            s.stack.pop_back();
            members.push_back(i);
            const auto& c = s.cells[static_cast<std::size_t>(i)];
            s11 += c.s11, s22 += c.s22, s12 += c.s12;
            const int x = i % stride, y = i / stride;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= cw || ny >= ch) continue;
                    const std::size_t j = static_cast<std::size_t>(ny) * stride + nx;
                    if (angle[j] < 0 || s.region[j] >= 0 || AngleBetween(angle[j], angle[i]) > kMaxTurn)
                        continue;
                    s.region[j] = id;
                    s.stack.push_back(static_cast<int>(j));
                }
        }
        BarRegion r;
        Direction(s11, s22, s12, r.degrees, r.coherence);
        r.cells = static_cast<int>(members.size());
        const double ux = std::cos(r.degrees * std::numbers::pi / 180),
                     uy = std::sin(r.degrees * std::numbers::pi / 180);
        double a0 = 1e18, a1 = -1e18, b0 = 1e18, b1 = -1e18;
        for (int i : members) {
            const double x = (i % stride + 0.5) * kBarCell, y = (i / stride + 0.5) * kBarCell;
            const double a = x * ux + y * uy, b = -x * uy + y * ux;
            a0 = std::min(a0, a), a1 = std::max(a1, a), b0 = std::min(b0, b), b1 = std::max(b1, b);
        }
        r.length = a1 - a0 + kBarCell;
        r.height = b1 - b0 + kBarCell;
        const double am = (a0 + a1) / 2, bm = (b0 + b1) / 2;
        r.cx = am * ux - bm * uy;
        r.cy = am * uy + bm * ux;
        out.push_back(r);
    }
    std::sort(out.begin(), out.end(),
              [](const BarRegion& a, const BarRegion& b) { return a.cells > b.cells; });
    return out;
}

std::vector<BarRegion> JoinNearRegions(std::vector<BarRegion> regions, double gapAcross, double gapAlong,
                                       double maxTurn) {
    std::sort(regions.begin(), regions.end(),
              [](const BarRegion& a, const BarRegion& b) { return a.cells > b.cells; });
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
    for (std::size_t i = 0; i < regions.size(); ++i) {
        if (joined[i]) continue;
        BarRegion g = regions[i];
        const double ux = std::cos(g.degrees * std::numbers::pi / 180),
                     uy = std::sin(g.degrees * std::numbers::pi / 180);
        // The group's box in its own frame: across (a) and along (b) its bars.
        double a0 = g.cx * ux + g.cy * uy - g.length / 2, a1 = a0 + g.length;
        double b0 = -g.cx * uy + g.cy * ux - g.height / 2, b1 = b0 + g.height;
        for (bool grew = true; grew;) {
            grew = false;
            for (std::size_t j = i + 1; j < regions.size(); ++j) {
                const BarRegion& r = regions[j];
                if (joined[j] || AngleBetween(r.degrees, g.degrees) > maxTurn) continue;
                // The corners of r's box in the group's frame.
                double c0 = 1e18, c1 = -1e18, d0 = 1e18, d1 = -1e18;
                for (int k = 0; k < 4; ++k) {
                    const double x = corners[j][2 * k], y = corners[j][2 * k + 1];
                    const double a = x * ux + y * uy, b = -x * uy + y * ux;
                    c0 = std::min(c0, a), c1 = std::max(c1, a), d0 = std::min(d0, b), d1 = std::max(d1, b);
                }
                if (c0 > a1 + gapAcross || c1 < a0 - gapAcross || d0 > b1 + gapAlong || d1 < b0 - gapAlong)
                    continue;
                a0 = std::min(a0, c0), a1 = std::max(a1, c1), b0 = std::min(b0, d0), b1 = std::max(b1, d1);
                g.cells += r.cells;
                joined[j] = grew = true;
            }
        }
        g.length = a1 - a0;
        g.height = b1 - b0;
        const double am = (a0 + a1) / 2, bm = (b0 + b1) / 2;
        g.cx = am * ux - bm * uy;
        g.cy = am * uy + bm * ux;
        out.push_back(g);
    }
    return out;
}

}  // namespace sv::vx

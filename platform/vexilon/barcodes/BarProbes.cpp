#include "platform/vexilon/barcodes/BarProbes.h"

#include "platform/vexilon/barcodes/Pdf417Candidates.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <bit>
#include <limits>
#include <numbers>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sv::vx {

namespace {

constexpr double kDegree = std::numbers::pi / 180;
// Lines across the bars this many pixels apart along them, reaching a span either way from
// the point: bars barely longer than the span still hold three lines of a span, wherever on
// them the point stands.
constexpr int kLineStep = 9;
constexpr int kLinesPerSpan = static_cast<int>(kProbeSpan) / kLineStep;
constexpr int kLines = 2 * kLinesPerSpan + 1;
// Pixels of each line either way across the bars from the point: at first the shortest; on a
// second look long enough for this many elements of the width found, up to the longest (a
// symbol's elements are two modules on average: 24 of modules of 12 pixels, half a
// millimetre at 600 dpi).
constexpr int kShortestHalf = 48;
constexpr int kLongestHalf = 288;
constexpr int kElementsWanted = 24;
// The direction given may lie this far from the bars' own (the tangent of 20 degrees): the
// edges of neighbouring lines are looked for this far to either side.
constexpr double kMaxLean = 0.36;
// An edge continues where a line a span further shows one of the same kind this near
// (pixels); the line halfway, half a pixel more.
constexpr int kEdgeSlack = 1;
// Edges a pixel or two apart (a dither's, a photo's grain) meet others within that slack by
// chance: a run of continuing edges counts only where its elements average this many pixels
// at least (those of a 1-D symbol of 2-pixel modules average 2.5 or more, 1.25 modules and
// up; those of a PDF417 symbol 17 modules to 8 elements, over 4) ...
constexpr double kMinLinearWidth = 2.0;
constexpr double kMinPdf417Width = 3.0;
// ... and only where most of them are wider than a pixel: where more than half of its
// elements, or more than three quarters of its bars or of its spaces, are narrower than 1.5
// pixels (their widths averaged over the lines), the run is a dither's. A symbol's narrowest
// elements are a module, 1.5 pixels and up, and only some of its bars and spaces are so
// narrow. A dither prints a smooth tone in single pixels: the worms of an error diffusion,
// dark or light lines a pixel wide with paper or ink of any width between them, their spacing
// changing with the tone, run on over the span by chance, a dozen and more side by side whose
// widths average 2 to 3 pixels.
constexpr double kSinglePixel = 1.5;
// Widths of elements two or four apart (bar and bar, space and space) differ by more than
// this many pixels and this fraction of the wider one ...
constexpr double kWidthSlack = 1.5;
constexpr double kWidthFraction = 0.35;
// ... somewhere in every run of this many elements of a symbol (hatching repeats one bar and
// one space, or two of each) ...
constexpr int kVariedWithin = 5;
// ... but for up to this many runs in a row between varied ones: the guards of EAN and UPC
// symbols (five elements of one module in the middle) and digits of narrow elements beside
// them repeat one width over a few runs, and would cut a symbol's elements into halves too
// short to count. Hatching holds no varied run to bridge from.
constexpr int kBridgedRuns = 4;

// A pen draws every line of a hatch alike: where fewer than one in kOddOneOut of a run's bars
// differ in width from the middle one of them by more than kPenSlack pixels and kPenFraction of
// the wider (measured on three lines, a line's width stays within a pixel on the pixel grid),
// its edges are a hatch's, however its spacing varies, and count for no 1-D symbol. The bars of
// every 1-D symbology take several widths, twice the narrowest at least: each digit of EAN and
// UPC holds bars of two, a character of Code 39 or a digit of Interleaved 2 of 5 two wide bars
// of five, one of Codabar a wide bar of four. (Not so a PDF417 symbol's: beside its start and
// stop patterns a run of its bars may be all of one module.)
constexpr int kOddOneOut = 8;
// Bars of one pen stand whole modules apart where each bar and space beside it take a whole
// number of modules within a quarter of one (and 0.6 pixels), on pens this wide or wider
// (WholeModules).
constexpr double kMinWholeModules = 3;
constexpr double kModuleSlack = 0.25;
constexpr double kModuleSlackPixels = 0.6;
constexpr double kPenSlack = 1.0;
constexpr double kPenFraction = 0.25;
// Fewer bars than this tell nothing.
constexpr int kMinAlike = 3;
// Hatching drawn in groups of lines, or of pens in turn, repeats its bars and spaces group
// after group: a run whose widths come back every kMinPeriod to kMaxPeriod elements, each within
// kPeriodSlack pixels and kPeriodFraction of the wider of the two, over a period and one element
// more after its first, is a hatch's where its group's bars and spaces (averaged over the run)
// do not take whole modules (RepeatsHatchGroups). A symbol repeats a character where its value
// does (a run of zeros), and each of its characters takes whole modules, on a module of
// kMinRepeatedModule pixels or more.
constexpr int kMinPeriod = 4;
constexpr int kMaxPeriod = 12;
constexpr double kPeriodSlack = 1.0;
constexpr double kPeriodFraction = 0.2;
constexpr double kMinRepeatedModule = 1.4;
// A group's widths are averaged over its repeats: whole modules within an eighth of one (and a
// third of a pixel).
constexpr double kRepeatedModuleSlack = 0.12;
constexpr double kRepeatedModuleSlackPixels = 0.3;
// A 1-D symbol's elements are one to four modules wide (a gap between characters of Code 39
// or Codabar five at most), and paper as wide as the narrowest quiet zone of the symbologies
// (seven modules: EAN and UPC) ends them: a space this many modules wide cuts a run of
// continuing edges, and a symbol's elements stand between two such cuts (or the ends of the
// run). A module is half a narrowest bar and a narrowest space side by side (ink that spreads
// widens the one as much as it narrows the other). Hatching drawn with lines and spacing that
// vary at random holds such spaces every few lines, and its elements between them are too few.
constexpr double kQuietSpaceModules = 7;
// A symbol's bars and spaces take the same widths, one to four modules, and average about two
// modules each: ink that spreads makes the bars wider by as much as it makes the spaces
// narrower, up to half a module, the mean of the one within this many times the other's. A
// hatch's lines are drawn on paper several times as wide (or the reverse), however their
// widths and spacing vary.
constexpr double kMeanWidthRatio = 2.3;

// A probe that finds this many elements, but not enough, looks again in the direction they
// show, over lines long enough for them; so does one whose edges continue over that many
// elements or more, too few or too alike to count, but so wide that its lines cross fewer than
// kWideElements of them (the start pattern of a PDF417 symbol of 12-pixel modules, a bar of
// 8 modules and seven of 1 to 3, is longer than the lines).
constexpr int kSecondLookFrom = 4;
constexpr int kWideElements = 8;
// Bars found are looked for again along lines this many pixels further along them, halfway
// between the lines of the look that found them.
constexpr double kConfirmShift = kLineStep / 2.0;
// A quiet zone is this many elements wide at least, of their average width (seven modules and
// more, elements averaging under two).
constexpr double kQuietWidths = 4;
// Elements beyond a symbol's varied ones before its quiet zone: an end guard's.
constexpr int kGuardEdges = 8;
// A first look whose elements fill this much of its lines looks again over longer ones.
constexpr double kFilledLines = 0.75;

// The n pixels of a line from (fx, fy) by (sx, sy), in pixels * 65536, that lies on the page.
// On a page of fewer than 32768 pixels and bytes a side a pixel's offset, its row times the
// stride plus its column, is a sum of products of 16-bit numbers: four offsets at a time.
void GatherLine(const GreyView& page, long long fx, long long fy, long long sx, long long sy, int n, std::uint8_t* out) {
    const std::uint8_t* const data = page.data;
    const std::ptrdiff_t stride = page.stride;
    int i = 0;
#if defined(__SSE2__)
    const bool small = page.width < 32768 && page.height < 32768 && stride < 32768;
    const __m128i step = _mm_set_epi32(static_cast<int>(3 * sx), static_cast<int>(2 * sx), static_cast<int>(sx), 0);
    const __m128i stepY = _mm_set_epi32(static_cast<int>(3 * sy), static_cast<int>(2 * sy), static_cast<int>(sy), 0);
    const __m128i four = _mm_set1_epi32(static_cast<int>(4 * sx)), fourY = _mm_set1_epi32(static_cast<int>(4 * sy));
    // Column and row side by side in each 32 bits, times 1 and the stride.
    const __m128i weights = _mm_set1_epi32(static_cast<int>((static_cast<unsigned>(stride) << 16) | 1u));
    __m128i x = _mm_add_epi32(_mm_set1_epi32(static_cast<int>(fx)), step);
    __m128i y = _mm_add_epi32(_mm_set1_epi32(static_cast<int>(fy)), stepY);
    for (; small && i + 4 <= n; i += 4) {
        const __m128i at = _mm_or_si128(_mm_srli_epi32(x, 16), _mm_slli_epi32(_mm_srli_epi32(y, 16), 16));
        const __m128i offsets = _mm_madd_epi16(at, weights);
        alignas(16) std::int32_t o[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(o), offsets);
        out[i] = data[o[0]];
        out[i + 1] = data[o[1]];
        out[i + 2] = data[o[2]];
        out[i + 3] = data[o[3]];
        x = _mm_add_epi32(x, four);
        y = _mm_add_epi32(y, fourY);
    }
    fx += i * sx, fy += i * sy;
#endif
    for (; i < n; ++i, fx += sx, fy += sy) out[i] = data[(fy >> 16) * stride + (fx >> 16)];
}

// A line's bits are kept after a word of none and before two more: a line's edges are compared
// with another's less than 64 pixels either way of their own, read without a bounds test.
constexpr int kBitsBefore = 64;

// The 64 bits of a line's edges of one kind from pixel `from` on (from -64 to 64 past the
// line's last word).
std::uint64_t BitsFrom(const EdgeBits& bits, int from) {
    const int at = from + kBitsBefore;
    const std::size_t w = static_cast<std::size_t>(at >> 6);
    const int b = at & 63;
    return (bits[w] >> b) | ((bits[w + 1] << 1) << (63 - b));
}

// v rounded half away from zero, as std::llround rounds it, without a call (|v| < 2^52: the
// part past the point is then exact).
long long Rounded(double v) {
    const long long whole = static_cast<long long>(v);  // toward zero
    const double rest = v - static_cast<double>(whole);
    return whole + (rest >= 0.5) - (rest <= -0.5);
}

// The edges of a line across the bars: position * 2, plus 1 where a bar starts; and a bit
// for each pixel where an edge of each kind stands (ends of bars, starts). The line's pixels
// are gathered into `pixels` first, then told dark or light sixteen at a time.
void LineEdges(const GreyView& page, int darkBelow, double x0, double y0, double ux, double uy, int n,
               std::vector<std::int32_t>& edges, std::array<EdgeBits, 2>& byKind, std::vector<std::uint8_t>& pixels) {
    edges.clear();
    for (EdgeBits& bits : byKind) bits.assign(static_cast<std::size_t>((n + 63) / 64 + 3), 0);
    long long fx = Rounded(x0 * 65536.0), fy = Rounded(y0 * 65536.0);
    const long long sx = Rounded(ux * 65536.0), sy = Rounded(uy * 65536.0);
    // A line is straight: where both its ends lie on the page, so do all its pixels.
    const auto onPage = [&](long long x, long long y) { return x >= 0 && y >= 0 && x < page.width && y < page.height; };
    const long long lx = fx + (n - 1) * sx, ly = fy + (n - 1) * sy;
    const bool inside = onPage(fx >> 16, fy >> 16) && onPage(lx >> 16, ly >> 16);
    const int padded = (n + 15) & ~15;
    pixels.resize(static_cast<std::size_t>(padded));
    std::uint8_t* const out = pixels.data();
    if (inside) {
        GatherLine(page, fx, fy, sx, sy, n, out);
    } else {
        for (int i = 0; i < n; ++i, fx += sx, fy += sy)
            out[i] = onPage(fx >> 16, fy >> 16) ? page.At(static_cast<int>(fx >> 16), static_cast<int>(fy >> 16)) : 255;
    }
    // Past the line's end as at its end: no edge there.
    std::fill(out + n, out + padded, out[n - 1]);
    // Dark: at or below the level under darkBelow (none below 0, all from 255).
    const int level = std::min(darkBelow - 1, 255);
    const auto darkOf = [&](int from) -> std::uint32_t {
        if (level < 0) return 0;
#if defined(__SSE2__)
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + from));
        const __m128i below = _mm_set1_epi8(static_cast<char>(level));
        return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, below), v)));
#else
        std::uint32_t bits = 0;
        for (int k = 0; k < 16; ++k) bits |= static_cast<std::uint32_t>(out[from + k] < darkBelow) << k;
        return bits;
#endif
    };
    std::uint32_t before = out[0] < darkBelow;  // the pixel before each sixteen, the first its own
    for (int from = 0; from < n; from += 16) {
        const std::uint32_t dark = darkOf(from);
        const std::uint32_t changed = (dark ^ ((dark << 1) | before)) & 0xFFFFu;
        const std::size_t word = static_cast<std::size_t>((from + kBitsBefore) >> 6);
        byKind[0][word] |= static_cast<std::uint64_t>(changed & ~dark) << (from & 63);
        byKind[1][word] |= static_cast<std::uint64_t>(changed & dark) << (from & 63);
        for (std::uint32_t left = changed; left != 0; left &= left - 1) {
            const int k = __builtin_ctz(left);
            edges.push_back(2 * (from + k) + static_cast<int>((dark >> k) & 1));
        }
        before = (dark >> 15) & 1;
    }
}

bool Differ(double a, double b) {
    return std::abs(a - b) > std::max(kWidthSlack, kWidthFraction * std::max(a, b));
}

// Whether the bars of the run of widths (every other one, from the first where `firstIsBar`,
// else from the second) are all about one width, as a pen draws a hatch's lines; that width
// (the middle one) in `pen`.
bool OnePen(const std::vector<double>& w, bool firstIsBar, std::vector<double>& bars, double& pen) {
    bars.clear();
    for (std::size_t i = firstIsBar ? 0 : 1; i < w.size(); i += 2) bars.push_back(w[i]);
    if (static_cast<int>(bars.size()) < kMinAlike) return false;
    const auto middle = bars.begin() + static_cast<std::ptrdiff_t>(bars.size() / 2);
    std::nth_element(bars.begin(), middle, bars.end());
    pen = *middle;
    const auto odd = std::count_if(bars.begin(), bars.end(), [&](double x) {
        return std::abs(x - pen) > std::max(kPenSlack, kPenFraction * std::max(x, pen));
    });
    return odd * kOddOneOut < static_cast<std::ptrdiff_t>(bars.size());
}

// Whether every bar and the space after it, and every space and the bar after it, take a whole
// number of modules together within `fraction` of one (or `pixels`), two to eight of them and
// not all the same number, for a module fitted to all of them from one of the two narrowest
// pairs taken as two to four modules, between `least` and `most` pixels.
bool PairsTakeWholeModules(std::span<const double> w, double least, double most, double fraction,
                           double pixels) {
    if (w.size() < 3) return false;
    std::array<double, 2> smallest{1e18, 1e18};
    for (std::size_t i = 0; i + 1 < w.size(); ++i) {
        const double sum = w[i] + w[i + 1];
        if (sum < smallest[0]) smallest = {sum, smallest[0]};
        else if (sum < smallest[1]) smallest[1] = sum;
    }
    const auto fits = [&](double module) {
        const double slack = std::max(fraction * module, pixels);
        int first = 0;
        bool varied = false;
        for (std::size_t i = 0; i + 1 < w.size(); ++i) {
            const double sum = w[i] + w[i + 1];
            const int n = static_cast<int>(std::lround(sum / module));
            if (n < 2 || n > 8 || std::abs(sum - n * module) > slack) return false;
            varied = varied || (first != 0 && n != first);
            if (first == 0) first = n;
        }
        return varied;
    };
    for (const double sum : smallest)
        for (int n = 2; n <= 4; ++n) {
            double module = sum / n;
            if (module < least || module > most) continue;
            double total = 0;
            long long count = 0;
            for (std::size_t i = 0; i + 1 < w.size(); ++i) {
                const double pair = w[i] + w[i + 1];
                total += pair;
                count += std::max(1L, std::lround(pair / module));
            }
            module = total / static_cast<double>(count);
            if (fits(module)) return true;
        }
    return false;
}

// Whether a run of bars of one pen `pen` wide stands whole modules apart, as a symbol's bars of
// one module do (the digits 3, 6, 7 and 8 of EAN and UPC, their guards): its pairs of elements
// take whole modules within a quarter of one (and 0.6 pixels; ink that spreads widens a bar by
// what it takes from the spaces beside it), a module the pen less or more half of itself. Only
// where the pen is kMinWholeModules pixels wide or more: on a finer grid the widths' half pixel
// of rounding makes any spacing whole modules.
bool WholeModules(const std::vector<double>& w, double pen) {
    return pen >= kMinWholeModules &&
           PairsTakeWholeModules(w, 2 * pen / 3, 2 * pen, kModuleSlack, kModuleSlackPixels);
}

// Whether a run of widths repeats a group of a hatch's: see kMinPeriod. The group's widths are
// averaged over its repeats (the pixel grid's steps average out), and its last element is
// followed by its first.
bool RepeatsHatchGroups(std::span<const double> w) {
    const int n = static_cast<int>(w.size());
    for (int p = kMinPeriod; p <= kMaxPeriod && n >= 2 * p + 1; p += 2) {
        bool repeats = true;
        for (int i = 0; i + p < n && repeats; ++i) {
            const double a = w[i], b = w[i + p];
            repeats = std::abs(a - b) <= std::max(kPeriodSlack, kPeriodFraction * std::max(a, b));
        }
        if (!repeats) continue;
        std::array<double, kMaxPeriod + 1> group{};
        std::array<int, kMaxPeriod> count{};
        for (int i = 0; i < n; ++i) group[i % p] += w[i], ++count[i % p];
        for (int j = 0; j < p; ++j) group[j] /= count[j];
        group[p] = group[0];
        return !PairsTakeWholeModules(std::span<const double>(group.data(), p + 1), kMinRepeatedModule, 1e9,
                                      kRepeatedModuleSlack, kRepeatedModuleSlackPixels);
    }
    return false;
}

// The longest stretch of the widths in which every kVariedWithin elements hold widths that
// differ two apart and four apart, but for kBridgedRuns in a row at most, in elements; `start`
// (where given) is told its first element.
int VariedStretch(std::span<const double> w, std::size_t* start = nullptr) {
    const int n = static_cast<int>(w.size());
    if (n < kVariedWithin) return 0;
    // Differences counted up to each element: two apart, four apart.
    std::array<int, 2> count{0, 0};
    std::vector<std::array<int, 2>> upTo(static_cast<std::size_t>(n) + 1);
    for (int i = 0; i < n; ++i) {
        upTo[i] = count;
        if (i + 2 < n && Differ(w[i], w[i + 2])) ++count[0];
        if (i + 4 < n && Differ(w[i], w[i + 4])) ++count[1];
    }
    upTo[n] = count;
    // The first element of the stretch under way, and its last varied run (-1: none).
    int best = 0, first = -1, last = -1;
    for (int j = 0; j + kVariedWithin <= n; ++j) {
        const auto& a = upTo[j];
        const auto& b = upTo[j + kVariedWithin];
        if (b[0] <= a[0] || b[1] <= a[1]) continue;
        if (last < 0 || j - last > kBridgedRuns + 1) first = j;
        last = j;
        if (j - first + kVariedWithin > best) {
            best = j - first + kVariedWithin;
            if (start) *start = static_cast<std::size_t>(first);
        }
    }
    return best;
}

// Whether the bars and spaces of a run of widths (every other one a bar, from the first where
// `firstIsBar`) take widths alike on average, as a symbol's do.
bool BarsLikeSpaces(std::span<const double> w, bool firstIsBar) {
    double sum[2] = {0, 0};  // bars, spaces
    int count[2] = {0, 0};
    for (std::size_t i = 0; i < w.size(); ++i) {
        const int space = (i % 2 == 0) == firstIsBar ? 0 : 1;
        sum[space] += w[i];
        ++count[space];
    }
    if (count[0] == 0 || count[1] == 0) return false;
    const double bar = sum[0] / count[0], space = sum[1] / count[1];
    return std::max(bar, space) <= kMeanWidthRatio * std::min(bar, space);
}

// The longest varied stretch of a 1-D symbol's elements in the run of widths (every other one
// a bar, from the first where `firstIsBar`): within the parts between spaces as wide as a
// quiet zone whose bars and spaces are alike; `start` is told its first element.
int LinearStretch(const std::vector<double>& w, bool firstIsBar, std::size_t& start) {
    double narrowest[2] = {1e9, 1e9};  // bar, space
    for (std::size_t i = 0; i < w.size(); ++i) {
        const int space = (i % 2 == 0) == firstIsBar ? 0 : 1;
        narrowest[space] = std::min(narrowest[space], w[i]);
    }
    const double quiet = kQuietSpaceModules * (narrowest[0] + narrowest[1]) / 2;
    int best = 0;
    std::size_t from = 0;
    for (std::size_t i = 0; i <= w.size(); ++i) {
        const bool space = i < w.size() && (i % 2 == 0) != firstIsBar;
        if (i < w.size() && !(space && w[i] >= quiet)) continue;
        const std::span<const double> part = std::span<const double>(w).subspan(from, i - from);
        // A part begins with a bar: the space before it cut the run.
        std::size_t at = 0;
        if (static_cast<int>(part.size()) > best && BarsLikeSpaces(part, from > 0 || firstIsBar)) {
            const int varied = VariedStretch(part, &at);
            if (varied > best) best = varied, start = from + at;
        }
        from = i + 1;
    }
    return best;
}

// Elements side by side whose edges continue, how far those edges move across per pixel
// along the bars, and their width; whether a run of such edges holds a PDF417 start or stop
// pattern.
struct ContinuingRun {
    int elements = 0;
    double lean = 0;
    double width = 0;  // pixels an element, on average
    bool startOrStop = false;
    // Pixels an element of the longest run of kSecondLookFrom or more elements whose edges
    // continue, varied or not, its bars as wide as its spaces on average (0: none).
    double runWidth = 0;
    // Where the run of `elements` lies along the lines, pixels from their start.
    int from = 0, to = 0;
};

// A slack of up to three halves of a pixel reaches from the pixel before `at` / 2 to the second
// after it. Of those four pixels, the ones with edges set in `bits`: the index of the nearest to
// `at` (the first of two as near), as `at` is even or odd; -1 for none.
constexpr auto kNearestOf = [] {
    constexpr std::array<std::array<int, 4>, 2> order{{{1, 0, 2, 3}, {1, 2, 0, 3}}};
    std::array<std::array<std::int8_t, 16>, 2> first{};
    for (std::size_t odd = 0; odd < 2; ++odd)
        for (unsigned bits = 0; bits < 16; ++bits) {
            first[odd][bits] = -1;
            for (int j : order[odd])
                if ((bits >> j) & 1) {
                    first[odd][bits] = static_cast<std::int8_t>(j);
                    break;
                }
        }
    return first;
}();

static_assert(2 * kEdgeSlack + 1 <= 3);

// The twice-position of the edge of a kind on the line (its bits) nearest to twice-position
// `at`, within `slack` (in halves of a pixel; -1 when there is none), the first of two as near.
// The positions asked of a line mostly ascend: an edge once left behind, before `passed`
// (twice-positions, raised to each position asked less the slack), is not taken again.
int Nearest(const EdgeBits& bits, int& passed, int at, int slack) {
    passed = std::max(passed, at - slack);
    const int base = (at >> 1) - 1;
    // Of the four pixels from base, those from the first at or after `passed` to the last
    // within the slack.
    const int from = std::max(((passed + 1) >> 1) - base, 0), to = ((at + slack) >> 1) - base;
    if (to < from) return -1;
    const unsigned window = (2u << to) - (1u << from);
    const int j = kNearestOf[static_cast<std::size_t>(at & 1)][static_cast<unsigned>(BitsFrom(bits, base)) & window];
    return j < 0 ? -1 : 2 * (base + j);
}

// The edges of line a that come back on line c a span further along (shifted by s), on line m
// halfway (shifted by s / 2) and on the lines q1 and q3 between, one after another: the
// longest varied stretch of their runs (on every line, as bars do: a dither's pixels meet
// within the slack on a line or two by chance). An element's width is the mean of its widths on the three lines (steps on the pixel
// grid average out).
ContinuingRun Continuing(const std::vector<std::int32_t>& a, const std::array<EdgeBits, 2>& q1,
                         const std::array<EdgeBits, 2>& m, const std::array<EdgeBits, 2>& q3,
                         const std::array<EdgeBits, 2>& c, int s, bool linear, BarProbeScratch& scratch) {
    const double minWidth = linear ? kMinLinearWidth : kMinPdf417Width;
    ContinuingRun best;
    constexpr int kNone = std::numeric_limits<int>::min() / 2;
    int passedM = kNone, passedC = kNone, passed1 = kNone, passed3 = kNone;
    std::vector<double>& widths = scratch.widths;
    std::vector<DarkRun>& bars = scratch.bars;
    std::vector<int>& edgeAt = scratch.runEdges;  // the run's edges on line a, in pixels
    widths.clear();
    bars.clear();
    edgeAt.clear();
    // The last edge matched on the three lines (twice-positions), -1 after a break.
    int lastA = -1, lastM = 0, lastC = 0, last1 = 0, last3 = 0;
    bool firstIsBar = false;  // whether the run's first element is a bar
    double moved = 0;
    std::size_t runCount = 0;
    // Scores the run under way. A run of fewer elements than a second look asks for counts for
    // nothing: too few to vary, or to hold the four bars of a start or stop pattern.
    static_assert(kSecondLookFrom <= kVariedWithin);
    auto scoreRun = [&] {
        if (widths.size() < kSecondLookFrom) return;
        if (!bars.empty() && bars.back().x1 < 0) bars.pop_back();  // its end did not continue
        double span = 0;
        for (double w : widths) span += w;
        const double mean = span / static_cast<double>(widths.size());
        // Single pixels among the elements: bars, spaces (or the reverse).
        std::array<int, 2> single{0, 0};
        for (std::size_t i = 0; i < widths.size(); ++i) single[i % 2] += widths[i] < kSinglePixel;
        const int n = static_cast<int>(widths.size());
        const bool dither = 2 * (single[0] + single[1]) > n || 4 * single[0] > 3 * ((n + 1) / 2) ||
                            4 * single[1] > 3 * (n / 2);
        // Elements this narrow, or so many single pixels, are a dither's: their edges continue by
        // chance.
        if (mean < minWidth || dither) return;
        if (!best.startOrStop && bars.size() >= 4) best.startOrStop = HoldsStartOrStop(bars);
        if (widths.size() > runCount && BarsLikeSpaces(widths, firstIsBar)) {
            runCount = widths.size();
            best.runWidth = mean;
        }
        // Lines of one width are a hatch's, but for bars of one module whole modules apart.
        int varied = 0;
        double pen = 0;
        std::size_t start = 0;
        if (!linear)
            varied = VariedStretch(widths);
        else if (!OnePen(widths, firstIsBar, scratch.alike, pen) || WholeModules(widths, pen))
            varied = LinearStretch(widths, firstIsBar, start);
        if (linear && varied > 0 && RepeatsHatchGroups(widths)) varied = 0;
        if (varied > best.elements)
            best = {varied,        moved / (static_cast<double>(widths.size()) + 1) / kProbeSpan,
                    mean,          best.startOrStop,
                    best.runWidth, edgeAt[start],
                    edgeAt[start + static_cast<std::size_t>(varied)]};
    };
    auto endRun = [&] {
        scoreRun();
        bars.clear();
        widths.clear();
        edgeAt.clear();
        moved = 0;
        lastA = -1;
    };
    for (const std::int32_t e : a) {
        const int at = e & ~1, kind = e & 1;
        const int onC = Nearest(c[kind], passedC, at + 2 * s, 2 * kEdgeSlack);
        const int onM = onC < 0 ? -1 : Nearest(m[kind], passedM, at + s, 2 * kEdgeSlack + 1);
        const int on1 = onM < 0 ? -1 : Nearest(q1[kind], passed1, (at + onM) / 2, 2 * kEdgeSlack + 1);
        const int on3 = on1 < 0 ? -1 : Nearest(q3[kind], passed3, (onM + onC) / 2, 2 * kEdgeSlack + 1);
        if (on3 < 0) {
            endRun();
            continue;
        }
        // An edge met on a line at or before the last one met there (one edge taken for two, or
        // edges crossing) is no bar's: its neighbours met by chance, and the run ends before it.
        if (lastA >= 0 && (onM <= lastM || onC <= lastC || on1 <= last1 || on3 <= last3)) endRun();
        moved += (onC - at) / 2.0;
        if (lastA >= 0) widths.push_back(((at - lastA) + (onM - lastM) + (onC - lastC)) / 6.0);
        else firstIsBar = kind == 1;
        edgeAt.push_back(at / 2);
        // The bars of line a within the run, from where each starts to where it ends.
        if (kind) bars.push_back({0, at / 2, -1});
        else if (!bars.empty() && bars.back().x1 < 0) bars.back().x1 = at / 2;
        lastA = at, lastM = onM, lastC = onC, last1 = on1, last3 = on3;
    }
    endRun();
    return best;
}

// The shift of line c against line a of as many pixels (their edges of each kind), from
// `from` - reach to `from` + reach, at which most edges of one kind meet. Built twice, with
// the processor's bit count where it has one (chosen when the program loads).
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("popcnt", "default")))
#endif
int BestShift(const std::array<EdgeBits, 2>& a, const std::array<EdgeBits, 2>& c, int from, int reach) {
    std::array<int, 64> votes{};  // reach < 32
    constexpr std::size_t kWordBefore = kBitsBefore / 64;
    for (std::size_t kind = 0; kind < 2; ++kind)
        for (std::size_t w = kWordBefore; w + 2 < c[kind].size(); ++w) {
            const std::uint64_t edges = c[kind][w];
            if (edges == 0) continue;
            // Line a's edges from `reach` pixels before those of c's word shifted by `from`:
            // shifted by o more, those that meet c's at the shift reach - o.
            const int start = 64 * static_cast<int>(w - kWordBefore) - from - reach;
            const unsigned __int128 near =
                static_cast<unsigned __int128>(BitsFrom(a[kind], start + 64)) << 64 | BitsFrom(a[kind], start);
            if (near == 0) continue;
            for (int o = 0; o <= 2 * reach; ++o)
                votes[static_cast<std::size_t>(2 * reach - o)] += std::popcount(edges & static_cast<std::uint64_t>(near >> o));
        }
    int best = 0;
    for (int s = 1; s <= 2 * reach; ++s)
        if (votes[s] > votes[best]) best = s;
    return from + best - reach;
}

// The lines of a look, `half` pixels either way across `degrees` from the point, each gathered
// when first asked for: a look at text, whose lines cross few edges, needs only some of them.
class LookLines {
public:
    LookLines(const GreyView& page, int darkBelow, double cx, double cy, double degrees, int half, BarProbeScratch& s)
        : page_(page), darkBelow_(darkBelow), half_(half), cx_(cx), cy_(cy), ux_(std::cos(degrees * kDegree)),
          uy_(std::sin(degrees * kDegree)), s_(s) {
        s.edges.resize(kLines);
        s.edgeBits.resize(kLines);
    }
    const std::vector<std::int32_t>& Edges(int k) {
        Need(k);
        return s_.edges[static_cast<std::size_t>(k)];
    }
    const std::array<EdgeBits, 2>& Bits(int k) {
        Need(k);
        return s_.edgeBits[static_cast<std::size_t>(k)];
    }

private:
    void Need(int k) {
        const std::size_t at = static_cast<std::size_t>(k);
        if (ready_[at]) return;
        // Along the bars (-uy, ux) from the point, then back across them.
        const double along = (k - kLinesPerSpan) * kLineStep;
        LineEdges(page_, darkBelow_, cx_ - along * uy_ - half_ * ux_, cy_ + along * ux_ - half_ * uy_, ux_, uy_,
                  2 * half_ + 1, s_.edges[at], s_.edgeBits[at], s_.pixels);
        ready_[at] = true;
    }

    const GreyView& page_;
    const int darkBelow_, half_;
    const double cx_, cy_, ux_, uy_;
    BarProbeScratch& s_;
    std::array<bool, kLines> ready_{};
};

// A look along the lines: the elements found, the direction they show and their width.
ContinuingRun Look(LookLines& lines, bool linear, BarProbeScratch& s) {
    ++s.looks;
    // The shift of edges between neighbouring lines, then a span apart near that many times
    // it: edges a span apart may meet the wrong bar at a slant, neighbouring lines not.
    const int reach = static_cast<int>(std::ceil(kLineStep * kMaxLean)) + kEdgeSlack;
    ContinuingRun best;
    for (int k = 0; k + kLinesPerSpan < kLines; ++k) {
        // Lines crossing too few edges to hold a run that counts are left there.
        const int enough = std::max(best.elements, kVariedWithin);
        const auto& c = lines.Edges(k + kLinesPerSpan);
        if (static_cast<int>(c.size()) <= enough) continue;
        const auto& a = lines.Edges(k);
        if (static_cast<int>(a.size()) <= enough) continue;
        const int next = BestShift(lines.Bits(k), lines.Bits(k + 1), 0, reach);
        const int shift = BestShift(lines.Bits(k), lines.Bits(k + kLinesPerSpan), kLinesPerSpan * next,
                                    kLinesPerSpan + kEdgeSlack);
        const ContinuingRun r = Continuing(a, lines.Bits(k + 1), lines.Bits(k + kLinesPerSpan / 2),
                                           lines.Bits(k + kLinesPerSpan - 1), lines.Bits(k + kLinesPerSpan), shift,
                                           linear, s);
        const bool startOrStop = best.startOrStop || r.startOrStop;
        const double runWidth = std::max(best.runWidth, r.runWidth);
        if (r.elements > best.elements) best = r;
        best.startOrStop = startOrStop;
        best.runWidth = runWidth;
    }
    return best;
}

ContinuingRun Look(const GreyView& page, int darkBelow, double cx, double cy, double degrees, int half,
                   bool linear, BarProbeScratch& s) {
    LookLines lines(page, darkBelow, cx, cy, degrees, half, s);
    return Look(lines, linear, s);
}

// Pixels between neighbouring edges of the lines, on average, where every line crosses a bar
// and a space whole (bars cross them all; the strokes of text end with their line, and a
// rule is one bar) and their bars are as wide as their spaces on average, as a symbol's are
// (kMeanWidthRatio: hatching draws lines on paper several times as wide); else 0.
double EdgeSpacing(LookLines& lines) {
    long long span = 0, gaps = 0;
    long long widths[2] = {0, 0}, counts[2] = {0, 0};  // of spaces, of bars (twice-positions)
    for (int k = 0; k < kLines; ++k) {
        const auto& line = lines.Edges(k);
        if (line.size() < 3) return 0;
        span += (line.back() & ~1) - (line.front() & ~1);
        gaps += static_cast<long long>(line.size()) - 1;
        // From an edge where a bar starts to the next, a bar; else a space.
        for (std::size_t i = 0; i + 1 < line.size(); ++i) {
            widths[line[i] & 1] += (line[i + 1] & ~1) - (line[i] & ~1);
            ++counts[line[i] & 1];
        }
    }
    const double space = static_cast<double>(widths[0]) / static_cast<double>(counts[0]);
    const double bar = static_cast<double>(widths[1]) / static_cast<double>(counts[1]);
    if (std::max(bar, space) > kMeanWidthRatio * std::min(bar, space)) return 0;
    return span / 2.0 / static_cast<double>(gaps);
}

// Whether, going on from the edge at `from` (pixels along a line of `length`) towards its end
// (`onwards`) or its start, the line's edges (twice-positions) leave a gap of `quiet` pixels or
// more within kGuardEdges of it (the line's end counts as an edge).
bool QuietBeyond(const std::vector<std::int32_t>& edges, int from, bool onwards, int length, double quiet) {
    const int step = onwards ? 1 : -1;
    int last = from, seen = 0;
    for (std::size_t i = 0; i < edges.size(); ++i) {
        const int x = edges[onwards ? i : edges.size() - 1 - i] / 2;
        if ((x - from) * step <= 0) continue;
        if ((x - last) * step >= quiet) return true;
        if (++seen > kGuardEdges) return false;
        last = x;
    }
    return ((onwards ? length : -1) - last) * step >= quiet;
}

// A look and, where it finds too few elements, a second one over lines long enough for what
// it found (ProbeBars); half says how long the lines of the one that counts were.
BarProbe FirstLooks(const GreyView& page, int darkBelow, double cx, double cy, double degrees, int enough,
                    bool linear, int& half, BarProbeScratch& s) {
    LookLines lines(page, darkBelow, cx, cy, degrees, kShortestHalf, s);
    const ContinuingRun first = Look(lines, linear, s);
    half = kShortestHalf;
    // The edges move across by the lean per pixel along the bars: the bars' own direction
    // across them turns back by as much.
    BarProbe found{first.elements, degrees - std::atan(first.lean) / kDegree, first.width, cx, cy, first.startOrStop};
    // Enough elements that fill the lines but a few pixels (wide ones) are as many as the lines
    // hold, and lines a span away, which must find as many, can hold one fewer.
    const bool filled = first.elements * first.width >= kFilledLines * 2 * kShortestHalf;
    if ((first.elements >= enough && !filled) || first.startOrStop) return found;
    // Lines that cross the bars at a slant stay on short bars over part of their length, and
    // short lines cross few wide elements: a second look in the direction found, over lines
    // long enough. Where the first look found none to count but a run of wide ones, they are
    // as wide as those; where it found no such run, but every line crosses edges so far apart
    // that it holds fewer than 2 * kVariedWithin of them (a 1-D symbol of large modules: too
    // few to tell bars from strokes), as wide as their spacing.
    double width = first.width;
    if (first.elements < kSecondLookFrom) {
        if (first.runWidth * kWideElements >= 2 * kShortestHalf) {
            width = first.runWidth;
        } else {
            width = linear ? EdgeSpacing(lines) : 0;
            if (width * 2 * kVariedWithin <= 2 * kShortestHalf) return found;
        }
    }
    const int longer = std::clamp(static_cast<int>(kElementsWanted / 2 * width), kShortestHalf, kLongestHalf);
    LookLines lines2(page, darkBelow, cx, cy, found.degrees, longer, s);
    const ContinuingRun second = Look(lines2, linear, s);
    if (second.elements > first.elements || (second.startOrStop && !first.startOrStop)) half = longer;
    if (second.elements > first.elements)
        found = {second.elements, found.degrees - std::atan(second.lean) / kDegree, second.width, cx, cy,
                 second.startOrStop};
    found.startOrStop = found.startOrStop || second.startOrStop;
    if (!linear || found.elements >= enough || second.elements < std::max(first.elements, kSecondLookFrom)) return found;
    // Too few varied elements, and those lead off one end of the lines: the end of a symbol seen
    // from beside it (the point lies near its end). One more look over lines that start where
    // they do and reach on across the symbol.
    const int margin = static_cast<int>(std::ceil(2 * second.width));
    const bool offStart = second.from <= margin, offEnd = second.to >= 2 * longer - margin;
    if (offStart == offEnd) return found;
    // Where they end on the lines, a few more elements at most (a guard of narrow ones) lead to
    // paper as wide as a quiet zone: hatching and text go on.
    if (!QuietBeyond(lines2.Edges(kLinesPerSpan), offStart ? second.to : second.from, offStart, 2 * longer + 1,
                     kQuietWidths * second.width))
        return found;
    const double shift = offEnd ? second.from - margin : second.to + margin - 2 * longer;
    const double ux = std::cos(found.degrees * kDegree), uy = std::sin(found.degrees * kDegree);
    const double x = cx + shift * ux, y = cy + shift * uy;
    const ContinuingRun again = Look(page, darkBelow, x, y, found.degrees, longer, linear, s);
    // The elements found must be those seen before, and more of them.
    const int a0 = again.from + static_cast<int>(shift), a1 = again.to + static_cast<int>(shift);
    if (again.elements > found.elements && a0 <= second.from + margin && a1 >= second.to - margin) {
        found = {again.elements, found.degrees - std::atan(again.lean) / kDegree, again.width, x, y,
                 found.startOrStop || again.startOrStop};
        half = longer;
    }
    return found;
}

}  // namespace

BarProbe ProbeBars(const GreyView& page, int darkBelow, double cx, double cy, double degrees, int enough,
                   bool linear, BarProbeScratch& s) {
    int half = kShortestHalf;
    BarProbe found = FirstLooks(page, darkBelow, cx, cy, degrees, enough, linear, half, s);
    if (found.elements < enough && !found.startOrStop) return found;
    // Lines between those looked along, in the direction found, cross the same bars at the
    // same places; on a dither or a photo's grain other pixels meet by chance, seldom again.
    const double ux = std::cos(found.degrees * kDegree), uy = std::sin(found.degrees * kDegree);
    int elements = 0;
    bool startOrStop = false;
    for (const double shift : {kConfirmShift, -kConfirmShift}) {
        const ContinuingRun again =
            Look(page, darkBelow, found.x - shift * uy, found.y + shift * ux, found.degrees, half, linear, s);
        elements = std::max(elements, again.elements);
        startOrStop = startOrStop || again.startOrStop;
        if (elements >= found.elements && (startOrStop || !found.startOrStop)) break;
    }
    found.elements = std::min(found.elements, elements);
    found.startOrStop = found.startOrStop && startOrStop;
    return found;
}

}  // namespace sv::vx

#include "platform/vexilon/barcodes/ReaderPage.h"

#include "platform/vexilon/VxError.h"
#include "platform/vexilon/barcodes/TurnedView.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sv::vx {

std::size_t ReaderImagePixels(long long width, long long height, const char* what, long long most) {
    long long pixels = 0;
    if (width < 0 || height < 0 || __builtin_mul_overflow(width, height, &pixels) || pixels > most)
        RaiseVxError(std::string("Barcode reading: ") + what + " (" + std::to_string(width) + " x " +
                     std::to_string(height) + " pixels) is too large to read");
    return static_cast<std::size_t>(pixels);
}

namespace {

// 8 grey pixels for every 1-bit byte (bit set = black).
const std::array<std::array<std::uint8_t, 8>, 256>& UnpackTable() {
    static const auto table = [] {
        std::array<std::array<std::uint8_t, 8>, 256> t{};
        for (int b = 0; b < 256; ++b)
            for (int i = 0; i < 8; ++i) t[b][i] = (b >> (7 - i)) & 1 ? 0 : 255;
        return t;
    }();
    return table;
}

// Per block of a row of 8 x 8 blocks: the darkest and lightest pixel and the sum of all.
// Whole columns are folded first (minimum, maximum and eight-pixel sums of 16 pixels at a
// time), then each block takes its eight columns.
void BlockRowStats(const GreyImage& g, int y0, int y1, std::vector<std::uint8_t>& colMin,
                   std::vector<std::uint8_t>& colMax, std::vector<int>& lo, std::vector<int>& hi,
                   std::vector<int>& sum) {
    constexpr int kB = 8;
    const int w = g.width, bw = static_cast<int>(lo.size());
    std::fill(sum.begin(), sum.end(), 0);
    std::memcpy(colMin.data(), g.pixels.data() + static_cast<std::size_t>(y0) * w, static_cast<std::size_t>(w));
    std::memcpy(colMax.data(), colMin.data(), static_cast<std::size_t>(w));
    for (int y = y0; y < y1; ++y) {
        const std::uint8_t* row = g.pixels.data() + static_cast<std::size_t>(y) * w;
        int x = 0;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        for (; x + 16 <= w; x += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
            __m128i* mn = reinterpret_cast<__m128i*>(colMin.data() + x);
            __m128i* mx = reinterpret_cast<__m128i*>(colMax.data() + x);
            _mm_storeu_si128(mn, _mm_min_epu8(_mm_loadu_si128(mn), v));
            _mm_storeu_si128(mx, _mm_max_epu8(_mm_loadu_si128(mx), v));
            const __m128i s = _mm_sad_epu8(v, zero);  // the sums of bytes 0-7 and 8-15
            sum[x / kB] += _mm_cvtsi128_si32(s);
            sum[x / kB + 1] += _mm_extract_epi16(s, 4);
        }
#endif
        for (; x < w; ++x) {
            colMin[x] = std::min(colMin[x], row[x]);
            colMax[x] = std::max(colMax[x], row[x]);
            sum[x / kB] += row[x];
        }
    }
    for (int bx = 0; bx < bw; ++bx) {
        const int x0 = bx * kB, x1 = std::min(w, x0 + kB);
        lo[bx] = *std::min_element(colMin.begin() + x0, colMin.begin() + x1);
        hi[bx] = *std::max_element(colMax.begin() + x0, colMax.begin() + x1);
    }
}

// Turns grey pixels black (0) or white (255) in place, each against the mean of the 40 x 40
// pixels around its 8 x 8 block; flat blocks follow their neighbours, so paper stays white.
void Binarize(GreyImage& g) {
    constexpr int kB = 8, kMinRange = 24;
    const int bw = (g.width + kB - 1) / kB, bh = (g.height + kB - 1) / kB;
    std::vector<int> level(static_cast<std::size_t>(bw) * bh), lo(bw), hi(bw), sum(bw);
    std::vector<std::uint8_t> colMin(g.width), colMax(g.width);
    for (int by = 0; by < bh; ++by) {
        const int y0 = by * kB, y1 = std::min(g.height, y0 + kB);
        BlockRowStats(g, y0, y1, colMin, colMax, lo, hi, sum);
        for (int bx = 0; bx < bw; ++bx) {
            const int count = (std::min(g.width, bx * kB + kB) - bx * kB) * (y1 - y0);
            int avg = sum[bx] / count;
            if (hi[bx] - lo[bx] <= kMinRange) {
                avg = lo[bx] / 2;
                if (by > 0 && bx > 0) {
                    const std::size_t i = static_cast<std::size_t>(by) * bw + bx;
                    const int neighbours = (level[i - bw] + 2 * level[i - 1] + level[i - bw - 1]) / 4;
                    if (lo[bx] < neighbours) avg = neighbours;
                }
            }
            level[static_cast<std::size_t>(by) * bw + bx] = avg;
        }
    }
    std::vector<std::uint8_t> threshold(static_cast<std::size_t>(bw) * bh);
    for (int by = 0; by < bh; ++by)
        for (int bx = 0; bx < bw; ++bx) {
            const int cx = std::clamp(bx, 2, std::max(2, bw - 3)), cy = std::clamp(by, 2, std::max(2, bh - 3));
            int total = 0, n = 0;
            for (int y = cy - 2; y <= cy + 2; ++y)
                for (int x = cx - 2; x <= cx + 2; ++x)
                    if (x >= 0 && y >= 0 && x < bw && y < bh) total += level[static_cast<std::size_t>(y) * bw + x], ++n;
            threshold[static_cast<std::size_t>(by) * bw + bx] = static_cast<std::uint8_t>(total / n);
        }
    for (int y = 0; y < g.height; ++y) {
        std::uint8_t* row = g.Row(y);
        const std::uint8_t* t = threshold.data() + static_cast<std::size_t>(y / kB) * bw;
        int x = 0;
#if defined(__SSE2__)
        // Two blocks at a time: a pixel is black when min(pixel, level) is the pixel.
        for (; x + 16 <= g.width; x += 16) {
            const __m128i levels = _mm_unpacklo_epi64(_mm_set1_epi8(static_cast<char>(t[x / kB])),
                                                      _mm_set1_epi8(static_cast<char>(t[x / kB + 1])));
            __m128i* p = reinterpret_cast<__m128i*>(row + x);
            const __m128i v = _mm_loadu_si128(p);
            const __m128i black = _mm_cmpeq_epi8(_mm_min_epu8(v, levels), v);
            _mm_storeu_si128(p, _mm_xor_si128(black, _mm_set1_epi8(-1)));
        }
#endif
        for (; x < g.width; ++x) row[x] = row[x] <= t[x / kB] ? 0 : 255;
    }
}

// The luminance of `count` RGB pixels: (306 R + 601 G + 117 B + 512) / 1024.
void RgbToLuminance(const std::uint8_t* rgb, std::uint8_t* out, int count) {
    int i = 0;
#if defined(__SSE2__)
    // Four pixels at a time from 16 bytes (so while two more pixels follow them): each pixel's
    // bytes widened to 16 bits in a half of a register, weighed in pairs, the pairs added.
    const __m128i weights = _mm_setr_epi16(306, 601, 117, 0, 306, 601, 117, 0);
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi32(0x200);
    for (; i + 6 <= count; i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgb + 3 * i));
        const __m128i p01 = _mm_unpacklo_epi64(_mm_unpacklo_epi8(v, zero),
                                               _mm_unpacklo_epi8(_mm_srli_si128(v, 3), zero));
        const __m128i p23 = _mm_unpacklo_epi64(_mm_unpacklo_epi8(_mm_srli_si128(v, 6), zero),
                                               _mm_unpacklo_epi8(_mm_srli_si128(v, 9), zero));
        const __m128 a = _mm_castsi128_ps(_mm_madd_epi16(p01, weights));
        const __m128 b = _mm_castsi128_ps(_mm_madd_epi16(p23, weights));
        const __m128i sums = _mm_add_epi32(_mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0))),
                                           _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1))));
        const __m128i luma = _mm_srli_epi32(_mm_add_epi32(sums, half), 10);
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(luma, zero), zero);
        const int four = _mm_cvtsi128_si32(bytes);
        std::memcpy(out + i, &four, 4);
    }
#endif
    for (; i < count; ++i) {
        const std::uint8_t* p = rgb + 3 * i;
        out[i] = static_cast<std::uint8_t>((306 * p[0] + 601 * p[1] + 117 * p[2] + 0x200) >> 10);
    }
}

// Converts pixels [x0, x1) of rows [y0, y1) of r into g, reusing its memory.
void ConvertPart(const Raster& r, int x0, int y0, int x1, int y1, GreyImage* g) {
    g->width = x1 - x0;
    g->height = y1 - y0;
    g->pixels.resize(ReaderImagePixels(g->width, g->height, "the page"));
    const auto& table = UnpackTable();
    for (int y = y0; y < y1; ++y) {
        const std::uint8_t* src = r.Row(y);
        std::uint8_t* dst = g->Row(y - y0);
        if (r.bitsPerPixel == 8) {
            std::memcpy(dst, src + x0, static_cast<std::size_t>(x1 - x0));
        } else if (r.bitsPerPixel == 1) {
            // The bits before the first whole byte, the whole bytes, the bits after them.
            int x = x0;
            for (; x % 8 != 0 && x < x1; ++x) dst[x - x0] = table[src[x / 8]][x % 8];
            const std::uint8_t* bytes = src + x / 8;
            std::uint8_t* out = dst + (x - x0);
            const int whole = (x1 - x) / 8;
            for (int i = 0; i < whole; ++i) std::memcpy(out + 8 * i, table[bytes[i]].data(), 8);
            for (x += 8 * whole; x < x1; ++x) dst[x - x0] = table[src[x / 8]][x % 8];
        } else {  // 24-bit RGB
            RgbToLuminance(src + 3 * x0, dst, x1 - x0);
        }
    }
}

// Converts into g, reusing its memory; grey and colour pages are thresholded when asked.
void Convert(const Raster& r, GreyImage* g, bool threshold) {
    ConvertPart(r, 0, 0, r.width, r.height, g);
    if (threshold && r.bitsPerPixel != 1) Binarize(*g);
}

}  // namespace

GreyImage GreyImage::CopyOf(const GreyView& v) {
    GreyImage g;
    g.width = v.width;
    g.height = v.height;
    g.pixels.resize(ReaderImagePixels(v.width, v.height, "the page"));
    for (int y = 0; y < v.height; ++y)
        std::memcpy(g.Row(y), v.data + static_cast<std::ptrdiff_t>(y) * v.stride, static_cast<std::size_t>(v.width));
    return g;
}

void GreyImage::Assign(const GreyView& v) {
    width = v.width;
    height = v.height;
    pixels.resize(ReaderImagePixels(v.width, v.height, "the page"));
    for (int y = 0; y < v.height; ++y)
        std::memcpy(Row(y), v.data + static_cast<std::ptrdiff_t>(y) * v.stride, static_cast<std::size_t>(v.width));
}

namespace {

// Writes the 8 x 8 block of v at (x, y) turned a quarter counter-clockwise into the image
// of the given width (page x = y, page y = height - 1 - x).
void QuarterTurnBlock(const GreyView& v, int x, int y, std::uint8_t* out, int width) {
#if defined(__SSE2__)
    // Rows from the bottom up, so each turned row reads left to right.
    __m128i r[8];
    for (int k = 0; k < 8; ++k)
        r[k] = _mm_loadl_epi64(
            reinterpret_cast<const __m128i*>(v.data + static_cast<std::ptrdiff_t>(y + 7 - k) * v.stride + x));
    const __m128i t0 = _mm_unpacklo_epi8(r[0], r[1]), t1 = _mm_unpacklo_epi8(r[2], r[3]);
    const __m128i t2 = _mm_unpacklo_epi8(r[4], r[5]), t3 = _mm_unpacklo_epi8(r[6], r[7]);
    const __m128i u0 = _mm_unpacklo_epi16(t0, t1), u1 = _mm_unpackhi_epi16(t0, t1);
    const __m128i u2 = _mm_unpacklo_epi16(t2, t3), u3 = _mm_unpackhi_epi16(t2, t3);
    const __m128i pairs[4] = {_mm_unpacklo_epi32(u0, u2), _mm_unpackhi_epi32(u0, u2), _mm_unpacklo_epi32(u1, u3),
                              _mm_unpackhi_epi32(u1, u3)};
    const int dx = v.height - 1 - (y + 7);
    for (int j = 0; j < 4; ++j) {
        std::uint8_t* row = out + static_cast<std::size_t>(x + 2 * j) * width + dx;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(row), pairs[j]);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(row + width), _mm_srli_si128(pairs[j], 8));
    }
#else
    for (int j = 0; j < 8; ++j)
        for (int k = 0; k < 8; ++k)
            out[static_cast<std::size_t>(x + j) * width + v.height - 1 - (y + k)] = v.At(x + j, y + k);
#endif
}

}  // namespace

void GreyImage::AssignQuarterTurn(const GreyView& v) {
    pixels.resize(ReaderImagePixels(v.height, v.width, "the page"));
    width = v.height;
    height = v.width;
    // In 8 x 8 blocks (tiles of them, so that both images are walked through the cache);
    // the rows and columns past the last whole block one pixel at a time.
    constexpr int kTile = 64;
    const int fullW = v.width / 8 * 8, fullH = v.height / 8 * 8;
    for (int ty = 0; ty < fullH; ty += kTile)
        for (int tx = 0; tx < fullW; tx += kTile)
            for (int y = ty; y < std::min(fullH, ty + kTile); y += 8)
                for (int x = tx; x < std::min(fullW, tx + kTile); x += 8) QuarterTurnBlock(v, x, y, pixels.data(), width);
    auto one = [&](int x, int y) { pixels[static_cast<std::size_t>(x) * width + (v.height - 1 - y)] = v.At(x, y); };
    for (int y = 0; y < v.height; ++y)
        for (int x = fullW; x < v.width; ++x) one(x, y);
    for (int y = fullH; y < v.height; ++y)
        for (int x = 0; x < fullW; ++x) one(x, y);
}

void GreyImage::AssignDoubled(const GreyView& v) {
    pixels.resize(ReaderImagePixels(2LL * v.width, 2LL * v.height, "a window at twice its size"));
    width = v.width * 2;
    height = v.height * 2;
    for (int y = 0; y < v.height; ++y) {
        std::uint8_t* row = Row(2 * y);
        for (int x = 0; x < v.width; ++x) row[2 * x] = row[2 * x + 1] = v.At(x, y);
        std::memcpy(Row(2 * y + 1), row, static_cast<std::size_t>(width));
    }
}

namespace {

long long FloorDiv(long long a, long long b) {  // b > 0
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

}  // namespace

void InsideRange(long long start, long long step, long long limit, long long& lo, long long& hi) {
    if (step > 0) {
        lo = std::max(lo, FloorDiv(-start + step - 1, step));
        hi = std::min(hi, FloorDiv(limit - 1 - start, step) + 1);
    } else if (step < 0) {
        const long long d = -step;
        hi = std::min(hi, FloorDiv(start, d) + 1);
        lo = std::max(lo, FloorDiv(start - limit, d) + 1);
    } else if (start < 0 || start >= limit) {
        hi = lo;
    }
}

#if defined(__SSE2__)
namespace {

// The first pixels of a row, four at a time, whose four neighbours all lie on v (of fewer than
// 32768 pixels and bytes a side), from (fx, fy) by (sx, sy) in 16.16 fixed point, of n at most:
// each the blend AssignMapped makes, to the same bit. Returns how many it made.
int BlendFour(const GreyView& v, long long fx, long long fy, long long sx, long long sy, int n, std::uint8_t* out) {
    const std::uint8_t* const data = v.data;
    const std::ptrdiff_t stride = v.stride;
    __m128i x = _mm_add_epi32(_mm_set1_epi32(static_cast<int>(fx)),
                              _mm_set_epi32(static_cast<int>(3 * sx), static_cast<int>(2 * sx), static_cast<int>(sx), 0));
    __m128i y = _mm_add_epi32(_mm_set1_epi32(static_cast<int>(fy)),
                              _mm_set_epi32(static_cast<int>(3 * sy), static_cast<int>(2 * sy), static_cast<int>(sy), 0));
    const __m128i stepX = _mm_set1_epi32(static_cast<int>(4 * sx)), stepY = _mm_set1_epi32(static_cast<int>(4 * sy));
    const __m128i weights = _mm_set1_epi32(static_cast<int>((static_cast<unsigned>(stride) << 16) | 1u));
    const __m128i low = _mm_set1_epi32(0xFF), whole = _mm_set1_epi32(256), half = _mm_set1_epi32(32768);
    const __m128i zero = _mm_setzero_si128();
    // A lane's fraction f as the 16-bit pair (256 - f, f).
    const auto pair = [&](__m128i f) { return _mm_or_si128(_mm_sub_epi32(whole, f), _mm_slli_epi32(f, 16)); };
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i at = _mm_or_si128(_mm_srli_epi32(x, 16), _mm_slli_epi32(_mm_srli_epi32(y, 16), 16));
        alignas(16) std::int32_t o[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(o), _mm_madd_epi16(at, weights));
        // Each point's pixel and the one right of it, and the two below: a byte each, as 16 bits.
        std::uint64_t top = 0, bottom = 0;
        for (int k = 0; k < 4; ++k) {
            std::uint16_t ab, cd;
            std::memcpy(&ab, data + o[k], 2);
            std::memcpy(&cd, data + o[k] + stride, 2);
            top |= static_cast<std::uint64_t>(ab) << (16 * k);
            bottom |= static_cast<std::uint64_t>(cd) << (16 * k);
        }
        const __m128i ab = _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<long long>(top)), zero);
        const __m128i cd = _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<long long>(bottom)), zero);
        const __m128i across = pair(_mm_and_si128(_mm_srli_epi32(x, 8), low));
        const __m128i down = pair(_mm_and_si128(_mm_srli_epi32(y, 8), low));
        const __m128i upper = _mm_madd_epi16(ab, across), lower = _mm_madd_epi16(cd, across);
        // upper * (256 - fy) + lower * fy, from the high and the low bytes of both apart.
        const __m128i high = _mm_madd_epi16(_mm_or_si128(_mm_srli_epi32(upper, 8), _mm_slli_epi32(_mm_srli_epi32(lower, 8), 16)), down);
        const __m128i lowBytes = _mm_madd_epi16(_mm_or_si128(_mm_and_si128(upper, low), _mm_slli_epi32(_mm_and_si128(lower, low), 16)), down);
        const __m128i blended = _mm_srli_epi32(_mm_add_epi32(_mm_add_epi32(_mm_slli_epi32(high, 8), lowBytes), half), 16);
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(blended, zero), zero);
        const std::uint32_t four = static_cast<std::uint32_t>(_mm_cvtsi128_si32(bytes));
        std::memcpy(out + i, &four, 4);
        x = _mm_add_epi32(x, stepX);
        y = _mm_add_epi32(y, stepY);
    }
    return i;
}

}  // namespace
#endif

void GreyImage::AssignMapped(const GreyView& v, const ViewToPage& toSource, int w, int h) {
    pixels.resize(ReaderImagePixels(w, h, "a turned window of the page"));
    width = w;
    height = h;
    // Each row walks v in steps of 16.16 fixed point from its first pixel's centre, taken
    // against the centres of v's pixels; the four pixels around a point are weighed in 256ths.
    const long long stepX = std::llround(toSource.xx * 65536.0), stepY = std::llround(toSource.yx * 65536.0);
    const std::ptrdiff_t stride = v.stride;
#if defined(__SSE2__)
    // Coordinates and offsets of v in 32-bit lanes, its rows and columns in 16 bits.
    const bool small = v.width < 32768 && v.height < 32768 && v.stride < 32768;
#endif
    const auto blend = [](int a, int b, int c, int d, int ax, int ay) {
        const int top = a * (256 - ax) + b * ax, bottom = c * (256 - ax) + d * ax;
        return static_cast<std::uint8_t>((top * (256 - ay) + bottom * ay + 32768) >> 16);
    };
    for (int y = 0; y < h; ++y) {
        std::uint8_t* out = Row(y);
        const PagePoint p = toSource(0.5, y + 0.5);
        const long long fx0 = std::llround((p.x - 0.5) * 65536.0), fy0 = std::llround((p.y - 0.5) * 65536.0);
        // The pixels whose four neighbours all lie on v, and those beside them off it (white there).
        long long lo = 0, hi = w;
        InsideRange(fx0, stepX, (static_cast<long long>(v.width) - 1) << 16, lo, hi);
        InsideRange(fy0, stepY, (static_cast<long long>(v.height) - 1) << 16, lo, hi);
        const int first = static_cast<int>(hi > lo ? lo : w), last = static_cast<int>(hi > lo ? hi : w);
        // Those with one neighbour on v at least (the rest are white).
        long long near0 = 0, near1 = w;
        InsideRange(fx0 + 65536, stepX, (static_cast<long long>(v.width) + 1) << 16, near0, near1);
        InsideRange(fy0 + 65536, stepY, (static_cast<long long>(v.height) + 1) << 16, near0, near1);
        if (near1 <= near0) near0 = near1 = w;
        const auto edge = [&](int x) {
            if (x < near0 || x >= near1) {
                out[x] = 255;
                return;
            }
            const long long fx = fx0 + x * stepX, fy = fy0 + x * stepY;
            const long long ix = fx >> 16, iy = fy >> 16;
            const auto at = [&](long long px, long long py) -> int {
                return px < 0 || py < 0 || px >= v.width || py >= v.height ? 255 : v.data[py * stride + px];
            };
            out[x] = blend(at(ix, iy), at(ix + 1, iy), at(ix, iy + 1), at(ix + 1, iy + 1),
                           static_cast<int>((fx >> 8) & 0xFF), static_cast<int>((fy >> 8) & 0xFF));
        };
        for (int x = 0; x < first; ++x) edge(x);
        long long fx = fx0 + first * stepX, fy = fy0 + first * stepY;
        int x = first;
#if defined(__SSE2__)
        if (small) x = BlendFour(v, fx, fy, stepX, stepY, last - first, out + first) + first;
        fx = fx0 + x * stepX, fy = fy0 + x * stepY;
#endif
        for (; x < last; ++x, fx += stepX, fy += stepY) {
            const std::uint8_t* q = v.data + (fy >> 16) * stride + (fx >> 16);
            out[x] = blend(q[0], q[1], q[stride], q[stride + 1], static_cast<int>((fx >> 8) & 0xFF),
                           static_cast<int>((fy >> 8) & 0xFF));
        }
        for (int k = last; k < w; ++k) edge(k);
    }
}

void GreyImage::Blank(int left, int top, int right, int bottom) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, width - 1);
    bottom = std::min(bottom, height - 1);
    for (int y = top; y <= bottom; ++y)
        if (right >= left) std::memset(Row(y) + left, 255, static_cast<std::size_t>(right - left + 1));
}

namespace {

// The pixels of each row whose centres lie inside a convex quadrilateral (corners in order)
// grown by margin pixels: span(y, first, last) for every row of the image it meets.
template <typename Span>
void ForQuadRows(const double xs[4], const double ys[4], double margin, int width, int height, Span span) {
    double area = 0;
    for (int i = 0; i < 4; ++i) area += xs[i] * ys[(i + 1) % 4] - xs[(i + 1) % 4] * ys[i];
    const double sign = area < 0 ? -1 : 1;
    const int x0 = std::max(0, static_cast<int>(std::floor(*std::min_element(xs, xs + 4) - margin)));
    const int x1 = std::min(width - 1, static_cast<int>(std::ceil(*std::max_element(xs, xs + 4) + margin)));
    const int y0 = std::max(0, static_cast<int>(std::floor(*std::min_element(ys, ys + 4) - margin)));
    const int y1 = std::min(height - 1, static_cast<int>(std::ceil(*std::max_element(ys, ys + 4) + margin)));
    // Each edge as a line a * x + b * y + c whose value is the signed distance from it
    // (positive inside); a pixel centre is inside when no edge is more than margin away outside.
    struct Edge {
        double a, b, c;
    };
    std::array<Edge, 4> edges{};
    int count = 0;
    for (int i = 0; i < 4; ++i) {
        const double ex = xs[(i + 1) % 4] - xs[i], ey = ys[(i + 1) % 4] - ys[i];
        const double len = std::hypot(ex, ey);
        if (len == 0) continue;
        const double a = -sign * ey / len, b = sign * ex / len;
        edges[count++] = {a, b, -(a * xs[i] + b * ys[i]) + margin};
    }
    for (int y = y0; y <= y1; ++y) {
        // The inside pixels of a row form one run (the shape is convex): find its ends.
        double lo = x0, hi = x1;
        for (int e = 0; e < count && lo <= hi; ++e) {
            const Edge& g = edges[e];
            const double rest = g.b * (y + 0.5) + g.c;  // inside while a * (x + 0.5) + rest >= 0
            if (g.a > 0) lo = std::max(lo, -rest / g.a - 0.5);
            else if (g.a < 0) hi = std::min(hi, -rest / g.a - 0.5);
            else if (rest < 0) hi = lo - 1;
        }
        if (lo > hi) continue;
        const int first = std::max(x0, static_cast<int>(std::ceil(lo)));
        const int last = std::min(x1, static_cast<int>(std::floor(hi)));
        if (first <= last) span(y, first, last);
    }
}

}  // namespace

void GreyImage::BlankQuad(const double xs[4], const double ys[4], double margin) {
    ForQuadRows(xs, ys, margin, width, height, [this](int y, int first, int last) {
        std::memset(Row(y) + first, 255, static_cast<std::size_t>(last - first + 1));
    });
}

void GreyImage::AssignQuad(const GreyView& v, const double xs[4], const double ys[4], double margin) {
    pixels.assign(ReaderImagePixels(v.width, v.height, "the window"), 255);
    width = v.width;
    height = v.height;
    ForQuadRows(xs, ys, margin, width, height, [&](int y, int first, int last) {
        std::memcpy(Row(y) + first, v.data + static_cast<std::ptrdiff_t>(y) * v.stride + first,
                    static_cast<std::size_t>(last - first + 1));
    });
}

void CheckReaderPage(const Raster& raster) {
    if (raster.Empty() || raster.data.size() < raster.stride * static_cast<std::size_t>(raster.height))
        RaiseVxError("Barcode reading: the image holds no page");
    if (static_cast<long long>(raster.width) * raster.height > kMaxReaderPixels)
        RaiseVxError("Barcode reading: the page of " + std::to_string(raster.width) + " x " +
                     std::to_string(raster.height) + " pixels is too large to read");
    if (raster.bitsPerPixel != 1 && raster.bitsPerPixel != 8 && raster.bitsPerPixel != 24)
        RaiseVxError("Barcode reading: unsupported depth of " + std::to_string(raster.bitsPerPixel) + " bits");
}

void ConvertToReaderPage(const Raster& raster, GreyImage& into) {
    CheckReaderPage(raster);
    Convert(raster, &into, true);
}

void ConvertToLuminance(const Raster& raster, GreyImage& into) {
    CheckReaderPage(raster);
    Convert(raster, &into, false);
}

void ConvertToLuminance(const Raster& raster, int x0, int y0, int x1, int y1, GreyImage& into) {
    CheckReaderPage(raster);
    x0 = std::clamp(x0, 0, raster.width), x1 = std::clamp(x1, x0, raster.width);
    y0 = std::clamp(y0, 0, raster.height), y1 = std::clamp(y1, y0, raster.height);
    ConvertPart(raster, x0, y0, x1, y1, &into);
}

GreyPage PrepareGreyPage(const Raster& raster) {
    auto grey = std::make_shared<GreyImage>();
    ConvertToReaderPage(raster, *grey);
    GreyPage page;
    page.view = grey->View();
    page.bilevel = true;
    page.keepAlive = std::move(grey);
    return page;
}

void RotateGreyInto(const GreyView& src, double degrees, RotatedImage& r) {
    const TurnedView view = TurnedView::Rotated(src.width, src.height, degrees);
    ReaderImagePixels(view.width, view.height, "the page turned for skewed codes", kMaxTurnedPixels);
    r.degrees = degrees;
    r.toSource = view.toSource;
    view.SampleWindow(src, 0, 0, view.width, view.height, r.image);
}

}  // namespace sv::vx

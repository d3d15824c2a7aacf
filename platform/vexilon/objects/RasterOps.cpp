/*
 * Turns, scales, crops, thresholds and cleans page rasters of 1, 8 or 24 bits per pixel. The
 * geometric operations walk the destination and look up the source pixel for each position, so the
 * result has no holes. Most operations build a new raster through Like and leave their input
 * alone, while Invert, Despeckle and AdjustBrightnessContrast write into the raster they are
 * given. Black-and-white pages take separate paths throughout, because their pixels are packed
 * bits that cannot be blended or addressed as bytes.
 */
#include "platform/vexilon/objects/RasterOps.h"

#include "platform/vexilon/VxError.h"
#include "platform/vexilon/codecs/Resolution.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace sv::vx {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Takes over the resolution as it is; a caller that swaps or scales the sides must correct xDpi
// and yDpi afterwards.
Raster Like(const Raster& r, int width, int height, int bpp) {
    return Raster::Blank(width, height, bpp, r.xDpi, r.yDpi);
}

// Copies pixel (sx, sy) of `src` to (dx, dy) of `dst`, both of one depth.
inline void CopyPixel(const Raster& src, int sx, int sy, Raster& dst, int dx, int dy) {
    // Any depth other than 1 and 8 is handled as three bytes per pixel.
    switch (src.bitsPerPixel) {
    case 1: dst.SetBlack1(dx, dy, src.Black1(sx, sy)); break;
    case 8: dst.Row(dy)[dx] = src.Row(sy)[sx]; break;
    default: std::memcpy(dst.Row(dy) + 3 * dx, src.Row(sy) + 3 * sx, 3); break;
    }
}

void RequireBlackWhite(const Raster& r, const char* what) {
    if (r.bitsPerPixel != 1) RaiseVxError(std::string(what) + " needs a black-and-white page (threshold it first)");
}

}  // namespace

Raster ToGrey(const Raster& r) {
    Raster g = Like(r, r.width, r.height, 8);
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) g.Row(y)[x] = GreyAt(r, x, y);
    return g;
}

// Tries each grey value t as the split between a dark class (up to t) and a light class, and keeps
// the one with the largest between-class variance, wB * wF * (mB - mF)^2. A page of a single grey
// value never has two classes, so it gets the starting level, 128.
int OtsuLevel(const Raster& r) {
    std::array<double, 256> hist{};
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) hist[GreyAt(r, x, y)] += 1;
    const double total = static_cast<double>(r.width) * r.height;
    double sumAll = 0;
    for (int i = 0; i < 256; ++i) sumAll += i * hist[i];
    double sumB = 0, wB = 0, best = -1;
    int level = 128;
    for (int t = 0; t < 256; ++t) {
        wB += hist[t];
        // Both class sizes are divisors below, so an empty dark class is skipped, and an empty
        // light class ends the search.
        if (wB == 0) continue;
        const double wF = total - wB;
        if (wF == 0) break;
        sumB += t * hist[t];
        const double mB = sumB / wB, mF = (sumAll - sumB) / wF;
        const double between = wB * wF * (mB - mF) * (mB - mF);
        // A tie keeps the lowest split: a page with only 0 and 255 scores the same for t = 0 to
        // 254 and gets level 1.
        if (between > best) {
            best = between;
            level = t + 1;  // black is below the level
        }
    }
    return level;
}

Raster ToBlackWhite(const Raster& r, int level) {
    // A 1-bit page comes back as it is, whatever the level.
    if (r.bitsPerPixel == 1) return r;
    if (level <= 0) level = OtsuLevel(r);
    // At 1 only pure black counts as black; at 256 every pixel does.
    level = std::clamp(level, 1, 256);
    Raster b = Like(r, r.width, r.height, 1);
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x)
            if (GreyAt(r, x, y) < level) b.SetBlack1(x, y, true);
    return b;
}

void Invert(Raster& r) {
    for (auto& v : r.data) v = static_cast<std::uint8_t>(~v);
    // The flip also turned the unused bits at the end of each row, so they are cleared again. With
    // width 10 the mask is 0xFF << 6, cut to 0xC0, which keeps the top two bits.
    if (r.bitsPerPixel == 1 && r.width % 8)
        for (int y = 0; y < r.height; ++y) r.Row(y)[r.stride - 1] &= static_cast<std::uint8_t>(0xFF << (8 - r.width % 8));
}

Raster RotateQuarter(const Raster& r, int quarters) {
    // Brings any count, negative ones too, into 0 to 3: -1 becomes 3, and 5 becomes 1.
    quarters = ((quarters % 4) + 4) % 4;
    if (quarters == 0) return r;
    const bool swap = quarters != 2;
    Raster out = Like(r, swap ? r.height : r.width, swap ? r.width : r.height, r.bitsPerPixel);
    // Like copied the resolutions unswapped, but a quarter turn exchanges the axes they belong to.
    if (swap) std::swap(out.xDpi, out.yDpi);
    const int w = r.width, h = r.height;
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            int sx, sy;
            // For one clockwise turn the output's top left pixel (0, 0) comes from (0, h - 1), the
            // source's bottom left.
            if (quarters == 1) { sx = y; sy = h - 1 - x; }
            else if (quarters == 2) { sx = w - 1 - x; sy = h - 1 - y; }
            else { sx = w - 1 - y; sy = x; }
            CopyPixel(r, sx, sy, out, x, y);
        }
    }
    return out;
}

Raster RotateAngle(const Raster& r, double degrees) {
    const double q = degrees / 90.0;
    // Multiples of 90 degrees are turned exactly, without interpolation; an odd number of quarters
    // then swaps width and height. The tolerance absorbs rounding in the division.
    if (std::fabs(q - std::round(q)) < 1e-9) return RotateQuarter(r, static_cast<int>(std::lround(q)));
    const double a = degrees * kPi / 180.0, c = std::cos(a), s = std::sin(a);
    // Pixel centres lie on whole coordinates, so the middle of a row of 5 is 2, not 2.5.
    const double cx = (r.width - 1) / 2.0, cy = (r.height - 1) / 2.0;
    Raster out = Like(r, r.width, r.height, r.bitsPerPixel);
    const int n = r.bitsPerPixel / 8;
    for (int y = 0; y < r.height; ++y) {
        for (int x = 0; x < r.width; ++x) {
            // Destination -> source: turn back by the angle (y grows downward).
            const double dx = x - cx, dy = y - cy;
            // With a positive angle, a pixel to the right of the centre (dx = 1, dy = 0) reads
            // from sy = cy - s, above the centre, so the content moves clockwise.
            const double sx = c * dx + s * dy + cx, sy = -s * dx + c * dy + cy;
            if (r.bitsPerPixel == 1) {
                const int ix = static_cast<int>(std::lround(sx)), iy = static_cast<int>(std::lround(sy));
                if (ix >= 0 && iy >= 0 && ix < r.width && iy < r.height && r.Black1(ix, iy)) out.SetBlack1(x, y, true);
                continue;
            }
            // Needs floor and not a plain cast: -0.5 must give -1, so that the weight fx stays
            // between 0 and 1 left of the page too.
            const int x0 = static_cast<int>(std::floor(sx)), y0 = static_cast<int>(std::floor(sy));
            const double fx = sx - x0, fy = sy - y0;
            for (int ch = 0; ch < n; ++ch) {
                auto at = [&](int px, int py) -> double {
                    // Neighbours off the page count as white, so the page edge fades out instead
                    // of reading past the row.
                    if (px < 0 || py < 0 || px >= r.width || py >= r.height) return 255.0;
                    return r.Row(py)[n * px + ch];
                };
                const double v = (1 - fy) * ((1 - fx) * at(x0, y0) + fx * at(x0 + 1, y0)) +
                                 fy * ((1 - fx) * at(x0, y0 + 1) + fx * at(x0 + 1, y0 + 1));
                out.Row(y)[n * x + ch] = static_cast<std::uint8_t>(std::clamp(v + 0.5, 0.0, 255.0));
            }
        }
    }
    return out;
}

// Projects the dark points on an axis across the text lines for each trial angle, first in steps
// of 0.25 degrees, then in steps of 0.05 around the best one.
double EstimateSkew(const Raster& r, double maxDegrees) {
    // Sample dark pixels; the angle whose row projection is sharpest is the skew.
    std::vector<std::pair<float, float>> points;
    // Keeps the work bounded on large scans: 2550 x 3300 pixels give 2550 / 800 = 3, so every
    // third pixel in each direction is looked at.
    const int step = std::max(1, std::min(r.width, r.height) / 800);
    for (int y = 0; y < r.height; y += step)
        for (int x = 0; x < r.width; x += step)
            if (GreyAt(r, x, y) < 128) points.emplace_back(static_cast<float>(x), static_cast<float>(y));
    // Too few dark points to show a direction; the page is taken as straight.
    if (points.size() < 50) return 0;
    if (points.size() > 200000) {
        std::vector<std::pair<float, float>> thin;
        // Thins evenly over the whole page: 500000 points give 500000 / 200000 + 1 = 3, which
        // leaves about 166667.
        const std::size_t every = points.size() / 200000 + 1;
        for (std::size_t i = 0; i < points.size(); i += every) thin.push_back(points[i]);
        points.swap(thin);
    }
    const double diag = std::hypot(r.width, r.height);
    const int bins = static_cast<int>(diag / step) + 3;
    std::vector<int> hist(static_cast<std::size_t>(bins));
    auto score = [&](double deg) {
        const double a = deg * kPi / 180.0, c = std::cos(a), s = std::sin(a);
        std::fill(hist.begin(), hist.end(), 0);
        for (const auto& [x, y] : points) {
            // Text skewed clockwise by `deg` runs along y = x * tan(deg): undo it.
            const double v = (y * c - x * s) / step + diag / (2.0 * step);
            const int b = static_cast<int>(v);
            if (b >= 0 && b < bins) ++hist[static_cast<std::size_t>(b)];
        }
        // Squaring rewards points gathered in few rows: ten in one row score 100, five in each of
        // two rows only 50.
        double sum = 0;
        for (int h : hist) sum += static_cast<double>(h) * h;
        return sum;
    };
    double best = 0, bestScore = -1;
    // The small allowance keeps the last angle in the loop when the repeated additions have
    // rounded slightly upward.
    for (double deg = -maxDegrees; deg <= maxDegrees + 1e-9; deg += 0.25) {
        const double sc = score(deg);
        if (sc > bestScore) { bestScore = sc; best = deg; }
    }
    // Fixed here because best may change during the fine pass, whose bounds must not move with it.
    const double coarse = best;
    for (double deg = coarse - 0.25; deg <= coarse + 0.25 + 1e-9; deg += 0.05) {
        const double sc = score(deg);
        if (sc > bestScore) { bestScore = sc; best = deg; }
    }
    return best;
}

Raster Crop(const Raster& r, int left, int top, int width, int height) {
    // The right and bottom edges are still measured from the unclipped corner: left -10 with width
    // 50 keeps columns 0 to 39, so 40 of them.
    const int x0 = std::max(0, left), y0 = std::max(0, top);
    const int x1 = std::min(r.width, left + std::max(0, width)), y1 = std::min(r.height, top + std::max(0, height));
    if (x1 <= x0 || y1 <= y0) RaiseVxError("Crop: the rectangle lies outside the page");
    Raster out = Like(r, x1 - x0, y1 - y0, r.bitsPerPixel);
    for (int y = y0; y < y1; ++y) {
        // Whole-byte pixels are copied a row at a time. Packed bits go one by one, since x0 need
        // not fall on a byte boundary.
        if (r.bitsPerPixel != 1) {
            const int n = r.bitsPerPixel / 8;
            std::memcpy(out.Row(y - y0), r.Row(y) + n * x0, static_cast<std::size_t>(n) * out.width);
        } else {
            for (int x = x0; x < x1; ++x) CopyPixel(r, x, y, out, x - x0, y - y0);
        }
    }
    return out;
}

Raster Resize(const Raster& r, int width, int height) {
    // Comes first, so that a refused size is not allocated.
    CheckPageSize(width, height, r.bitsPerPixel, "Resize");
    Raster out = Like(r, width, height, r.bitsPerPixel);
    out.xDpi = ScaledDpi(r.xDpi, width, r.width);
    out.yDpi = ScaledDpi(r.yDpi, height, r.height);
    const double fx = static_cast<double>(r.width) / width, fy = static_cast<double>(r.height) / height;
    const int n = r.bitsPerPixel / 8;
    for (int y = 0; y < height; ++y) {
        // Maps pixel centre to pixel centre. Halving gives 0.5 for y = 0, midway between rows 0
        // and 1; doubling gives -0.25, which is held at 0.
        const double sy = std::max(0.0, (y + 0.5) * fy - 0.5);
        // At the bottom edge y1 repeats the last row instead of running past it.
        const int y0 = std::min(static_cast<int>(sy), r.height - 1), y1 = std::min(y0 + 1, r.height - 1);
        const double wy = sy - y0;
        for (int x = 0; x < width; ++x) {
            const double sx = std::max(0.0, (x + 0.5) * fx - 0.5);
            const int x0 = std::min(static_cast<int>(sx), r.width - 1), x1 = std::min(x0 + 1, r.width - 1);
            if (r.bitsPerPixel == 1) {
                // One bit has no room for a blend, so the source pixel under the centre is taken.
                CopyPixel(r, std::min(static_cast<int>((x + 0.5) * fx), r.width - 1),
                          std::min(static_cast<int>((y + 0.5) * fy), r.height - 1), out, x, y);
                continue;
            }
            const double wx = sx - x0;
            for (int ch = 0; ch < n; ++ch) {
                const double v = (1 - wy) * ((1 - wx) * r.Row(y0)[n * x0 + ch] + wx * r.Row(y0)[n * x1 + ch]) +
                                 wy * ((1 - wx) * r.Row(y1)[n * x0 + ch] + wx * r.Row(y1)[n * x1 + ch]);
                // Needs no clamp: a weighted mean of bytes is at most 255, and 255.5 still
                // truncates to 255.
                out.Row(y)[n * x + ch] = static_cast<std::uint8_t>(v + 0.5);
            }
        }
    }
    return out;
}

void Despeckle(Raster& r, int maxPixels) {
    RequireBlackWhite(r, "Despeckle");
    if (maxPixels <= 0) return;
    const int w = r.width, h = r.height;
    // Has one entry per pixel and lasts for the whole scan, so a large shape is not walked again
    // from each of its pixels.
    std::vector<std::uint8_t> seen(static_cast<std::size_t>(w) * h, 0);
    std::vector<std::pair<int, int>> stack, component;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (seen[static_cast<std::size_t>(y) * w + x] || !r.Black1(x, y)) continue;
            // Each component is walked once, whole; only a small one is erased.
            stack.assign(1, {x, y});
            component.clear();
            seen[static_cast<std::size_t>(y) * w + x] = 1;
            long size = 0;
            while (!stack.empty()) {
                const auto [px, py] = stack.back();
                stack.pop_back();
                // size counts on past the limit, but the list stops growing, so a large black area
                // costs no more list space than a speck.
                if (++size <= maxPixels) component.emplace_back(px, py);
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = px + dx, ny = py + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                        auto& s = seen[static_cast<std::size_t>(ny) * w + nx];
                        if (s || !r.Black1(nx, ny)) continue;
                        // Marked when pushed rather than when popped; otherwise several neighbours
                        // could push the same pixel and size would count it twice.
                        s = 1;
                        stack.emplace_back(nx, ny);
                    }
                }
            }
            if (size <= maxPixels)
                for (const auto& [px, py] : component) r.SetBlack1(px, py, false);
        }
    }
}

void AdjustBrightnessContrast(Raster& r, int brightness, int contrast) {
    // The table below maps whole bytes, which in a 1-bit raster hold eight pixels each.
    if (r.bitsPerPixel == 1) RaiseVxError("Brightness and contrast need a grey or colour page");
    brightness = std::clamp(brightness, -255, 255);
    const double factor = std::tan((std::clamp(contrast, -100, 100) + 100) * kPi / 800.0);  // 0 -> 1
    std::array<std::uint8_t, 256> map{};
    // The clamp comes after the brightness is added, so the sum fits a byte instead of wrapping
    // round.
    for (int i = 0; i < 256; ++i) map[i] = static_cast<std::uint8_t>(std::clamp((i - 128) * factor + 128 + brightness, 0.0, 255.0));
    for (auto& v : r.data) v = map[v];
}

}  // namespace sv::vx

#include "tests/support/HatchPages.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace sv::vx::test {
namespace {

constexpr double kTurn = 2 * std::numbers::pi;

using Rng = std::mt19937;

double Uniform(Rng& rng, double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(rng);
}
int Between(Rng& rng, int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(rng);
}
bool Chance(Rng& rng, double p) {
    return Uniform(rng, 0, 1) < p;
}
// A value between lo and hi, as likely in each doubling.
double LogUniform(Rng& rng, double lo, double hi) {
    return lo * std::pow(hi / lo, Uniform(rng, 0, 1));
}

// One family of parallel lines: across `degrees` (clockwise from the page's x axis), each line
// at a distance across from the page's origin with its own pen, solid or dashed, all of them
// wavy alike or straight.
struct Family {
    double ux = 1, uy = 0;        // across the lines
    std::vector<double> at, pen;  // each line's middle across, and its width (pixels)
    std::vector<double> dashes;   // lengths along the lines, ink and paper in turn (none: solid)
    double dashPeriod = 0, dashShift = 0;
    double waveAmplitude = 0, waveLength = 1, wavePhase = 0;

    // How much of the pixel whose middle is (x, y) the family's lines cover, 0 .. 1.
    double Cover(double x, double y) const {
        double u = x * ux + y * uy;
        const double v = -x * uy + y * ux;
        if (waveAmplitude > 0) u -= waveAmplitude * std::sin(kTurn * v / waveLength + wavePhase);
        const auto next = std::upper_bound(at.begin(), at.end(), u);
        double best = 0;
        for (auto it = next == at.begin() ? next : next - 1; it != at.end() && it <= next; ++it) {
            const std::size_t k = static_cast<std::size_t>(it - at.begin());
            double c = std::clamp(pen[k] / 2 + 0.5 - std::abs(u - *it), 0.0, 1.0);
            if (c > 0 && !dashes.empty()) c = std::min(c, DashCover(v + static_cast<double>(k) * dashShift));
            best = std::max(best, c);
        }
        return best;
    }

private:
    // How much ink the dash pattern lays at distance v along a line.
    double DashCover(double v) const {
        double s = std::fmod(v, dashPeriod);
        if (s < 0) s += dashPeriod;
        double start = 0;
        for (std::size_t i = 0; i < dashes.size(); start += dashes[i], ++i) {
            if (s >= start + dashes[i]) continue;
            if (i % 2 == 1) return 0;
            return std::clamp(std::min(s - start, start + dashes[i] - s) + 0.5, 0.0, 1.0);
        }
        return 0;
    }
};

// A shape's inside: how far inside its edge a point lies (negative outside), in pixels.
struct Shape {
    enum Kind { Box, Polygon, Ellipse, Ring } kind = Box;
    double cx = 0, cy = 0;
    // Box and polygon: the half-planes of its sides (inward normal, offset); ellipse and ring:
    // the radii across x and y (the ring's inner ones `inner` times as large).
    std::vector<std::array<double, 3>> sides;
    double rx = 0, ry = 0, inner = 0;

    double Depth(double x, double y) const {
        const double dx = x - cx, dy = y - cy;
        if (kind == Ellipse || kind == Ring) {
            const double r = std::hypot(dx / rx, dy / ry), scale = std::min(rx, ry);
            const double outside = (1 - r) * scale;
            return kind == Ellipse ? outside : std::min(outside, (r - inner) * scale);
        }
        double depth = 1e9;
        for (const auto& s : sides) depth = std::min(depth, s[0] * dx + s[1] * dy + s[2]);
        return depth;
    }
    // The box about it, in pixels from its middle either way.
    double Reach() const {
        if (kind == Ellipse || kind == Ring) return std::max(rx, ry);
        double reach = 0;
        for (const auto& s : sides) reach = std::max(reach, s[2]);
        return reach * 1.5;
    }
};

// A convex outline through corners at the given angles (radians, ascending) on an ellipse.
Shape ConvexShape(double cx, double cy, double rx, double ry, double turn,
                  const std::vector<double>& angles) {
    Shape s;
    s.kind = Shape::Polygon;
    s.cx = cx, s.cy = cy;
    const double c = std::cos(turn), sn = std::sin(turn);
    std::vector<std::array<double, 2>> p;
    for (double a : angles) {
        const double x = rx * std::cos(a), y = ry * std::sin(a);
        p.push_back({x * c - y * sn, x * sn + y * c});
    }
    for (std::size_t i = 0; i < p.size(); ++i) {
        const auto& a = p[i];
        const auto& b = p[(i + 1) % p.size()];
        const double ex = b[0] - a[0], ey = b[1] - a[1], len = std::hypot(ex, ey);
        // The inward normal of a side of corners going clockwise on the page (y down).
        const double nx = -ey / len, ny = ex / len;
        s.sides.push_back({nx, ny, -(nx * a[0] + ny * a[1])});
    }
    return s;
}

Shape RandomShape(Rng& rng, double cx, double cy, double size) {
    const double rx = size / 2 * Uniform(rng, 0.6, 1), ry = size / 2 * Uniform(rng, 0.5, 1);
    const double turn = Chance(rng, 0.5) ? 0 : Uniform(rng, 0, kTurn / 2);
    switch (Between(rng, 0, 3)) {
        case 0:
            return ConvexShape(cx, cy, rx * std::sqrt(2), ry * std::sqrt(2), turn,
                               {kTurn / 8, 3 * kTurn / 8, 5 * kTurn / 8, 7 * kTurn / 8});
        case 1: {
            std::vector<double> angles(static_cast<std::size_t>(Between(rng, 3, 8)));
            for (double& a : angles) a = Uniform(rng, 0, kTurn);
            std::sort(angles.begin(), angles.end());
            return ConvexShape(cx, cy, rx, ry, turn, angles);
        }
        case 2: {
            Shape s;
            s.kind = Shape::Ellipse;
            s.cx = cx, s.cy = cy, s.rx = rx, s.ry = ry;
            return s;
        }
        default: {
            Shape s;
            s.kind = Shape::Ring;
            s.cx = cx, s.cy = cy, s.rx = s.ry = std::max(rx, ry), s.inner = Uniform(rng, 0.3, 0.75);
            return s;
        }
    }
}

// A family of lines at `degrees` over a shape reaching `reach` from (cx, cy): its spacing,
// pens, dashes and waves drawn from the seed's generator, at `px` pixels to a pixel at 300 dpi.
Family RandomFamily(Rng& rng, double degrees, double cx, double cy, double reach, double px) {
    Family f;
    f.ux = std::cos(degrees * kTurn / 360), f.uy = std::sin(degrees * kTurn / 360);
    const double pitch = LogUniform(rng, 3.5, 40) * px;
    // Pens: one, a few in turn, or any of a range at random.
    std::vector<double> pens;
    const int penKind = Between(rng, 0, 9);
    const double pen = std::min(LogUniform(rng, 0.8, 6) * px, 0.7 * pitch);
    if (penKind < 4)
        pens = {pen};
    else if (penKind < 8)
        for (int i = Between(rng, 2, 4); i > 0; --i)
            pens.push_back(std::min(LogUniform(rng, 0.8, 6) * px, 0.7 * pitch));
    // Spacing: even, in a repeating group (pairs, threes), jittered or graded across the shape.
    const int spacingKind = Between(rng, 0, 9);
    std::vector<double> group;
    if (spacingKind >= 4 && spacingKind < 7)
        for (int i = Between(rng, 2, 4); i > 0; --i) group.push_back(pitch * Uniform(rng, 0.3, 1.7));
    const double jitter = spacingKind == 7 || spacingKind == 8 ? Uniform(rng, 0.1, 0.45) : 0;
    const double grade = spacingKind == 9 ? Uniform(rng, 1.5, 4) : 1;
    const double middle = cx * f.ux + cy * f.uy;
    double u = middle - reach - Uniform(rng, 0, pitch);
    for (std::size_t k = 0; u < middle + reach; ++k) {
        f.at.push_back(u);
        f.pen.push_back(pens.empty() ? Uniform(rng, 0.8 * px, std::min(6 * px, 0.8 * pitch))
                                     : pens[k % pens.size()]);
        double step = group.empty() ? pitch : group[k % group.size()];
        if (jitter > 0) step *= Uniform(rng, 1 - jitter, 1 + jitter);
        if (grade > 1) step *= std::pow(grade, (u - middle) / (2 * reach));
        u += std::max(step, f.pen.back() + px);
    }
    if (Chance(rng, 0.25)) {
        for (int i = 2 * Between(rng, 1, 2); i > 0; --i) f.dashes.push_back(LogUniform(rng, 3, 60) * px);
        for (double d : f.dashes) f.dashPeriod += d;
        f.dashShift = Chance(rng, 0.5) ? 0 : Uniform(rng, 0, f.dashPeriod);
    }
    if (Chance(rng, 0.15)) {
        f.waveAmplitude = Uniform(rng, 0.5, 2.5) * px;
        f.waveLength = LogUniform(rng, 40, 400) * px;
        f.wavePhase = Uniform(rng, 0, kTurn);
    }
    return f;
}

// A direction for hatching: drafting angles half the time, any other the rest.
double HatchDegrees(Rng& rng) {
    static constexpr double kDrafting[] = {30, 45, 60, 120, 135, 150, 15, 75};
    if (Chance(rng, 0.5)) return kDrafting[Between(rng, 0, 7)] + (Chance(rng, 0.3) ? Uniform(rng, -1, 1) : 0);
    return Uniform(rng, 0, 180);
}

// Inks a pixel by `cover` of the way to `ink`: lines over lines stay the darkest.
void Ink(std::uint8_t& pixel, double cover, int ink) {
    const int level = static_cast<int>(std::lround(255 - cover * (255 - ink)));
    pixel = static_cast<std::uint8_t>(std::min<int>(pixel, level));
}

void DrawShape(PageCanvas& canvas, Rng& rng, double cx, double cy, double size) {
    const double px = canvas.Dpi() / 300.0;
    const Shape shape = RandomShape(rng, cx, cy, size);
    const double reach = shape.Reach();
    std::vector<Family> families;
    const double degrees = HatchDegrees(rng);
    families.push_back(RandomFamily(rng, degrees, cx, cy, reach, px));
    if (Chance(rng, 0.35)) {
        const double turn = Chance(rng, 0.5) ? 90 : Uniform(rng, 25, 90);
        families.push_back(RandomFamily(rng, degrees + (Chance(rng, 0.5) ? turn : -turn), cx, cy, reach, px));
    }
    const int ink = Chance(rng, 0.75) ? Between(rng, 0, 40) : Between(rng, 60, 140);
    const double outline = Chance(rng, 0.6) ? LogUniform(rng, 1, 4) * px : 0;
    const int x0 = std::max(0, static_cast<int>(cx - reach)),
              x1 = std::min(canvas.Width(), static_cast<int>(cx + reach) + 1);
    const int y0 = std::max(0, static_cast<int>(cy - reach)),
              y1 = std::min(canvas.Height(), static_cast<int>(cy + reach) + 1);
    std::uint8_t* const pixels = canvas.Pixels();
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const double mx = x + 0.5, my = y + 0.5;
            const double depth = shape.Depth(mx, my);
            if (depth < 0) continue;
            double cover = 0;
            if (depth < outline) cover = 1;
            for (std::size_t i = 0; i < families.size() && cover < 1; ++i)
                cover = std::max(cover, families[i].Cover(mx, my));
            if (cover > 0) Ink(pixels[static_cast<std::size_t>(y) * canvas.Width() + x], cover, ink);
        }
}

}  // namespace

void DrawHatching(PageCanvas& canvas, unsigned seed, HatchDensity density) {
    Rng rng(seed);
    const double px = canvas.Dpi() / 300.0;
    const double w = canvas.Width(), h = canvas.Height();
    int shapes = 0;
    double small = 0, large = 0;
    switch (density) {
        case HatchDensity::Sparse:
            shapes = Between(rng, 2, 4), small = 200, large = 700;
            break;
        case HatchDensity::Busy:
            shapes = Between(rng, 5, 10), small = 300, large = 1100;
            break;
        case HatchDensity::Covered:
            shapes = Between(rng, 3, 5), small = 1400, large = 2600;
            break;
    }
    for (int i = 0; i < shapes; ++i) {
        const double size = Uniform(rng, small, large) * px;
        DrawShape(canvas, rng, Uniform(rng, 0.1 * w, 0.9 * w), Uniform(rng, 0.08 * h, 0.85 * h), size);
    }
}

Raster HatchedPage(unsigned seed, HatchDensity density, int bitsPerPixel, int dpi, bool notes) {
    PageCanvas canvas(dpi);
    if (notes) {
        canvas.AddTextClutter(seed, canvas.Height() * 88 / 100, canvas.Height() * 96 / 100);
        canvas.AddTextClutter(seed + 1, canvas.Height() * 30 / 100, canvas.Height() * 36 / 100);
    }
    DrawHatching(canvas, seed, density);
    return canvas.Finish(bitsPerPixel);
}

}  // namespace sv::vx::test

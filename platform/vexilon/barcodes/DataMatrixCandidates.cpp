#include "platform/vexilon/barcodes/DataMatrixCandidates.h"

#include "platform/vexilon/barcodes/DarkComponents.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace sv::vx {

namespace {

constexpr int kMinSide = 16;    // 8 modules of 2 px: the smallest rectangular symbol
constexpr int kMaxSide = 1200;  // 144 modules of 8 px
constexpr double kSolid = 0.8;  // share of dark samples along a finder side
constexpr int kMinClockChanges = 5;

struct Pt {
    double x, y;
};

double Cross(const Pt& o, const Pt& a, const Pt& b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Convex hull (counter-clockwise in page axes) of the pixel corners of a component.
void HullOf(const DarkComponents& dc, const DarkComponent& c, std::vector<Pt>& pts, std::vector<Pt>& hull) {
    pts.clear();
    // Per row, only the leftmost and rightmost pixels can be on the hull.
    for (std::size_t i = 0; i < c.runs.size();) {
        const int y = dc.runs[c.runs[i]].y;
        int x0 = dc.runs[c.runs[i]].x0, x1 = dc.runs[c.runs[i]].x1;
        for (++i; i < c.runs.size() && dc.runs[c.runs[i]].y == y; ++i) {
            x0 = std::min(x0, dc.runs[c.runs[i]].x0);
            x1 = std::max(x1, dc.runs[c.runs[i]].x1);
        }
        pts.push_back({double(x0), double(y)});
        pts.push_back({double(x0), y + 1.0});
        pts.push_back({double(x1), double(y)});
        pts.push_back({double(x1), y + 1.0});
    }
    std::sort(pts.begin(), pts.end(), [](const Pt& a, const Pt& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    hull.assign(2 * pts.size(), {});
    std::size_t k = 0;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        while (k >= 2 && Cross(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
        hull[k++] = pts[i];
    }
    for (std::size_t i = pts.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && Cross(hull[k - 2], hull[k - 1], pts[i - 1]) <= 0) --k;
        hull[k++] = pts[i - 1];
    }
    hull.resize(k > 0 ? k - 1 : 0);
}

// The smallest rectangle around the hull (one of its sides lies on a hull edge); corners
// in order around it.
std::array<Pt, 4> SmallestRectangle(const std::vector<Pt>& hull) {
    double best = -1;
    std::array<Pt, 4> rect{};
    const std::size_t n = hull.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Pt& a = hull[i];
        const Pt& b = hull[(i + 1) % n];
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        if (len == 0) continue;
        const double ux = (b.x - a.x) / len, uy = (b.y - a.y) / len;
        double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
        for (const Pt& p : hull) {
            const double u = (p.x - a.x) * ux + (p.y - a.y) * uy, v = -(p.x - a.x) * uy + (p.y - a.y) * ux;
            u0 = std::min(u0, u), u1 = std::max(u1, u), v0 = std::min(v0, v), v1 = std::max(v1, v);
        }
        const double area = (u1 - u0) * (v1 - v0);
        if (best >= 0 && area >= best) continue;
        best = area;
        auto at = [&](double u, double v) { return Pt{a.x + u * ux - v * uy, a.y + u * uy + v * ux}; };
        rect = {at(u0, v0), at(u1, v0), at(u1, v1), at(u0, v1)};
    }
    return rect;
}

// The share of dark samples along a side of alternating modules.
bool IsClockShare(double darkShare) { return darkShare >= 0.2 && darkShare <= 0.8; }

struct Side {
    double solidShare = 0;  // samples dark at one of the depths
    double darkShare = 0;   // samples dark at the depth where modules alternate (see Sample)
    int changes = 0;        // how often dark and light alternate there
};

// Samples the side from corner a to corner b at depths of 1, 2 and 3 pixels inside the
// rectangle (towards its centre), leaving out the ends where the neighbouring sides begin.
// The sides of a slightly skewed symbol waver by a pixel or two against the rectangle
// drawn around its pixels, hence the depths: as many of them as lie within a sixth of the way
// to the centre, or a quarter of it for an elongated rectangle, whose long sides lie close to
// its centre (10 pixels for 8 rows of 2.5 px), where the corners of the pixels along a solid
// side turned 30 degrees leave a light gap at the first depth.
Side Sample(const GreyView& page, const Pt& a, const Pt& b, const Pt& centre, bool elongated) {
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    Side s;
    if (len < 4) return s;
    const double ux = (b.x - a.x) / len, uy = (b.y - a.y) / len;
    const double mx = (a.x + b.x) / 2, my = (a.y + b.y) / 2;
    const double nl = std::hypot(centre.x - mx, centre.y - my);
    const double nx = nl > 0 ? (centre.x - mx) / nl : 0, ny = nl > 0 ? (centre.y - my) / nl : 0;
    auto dark = [&](double t, double depth) {
        const int x = static_cast<int>(std::floor(a.x + ux * t + nx * depth));
        const int y = static_cast<int>(std::floor(a.y + uy * t + ny * depth));
        return x >= 0 && y >= 0 && x < page.width && y < page.height && page.At(x, y) < 128;
    };
    constexpr int kDepths = 3;
    const int depths = std::clamp(static_cast<int>(nl / (elongated ? 4 : 6)), 1, kDepths);
    std::array<int, kDepths> darkAt{}, changesAt{}, lastAt{-1, -1, -1};
    int solid = 0, count = 0;
    for (double t = 1.5; t <= len - 1.5; t += 1.0, ++count) {
        bool any = false;
        for (int i = 0; i < depths; ++i) {
            const int d = dark(t, 1.0 + i);
            any |= d != 0;
            darkAt[i] += d;
            if (lastAt[i] >= 0 && d != lastAt[i]) ++changesAt[i];
            lastAt[i] = d;
        }
        solid += any;
    }
    if (count == 0) return s;
    // The depth where they alternate most, of those where about as much is dark as light:
    // along the tips of a turned symbol's modules (the rectangle's side touches only their
    // corners) the ragged edge alternates more often than the modules do, mostly light.
    int best = 0;
    for (int i = 1; i < depths; ++i) {
        const bool clockBest = IsClockShare(double(darkAt[best]) / count);
        const bool clockHere = IsClockShare(double(darkAt[i]) / count);
        if (clockHere > clockBest || (clockHere == clockBest && changesAt[i] > changesAt[best])) best = i;
    }
    s.solidShare = double(solid) / count;
    s.darkShare = double(darkAt[best]) / count;
    s.changes = changesAt[best];
    return s;
}

// A DataMatrix finder: two solid sides meeting at a corner, the other two alternating.
// module receives the module size the alternating sides suggest.
bool LooksLikeFinder(const GreyView& page, const std::array<Pt, 4>& r, double& module) {
    const Pt centre{(r[0].x + r[2].x) / 2, (r[0].y + r[2].y) / 2};
    std::array<Side, 4> sides;
    const double side0 = std::hypot(r[1].x - r[0].x, r[1].y - r[0].y),
                 side1 = std::hypot(r[2].x - r[1].x, r[2].y - r[1].y);
    const bool elongated = std::max(side0, side1) >= kRectangularSymbolAbove * std::min(side0, side1);
    for (int k = 0; k < 4; ++k) sides[k] = Sample(page, r[k], r[(k + 1) % 4], centre, elongated);
    auto solid = [&](int k) { return sides[k % 4].solidShare >= kSolid; };
    auto clock = [&](int k) {
        const Side& s = sides[k % 4];
        return IsClockShare(s.darkShare) && s.changes >= kMinClockChanges;
    };
    for (int k = 0; k < 4; ++k) {
        if (!(solid(k) && solid(k + 1) && clock(k + 2) && clock(k + 3))) continue;
        module = 0;
        for (int j : {k + 2, k + 3}) {
            const Pt& a = r[j % 4];
            const Pt& b = r[(j + 1) % 4];
            module = std::max(module, std::hypot(b.x - a.x, b.y - a.y) / (sides[j % 4].changes + 1));
        }
        return true;
    }
    return false;
}

}  // namespace

std::vector<DataMatrixCandidate> DataMatrixCandidates(const GreyView& page, DarkComponents& dc) {
    std::vector<Pt> pts, hull;
    if (!FindDarkComponents(page, kMinSide, kMaxSide, dc)) return {};  // noise, not print
    std::vector<DataMatrixCandidate> found;
    for (const DarkComponent& c : dc.components) {
        const int w = c.x1 - c.x0 + 1, h = c.y1 - c.y0 + 1;
        // Dark modules cover about half of a symbol (a quarter of a turned one's box); the
        // shape of a thin outline or a few strokes covers less.
        if (c.pixels * 8 < static_cast<std::int64_t>(w) * h) continue;
        HullOf(dc, c, pts, hull);
        if (hull.size() < 3) continue;
        const std::array<Pt, 4> rect = SmallestRectangle(hull);
        DataMatrixCandidate m;
        if (!LooksLikeFinder(page, rect, m.module)) continue;
        // The window holds the whole rectangle (a turned symbol's far corner may lie outside
        // the shape of its finder), its quiet zone and some paper around it.
        double x0 = rect[0].x, x1 = x0, y0 = rect[0].y, y1 = y0;
        for (const Pt& p : rect) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        const double grow = std::max(x1 - x0, y1 - y0) / 4 + 2 * m.module + 4;
        m.window = {std::max(0, static_cast<int>(x0 - grow)), std::max(0, static_cast<int>(y0 - grow)),
                    std::min(page.width - 1, static_cast<int>(x1 + grow)),
                    std::min(page.height - 1, static_cast<int>(y1 + grow))};
        for (int k = 0; k < 4; ++k) m.x[k] = rect[k].x, m.y[k] = rect[k].y;
        found.push_back(m);
    }
    return found;
}

}  // namespace sv::vx

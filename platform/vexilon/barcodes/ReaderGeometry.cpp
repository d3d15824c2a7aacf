#include "platform/vexilon/barcodes/ReaderGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace sv::vx {

namespace {

// Transitions along the segment from (x, y) going `length` steps of (dx, dy), counted up to
// `enough`.
int Transitions(const StridedView& v, double x, double y, double dx, double dy, int length,
                int enough = std::numeric_limits<int>::max()) {
    int n = 0;
    bool dark = v.Dark(x, y);
    for (int i = 1; i <= length && n < enough; ++i) {
        const bool d = v.Dark(x + i * dx, y + i * dy);
        n += d != dark;
        dark = d;
    }
    return n;
}

// The edges along the segment from (x, y) going `length` steps of (dx, dy): step * 2, plus 1
// where a bar starts.
void Edges(const StridedView& v, double x, double y, double dx, double dy, int length, std::vector<int>& out) {
    out.clear();
    bool dark = v.Dark(x, y);
    for (int i = 1; i <= length; ++i) {
        const bool d = v.Dark(x + i * dx, y + i * dy);
        if (d != dark) out.push_back(2 * i + (d ? 1 : 0));
        dark = d;
    }
}

// Whether a line crosses the bars the middle line of a symbol crosses: `needed` of its edges at
// least lie where edges of the same kind of the middle line do, one for one, within a pixel
// or two (the steps of the pixel grid; the slant measured), and three in four of them do; or,
// where the line crosses no more edges than the middle line and hardly any element of a single
// pixel (other bars, a flaw across a band of them), half of them. A halftone's dots beside the
// bars cross a line as often or more, mostly at places of their own, in elements of a pixel
// or two.
bool SameBars(const std::vector<int>& line, const std::vector<int>& middle, int needed) {
    constexpr int kSlack = 2 * 2;  // twice-positions
    int matched = 0, single = 0;
    std::size_t j = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const int e = line[i];
        if (i > 0 && (e >> 1) - (line[i - 1] >> 1) <= 1) ++single;
        while (j < middle.size() && middle[j] < e - kSlack - 1) ++j;
        for (std::size_t k = j; k < middle.size() && middle[k] <= e + kSlack + 1; ++k)
            if ((middle[k] & 1) == (e & 1)) {
                ++matched;
                j = k + 1;
                break;
            }
    }
    const int n = static_cast<int>(line.size());
    if (matched < needed) return false;
    return 4 * matched >= 3 * n || (n <= static_cast<int>(middle.size()) && 2 * matched >= n && 8 * single <= n);
}

// How well row y + d matches row y shifted by s, over [x0, x1]: the fraction of equal pixels.
double RowAgreement(const StridedView& v, int y, int d, int s, int x0, int x1) {
    int same = 0, n = 0;
    for (int x = x0; x <= x1; ++x) {
        same += v.Dark(x, y) == v.Dark(x + s, y + d);
        ++n;
    }
    return n ? double(same) / n : 0;
}

// The shift s of row y + d (against row y) that best matches row y over [x0, x1], searched
// from `from` to `to`; its agreement in `score`.
int BestShift(const StridedView& v, int y, int d, int from, int to, int x0, int x1, double& score) {
    score = 0;
    int best = 0;
    for (int s = from; s <= to; ++s) {
        const double a = RowAgreement(v, y, d, s, x0, x1);
        if (a > score) score = a, best = s;
    }
    return best;
}

// The horizontal shift of the bars per row, measured between row y and rows ever further
// above and below it for as long as they still match it (they cross the same bars): a slant
// of a few degrees moves the bars by less than a pixel over a dozen rows, by several over a
// hundred. The first rows are searched over every shift up to 45 degrees, the further ones
// around the shift the slant measured so far predicts.
double MeasureSlant(const StridedView& v, int y, int x0, int x1) {
    constexpr double kMatch = 0.85;
    // Per way (up, down): the farthest row that still matched, and its shift.
    int reach[2] = {0, 0}, shift[2] = {0, 0};
    bool open[2] = {true, true};
    double slant = 0;
    for (int d = 6; d < v.height && (open[0] || open[1]); d *= 2) {
        for (int k = 0; k < 2; ++k) {
            const int step = k ? d : -d;
            if (!open[k] || y + step < 0 || y + step >= v.height) {
                open[k] = false;
                continue;
            }
            const int predicted = static_cast<int>(std::lround(slant * step));
            const int radius = d <= 12 ? d : 2;
            double score = 0;
            const int s = BestShift(v, y, step, predicted - radius, predicted + radius, x0, x1, score);
            if (score < kMatch) {  // left the symbol: the nearer rows measure it
                open[k] = false;
                continue;
            }
            reach[k] = step;
            shift[k] = s;
        }
        // The line through row y and the farthest rows matched each way.
        const double moment = double(reach[0]) * reach[0] + double(reach[1]) * reach[1];
        if (moment > 0) slant = (double(reach[0]) * shift[0] + double(reach[1]) * shift[1]) / moment;
    }
    return slant;
}

}  // namespace

StridedView WithLocalDarkLevel(StridedView v, const ViewBox& box) {
    const int y = std::clamp((box.y0 + box.y1) / 2, 0, v.height - 1);
    const int x0 = std::clamp(box.x0, 0, v.width - 1), x1 = std::clamp(box.x1, 0, v.width - 1);
    int lo = 255, hi = 0;
    for (int x = x0; x <= x1; ++x) {
        lo = std::min<int>(lo, v.At(x, y));
        hi = std::max<int>(hi, v.At(x, y));
    }
    if (hi > lo) v.darkBelow = (lo + hi + 1) / 2;
    return v;
}

StridedView WithLocalDarkLevel(StridedView v, const Outline& o) {
    const double x0 = (o.x[0] + o.x[3]) / 2, y0 = (o.y[0] + o.y[3]) / 2;
    const double x1 = (o.x[1] + o.x[2]) / 2, y1 = (o.y[1] + o.y[2]) / 2;
    const int steps = static_cast<int>(std::ceil(std::hypot(x1 - x0, y1 - y0)));
    int lo = 255, hi = 0;
    for (int i = 0; i <= steps; ++i) {
        const double t = steps ? double(i) / steps : 0;
        const int x = static_cast<int>(std::floor(x0 + t * (x1 - x0))), y = static_cast<int>(std::floor(y0 + t * (y1 - y0)));
        if (x < 0 || y < 0 || x >= v.width || y >= v.height) continue;
        lo = std::min<int>(lo, v.At(x, y));
        hi = std::max<int>(hi, v.At(x, y));
    }
    if (hi > lo) v.darkBelow = (lo + hi + 1) / 2;
    return v;
}

ViewBox Outline::Bounds() const {
    return {static_cast<int>(std::floor(*std::min_element(x.begin(), x.end()))),
            static_cast<int>(std::floor(*std::min_element(y.begin(), y.end()))),
            static_cast<int>(std::ceil(*std::max_element(x.begin(), x.end()))) - 1,
            static_cast<int>(std::ceil(*std::max_element(y.begin(), y.end()))) - 1};
}

Outline Outline::Mapped(const ViewToPage& map) const {
    Outline o;
    for (int i = 0; i < 4; ++i) {
        const PagePoint p = map(x[i], y[i]);
        o.x[i] = p.x;
        o.y[i] = p.y;
    }
    return o;
}

Outline Outline::Of(const ViewBox& b) {
    Outline o;
    o.x = {double(b.x0), b.x1 + 1.0, b.x1 + 1.0, double(b.x0)};
    o.y = {double(b.y0), double(b.y0), b.y1 + 1.0, b.y1 + 1.0};
    return o;
}

Outline MeasureBars(const StridedView& v, const ViewBox& rows) {
    const int y = (rows.y0 + rows.y1) / 2;
    // The symbol's ends on the middle row: first and last dark pixel near the decoded span.
    int xs = std::max(0, rows.x0 - 2), xe = std::min(v.width - 1, rows.x1 + 2);
    while (xs < xe && !v.Dark(xs, y)) ++xs;
    while (xe > xs && !v.Dark(xe, y)) --xe;
    const double slant = MeasureSlant(v, y, xs, xe);
    const double norm = std::sqrt(1 + slant * slant);
    const double bx = slant / norm, by = 1 / norm;  // along the bars, downwards
    const double rx = 1 / norm, ry = -slant / norm;  // across the bars
    const double cx = (xs + xe + 1) / 2.0, cy = y + 0.5;
    const double half = (xe - xs + 1) / norm / 2;
    const int length = static_cast<int>(2 * half);

    auto crosses = [&](double t, int enough) {
        return Transitions(v, cx + t * bx - half * rx, cy + t * by - half * ry, rx, ry, length, enough);
    };
    const int reference = crosses(0, std::numeric_limits<int>::max());
    // A line that crosses a third of the bars still belongs to the symbol (the corners of a
    // slanted symbol cross only some); a blank line or plain text ends it.
    const int needed = std::max(3, reference / 3);
    double up = 0, down = 0;
    if (reference >= 4) {
        const double limit = v.height + v.width;
        while (up < limit && crosses(-(up + 1), needed) >= needed) ++up;
        while (down < limit && crosses(down + 1, needed) >= needed) ++down;
        // The bars end where lines stop crossing the bars of the middle one: a halftone the
        // bars run into (a photo printed in dots beside a symbol) is crossed as often. The
        // last line found so is found by halves between the middle and the last line counted.
        std::vector<int> middle, line;
        Edges(v, cx - half * rx, cy - half * ry, rx, ry, length, middle);
        const auto sameBars = [&](double t) {
            Edges(v, cx + t * bx - half * rx, cy + t * by - half * ry, rx, ry, length, line);
            return SameBars(line, middle, needed);
        };
        for (auto [extent, way] : {std::pair{&up, -1.0}, std::pair{&down, 1.0}}) {
            if (*extent < 1 || sameBars(way * *extent)) continue;
            double in = 0, out = *extent;
            while (out - in > 1) {
                const double mid = std::floor((in + out) / 2);
                (sameBars(way * mid) ? in : out) = mid;
            }
            *extent = in;
        }
    }
    up += 0.5;
    down += 0.5;
    Outline o;
    const double ts[4] = {-up, -up, down, down}, us[4] = {-half, half, half, -half};
    for (int i = 0; i < 4; ++i) {
        o.x[i] = cx + ts[i] * bx + us[i] * rx;
        o.y[i] = cy + ts[i] * by + us[i] * ry;
    }
    return o;
}

bool BarsBeyondEnds(const StridedView& v, const Outline& o, double reach, std::array<double, 2> around,
                    double spread) {
    // Across the bars: from the first corner to the second (and from the fourth to the third).
    const double ax = o.x[1] - o.x[0], ay = o.y[1] - o.y[0];
    const double len = std::hypot(ax, ay);
    if (len < 1 || reach < 1) return false;
    const double ux = ax / len, uy = ay / len;
    constexpr int kLines = 5;
    const int steps = static_cast<int>(std::ceil(reach));
    for (int side = 0; side < 2; ++side) {
        int withBars = 0;
        for (int i = 0; i < kLines; ++i) {
            // Along the bars, inside the symbol.
            const double t = std::clamp(around[side] + spread * (2.0 * i / (kLines - 1) - 1), 0.05, 0.95);
            // The line's end on this side, and the way out of the symbol.
            const double ex = side ? o.x[1] + t * (o.x[2] - o.x[1]) : o.x[0] + t * (o.x[3] - o.x[0]);
            const double ey = side ? o.y[1] + t * (o.y[2] - o.y[1]) : o.y[0] + t * (o.y[3] - o.y[0]);
            const double dx = side ? ux : -ux, dy = side ? uy : -uy;
            int runs = 0;
            bool dark = false;
            for (int s = 1; s <= steps; ++s) {
                const bool d = v.Dark(ex + (s + 0.5) * dx, ey + (s + 0.5) * dy);
                runs += d && !dark;
                dark = d;
            }
            withBars += runs >= 2;
        }
        if (2 * withBars > kLines) return true;
    }
    return false;
}

namespace {

// The narrowest run along a line of `length` pixels from (x, y) in unit steps of (dx, dy);
// 0 when the line crosses too few elements to tell.
double NarrowestRun(const StridedView& v, double x, double y, double dx, double dy, int length) {
    std::vector<int> runs;
    int run = 1;
    bool dark = v.Dark(x, y);
    for (int i = 1; i < length; ++i) {
        const bool d = v.Dark(x + i * dx, y + i * dy);
        if (d == dark) {
            ++run;
        } else {
            runs.push_back(run);
            run = 1;
            dark = d;
        }
    }
    if (runs.size() < 4) return 0;
    std::sort(runs.begin(), runs.end());
    const double small = runs[runs.size() / 10];
    double sum = 0;
    int n = 0;
    for (int r : runs)
        if (r <= small * 1.6) sum += r, ++n;
    return n ? sum / n : 0;
}

// The module size along the vector (ax, ay) of a symbol centred on (cx, cy), whose other
// side is (bx, by): the narrowest runs along nine lines parallel to (ax, ay) across the
// middle third of the symbol. A line along a boundary between two rows of modules crosses
// slivers of both, so the widest of the nine estimates is taken; 0 when none can tell.
double ModuleAlong(const StridedView& v, double cx, double cy, double ax, double ay, double bx, double by) {
    const double len = std::hypot(ax, ay);
    if (len < 2) return 0;
    const double ux = ax / len, uy = ay / len;
    double best = 0;
    for (int i = -4; i <= 4; ++i) {
        const double t = i / 24.0;  // -1/6 .. 1/6 of the other side
        // Pixel centres: the outline runs along pixel edges.
        const double x = cx + t * bx - ax / 2 + ux / 2, y = cy + t * by - ay / 2 + uy / 2;
        best = std::max(best, NarrowestRun(v, x, y, ux, uy, static_cast<int>(len)));
    }
    return best;
}

}  // namespace

double EstimateModuleSize(const StridedView& v, const Outline& o, bool linear) {
    const double cx = (o.x[0] + o.x[1] + o.x[2] + o.x[3]) / 4, cy = (o.y[0] + o.y[1] + o.y[2] + o.y[3]) / 4;
    const double rx = (o.x[1] - o.x[0] + o.x[2] - o.x[3]) / 2, ry = (o.y[1] - o.y[0] + o.y[2] - o.y[3]) / 2;
    const double dx = (o.x[3] - o.x[0] + o.x[2] - o.x[1]) / 2, dy = (o.y[3] - o.y[0] + o.y[2] - o.y[1]) / 2;
    const double across = ModuleAlong(v, cx, cy, rx, ry, dx, dy);
    if (linear) return across;
    const double down = ModuleAlong(v, cx, cy, dx, dy, rx, ry);
    if (across == 0 || down == 0) return std::max(across, down);
    return std::min(across, down);
}

namespace {

// Dark pixels on the segment from (x0, y0) to (x1, y1), sampled a pixel apart.
int DarkOnSegment(const StridedView& v, double x0, double y0, double x1, double y1) {
    const int steps = std::max(1, static_cast<int>(std::ceil(std::hypot(x1 - x0, y1 - y0))));
    int dark = 0;
    for (int i = 0; i <= steps; ++i) {
        const double t = double(i) / steps;
        dark += v.Dark(x0 + t * (x1 - x0), y0 + t * (y1 - y0));
    }
    return dark;
}

// How far a PDF417 symbol reaches from its side (ax, ay)-(bx, by) in the unit direction
// (nx, ny): up to the last line parallel to the side that crosses a module before a gap of
// white lines wider than a space of the symbol can be (6 modules). The module is measured
// on the first bar inside the side, `barModules` wide (8 for the start pattern, 1 for the
// stop pattern's last bar); 0 when no bar lies there.
double ReachFromSide(const StridedView& v, double ax, double ay, double bx, double by, double nx, double ny,
                     int barModules) {
    // The side given may lie a few pixels off the bar.
    const double mx = (ax + bx) / 2, my = (ay + by) / 2;
    int from = 0;
    while (from < 4 && !v.Dark(mx + (from + 0.5) * nx, my + (from + 0.5) * ny)) ++from;
    int bar = 0;
    while (bar < 400 && v.Dark(mx + (from + bar + 0.5) * nx, my + (from + bar + 0.5) * ny)) ++bar;
    if (bar == 0) return 0;
    const double module = std::max(1.0, double(bar) / barModules);
    const int gap = static_cast<int>(std::ceil(7 * module));
    const int limit = v.width + v.height;
    int last = 0;
    for (int t = 1; t < limit && t - last <= gap; ++t)
        if (DarkOnSegment(v, ax + (t - 0.5) * nx, ay + (t - 0.5) * ny, bx + (t - 0.5) * nx, by + (t - 0.5) * ny) > 0)
            last = t;
    return last;
}

double Distance(const Outline& c, int i, int j) { return std::hypot(c.x[i] - c.x[j], c.y[i] - c.y[j]); }

}  // namespace

Outline RepairPdf417Corners(const StridedView& v, const Outline& c) {
    // The sides across the rows: start (top left to bottom left) and stop (top right to
    // bottom right); under perspective they differ, but not by this much.
    constexpr double kMaxRatio = 1.6;
    const double start = Distance(c, 0, 3), stop = Distance(c, 1, 2);
    if (stop * kMaxRatio >= start && start * kMaxRatio >= stop) return c;
    // The side that stands runs from corner a to corner b in the outline's order, so the
    // symbol lies on its right as the page shows it (the outline runs clockwise).
    const bool fromStart = start > stop;
    const int a = fromStart ? 3 : 1, b = (a + 1) % 4, far = (a + 2) % 4;
    const double len = fromStart ? start : stop;
    if (len < 2) return c;
    const double nx = -(c.y[b] - c.y[a]) / len, ny = (c.x[b] - c.x[a]) / len;
    double reach = ReachFromSide(v, c.x[a], c.y[a], c.x[b], c.y[b], nx, ny, fromStart ? 8 : 1);
    if (reach < 2) reach = len;  // no modules seen: a square on the side that stands
    Outline o = c;
    o.x[far] = c.x[b] + reach * nx;
    o.y[far] = c.y[b] + reach * ny;
    o.x[(far + 1) % 4] = c.x[a] + reach * nx;
    o.y[(far + 1) % 4] = c.y[a] + reach * ny;
    return o;
}

int QuarterTurnOf(double dx, double dy) {
    double deg = std::atan2(dy, dx) * 180.0 / 3.14159265358979323846;
    if (deg < 0) deg += 360;
    return (static_cast<int>(std::lround(deg / 90.0)) % 4) * 90;
}

}  // namespace sv::vx

#include "platform/vexilon/barcodes/ZxAngles.h"

#include "platform/vexilon/barcodes/BarRegions.h"
#include "platform/vexilon/barcodes/Pdf417Candidates.h"
#include "platform/vexilon/barcodes/ReaderGeometry.h"
#include "platform/vexilon/barcodes/ZxResults.h"

#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>
#include <span>

namespace sv::vx {

namespace {

constexpr double kDegree = std::numbers::pi / 180;
// Regions within this many degrees of the page's rows or columns are read along them
// already (and the lines of a page of text lie there).
constexpr double kAxisDegrees = 3;
// Most regions of a page read (a guard against a page of text at a slant), and most symbols
// read in one window.
constexpr int kMaxRegions = 32;
constexpr int kMaxSymbolsPerWindow = 8;
// The shortest region worth a read, in pixels across its bars.
constexpr double kMinRegionLength = 48;
// Elements side by side a probe must find in a region (BarProbes.h): a few characters of any
// 1-D symbology; for PDF417 fewer (its columns of codewords end with their rows), or its
// start or stop pattern.
constexpr int kLinearElements = 12;
constexpr int kPdf417Elements = 6;
// Regions of about one direction are joined when this near across and along their bars: the
// cells of one 1-D symbol (some of which may hold too few edges), and the columns of start,
// stop and data codewords of a PDF417 symbol, whose rows line up.
struct Join {
    double across, along;
};
constexpr Join kLinearJoin{2 * kBarCell, 2 * kBarCell};
constexpr Join kPdf417Join{16 * kBarCell, kBarCell};
constexpr double kJoinTurn = 10;
// The resolution the search for 1-D symbols' regions is made for: a page scanned at twice it
// or more is measured in cells as many times larger (BarSearch::cellScale), up to
// kMaxCellScale. Its symbols' elements are as many times wider in pixels, and its lines of
// text as many times taller.
constexpr double kLinearSearchDpi = 300;
constexpr int kMaxCellScale = 4;
// Paper around a region in its window: across the bars (the quiet zones, and bars the cells
// at a symbol's ends missed) and along them.
constexpr double kMarginAcross = 0.25;
constexpr double kMinMarginAcross = 48;
constexpr double kMarginAlong = 0.25;
constexpr double kMinMarginAlong = 16;
// The turn of a region's bars is searched this far each way from the turn its probe gave
// (of a symbol read at a slant, from the turn of its outline), first a degree apart, then a
// fifth of one around the best.
constexpr double kRegionTurnSearch = 3;
constexpr double kTurnSearch = 12;
// A symbol read at a slant whose direction lies this far from the page's rows and columns
// (degrees) has it measured again: halfway between them the nearest quarter turn hangs on it.
constexpr double kMeasureTurnOffAxis = 20;
// The windows of one page hold this many times its pixels at most (a small page as many as
// a quarter of an A4 page at 300 dpi holds).
constexpr double kWindowsPerPage = 0.5;
constexpr double kMinWindowPixels = 2.2e6;
// Largest window read at twice the page's size, in pixels of the window.
constexpr double kMaxDoubledWindow = 4e6;
// Rows above and below each row of a 1-D symbol's window that it is averaged with.
constexpr int kSmoothRows = 2;
// A window that reaches along the bars more than this many pixels either way of its middle is
// read only where the library reads a symbol on one of a few rows across a point whose bars a
// probe found: kGateRows rows kGateStep pixels apart along the bars, each smoothed as a
// window's rows are. The bars stand there for a probe's span at least, and a symbol read on
// rows anywhere is read on those; one whose quiet zone the library only just accepts (a frame
// close about it) reads on few of them. A patch of hatching makes a region as tall as itself,
// whose window holds as many rows to read, and none of them reads.
constexpr double kGatedHalfAlong = 68;
constexpr int kGateRows = 17;
constexpr double kGateStep = 4;
// The gate's rows are read at twice their size where the probe's elements average less than
// this many pixels (modules under about three and a half): wider ones read at the page's own.
// Only about the region's own probe: those of regions joined to it are read at the page's size
// (patches of hatching at one turn join one another, and their rows read at twice the size at
// each of their points added a tenth to a page of them).
constexpr double kFineElements = 6;
// About a probe whose elements side by side span fewer than kFineRun pixels, the rows at twice
// the size are those read at the page's size drawn out between their pixels (DoubledAcross),
// not sampled from the page again: a dozen lines of fine hatching that a probe took for bars
// span about 30 pixels, and sampling their long rows again cost a tenth of the page's reads
// along its rows and columns. A probe over more of a fine symbol's elements has its rows
// sampled again, sharper.
constexpr double kFineRun = 48;
// Of the gate's rows about a region's own probe on a 1-bit page, every this many are read
// against the library's threshold as well as the middle grey, from the first: five of the
// seventeen, 16 pixels apart along the bars.
constexpr int kSharpenedRowStep = 4;
// Rows across the bars whose columns are summed to measure the turn of its bars, spread over
// this much of their length about their middle.
constexpr int kSlantRows = 24;
constexpr double kSlantSpan = 0.6;

// How far the direction lies from the page's rows or columns, in degrees.
double OffAxis(double degrees) {
    const double d = std::fmod(std::fmod(degrees, 90.0) + 90, 90.0);
    return std::min(d, 90 - d);
}

// Whether the point lies inside the outline (a convex quadrilateral, corners in order).
bool Inside(const Outline& o, double x, double y) {
    int sign = 0;
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        const double cross = (o.x[j] - o.x[i]) * (y - o.y[i]) - (o.y[j] - o.y[i]) * (x - o.x[i]);
        const int s = cross > 0 ? 1 : cross < 0 ? -1 : 0;
        if (s != 0 && sign != 0 && s != sign) return false;
        if (s != 0) sign = s;
    }
    return true;
}

// Whether a symbol found covers the region: its middle, or the bars its probe found (a
// symbol's region may take in text beside it, and its middle lie there).
bool Covered(const std::vector<ZxFound>& found, const BarRegion& r) {
    return std::any_of(found.begin(), found.end(), [&](const ZxFound& f) {
        return Inside(f.outline, r.cx, r.cy) || Inside(f.outline, r.bars.x, r.bars.y);
    });
}

// A window of the page turned so that the direction across a region's bars runs along its
// rows, around the region's middle, `scale` pixels to a page pixel.
struct AngledWindow {
    ViewToPage toPage;  // from the window
    int width = 0, height = 0;
};

AngledWindow WindowFor(const BarRegion& r, double degrees, double halfAcross, double halfAlong,
                       double scale) {
    const double ux = std::cos(degrees * kDegree), uy = std::sin(degrees * kDegree), wx = -uy, wy = ux;
    AngledWindow w;
    w.width = std::max(1, static_cast<int>(std::ceil(2 * halfAcross * scale)));
    w.height = std::max(1, static_cast<int>(std::ceil(2 * halfAlong * scale)));
    w.toPage = {ux / scale, wx / scale, r.cx - halfAcross * ux - halfAlong * wx,
                uy / scale, wy / scale, r.cy - halfAcross * uy - halfAlong * wy};
    return w;
}

// How far the bars lean in rows across them whose bars stand nearly upright, `rowStep`
// pixels apart along them: the shift right per pixel down whose column sums, over the rows
// from top to bottom, are sharpest (bars in line add up to tall, narrow peaks), searched
// `reach` degrees either way.
double MeasureLean(const GreyImage& rows, double rowStep, int darkBelow, double reach) {
    const int n = rows.height, w = rows.width;
    if (n < 2 || w < 8) return 0;
    std::vector<std::uint8_t> dark(static_cast<std::size_t>(n) * w);
    std::vector<double> offset(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        offset[k] = (k - (n - 1) / 2.0) * rowStep;
        const std::uint8_t* row = rows.pixels.data() + static_cast<std::size_t>(k) * w;
        for (int x = 0; x < w; ++x) dark[static_cast<std::size_t>(k) * w + x] = row[x] < darkBelow;
    }
    std::vector<int> sums(static_cast<std::size_t>(w));
    auto sharpness = [&](double lean) {
        std::fill(sums.begin(), sums.end(), 0);
        for (int k = 0; k < n; ++k) {
            const int shift = static_cast<int>(std::lround(lean * offset[k]));
            const std::uint8_t* d = dark.data() + static_cast<std::size_t>(k) * w;
            for (int x = std::max(0, -shift); x < std::min(w, w - shift); ++x) sums[x] += d[x + shift];
        }
        double s = 0;
        for (int v : sums) s += double(v) * v;
        return s;
    };
    double best = 0, bestScore = -1;
    auto search = [&](double from, double to, double step) {
        for (double a = from; a <= to + 1e-9; a += step) {
            const double score = sharpness(std::tan(a * kDegree));
            if (score > bestScore) bestScore = score, best = a;
        }
    };
    search(-reach, reach, 1);
    search(best - 0.8, best + 0.8, 0.2);
    return std::tan(best * kDegree);
}

// Each pixel of the window made the mean of the pixels `radius` rows above and below it: a
// window whose bars stand upright keeps them, and the steps their edges take on the page
// average out (a module of two pixels is read at any turn). The sums of the columns over the
// rows of the span are kept as the span moves down, with the rows it spans as they were.
void SmoothDownColumns(GreyImage& window, int radius, std::vector<int>& sums, std::vector<std::uint8_t>& kept) {
    const int w = window.width, h = window.height;
    if (h < 2 * radius + 1) return;
    const int slots = 2 * radius + 2;  // the rows of a span, and the one that leaves it
    sums.assign(static_cast<std::size_t>(w), 0);
    kept.resize(static_cast<std::size_t>(slots) * w);
    const auto keep = [&](int y) {
        std::uint8_t* slot = kept.data() + static_cast<std::size_t>(y % slots) * w;
        std::memcpy(slot, window.Row(y), static_cast<std::size_t>(w));
        for (int x = 0; x < w; ++x) sums[x] += slot[x];
    };
    for (int y = 0; y < radius; ++y) keep(y);
    for (int y = 0; y < h; ++y) {
        if (y + radius < h) keep(y + radius);
        if (y - radius - 1 >= 0) {
            const std::uint8_t* slot = kept.data() + static_cast<std::size_t>((y - radius - 1) % slots) * w;
            for (int x = 0; x < w; ++x) sums[x] -= slot[x];
        }
        const int count = std::min(h - 1, y + radius) - std::max(0, y - radius) + 1;
        std::uint8_t* row = window.Row(y);
        for (int x = 0; x < w; ++x) row[x] = static_cast<std::uint8_t>(sums[x] / count);
    }
}

// The dark level of rows: halfway between their darkest and lightest pixel on the middle one.
int DarkLevel(const GreyImage& rows) {
    const StridedView v{rows.pixels.data(), rows.width, rows.height, 1, rows.width};
    return WithLocalDarkLevel(v, ViewBox{0, rows.height / 2, rows.width - 1, rows.height / 2}).darkBelow;
}

// The turn of a region's bars, searched `reach` degrees either way from the region's own:
// measured on kSlantRows rows across them, turned as the region says, spread over the
// middle of its bars.
double MeasureTurn(const BarRegion& r, const GreyView& page, double halfAcross, double reach, GreyImage& rows) {
    const double ux = std::cos(r.degrees * kDegree), uy = std::sin(r.degrees * kDegree), wx = -uy, wy = ux;
    const double span = kSlantSpan * r.height, step = span / (kSlantRows - 1);
    const ViewToPage toPage{ux, wx * step, r.cx - halfAcross * ux - span / 2 * wx,
                            uy, wy * step, r.cy - halfAcross * uy - span / 2 * wy};
    rows.AssignMapped(page, toPage, std::max(1, static_cast<int>(std::ceil(2 * halfAcross))), kSlantRows);
    // The bars lean right going down by `lean` per pixel: the direction across them turns
    // back by as much.
    return r.degrees - std::atan(MeasureLean(rows, step, DarkLevel(rows), reach)) / kDegree;
}

// The region's window turned by `degrees`, sampled from the page into `image` with the
// symbols found blanked.
AngledWindow SampleRegion(const BarRegion& r, double degrees, double halfAcross, double halfAlong,
                          double scale, const GreyView& page, const std::vector<ZxFound>& found,
                          GreyImage& image) {
    const AngledWindow w = WindowFor(r, degrees, halfAcross, halfAlong, scale);
    image.AssignMapped(page, w.toPage, w.width, w.height);
    const ViewToPage toWindow = w.toPage.Inverse();
    for (const ZxFound& f : found) {
        const Outline o = f.outline.Mapped(toWindow);
        image.BlankQuad(o.x.data(), o.y.data(), kBlankMargin * scale);
    }
    return w;
}

// Pixels of each of the gate's rows, `halfAcross` page pixels either way at `scale`.
int GateWidth(double halfAcross, double scale) {
    return std::max(1, static_cast<int>(std::ceil(2 * halfAcross * scale)));
}

// The gate's rows about the page point (cx, cy) across bars that run across `degrees` (see
// kGateRows), `halfAcross` page pixels either way across and `scale` pixels to a page pixel:
// each row the mean of rows a page pixel apart, kSmoothRows either way, as SmoothDownColumns
// makes a window's. Rows a page pixel apart over the gate's whole span are sampled once each
// (neighbouring gate rows share the row between them) and summed kSmoothRows either way.
void SampleGateRows(const GreyView& page, double cx, double cy, double degrees, double halfAcross, double scale,
                    GreyImage& rows, GreyImage& part) {
    static_assert(kGateStep == static_cast<int>(kGateStep) && kGateStep <= 2 * kSmoothRows + 1);
    constexpr int kStep = static_cast<int>(kGateStep), kSpan = 2 * kSmoothRows + 1;
    const double ux = std::cos(degrees * kDegree), uy = std::sin(degrees * kDegree), wx = -uy, wy = ux;
    const int width = GateWidth(halfAcross, scale);
    // Sampled row j lies j - kSmoothRows page pixels along from the first gate row's middle.
    const int sampled = (kGateRows - 1) * kStep + kSpan;
    const double along0 = -(kGateRows - 1) / 2.0 * kGateStep - kSmoothRows + 0.5 * kGateStep - 0.5;
    const ViewToPage toPage{ux / scale, wx, cx - halfAcross * ux + along0 * wx,
                            uy / scale, wy, cy - halfAcross * uy + along0 * wy};
    part.AssignMapped(page, toPage, width, sampled);
    rows.width = width;
    rows.height = kGateRows;
    rows.pixels.resize(static_cast<std::size_t>(width) * kGateRows);
    static_assert(kSpan == 5);
    for (int k = 0; k < kGateRows; ++k) {
        const std::uint8_t* r = part.pixels.data() + static_cast<std::size_t>(k) * kStep * width;
        const std::uint8_t *r0 = r, *r1 = r0 + width, *r2 = r1 + width, *r3 = r2 + width, *r4 = r3 + width;
        std::uint8_t* out = rows.pixels.data() + static_cast<std::size_t>(k) * width;
        // A sum of five (up to 1275) divided by five: times 13108 / 65536 is exact that far.
        for (int x = 0; x < width; ++x) {
            const std::uint32_t sum = r0[x] + r1[x] + r2[x] + r3[x] + r4[x];
            out[x] = static_cast<std::uint8_t>((sum * 13108u) >> 16);
        }
    }
}

// Rows twice as long: each pixel of `rows` becomes two, a quarter and three quarters of the way
// to its neighbours (the pixels at the ends stand for those beyond them), `width` pixels a row:
// twice the rows' own, or one fewer (GateWidth at twice the size).
void DoubledAcross(const GreyImage& rows, int width, GreyImage& out) {
    const int w = rows.width;
    out.width = width;
    out.height = rows.height;
    out.pixels.resize(static_cast<std::size_t>(width) * rows.height);
    const auto mix = [](int near, int far) { return static_cast<std::uint8_t>((3 * near + far + 2) >> 2); };
    for (int y = 0; y < rows.height; ++y) {
        const std::uint8_t* in = rows.pixels.data() + static_cast<std::size_t>(y) * w;
        std::uint8_t* o = out.pixels.data() + static_cast<std::size_t>(y) * width;
        o[0] = in[0];
        // Between pixels j and j + 1: three quarters of the way from each.
        for (int j = 0; j + 1 < w && 2 * j + 2 < width; ++j) {
            o[2 * j + 1] = mix(in[j], in[j + 1]);
            o[2 * j + 2] = mix(in[j + 1], in[j]);
        }
        for (int i = std::max(1, 2 * w - 1); i < width; ++i) o[i] = in[w - 1];
    }
}

// How a gate's rows are made: sampled from the page, and kept when they are the rows about a
// region's own probe at the page's size; or those kept, drawn out to twice the size.
enum class GateRows { Sample, Keep, DrawOut };

// A window's grey edges are read against the page's threshold and, when that finds nothing
// (more), against the library's own: the same hints with the other binarizer.
ZXing::DecodeHints OtherBinarizer(ZXing::DecodeHints hints) {
    return hints.setBinarizer(hints.binarizer() == ZXing::Binarizer::FixedThreshold
                                  ? ZXing::Binarizer::LocalAverage
                                  : ZXing::Binarizer::FixedThreshold);
}

// The regions of the page worth a read at an angle of their own, largest first: those whose
// probes find a 1-D symbol's elements side by side, or a PDF417 start or stop pattern where
// startOrStop; in cells cellScale times the smallest a side.
std::vector<BarRegion> FindRegions(const GreyPage& page, Join join, bool startOrStop, int cellScale,
                                   ReadingContext& context) {
    BarSearch search{kAxisDegrees, kMinRegionLength, startOrStop ? kPdf417Elements : kLinearElements,
                     startOrStop, join.across, join.along, kJoinTurn};
    search.cellScale = cellScale;
    return FindBarRegions(page.view, page.bilevel, search, context.scratch().regions);
}

// Of those regions, the first kMaxRegions that the symbols found leave.
std::vector<BarRegion> RegionsToRead(const std::vector<BarRegion>& regions, const std::vector<ZxFound>& found) {
    std::vector<BarRegion> out;
    for (const BarRegion& r : regions) {
        if (static_cast<int>(out.size()) >= kMaxRegions) break;
        if (Covered(found, r)) continue;
        out.push_back(r);
    }
    return out;
}

// The part of a region read when its window would take more than half of what is left of the
// page's bound (a symbol's cells joined to the text beside it make a region as large as the
// text): about the bars its probe found, as far along them as half the bound allows, as long
// across them as the region. The region itself where its window fits, or where so little
// fits that no bars would.
BarRegion WithinBound(const BarRegion& r, double halfAcross, double marginAlong, double budget) {
    const double halfAlong = r.height / 2 + std::max(marginAlong, kMarginAlong * r.height);
    if (8 * halfAcross * halfAlong <= budget) return r;
    // The height of the part whose window (margins added) takes half the bound, a pixel less.
    const double allowed = budget / (8 * halfAcross) - 1;
    double height = allowed / (0.5 + kMarginAlong);
    if (kMarginAlong * height < marginAlong) height = 2 * (allowed - marginAlong);
    if (height < kProbeSpan) return r;
    const double ux = std::cos(r.degrees * kDegree), uy = std::sin(r.degrees * kDegree), wx = -uy, wy = ux;
    const double reach = (r.height - height) / 2;
    const double along = std::clamp((r.bars.x - r.cx) * wx + (r.bars.y - r.cy) * wy, -reach, reach);
    BarRegion part = r;
    part.cx = r.cx + along * wx;
    part.cy = r.cy + along * wy;
    part.height = height;
    return part;
}

// Reads every region of the page worth it in its window: as the page shows it and, when that
// finds nothing, at twice its size (a module of two pixels turned stands on steps of whole
// pixels); a window reaching further than kGatedHalfAlong either way only where the gate's rows
// about a probe's bars read a symbol. read(window image, window, scale) reads a window and says
// whether it found any symbol that stands; decodes(cx, cy, degrees, halfAcross, scale, how)
// whether the library reads any symbol on the gate's rows about the page point (cx, cy), made
// as `how` says.
// The windows of a page hold half its pixels at most (a page of stripes at a slant is one
// region after another), and none more than the readers' bound: of a region whose window would
// take more than half of what is left, a part is read (WithinBound); one whose windows would
// still go beyond that is passed over.
template <typename Read, typename Decodes>
void ReadRegions(const GreyPage& page, const std::vector<BarRegion>& regions, const std::vector<ZxFound>& found,
                 double marginAlong, ReadingContext& context, const Read& read, const Decodes& decodes) {
    GreyImage& image = context.scratch().angled;
    double budget = std::max(kMinWindowPixels, kWindowsPerPage * page.view.width * page.view.height);
    for (const BarRegion& whole : RegionsToRead(regions, found)) {
        context.CheckStop();
        // A symbol found in an earlier region may cover this one.
        if (Covered(found, whole)) continue;
        const double halfAcross = whole.length / 2 + std::max(kMinMarginAcross, kMarginAcross * whole.length);
        const BarRegion r = WithinBound(whole, halfAcross, marginAlong, budget);
        const double halfAlong = r.height / 2 + std::max(marginAlong, kMarginAlong * r.height);
        const double area = 4 * halfAcross * halfAlong;
        if (2 * area > budget || area > kMaxReaderPixels) continue;
        // The gate's rows cross the bars at each point a probe found them (of the region's own
        // and of regions with bars joined to it), in the direction its best probe measured: a row
        // is read on its own, and a degree off moves it along the bars by less than a gate's span.
        // Points whose rows would lie within another's span are read once. The turn is measured on
        // the bars themselves once the gate opens.
        const double ux = std::cos(r.degrees * kDegree), uy = std::sin(r.degrees * kDegree);
        const double reach = std::max(0.0, halfAlong - (kGateRows - 1) / 2.0 * kGateStep - kSmoothRows);
        const double span = (kGateRows - 1) / 2.0 * kGateStep;
        std::array<const BarProbe*, 1 + BarRegion::kMaxJoinedBars> points{&r.bars};
        std::array<double, 1 + BarRegion::kMaxJoinedBars> alongs{};
        std::size_t gates = 0;
        for (int k = -1; k < r.joinedWithBars; ++k) {
            const BarProbe& p = k < 0 ? r.bars : r.joinedBars[static_cast<std::size_t>(k)];
            const double along = std::clamp((p.x - r.cx) * -uy + (p.y - r.cy) * ux, -reach, reach);
            if (std::any_of(alongs.begin(), alongs.begin() + static_cast<std::ptrdiff_t>(gates),
                            [&](double a) { return std::abs(a - along) < span; }))
                continue;
            points[gates] = &p;
            alongs[gates++] = along;
        }
        bool gated = halfAlong > kGatedHalfAlong;
        std::optional<double> degrees;
        for (double scale : {1.0, 2.0}) {
            if (scale > 1 && area * scale * scale > std::min(budget, kMaxDoubledWindow)) break;
            if (gated) {
                bool open = false, tried = false;
                for (std::size_t k = 0; k < gates && !open; ++k) {
                    if (scale > 1 && (k > 0 || points[k]->width >= kFineElements)) continue;
                    tried = true;
                    budget -= (2 * kSmoothRows + 1) * kGateRows * 2 * halfAcross * scale;
                    const GateRows how = scale == 1 ? (k == 0 ? GateRows::Keep : GateRows::Sample)
                                         : points[k]->width * points[k]->elements < kFineRun ? GateRows::DrawOut
                                                                                            : GateRows::Sample;
                    open = decodes(r.cx - alongs[k] * uy, r.cy + alongs[k] * ux, r.degrees, halfAcross, scale, how);
                }
                if (!tried) break;
                if (!open) continue;
            }
            gated = false;
            if (!degrees) degrees = MeasureTurn(r, page.view, halfAcross, kRegionTurnSearch, image);
            budget -= area * scale * scale;
            const AngledWindow w =
                SampleRegion(r, *degrees, halfAcross, halfAlong, scale, page.view, found, image);
            ++context.scratch().regions.tally.windows;
            if (read(image, w, scale)) break;
        }
    }
}

}  // namespace

std::vector<BarRegion> FindLinearRegions(const GreyPage& page, double dpi, ReadingContext& context) {
    // A resolution unknown (0), or not a number a page has, is the one the search is made for.
    const int scale = dpi >= 2 * kLinearSearchDpi
                          ? static_cast<int>(std::min(dpi / kLinearSearchDpi, static_cast<double>(kMaxCellScale)))
                          : 1;
    return FindRegions(page, kLinearJoin, false, scale, context);
}

void ReadLinearAtAngles(const GreyPage& page, const std::vector<BarRegion>& regions, const ZXing::DecodeHints& hints,
                        const std::vector<ZxFound>& found, const std::function<void(ZxFound)>& keep,
                        ReadingContext& context) {
    std::vector<int> sums;
    std::vector<std::uint8_t> kept;
    const ZXing::DecodeHints other = OtherBinarizer(hints);
    const ZXing::DecodeHints gateHints = ZXing::DecodeHints(hints).setMinLineCount(1);
    const ZXing::DecodeHints gateOther = ZXing::DecodeHints(other).setMinLineCount(1);
    int& reads = context.scratch().regions.tally.reads;
    ReadRegions(page, regions, found, kMinMarginAlong, context,
                [&](GreyImage& image, const AngledWindow& w, double scale) {
                    SmoothDownColumns(image, static_cast<int>(kSmoothRows * scale), sums, kept);
                    // What the page's checks let stand counts (a misread of a fine symbol
                    // they turn down is read again at twice the size).
                    const std::size_t before = found.size();
                    // The other binarizer where the first finds nothing at all.
                    for (int n = 0, read = 0, binarizer = 0; n < kMaxSymbolsPerWindow && binarizer < 2; ++n) {
                        const ZXing::ImageView iv = ToImageView(image.View());
                        const ZXing::Result result = ZXing::ReadBarcode(iv, binarizer ? other : hints);
                        ++reads;
                        if (!result.isValid()) {
                            if (read > 0) break;
                            ++binarizer;
                            continue;
                        }
                        ++read;
                        Outline inWindow, onPage;
                        ZxFound f =
                            Describe(result, CornersOf(result), iv, w.toPage, Outline(), inWindow, onPage);
                        f.moduleSize /= scale;
                        f.rowsAveraged = kSmoothRows;
                        image.BlankQuad(inWindow.x.data(), inWindow.y.data(), kBlankMargin * scale);
                        keep(std::move(f));
                    }
                    return found.size() > before;
                },
                [&](double cx, double cy, double degrees, double halfAcross, double scale, GateRows how) {
                    auto& scratch = context.scratch();
                    GreyImage& rows = how == GateRows::Keep ? scratch.probeGate : scratch.gate;
                    if (how == GateRows::DrawOut)
                        DoubledAcross(scratch.probeGate, GateWidth(halfAcross, scale), rows);
                    else
                        SampleGateRows(page.view, cx, cy, degrees, halfAcross, scale, rows, scratch.angled);
                    const ZXing::ImageView iv = ToImageView(rows.View());
                    // A 1-bit page's rows, each the mean of a few, are read against the middle grey.
                    // The library's own threshold sharpens them, and the narrow elements of a
                    // Codabar symbol beside hatching or in a frame read so where the middle grey
                    // reads nothing, as in its window: about the region's own probe at the page's
                    // size, every kSharpenedRowStep-th of its rows are read so too (a region of
                    // hatching pays a part of one read more for it, not one at every point and size).
                    const ZXing::ImageView sharpened(iv.data(0, 0), iv.width(), (iv.height() - 1) / kSharpenedRowStep + 1,
                                                     iv.format(), kSharpenedRowStep * iv.rowStride());
                    for (const ZXing::DecodeHints* h : {&gateHints, &gateOther}) {
                        const bool libraryThreshold = h->binarizer() != ZXing::Binarizer::FixedThreshold;
                        if (page.bilevel && libraryThreshold && how != GateRows::Keep) continue;
                        ++reads;
                        if (ZXing::ReadBarcode(page.bilevel && libraryThreshold ? sharpened : iv, *h).isValid())
                            return true;
                    }
                    return false;
                });
}

void MeasureLinearTurn(const GreyView& page, ZxFound& found, GreyImage& scratch) {
    const Outline& o = found.outline;
    const double ax = o.x[1] - o.x[0], ay = o.y[1] - o.y[0], bx = o.x[3] - o.x[0], by = o.y[3] - o.y[0];
    BarRegion r;
    r.degrees = std::atan2(ay, ax) / kDegree;
    r.length = std::hypot(ax, ay);
    r.height = std::hypot(bx, by);
    if (OffAxis(r.degrees) < kMeasureTurnOffAxis || r.length < 4 || r.height < 4) return;
    r.cx = (o.x[0] + o.x[1] + o.x[2] + o.x[3]) / 4;
    r.cy = (o.y[0] + o.y[1] + o.y[2] + o.y[3]) / 4;
    const double degrees =
        MeasureTurn(r, page, r.length / 2 + kMinMarginAlong, kTurnSearch, scratch) * kDegree;
    // The symbol reads along the outline's top side or against it.
    const double a = found.rotationDegrees * kDegree;
    const double way = std::cos(a) * ax + std::sin(a) * ay < 0 ? -1 : 1;
    found.rotationDegrees = QuarterTurnOf(way * std::cos(degrees), way * std::sin(degrees));
}

namespace {

// Lines across a PDF417 region's bars, this many pixels apart along them (a symbol's rows are
// three modules high at least, of 2 pixels and more), are searched for the start and stop
// patterns every row of a symbol repeats: first this many lines about the point where its probe
// found bars, as far across either way as a symbol of ten columns of codewords reaches from its
// one end (this many modules); where they find patterns that run on past those lines, then the
// region's whole height across the patterns found.
constexpr int kScoutStep = 3;
constexpr int kScoutLines = 32;
constexpr double kScoutModules = 240;
// A PDF417 symbol's elements average 17 modules to 8 elements.
constexpr double kPdf417ElementModules = 17.0 / 8;
// Columns of patterns this many modules apart or more hold a symbol's start and stop
// patterns (17 modules each) with a row indicator and codewords between them.
constexpr double kMinColumnsApart = 40;
// Modules of paper read around a symbol both of whose sides are found: its quiet zone is two.
constexpr double kQuietModules = 4;

// Lines across the bars turned `degrees`, about the page point (cx, cy): from `across0` to
// `across1` pixels across and `along0` to `along1` along, kScoutStep apart, and the columns
// of patterns they hold; the columns' boxes are turned back to pixels across and along from
// that point.
std::vector<Pdf417Column> ScoutColumns(const GreyView& page, double cx, double cy, double degrees, double across0,
                                       double across1, double along0, double along1, GreyImage& lines) {
    const double ux = std::cos(degrees * kDegree), uy = std::sin(degrees * kDegree), wx = -uy, wy = ux;
    const ViewToPage toPage{ux, wx * kScoutStep, cx + across0 * ux + along0 * wx,
                            uy, wy * kScoutStep, cy + across0 * uy + along0 * wy};
    lines.AssignMapped(page, toPage, std::max(1, static_cast<int>(std::ceil(across1 - across0))),
                       std::max(1, static_cast<int>(std::ceil((along1 - along0) / kScoutStep))));
    std::vector<Pdf417Column> columns = Pdf417Columns(lines.View(), kScoutStep);
    for (Pdf417Column& c : columns) {
        const int dx = static_cast<int>(std::floor(across0)), dy = static_cast<int>(std::floor(along0));
        c.box = {c.box.x0 + dx, c.box.y0 + dy, c.box.x1 + dx, c.box.y1 + kScoutStep - 1 + dy};
    }
    return columns;
}

// Where a PDF417 symbol may lie, and the paper read around it: across and along the span, a
// region turned as the lines looked along are.
struct Pdf417Span {
    BarRegion span;
    double marginAcross = 0, marginAlong = 0;
    bool bothSides = true;  // whether its start and stop patterns were both found
};

// Where a PDF417 symbol may lie about a region whose bars run across `degrees`: the span of
// the columns of start and stop patterns found about its probe's bars (ScoutColumns), with its
// quiet zone and a few modules around it; of a symbol whose one side is found, the span
// joined with the region and paper around it as around the region. None where no line holds
// such a pattern (a hatch, text, a picture: no symbol's rows are there).
std::optional<Pdf417Span> FindPdf417Span(const BarRegion& r, double degrees, double halfAlong, const GreyView& page,
                                    GreyImage& lines) {
    const double ux = std::cos(degrees * kDegree), uy = std::sin(degrees * kDegree), wx = -uy, wy = ux;
    const double reach = kScoutModules * std::max(1.5, r.bars.width / kPdf417ElementModules);
    // The probe's point across and along from the region's middle.
    const double pa = (r.bars.x - r.cx) * ux + (r.bars.y - r.cy) * uy;
    const double pb = std::clamp((r.bars.x - r.cx) * wx + (r.bars.y - r.cy) * wy, -halfAlong, halfAlong);
    const double half = kScoutLines * kScoutStep / 2.0;
    const double b0 = std::max(-halfAlong, pb - half), b1 = std::min(halfAlong, pb + half);
    std::vector<Pdf417Column> columns = ScoutColumns(page, r.cx, r.cy, degrees, pa - reach, pa + reach, b0, b1, lines);
    if (columns.empty()) return std::nullopt;
    const auto span = [&](double& x0, double& x1, double& y0, double& y1, double& module) {
        x0 = y0 = 1e9, x1 = y1 = -1e9, module = 0;
        for (const Pdf417Column& c : columns) {
            x0 = std::min<double>(x0, c.box.x0), x1 = std::max<double>(x1, c.box.x1 + 1);
            y0 = std::min<double>(y0, c.box.y0), y1 = std::max<double>(y1, c.box.y1 + 1);
            module = std::max(module, c.module);
        }
    };
    double x0, x1, y0, y1, module;
    span(x0, x1, y0, y1, module);
    // Patterns that run on past the lines looked along: the region's whole height across them.
    if ((y0 <= b0 + kScoutStep && b0 > -halfAlong) || (y1 >= b1 - kScoutStep && b1 < halfAlong)) {
        columns = ScoutColumns(page, r.cx, r.cy, degrees, x0 - kMinMarginAcross, x1 + kMinMarginAcross, -halfAlong,
                               halfAlong, lines);
        if (columns.empty()) return std::nullopt;
        span(x0, x1, y0, y1, module);
    }
    Pdf417Span found;
    found.marginAcross = found.marginAlong = std::max(kMinMarginAcross, kQuietModules * module);
    // One side of a symbol: its codewords lie beside it, one way or the other, where the
    // region's cells are.
    if (x1 - x0 < (kMinColumnsApart + 17) * module) {
        x0 = std::min(x0, -r.length / 2), x1 = std::max(x1, r.length / 2);
        y0 = std::min(y0, -r.height / 2), y1 = std::max(y1, r.height / 2);
        found.marginAcross = std::max(kMinMarginAcross, kMarginAcross * (x1 - x0));
        found.marginAlong = std::max(kMinMarginAcross, kMarginAlong * (y1 - y0));
        found.bothSides = false;
    }
    BarRegion& out = found.span;
    out = r;
    out.degrees = degrees;
    out.cx = r.cx + (x0 + x1) / 2 * ux + (y0 + y1) / 2 * wx;
    out.cy = r.cy + (x0 + x1) / 2 * uy + (y0 + y1) / 2 * wy;
    out.length = x1 - x0;
    out.height = y1 - y0;
    return found;
}

}  // namespace

// Each region is first searched for a symbol's start and stop patterns (FindPdf417Span); a window
// about the patterns found and the region is read with the page's threshold and the library's
// own and, when neither finds a symbol, at twice its size. The windows of a page hold half its
// pixels at most, as for 1-D symbols.
void ReadPdf417AtAngles(const GreyPage& page, std::vector<ZxFound>& out, ReadingContext& context,
                        const std::vector<Pdf417Slant>& slanted) {
    const ZXing::DecodeHints hints = MatrixHints(page, ZXing::BarcodeFormat::PDF417, false);
    const ZXing::DecodeHints other = OtherBinarizer(hints);
    auto& tally = context.scratch().regions.tally;
    GreyImage& image = context.scratch().angled;
    double budget = std::max(kMinWindowPixels, kWindowsPerPage * page.view.width * page.view.height);
    // The leaning columns first (each a symbol's start or stop patterns), as regions of bars
    // found there, whose turn is searched as far as a symbol's read at a slant (their lean
    // gives it coarsely), as many as the regions read at most; then the regions the probes found.
    std::vector<BarRegion> regions;
    const std::size_t leaning = std::min(slanted.size(), static_cast<std::size_t>(kMaxRegions));
    for (const Pdf417Slant& s : std::span(slanted).first(leaning)) {
        BarRegion r;
        r.cx = s.cx, r.cy = s.cy, r.degrees = s.degrees, r.length = s.width, r.height = s.height;
        r.bars.x = s.cx, r.bars.y = s.cy, r.bars.width = s.module * kPdf417ElementModules;
        r.bars.degrees = s.degrees, r.bars.startOrStop = true;
        regions.push_back(r);
    }
    for (const BarRegion& r : RegionsToRead(FindRegions(page, kPdf417Join, true, 1, context), out)) regions.push_back(r);
    for (std::size_t i = 0; i < regions.size(); ++i) {
        const BarRegion& r = regions[i];
        context.CheckStop();
        // A symbol found in an earlier region may cover this one.
        if (Covered(out, r)) continue;
        // A symbol's rows need their quiet zone above and below as much as across.
        const double halfAlong = r.height / 2 + std::max(kMinMarginAcross, kMarginAlong * r.height);
        // The patterns are looked for across the bars as the probe found them (a start pattern
        // is short: a degree or two off, it stays on a line); the turn that counts is measured
        // on the span found, the symbol's own (the region may be text beside it).
        const std::optional<Pdf417Span> found = FindPdf417Span(r, r.degrees, halfAlong, page.view, image);
        if (!found) continue;
        const BarRegion& place = found->span;
        const double spanDegrees = MeasureTurn(place, page.view, place.length / 2 + kMinMarginAcross,
                                               i < leaning ? kTurnSearch : kRegionTurnSearch, image);
        const double spanAcross = place.length / 2 + found->marginAcross;
        const double spanAlong = place.height / 2 + found->marginAlong;
        // A symbol both of whose sides were found may take what is left of the bound; any other
        // window half of it, as a 1-D symbol's.
        const double area = 4 * spanAcross * spanAlong;
        if ((found->bothSides ? 1 : 2) * area > budget || area > kMaxReaderPixels) continue;
        for (double scale : {1.0, 2.0}) {
            if (scale > 1 && area * scale * scale > std::min(budget, kMaxDoubledWindow)) break;
            budget -= area * scale * scale;
            const AngledWindow w =
                SampleRegion(place, spanDegrees, spanAcross, spanAlong, scale, page.view, out, image);
            ++tally.windows;
            const std::size_t before = out.size();
            for (const ZXing::DecodeHints* h : {&hints, &other}) {
                ReadMatrixView(image.View(), *h, w.toPage, out, static_cast<int>(scale));
                ++tally.reads;
                if (out.size() > before) break;
            }
            if (out.size() > before) break;
        }
    }
}

}  // namespace sv::vx

#include "platform/vexilon/barcodes/LinearChecks.h"

#include "platform/vexilon/barcodes/BarProbes.h"
#include "platform/vexilon/barcodes/ReaderGeometry.h"
#include "platform/vexilon/barcodes/ZxResults.h"

#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace sv::vx {

namespace {

// Modules beyond either end of a symbol's bars that must hold no bars: a piece read out of a
// longer symbol has the rest of its bars right there (the quiet zones of the 1-D
// symbologies are 7 to 10 modules wide; things printed beside a symbol may come closer).
constexpr double kQuietModules = 6;
constexpr double kMinQuiet = 4;
// Those bars are looked for this far each way along the bars from where the line read on
// leaves the symbol (in a photo a symbol's ends need not be parallel).
constexpr double kSpreadModules = 2;
constexpr double kMinSpread = 3;
// Paper taken beyond either end of a checking line, in modules: the decoder wants the quiet
// zones. The two lines next to the row read on reach further, in lengths of the symbol: a
// line across a piece of a longer symbol reaches the rest of it.
constexpr double kLineMarginModules = 12;
constexpr double kLongLineMarginLengths = 1.5;
// A checking line is the mean of the rows of a band along the bars: one row, or when that
// reads nothing a wider band (noise of single rows averages out), never reaching the row
// read on. Lines are taken ever further from that row on both sides, a step apart, over the
// bars' length but for its ends, until enough read the symbol's value.
constexpr int kBandRows[] = {1, 3, 9};
constexpr int kWidestBand = kBandRows[std::size(kBandRows) - 1];
constexpr double kMinApart = 2;
constexpr int kLineSteps = 24;
constexpr double kEndFraction = 0.05;
constexpr int kEnoughAgree = 3;
// Modules narrower than this (pixels) are read on lines at twice the page's size.
constexpr double kFineModule = 3;
// Rows the library read a symbol on, where they are rows of the page (it checks a read on
// the rows next to it).
constexpr int kReadRows = 2;

// The symbol's outline in its own terms: its corner, the unit vectors across its bars (u)
// and along them (w), and its length and height.
struct Frame {
    double x0, y0, ux, uy, wx, wy, length, height;
    // How far along the bars (0 at the top, 1 at the bottom) the point lies.
    double Along(double x, double y) const { return ((x - x0) * wx + (y - y0) * wy) / height; }
    double Across(double x, double y) const { return (x - x0) * ux + (y - y0) * uy; }
};

// How far along the bars (0 at the top, 1 at the bottom) the line read on leaves the symbol
// at its first end (that of the outline's first and fourth corners) and at its other end.
std::array<double, 2> Leaves(const ZxFound& found, const Frame& f) {
    const Outline& r = found.read;
    std::array<double, 2> leaves{f.Along((r.x[0] + r.x[3]) / 2, (r.y[0] + r.y[3]) / 2),
                                 f.Along((r.x[1] + r.x[2]) / 2, (r.y[1] + r.y[2]) / 2)};
    if (f.Across(r.x[1], r.y[1]) < f.Across(r.x[0], r.y[0]))
        std::swap(leaves[0], leaves[1]);  // read the other way
    return leaves;
}

// The page as the symbol's bars are told from its paper.
StridedView CheckedView(const GreyView& page, bool bilevel, const ZxFound& found) {
    StridedView v{page.data, page.width, page.height, 1, page.stride};
    return bilevel ? v : WithLocalDarkLevel(v, found.outline);
}

// Whether bars stand beyond either end of the symbol, in line with its own, near where the
// line read on leaves it.
bool BarsAfterEnds(const GreyView& page, bool bilevel, const ZxFound& found, const Frame& f, double module) {
    const double spread = std::min(1.0 / 3, std::max(kMinSpread, kSpreadModules * module) / f.height);
    return BarsBeyondEnds(CheckedView(page, bilevel, found), found.outline, std::max(kMinQuiet, kQuietModules * module),
                          Leaves(found, f), spread);
}

// The line a value was read on, across the symbol's bars as a probe finds them on the page
// (the outline of a value read on a line that crossed the bars at a slant lies along that
// line, not across the bars): its middle, the direction across the bars and, from the middle
// that way, where its two ends lie. The direction is the one a probe finds bars in, from the
// outline's and from turns of it a third of a quarter turn apart; the outline's where none
// finds bars.
constexpr double kDirectionTries[] = {0, 30, -30, 60, -60, 90};
constexpr int kMinProbeElements = 6;

struct LineAcrossBars {
    double cx, cy, ux, uy, a0, a1;
    double barWidth;  // pixels an element of the bars found, on average (0: none found)
};

LineAcrossBars AcrossBars(const GreyView& page, const StridedView& v, const ZxFound& found) {
    const Outline& r = found.read;
    const double x0 = (r.x[0] + r.x[3]) / 2, y0 = (r.y[0] + r.y[3]) / 2;
    const double x1 = (r.x[1] + r.x[2]) / 2, y1 = (r.y[1] + r.y[2]) / 2;
    const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    const Outline& o = found.outline;
    const double outlineDegrees = std::atan2(o.y[1] - o.y[0], o.x[1] - o.x[0]) * 180 / std::numbers::pi;
    BarProbeScratch scratch;
    BarProbe best;
    best.degrees = outlineDegrees;
    for (double turn : kDirectionTries) {
        const BarProbe p =
            ProbeBars(page, v.darkBelow, cx, cy, outlineDegrees + turn, kMinProbeElements, true, scratch);
        if (p.elements > best.elements) best = p;
        if (best.elements >= kMinProbeElements) break;
    }
    const double ux = std::cos(best.degrees * std::numbers::pi / 180), uy = std::sin(best.degrees * std::numbers::pi / 180);
    double a0 = (x0 - cx) * ux + (y0 - cy) * uy, a1 = (x1 - cx) * ux + (y1 - cy) * uy;
    if (a0 > a1) std::swap(a0, a1);
    return {cx, cy, ux, uy, a0, a1, best.elements > 0 ? best.width : 0};
}

// A UPC-E or an EAN-8 is the whole of a symbol only with paper beyond the outer bar of each of
// its guards: the left half of an EAN-13 whose first digit is 1 to 9 has the bars of a UPC-E
// of number system 1, the centre guard and the bar after it those of a UPC-E's end guard, and
// a line crossing the bars at a slant can leave them there, through their bottom or top, so
// that the library sees a quiet zone; so can one across the middle of a UPC-A, which has the
// bars of an EAN-8 wherever its tenth digit is the check digit of the seven before. Across the
// bars the rest of the longer symbol follows: an element of its digits is a space of 4 modules
// at most, then comes a bar. The quiet zones of these symbols are 7 modules and more (the
// library takes 6 on the line it reads).
constexpr double kGuardQuietModules = 5;
// Lines across the bars, this far apart along them (modules, pixels at least) about the middle
// of the line read on: most of them must find the paper.
constexpr double kGuardLinesApart = 2;
constexpr double kMinGuardLinesApart = 3;
// How far either way of the end a line looks for the outer bar of a guard, and how wide that
// bar may be (modules): an end placed by a bar's slant measured on the middle line may lie a
// little off that bar on other lines.
constexpr double kGuardSearchModules = 1.5;
constexpr double kGuardBarModules = 2.5;
// A bar beyond a guard is this wide at least (modules).
constexpr double kGuardNextBarModules = 0.5;

const ZXing::BarcodeFormats kGtinFamily = ZXing::BarcodeFormat::EAN13 | ZXing::BarcodeFormat::UPCA |
                                          ZXing::BarcodeFormat::EAN8 | ZXing::BarcodeFormat::UPCE;

bool IsShortGtin(ZXing::BarcodeFormat format) {
    return format == ZXing::BarcodeFormat::UPCE || format == ZXing::BarcodeFormat::EAN8;
}

// The lines are taken across the bars as a probe finds them (AcrossBars): a symbol read on a
// page's row or column at a slant has an outline along that row or column.
bool GuardWithoutQuietZone(const GreyView& page, bool bilevel, const ZxFound& found, double module) {
    const StridedView v = CheckedView(page, bilevel, found);
    const LineAcrossBars l = AcrossBars(page, v, found);
    const double apart = std::max(kMinGuardLinesApart, kGuardLinesApart * module);
    for (int side = 0; side < 2; ++side) {
        int without = 0;
        for (int k = -1; k <= 1; ++k) {
            // The end on this line, and the way out of the symbol.
            const double end = side ? l.a1 : l.a0;
            const double ex = l.cx - k * apart * l.uy + end * l.ux, ey = l.cy + k * apart * l.ux + end * l.uy;
            const double dx = side ? l.ux : -l.ux, dy = side ? l.uy : -l.uy;
            auto dark = [&](double s) { return v.Dark(ex + s * dx, ey + s * dy); };
            // The guard's outer bar: the outermost bar near the end (an end placed a module
            // inside it leaves the guard's inner bar nearer).
            const double reach = kGuardSearchModules * module;
            double s = reach;
            while (s >= -reach && !dark(s)) s -= 0.5;
            if (s < -reach) continue;  // no bar there: this line tells nothing
            const double barEnd = s;
            while (barEnd - s <= kGuardBarModules * module && dark(s)) s -= 0.5;
            if (barEnd - s > kGuardBarModules * module) continue;
            // The paper beyond it, up to a bar: dark for half a module at least (a speck of dust
            // or of a scanner's noise is no bar).
            const double paperStart = barEnd + 0.5, bar = std::max(1.0, kGuardNextBarModules * module);
            bool barBeyond = false;
            for (s = paperStart; !barBeyond && s - paperStart < kGuardQuietModules * module; s += 0.5) {
                double t = s;
                while (t - s < bar && dark(t)) t += 0.5;
                barBeyond = t - s >= bar;
                s = std::max(s, t - 0.5);
            }
            without += barBeyond;
        }
        if (without >= 2) return true;
    }
    return false;
}

// Whether the symbology, read with these hints, carries no check digit: a piece of one of its
// symbols reads as a value of its own.
bool WithoutCheckDigit(const ZxFound& found, const ZXing::DecodeHints& hints) {
    switch (found.format) {
        case ZXing::BarcodeFormat::ITF: return !hints.validateITFCheckSum();
        case ZXing::BarcodeFormat::Code39: return !hints.validateCode39CheckSum();
        case ZXing::BarcodeFormat::Codabar: return true;
        default: return false;
    }
}

// A value without a check digit covers its symbol's bars from quiet zone to quiet zone: the
// bars end at either end of the line read (but for a stop pattern that line may have stopped
// short of), in line with the bars along their own direction measured on the page (the
// outline of a value read on a line that crossed the bars at a slant may lie along that
// line; AcrossBars).
// Beyond an end of a piece, bars go on with paper between them narrower than the gap
// (modules; wider than any element of these symbologies) for this far at least (more than
// a stop pattern), looked for this far at most.
constexpr double kGapModules = 5;
constexpr double kBeyondModules = 8;
constexpr double kFarthestModules = 40;
// Lines in line with the bars this many pixels apart along them, about the middle of the line
// read: most must reach bars that far for a piece.
constexpr double kPieceLinesApart = 12;

bool BarsPastTheLineRead(const GreyView& page, bool bilevel, const ZxFound& found, double module) {
    const StridedView v = CheckedView(page, bilevel, found);
    const auto [cx, cy, ux, uy, a0, a1, barWidth] = AcrossBars(page, v, found);
    // A module measured across a slant can come out short; these symbologies' elements are
    // two modules wide on average, near enough.
    module = std::max(module, barWidth / 2);
    for (int side = 0; side < 2; ++side) {
        const double end = side ? a1 : -a0, way = side ? 1 : -1;
        int withBars = 0;
        for (int k = -1; k <= 1; ++k) {
            const double bx = cx - k * kPieceLinesApart * uy, by = cy + k * kPieceLinesApart * ux;
            // From half a module inside the end outwards, while the paper between bars is
            // narrower than the gap: how far bars reach beyond the end.
            double lastDark = end, paper = 0;
            for (double t = end - module / 2; t <= end + kFarthestModules * module && paper < kGapModules * module;
                 t += 0.5) {
                const bool dark = v.Dark(bx + way * t * ux, by + way * t * uy);
                paper = dark ? 0 : paper + 0.5;
                if (dark) lastDark = t;
            }
            withBars += lastDark - end >= kBeyondModules * module;
        }
        if (withBars >= 2) return true;
    }
    return false;
}

// What the lines across a symbol's bars read.
struct LineVotes {
    int agree = 0;   // its value
    int longer = 0;  // a longer value over it and beyond
    std::map<std::string, int> others;
    int MostForAnother() const {
        int most = 0;
        for (const auto& [text, lines] : others) most = std::max(most, lines);
        return most;
    }
};

// The margin of the lines next to the row read on, the longest.
double LongMargin(double length, double module) {
    return std::max(kLineMarginModules * module, kLongLineMarginLengths * length);
}

}  // namespace

ViewBox CheckedArea(const ZxFound& found) {
    // The outline carried on across the bars as far as the longest lines reach, and along
    // them by the widest band.
    const Outline& o = found.outline;
    const double ax = o.x[1] - o.x[0], ay = o.y[1] - o.y[0], bx = o.x[3] - o.x[0], by = o.y[3] - o.y[0];
    const double length = std::hypot(ax, ay), height = std::hypot(bx, by);
    if (length < 1 || height < 1) return o.Bounds();
    const double module = std::max(1.0, found.moduleSize);
    const double across = (std::max(LongMargin(length, module), kQuietModules * module) + 1) / length;
    const double along = (kWidestBand + 1.0) / height;
    Outline reach;
    for (int i = 0; i < 4; ++i) {
        const double u = i == 1 || i == 2 ? across : -across, w = i >= 2 ? along : -along;
        reach.x[i] = o.x[i] + u * ax + w * bx;
        reach.y[i] = o.y[i] + u * ay + w * by;
    }
    return reach.Bounds();
}

LinearCheck CheckLinear(const GreyView& page, bool bilevel, const ZxFound& found,
                        const ZXing::DecodeHints& hints, GreyImage& line) {
    const Outline& o = found.outline;
    const double ax = o.x[1] - o.x[0], ay = o.y[1] - o.y[0], bx = o.x[3] - o.x[0], by = o.y[3] - o.y[0];
    const double length = std::hypot(ax, ay), height = std::hypot(bx, by);
    // Bars measured on the page where the value was read reach across a point or along a line
    // only where there are none to measure: a column running along a steep symbol's bars crosses
    // the steps of their edges on the pixel grid, and the library can make a value of those.
    if (length < 4 || height < 2) return LinearCheck::Unconfirmed;
    const Frame f{o.x[0], o.y[0], ax / length, ay / length, bx / height, by / height, length, height};
    const double module = std::max(1.0, found.moduleSize);
    if (BarsAfterEnds(page, bilevel, found, f, module)) return LinearCheck::Piece;
    if (IsShortGtin(found.format) && GuardWithoutQuietZone(page, bilevel, found, module))
        return LinearCheck::Piece;
    if (WithoutCheckDigit(found, hints) && BarsPastTheLineRead(page, bilevel, found, module))
        return LinearCheck::Piece;

    const Outline& r = found.read;
    const double readAt =
        f.Along((r.x[0] + r.x[1] + r.x[2] + r.x[3]) / 4, (r.y[0] + r.y[1] + r.y[2] + r.y[3]) / 4);
    const double shortMargin = kLineMarginModules * module;
    const double longMargin = LongMargin(length, module);
    ZXing::DecodeHints h = hints;
    // The lines across a UPC-E or an EAN-8 read the longer symbols of its family too: one that
    // holds it is read on them whole.
    h.setFormats(IsShortGtin(found.format) ? ZXing::BarcodeFormats(found.format) | kGtinFamily
                                           : ZXing::BarcodeFormats(found.format))
        .setMinLineCount(1)
        .setMaxNumberOfSymbols(1)
        .setBinarizer(ZXing::Binarizer::LocalAverage);
    // A line the library's histogram cannot threshold (soft narrow elements of a blurred scan
    // lie between the levels of the wide ones) is read against the page's threshold, as the
    // windows the symbol was read in are.
    const ZXing::DecodeHints fixed = ZXing::DecodeHints(h).setBinarizer(ZXing::Binarizer::FixedThreshold);
    const double scale = module < kFineModule ? 2 : 1;
    GreyImage row;
    std::vector<std::uint8_t> rows;
    LineVotes votes;
    // Reads the line d pixels along the bars from the row read on; false when it lies past
    // the bars' far end that way. A line short of their near end (the row read on lies within
    // the end of the bars kept out) is skipped: lines further on reach them.
    auto readLine = [&](double d, double margin) {
        const double t = readAt + d / height;
        if (t < kEndFraction || t > 1 - kEndFraction) return d > 0 ? t < kEndFraction : t > 1 - kEndFraction;
        // The band of rows around the line, along the symbol from `margin` before its start,
        // interpolated from the page's pixels (fine modules at twice their size).
        // Rows are sampled as the bands need them.
        const int n = static_cast<int>(std::ceil((length + 2 * margin) * scale));
        const double sx = o.x[0] + t * bx - margin * f.ux - kWidestBand / 2.0 * f.wx;
        const double sy = o.y[0] + t * by - margin * f.uy - kWidestBand / 2.0 * f.wy;
        rows.resize(static_cast<std::size_t>(n) * kWidestBand);
        std::array<bool, kWidestBand> sampled{};
        line.width = n;
        line.height = 1;
        line.pixels.resize(static_cast<std::size_t>(n));
        ZXing::Result read;
        for (int band : kBandRows) {
            if (band / 2 >= std::abs(d)) break;
            const int k0 = (kWidestBand - band) / 2;
            for (int k = k0; k < k0 + band; ++k) {
                if (sampled[k]) continue;
                row.AssignMapped(
                    page, ViewToPage{f.ux / scale, f.wx, sx + k * f.wx, f.uy / scale, f.wy, sy + k * f.wy}, n,
                    1);
                std::copy(row.pixels.begin(), row.pixels.end(),
                          rows.begin() + static_cast<std::ptrdiff_t>(k) * n);
                sampled[k] = true;
            }
            // The mean by a multiply: exact for sums of up to nine pixels.
            const int inverse = (1 << 16) / band + 1;
            for (int i = 0; i < n; ++i) {
                int sum = 0;
                for (int k = k0; k < k0 + band; ++k) sum += rows[static_cast<std::size_t>(k) * n + i];
                line.pixels[i] = static_cast<std::uint8_t>((sum * inverse) >> 16);
            }
            read = ZXing::ReadBarcode(ToImageView(line.View()), h);
            if (read.isValid()) break;
            read = ZXing::ReadBarcode(ToImageView(line.View()), fixed);
            if (read.isValid()) break;
        }
        if (!read.isValid()) return true;
        // Where the symbol lies on the line, and the value read: only a value over it counts.
        const double first = margin * scale, last = first + length * scale, m = module * scale;
        const int r0 = std::min(read.position()[0].x, read.position()[1].x);
        const int r1 = std::max(read.position()[0].x, read.position()[1].x);
        if (r1 < first + m || r0 > last - m) return true;
        // A longer value over it and beyond: one holding its own, or a symbol of another
        // format whose bars reach past its ends.
        const bool over = r0 <= first + 2 * m && r1 >= last - 2 * m;
        if (read.format() == found.format && read.text() == found.text)
            ++votes.agree;
        else if (over && (read.text().find(found.text) != std::string::npos ||
                          (read.format() != found.format && r1 - r0 > last - first + 4 * m)))
            ++votes.longer;
        else
            ++votes.others[read.text()];
        return true;
    };
    const double step = std::max(1.0, height / kLineSteps);
    bool nextToRead = true;
    for (double d = kMinApart + found.rowsAveraged; votes.agree < kEnoughAgree && votes.longer == 0;
         d += step, nextToRead = false) {
        const double margin = nextToRead ? longMargin : shortMargin;
        const bool below = readLine(d, margin);
        if (votes.agree >= kEnoughAgree || votes.longer > 0) break;
        if (!readLine(-d, margin) && !below) break;
    }
    if (votes.longer > 0) return LinearCheck::Piece;
    const int forIt = votes.agree + (found.rowsAveraged > 0 ? 0 : kReadRows);
    if (forIt == 0) return LinearCheck::Unconfirmed;
    return votes.MostForAnother() >= forIt ? LinearCheck::Contradicted : LinearCheck::Stands;
}

}  // namespace sv::vx

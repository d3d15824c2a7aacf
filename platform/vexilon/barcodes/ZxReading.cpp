#include "platform/vexilon/barcodes/ZxReading.h"

#include "platform/vexilon/barcodes/ZxResults.h"
#include "platform/vexilon/barcodes/LinearChecks.h"
#include "platform/vexilon/barcodes/ZxAngles.h"

#include "platform/vexilon/barcodes/ReaderGeometry.h"
#include "platform/vexilon/barcodes/Pdf417Candidates.h"
#include "platform/vexilon/barcodes/DataMatrixCandidates.h"
#include "platform/vexilon/barcodes/TurnedView.h"
#include "platform/vexilon/VxError.h"

#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>

namespace sv::vx {

namespace {

// Most symbols a single reader takes from one view: a guard against endless re-reads.
constexpr int kMaxSymbolsPerView = 64;

// What becomes of a symbol a read found: it is kept when it stands as read.
using KeepSymbol = std::function<void(ZxFound)>;

// Reads one view symbol by symbol; blank(view outline, page outline) removes a symbol
// before the next read and may change the pixels the view shows.
void ReadViewLinear(const std::function<ZXing::ImageView()>& view, const ViewToPage& toPage,
                    const std::function<void(const Outline&, const Outline&)>& blank, const ZXing::DecodeHints& hints,
                    const ReadingContext& context, const KeepSymbol& keep) {
    for (int n = 0; n < kMaxSymbolsPerView; ++n) {
        context.CheckStop();
        const ZXing::ImageView iv = view();
        const ZXing::Result r = ZXing::ReadBarcode(iv, hints);
        if (!r.isValid()) return;
        Outline o, onPage;
        ZxFound f = Describe(r, CornersOf(r), iv, toPage, Outline(), o, onPage);
        blank(o, onPage);
        keep(std::move(f));
    }
}

// The rows of a view the library reads when it looks for one symbol in the whole of it:
// every step-th row, through the middle row.
struct LibraryRows {
    int first = 0, step = 1, count = 0;
    explicit LibraryRows(int height)
        : first(0), step(std::max(1, height / 256)), count(0) {
        first = height / 2 % step;
        count = height > first ? (height - 1 - first) / step + 1 : 0;
    }
};

// Most first sights of a symbol one turned view is searched for (each costs a read of the
// sampled rows): a guard against a page of text that looks like bars row after row.
constexpr int kMaxSightsPerView = 4 * kMaxSymbolsPerView;

// A first sight of a symbol: the library's reading of one sampled row, and where it lies
// in the turned view (its columns, its row).
struct Sight {
    ZXing::Result result;
    ViewBox at;
};

// The same symbol seen on two rows: same format and text, overlapping columns.
bool SameSight(const Sight& a, const Sight& b) {
    return a.result.format() == b.result.format() && a.result.text() == b.result.text() && a.at.x0 <= b.at.x1 &&
           b.at.x0 <= a.at.x1;
}

// Sampled lines of one band.
constexpr int kLinesPerBand = 32;
// White columns kept beside the page in a band: a symbol at the page's edge keeps a quiet zone.
constexpr int kBandMargin = 16;



// Reads a turned view of the page symbol by symbol without making the whole view. The
// library reads the rows it would read of the whole view (sampled from the page) for a
// first sight of a symbol; the rows next to a sight confirm it as the library's own check
// rows would (or a second sight of it on another row does), and only the neighbourhood of
// a confirmed symbol is turned, to measure it. page() is the page with the symbols found
// so far blanked; blankPage(outline on the page) blanks one more.
void ReadTurnedLinear(const TurnedView& tv, const std::function<GreyView()>& page,
                      const std::function<void(const Outline&)>& blankPage, const ZXing::DecodeHints& hints,
                      ReadingContext& context, const KeepSymbol& keep) {
    ReadingContext::Scratch& scratch = context.scratch();
    std::vector<LineBand>& bands = scratch.lineBands;
    const LibraryRows rows(tv.height);
    const int bandCount = (rows.count + kLinesPerBand - 1) / kLinesPerBand;
    if (static_cast<int>(bands.size()) < bandCount) bands.resize(static_cast<std::size_t>(bandCount));
    // Each band's columns: those where its lines show the page, with a margin.
    long long pixels = 0;
    for (int b = 0; b < bandCount; ++b) {
        LineBand& band = bands[static_cast<std::size_t>(b)];
        band.firstLine = b * kLinesPerBand;
        band.lines = std::min(kLinesPerBand, rows.count - band.firstLine);
        int x0 = tv.width, x1 = 0;
        for (int i = 0; i < band.lines; ++i) {
            int first = 0, last = 0;
            tv.PageColumns(rows.first + (band.firstLine + i) * rows.step, first, last);
            if (first < last) x0 = std::min(x0, first), x1 = std::max(x1, last);
        }
        band.x0 = std::max(0, x0 - kBandMargin);
        band.x1 = std::max(band.x0 + 1, std::min(tv.width, x1 + kBandMargin));
        pixels += static_cast<long long>(band.x1 - band.x0) * band.lines;
    }
    if (pixels > kMaxReaderPixels)
        RaiseVxError("Barcode reading: the sampled rows of the turned page (" + std::to_string(pixels) +
                     " pixels) are too large to read");
    context.CheckReadingMemoryBeside(pixels);
    std::vector<TurnedView::RowToSample> lines;
    auto sampleLines = [&] {
        lines.clear();
        for (int b = 0; b < bandCount; ++b) {
            LineBand& band = bands[static_cast<std::size_t>(b)];
            band.image.pixels.resize(static_cast<std::size_t>(band.x1 - band.x0) * band.lines);
            band.image.width = band.x1 - band.x0;
            band.image.height = band.lines;
            for (int i = 0; i < band.lines; ++i)
                lines.push_back({rows.first + (band.firstLine + i) * rows.step, band.x0, band.x1, band.image.Row(i)});
        }
        tv.SampleRows(page(), lines);
    };
    sampleLines();
    ZXing::DecodeHints sightHints = hints;
    sightHints.setMinLineCount(1);
    // The next sight in the bands, from the middle band out as the library reads a view.
    auto nextSight = [&](Sight& sight, LineBand*& in) {
        for (int k = 0; k < bandCount; ++k) {
            const int b = bandCount / 2 + (k % 2 ? -(k + 1) / 2 : k / 2);
            if (b < 0 || b >= bandCount) continue;
            LineBand& band = bands[static_cast<std::size_t>(b)];
            const ZXing::ImageView iv = ToImageView(band.image.View());
            ZXing::Result r = ZXing::ReadBarcode(iv, sightHints);
            if (!r.isValid()) continue;
            const ViewBox box = BoxOf(CornersOf(r), iv);
            const int row = rows.first + (band.firstLine + box.y0) * rows.step;
            sight = {std::move(r), {box.x0 + band.x0, row, box.x1 + band.x0, row}};
            in = &band;
            return true;
        }
        return false;
    };
    std::vector<Sight> unconfirmed;
    int found = 0;
    for (int n = 0; n < kMaxSightsPerView && found < kMaxSymbolsPerView; ++n) {
        context.CheckStop();
        Sight sight;
        LineBand* band = nullptr;
        if (!nextSight(sight, band)) return;
        const ViewBox& seen = sight.at;
        const int row = seen.y0;
        // The rows next to the sight, as the library checks them.
        const int c0 = std::max(0, row - 2), c1 = std::min(tv.height, row + 3);
        tv.SampleWindow(page(), 0, c0, tv.width, c1, scratch.checkRows);
        ZXing::Result r = ZXing::ReadBarcode(ToImageView(scratch.checkRows.View()), hints);
        Outline corners;
        if (r.isValid()) {
            corners = CornersOf(r);
            for (double& y : corners.y) y += c0;
        } else {
            const auto again = std::find_if(unconfirmed.begin(), unconfirmed.end(),
                                            [&](const Sight& u) { return SameSight(u, sight); });
            if (again == unconfirmed.end()) {
                // Not a symbol (yet): the library is kept from seeing it on this row again.
                std::uint8_t* line = band->image.Row((row - rows.first) / rows.step - band->firstLine);
                for (int x = seen.x0; x <= seen.x1; ++x) line[x - band->x0] = 255;
                unconfirmed.push_back(std::move(sight));
                continue;
            }
            // Seen on two rows: the rows between them are the symbol's.
            const ViewBox& first = again->at;
            r = sight.result;
            corners = Outline::Of({std::min(first.x0, seen.x0), std::min(first.y0, row), std::max(first.x1, seen.x1),
                                   std::max(first.y0, row)});
            unconfirmed.erase(again);
        }
        int wx = 0, wy = 0;
        Outline inWindow, onPage;
        ZxFound f = DescribeInWindow(r, corners, tv, page(), scratch.strip, wx, wy, inWindow, onPage);
        blankPage(onPage);
        keep(std::move(f));
        ++found;
        sampleLines();
    }
}

}  // namespace


ZxLinearReads ReadZxLinear(const GreyPage& page, const ZxLinearOptions& options, ReadingContext& context) {
    ZxLinearReads out;
    const ZXing::DecodeHints hints = LinearHints(options, page.bilevel);
    const GreyView src = page.view;
    // The regions read at an angle, found while the page just prepared is at hand.
    const std::vector<BarRegion> regions =
        options.skewed ? FindLinearRegions(page, options.dpi, context) : std::vector<BarRegion>{};

    // The page is copied only once something was found.
    GreyImage& work = context.scratch().work;
    bool copied = false;
    const std::function<GreyView()> current = [&]() -> GreyView { return copied ? work.View() : src; };
    const std::function<void(const Outline&)> blankPage = [&](const Outline& onPage) {
        if (!copied) work.Assign(src), copied = true;
        work.BlankQuad(onPage.x.data(), onPage.y.data(), kBlankMargin);
    };
    auto blankFound = [&](const Outline&, const Outline& onPage) { blankPage(onPage); };
    // Checked against the page as it is (a symbol blanked next to it leaves white paper), in
    // its grey levels where it has them.
    const KeepSymbol keep = [&](ZxFound f) {
        MeasureLinearTurn(src, f, context.scratch().measured);
        LinearCheck verdict;
        if (options.greyLevels) {
            // The grey levels of the part of the page the check looks at, the symbol moved with it.
            const ViewBox area = CheckedArea(f);
            const int x0 = std::clamp(area.x0, 0, src.width), y0 = std::clamp(area.y0, 0, src.height);
            GreyImage& part = context.scratch().greyPart;
            options.greyLevels(x0, y0, std::clamp(area.x1 + 1, x0, src.width), std::clamp(area.y1 + 1, y0, src.height),
                               part);
            ZxFound there = f;
            there.outline = f.outline.Mapped(ViewToPage::Window(-x0, -y0));
            there.read = f.read.Mapped(ViewToPage::Window(-x0, -y0));
            verdict = CheckLinear(part.View(), false, there, hints, context.scratch().line);
        } else {
            verdict = CheckLinear(src, page.bilevel, f, hints, context.scratch().line);
        }
        switch (verdict) {
            case LinearCheck::Stands: AddUnique(out.found, std::move(f)); break;
            case LinearCheck::Contradicted: ++out.contradicted; break;
            case LinearCheck::Unconfirmed:
            case LinearCheck::Piece: break;
        }
    };

    if (options.horizontal) {
        ReadViewLinear([&] { return ToImageView(current()); }, ViewToPage::Identity(), blankFound, hints, context, keep);
    }
    // Up and down the page along sampled rows of the page turned a quarter.
    if (options.vertical)
        ReadTurnedLinear(TurnedView::QuarterTurned(src.width, src.height), current, blankPage, hints, context, keep);
    // Every other angle where bars were left unread.
    if (options.skewed) ReadLinearAtAngles(page, regions, hints, out.found, keep, context);
    return out;
}

namespace {

// The PDF417 symbols of a page. The library's own quarter turn of a page misplaces what it
// finds there whenever its upright search ran both ways first (a row anywhere that looks
// like a start pattern is enough): it turns the copy it had already turned upside down, so
// each symbol comes back at the point reflection of its place, reading the other way. The
// library therefore reads PDF417 only along the rows of a view (upright and upside down):
// the page, and for symbols whose rows run up or down the page, its quarter-turned copy.
void ReadPdf417Views(const GreyPage& page, std::vector<ZxFound>& out, ReadingContext& context) {
    const ZXing::DecodeHints hints = MatrixHints(page, ZXing::BarcodeFormat::PDF417, false);
    ReadMatrixView(page.view, hints, ViewToPage::Identity(), out);
    context.CheckStop();
    const GreyPage turned = context.QuarterTurned(page);
    ReadMatrixView(turned.view, hints, ViewToPage::QuarterTurn(page.view.height), out);
}

}  // namespace

std::vector<ZxFound> ReadZxMatrix(const GreyPage& page, ZXing::BarcodeFormat format, ReadingContext& context) {
    std::vector<ZxFound> out;
    context.CheckStop();
    if (format == ZXing::BarcodeFormat::PDF417) {
        ReadPdf417Views(page, out, context);
        return out;
    }
    if (page.context != &context || page.serial == 0) {
        ReadMatrixView(page.view, MatrixHints(page, format, true), ViewToPage::Identity(), out);
        return out;
    }
    MatrixMemo& memo = context.matrixMemo();
    if (memo.serial != page.serial) {
        memo.askedBefore = memo.asked;
        memo.asked = memo.read = ZXing::BarcodeFormats();
        memo.found.clear();
        memo.serial = page.serial;
    }
    memo.asked |= format;
    if (memo.read.testFlag(format)) {
        for (const ZxFound& f : memo.found)
            if (f.format == format) out.push_back(f);
        return out;
    }
    ZXing::BarcodeFormats formats = format;
    for (ZXing::BarcodeFormat f : {ZXing::BarcodeFormat::QRCode, ZXing::BarcodeFormat::DataMatrix})
        if (memo.askedBefore.testFlag(f) && !memo.read.testFlag(f)) formats |= f;
    std::vector<ZxFound> found;
    ReadMatrixView(page.view, MatrixHints(page, formats, true), ViewToPage::Identity(), found);
    for (const ZxFound& f : found)
        if (f.format == format) out.push_back(f);
    if ((memo.read & formats).empty()) {
        memo.read |= formats;
        memo.found.insert(memo.found.end(), found.begin(), found.end());
    }
    return out;
}

namespace {

// The part of the view inside the box (inclusive).
GreyView Crop(const GreyView& v, const ViewBox& b) {
    return {v.data + static_cast<std::ptrdiff_t>(b.y0) * v.stride + b.x0, b.x1 - b.x0 + 1, b.y1 - b.y0 + 1, v.stride};
}

// The candidate is the symbol found: their boxes overlap by most of the larger one. A symbol
// turned by 45 degrees leaves empty corners in its box where a small symbol can stand.
bool IsFoundSymbol(const DataMatrixCandidate& c, const ZxFound& f) {
    const double cx0 = *std::min_element(c.x.begin(), c.x.end()), cx1 = *std::max_element(c.x.begin(), c.x.end());
    const double cy0 = *std::min_element(c.y.begin(), c.y.end()), cy1 = *std::max_element(c.y.begin(), c.y.end());
    const double fx0 = f.left, fx1 = f.right + 1.0, fy0 = f.top, fy1 = f.bottom + 1.0;
    const double w = std::min(cx1, fx1) - std::max(cx0, fx0), h = std::min(cy1, fy1) - std::max(cy0, fy0);
    if (w <= 0 || h <= 0) return false;
    return 2 * w * h >= std::max((cx1 - cx0) * (cy1 - cy0), (fx1 - fx0) * (fy1 - fy0));
}

// The library build we use finds a rectangular symbol turned more than about 10 degrees off
// the rows of the image only now and then (its trace of the finder loses the long sides), a
// square one at any angle. A candidate outlined like a rectangular symbol and turned further
// than this from the rows is also read in a window turned so that its sides run along the rows.
constexpr double kTurnWindowAboveDegrees = 5;

// Whether the candidate may be a rectangular symbol turned off the rows.
bool TurnedRectangle(const DataMatrixCandidate& c) {
    const double side0 = std::hypot(c.x[1] - c.x[0], c.y[1] - c.y[0]);
    const double side1 = std::hypot(c.x[2] - c.x[1], c.y[2] - c.y[1]);
    if (std::max(side0, side1) < kRectangularSymbolAbove * std::min(side0, side1)) return false;
    const double a = std::atan2(c.y[1] - c.y[0], c.x[1] - c.x[0]) * 180 / 3.14159265358979323846;
    const double off = std::fmod(std::abs(a), 90.0);
    return std::min(off, 90 - off) > kTurnWindowAboveDegrees;
}

// Reads the candidate in a window of `source` (the page's pixels from (left, top)) turned so
// that the candidate's sides run along its rows, with as much paper around it as its own
// window. Modules of under 3 pixels are drawn half as large again, and where that reads
// nothing twice as large: turned, their steps of single pixels along the sides blur into
// grey that the library's trace of the finder loses, and which of the two sizes rounds the
// modules of a thresholded grey scan back into a grid it follows varies from symbol to
// symbol. The module the candidate's sides suggest is rough (the tips of turned modules
// along them alternate more or less often than the modules do), so one of up to 3.5 pixels
// is also read half as large again where its own size reads nothing.
void ReadTurnedUpright(const GreyView& source, int left, int top, const DataMatrixCandidate& c,
                       const ZXing::DecodeHints& hints, GreyImage& turned, std::vector<ZxFound>& out) {
    const double side0 = std::hypot(c.x[1] - c.x[0], c.y[1] - c.y[0]);
    const double side1 = std::hypot(c.x[2] - c.x[1], c.y[2] - c.y[1]);
    if (side0 <= 0 || side1 <= 0) return;
    const double ux = (c.x[1] - c.x[0]) / side0, uy = (c.y[1] - c.y[0]) / side0;
    const double cx = (c.x[0] + c.x[1] + c.x[2] + c.x[3]) / 4, cy = (c.y[0] + c.y[1] + c.y[2] + c.y[3]) / 4;
    const double grow = std::max(side0, side1) / 4 + 2 * c.module + 4;
    const std::array<double, 2> scales = c.module < 2.75  ? std::array{1.5, 2.0}
                                         : c.module < 3.5 ? std::array{1.0, 1.5}
                                                          : std::array{1.0, 0.0};
    for (const double scale : scales) {
        if (scale == 0) return;
        const int w = static_cast<int>(std::ceil((side0 + 2 * grow) * scale));
        const int h = static_cast<int>(std::ceil((side1 + 2 * grow) * scale));
        // View x runs along the side from corner 0 to corner 1, view y along the next one.
        const double cosine = ux / scale, sine = -uy / scale;
        turned.AssignMapped(source, ViewToPage::Rotation(cosine, sine, cx - left, cy - top, w / 2.0, h / 2.0),
                            w, h);
        const std::size_t before = out.size();
        ReadMatrixView(turned.View(), hints, ViewToPage::Rotation(cosine, sine, cx, cy, w / 2.0, h / 2.0),
                       out);
        for (std::size_t i = before; i < out.size(); ++i) out[i].moduleSize /= scale;
        if (out.size() != before) return;
    }
}

}  // namespace

void ReadZxDataMatrixWindows(const GreyPage& page, std::vector<ZxFound>& out, ReadingContext& context) {
    const ZXing::DecodeHints hints = MatrixHints(page, ZXing::BarcodeFormat::DataMatrix, true);
    GreyImage& window = context.scratch().window;
    for (const DataMatrixCandidate& c : DataMatrixCandidates(page.view, context.scratch().shapes)) {
        context.CheckStop();
        if (std::any_of(out.begin(), out.end(), [&](const ZxFound& f) { return IsFoundSymbol(c, f); }))
            continue;  // read already (by the whole-page read)
        // The window shows the shape alone on white paper: text beside a symbol can lead
        // the library's search astray.
        const ViewBox& b = c.window;
        double xs[4], ys[4];
        for (int k = 0; k < 4; ++k) xs[k] = c.x[k] - b.x0, ys[k] = c.y[k] - b.y0;
        // Modules standing alone on the alternating sides may lie outside the shape's rectangle.
        window.AssignQuad(Crop(page.view, b), xs, ys, 1.5 * c.module + 1);
        const std::size_t before = out.size();
        ReadMatrixView(window.View(), hints, ViewToPage::Window(b.x0, b.y0), out);
        if (out.size() == before && TurnedRectangle(c)) {
            ReadTurnedUpright(window.View(), b.x0, b.y0, c, hints, context.scratch().doubled, out);
            if (out.size() != before) continue;
        }
        // Small modules of a slightly skewed symbol step by single pixels along its sides,
        // too ragged for the library's edge tracing: such a symbol is read again at twice
        // the size.
        if (out.size() == before && c.module < 3.5) {
            GreyImage& doubled = context.scratch().doubled;
            doubled.AssignDoubled(window.View());
            ReadMatrixView(doubled.View(), hints, ViewToPage::Window(b.x0, b.y0, 2), out, 2);
        }
    }
}

void ReadZxPdf417Windows(const GreyPage& page, std::vector<ZxFound>& out, ReadingContext& context,
                         std::vector<Pdf417Slant>* slanted, double slantDegrees) {
    const ZXing::DecodeHints hints = MatrixHints(page, ZXing::BarcodeFormat::PDF417, false);
    const GreyPage turned = context.QuarterTurned(page);
    const TurnedView turn = TurnedView::QuarterTurned(page.view.width, page.view.height);
    // Every band is read, even one crossing a symbol found already: symbols side by side
    // share a band, and the whole-page read may have lost the other one.
    for (const Pdf417Window& w : Pdf417CandidateWindows(page, context, slanted, slantDegrees)) {
        context.CheckStop();
        const ViewBox& b = w.box;
        ReadMatrixView(Crop(w.turned ? turned.view : page.view, b), hints,
                       w.turned ? turn.WindowToSource(b.x0, b.y0) : ViewToPage::Window(b.x0, b.y0), out);
    }
}

}  // namespace sv::vx

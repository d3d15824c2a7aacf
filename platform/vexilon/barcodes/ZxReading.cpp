#include "platform/vexilon/barcodes/ZxReading.h"

#include "platform/vexilon/barcodes/ReaderGeometry.h"
#include "platform/vexilon/barcodes/Pdf417Candidates.h"
#include "platform/vexilon/barcodes/DataMatrixCandidates.h"
#include "platform/vexilon/barcodes/TurnedView.h"
#include "platform/vexilon/VxError.h"

#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace sv::vx {

namespace {

// Most symbols a single reader takes from one view: a guard against endless re-reads.
constexpr int kMaxSymbolsPerView = 64;
// Pixels blanked around a symbol found, so that no sliver of it is read again.
constexpr double kBlankMargin = 3;
// Modules beside a UPC-E that must hold no bars (its quiet zones are 9 and 7 modules wide).
constexpr double kUpcEQuietModules = 6;

ZXing::ImageView ToImageView(const GreyView& v) {
    return {v.data, v.width, v.height, ZXing::ImageFormat::Lum, v.stride, 1};
}

// The library's corners of the symbol in the view.
Outline CornersOf(const ZXing::Result& r) {
    Outline o;
    for (int i = 0; i < 4; ++i) o.x[i] = r.position()[i].x, o.y[i] = r.position()[i].y;
    return o;
}

// The box of the corners, clamped to the view.
ViewBox BoxOf(const Outline& corners, const ZXing::ImageView& view) {
    const auto [x0, x1] = std::minmax_element(corners.x.begin(), corners.x.end());
    const auto [y0, y1] = std::minmax_element(corners.y.begin(), corners.y.end());
    auto clampTo = [](double v, int size) { return std::clamp(static_cast<int>(v), 0, size - 1); };
    return {clampTo(*x0, view.width()), clampTo(*y0, view.height()), clampTo(*x1, view.width()),
            clampTo(*y1, view.height())};
}

bool IsLinear(ZXing::BarcodeFormat f) { return ZXing::BarcodeFormats(ZXing::BarcodeFormat::LinearCodes).testFlag(f); }

// The view as a symbol is measured in: a linear symbol on a grey view against the contrast
// of its own bars (the library thresholds grey views itself; a fixed level misses bars in
// dim light), anything else as it is.
StridedView MeasuringView(const ZXing::Result& r, const Outline& corners, const ZXing::ImageView& view) {
    const StridedView v = StridedView::Of(view);
    return IsLinear(r.format()) ? WithLocalDarkLevel(v, BoxOf(corners, view)) : v;
}

// A found symbol described on the page. A linear symbol's outline is the whole of its bars,
// measured around the rows the library read (`corners`, in the view); a matrix symbol's is
// the box of its corners (the library's, or those PlaceMatrixSymbol gave instead).
// pageOutline receives the outline on the page.
ZxFound Describe(const ZXing::Result& r, const Outline& corners, const ZXing::ImageView& view,
                 const ViewToPage& toPage, const Outline& matrixCorners, Outline& viewOutline,
                 Outline& pageOutline) {
    ZxFound f;
    f.format = r.format();
    f.content = r.contentType();
    f.text = r.text();
    const auto& b = r.bytes();
    f.bytes.assign(b.begin(), b.end());
    f.symbologyId = r.symbologyIdentifier();
    const bool linear = IsLinear(r.format());
    const StridedView measuring = MeasuringView(r, corners, view);
    const Outline& o = viewOutline = linear ? MeasureBars(measuring, BoxOf(corners, view))
                                            : Outline::Of(BoxOf(matrixCorners, view));
    // A matrix symbol is measured along its own sides, so a skewed one is measured along
    // its rows and columns.
    f.moduleSize = EstimateModuleSize(measuring, linear ? o : matrixCorners, linear);

    f.outline = pageOutline = o.Mapped(toPage);
    const ViewBox box = pageOutline.Bounds();
    f.left = box.x0;
    f.top = box.y0;
    f.right = box.x1;
    f.bottom = box.y1;

    // Reading direction, carried to the page: a matrix symbol's from the corners it was
    // placed at (the library's orientation follows its own corners, which may be rebuilt or
    // reflected); a linear symbol's across its measured bars, the way the library read them
    // (its orientation is the direction of the view's rows, which in a 45-degree view lies
    // halfway between two quarter turns of the page).
    const double a = r.orientation() * 3.14159265358979323846 / 180.0;
    double dx = std::cos(a), dy = std::sin(a);
    const Outline& c = linear ? o : matrixCorners;
    const double way = linear && std::cos(a) < 0 ? -1 : 1;
    const double rx = c.x[1] - c.x[0] + c.x[2] - c.x[3], ry = c.y[1] - c.y[0] + c.y[2] - c.y[3];
    if (std::hypot(rx, ry) > 0) dx = way * rx / std::hypot(rx, ry), dy = way * ry / std::hypot(rx, ry);
    const double mx = (o.x[0] + o.x[2]) / 2.0, my = (o.y[0] + o.y[2]) / 2.0;
    const PagePoint from = toPage(mx, my), to = toPage(mx + 100 * dx, my + 100 * dy);
    f.rotationDegrees = QuarterTurnOf(to.x - from.x, to.y - from.y);
    return f;
}

ZXing::DecodeHints LinearHints(const ZxLinearOptions& o, bool fixedThreshold) {
    ZXing::DecodeHints h;
    h.setFormats(o.formats)
        .setTryHarder(true)
        .setTryRotate(false)
        .setTryDownscale(false)
        .setMaxNumberOfSymbols(1)
        .setTryCode39ExtendedMode(o.code39FullAscii)
        .setValidateCode39CheckSum(o.validateCode39)
        .setValidateITFCheckSum(o.validateItf)
        .setReturnCodabarStartEnd(true)
        .setBinarizer(fixedThreshold ? ZXing::Binarizer::FixedThreshold : ZXing::Binarizer::LocalAverage);
    return h;
}

void AddUnique(std::vector<ZxFound>& out, ZxFound f) {
    for (const ZxFound& e : out)
        if (SameSymbol(e, f)) return;
    out.push_back(std::move(f));
}

// Reads one view symbol by symbol; blank(view outline, page outline) removes a symbol
// before the next read and may change the pixels the view shows.
void ReadViewLinear(const std::function<ZXing::ImageView()>& view, const ViewToPage& toPage,
                    const std::function<void(const Outline&, const Outline&)>& blank, const ZXing::DecodeHints& hints,
                    const ReadingContext& context, std::vector<ZxFound>& out) {
    for (int n = 0; n < kMaxSymbolsPerView; ++n) {
        context.CheckStop();
        const ZXing::ImageView iv = view();
        const ZXing::Result r = ZXing::ReadBarcode(iv, hints);
        if (!r.isValid()) return;
        Outline o, onPage;
        ZxFound f = Describe(r, CornersOf(r), iv, toPage, Outline(), o, onPage);
        blank(o, onPage);
        AddUnique(out, std::move(f));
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

// Rows between the row a symbol was read on and its middle past which it is measured again.
constexpr double kRemeasureRows = 8;

// The outline of a symbol confirmed at `corners` of a turned view, measured in a window of
// the view around it that grows until the symbol's bars end inside it; `window` receives
// the window, `windowX` and `windowY` its place in the view.
ZxFound DescribeInWindow(const ZXing::Result& r, const Outline& corners, const TurnedView& tv, const GreyView& page,
                         GreyImage& window, int& windowX, int& windowY, Outline& inWindow, Outline& onPage) {
    const ViewBox at = corners.Bounds();
    int padX = at.x1 - at.x0 + 16, padY = std::max(padX, 64);
    for (;;) {
        const int x0 = std::max(0, at.x0 - padX), x1 = std::min(tv.width, at.x1 + 1 + padX);
        const int y0 = std::max(0, at.y0 - padY), y1 = std::min(tv.height, at.y1 + 1 + padY);
        tv.SampleWindow(page, x0, y0, x1, y1, window);
        Outline shifted = corners;
        for (int i = 0; i < 4; ++i) shifted.x[i] -= x0, shifted.y[i] -= y0;
        ZxFound f = Describe(r, shifted, ToImageView(window.View()), tv.WindowToSource(x0, y0), Outline(), inWindow,
                             onPage);
        // A row near a symbol's end measures its slant poorly: measured again from its middle.
        const double middle = (inWindow.y[0] + inWindow.y[1] + inWindow.y[2] + inWindow.y[3]) / 4;
        if (std::abs(middle - (shifted.y[0] + shifted.y[2]) / 2) > kRemeasureRows) {
            const int y = static_cast<int>(middle);
            const Outline across = Outline::Of({static_cast<int>((inWindow.x[0] + inWindow.x[3]) / 2), y,
                                                static_cast<int>((inWindow.x[1] + inWindow.x[2]) / 2), y});
            f = Describe(r, across, ToImageView(window.View()), tv.WindowToSource(x0, y0), Outline(), inWindow,
                         onPage);
        }
        const ViewBox b = inWindow.Bounds();
        const bool cutX = (b.x0 <= 0 && x0 > 0) || (b.x1 >= window.width - 1 && x1 < tv.width);
        const bool cutY = (b.y0 <= 0 && y0 > 0) || (b.y1 >= window.height - 1 && y1 < tv.height);
        if (!cutX && !cutY) {
            windowX = x0;
            windowY = y0;
            return f;
        }
        if (cutX) padX *= 2;
        if (cutY) padY *= 2;
    }
}

// Reads a turned view of the page symbol by symbol without making the whole view. The
// library reads the rows it would read of the whole view (sampled from the page) for a
// first sight of a symbol; the rows next to a sight confirm it as the library's own check
// rows would (or a second sight of it on another row does), and only the neighbourhood of
// a confirmed symbol is turned, to measure it. page() is the page with the symbols found
// so far blanked; blankPage(outline on the page) blanks one more.
void ReadTurnedLinear(const TurnedView& tv, const std::function<GreyView()>& page,
                      const std::function<void(const Outline&)>& blankPage, const ZXing::DecodeHints& hints,
                      ReadingContext& context, std::vector<ZxFound>& out) {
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
        AddUnique(out, std::move(f));
        ++found;
        sampleLines();
    }
}

}  // namespace

std::optional<Outline> PlaceMatrixSymbol(const StridedView& view, const Outline& corners) {
    auto spans = [](const Outline& c) {
        const auto [x0, x1] = std::minmax_element(c.x.begin(), c.x.end());
        const auto [y0, y1] = std::minmax_element(c.y.begin(), c.y.end());
        return *x1 - *x0 >= 2 && *y1 - *y0 >= 2;
    };
    auto shows = [&](const Outline& c) { return spans(c) && EstimateModuleSize(view, c, false) > 0; };
    if (shows(corners)) return corners;
    Outline reflected;
    for (int i = 0; i < 4; ++i) {
        reflected.x[i] = view.width - 1 - corners.x[i];
        reflected.y[i] = view.height - 1 - corners.y[i];
    }
    if (shows(reflected)) return reflected;
    // Modules too fine to measure: the library's place stands while it has an area.
    if (spans(corners)) return corners;
    return std::nullopt;
}

bool SameSymbol(const ZxFound& a, const ZxFound& b) {
    return a.format == b.format && a.text == b.text && a.left <= b.right && b.left <= a.right && a.top <= b.bottom &&
           b.top <= a.bottom;
}

std::vector<ZxFound> ReadZxLinear(const GreyPage& page, const ZxLinearOptions& options, ReadingContext& context) {
    std::vector<ZxFound> out;
    const ZXing::DecodeHints hints = LinearHints(options, page.bilevel);
    const GreyView src = page.view;

    // The page is copied only once something was found.
    GreyImage& work = context.scratch().work;
    bool copied = false;
    const std::function<GreyView()> current = [&]() -> GreyView { return copied ? work.View() : src; };
    const std::function<void(const Outline&)> blankPage = [&](const Outline& onPage) {
        if (!copied) work.Assign(src), copied = true;
        work.BlankQuad(onPage.x.data(), onPage.y.data(), kBlankMargin);
    };
    auto blankFound = [&](const Outline&, const Outline& onPage) { blankPage(onPage); };

    if (options.horizontal) {
        ReadViewLinear([&] { return ToImageView(current()); }, ViewToPage::Identity(), blankFound, hints, context, out);
    }
    // The other directions along sampled rows of the page turned a quarter and 45 degrees
    // both ways.
    if (options.vertical)
        ReadTurnedLinear(TurnedView::QuarterTurned(src.width, src.height), current, blankPage, hints, context, out);
    if (options.skewed)
        for (double degrees : {45.0, -45.0})
            ReadTurnedLinear(TurnedView::Rotated(src.width, src.height, degrees), current, blankPage, hints, context,
                             out);
    // A UPC-E read out of the bars of a wider symbol (the right half of a UPC-A whose left
    // half is damaged, with its middle guard taken for an end guard) has bars beside it
    // where a UPC-E has its quiet zone.
    std::erase_if(out, [&](const ZxFound& f) {
        if (f.format != ZXing::BarcodeFormat::UPCE) return false;
        StridedView v{src.data, src.width, src.height, 1, src.stride};
        if (!page.bilevel) v = WithLocalDarkLevel(v, f.outline.Bounds());
        return BarsBeyondEnds(v, f.outline, kUpcEQuietModules * std::max(1.0, f.moduleSize));
    });
    return out;
}

namespace {

// tryRotate: DataMatrix symbols are searched in every direction; PDF417 is read along the
// view's rows only (see ReadPdf417Views).
ZXing::DecodeHints MatrixHints(const GreyPage& page, ZXing::BarcodeFormats formats, bool tryRotate) {
    ZXing::DecodeHints hints;
    hints.setFormats(formats).setTryHarder(true).setTryRotate(tryRotate).setTryDownscale(false);
    hints.setMaxNumberOfSymbols(255);
    if (page.bilevel) hints.setBinarizer(ZXing::Binarizer::FixedThreshold);
    return hints;
}

// Reads a view whose points toPage carries to the page (matrix codes only: their results
// never trip the library's duplicate check for linear codes) and adds what it finds to
// out; `scale` view pixels make a page pixel.
void ReadMatrixView(const GreyView& view, const ZXing::DecodeHints& hints, const ViewToPage& toPage,
                    std::vector<ZxFound>& out, int scale = 1) {
    const ZXing::ImageView iv = ToImageView(view);
    for (const ZXing::Result& r : ZXing::ReadBarcodes(iv, hints)) {
        if (!r.isValid()) continue;
        const StridedView sv = StridedView::Of(iv);
        const Outline given = CornersOf(r);
        const std::optional<Outline> corners =
            PlaceMatrixSymbol(sv, r.format() == ZXing::BarcodeFormat::PDF417 ? RepairPdf417Corners(sv, given) : given);
        if (!corners) continue;
        Outline o, onPage;
        ZxFound f = Describe(r, CornersOf(r), iv, toPage, *corners, o, onPage);
        f.moduleSize /= scale;
        AddUnique(out, std::move(f));
    }
}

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

void ReadZxPdf417Windows(const GreyPage& page, std::vector<ZxFound>& out, ReadingContext& context) {
    const ZXing::DecodeHints hints = MatrixHints(page, ZXing::BarcodeFormat::PDF417, false);
    const GreyPage turned = context.QuarterTurned(page);
    const TurnedView turn = TurnedView::QuarterTurned(page.view.width, page.view.height);
    // Every band is read, even one crossing a symbol found already: symbols side by side
    // share a band, and the whole-page read may have lost the other one.
    for (const Pdf417Window& w : Pdf417CandidateWindows(page, context)) {
        context.CheckStop();
        const ViewBox& b = w.box;
        ReadMatrixView(Crop(w.turned ? turned.view : page.view, b), hints,
                       w.turned ? turn.WindowToSource(b.x0, b.y0) : ViewToPage::Window(b.x0, b.y0), out);
    }
}

}  // namespace sv::vx

#include "platform/vexilon/barcodes/ZxResults.h"

#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>

namespace sv::vx {

namespace {

bool IsLinear(ZXing::BarcodeFormat f) {
    return ZXing::BarcodeFormats(ZXing::BarcodeFormat::LinearCodes).testFlag(f);
}

// The view as a symbol is measured in: a linear symbol on a grey view against the contrast
// of its own bars (the library thresholds grey views itself; a fixed level misses bars in
// dim light), anything else as it is.
StridedView MeasuringView(const ZXing::Result& r, const Outline& corners, const ZXing::ImageView& view) {
    const StridedView v = StridedView::Of(view);
    return IsLinear(r.format()) ? WithLocalDarkLevel(v, BoxOf(corners, view)) : v;
}

}  // namespace

ZXing::ImageView ToImageView(const GreyView& v) {
    return {v.data, v.width, v.height, ZXing::ImageFormat::Lum, v.stride, 1};
}

Outline CornersOf(const ZXing::Result& r) {
    Outline o;
    for (int i = 0; i < 4; ++i) o.x[i] = r.position()[i].x, o.y[i] = r.position()[i].y;
    return o;
}

ViewBox BoxOf(const Outline& corners, const ZXing::ImageView& view) {
    const auto [x0, x1] = std::minmax_element(corners.x.begin(), corners.x.end());
    const auto [y0, y1] = std::minmax_element(corners.y.begin(), corners.y.end());
    auto clampTo = [](double v, int size) { return std::clamp(static_cast<int>(v), 0, size - 1); };
    return {clampTo(*x0, view.width()), clampTo(*y0, view.height()), clampTo(*x1, view.width()),
            clampTo(*y1, view.height())};
}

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
    const Outline& o = viewOutline =
        linear ? MeasureBars(measuring, BoxOf(corners, view)) : Outline::Of(BoxOf(matrixCorners, view));
    // A matrix symbol is measured along its own sides, so a skewed one is measured along
    // its rows and columns.
    f.moduleSize = EstimateModuleSize(measuring, linear ? o : matrixCorners, linear);

    f.outline = pageOutline = o.Mapped(toPage);
    f.read = corners.Mapped(toPage);
    const ViewBox box = pageOutline.Bounds();
    f.left = box.x0;
    f.top = box.y0;
    f.right = box.x1;
    f.bottom = box.y1;

    // Reading direction, carried to the page: a matrix symbol's from the corners it was
    // placed at (the library's orientation follows its own corners, which may be rebuilt or
    // reflected); a linear symbol's across its measured bars, the way the library read them
    // (its orientation is the direction of the view's rows, which in a turned view may lie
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

// Rows between the row a symbol was read on and its middle past which it is measured again.
constexpr double kRemeasureRows = 8;

ZxFound DescribeInWindow(const ZXing::Result& r, const Outline& corners, const TurnedView& tv,
                         const GreyView& page, GreyImage& window, int& windowX, int& windowY,
                         Outline& inWindow, Outline& onPage) {
    const ViewBox at = corners.Bounds();
    int padX = at.x1 - at.x0 + 16, padY = std::max(padX, 64);
    for (;;) {
        const int x0 = std::max(0, at.x0 - padX), x1 = std::min(tv.width, at.x1 + 1 + padX);
        const int y0 = std::max(0, at.y0 - padY), y1 = std::min(tv.height, at.y1 + 1 + padY);
        tv.SampleWindow(page, x0, y0, x1, y1, window);
        Outline shifted = corners;
        for (int i = 0; i < 4; ++i) shifted.x[i] -= x0, shifted.y[i] -= y0;
        ZxFound f = Describe(r, shifted, ToImageView(window.View()), tv.WindowToSource(x0, y0), Outline(),
                             inWindow, onPage);
        // A row near a symbol's end measures its slant poorly: measured again from its middle.
        const double middle = (inWindow.y[0] + inWindow.y[1] + inWindow.y[2] + inWindow.y[3]) / 4;
        if (std::abs(middle - (shifted.y[0] + shifted.y[2]) / 2) > kRemeasureRows) {
            const int y = static_cast<int>(middle);
            // Where that row crosses the outline's ends (its sides along the bars, which lean
            // as the bars do).
            auto crossing = [&](int a, int b) {
                const double dy = inWindow.y[b] - inWindow.y[a];
                return inWindow.x[a] +
                       (dy != 0 ? (y + 0.5 - inWindow.y[a]) / dy * (inWindow.x[b] - inWindow.x[a]) : 0);
            };
            const Outline across =
                Outline::Of({static_cast<int>(crossing(0, 3)), y, static_cast<int>(crossing(1, 2)), y});
            f = Describe(r, across, ToImageView(window.View()), tv.WindowToSource(x0, y0), Outline(),
                         inWindow, onPage);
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
    return a.format == b.format && a.text == b.text && a.left <= b.right && b.left <= a.right &&
           a.top <= b.bottom && b.top <= a.bottom;
}

ZXing::DecodeHints MatrixHints(const GreyPage& page, ZXing::BarcodeFormats formats, bool tryRotate) {
    ZXing::DecodeHints hints;
    hints.setFormats(formats).setTryHarder(true).setTryRotate(tryRotate).setTryDownscale(false);
    hints.setMaxNumberOfSymbols(255);
    if (page.bilevel) hints.setBinarizer(ZXing::Binarizer::FixedThreshold);
    return hints;
}

namespace {

// At error correction levels 0 and 1 (2 and 4 error correction codewords) the library still
// accepts more codewords missing than the level can restore, filled with zero. A read from one
// side of a symbol only (the library found its start or its stop pattern, not both: the
// corners of the other side coincide) takes the symbol's size and level from that side's row
// indicators alone, and a symbol turned too far for its rows to be followed along the view's
// rows then reads as a short value it does not hold; so does a line of its codewords followed
// across its rows at a slant, which the library outlines as a thin symbol leaning far off the
// view's rows ("AA" of a symbol of 2-pixel modules turned 35 degrees, outlined 41 degrees the
// other way). Such reads stand only at a level whose codewords can tell.
constexpr double kMaxLowLevelLean = 15;

bool UntrustedPdf417(const ZXing::Result& r, const Outline& corners) {
    if (r.format() != ZXing::BarcodeFormat::PDF417) return false;
    const std::string level = r.ecLevel();
    const bool low = level.empty() || level.size() > 1 || level[0] < '2' || level[0] > '8';
    if (!low) return false;
    auto collapsed = [&](int i, int j) {
        return std::hypot(corners.x[i] - corners.x[j], corners.y[i] - corners.y[j]) < 1;
    };
    if (collapsed(1, 2) || collapsed(0, 3)) return true;
    const double lean =
        std::atan2(std::abs(corners.y[1] - corners.y[0]), std::abs(corners.x[1] - corners.x[0]));
    return lean * 180 / std::numbers::pi > kMaxLowLevelLean;
}

}  // namespace

void ReadMatrixView(const GreyView& view, const ZXing::DecodeHints& hints, const ViewToPage& toPage,
                    std::vector<ZxFound>& out, int scale) {
    const ZXing::ImageView iv = ToImageView(view);
    for (const ZXing::Result& r : ZXing::ReadBarcodes(iv, hints)) {
        if (!r.isValid()) continue;
        const Outline given = CornersOf(r);
        if (UntrustedPdf417(r, given)) continue;
        const StridedView sv = StridedView::Of(iv);
        const std::optional<Outline> corners = PlaceMatrixSymbol(
            sv, r.format() == ZXing::BarcodeFormat::PDF417 ? RepairPdf417Corners(sv, given) : given);
        if (!corners) continue;
        Outline o, onPage;
        ZxFound f = Describe(r, CornersOf(r), iv, toPage, *corners, o, onPage);
        f.moduleSize /= scale;
        AddUnique(out, std::move(f));
    }
}

}  // namespace sv::vx

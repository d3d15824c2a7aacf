#include "platform/vexilon/drawing/PdfDrawingCost.h"

#include "platform/vexilon/PageBudget.h"
#include "platform/vexilon/drawing/PdfDrawingWalk.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <stdexcept>

namespace sv::vx {

namespace {

// A page box as the renderer reads it: four numbers, not all zero, its corners put in order;
// false for anything else.
bool ReadBox(QPDFObjectHandle box, QPDFObjectHandle::Rectangle& r) {
    if (!box.isArray() || box.getArrayNItems() != 4) return false;
    double v[4];
    for (int i = 0; i < 4; ++i)
        if (!box.getArrayItem(i).getValueAsNumber(v[i]) || !std::isfinite(v[i])) return false;
    if (v[0] == 0 && v[1] == 0 && v[2] == 0 && v[3] == 0) return false;
    r = {std::min(v[0], v[2]), std::min(v[1], v[3]), std::max(v[0], v[2]), std::max(v[1], v[3])};
    return true;
}

// A depth the renderer renders a page at, with the bytes its bitmap and the image it hands over
// take together for each pixel (measured).
struct RenderMode {
    int bitsPerPixel;
    double rendererBytesPerPixel;
};
constexpr RenderMode kRenderModes[] = {{24, 7}, {8, 3}, {1, 0.25}};

// Most bytes the renderer's own images may take: filling them takes it about a second.
constexpr double kMaxRenderBytes = 150.0 * (1 << 20);

}  // namespace

int PdfRenderBitsPerPixel(double pixels, bool forReading) {
    for (const RenderMode& mode : kRenderModes) {
        if (forReading && mode.bitsPerPixel == 24) continue;
        const double renderer = pixels * mode.rendererBytesPerPixel;
        const double raster = pixels * mode.bitsPerPixel / 8;
        if (renderer <= kMaxRenderBytes && renderer + raster <= static_cast<double>(kPageBytes)) return mode.bitsPerPixel;
    }
    return kRenderModes[std::size(kRenderModes) - 1].bitsPerPixel;
}

bool PdfRendersInBlackAndWhite(double pixels) {
    // Colour takes more room than grey: a page grey does not fit is black and white either way.
    return PdfRenderBitsPerPixel(pixels, true) == 1;
}

QPDFObjectHandle::Rectangle PdfRenderedBox(QPDFPageObjectHelper page) {
    // A page without a media box is a letter; without a crop box it is its media box. A crop box
    // wider or taller than the media box takes the media box's width or height; then each of its
    // edges is held within the media box (one wholly outside is left with no width or height).
    QPDFObjectHandle::Rectangle media(0, 0, 612, 792), crop;
    ReadBox(page.getAttribute("/MediaBox", false), media);
    if (!ReadBox(page.getAttribute("/CropBox", false), crop)) crop = media;
    if (crop.urx - crop.llx > media.urx - media.llx) crop.llx = media.llx, crop.urx = media.urx;
    if (crop.ury - crop.lly > media.ury - media.lly) crop.lly = media.lly, crop.ury = media.ury;
    crop.llx = std::clamp(crop.llx, media.llx, media.urx), crop.urx = std::clamp(crop.urx, media.llx, media.urx);
    crop.lly = std::clamp(crop.lly, media.lly, media.ury), crop.ury = std::clamp(crop.ury, media.lly, media.ury);
    return crop;
}

PdfDeviceBox PdfPageDeviceBox(QPDFPageObjectHelper page, double xDpi, double yDpi) {
    PdfDeviceBox d;
    const QPDFObjectHandle::Rectangle r = PdfRenderedBox(page);
    QPDFObjectHandle rotate = page.getAttribute("/Rotate", false);
    const int turn = ((rotate.isInteger() ? static_cast<int>(rotate.getIntValue() % 360) : 0) + 360) % 360 / 90 * 90;
    const double kx = xDpi / 72, ky = yDpi / 72;
    const double llx = std::min(r.llx, r.urx), urx = std::max(r.llx, r.urx);
    const double lly = std::min(r.lly, r.ury), ury = std::max(r.lly, r.ury);
    // User space to device pixels, rows down from the top of the page as it is shown.
    switch (turn) {
        case 90: d.base = {0, ky, kx, 0, -lly * kx, -llx * ky}; break;
        case 180: d.base = {-kx, 0, 0, ky, urx * kx, -lly * ky}; break;
        case 270: d.base = {0, -ky, -kx, 0, ury * kx, urx * ky}; break;
        default: d.base = {kx, 0, 0, -ky, -llx * kx, ury * ky}; break;
    }
    const bool across = turn == 90 || turn == 270;
    d.width = (across ? ury - lly : urx - llx) * kx;
    d.height = (across ? urx - llx : ury - lly) * ky;
    return d;
}

PdfDrawingCost MeasurePdfPageDrawing(QPDFPageObjectHelper page, double xDpi, double yDpi,
                                     const PdfDrawingLimits& limits) {
    PdfDrawingCost cost;
    try {
        const PdfDeviceBox device = PdfPageDeviceBox(page, xDpi, yDpi);
        if (!(device.width > 0 && device.height > 0)) return cost;
        drawing::State start;
        start.ctm = device.base;
        start.clip = {0, 0, device.width, device.height};
        drawing::Walk walk(limits, cost, device.width, device.height, xDpi + yDpi);
        QPDFObjectHandle resources = page.getAttribute("/Resources", false);
        QPDFObjectHandle object = page.getObjectHandle();
        walk.Run(object.getKey("/Contents"), resources, start, 0);
        walk.Annotations(object.getKey("/Annots"), resources, start);
    } catch (const drawing::LimitPassed&) {
        // The counts up to the limit say what passed it.
    } catch (const std::exception&) {
        // A damaged page tree or resources: what was found counts.
    }
    const std::size_t cells = static_cast<std::size_t>(DrawingWork::PatternCells);
    if (cost.work > limits.work || cost.workOf[cells] > limits.patternWork) cost.over = true;
    return cost;
}

}  // namespace sv::vx

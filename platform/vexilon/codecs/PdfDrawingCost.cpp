/*
 * Estimates what drawing a PDF page costs by walking its content instead of drawing it.
 * PdfPageDeviceBox works out the page's size in pixels and the matrix from user space to them.
 * MeasurePdfPageDrawing starts from that matrix with the whole page as clip, then runs the page's
 * contents and its annotations through one Walk, which adds to a single cost and stops by
 * exception at a limit.
 */
#include "platform/vexilon/codecs/PdfDrawingCost.h"

#include "platform/vexilon/codecs/PdfDrawingWalk.h"

#include <cmath>
#include <stdexcept>

namespace sv::vx {

PdfDeviceBox PdfPageDeviceBox(QPDFPageObjectHelper page, double xDpi, double yDpi) {
    PdfDeviceBox d;
    QPDFObjectHandle crop = page.getCropBox(false, false);
    QPDFObjectHandle media = page.getMediaBox(false);
    if (!crop.isRectangle()) return d;
    QPDFObjectHandle::Rectangle r = crop.getArrayAsRectangle();
    if (media.isRectangle()) {
        const QPDFObjectHandle::Rectangle m = media.getArrayAsRectangle();
        r = {std::max(std::min(r.llx, r.urx), std::min(m.llx, m.urx)), std::max(std::min(r.lly, r.ury), std::min(m.lly, m.ury)),
             std::min(std::max(r.llx, r.urx), std::max(m.llx, m.urx)), std::min(std::max(r.lly, r.ury), std::max(m.lly, m.ury))};
    }
    QPDFObjectHandle rotate = page.getAttribute("/Rotate", false);
    // Brings whole degrees to 0, 90, 180 or 270, rounding down: -90 becomes 270, 100 becomes 90.
    const int turn = ((rotate.isInteger() ? static_cast<int>(rotate.getIntValue() % 360) : 0) + 360) % 360 / 90 * 90;
    // PDF user space has 72 units to the inch, so 144 dpi gives a factor of 2.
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
    // A quarter turn swaps the sides: 612 by 792 units at 72 dpi, turned by 90, are 792 by 612
    // pixels.
    d.width = (across ? ury - lly : urx - llx) * kx;
    d.height = (across ? urx - llx : ury - lly) * ky;
    return d;
}

PdfDrawingCost MeasurePdfPageDrawing(QPDFPageObjectHelper page, double xDpi, double yDpi,
                                     const PdfDrawingLimits& limits) {
    // Declared outside the try, so counts gathered before an exception are still returned.
    PdfDrawingCost cost;
    try {
        const PdfDeviceBox device = PdfPageDeviceBox(page, xDpi, yDpi);
        // The negated form refuses a NaN size too, before any walking.
        if (!(device.width > 0 && device.height > 0)) return cost;
        drawing::State start;
        start.ctm = device.base;
        start.clip = {0, 0, device.width, device.height};
        drawing::Walk walk(limits, cost, device.width, xDpi + yDpi);
        QPDFObjectHandle resources = page.getAttribute("/Resources", false);
        QPDFObjectHandle object = page.getObjectHandle();
        walk.Run(object.getKey("/Contents"), resources, start, 0);
        walk.Annotations(object.getKey("/Annots"), resources, start);
    } catch (const drawing::LimitPassed&) {
        // The counts up to the limit say what passed it.
    } catch (const std::exception&) {
        // A damaged page tree or resources: what was found counts.
    }
    return cost;
}

}  // namespace sv::vx

/*
 * Decides, before a PDF page is rendered, whether its drawing stays within what a page of its size
 * may take, and raises a worded refusal when it does not. The page's size in pixels gives a set of
 * limits, the measure walks the drawing under those limits, and the resulting cost is compared
 * with them one limit at a time. The first limit found passed supplies the reason, so the order of
 * the checks decides which message the user sees. Nothing is kept between calls.
 */
#include "platform/vexilon/codecs/PdfPageImages.h"

#include "platform/vexilon/PageBudget.h"
#include "platform/vexilon/VxError.h"
#include "platform/vexilon/drawing/PdfDrawingCost.h"

#include <qpdf/QPDFObjectHandle.hh>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <stdexcept>
#include <vector>

namespace sv::vx {

namespace {

// Below 1e15 the number is written whole, rounded to the nearest; from there on in two significant
// digits, so 2.5e15 reads "2.5e+15" and llround is not given a value too large for its result.
std::string Count(double n) {
    if (n < 1e15) return std::to_string(std::llround(n));
    char text[32];
    std::snprintf(text, sizeof text, "%.2g", n);
    return text;
}

// What the page does of a kind of the renderer's work, as a refusal names it: the count whole, or
// "more than" it when the measure stopped before the end of the page.
std::string Counted(DrawingWork kind, double count, bool whole, const PdfDrawingCost& cost) {
    const std::string n = (whole ? "" : "more than ") + Count(count);
    switch (kind) {
        case DrawingWork::Operators: return "carries out " + n + " operators";
        case DrawingWork::PathEdges: return "draws paths whose edges cross its rows " + n + " times";
        case DrawingWork::Painting: return "draws " + n + " pixels of paint";
        case DrawingWork::Dashes: return "draws " + n + " dashes";
        case DrawingWork::Glyphs: return "draws " + n + " glyphs";
        case DrawingWork::Images: return "draws images of " + n + " samples";
        case DrawingWork::Shading: return "draws " + n + " shaded pixels and mesh parts";
        case DrawingWork::PatternCells: return "draws " + n + " pattern cells";
        case DrawingWork::Groups: return "draws " + n + " pixels of transparency groups and soft masks";
        case DrawingWork::Fonts: {
            const std::string megabytes = Count(cost.fontProgramBytes / (1 << 20)) + " MB";
            // The singular wording needs a finished measure: a count of 1 from one that was cut
            // reads "more than 1 times".
            return whole && count == 1 ? "loads a font program of " + megabytes
                                       : "loads font programs " + n + " times, " + megabytes + " in all";
        }
    }
    // Reached only by a value outside the kinds listed above; the bare count still gives a
    // readable message.
    return n;
}

}  // namespace

std::size_t MaxContentBytes(double pixels) {
    // Clamped while still a double, so the cast gets a value in range: 935,000 pixels give the 8
    // MB minimum, 20,000,000 give 20,000,000 bytes.
    return static_cast<std::size_t>(
        std::clamp(pixels, static_cast<double>(kMinPageContentBytes), static_cast<double>(kMaxPageContentBytes)));
}

PdfDrawingLimits PdfDrawingLimitsOf(QPDFPageObjectHelper page, double xDpi, double yDpi) {
    const PdfDeviceBox device = PdfPageDeviceBox(page, xDpi, yDpi);
    const PdfDeviceBox floor = PdfPageDeviceBox(page, kDrawingFloorDpi, kDrawingFloorDpi);
    const double pixels = std::max(device.width, 0.0) * std::max(device.height, 0.0);
    // The work limits use the largest of the real size, the size at the floor resolution and the
    // fixed floor. A page of 935,000 pixels that has 8,415,000 at 300 dpi may take 560 x 8,415,000
    // = 4,712,400,000 of work. The content limit and the black and white choice below use the real
    // pixels instead.
    const double counted = std::max({pixels, floor.width * floor.height, kDrawingFloorPixels});
    PdfDrawingLimits limits;
    limits.work = kDrawingWorkPerPixel * counted;
    limits.patternWork = kPatternWorkPerPixel * counted;
    limits.memory = static_cast<double>(kPageBytes);
    limits.contentBytes = MaxContentBytes(pixels);
    limits.operators = kMaxPageOperators;
    limits.imagePixels = kMaxPageImagePixels;
    limits.arrayItems = kMaxImageArrayItems;
    limits.blackAndWhite = PdfRendersInBlackAndWhite(pixels);
    return limits;
}

void CheckPdfPageDrawing(QPDFPageObjectHelper page, int filePage, double xDpi, double yDpi, const std::string& path) {
    const PdfDeviceBox device = PdfPageDeviceBox(page, xDpi, yDpi);
    const PdfDrawingLimits limits = PdfDrawingLimitsOf(page, xDpi, yDpi);
    // The limits and the measure must be taken at the same resolution, or the cost would be
    // compared with the allowance of another page size.
    const PdfDrawingCost cost = MeasurePdfPageDrawing(page, xDpi, yDpi, limits);
    const std::string which = "PDF page " + std::to_string(filePage);
    const std::size_t cells = static_cast<std::size_t>(DrawingWork::PatternCells);
    const auto refuseForWork = [&] {
        std::size_t dearest = cells;
        // Pattern cells past their own limit are named at once, even if another kind took more, as
        // the loop then does not run. Otherwise the kind with the most work is named, and cells
        // win a tie.
        for (std::size_t k = 0; k < kDrawingWorkKinds && cost.workOf[cells] <= limits.patternWork; ++k)
            if (cost.workOf[k] > cost.workOf[dearest]) dearest = k;
        RaiseVxError(which + " is too large to render: it " +
                     Counted(static_cast<DrawingWork>(dearest), cost.countOf[dearest], !cost.cut, cost) +
                     ", more than the renderer may do for a page of " + Count(device.width) + " x " +
                     Count(device.height) + " pixels: " + path);
    };
    // The work passed its limit first: the measure went on counting it, whatever limit ended that.
    if (cost.workPassedFirst) refuseForWork();
    if (cost.contentBytes > limits.contentBytes) {
        RaiseVxError(which + " is too large to render: it draws with more than " +
                     std::to_string(limits.contentBytes >> 20) + " MB of operators: " + path);
    }
    if (cost.operators > limits.operators) {
        RaiseVxError(which + " is too large to render: it draws with more than " + Count(limits.operators) +
                     " operators: " + path);
    }
    // An array of exactly 64 items passes; 65 are refused, as damage rather than size.
    if (cost.longestArray > kMaxImageArrayItems) {
        RaiseVxError(which + " is damaged: an image's " + cost.longestArrayKey + " array holds " +
                     std::to_string(cost.longestArray) + " items, more than " + std::to_string(kMaxImageArrayItems) +
                     ": " + path);
    }
    if (cost.imagePixels > kMaxPageImagePixels) {
        // An image past the limit alone is named by its own size. Two images of 100,000,000 and
        // 80,000,000 pixels each fit under 150,000,000, so their sum is reported: "images of
        // 180000000 pixels in all".
        const std::string size = std::to_string(cost.largestWidth) + " x " + std::to_string(cost.largestHeight);
        // The one image that is too large, or all of them.
        std::string images = cost.largestPixels > kMaxPageImagePixels && !cost.largestInside.empty()
                                 ? "an image whose " + cost.largestInside + " data holds " + size + " pixels"
                             : cost.largestPixels > kMaxPageImagePixels || cost.largestPixels >= cost.imagePixels
                                 ? "an image of " + size + " pixels"
                                 : "images of " + std::string(cost.cut ? "more than " : "") + Count(cost.imagePixels) +
                                       " pixels in all";
        RaiseVxError(which + " is too large to render: it draws " + images + ", more than " +
                     Count(kMaxPageImagePixels) + ": " + path);
    }
    if (cost.memory > limits.memory) {
        const std::string most = std::to_string(kPageBytes >> 20) + " MB";
        // Where the measure has only a lower bound, the limit alone is named. Otherwise the need
        // is rounded up, so that 500.2 MB reads 501 MB and not the same figure as the limit.
        RaiseVxError(which + " is too large to render: " + cost.memoryWhat + " would need " +
                     (cost.memoryAtLeast ? "more than " + most : Count(std::ceil(cost.memory / (1 << 20))) + " MB, more than " + most) +
                     ": " + path);
    }
    // Checked last, so a page that also passes a limit above gets that more specific reason,
    // unless its work passed first. Pattern cells can refuse a page whose total work is within
    // bounds.
    if (cost.work > limits.work || cost.workOf[cells] > limits.patternWork) refuseForWork();
}

}  // namespace sv::vx

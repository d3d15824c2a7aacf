#include "platform/vexilon/codecs/PdfPageImages.h"

#include "platform/vexilon/PageBudget.h"
#include "platform/vexilon/VxError.h"
#include "platform/vexilon/codecs/PdfDrawingCost.h"

#include <qpdf/Pipeline.hh>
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

// Keeps what a stream decodes to, and stops the decoding once it would hold more than the cap.
class CappedPipe final : public Pipeline {
public:
    CappedPipe(std::string& out, std::size_t cap) : Pipeline("capped", nullptr), out_(out), cap_(cap) {}
    void write(unsigned char const* data, size_t length) override {
        const std::size_t room = cap_ - out_.size();
        out_.append(reinterpret_cast<const char*>(data), std::min(length, room));
        if (length > room) {
            over = true;
            throw std::length_error("stream data beyond the cap");
        }
    }
    void finish() override {}
    bool over = false;

private:
    std::string& out_;
    std::size_t cap_;
};

}  // namespace

StreamData DecodeStreamCapped(QPDFObjectHandle stream, std::size_t cap, std::string& out) {
    out.clear();
    CappedPipe pipe(out, cap);
    bool filtered = false;
    bool whole = false;
    try {
        // qpdf stops at the pipe's exception and answers false.
        whole = stream.pipeStreamData(&pipe, &filtered, 0, qpdf_dl_generalized, true);
    } catch (const std::exception&) {
        whole = false;
    }
    if (pipe.over) return StreamData::OverCap;
    return whole && filtered ? StreamData::Whole : StreamData::Undecodable;
}

std::size_t ContentBytesCapped(QPDFObjectHandle content, std::size_t cap) {
    std::size_t total = 0;
    std::string data;
    for (QPDFObjectHandle stream : content.isArray() ? content.getArrayAsVector() : std::vector{content}) {
        if (!stream.isStream()) continue;
        const StreamData got = DecodeStreamCapped(stream, cap - total, data);
        if (got == StreamData::OverCap) return cap + 1;
        if (got == StreamData::Whole) total += data.size();
    }
    return total;
}

namespace {

std::string Count(double n) {
    if (n < 1e15) return std::to_string(std::llround(n));
    char text[32];
    std::snprintf(text, sizeof text, "%.2g", n);
    return text;
}

// What is counted of each kind of the renderer's work, as a refusal names it.
std::string Counted(DrawingWork kind, double count) {
    const std::string n = Count(count);
    switch (kind) {
        case DrawingWork::Operators: return n + " operators";
        case DrawingWork::PathEdges: return "paths whose edges cross its rows " + n + " times";
        case DrawingWork::Painting: return n + " pixels of paint";
        case DrawingWork::Dashes: return n + " dashes";
        case DrawingWork::Glyphs: return n + " glyphs";
        case DrawingWork::Images: return "images of " + n + " samples";
        case DrawingWork::Shading: return n + " shaded pixels and mesh parts";
        case DrawingWork::PatternCells: return n + " pattern cells";
        case DrawingWork::Groups: return n + " pixels of transparency groups and soft masks";
    }
    return n;
}

}  // namespace

std::size_t MaxContentBytes(double pixels) {
    return static_cast<std::size_t>(
        std::clamp(pixels, static_cast<double>(kMinPageContentBytes), static_cast<double>(kMaxPageContentBytes)));
}

PdfDrawingLimits PdfDrawingLimitsOf(QPDFPageObjectHelper page, double xDpi, double yDpi) {
    const PdfDeviceBox device = PdfPageDeviceBox(page, xDpi, yDpi);
    const PdfDeviceBox floor = PdfPageDeviceBox(page, kDrawingFloorDpi, kDrawingFloorDpi);
    const double pixels = std::max(device.width, 0.0) * std::max(device.height, 0.0);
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
    const PdfDrawingCost cost = MeasurePdfPageDrawing(page, xDpi, yDpi, limits);
    const std::string which = "PDF page " + std::to_string(filePage);
    if (cost.contentBytes > limits.contentBytes) {
        RaiseVxError(which + " is too large to render: it draws with more than " +
                     std::to_string(limits.contentBytes >> 20) + " MB of operators: " + path);
    }
    if (cost.operators > limits.operators) {
        RaiseVxError(which + " is too large to render: it draws with more than " + Count(limits.operators) +
                     " operators: " + path);
    }
    if (cost.longestArray > kMaxImageArrayItems) {
        RaiseVxError(which + " is damaged: an image's " + cost.longestArrayKey + " array holds " +
                     std::to_string(cost.longestArray) + " items, more than " + std::to_string(kMaxImageArrayItems) +
                     ": " + path);
    }
    if (cost.imagePixels > kMaxPageImagePixels) {
        std::string images = cost.largestPixels >= cost.imagePixels
                                 ? "an image of " + std::to_string(cost.largestWidth) + " x " +
                                       std::to_string(cost.largestHeight) + " pixels"
                                 : "images of " + Count(cost.imagePixels) + " pixels in all";
        RaiseVxError(which + " is too large to render: it draws " + images + ", more than " +
                     Count(kMaxPageImagePixels) + ": " + path);
    }
    if (cost.memory > limits.memory) {
        RaiseVxError(which + " is too large to render: " + cost.memoryWhat + " would need " +
                     Count(cost.memory / (1 << 20)) + " MB, more than " + std::to_string(kPageBytes >> 20) +
                     " MB: " + path);
    }
    const std::size_t cells = static_cast<std::size_t>(DrawingWork::PatternCells);
    if (cost.work > limits.work || cost.workOf[cells] > limits.patternWork) {
        std::size_t dearest = cells;
        for (std::size_t k = 0; k < kDrawingWorkKinds && cost.workOf[cells] <= limits.patternWork; ++k)
            if (cost.workOf[k] > cost.workOf[dearest]) dearest = k;
        RaiseVxError(which + " is too large to render: it draws " +
                     Counted(static_cast<DrawingWork>(dearest), cost.countOf[dearest]) +
                     ", more than the renderer may do for a page of " + Count(device.width) + " x " +
                     Count(device.height) + " pixels: " + path);
    }
}

}  // namespace sv::vx

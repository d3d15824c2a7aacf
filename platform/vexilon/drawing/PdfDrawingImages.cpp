// What images cost the renderer (PdfDrawingWalk.h): their samples decoded each time they are drawn
// (what JBIG2, JPEG 2000 and progressive JPEG data declares inside it decoded whole, a CCITT
// coding's rows at their own width), worked out through the colour space's tint transform one by
// one where no table serves, and scaled to their size on the page, through their masks: a soft
// mask is drawn into a mask as large as the page first, a stencil mask scaled to the image's size.
#include "platform/vexilon/drawing/PdfDrawingWalk.h"

#include "platform/vexilon/CheckedNumber.h"
#include "platform/vexilon/drawing/PdfDrawingWeights.h"

#include <algorithm>
#include <cmath>

namespace sv::vx::drawing {

double Walk::Declared(double width, double height, int arrayItems, const char* arrayKey, const char* inside) {
    const double pixels = width * height;
    cost_.imagePixels += pixels;
    if (pixels > cost_.largestPixels) {
        cost_.largestPixels = pixels;
        cost_.largestWidth = TruncatedTo<int>(width);
        cost_.largestHeight = TruncatedTo<int>(height);
        cost_.largestInside = inside;
    }
    if (arrayItems > cost_.longestArray) {
        cost_.longestArray = arrayItems;
        cost_.longestArrayKey = arrayKey;
    }
    if (cost_.longestArray > limits_.arrayItems) Stop();
    if (cost_.imagePixels > limits_.imagePixels) Passed();
    return pixels;
}

const ImageData& Walk::DataOf(QPDFObjectHandle image) {
    const QPDFObjGen id = image.getObjGen();
    if (!id.isIndirect()) return directImageData_ = ReadImageData(image);
    if (auto it = imageData_.find(id); it != imageData_.end()) return it->second;
    return imageData_[id] = ReadImageData(image);
}

void Walk::Image(const std::map<std::string_view, InlineValue>& inlineKeys, QPDFObjectHandle object,
                 const State& s, QPDFObjectHandle resources) {
    double width = 0, height = 0, components = 1, bits = 8;
    const auto dimension = [](double v) { return std::isfinite(v) && v > 0 ? v : 0; };
    QPDFObjectHandle softMask, stencil;
    bool colourKey = false;
    ColourSpaceCost space;
    ImageData inside;
    if (object.isStream()) {
        QPDFObjectHandle dict = object.getDict();
        width = dimension(Number(dict.getKey("/Width")));
        height = dimension(Number(dict.getKey("/Height")));
        bits = std::clamp(Number(dict.getKey("/BitsPerComponent"), 8), 1.0, 16.0);
        for (const char* key : {"/Decode", "/Filter", "/DecodeParms"}) {
            QPDFObjectHandle a = dict.getKey(key);
            if (a.isArray()) Declared(0, 0, a.getArrayNItems(), key);
        }
        if (dict.getKey("/SMask").isStream()) softMask = dict.getKey("/SMask");
        if (dict.getKey("/Mask").isStream()) stencil = dict.getKey("/Mask");
        colourKey = dict.getKey("/Mask").isArray();
        if (!dict.getKey("/ImageMask").isBool() || !dict.getKey("/ImageMask").getBoolValue()) {
            components = 3;
            space = functions_.ColourSpace(dict.getKey("/ColorSpace"), resources);
        }
        inside = DataOf(object);
    } else {
        const auto value = [&](std::string_view full, std::string_view brief) -> const InlineValue* {
            auto it = inlineKeys.find(full);
            if (it == inlineKeys.end()) it = inlineKeys.find(brief);
            return it == inlineKeys.end() ? nullptr : &it->second;
        };
        const auto number = [&](std::string_view full, std::string_view brief) {
            const InlineValue* v = value(full, brief);
            return v && v->first->kind == ContentOperand::Kind::Number ? v->first->number : 0.0;
        };
        constexpr struct {
            const char *full, *brief, *key;
        } kArrays[] = {{"Decode", "D", "/Decode"}, {"Filter", "F", "/Filter"}, {"DecodeParms", "DP", "/DecodeParms"}};
        for (const auto& a : kArrays)
            if (const InlineValue* v = value(a.full, a.brief); v && v->items >= 0) Declared(0, 0, v->items, a.key);
        width = dimension(number("Width", "W"));
        height = dimension(number("Height", "H"));
        // A CCITT coding's parameters, among the image's keys as they are read.
        const InlineValue* filter = value("Filter", "F");
        if (filter && filter->first->kind == ContentOperand::Kind::Name &&
            (filter->first->name == "CCITTFaxDecode" || filter->first->name == "CCF")) {
            const double bitsRead = number("BitsPerComponent", "BPC");
            inside = ReadCcittRows(value("Columns", "Columns") ? number("Columns", "Columns") : 1728,
                                   number("Rows", "Rows"), width, height, bitsRead > 0 ? std::min(bitsRead, 16.0) : 1);
        }
        const InlineValue* named = value("ColorSpace", "CS");
        if (named && named->first->kind == ContentOperand::Kind::Name)
            space = functions_.ColourSpace(QPDFObjectHandle::newName("/" + std::string(named->first->name)), resources);
        components = 3;
    }
    const double samples = Declared(width, height, 0, "");
    if (inside.coding[0] != '\0' && inside.largestWidth * inside.largestHeight > 0)
        Declared(inside.largestWidth, inside.largestHeight, 0, "", inside.coding);
    double maskSamples = 0;
    for (QPDFObjectHandle mask : {softMask, stencil}) {
        if (!mask.isStream()) continue;
        maskSamples += Declared(dimension(Number(mask.getDict().getKey("/Width"))),
                                dimension(Number(mask.getDict().getKey("/Height"))), 0, "");
    }
    // The colour space is read anew, and a table made of a one-component image's values (through
    // the tint transform); other samples go through it one by one.
    const double tint = space.tint.setup * kFunctionSetup +
                        (space.tabled ? std::ldexp(1.0, static_cast<int>(bits)) : samples) * space.tint.steps * kFunctionStep;
    Memory(space.tint.bytes, "a colour space's tint transform");
    const Box device = Transformed(s.ctm, 0, 0, 1, 1);
    const Box held{Held({device.x0, device.y0}).x, Held({device.x0, device.y0}).y, Held({device.x1, device.y1}).x,
                   Held({device.x1, device.y1}).y};
    if (held.Intersect(s.clip).Empty()) return;  // the renderer reads nothing of an image off the page
    if (inside.bytes > 0) Memory(inside.bytes, "an image's data decoded");
    // The renderer scales the whole image to its size on the page before it clips it.
    const double scaled = std::min(held.Area(), 1e24);
    double masking = 0;
    const double maskWidth = stencil.isStream() ? Number(stencil.getDict().getKey("/Width")) : 0;
    const double maskHeight = stencil.isStream() ? Number(stencil.getDict().getKey("/Height")) : 0;
    if (softMask.isStream() || maskWidth > width || maskHeight > height) {
        // A mask as large as the page, cleared, the mask scaled into it, the image drawn through it.
        const double page = pageWidth_ * pageHeight_;
        masking = page * kSoftMaskPixel + scaled * (kImagePixel + kMaskedPixel);
        Memory(page + scaled * components, "an image's soft mask");
    } else if (stencil.isStream()) {
        // The mask scaled to the image's size, the image drawn through it.
        masking = samples * kImagePixel + scaled * kMaskedPixel;
    } else if (colourKey) {
        masking = scaled * kMaskedPixel;
    }
    Memory(scaled * components, "an image scaled");
    Add(DrawingWork::Images,
        (samples + maskSamples) * kImageSample + tint +
            inside.samples * (std::string_view(inside.coding) == "JPEG 2000" ? kJpxSample : kCodedSample) +
            scaled * kImagePixel + masking,
        samples + maskSamples + inside.samples);
}

}  // namespace sv::vx::drawing

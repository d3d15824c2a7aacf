/*
 * Presents a barcode hit to scripts as an object with readable properties. The hit is stored once
 * at construction, and its rectangle is copied into a separate object that scripts can change side
 * by side. From then on that object holds the current position, and Hit() merges it back for
 * callers in C++. Length is computed from the text on each read, and Data is built afresh each
 * time from the stored bytes.
 */
#include "platform/vexilon/objects/BarcodeResult.h"

#include "platform/vexilon/objects/VexilonTypeLib.h"

namespace sv::vx {

using automation::Variant;
namespace vbtype = automation::vbtype;

namespace {

// The value's bytes as a Byte array (0-based), as scripts receive binary data.
Variant BytesVariant(const std::string& bytes) {
    std::vector<Variant> values;
    values.reserve(bytes.size());
    for (unsigned char c : bytes) values.emplace_back(static_cast<std::uint8_t>(c));
    return Variant(automation::SafeArray::FromValues(std::move(values)));
}

}  // namespace

// Counts lead bytes only: "é" is stored as C3 A9 and counts 1, because A9 has the continuation
// pattern 10xxxxxx. The text is not checked for being well formed.
int Utf8Length(const std::string& text) {
    int n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

const automation::TypeInfo& BarcodeRectangle::GetTypeInfo() const {
    using R = BarcodeRectangle;
    // Built on the first call and shared by all rectangles; the accessors get the instance passed
    // in.
    static const automation::TypeInfo info =
        automation::DispatchClass<R>("VxBarcodeRect", "{6C1F3A20-5B1E-4C59-9A61-2F0D7E3B9A21}", VexilonTypeLib())
            .Property("left", vbtype::kLong, [](R& r) { return r.rect.left; },
                      [](R& r, const Variant& v) { r.rect.left = automation::CLng(v); })
            .Property("top", vbtype::kLong, [](R& r) { return r.rect.top; },
                      [](R& r, const Variant& v) { r.rect.top = automation::CLng(v); })
            .Property("right", vbtype::kLong, [](R& r) { return r.rect.right; },
                      [](R& r, const Variant& v) { r.rect.right = automation::CLng(v); })
            .Property("bottom", vbtype::kLong, [](R& r) { return r.rect.bottom; },
                      [](R& r, const Variant& v) { r.rect.bottom = automation::CLng(v); })
            .Build();
    return info;
}

BarcodeResult::BarcodeResult(BarcodeHit hit)
    : hit_(std::move(hit)), rectangle_(std::make_shared<BarcodeRectangle>()) {
    // Read from `hit_`, since the parameter has already been moved from.
    rectangle_->rect = hit_.rect;
}

BarcodeHit BarcodeResult::Hit() const {
    BarcodeHit h = hit_;
    // `hit_.rect` keeps the position first found; only the returned copy carries the corrected
    // sides.
    h.rect = rectangle_->rect;
    return h;
}

const automation::TypeInfo& BarcodeResult::GetTypeInfo() const {
    using B = BarcodeResult;
    // The properties have getters only, so a script cannot put another object in place of
    // Rectangle, though it can set the sides of the one it gets.
    static const automation::TypeInfo info =
        automation::DispatchClass<B>("VxBarcode", "{6C1F3A20-5B1E-4C59-9A61-2F0D7E3B9A20}", VexilonTypeLib())
            .Property("Rectangle", "VxBarcodeRect", [](B& b) { return Variant(b.rectangle_); })
            .Property("Type", kBarcodeTypeEnum, [](B& b) { return b.hit_.type; })
            .Property("Rotation", kRotationEnum, [](B& b) { return b.hit_.rotation; })
            .Property("Encoding", kEncodingEnum, [](B& b) { return b.hit_.encoding; })
            .Property("Length", vbtype::kLong, [](B& b) { return Utf8Length(b.hit_.text); })
            .Property("Text", vbtype::kString, [](B& b) { return b.hit_.text; })
            .Property("Data", vbtype::kVariant, [](B& b) { return BytesVariant(b.hit_.data); })
            .Property("ModuleSize", vbtype::kDouble, [](B& b) { return b.hit_.moduleSize; })
            .Default("Text")
            .Build();
    return info;
}

}  // namespace sv::vx

/*
 * Reads a page's barcodes in one pass and hands them out one at a time. FirstBarcode runs the
 * whole read with the current settings and stores the results; NextBarcode only steps through that
 * list, so it needs a FirstBarcode before it. The four reader kinds share one class and one set of
 * script members, and differ in settings.kind, which also selects the class name that scripts see.
 */
#include "platform/vexilon/objects/ReaderObject.h"

#include "platform/vexilon/objects/ImageObject.h"
#include "platform/vexilon/objects/VexilonTypeLib.h"
#include "platform/vexilon/VxError.h"
#include "platform/vexilon/barcodes/ReadingContext.h"

namespace sv::vx {

namespace {

using automation::Variant;
using Args = std::vector<Variant>;
using R = BarcodeReaderObject;
namespace vbtype = automation::vbtype;

// Nothing is accepted and clears the image; a plain value or an object of another class raises, so
// the reader's image is always null or an ImageObject.
std::shared_ptr<ImageObject> ImageOf(const Variant& v) {
    if (v.IsNothing()) return nullptr;
    if (!v.IsObject()) RaiseVxError("The reader's Image must be an image object");
    auto image = std::dynamic_pointer_cast<ImageObject>(v.AsObject());
    if (!image) RaiseVxError("The reader's Image must be an image object");
    return image;
}

// Turns a null result, the end of the list, into Nothing, which a script can test for.
Variant ResultVariant(const std::shared_ptr<BarcodeResult>& r) { return r ? Variant(r) : Variant::Nothing(); }

// Makes a script property out of one ReaderSettings field, reached through a member pointer. The
// field's C++ type picks the conversion at compile time: CBool for bool, CLng for the rest,
// enumerations included only if a long converts to them.
template <class M>
void Setting(automation::DispatchClass<R>& cls, const char* name, M ReaderSettings::*field, const char* type) {
    cls.Property(
        name, type, [field](R& r) { return r.settings.*field; },
        [field](R& r, const Variant& v) {
            if constexpr (std::is_same_v<M, bool>) r.settings.*field = automation::CBool(v);
            else r.settings.*field = automation::CLng(v);
        });
}

// Called once for each reader kind; the members are the same, only the name and identifier differ.
automation::TypeInfo BuildInfo(const char* name, const char* guid) {
    automation::DispatchClass<R> cls(name, guid, VexilonTypeLib());
    cls.Property(
        "Image", "VxImage", [](R& r) { return r.image ? Variant(r.image) : Variant::Nothing(); },
        [](R& r, const Variant& v) { r.image = ImageOf(v); });
    Setting(cls, "Type", &ReaderSettings::type, kBarcodeTypeEnum);
    Setting(cls, "AutoDetect1D", &ReaderSettings::autoDetect1D, vbtype::kBoolean);
    Setting(cls, "Algorithm", &ReaderSettings::algorithm, vbtype::kLong);
    Setting(cls, "ValidateOptChecksum", &ReaderSettings::validateOptChecksum, vbtype::kLong);
    Setting(cls, "Encodings", &ReaderSettings::encodings, vbtype::kLong);
    Setting(cls, "Directions", &ReaderSettings::directions, vbtype::kLong);
    Setting(cls, "DiagFlags", &ReaderSettings::diagFlags, vbtype::kLong);
    cls.Method("FirstBarcode", 0, [](R& r, Args&) { return ResultVariant(r.FirstBarcode()); }, "VxBarcode");
    cls.Method("NextBarcode", 0, [](R& r, Args&) { return ResultVariant(r.NextBarcode()); }, "VxBarcode");
    return cls.Build();
}

}  // namespace

BarcodeReaderObject::BarcodeReaderObject(BarcodeReaderKind kind) { settings.kind = kind; }

std::shared_ptr<BarcodeResult> BarcodeReaderObject::FirstBarcode() {
    // Cleared before anything can raise, so after a failed read NextBarcode returns null and not a
    // barcode of the previous page.
    results_.clear();
    next_ = 0;
    if (!image) RaiseVxError("Barcode reading: no image is set on the reader");
    // Settings and image are used only here: changing them later leaves the stored results as they
    // are until the next FirstBarcode.
    for (BarcodeHit& h : ReadPageBarcodes(settings, image->raster(), image->Reading()))
        results_.push_back(std::make_shared<BarcodeResult>(std::move(h)));
    return NextBarcode();
}

std::shared_ptr<BarcodeResult> BarcodeReaderObject::NextBarcode() {
    // next_ stops at the end of the list, so further calls keep returning null.
    if (next_ >= results_.size()) return nullptr;
    return results_[next_++];
}

const automation::TypeInfo& BarcodeReaderObject::GetTypeInfo() const {
    // The same class names and identifiers for as long as the readers exist, so stored
    // reader configurations keep matching.
    static const automation::TypeInfo infos[] = {
        BuildInfo("VxReader1D", "{6C1F3A20-5B1E-4C59-9A61-2F0D7E3B9A11}"),
        BuildInfo("VxDataMatrixReader", "{6C1F3A20-5B1E-4C59-9A61-2F0D7E3B9A12}"),
        BuildInfo("VxPdf417Reader", "{6C1F3A20-5B1E-4C59-9A61-2F0D7E3B9A13}"),
        BuildInfo("VxQrReader", "{6C1F3A20-5B1E-4C59-9A61-2F0D7E3B9A14}"),
    };
    // The kind's numeric value is the index, so the array must stay in the order of
    // BarcodeReaderKind, and a new kind needs an entry.
    return infos[static_cast<int>(settings.kind)];
}

std::shared_ptr<BarcodeReaderObject> CreateReader1D() {
    return std::make_shared<BarcodeReaderObject>(BarcodeReaderKind::OneD);
}
std::shared_ptr<BarcodeReaderObject> CreateDataMatrixReader() {
    return std::make_shared<BarcodeReaderObject>(BarcodeReaderKind::DataMatrix);
}
std::shared_ptr<BarcodeReaderObject> CreatePdf417Reader() {
    return std::make_shared<BarcodeReaderObject>(BarcodeReaderKind::Pdf417);
}
std::shared_ptr<BarcodeReaderObject> CreateQrReader() {
    return std::make_shared<BarcodeReaderObject>(BarcodeReaderKind::Qr);
}

}  // namespace sv::vx

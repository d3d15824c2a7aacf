/*
 * Describes four reader classes to scripts, all served by one C++ class that differs only in its
 * kind. Settings are bound straight to the object's fields, and both search methods ignore the
 * object and return Nothing.
 */
#include "platform/vexilon/PlaceholderReader.h"

namespace sv::vx {

namespace {

automation::TypeInfo BuildInfo(const char* name, const char* guid) {
    using automation::Variant;
    using Args = std::vector<Variant>;
    using R = PlaceholderReader;
    automation::DispatchClass<R> cls(name, guid, VexilonTypeLib());
    AddImageProperty(cls)
        .Field("Type", &R::Type)
        .Field("AutoDetect1D", &R::AutoDetect1D)
        .Field("Algorithm", &R::Algorithm)
        .Field("ValidateOptChecksum", &R::ValidateOptChecksum)
        .Field("Encodings", &R::Encodings)
        .Field("Directions", &R::Directions)
        .Field("DiagFlags", &R::DiagFlags)
        .Method("FirstBarcode", 0, [](R&, Args&) { return Variant::Nothing(); }, automation::vbtype::kObject)
        .Method("NextBarcode", 0, [](R&, Args&) { return Variant::Nothing(); }, automation::vbtype::kObject);
    return cls.Build();
}

}  // namespace

const automation::TypeInfo& PlaceholderReader::GetTypeInfo() const {
    // Built once, on the first call, and kept for the life of the program, so the returned
    // reference stays valid.
    static const automation::TypeInfo infos[] = {
        BuildInfo("VxReader1D", "{6C1F3A20-5B1E-4C59-9A61-2F0D7E3B9A11}"),
        BuildInfo("VxDataMatrixReader", "{6C1F3A20-5B1E-4C59-9A61-2F0D7E3B9A12}"),
        BuildInfo("VxPdf417Reader", "{6C1F3A20-5B1E-4C59-9A61-2F0D7E3B9A13}"),
        BuildInfo("VxQrReader", "{6C1F3A20-5B1E-4C59-9A61-2F0D7E3B9A14}"),
    };
    // The array order must follow ReaderKind: Qr is 3 and picks the fourth entry.
    return infos[static_cast<int>(kind_)];
}

}  // namespace sv::vx

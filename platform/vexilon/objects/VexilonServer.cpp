/*
 * Hands out the component's objects to scripts. The image, repair, tools and colour objects are
 * made here directly, while the barcode readers come from free functions of the same names.
 * GetTypeInfo exposes each factory as a method without arguments, wraps the shared pointer in a
 * Variant and names the automation class of the result. The server declares no fields of its own,
 * so the factories can be called in any order.
 */
#include "platform/vexilon/objects/VexilonServer.h"

#include "platform/vexilon/objects/AdvColor.h"
#include "platform/vexilon/objects/ImageObject.h"
#include "platform/vexilon/objects/ReaderObject.h"
#include "platform/vexilon/objects/Repair.h"
#include "platform/vexilon/objects/Tools.h"
#include "platform/vexilon/objects/VexilonTypeLib.h"

namespace sv::vx {

std::shared_ptr<ImageObject> VexilonServer::CreateImage() const { return std::make_shared<ImageObject>(); }
std::shared_ptr<BarcodeReaderObject> VexilonServer::CreateReader1D() const {
    // The vx:: qualifier is required: without it the name would find this member function first,
    // and the call would recurse without end.
    return vx::CreateReader1D();
}
std::shared_ptr<BarcodeReaderObject> VexilonServer::CreateDataMatrixReader() const {
    return vx::CreateDataMatrixReader();
}
std::shared_ptr<BarcodeReaderObject> VexilonServer::CreatePdf417Reader() const {
    return vx::CreatePdf417Reader();
}
std::shared_ptr<BarcodeReaderObject> VexilonServer::CreateQrReader() const {
    return vx::CreateQrReader();
}
// The caller has to set an image with a page on the new object before its blank-page test, which
// raises otherwise.
std::shared_ptr<Repair> VexilonServer::CreateRepair() const { return std::make_shared<Repair>(); }
std::shared_ptr<Tools> VexilonServer::CreateTools() const { return std::make_shared<Tools>(); }
std::shared_ptr<AdvColor> VexilonServer::CreateAdvColor() const { return std::make_shared<AdvColor>(); }

const automation::TypeInfo& VexilonServer::GetTypeInfo() const {
    using automation::Variant;
    using Args = std::vector<Variant>;
    using S = VexilonServer;
    // The last argument must match the name the result's class registers under, as "VxTools" does
    // in Tools. For the readers it is what tells them apart, since they share the C++ type
    // BarcodeReaderObject.
    static const automation::TypeInfo info =
        automation::DispatchClass<S>("Vexilon", "{6C1F3A20-5B1E-4C59-9A61-2F0D7E3B9A00}", VexilonTypeLib())
            .Method("CreateImage", 0, [](S& s, Args&) { return Variant(s.CreateImage()); }, "VxImage")
            .Method("CreateReader1D", 0, [](S& s, Args&) { return Variant(s.CreateReader1D()); }, "VxReader1D")
            .Method("CreateDataMatrixReader", 0, [](S& s, Args&) { return Variant(s.CreateDataMatrixReader()); },
                    "VxDataMatrixReader")
            .Method("CreatePdf417Reader", 0, [](S& s, Args&) { return Variant(s.CreatePdf417Reader()); },
                    "VxPdf417Reader")
            .Method("CreateQrReader", 0, [](S& s, Args&) { return Variant(s.CreateQrReader()); }, "VxQrReader")
            .Method("CreateRepair", 0, [](S& s, Args&) { return Variant(s.CreateRepair()); }, "VxRepair")
            .Method("CreateTools", 0, [](S& s, Args&) { return Variant(s.CreateTools()); }, "VxTools")
            .Method("CreateAdvColor", 0, [](S& s, Args&) { return Variant(s.CreateAdvColor()); }, "VxAdvColor")
            .Build();
    return info;
}

}  // namespace sv::vx

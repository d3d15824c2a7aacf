// The server of the imaging and recognition component ("Vexilon.Vexilon"): the
// factory of image objects, barcode readers and the repair, tools and colour objects.
#pragma once

#include "platform/automation/Dispatch.h"

#include <memory>

namespace sv::vx {

class ImageObject;
class Repair;
class Tools;
class AdvColor;
class BarcodeReaderObject;

inline constexpr const char* kVexilonServerProgId = "Vexilon.Vexilon";

class VexilonServer : public automation::DispatchObject {
public:
    std::shared_ptr<ImageObject> CreateImage() const;
    std::shared_ptr<BarcodeReaderObject> CreateReader1D() const;
    std::shared_ptr<BarcodeReaderObject> CreateDataMatrixReader() const;
    std::shared_ptr<BarcodeReaderObject> CreatePdf417Reader() const;
    std::shared_ptr<BarcodeReaderObject> CreateQrReader() const;
    std::shared_ptr<Repair> CreateRepair() const;
    std::shared_ptr<Tools> CreateTools() const;
    std::shared_ptr<AdvColor> CreateAdvColor() const;

    const automation::TypeInfo& GetTypeInfo() const override;
};

}  // namespace sv::vx

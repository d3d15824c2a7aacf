// The barcode reader objects the server hands out (1-D, DataMatrix, PDF417, QR): scripts
// set the image and the settings by name, then walk the results with FirstBarcode and
// NextBarcode. The page is read when FirstBarcode is called.
#pragma once

#include "platform/automation/Dispatch.h"
#include "platform/vexilon/objects/BarcodeResult.h"
#include "platform/vexilon/barcodes/ReaderSettings.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace sv::vx {

class ImageObject;

class BarcodeReaderObject : public automation::DispatchObject {
public:
    explicit BarcodeReaderObject(BarcodeReaderKind kind);

    ReaderSettings settings;
    std::shared_ptr<ImageObject> image;

    // Reads the image's current page and returns its first barcode, or null when none.
    // Raises when no image is set or its page cannot be read.
    std::shared_ptr<BarcodeResult> FirstBarcode();
    // The next barcode of the last FirstBarcode, or null after the last one.
    std::shared_ptr<BarcodeResult> NextBarcode();

    const automation::TypeInfo& GetTypeInfo() const override;

private:
    std::vector<std::shared_ptr<BarcodeResult>> results_;
    std::size_t next_ = 0;
};

std::shared_ptr<BarcodeReaderObject> CreateReader1D();
std::shared_ptr<BarcodeReaderObject> CreateDataMatrixReader();
std::shared_ptr<BarcodeReaderObject> CreatePdf417Reader();
std::shared_ptr<BarcodeReaderObject> CreateQrReader();

}  // namespace sv::vx

// The reader records of a reading run: a configured reader of the imaging component with the
// settings root of its barcode definition and its role id, and the barcodes a run keeps.
//
// Threads: records of one page processor, used on its thread.
#pragma once

#include "foundation/UtilXmlAPI.h"

#include <memory>
#include <string>

namespace sv::vx {
class BarcodeReaderObject;
class BarcodeResult;
}  // namespace sv::vx

namespace sv {

class clsScript;

struct clsBarcodeReader {
    std::shared_ptr<vx::BarcodeReaderObject> reader;
    std::string nodeRoot;  // "Barcode", "Barcode1" or "Barcode2"
    std::string id;        // "primary", "secondary", or "" in the reporting mode
};

// A barcode kept for a page.
struct clsBarcode {
    std::shared_ptr<vx::BarcodeResult> bc;
    pugi::xml_node nodeImage;
    std::shared_ptr<clsBarcodeReader> reader;
    pugi::xml_node nodeResult;
    std::shared_ptr<clsScript> script;  // the script that prepared the copy; null for a plain read
};

}  // namespace sv

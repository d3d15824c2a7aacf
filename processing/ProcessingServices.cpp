#include "processing/ProcessingServices.h"

#include "processing/BarcodeValueText.h"
#include "processing/ProcessingMode.h"
#include "processing/clsMacros.h"

namespace sv {

std::string ProcessingServices::ExpandMacros(const std::string& text, bool deleteUnknownMacros) {
    return macros_.Expand(text, deleteUnknownMacros);
}

int ProcessingServices::GetProcessingMode() { return sv::GetProcessingMode(macros_.Settings()); }

bool ProcessingServices::IsPlainText(const std::string& text) { return sv::IsPlainText(text); }

int ProcessingServices::GetBinDataFormat(int listCode) { return sv::GetBinDataFormat(listCode); }

std::string ProcessingServices::ConvertBarcodeValue(pugi::xml_node barcode, int format,
                                                    const std::string& replacement) {
    std::string dataType;
    return sv::ConvertBarcodeValue(barcode, format, replacement, dataType);
}

}  // namespace sv

// What the session engine's core asks of the processing layer (IProcessingServices of
// sessioncore/EngineServices.h), answered by the program's macro table, the processing mode and
// the barcode value texts. The shell connects the one instance at start-up:
//   gEngineServices().processing = &gProcessingServices();
// Called on the user-interface thread, like the macro table it uses.
#pragma once

#include "sessioncore/EngineServices.h"

namespace sv {

class ProcessingServices final : public IProcessingServices {
public:
    std::string ExpandMacros(const std::string& text, bool deleteUnknownMacros) override;
    int GetProcessingMode() override;
    bool IsPlainText(const std::string& text) override;
    int GetBinDataFormat(int listCode) override;
    std::string ConvertBarcodeValue(pugi::xml_node barcode, int format, const std::string& replacement) override;
};

ProcessingServices& gProcessingServices();

}  // namespace sv

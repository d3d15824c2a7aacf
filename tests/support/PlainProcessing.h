// Processing services that leave texts as they are: no macros, a fixed processing mode, texts of
// printable ASCII (and tab, LF, CR) counted as plain. For tests and benchmarks of the engine.
#pragma once

#include "sessioncore/EngineServices.h"

#include <string>

namespace sv::test {

class PlainProcessing : public IProcessingServices {
public:
    explicit PlainProcessing(int processingMode = 5) : mode(processingMode) {}

    std::string ExpandMacros(const std::string& text, bool) override { return text; }
    int GetProcessingMode() override { return mode; }
    bool IsPlainText(const std::string& text) override {
        for (const unsigned char c : text)
            if (!(c >= 32 && c <= 127) && c != '\t' && c != '\n' && c != '\r') return false;
        return true;
    }
    int GetBinDataFormat(int) override { return 0; }
    std::string ConvertBarcodeValue(pugi::xml_node, int, const std::string&) override { return ""; }

    int mode;
};

}  // namespace sv::test

// Processing services that leave texts as they are (no macros) and give a fixed processing mode.
// For tests and benchmarks of the engine.
#pragma once

#include "sessioncore/EngineServices.h"

#include <string>

namespace sv::test {

class PlainProcessing : public IProcessingServices {
public:
    explicit PlainProcessing(int processingMode = 5) : mode(processingMode) {}

    std::string ExpandMacros(const std::string& text, bool) override { return text; }
    int GetProcessingMode() override { return mode; }

    int mode;
};

}  // namespace sv::test

// Processing services that leave texts as they are (no macros). For tests and benchmarks of the
// engine.
#pragma once

#include "sessioncore/EngineServices.h"

#include <string>

namespace sv::test {

class PlainProcessing : public IProcessingServices {
public:
    std::string ExpandMacros(const std::string& text, bool) override { return text; }
};

}  // namespace sv::test

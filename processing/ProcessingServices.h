// What the session engine's core asks of the processing layer (IProcessingServices of
// sessioncore/EngineServices.h), answered by a session's macro table.
// A run context connects its own instance.
// Called on the user-interface thread, like the macro table it uses.
#pragma once

#include "sessioncore/EngineServices.h"

namespace sv {

class clsMacros;

class ProcessingServices final : public IProcessingServices {
public:
    // macros: the session's macro table (not owned).
    explicit ProcessingServices(clsMacros& macros) : macros_(macros) {}
    std::string ExpandMacros(const std::string& text, bool deleteUnknownMacros) override;

private:
    clsMacros& macros_;
};

}  // namespace sv

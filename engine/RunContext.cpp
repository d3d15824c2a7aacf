#include "engine/RunContext.h"

#include "engine/clsProcBarcode.h"

namespace sv {

RunContext::RunContext(clsXmlSettings& settings)
    : RunState(settings),
      macros_(macroContext_, settings),
      processingServices_(macros_),
      procBarcode_(std::make_shared<clsProcBarcode>(*this)),
      session_(*this) {
    macros_.fatalErrorSink = [this](const std::string& text) { gFatalError() = text; };
    gEngineServices().processing = &processingServices_;
}

RunContext::~RunContext() {
    // A script may still hold the processor; its reading workers end with the context.
    procBarcode_->EndWorkers();
}

}  // namespace sv

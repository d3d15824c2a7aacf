// The run context: everything one session works with, made by whoever runs sessions (the shell,
// a test) and passed down by reference. It is the low layers' RunState (values, documents,
// controls, services) plus the session's macro table and context, the page processor, the
// reading panels, the hooks into the program above and the session object itself. Two contexts
// in one process share nothing, so their sessions never see each other.
//
// Threads: the user-interface thread of its sessions only (its RunControl excepted).
#pragma once

#include "engine/ReadingPhase.h"
#include "engine/clsSession.h"
#include "processing/MacroContext.h"
#include "processing/ProcessingServices.h"
#include "processing/clsMacros.h"
#include "sessioncore/RunState.h"

#include <memory>

namespace sv {

class clsProcBarcode;

class RunContext final : public RunState {
public:
    // settings: the project the sessions read (not owned; it outlives the context). The
    // context's own processing services are connected; the other services start empty.
    explicit RunContext(clsXmlSettings& settings);
    ~RunContext() override;

    // gMacroContext: what the macros stand for while a template is expanded.
    MacroContext& gMacroContext() { return macroContext_; }
    // gMacros: the session's macro table; Expand leaves its unknown tokens in gFatalError.
    clsMacros& gMacros() { return macros_; }
    // The processing services answering the low layers (connected in gEngineServices).
    ProcessingServices& gProcessingServices() { return processingServices_; }
    // gProcBarcode: the page processor of the reading phase.
    clsProcBarcode& gProcBarcode() { return *procBarcode_; }
    std::shared_ptr<clsProcBarcode> gProcBarcodePtr() { return procBarcode_; }
    // The option panels the reading phase asks.
    ReadingPanels& gReadingPanels() { return readingPanels_; }
    // The session's hooks into the program above.
    SessionHooks& gSessionHooks() { return hooks_; }
    // gSession: the session object of this context.
    clsSession& gSession() { return session_; }

private:
    MacroContext macroContext_;
    clsMacros macros_;
    ProcessingServices processingServices_;
    std::shared_ptr<clsProcBarcode> procBarcode_;
    ReadingPanels readingPanels_;
    SessionHooks hooks_;
    clsSession session_;
};

}  // namespace sv

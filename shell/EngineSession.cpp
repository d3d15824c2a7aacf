#include "shell/EngineSession.h"

#include "foundation/SvError.h"
#include "foundation/ErrorCatalogue.h"
#include "shell/MainForm.h"
#include "shell/Startup.h"

namespace sv {

namespace {

constexpr const char* kNoSessionRun = "The session run is not part of this build yet";

class PendingSessionRunner final : public ISessionRunner {
public:
    void BuildSources() override {}
    void DoExec(bool) override { RaiseError(err::kGeneral, "Session", kNoSessionRun); }
};

}  // namespace

ISessionRunner& gEngineSessionRunner() {
    static PendingSessionRunner runner;
    return runner;
}

void SetRunModes(const RunPlan&) {}

void ConnectSessionHooks(MainForm&) {}

void RunCommandLineSession(MainForm& form) {
    AddCommandLineError(kNoSessionRun);
    ExitWithErrors(form);
}

}  // namespace sv

#include "sessioncore/RunState.h"

#include "sessioncore/EngineServices.h"
#include "foundation/UtilFileSystem.h"

namespace sv {

std::string SVStateName(std::int32_t state) {
    switch (state) {
    case SVState::stopped: return "stopped";
    case SVState::startProcessing: return "startProcessing";
    case SVState::startMonitoring: return "startMonitoring";
    case SVState::running: return "running";
    case SVState::monitoring: return "monitoring";
    case SVState::terminating: return "terminating";
    case SVState::Pausing: return "Pausing";
    default: return {};
    }
}

std::int32_t& gState() {
    static std::int32_t value = SVState::stopped;
    return value;
}

bool& gSessionActive() {
    static bool value = false;
    return value;
}

bool& gContinuousRun() {
    static bool value = false;
    return value;
}

bool& gExitAfterSession() {
    static bool value = false;
    return value;
}

bool& gScriptTestMode() {
    static bool value = false;
    return value;
}

bool& gMeasureTimes() {
    static bool value = false;
    return value;
}

bool& gSuppressEvents() {
    static bool value = false;
    return value;
}

std::string& gFatalError() {
    static std::string value;
    return value;
}

std::string& gLastError() {
    static std::string value;
    return value;
}

std::string& gCmdErrors() {
    static std::string value;
    return value;
}

std::string& gSessionId() {
    static std::string value;
    return value;
}

std::vector<std::string>& gSourcePaths() {
    static std::vector<std::string> value;
    return value;
}

void AddCommandLineError(const std::string& line) {
    std::string& errors = gCmdErrors();
    if (!errors.empty()) errors += "\r\n";
    errors += line;
}

RunControl& gRunControl() {
    static RunControl controls;
    return controls;
}

bool IsProcessing() { return gRunControl().RunActive(); }

bool IsMonitorPaused() { return IsProcessing() && !gRunControl().PauseEnabled() && gContinuousRun(); }

bool AnySourceFolderExists() {
    for (const std::string& path : gSourcePaths())
        if (IsExistingFolder(path)) return true;
    return false;
}

namespace {
int ProcessingMode() {
    IProcessingServices* processing = gEngineServices().processing;
    return processing != nullptr ? processing->GetProcessingMode() : 0;
}
}  // namespace

bool IsReportingMode() { return ProcessingMode() == 5; }

bool IsDocumentMode() {
    const int mode = ProcessingMode();
    return mode >= 1 && mode <= 4;
}

void SetStatusText(const std::string& text, bool bAdd) {
    if (IStatusPanel* panel = gEngineServices().statusPanel) panel->DisplayText(text, bAdd);
}

}  // namespace sv

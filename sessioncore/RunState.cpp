/*
 * Holds what one session context shares between its phases. The typed settings are loaded at
 * construction and again by LoadProject, and the mode tests answer from that loaded copy, so later
 * changes to the settings reader show only after another load.
 */
#include "sessioncore/RunState.h"

#include "foundation/SvError.h"
#include "foundation/UtilFileSystem.h"
#include "sessioncore/ExceptionRecords.h"
#include "sessioncore/SessionJournal.h"
#include "platform/ipc/clsNamedPipeMsgServer.h"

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

RunState::RunState(clsXmlSettings& settings) : settings_(settings), project_(ProjectSettings::Load(settings)) {}

// The assignment comes after a complete load, so if Load raises, the earlier settings stay in
// place.
void RunState::LoadProject() { project_ = ProjectSettings::Load(settings_); }

// Defined here because the unique_ptr members need the full types of the pipe server and the
// journal, which the header only declares.
RunState::~RunState() = default;

void RunState::AddCommandLineError(const std::string& line) {
    if (!cmdErrors_.empty()) cmdErrors_ += "\r\n";
    // Taken after the separator, so the hook receives the new line without the CR LF before it.
    const std::size_t start = cmdErrors_.size();
    // One problem, one line: a text of several lines (an XML parse error, a script error) has
    // its lines joined.
    bool gap = false;
    for (const char c : line) {
        if (c == '\r' || c == '\n') {
            gap = true;
            continue;
        }
        // A run of breaks gives at most one blank: "a", two line breaks, "b" becomes "a b". Breaks
        // at the start or end of the text add nothing.
        if (gap && !cmdErrors_.empty() && cmdErrors_.back() != ' ' && cmdErrors_.back() != '\n') cmdErrors_ += ' ';
        gap = false;
        cmdErrors_ += c;
    }
    if (cmdErrorHook_) cmdErrorHook_(cmdErrors_.substr(start));
}

ipc::clsNamedPipeMsgServer& RunState::gStatusPipe() {
    if (!statusPipe_) statusPipe_ = std::make_unique<ipc::clsNamedPipeMsgServer>();
    return *statusPipe_;
}

bool RunState::IsMonitorPaused() const { return IsProcessing() && !runControl_.PauseEnabled() && continuousRun_; }

bool RunState::AnySourceFolderExists() const {
    for (const std::string& path : sourcePaths_)
        if (IsExistingFolder(path)) return true;
    return false;
}

IProcessingServices& RunState::gProcessing() const {
    if (services_.processing == nullptr) {
        RaiseError(err::kGeneral, exsrc::kSortivo, "No processing services are connected to the run");
    }
    return *services_.processing;
}

int RunState::ProcessingMode() const { return project_.profile.ProcessingMode(); }

bool RunState::IsReportingMode() const { return ProcessingMode() == 5; }

bool RunState::IsDocumentMode() const {
    const int mode = ProcessingMode();
    // Mode 0 gives false here and in IsReportingMode, so the two tests are not opposites.
    return mode >= 1 && mode <= 4;
}

void RunState::SetStatusText(const std::string& text, bool bAdd) {
    if (IStatusPanel* panel = services_.statusPanel) panel->DisplayText(text, bAdd);
}

}  // namespace sv

#include "shell/SessionCommands.h"

#include "engine/clsSession.h"
#include "sessioncore/StatusEvents.h"
#include "foundation/DoEvents.h"
#include "foundation/FlagScope.h"
#include "foundation/MruList.h"
#include "foundation/SvError.h"
#include "foundation/clsXmlSettings.h"
#include "panels/frmPreferences.h"
#include "processing/BarcodeNameMacros.h"
#include "shell/ProjectConfig.h"

namespace sv {

const char* ToolbarKey(SessionCommand command) {
    switch (command) {
        case SessionCommand::Start: return "Start";
        case SessionCommand::Monitor: return "Monitor";
        case SessionCommand::Pause: return "Pause";
        case SessionCommand::Stop: return "Cancel";
    }
    return "";
}

SessionCommands::SessionCommands(ProjectConfig& project, ISessionRunner& session, RunState& run,
                                 const frmPreferences& preferences)
    : project_(project), session_(session), run_(run), controls_(run.gRunControl()), preferences_(preferences) {}

void SessionCommands::SetCommandEnabled(SessionCommand command, bool enabled) {
    switch (command) {
        case SessionCommand::Start: start_ = enabled; break;
        case SessionCommand::Monitor: controls_.SetMonitorEnabled(enabled); break;
        case SessionCommand::Pause: controls_.SetPauseEnabled(enabled); break;
        case SessionCommand::Stop: controls_.SetStopEnabled(enabled); break;
    }
    if (hooks.commandChanged) hooks.commandChanged(command, enabled);
}

void SessionCommands::SetIdleControlsEnabled(bool enabled) {
    if (!toolbarsLoaded) return;
    idle_ = enabled;
    if (hooks.idleControlsChanged) hooks.idleControlsChanged(enabled);
    SetCommandEnabled(SessionCommand::Monitor, enabled);
    SetCommandEnabled(SessionCommand::Start, enabled);
}

void SessionCommands::RunSession(bool continuous) {
    // A start while a run is active starts nothing and leaves the running session's state alone;
    // nor does one while the program closes.
    if (controls_.RunActive() || run_.gSessionActive() || closing_) return;
    run_.gScriptTestMode() = false;
    RaiseStateUpdate(run_, SVState::running);
    try {
        project_.SaveConfigLocal();
        session_.BuildSources();
        session_.DoExec(continuous);
    } catch (...) {
        EndFailedSession(CurrentErrorAsSvError().description());
        return;
    }
    // The state reads stopped again once the session has ended (the state event keeps a state 0
    // out of gState), so the next queued request is accepted.
    run_.gState() = SVState::stopped;
    RaiseStateUpdate(run_, SVState::stopped);
}

void SessionCommands::EndFailedSession(const std::string& description) {
    // Idle again first, so whatever the report does, the next start is accepted.
    run_.gSessionActive() = false;
    SetCommandEnabled(SessionCommand::Stop, false);
    SetCommandEnabled(SessionCommand::Pause, false);
    DoExecEnd();
    run_.gState() = SVState::stopped;
    RaiseStateUpdate(run_, SVState::stopped);

    // Reported as a session's fatal error: the Status panel and status file, SV.LastError, and a
    // line of the command-line error text.
    ReportFatalError(run_, description.empty() ? std::string("Unknown error") : description);
    // A start that failed before its session began shows its message where a session shows.
    if (WindowVisible() && hooks.showStatusPanel) hooks.showStatusPanel();
    if (hooks.writeServiceStatus) hooks.writeServiceStatus("status", "");
    // A close or "terminate" asked for during the session ends the program now that it is over.
    if (run_.gExitAfterSession()) Terminate();
}

void SessionCommands::Start() {
    if (configOnlyMode) {
        if (!projectFileOption.empty()) {
            project_.SaveConfigToFile(projectFileOption);
        } else {
            project_.cmdLineMode = false;  // closing writes the working configuration
        }
        if (!Close()) UnloadAllForms();
        return;
    }
    RunSession(false);
}

void SessionCommands::Monitor() {
    if (controls_.RunActive() && run_.gContinuousRun() && !controls_.PauseEnabled()) {
        RaiseStateUpdate(run_, SVState::monitoring);
        SetCommandEnabled(SessionCommand::Pause, true);
        SetCommandEnabled(SessionCommand::Monitor, false);
        if (hooks.writeServiceStatus) hooks.writeServiceStatus("status", "");
        return;
    }
    RunSession(true);
}

void SessionCommands::Pause() {
    RaiseStateUpdate(run_, SVState::Pausing);
    SetCommandEnabled(SessionCommand::Pause, false);
    SetCommandEnabled(SessionCommand::Monitor, true);
}

void SessionCommands::Stop() {
    RaiseStateUpdate(run_, SVState::terminating);
    SetCommandEnabled(SessionCommand::Stop, false);
}

void SessionCommands::StopButton() {
    if (configOnlyMode) {
        if (!Close()) UnloadAllForms();
        return;
    }
    Stop();
}

void SessionCommands::DoExecInit() {
    project_.SaveConfig(false);
    SetCommandEnabled(SessionCommand::Stop, true);
    if (run_.gContinuousRun()) SetCommandEnabled(SessionCommand::Pause, true);
    SetIdleControlsEnabled(false);
    if (WindowVisible() && hooks.showStatusPanel) hooks.showStatusPanel();
    if (hooks.optionTreeChanged) hooks.optionTreeChanged(false);
}

void SessionCommands::DoExecEnd() {
    if (!toolbarsLoaded) return;
    SetIdleControlsEnabled(true);
    // The toolbar button keeps the idle state until the idle timer refreshes the source list.
    controls_.SetMonitorEnabled(InputSourceFolderExists(run_.Settings()));
    if (hooks.optionTreeChanged) hooks.optionTreeChanged(true);
    SetCommandEnabled(SessionCommand::Stop, false);
    SetCommandEnabled(SessionCommand::Pause, false);
}

void SessionCommands::Timer1Tick() {
    const bool modal = hooks.modalDialogOpen && hooks.modalDialogOpen();
    if (WindowVisible() && !StopEnabled() && !modal) {
        if (project_.DocSnapshot()) {
            const bool wasModified = project_.GetModified();
            project_.UpdateModified();
            if (project_.GetModified() != wasModified) UpdateCaption();
        }
        try {
            session_.BuildSources();
        } catch (...) {
            // A source list that cannot be built (a macro the table lacks) offers no folder to
            // monitor; a start reports the reason as its session's fatal error.
            SetCommandEnabled(SessionCommand::Monitor, false);
        }
    }
    if (hooks.pollStatusPipe) {
        hooks.pollStatusPipe();
    } else {
        PollStatusPipe(run_);
    }

    const std::int32_t state = run_.gState();
    if (state != SVState::startProcessing && state != SVState::startMonitoring) return;
    if (queuedStartPosted_) return;
    const bool monitor = state == SVState::startMonitoring;
    auto run = [this, monitor] {
        queuedStartPosted_ = false;
        // The request may have been taken back (or already carried out) in the meantime.
        const std::int32_t now = run_.gState();
        if (now != (monitor ? SVState::startMonitoring : SVState::startProcessing)) return;
        if (monitor) {
            Monitor();
        } else {
            Start();
        }
    };
    if (hooks.post) {
        queuedStartPosted_ = true;
        hooks.post(run);
    } else {
        run();
    }
}

void SessionCommands::RefreshMonitorCommand() {
    if (controls_.RunActive() || run_.gSessionActive()) return;
    try {
        project_.SaveConfigLocal();
        session_.BuildSources();
    } catch (...) {
        SetCommandEnabled(SessionCommand::Monitor, false);
    }
}

void SessionCommands::RunPendingRequest() {
    const std::string request = pendingRequest;
    pendingRequest.clear();
    if (request == kPendingMonitor) {
        Monitor();
    } else if (request == kPendingStart) {
        Start();
    }
}

void SessionCommands::GoalChanged() {
    project_.SaveConfigLocal();
    if (hooks.goalChanged) hooks.goalChanged();
}

std::string SessionCommands::Caption() const {
    std::string caption = std::string(kProductTitle) + "  ";
    const std::string name = GetFileNameOnly(project_.GetConfigFileName());
    if (!name.empty()) caption += "[" + name + "]";
    if (project_.GetModified()) caption += " *";
    return caption;
}

void SessionCommands::UpdateCaption() {
    caption_ = Caption();
    if (hooks.captionChanged) hooks.captionChanged(caption_);
}

bool SessionCommands::RequestClose() {
    if (run_.gSessionActive()) {
        if (hooks.hideTrayIcon) hooks.hideTrayIcon();
        run_.gExitAfterSession() = true;
        return false;
    }
    project_.SaveConfig(false);
    const std::string& path = project_.GetConfigFileName();
    if (!path.empty() && project_.GetModified() && !project_.cmdLineMode && !processMode &&
        preferences_.PromptSaveConfig() && hooks.askSaveModified) {
        const std::string question = "Project for " + GetFileNameOnly(path) + " has been modified\n" +
                                     "Do you want to save modified project?";
        if (hooks.askSaveModified(question)) {
            project_.SaveConfig(false);
            project_.SaveConfigToFile(path);
        }
    }
    return true;
}

bool SessionCommands::Unload() {
    if (closing_) return false;  // the close that waits for the clients unloads
    AskClientsToLetGo();
    if (automationMode) return false;
    UnloadNow();
    return true;
}

void SessionCommands::AskClientsToLetGo() {
    if (!hooks.releaseAutomationClients) return;
    // The clients' calls are served while they are waited for; none of them starts a session.
    const FlagScope closing(closing_);
    hooks.releaseAutomationClients();
}

void SessionCommands::UnloadNow() {
    unloaded_ = true;
    if (hooks.unloading) hooks.unloading();
    UnloadAllForms();
    if (hooks.programEnds) hooks.programEnds();
}

bool SessionCommands::Close() {
    return RequestClose() && Unload();
}

void SessionCommands::Terminate() {
    if (run_.gSessionActive()) {
        if (hooks.hideTrayIcon) hooks.hideTrayIcon();
        run_.gExitAfterSession() = true;
        return;
    }
    if (closing_ || !RequestClose()) return;
    // The controlling program ends the process even while an automation client is attached;
    // the clients hear of it first.
    AskClientsToLetGo();
    UnloadNow();
}

void SessionCommands::UnloadAllForms() {
    run_.Settings().errOnNotFound = false;
    if (hooks.hideTrayIcon) hooks.hideTrayIcon();
    DoEvents();
    if (hooks.unloadOtherWindows) hooks.unloadOtherWindows();
}

}  // namespace sv

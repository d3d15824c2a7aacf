/*
 * Carries requests from outside the main window over to the session commands and the project
 * document, holding no run state of its own. A start can be queued as a request string that a
 * later RunPendingRequest() carries out, while pause, stop and terminate go straight to the
 * commands. Window work goes through commands_.hooks, looked up at each call, so hooks connected
 * after construction count and empty ones are passed over.
 */
#include "shell/SessionServiceTarget.h"

#include "sessioncore/RunState.h"
#include "shell/ProjectConfig.h"
#include "shell/SessionCommands.h"

namespace sv {

SessionServiceTarget::SessionServiceTarget(SessionCommands& commands, ProjectConfig& project,
                                           std::function<IInputSourceText*()> inputSource)
    : commands_(commands), project_(project), inputSource_(std::move(inputSource)) {}

RunState& SessionServiceTarget::Run() { return commands_.Run(); }

bool SessionServiceTarget::StartEnabled() {
    return commands_.StartEnabled();
}

// Asking has an effect: while no run is active, the refresh rebuilds the project document and
// source list, so it must come before the flag is read.
bool SessionServiceTarget::MonitorEnabled() {
    commands_.RefreshMonitorCommand();
    return commands_.MonitorEnabled();
}

void SessionServiceTarget::SetPendingRequest(const std::string& request) {
    commands_.pendingRequest = request;
}

std::string SessionServiceTarget::PendingRequest() {
    return commands_.pendingRequest;
}

void SessionServiceTarget::RunPendingRequest() {
    commands_.RunPendingRequest();
}

void SessionServiceTarget::MonitorAction() {
    commands_.Monitor();
}

void SessionServiceTarget::PauseAction() {
    commands_.Pause();
}

void SessionServiceTarget::StopAction() {
    // Takes the button's path, which closes the program in configure-only mode; DoCancel() stops
    // the session in either mode.
    commands_.StopButton();
}

void SessionServiceTarget::DoPause() {
    commands_.Pause();
}

void SessionServiceTarget::DoCancel() {
    commands_.Stop();
}

void SessionServiceTarget::Terminate() {
    commands_.Terminate();
}

bool SessionServiceTarget::WindowVisible() {
    const SessionCommandHooks& hooks = commands_.hooks;
    return hooks.windowVisible && hooks.windowVisible();
}

void SessionServiceTarget::ShowWindow(bool show) {
    const SessionCommandHooks& hooks = commands_.hooks;
    if (!hooks.showWindow) return;
    hooks.showWindow(show);
    // Shown during a run, the window shows the run.
    if (show && Run().IsProcessing() && hooks.showStatusPanel) hooks.showStatusPanel();
}

void SessionServiceTarget::ShowTrayIcon(bool show) {
    const SessionCommandHooks& hooks = commands_.hooks;
    const auto& hook = show ? hooks.showTrayIcon : hooks.hideTrayIcon;
    if (hook) hook();
}

void SessionServiceTarget::SetTrayIcon(const std::string& pictureName) {
    if (commands_.hooks.setTrayPicture) commands_.hooks.setTrayPicture(pictureName);
}

void SessionServiceTarget::KeepMinimumHeight() {
    // The window's layout keeps its minimum size itself.
}

bool SessionServiceTarget::LoadConfigFromFile(const std::string& path, bool bAsk) {
    return project_.LoadConfigFromFile(path, bAsk);
}

IInputSourceText* SessionServiceTarget::InputSource() {
    // Callers must expect null, both without a callback and before the panel exists.
    return inputSource_ ? inputSource_() : nullptr;
}

void SessionServiceTarget::CloseMainWindow() {
    // A return does not mean the window has gone: during a session the close is put off until the
    // session ends.
    commands_.Close();
}

bool& SessionServiceTarget::AutomationMode() {
    // Hands out the flag itself, so a caller's write directly decides whether the window may
    // unload.
    return commands_.automationMode;
}

}  // namespace sv

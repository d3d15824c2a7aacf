#include "shell/SessionServiceTarget.h"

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
    return window.windowVisible && window.windowVisible();
}

void SessionServiceTarget::ShowWindow(bool show) {
    if (window.showWindow) window.showWindow(show);
}

void SessionServiceTarget::ShowTrayIcon(bool show) {
    if (window.showTrayIcon) window.showTrayIcon(show);
}

void SessionServiceTarget::SetTrayIcon(const std::string& pictureName) {
    if (window.setTrayIcon) window.setTrayIcon(pictureName);
}

void SessionServiceTarget::KeepMinimumHeight() {
    if (window.keepMinimumHeight) window.keepMinimumHeight();
}

bool SessionServiceTarget::LoadConfigFromFile(const std::string& path, bool bAsk) {
    return project_.LoadConfigFromFile(path, bAsk);
}

IInputSourceText* SessionServiceTarget::InputSource() {
    return inputSource_ ? inputSource_() : nullptr;
}

void SessionServiceTarget::CloseMainWindow() {
    commands_.Close();
}

bool& SessionServiceTarget::AutomationMode() {
    return commands_.automationMode;
}

}  // namespace sv

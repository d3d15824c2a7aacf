// The requests from outside the program carried out on the main window's model: the session
// commands (SessionCommands) for starts, pauses, stops, terminate and closing, the project work
// (ProjectConfig) for Configure, the Input panel for the sources, and the window's hooks of the
// session commands for what only a window has (visibility, tray icon). Without a window those
// hooks stay empty: the window reads as hidden and showing it does nothing.
//
// Closing through SV.DoExit: RequestClose(), then, once it allows the unload, Unload().
//
// Threads: the user-interface thread only.
#pragma once

#include "shell/ServiceTarget.h"

#include <functional>
#include <string>

namespace sv {

class ProjectConfig;
class SessionCommands;

class SessionServiceTarget final : public IServiceTarget {
public:
    // inputSource: the Input panel's source list, asked at each use (nullptr before it exists).
    SessionServiceTarget(SessionCommands& commands, ProjectConfig& project,
                         std::function<IInputSourceText*()> inputSource);

    RunState& Run() override;
    bool StartEnabled() override;
    bool MonitorEnabled() override;
    void SetPendingRequest(const std::string& request) override;
    std::string PendingRequest() override;
    void RunPendingRequest() override;
    void MonitorAction() override;
    void PauseAction() override;
    void StopAction() override;
    void DoPause() override;
    void DoCancel() override;
    void Terminate() override;
    bool WindowVisible() override;
    void ShowWindow(bool show) override;
    void ShowTrayIcon(bool show) override;
    void SetTrayIcon(const std::string& pictureName) override;
    void KeepMinimumHeight() override;
    bool LoadConfigFromFile(const std::string& path, bool bAsk) override;
    IInputSourceText* InputSource() override;
    void CloseMainWindow() override;
    bool& AutomationMode() override;

private:
    SessionCommands& commands_;
    ProjectConfig& project_;
    std::function<IInputSourceText*()> inputSource_;
};

}  // namespace sv

// What requests from outside the program drive: the main window's session commands, its
// visibility and tray icon, its project loading and source list, and the end of the program.
// The service commands (ServiceCommands) and the automation server (SV) work only through it;
// the main window implements it, or, while the program runs without one, the headless
// command-state machine.
//
// The Stop, Pause and Monitor buttons' enabled states are gRunControl()'s; the Start button's is
// asked here.
//
// Threads: the user-interface thread only.
#pragma once

#include <string>

namespace sv {

class IInputSourceText;

class IServiceTarget {
public:
    virtual ~IServiceTarget() = default;

    // The Start command (cmdProcess) is enabled.
    virtual bool StartEnabled() = 0;
    // The Start action (cmdProcess_Click): rebuilds the project document and runs a session.
    virtual void StartAction() = 0;
    // The Monitor action (cmdMonitor_Click): resumes a paused monitoring session, or rebuilds
    // the project document and runs a monitoring session.
    virtual void MonitorAction() = 0;
    // The Pause button's action (cmdPause_MouseDown).
    virtual void PauseAction() = 0;
    // The Stop button's action (cmdCancel_MouseDown).
    virtual void StopAction() = 0;
    // DoPause and DoCancel of the main window (the automation members).
    virtual void DoPause() = 0;
    virtual void DoCancel() = 0;

    // The main window is visible.
    virtual bool WindowVisible() = 0;
    // Shows the main window (with the Status panel while a run is active) or hides it.
    virtual void ShowWindow(bool show) = 0;
    // Shows or removes the tray icon.
    virtual void ShowTrayIcon(bool show) = 0;
    // Makes the picture of that name (of the toolbar pictures) the tray icon.
    virtual void SetTrayIcon(const std::string& pictureName) = 0;
    // Keeps the main window at its minimum height.
    virtual void KeepMinimumHeight() = 0;

    // LoadConfigFromFile of the main window; on failure gLastError holds the reason.
    virtual bool LoadConfigFromFile(const std::string& path, bool bAsk) = 0;
    // The Input panel's source list.
    virtual IInputSourceText& InputSource() = 0;

    // A close request of the main window, with the closing rules (deferred during a session).
    virtual void CloseMainWindow() = 0;
    // Unloads every window and ends the program now (the service command "terminate" when no
    // session runs).
    virtual void EndProgram() = 0;
};

}  // namespace sv

// What requests from outside the program drive: the main window's session commands, its
// visibility and tray icon, its project loading and source list, and its closing. The service
// commands (ServiceCommands) and the automation server (SV) work only through it.
// SessionServiceTarget (SessionServiceTarget.h) implements it over the session commands; tests
// put a fake in its place.
//
// The Stop, Pause and Monitor buttons' enabled states are the run state's gRunControl(); the
// Start button's is asked here.
//
// Threads: the user-interface thread only.
#pragma once

#include <string>

namespace sv {

class IInputSourceText;
class RunState;

class IServiceTarget {
public:
    virtual ~IServiceTarget() = default;

    // The run state of the session the requests act on.
    virtual RunState& Run() = 0;
    // The Start command (cmdProcess) is enabled.
    virtual bool StartEnabled() = 0;
    // Queues a start for the service timer: kPendingStart or kPendingMonitor (replacing an
    // earlier one); RunPendingRequest starts it and clears it.
    virtual void SetPendingRequest(const std::string& request) = 0;
    virtual std::string PendingRequest() = 0;
    virtual void RunPendingRequest() = 0;
    // The Monitor command (cmdMonitor) is enabled, its rule checked now: while no run is active,
    // whether an input source, as the panels hold it now, is an existing folder.
    virtual bool MonitorEnabled() = 0;
    // The Monitor action (cmdMonitor_Click); the service commands use it to resume a paused
    // monitoring session.
    virtual void MonitorAction() = 0;
    // The Pause and Stop buttons' actions (cmdPause_MouseDown, cmdCancel_MouseDown).
    virtual void PauseAction() = 0;
    virtual void StopAction() = 0;
    // DoPause and DoCancel of the main window (the automation members).
    virtual void DoPause() = 0;
    virtual void DoCancel() = 0;
    // The service command "terminate": during a session the program ends after it; otherwise
    // it ends now.
    virtual void Terminate() = 0;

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
    // The Input panel's source list; nullptr before the panel exists.
    virtual IInputSourceText* InputSource() = 0;

    // A close request of the main window with the closing rules (SV.DoExit, after it cleared
    // gAutomationMode).
    virtual void CloseMainWindow() = 0;
    // gAutomationMode: an automation client holds an SV; the main window does not unload while
    // it is set.
    virtual bool& AutomationMode() = 0;
};

}  // namespace sv

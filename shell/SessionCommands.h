// The main window's session commands without its window: Start, Monitor, Pause and Stop with
// their enabled states (the run-state indicators the rest of the program tests), the session and
// idle layouts, the 200 ms idle timer with the queued starts it carries out, the processing goal,
// the caption with its modified mark, and the closing rules (a close during a session is turned
// into an exit after it; an attached automation client keeps the window loaded).
//
// The window (toolbars, menus, tray icon, option tree) is a view: it connects the hooks and
// calls the operations; a run without a window (-p, -sx) drives the same object from a QTimer.
// Service commands and automation clients use it like this:
//   - gState() == SVState::startProcessing / startMonitoring (RaiseStateUpdate(16 / 32)) queues a
//     start that the next Timer1Tick() carries out through Start() / Monitor();
//   - pendingRequest (kPendingStart / kPendingMonitor) queues a start that RunPendingRequest()
//     (the service timer's tick) carries out;
//   - Pause() and Stop() act at once; callers test PauseEnabled() / StopEnabled() first;
//   - Terminate() is the "terminate" service command, RequestClose() + Unload() every other close.
//
// Threads: one object per program, used on the user-interface thread only.
#pragma once

#include "sessioncore/RunState.h"

#include <functional>
#include <string>

namespace sv {

class ProjectConfig;
class frmPreferences;

// The four session commands; their toolbar buttons are "Start", "Monitor", "Pause", "Cancel".
enum class SessionCommand { Start, Monitor, Pause, Stop };

// The key of the command toolbar button that shows a command's state.
const char* ToolbarKey(SessionCommand command);

// Requests queued by the service commands.
inline constexpr const char* kPendingStart = "pendingStart";
inline constexpr const char* kPendingMonitor = "pendingMonitor";

// The product title the caption begins with.
inline constexpr const char* kProductTitle = "Sortivo";

// What the commands need of the session run (the engine's session object).
class ISessionRunner {
public:
    virtual ~ISessionRunner() = default;
    // BuildSources(""): the source list from Input\Source, and with it the Monitor command (enabled
    // when no run is active and a source is an existing folder).
    virtual void BuildSources() = 0;
    // DoExec(false, nothing, continuous): runs one session to its end; starts nothing while a run
    // is active.
    virtual void DoExec(bool continuous) = 0;
};

// What the window (or a run without one) shows or does for the commands. Every hook may be empty.
struct SessionCommandHooks {
    // A command's enabled state changed: copy it to its command toolbar button.
    std::function<void(SessionCommand, bool enabled)> commandChanged;
    // The idle controls: "Open", "Save", "Documents", "Reports", the File and Sessions menus.
    std::function<void(bool enabled)> idleControlsChanged;
    // The option tree's enabled state.
    std::function<void(bool enabled)> optionTreeChanged;
    // The window is visible (empty: never; a run without window).
    std::function<bool()> windowVisible;
    // A modal dialog of the program is open: the idle timer leaves the panels alone under it
    // (empty: never).
    std::function<bool()> modalDialogOpen;
    // Show the Status panel (SetForm("oStatus")).
    std::function<void()> showStatusPanel;
    // The caption text changed.
    std::function<void(const std::string& caption)> captionChanged;
    // The goal changed: rebuild the option tree for GetProcessingMode() and press its goal button.
    std::function<void()> goalChanged;
    // Show the main window (brought back from minimised) or hide it; empty: no window.
    std::function<void(bool show)> showWindow;
    // Show the tray icon (the main window's icon), or remove it.
    std::function<void()> showTrayIcon;
    std::function<void()> hideTrayIcon;
    // Make one of the tray pictures ("MagTL", "MagTR", "MagBR", "MagBL") the tray icon, when one
    // is shown.
    std::function<void(const std::string& picture)> setTrayPicture;
    // Rewrite the service status file (WriteServiceStatus(command, idx)).
    std::function<void(const std::string& command, const std::string& idx)> writeServiceStatus;
    // Ask whether to save the modified project at closing (Yes: true). Empty: No.
    std::function<bool(const std::string& question)> askSaveModified;
    // Unload the windows other than the main window (UnloadAllForms' list).
    std::function<void()> unloadOtherWindows;
    // The main window has unloaded: the program ends (quit the event loop).
    std::function<void()> programEnds;
    // Poll the status pipe (PollStatusPipe); empty: the engine's own.
    std::function<void()> pollStatusPipe;
    // Every unload, and the "terminate" command: tell the attached automation clients that the
    // program closes, wait for them to let go (with a time-out) and clear automationMode. Empty:
    // the unload is refused while a client is attached.
    std::function<void()> releaseAutomationClients;
    // The main window unloads: the service mailslots close, the automation server lets go of
    // its names.
    std::function<void()> unloading;
    // Runs a queued start from the event loop, so the timer that found it keeps ticking during the
    // session it starts. Empty: at once, inside the tick.
    std::function<void(std::function<void()>)> post;
};

class SessionCommands {
public:
    // project: the project document work (snapshot, modified mark, SaveConfig...); session: the
    // session run; run: the state the commands read and set (its gRunControl holds the Stop,
    // Pause and Monitor states); preferences: the user's (the save question at closing). All
    // must outlive the commands.
    SessionCommands(ProjectConfig& project, ISessionRunner& session, RunState& run, const frmPreferences& preferences);
    SessionCommands(const SessionCommands&) = delete;
    SessionCommands& operator=(const SessionCommands&) = delete;

    SessionCommandHooks hooks;
    bool configOnlyMode = false;  // gConfigOnlyMode (-uc)
    bool processMode = false;     // gProcessMode (-up, -p)
    std::string projectFileOption;  // the -c value (Start in configure-only mode saves to it)
    // The command toolbar has its buttons (LoadToolbars ran); before that the idle layout and
    // the idle controls change nothing.
    bool toolbarsLoaded = false;
    // The service commands' queued request: "", kPendingStart or kPendingMonitor.
    std::string pendingRequest;
    // gAutomationMode: an automation client has created an SV object; the main window does not
    // unload while it is set (closing first asks the clients to let go; SV.DoExit clears it).
    bool automationMode = false;

    // ---- Enabled states ----
    bool StartEnabled() const { return start_; }
    bool MonitorEnabled() const { return controls_.MonitorEnabled(); }
    bool PauseEnabled() const { return controls_.PauseEnabled(); }
    bool StopEnabled() const { return controls_.StopEnabled(); }
    bool IdleControlsEnabled() const { return idle_; }
    // The run state the commands work on.
    RunState& Run() const { return run_; }

    // ---- Commands ----
    // Start (cmdProcess_Click). In configure-only mode: saves the settings to the -c project (or,
    // without -c, lets closing write the working configuration), closes the program; else one
    // single-pass session runs to its end inside the call. A session that raises (saving the
    // working configuration, the source list, the run) ends as stopped and idle, its error
    // reported as the session's fatal error (gFatalError, gLastError, the status message and
    // file, a command-line error line).
    void Start();
    // Monitor (cmdMonitor_Click): resumes a paused monitoring session, else runs a monitoring
    // session inside the call.
    void Monitor();
    // Pause (DoPause): the monitoring session pauses between passes.
    void Pause();
    // Stop (DoCancel): no run counts as active from here; the session ends after its current step.
    // In configure-only mode the Stop button closes the program instead (StopButton()).
    void Stop();
    // The Stop button's click: Stop(), or in configure-only mode closing the program.
    void StopButton();

    // ---- Session and idle layouts (called by the session run) ----
    void DoExecInit();
    void DoExecEnd();

    // ---- Timers ----
    // The 200 ms idle timer: the modified mark and source list while the window is visible and
    // idle and no modal dialog is open (a source list that cannot be built leaves Monitor
    // disabled); always the status pipe and a start queued in gState.
    void Timer1Tick();
    // The service timer's part: a start queued in pendingRequest.
    void RunPendingRequest();

    // ---- Goal and caption ----
    // The goal combo changed: settings rebuilt, option tree and goal buttons renewed.
    void GoalChanged();
    // "Sortivo", two blanks, "[<project file name>]" when one is open, " *" when modified.
    std::string Caption() const;
    void UpdateCaption();

    // ---- Closing ----
    // A close request (close box, Exit, SV.DoExit, end of a command-line run). During a session
    // the close is refused and turned into an exit after the session (false). Otherwise the
    // working configuration is written where the rules allow, a modified project may be saved,
    // and the answer is true: the window may unload.
    bool RequestClose();
    // The unload: attached automation clients are asked to let go first; refused (false) while
    // one is still attached; otherwise the other windows unload and the program ends.
    bool Unload();
    // RequestClose() then Unload(); true when the program ends.
    bool Close();
    // The main window has unloaded: the program ends as soon as its event loop runs again, so a
    // command-line session not yet begun must not begin.
    bool Unloaded() const { return unloaded_; }
    // The "terminate" service command: during a session the program ends after it; otherwise it
    // ends now (the attached automation clients told first), also with a client attached.
    void Terminate();

    // The Monitor command as the sources stand now, for a request from outside: while no run is
    // active the project document is rebuilt from the panels and the source list with it, as a
    // start does, so the command is enabled when a source is an existing folder, also in a run
    // without a window, where the idle timer refreshes nothing. A source list that cannot be
    // built (an unknown macro) leaves it disabled.
    void RefreshMonitorCommand();

    // Sets a command's state and shows it on its toolbar button.
    void SetCommandEnabled(SessionCommand command, bool enabled);
    // The idle controls (nothing before the toolbars are loaded).
    void SetIdleControlsEnabled(bool enabled);

private:
    void RunSession(bool continuous);
    // A session that raised: no session counts as active, the idle layout and the stopped state
    // come back, and the error is reported as the session's fatal error.
    void EndFailedSession(const std::string& description);
    void UnloadAllForms();
    void UnloadNow();
    void AskClientsToLetGo();
    bool WindowVisible() const { return hooks.windowVisible && hooks.windowVisible(); }

    ProjectConfig& project_;
    ISessionRunner& session_;
    RunState& run_;
    RunControl& controls_;
    const frmPreferences& preferences_;
    bool start_ = true;
    bool idle_ = true;
    bool queuedStartPosted_ = false;  // a queued start waits in the event loop
    bool closing_ = false;            // the attached clients are waited for before the unload
    bool unloaded_ = false;
    std::string caption_;
};

}  // namespace sv

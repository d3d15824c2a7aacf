// The run state of one session context: the SVState values, the values a session keeps (state,
// fatal error, last error, command-line error lines, session id, sources...), the main window's
// run controls (`RunControl`: Stop, Pause and Monitor), the session and status documents, the
// status pipe, the imaging objects and the services above. `RunState` is the part of a run
// context that the low layers see; the program makes one context and passes it down by
// reference, so two contexts in one process never share a value.
//
// Threads: a RunState belongs to the one user-interface thread, except its `RunControl`, whose
// flags may be read from any thread (a worker handed it as its StopHook).
#pragma once

#include "foundation/StopHook.h"
#include "foundation/UtilXmlAPI.h"
#include "sessioncore/EngineServices.h"
#include "sessioncore/LastingProblems.h"
#include "sessioncore/ProjectSettings.h"
#include "sessioncore/SdkObjects.h"
#include "sessioncore/SessionTimer.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sv::ipc {
class clsNamedPipeMsgServer;
}

namespace sv {

class clsXmlSettings;
class SessionJournal;

// SVState: the run state of the program.
namespace SVState {
inline constexpr std::int32_t stopped = 0;
inline constexpr std::int32_t startProcessing = 16;
inline constexpr std::int32_t startMonitoring = 32;
inline constexpr std::int32_t running = 17;
inline constexpr std::int32_t monitoring = 33;
inline constexpr std::int32_t terminating = 4;
inline constexpr std::int32_t Pausing = 8;
}  // namespace SVState

// The member name of an SVState value ("running", "Pausing", ...); "" for any other value.
std::string SVStateName(std::int32_t state);

// The state of the Stop, Pause and Monitor buttons, and the name editor's sample read. A run
// is active while Stop is enabled or a sample read runs; as a StopHook it asks long work to
// end once no run is active. The main window sets the flags; the engine only reads them.
class RunControl final : public StopHook {
public:
    // cmdCancel: enabled exactly while a run is active.
    bool StopEnabled() const { return stop_.load(std::memory_order_relaxed); }
    void SetStopEnabled(bool enabled) { stop_.store(enabled, std::memory_order_relaxed); }
    // cmdPause: disabled while a monitoring run is paused.
    bool PauseEnabled() const { return pause_.load(std::memory_order_relaxed); }
    void SetPauseEnabled(bool enabled) { pause_.store(enabled, std::memory_order_relaxed); }
    // cmdMonitor.
    bool MonitorEnabled() const { return monitor_.load(std::memory_order_relaxed); }
    void SetMonitorEnabled(bool enabled) { monitor_.store(enabled, std::memory_order_relaxed); }
    // gTestReadActive: the name editor reads a sample image.
    bool TestReadActive() const { return testRead_.load(std::memory_order_relaxed); }
    void SetTestReadActive(bool active) { testRead_.store(active, std::memory_order_relaxed); }

    // A run is active: Stop enabled, or a sample read runs.
    bool RunActive() const { return StopEnabled() || TestReadActive(); }
    // The program is closing (a termination signal): set from any thread, a signal handler too,
    // before the close request reaches the event loop, so that work that lets no events run ends
    // at once too.
    std::atomic<bool>& ClosingFlag() { return closing_; }
    // Long work ends once no run is active, or the program is closing.
    bool StopRequested() const override { return !RunActive() || closing_.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> stop_{false};
    std::atomic<bool> pause_{false};
    std::atomic<bool> monitor_{false};
    std::atomic<bool> testRead_{false};
    std::atomic<bool> closing_{false};
};

// Where the page processor is in the results document: the page being read, the `Results`
// element made last and the reader configuration the next one carries. A session's start
// replaces the whole cursor.
struct ReadingCursor {
    pugi::xml_node imageNode;    // gCurrentImageNode: the `image` element being read
    pugi::xml_node resultsNode;  // gCurrentResultsNode: `Barcode` elements go under it
    std::string testId;          // gCurrentTestId: the `TestDefinition` id of the next `Results`
};

class RunState {
public:
    // settings: the reader of the project the session reads (not owned; it outlives the state).
    explicit RunState(clsXmlSettings& settings);
    virtual ~RunState();
    RunState(const RunState&) = delete;
    RunState& operator=(const RunState&) = delete;

    // The project settings the session reads.
    const clsXmlSettings& Settings() const { return settings_; }
    // The same reader for its owner's set-up (which document it reads, whether it raises).
    clsXmlSettings& Settings() { return settings_; }
    // The project's typed settings as the current session loaded them (LoadProject); every
    // session-time reader of a setting reads them.
    const ProjectSettings& Project() const { return project_; }
    // Loads Project() from Settings(): once where a session starts.
    void LoadProject();

    // ---- The values of a session ----
    // gState: the SVState value; changed by the state update event and the session end.
    std::int32_t& gState() { return state_; }
    std::int32_t gState() const { return state_; }
    // gSessionActive: a session is in progress.
    bool& gSessionActive() { return sessionActive_; }
    // gContinuousRun: the current run is a monitoring run.
    bool& gContinuousRun() { return continuousRun_; }
    bool gContinuousRun() const { return continuousRun_; }
    // gExitAfterSession: the program ends when the running session ends.
    bool& gExitAfterSession() { return exitAfterSession_; }
    // gScriptTestMode: the current run is a script test run.
    bool& gScriptTestMode() { return scriptTestMode_; }
    // gMeasureTimes: reading times are written (set by the reading phase's configuration).
    bool& gMeasureTimes() { return measureTimes_; }
    bool gMeasureTimes() const { return measureTimes_; }
    // The program started as reading worker (the program itself); "": pages are read in process.
    std::string& gReadingWorkerProgram() { return readingWorkerProgram_; }
    const std::string& gReadingWorkerProgram() const { return readingWorkerProgram_; }
    // How many worker processes read the pages: 0 reads in process, n from 1 on starts n (one
    // included); -1 (the default) takes ReadingWorkerCount(), where one worker reads in process.
    int& gReadingWorkers() { return readingWorkers_; }
    // gSuppressEvents: while set, no status event changes anything (the name editor's sample read).
    bool& gSuppressEvents() { return suppressEvents_; }
    // gFatalError: the text of the error that ends the session; "" when none.
    std::string& gFatalError() { return fatalError_; }
    // gLastError: the reason of the last refused or failed request.
    std::string& gLastError() { return lastError_; }
    // gCmdErrors: a line per exception of the current session and per command-line error.
    std::string& gCmdErrors() { return cmdErrors_; }
    // gSessionId: the session's local start time "yyyy-mm-dd_hh-mm-ss".
    std::string& gSessionId() { return sessionId_; }
    // gSourcePaths: the expanded input source paths of the current session.
    std::vector<std::string>& gSourcePaths() { return sourcePaths_; }
    const std::vector<std::string>& gSourcePaths() const { return sourcePaths_; }

    // Appends the line to gCmdErrors, after a CR LF when gCmdErrors is not empty; the line breaks
    // of a text of several lines become blanks.
    void AddCommandLineError(const std::string& line);
    // Called with each line as AddCommandLineError appended it; empty: nobody is told. A run
    // that reports its errors as they come (a monitoring run) listens here.
    std::function<void(const std::string& line)>& gCommandLineErrorHook() { return cmdErrorHook_; }
    // The problems of the session that hold from pass to pass (LastingProblems.h); the session's
    // start forgets them.
    LastingProblems& gLastingProblems() { return lastingProblems_; }
    // Says once, on the input file's element, that its path no longer leads to the file the pass
    // took (gone, or something else in its place): true when so. Empty outside a pass.
    std::function<bool(pugi::xml_node file)>& gLostInputHook() { return lostInputHook_; }

    // ---- Documents, controls and services ----
    // The results document of the current session; null before the first session. The session
    // run replaces it at each session start; every phase writes into it.
    XmlDoc& SessionDoc() { return sessionDoc_; }
    // gStatusDoc: the live status document; null until the first event.
    XmlDoc& gStatusDoc() { return statusDoc_; }
    // The page processor's place in the results document.
    ReadingCursor& Cursor() { return cursor_; }
    // The main window's run controls.
    RunControl& gRunControl() { return runControl_; }
    const RunControl& gRunControl() const { return runControl_; }
    // The services of the layers above, connected by whoever makes the context.
    EngineServices& gEngineServices() { return services_; }
    const EngineServices& gEngineServices() const { return services_; }
    // The processing services of gEngineServices; raises (source "Sortivo") when none are
    // connected, so no run goes on with unexpanded texts or an unknown mode.
    IProcessingServices& gProcessing() const;
    // The imaging component's shared objects (all null until InitSdkObjects).
    SdkObjects& gSdkObjects() { return sdkObjects_; }
    // gSessionTimer: the session's stopwatch, started at every session start.
    SessionTimer& gSessionTimer() { return sessionTimer_; }
    // The journal of the running session: its writes are recorded there before they are made;
    // null when no session runs or the data folder cannot take a journal (then nothing is
    // recorded). Set and dropped by the session run.
    std::unique_ptr<SessionJournal>& gJournal() { return journal_; }
    SessionJournal* Journal() const { return journal_.get(); }
    // Called at each step of the journal (see SessionJournal.h); empty in the program.
    std::function<void(std::string_view step)>& gJournalStepHook() { return journalStepHook_; }
    // gStatusPipe: the status pipe server, created on first use.
    ipc::clsNamedPipeMsgServer& gStatusPipe();

    // ---- Run-state tests ----
    // True while a run is active (Stop enabled, or a sample read runs).
    bool IsProcessing() const { return runControl_.RunActive(); }
    // True when a run is active, Pause is disabled and the run is a monitoring run.
    bool IsMonitorPaused() const;
    // True when any path of gSourcePaths is an existing folder; false when there is none.
    bool AnySourceFolderExists() const;
    // The processing goal is Barcode Reporting (processing mode 5) ...
    bool IsReportingMode() const;
    // ... or one of the document profiles (modes 1 to 4: Rename, Separate, Separate with
    // continuation, Assemble). Both answer from the loaded typed settings (Project).
    bool IsDocumentMode() const;
    // Shows the text in the Status panel (appended to its text when bAdd is set); nothing
    // without a Status panel.
    void SetStatusText(const std::string& text, bool bAdd);

private:
    int ProcessingMode() const;

    clsXmlSettings& settings_;
    ProjectSettings project_;
    std::int32_t state_ = SVState::stopped;
    bool sessionActive_ = false;
    bool continuousRun_ = false;
    bool exitAfterSession_ = false;
    bool scriptTestMode_ = false;
    bool measureTimes_ = false;
    bool suppressEvents_ = false;
    std::string fatalError_;
    std::string lastError_;
    std::string cmdErrors_;
    std::string sessionId_;
    std::string readingWorkerProgram_;
    int readingWorkers_ = -1;
    std::vector<std::string> sourcePaths_;
    XmlDoc sessionDoc_;
    XmlDoc statusDoc_;
    ReadingCursor cursor_;
    RunControl runControl_;
    EngineServices services_;
    SdkObjects sdkObjects_;
    SessionTimer sessionTimer_;
    std::unique_ptr<ipc::clsNamedPipeMsgServer> statusPipe_;
    std::unique_ptr<SessionJournal> journal_;
    std::function<void(std::string_view step)> journalStepHook_;
    std::function<void(const std::string& line)> cmdErrorHook_;
    std::function<bool(pugi::xml_node file)> lostInputHook_;
    LastingProblems lastingProblems_;
};

}  // namespace sv

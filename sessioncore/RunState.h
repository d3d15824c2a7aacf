// The run state of the session engine: the SVState values, the process-wide values a session
// keeps (state, fatal error, last error, command-line error lines, session id, sources...), the
// main window's run controls (`RunControl`: Stop, Pause and Monitor) and the run-state tests
// every long step asks (`IsProcessing`, `IsMonitorPaused`).
//
// Threads: everything here belongs to the one user-interface thread, except `RunControl`,
// whose flags may be read from any thread (a worker handed it as its StopHook).
#pragma once

#include "foundation/StopHook.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace sv {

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

// ---- Process-wide values of a session (each created on first use) ----

// gState: the SVState value; changed by the state update event and the session end.
std::int32_t& gState();
// gSessionActive: a session is in progress.
bool& gSessionActive();
// gContinuousRun: the current run is a monitoring run.
bool& gContinuousRun();
// gExitAfterSession: the program ends when the running session ends.
bool& gExitAfterSession();
// gScriptTestMode: the current run is a script test run.
bool& gScriptTestMode();
// gMeasureTimes: reading times are written (set by the reading phase's configuration).
bool& gMeasureTimes();
// gSuppressEvents: while set, no status event changes anything (the name editor's sample read).
bool& gSuppressEvents();
// gFatalError: the text of the error that ends the session; "" when none.
std::string& gFatalError();
// gLastError: the reason of the last refused or failed request.
std::string& gLastError();
// gCmdErrors: a line per exception of the current session and per command-line error.
std::string& gCmdErrors();
// gSessionId: the session's local start time "yyyy-mm-dd_hh-mm-ss".
std::string& gSessionId();
// gSourcePaths: the expanded input source paths of the current session.
std::vector<std::string>& gSourcePaths();

// Appends the line to gCmdErrors, after a CR LF when gCmdErrors is not empty.
void AddCommandLineError(const std::string& line);

// ---- The main window's run controls ----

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
    // Long work ends once no run is active.
    bool StopRequested() const override { return !RunActive(); }

private:
    std::atomic<bool> stop_{false};
    std::atomic<bool> pause_{false};
    std::atomic<bool> monitor_{false};
    std::atomic<bool> testRead_{false};
};

// The run controls of the program's main window.
RunControl& gRunControl();

// ---- Run-state tests ----

// True while a run is active (Stop enabled, or a sample read runs).
bool IsProcessing();
// True when a run is active, Pause is disabled and the run is a monitoring run.
bool IsMonitorPaused();
// True when any path of gSourcePaths is an existing folder; false when there is none.
bool AnySourceFolderExists();
// The processing goal is Barcode Reporting (processing mode 5) ...
bool IsReportingMode();
// ... or one of the document profiles (modes 1 to 4: Rename, Separate, Separate with
// continuation, Assemble). Both ask the processing services for the mode (0 without them).
bool IsDocumentMode();

// Shows the text in the Status panel (appended to its text when bAdd is set); nothing
// without a Status panel.
void SetStatusText(const std::string& text, bool bAdd);

}  // namespace sv

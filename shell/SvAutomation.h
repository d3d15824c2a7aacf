// The automation class SV: what another program may do with a running Sortivo (configure and
// start sessions, watch the run state, stop and pause them, end the program). SV holds no state
// of its own: its members work on gState, gLastError and gAutomationMode of the main window
// through IServiceTarget. A start is never run inside a call: Process and
// Monitor only queue it (state 16 or 32) and the main window's 200 ms timer starts the session.
//
// The D-Bus server (SvDBusAdaptor.h) exports it.
//
// Threads: the user-interface thread only.
#pragma once

#include "shell/ServiceTarget.h"
#include "shell/SessionCommands.h"

#include <cstdint>
#include <string>

namespace sv {

inline constexpr const char* kSessionInProgressStart = "Session in progress. Can not start new session";
inline constexpr const char* kSessionInProgressConfigure = "Session in progress. Can not configure.";
inline constexpr const char* kSessionInProgressSource = "Session in progress. Can not set source.";
inline constexpr const char* kNoInputFolder =
    "No existing input folder is specified. Monitoring can not start";
// A start asked for while status events are suppressed (the name editor's sample read runs):
// the queued state would not be taken, so the start is refused.
inline constexpr const char* kEventsSuppressedStart = "Sample read in progress. Can not start new session";

class SV {
public:
    // Creating an SV sets gAutomationMode.
    explicit SV(IServiceTarget& target);

    // Queues a session (state 16): true, or false with the reason in LastError. exitOnDone is
    // not used.
    bool Process(std::int16_t& exitOnDone);
    // Queues a monitoring session (state 32): true, or false with the reason in LastError.
    bool Monitor();
    // Loads a project file without questions: true, or false with the reason in LastError.
    bool Configure(const std::string& configuration);
    // The Input panel's source text as written (macros unexpanded); replacing it is refused
    // while a session is in progress.
    std::string GetSource();
    void SetSource(const std::string& text);
    // Appends one quoted source; always answers "".
    std::string AddSource(const std::string& src);
    std::string LastError() const;
    std::int32_t state() const;
    // Always "".
    std::string Info(const std::string& infoType) const;
    // The Stop and Pause actions, when their buttons are enabled.
    void Cancel();
    void Pause();
    // Clears gAutomationMode and closes the main window (which ends the program).
    void DoExit();
    // Nothing.
    void Show() {}
    void Hide() {}

private:
    bool QueueStart(std::int32_t queuedState);

    IServiceTarget& target_;
};

}  // namespace sv

// The program's start: the process-wide objects made and connected in order, the main window's
// model loaded, then the run of the command line carried out (RunStartup, StartByCommandLine).
// Runs that need the window (interactive, -uc, -uy, -ux, -up, -um, -sl) end with a clear message
// while the window is not built; -p and -sx, a conflict of run options, and a hidden start that
// only serves requests run without a display.
//
// Exit codes: 0 a run without errors, 1 a command-line run with errors (the error file or
// standard error says which), 2 the program could not start (standard error says why).
//
// Threads: the user-interface thread only.
#pragma once

#include "shell/RunPlan.h"

#include <string>

namespace sv {

class EngineSessionRunner;
class MainForm;

inline constexpr const char* kWindowNotBuiltText =
    "Sortivo: this start needs the main window, which is not built yet. Run a session without a window: "
    "sortivo -c <project> -p [-f <input>] [-e <error file>] (or -sx to monitor the input).";
inline constexpr const char* kFatalErrorText = "Fatal error.  Terminating application";
inline constexpr const char* kInstallationErrorText = "Installation Error (";

// True for the run modes that need the main window.
bool NeedsMainWindow(RunMode mode);

// The program's main: decides the run from the command line, starts the application without a
// display and runs its event loop; answers the exit code.
int RunProgram(int argc, char** argv);

// The start-up sequence for a plan (inside the event loop) on the program's main window model
// (whose run context the session uses) and session runner. A fatal error ends the process with
// exit code 2 after its text on standard error.
void RunStartup(MainForm& form, EngineSessionRunner& runner, const RunPlan& plan);

// The dispatcher: carries the plan out on the loaded main window model.
void StartByCommandLine(MainForm& form, EngineSessionRunner& runner, const RunPlan& plan);

// Loads the plan's -c project (the working configuration when it is absent or fails and
// bLoadWorking is set); false when the -c project failed, its reason among the command-line errors.
bool LoadProjectFromCommandLine(MainForm& form, const RunPlan& plan, bool bLoadWorking);

// The -f sources replace the Input panel's source text.
void AddSourcesFromCommandLine(MainForm& form, const RunPlan& plan);

// Reports the command-line errors and ends the process with the exit code (0 or 1).
[[noreturn]] void ExitWithErrors(MainForm& form);

}  // namespace sv

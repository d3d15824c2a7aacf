// The program's start: the process-wide objects made and connected in order, the main window's
// model loaded, then the run of the command line carried out (RunStartup, StartByCommandLine).
// Runs that need the window (interactive, -uc, -uy, -ux, -up, -um) show it through the window
// layer the program hands in; without a display they end with a clear message. -sl ends so while
// the sessions manager is not built. -p and -sx, a conflict of run options, and a hidden start
// that only serves requests run without a display.
//
// Exit codes: 0 a run without errors, 1 a command-line run with errors (the error file or
// standard error says which), 2 the program could not start (standard error says why).
//
// Threads: the user-interface thread only.
#pragma once

#include "shell/RunPlan.h"

#include <memory>
#include <string>

class QCoreApplication;

namespace sv {

class EngineSessionRunner;
class MainForm;

// The window layer's part of the start, which the program links above the shell.
class IWindowLayer {
public:
    virtual ~IWindowLayer() = default;
    // Whether windows can be shown; otherwise why not (one line for standard error).
    virtual bool DisplayAvailable(std::string& why) const = 0;
    // The application object of a window start (argc must outlive it).
    virtual std::unique_ptr<QCoreApplication> MakeApplication(int& argc, char** argv) = 0;
    // Installs the window handlers and shows the main window over the loaded model (kept hidden
    // for -sh); the window takes over the idle timer.
    virtual void ShowMainWindow(MainForm& form, const RunPlan& plan) = 0;
    // Closes the window and removes the handlers; the event loop has ended.
    virtual void CloseMainWindow() = 0;
};

inline constexpr const char* kWindowNotBuiltText = "Sortivo: this start needs a window that is not built yet.";
inline constexpr const char* kNoDisplayText =
    "Sortivo: this start opens a window, which needs a display, and none was found";
// How a session runs without a window; each value written directly after its option.
inline constexpr const char* kRunWithoutWindowText =
    "Run a session without a window: sortivo -c<project> -p [-f<input>] [-e<error file>] (or -sx to "
    "monitor the input).";
inline constexpr const char* kFatalErrorText = "Fatal error.  Terminating application";
inline constexpr const char* kInstallationErrorText = "Installation Error (";

// True for the run modes that need the main window.
bool NeedsMainWindow(RunMode mode);

// The program's main: decides the run from the command line, starts the application (through the
// window layer for the starts that show the window; null: those starts end with code 2) and runs
// its event loop; answers the exit code.
int RunProgram(int argc, char** argv, IWindowLayer* windows = nullptr);

// The window start's loading: the working state or the -c project, then the -f sources.
void LoadForWindow(MainForm& form, const RunPlan& plan);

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

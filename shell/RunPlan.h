// How a run of the program begins, decided from its command line alone: the run mode, the
// run-mode flags the rest of the program reads, what is loaded, and the command-line error lines
// found on the way. The start-up carries the plan out; deciding it touches nothing, so every
// command line can be tried without a window, a project or a session.
//
// Also the small getters of command-line values that other parts of the shell read.
// Everything here is a pure function of its arguments or reads the read-only gCmdLine(); safe
// from any thread.
#pragma once

#include "shell/clsCmdLine.h"

#include <optional>
#include <string>
#include <vector>

namespace sv {

enum class RunMode {
    SessionsManager,  // -sl: the sessions manager alone; closing it ends the program
    Interactive,      // -ui or no arguments at all: the window with the last working state
    ConfigureOnly,    // -uc: the window for editing the -c project only
    Conflict,         // more than one run option, a value parted from its option by a blank, an
                      // argument of no option, or no run option and an options file that could
                      // not be read: report the errors and end with exit code 1
    OpenOnly,         // -uy: the -c project with the -f sources in the window; no session
    ServicesOnly,     // options without a run option: hidden, nothing loaded, serving requests
    WindowRun,        // -ux, -up, -um: the window; a session starts at its first activation
    ProcessRun,       // -p: one session at once without a window; the process ends after it
    MonitorRun,       // -sx: a monitoring session at once without a window; the process stays
    Usage,            // --help, -h, -?: the usage on standard output, exit code 0
    Version,          // --version: the program's name and version on standard output, exit code 0
};

// What the start-up loads before it shows the window or starts the session.
enum class PlanLoad {
    Nothing,
    WorkingState,        // the working configuration, then the most recent existing project
    CommandLineProject,  // the -c project; the working configuration when -c is absent or fails
};

struct RunPlan {
    RunMode mode = RunMode::ServicesOnly;
    PlanLoad load = PlanLoad::Nothing;
    std::string runOption;  // the one run option given ("ux", "up", "um", "p", "sx", "uy"), else ""

    // The run-mode flags, as the dispatcher sets them.
    bool bStartHidden = false;     // -sh
    bool bConfigOnlyMode = false;  // -uc
    bool bCmdLineMode = false;     // -uc, or one of -ux, -up, -um, -p, -sx
    bool bAutoRun = false;         // one of -ux, -up, -um, -p, -sx
    bool bMonitorMode = false;     // -um or -sx
    bool bProcessMode = false;     // -up or -p
    bool bConfigLoaded = false;    // -ui (or no arguments), -uc, -uy

    bool bShowWindow = false;           // show the main window once the plan's loading is done
    bool bDeleteErrorLog = false;       // delete an old -e file before anything is loaded
    bool bErrorsReportedAtEnd = false;  // the run ends through ExitWithErrors (-p, -up; a conflict at once)

    std::string statusPipeName;  // -n: the status pipe to open ("" opens none)
    std::string projectFile;     // -c: the project to load; "" loads the working configuration
    // -f: the Input source text that replaces the project's sources; none without -f.
    std::optional<std::string> sourceText;

    // Command-line error lines found while deciding, in order (options files, conflicting run
    // options, an empty -c). They belong to the process's command-line error text.
    std::vector<std::string> errors;
};

// The run options, of which at most one may be given.
inline constexpr const char* kRunOptionKeys[] = {"uy", "ux", "up", "um", "p", "sx"};

inline constexpr const char* kConflictingOptionsText =
    "Conflicting start options.  Activate only one of options: -uy, -ux, -up, -um, -p, -sx";
inline constexpr const char* kEmptyProjectOptionText = "Project file name [option -c] is empty ";

// The options whose value is written directly after them.
inline constexpr const char* kValueOptionKeys[] = {"c", "f", "e", "r", "n"};

// The error line of a value option given bare and followed by a blank and what must be its value.
std::string BlankBeforeValueText(const std::string& option, const std::string& value);
// The error line of an argument that is no option and no option's value, after the argument
// `previous` ("" when it is the first): with an option and its value before it, the way to quote
// a value with a blank.
std::string StrayArgumentText(const std::string& previous, const std::string& argument);

// The plan for a parsed command line.
RunPlan PlanStartByCommandLine(const clsCmdLine& cmdLine);

// The Input source text made of -f values: each value in double quotes followed by one blank.
std::string SourceTextFromCommandLine(const std::vector<std::string>& values);

// Values of the process's command line (gCmdLine): an option's value or "" when it is absent;
// the -c project; the -r results file.
std::string GetCmdOption(const std::string& key);
std::string GetProjectFileOption();
std::string GetResultFileOption();

}  // namespace sv

// The shell's side of the session run: the session object as the commands see it, the run-mode
// flags the session reads, the hooks through which the session reaches the main window (session
// and idle layouts, status file, the end of a command-line run), and the command-line session.
// Threads: the user-interface thread only.
#pragma once

#include "shell/RunPlan.h"
#include "shell/SessionCommands.h"

namespace sv {

class MainForm;

// The program's session object behind the session commands.
ISessionRunner& gEngineSessionRunner();

// The run-mode flags of the plan that the session reads (gAutoRun, gMonitorMode, gProcessMode).
void SetRunModes(const RunPlan& plan);

// Connects the session's calls into the main window to the form.
void ConnectSessionHooks(MainForm& form);

// The command-line session (-p, -sx): runs it to its end; a -p run then ends the process with the
// command-line exit code.
void RunCommandLineSession(MainForm& form);

}  // namespace sv

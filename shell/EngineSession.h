// The shell's side of the session run: the run context's session object as the commands see it,
// the run-mode flags the session reads, the hooks through which the session reaches the main
// window (session and idle layouts, status file, the end of a command-line run), and the
// command-line session.
// Threads: the user-interface thread only.
#pragma once

#include "engine/clsSession.h"
#include "shell/RunPlan.h"
#include "shell/SessionCommands.h"
#include "shell/UtilErrorLog.h"

#include <string>

namespace sv {

class MainForm;
class RunContext;

// The session object of a run context behind the session commands and the command line.
class EngineSessionRunner final : public ISessionRunner {
public:
    // run: the context whose session runs (it must outlive the runner).
    explicit EngineSessionRunner(RunContext& run) : run_(run) {}
    ~EngineSessionRunner() override;
    EngineSessionRunner(const EngineSessionRunner&) = delete;
    EngineSessionRunner& operator=(const EngineSessionRunner&) = delete;

    void BuildSources() override;
    void DoExec(bool continuous) override;

    // The run-mode flags of the plan that the session reads (gAutoRun, gMonitorMode, gProcessMode).
    // A monitoring run (-sx) starts writing its error lines as they come, from this call on.
    void SetRunModes(const RunPlan& plan);
    // The command-line session (-p, -sx): runs it to its end; a -p run then ends the process with
    // the command-line exit code.
    void RunCommandLineSession();
    // The error lines of the command-line run: those collected before its session started (the
    // session's start begins a fresh error text), then the session's.
    std::string ErrorsOfTheRun() const;
    // The exit code of a program that ends by its close (the "terminate" command, a termination
    // signal, DoExit): a monitoring run's counts its error lines; any other start's is 0.
    int ProgramExitCode() const { return runningErrors_.ExitCode(); }

private:
    RunContext& run_;
    CommandLineRun commandLine_;
    std::string errorsBefore_;
    RunningErrorLog runningErrors_;
};

// Connects the session's calls into the main window to the form; the runner gives a -p run's
// error lines.
void ConnectSessionHooks(MainForm& form, const EngineSessionRunner& runner);

}  // namespace sv

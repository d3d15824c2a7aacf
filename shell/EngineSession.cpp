/*
 * Runs sessions for the window's commands and the command line through the run context's session
 * object, and fills the hooks by which that session calls back into the form. For a command-line
 * run, SetRunModes fills the flags that RunCommandLineSession hands over, so it must come first.
 * The error lines found before that session are kept aside and joined with its own when asked for.
 */
#include "shell/EngineSession.h"

#include "engine/RunContext.h"
#include "panels/OptionPanelCatalogue.h"
#include "panels/oucProfile.h"
#include "shell/MainForm.h"
#include "shell/Startup.h"
#include "shell/UtilErrorLog.h"
#include "shell/clsCmdLine.h"
#include "foundation/UtilStrings.h"

namespace sv {

// The hook holds a pointer to this runner, and the run context lives longer, so it must not stay
// behind.
EngineSessionRunner::~EngineSessionRunner() {
    if (runningErrors_.Started()) run_.gCommandLineErrorHook() = nullptr;
}

void EngineSessionRunner::BuildSources() {
    std::string sources;
    run_.gSession().BuildSources(sources);
}

void EngineSessionRunner::DoExec(bool continuous) {
    XmlDoc doc;
    run_.gSession().DoExec(false, doc, continuous);
}

void EngineSessionRunner::SetRunModes(const RunPlan& plan) {
    commandLine_.autoRun = plan.bAutoRun;
    commandLine_.monitorMode = plan.bMonitorMode;
    commandLine_.processMode = plan.bProcessMode;
    // The Started test keeps a second call from writing the earlier lines again.
    if (plan.mode == RunMode::MonitorRun && !runningErrors_.Started()) {
        runningErrors_.Start(gCmdLine());
        // What the start-up found before (a mailslot or status file that cannot serve) comes first.
        for (const std::string& line : SplitByDelimiter(run_.gCmdErrors(), "\r\n", false))
            if (!line.empty()) runningErrors_.Write(line);
        run_.gCommandLineErrorHook() = [this](const std::string& line) { runningErrors_.Write(line); };
    }
}

void EngineSessionRunner::RunCommandLineSession() {
    // A copy, because the session replaces the error text it is taken from.
    errorsBefore_ = run_.gCmdErrors();
    run_.gSession().DoExecExternal(commandLine_);
}

std::string EngineSessionRunner::ErrorsOfTheRun() const {
    const std::string& session = run_.gCmdErrors();
    // Earlier "A" and session "B" give "A", a line break, "B"; a session text that already
    // contains "A" is returned as it is, so "A" is not repeated.
    if (errorsBefore_.empty() || session.find(errorsBefore_) != std::string::npos) return session;
    return session.empty() ? errorsBefore_ : errorsBefore_ + "\r\n" + session;
}

void ConnectSessionHooks(MainForm& form, const EngineSessionRunner& runner) {
    SessionHooks& hooks = form.run.gSessionHooks();
    hooks.doExecInit = [&form] { form.commands.DoExecInit(); };
    hooks.doExecEnd = [&form] { form.commands.DoExecEnd(); };
    hooks.writeServiceStatus = [&form] {
        // Tested at each call, so a status writer connected later is still used.
        if (form.commands.hooks.writeServiceStatus) form.commands.hooks.writeServiceStatus("status", "");
    };
    hooks.resultFileOption = [] { return GetResultFileOption(); };
    hooks.exitWithErrors = [&form, &runner] {
        ExitWithErrors(gCmdLine(), runner.ErrorsOfTheRun(), [&form] { form.commands.Close(); });
    };
    // A close or "terminate" asked for during the session ends the program now that it is over.
    hooks.exitProgram = [&form] { form.commands.Terminate(); };
    hooks.refreshStartControls = [&form] {
        form.commands.SetCommandEnabled(SessionCommand::Monitor, form.commands.MonitorEnabled());
    };
    // Looked up once, here: the panels must already be loaded, or the session gets a null profile.
    hooks.profile = form.PanelOf<oucProfile>(kProfilePanelKey);
}

}  // namespace sv

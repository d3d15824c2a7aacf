#include "shell/EngineSession.h"

#include "engine/clsSession.h"
#include "sessioncore/RunState.h"
#include "panels/OptionPanelCatalogue.h"
#include "panels/oucProfile.h"
#include "shell/MainForm.h"
#include "shell/Startup.h"
#include "shell/UtilErrorLog.h"

#include <string>

namespace sv {

namespace {

// The Start and Monitor commands' session: the program's session object.
class EngineSessionRunner final : public ISessionRunner {
public:
    void BuildSources() override {
        std::string sources;
        gSession().BuildSources(sources);
    }
    void DoExec(bool continuous) override {
        XmlDoc doc;
        gSession().DoExec(false, doc, continuous);
    }
};

// gAutoRun, gMonitorMode, gProcessMode.
CommandLineRun& gCommandLineRun() {
    static CommandLineRun run;
    return run;
}

// The command-line error lines collected before the command-line session started; the session's
// start begins a fresh error text, and a -p run reports both.
std::string& gCommandLineErrors() {
    static std::string errors;
    return errors;
}

std::string ErrorsOfTheRun() {
    const std::string& before = gCommandLineErrors();
    const std::string& session = gCmdErrors();
    if (before.empty() || session.find(before) != std::string::npos) return session;
    return session.empty() ? before : before + "\r\n" + session;
}

}  // namespace

ISessionRunner& gEngineSessionRunner() {
    static EngineSessionRunner runner;
    return runner;
}

void SetRunModes(const RunPlan& plan) {
    CommandLineRun& run = gCommandLineRun();
    run.autoRun = plan.bAutoRun;
    run.monitorMode = plan.bMonitorMode;
    run.processMode = plan.bProcessMode;
}

void ConnectSessionHooks(MainForm& form) {
    SessionHooks& hooks = gSessionHooks();
    hooks.doExecInit = [&form] { form.commands.DoExecInit(); };
    hooks.doExecEnd = [&form] { form.commands.DoExecEnd(); };
    hooks.writeServiceStatus = [&form] {
        if (form.commands.hooks.writeServiceStatus) form.commands.hooks.writeServiceStatus("status", "");
    };
    hooks.resultFileOption = [] { return GetResultFileOption(); };
    hooks.exitWithErrors = [&form] {
        ExitWithErrors(gCmdLine(), ErrorsOfTheRun(), [&form] { form.commands.Close(); });
    };
    // A close or "terminate" asked for during the session ends the program now that it is over.
    hooks.exitProgram = [&form] { form.commands.Terminate(); };
    hooks.refreshStartControls = [&form] {
        form.commands.SetCommandEnabled(SessionCommand::Monitor, form.commands.MonitorEnabled());
    };
    hooks.profile = form.PanelOf<oucProfile>(kProfilePanelKey);
}

void RunCommandLineSession(MainForm&) {
    gCommandLineErrors() = gCmdErrors();
    gSession().DoExecExternal(gCommandLineRun());
}

}  // namespace sv

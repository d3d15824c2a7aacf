// One run of the program: the run context its sessions use, the session runner, the main
// window's model and the services the session reaches above the engine (the open project's facts
// for the session header, the result files) and its answers to requests from outside (service
// commands, status file, automation server). RunProgram makes one inside its event loop; a test
// makes its own and starts it the same way.
// Threads: the user-interface thread only.
#pragma once

#include "engine/RunContext.h"
#include "foundation/UserSettingsHold.h"
#include "foundation/UtilRegSettings.h"
#include "reports/ResultFiles.h"
#include "sessioncore/EngineServices.h"
#include "shell/EngineSession.h"
#include "shell/MainForm.h"
#include "shell/ServiceStartup.h"

namespace sv {

class IWindowLayer;
struct RunPlan;

class Program {
public:
    // The engine services of the run context are connected to this program's own.
    Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // The start-up sequence for a plan (inside the event loop): the recognition objects checked,
    // the model loaded and connected, the command line carried out; windows shows the main window
    // of the starts that need it (null: none). A fatal error ends the process with exit code 2
    // after its text on standard error.
    void Start(const RunPlan& plan, IWindowLayer* windows);

    // The user's settings file, kept read for the run; its problems become command-line errors.
    UserSettingsHold userSettings{kRegOrganisation, kRegProductName};
    // The reader of the program's project: the working configuration or the open project.
    clsXmlSettings settings;
    RunContext run;
    EngineSessionRunner runner{run};
    MainForm form{run, runner};
    ProgramServices services{form};

private:
    // The main window's project facts for the session header.
    class MainWindowFacts final : public IMainWindow {
    public:
        explicit MainWindowFacts(MainForm& form) : form_(form) {}
        std::string GetConfigFileName() override { return form_.project.GetConfigFileName(); }
        bool GetModified() override { return form_.project.GetModified(); }

    private:
        MainForm& form_;
    };

    MainWindowFacts mainWindowFacts_{form};
    ResultFileServices resultFiles_;
};

}  // namespace sv

#include "shell/Startup.h"

#include "engine/ReadingPhase.h"
#include "engine/RunContext.h"
#include "sessioncore/EngineServices.h"
#include "sessioncore/RunState.h"
#include "sessioncore/SdkObjects.h"
#include "sessioncore/StatusEvents.h"
#include "foundation/SvError.h"
#include "foundation/UtilRegSettings.h"
#include "foundation/clsXmlSettings.h"
#include "processing/MacroCatalogue.h"
#include "processing/ProcessingServices.h"
#include "processing/SourceList.h"
#include "processing/TemplateValidation.h"
#include "reports/ResultFiles.h"
#include "shell/CommandLineUsage.h"
#include "shell/EngineSession.h"
#include "shell/MainForm.h"
#include "shell/ServiceStartup.h"
#include "shell/UtilErrorLog.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdlib>
#include <memory>
#include <iostream>

namespace sv {

namespace {

constexpr int kIdleTimerMs = 200;

// Ends the process at start-up: the text on standard error, exit code 2.
[[noreturn]] void EndAtStartup(const std::string& text) {
    std::cerr << text << std::endl;
    std::exit(kExitStartupFailure);
}

// The main window's project facts for the session header.
class MainWindowFacts final : public IMainWindow {
public:
    explicit MainWindowFacts(MainForm& form) : form_(form) {}
    std::string GetConfigFileName() override { return form_.project.GetConfigFileName(); }
    bool GetModified() override { return form_.project.GetModified(); }

private:
    MainForm& form_;
};

// The recognition server and the image object could be made (CheckSdkInstalled); otherwise the
// installation error with the step that failed.
void CheckSdkInstalled(SdkObjects& sdk) {
    InitSdkObjects(sdk);
    int step = 0;
    if (sdk.server) step = 1;
    if (sdk.server && sdk.image) return;
    EndAtStartup(std::string(kInstallationErrorText) + std::to_string(step) + ")\nTerminating Application");
}

// The services of the layers above that the session reaches, owned by the program's run beside
// its main window model; the run context connects its own processing services.
struct StartupServices {
    explicit StartupServices(MainForm& form) : mainWindowFacts(form) {}
    MainWindowFacts mainWindowFacts;
    ResultFileServices resultFiles;
};

void ConnectEngineServices(MainForm& form, StartupServices& owned) {
    EngineServices& services = form.run.gEngineServices();
    services.reports = &owned.resultFiles;
    services.mainWindow = &owned.mainWindowFacts;
}

// The timers of the window that also run without it: the idle timer (queued starts, the status
// pipe), left to the window when there is one. A start it finds queued runs from the event loop,
// so the timer keeps ticking during the session.
void StartTimers(MainForm& form, bool windowTimer) {
    form.commands.hooks.post = [](std::function<void()> run) {
        QTimer::singleShot(0, QCoreApplication::instance(), [run = std::move(run)] {
            try {
                run();
            } catch (...) {
                // The session reports its own failures.
            }
        });
    };
    form.commands.hooks.programEnds = [] { QCoreApplication::exit(kExitSuccess); };
    if (windowTimer) return;
    auto* idleTimer = new QTimer(QCoreApplication::instance());
    QObject::connect(idleTimer, &QTimer::timeout, [&form] {
        try {
            form.commands.Timer1Tick();
        } catch (...) {
            // A failing tick leaves the next one to try again.
        }
    });
    idleTimer->start(kIdleTimerMs);
}

}  // namespace

bool NeedsMainWindow(RunMode mode) {
    switch (mode) {
        case RunMode::ProcessRun:
        case RunMode::MonitorRun:
        case RunMode::Conflict:
        case RunMode::ServicesOnly:
        case RunMode::Usage:
        case RunMode::Version:
            return false;
        default:
            return true;
    }
}

int RunProgram(int argc, char** argv, IWindowLayer* windows) {
    const RunPlan plan = PlanStartByCommandLine(gCmdLine());
    if (plan.mode == RunMode::Usage || plan.mode == RunMode::Version) {
        std::cout << (plan.mode == RunMode::Usage ? UsageText() : VersionLine()) << std::flush;
        return kExitSuccess;
    }
    const bool withWindow = NeedsMainWindow(plan.mode);
    if (withWindow) {
        if (plan.mode == RunMode::SessionsManager || windows == nullptr) {
            std::cerr << kWindowNotBuiltText << std::endl;
            return kExitStartupFailure;
        }
        std::string why;
        if (!windows->DisplayAvailable(why)) {
            std::cerr << why << std::endl;
            return kExitStartupFailure;
        }
    }
    const std::unique_ptr<QCoreApplication> app =
        withWindow ? windows->MakeApplication(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setOrganizationName("Koreth");
    QCoreApplication::setApplicationName("Sortivo");
    // The program's one run context, its session runner and the main window's model.
    RunContext run(gSettings());
    EngineSessionRunner runner(run);
    MainForm form(run, runner);
    StartupServices services(form);
    ConnectEngineServices(form, services);
    IWindowLayer* const shown = withWindow ? windows : nullptr;
    QTimer::singleShot(0, app.get(), [&form, &runner, &plan, shown] { RunStartup(form, runner, plan, shown); });
    const int code = QCoreApplication::exec();
    if (shown != nullptr) shown->CloseMainWindow();
    return code;
}

void RunStartup(MainForm& form, EngineSessionRunner& runner, const RunPlan& plan, IWindowLayer* windows) {
    try {
        CheckSdkInstalled(form.run.gSdkObjects());
        gRegAppName() = "Sortivo";

        gSettings().doc = form.context.configDoc;
        gProjectRebuild() = &form.project;
        gSettings().errOnNotFound = false;
        StartServiceAndAutomation(form);
        // The configure-only window has no Status panel.
        form.context.configOnlyMode = plan.bConfigOnlyMode;
        form.Load();
        if (!gMainWindowLoaded()) EndAtStartup(kFatalErrorText);
        ConnectSessionHooks(form, runner);
        form.ConnectReadingPanels(form.run.gReadingPanels());
        StartTimers(form, windows != nullptr);

        form.project.SaveConfigLocal();
        gSettings().errOnNotFound = true;
        BuildMacroTable(form.run.gMacros());
        StartByCommandLine(form, runner, plan);
        if (windows != nullptr) {
            LoadForWindow(form, plan);
            windows->ShowMainWindow(form, plan);
            // -ux, -up, -um: the session starts once the window is up; -up ends with its errors.
            if (plan.bAutoRun) {
                QTimer::singleShot(0, QCoreApplication::instance(), [&runner] {
                    try {
                        runner.RunCommandLineSession();
                    } catch (...) {
                        // The session reports its own failures.
                    }
                });
            }
        }
    } catch (...) {
        EndAtStartup(std::string(kFatalErrorText) + "\n" + CurrentErrorAsSvError().description());
    }
}

void StartByCommandLine(MainForm& form, EngineSessionRunner& runner, const RunPlan& plan) {
    RunContext& run = form.run;
    for (const std::string& line : plan.errors) run.AddCommandLineError(line);
    try {
        std::string pipeName = plan.statusPipeName;
        OpenStatusPipe(run, pipeName);
    } catch (...) {
        // A status pipe that cannot be served is a command-line error; the run goes on without it.
        run.AddCommandLineError(CurrentErrorAsSvError().description());
    }

    runner.SetRunModes(plan);
    form.project.cmdLineMode = plan.bCmdLineMode;
    form.project.configLoaded = plan.bConfigLoaded;
    form.context.configOnlyMode = plan.bConfigOnlyMode;
    form.context.autoRun = plan.bAutoRun;
    form.commands.configOnlyMode = plan.bConfigOnlyMode;
    form.commands.processMode = plan.bProcessMode;
    form.commands.projectFileOption = plan.projectFile;

    switch (plan.mode) {
        case RunMode::Conflict:
            ExitWithErrors(form);
        case RunMode::ProcessRun:
        case RunMode::MonitorRun:
            if (plan.bDeleteErrorLog) DeleteErrorLog(gCmdLine());
            LoadProjectFromCommandLine(form, plan, true);
            AddSourcesFromCommandLine(form, plan);
            // The -c project and the -f sources reach the session through the rebuilt document.
            form.project.SaveConfigLocal();
            runner.RunCommandLineSession();
            return;
        default:
            // Hidden, nothing loaded: the program serves service commands and automation clients.
            return;
    }
}

bool LoadProjectFromCommandLine(MainForm& form, const RunPlan& plan, bool bLoadWorking) {
    bool loaded = true;
    if (!plan.projectFile.empty()) {
        if (form.project.LoadConfigFromFile(plan.projectFile, false)) return true;
        form.run.AddCommandLineError(form.run.gLastError());
        loaded = false;
    } else if (gCmdLine().IsPresent("c")) {
        loaded = false;  // an empty -c: its error line came with the plan
    }
    if (bLoadWorking) form.project.LoadConfig("");
    return loaded;
}

void LoadForWindow(MainForm& form, const RunPlan& plan) {
    if (plan.bDeleteErrorLog) DeleteErrorLog(gCmdLine());
    switch (plan.load) {
        case PlanLoad::WorkingState:
            form.project.LoadConfig("*");
            break;
        case PlanLoad::CommandLineProject:
            LoadProjectFromCommandLine(form, plan, true);
            break;
        case PlanLoad::Nothing:
            break;
    }
    AddSourcesFromCommandLine(form, plan);
    form.project.SaveConfigLocal();
}

void AddSourcesFromCommandLine(MainForm& form, const RunPlan& plan) {
    if (!plan.sourceText) return;
    if (IInputSourceText* input = form.InputSource(); input != nullptr) input->SetSourceText(*plan.sourceText);
}

void ExitWithErrors(MainForm& form) {
    ExitWithErrors(gCmdLine(), form.run.gCmdErrors(), [&form] { form.commands.Close(); });
}

}  // namespace sv

#include "shell/Startup.h"

#include "engine/ReadingPhase.h"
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
    std::string GetConfigFileName() override { return gMainForm().project.GetConfigFileName(); }
    bool GetModified() override { return gMainForm().project.GetModified(); }
};

// The recognition server and the image object could be made (CheckSdkInstalled); otherwise the
// installation error with the step that failed.
void CheckSdkInstalled() {
    InitSdkObjects();
    const SdkObjects& sdk = gSdkObjects();
    int step = 0;
    if (sdk.server) step = 1;
    if (sdk.server && sdk.image) return;
    EndAtStartup(std::string(kInstallationErrorText) + std::to_string(step) + ")\nTerminating Application");
}

void ConnectEngineServices() {
    static MainWindowFacts mainWindowFacts;
    static ResultFileServices resultFiles;
    EngineServices& services = gEngineServices();
    services.processing = &gProcessingServices();
    services.reports = &resultFiles;
    services.mainWindow = &mainWindowFacts;
}

// The timers of the window that also run without it: the idle timer (queued starts, the status
// pipe). A start it finds queued runs from the event loop, so the timer keeps ticking during the
// session.
void StartTimers(MainForm& form) {
    auto* idleTimer = new QTimer(QCoreApplication::instance());
    QObject::connect(idleTimer, &QTimer::timeout, [&form] {
        try {
            form.commands.Timer1Tick();
        } catch (...) {
            // A failing tick leaves the next one to try again.
        }
    });
    idleTimer->start(kIdleTimerMs);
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

MainForm& gMainForm() {
    static MainForm form(gEngineSessionRunner());
    return form;
}

int RunProgram(int argc, char** argv) {
    const RunPlan plan = PlanStartByCommandLine(gCmdLine());
    if (plan.mode == RunMode::Usage || plan.mode == RunMode::Version) {
        std::cout << (plan.mode == RunMode::Usage ? UsageText() : VersionLine()) << std::flush;
        return kExitSuccess;
    }
    if (NeedsMainWindow(plan.mode)) {
        std::cerr << kWindowNotBuiltText << std::endl;
        return kExitStartupFailure;
    }
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName("Koreth");
    QCoreApplication::setApplicationName("Sortivo");
    QTimer::singleShot(0, &app, [&plan] { RunStartup(plan); });
    return QCoreApplication::exec();
}

void RunStartup(const RunPlan& plan) {
    try {
        CheckSdkInstalled();
        gRegAppName() = "Sortivo";
        ConnectEngineServices();

        MainForm& form = gMainForm();
        gSettings().doc = form.context.configDoc;
        gProjectRebuild() = &form.project;
        gSettings().errOnNotFound = false;
        StartServiceAndAutomation(form);
        form.Load();
        if (!gMainWindowLoaded()) EndAtStartup(kFatalErrorText);
        ConnectSessionHooks(form);
        form.ConnectReadingPanels(gReadingPanels());
        StartTimers(form);

        form.project.SaveConfigLocal();
        gSettings().errOnNotFound = true;
        BuildMacroTable();
        StartByCommandLine(form, plan);
    } catch (...) {
        EndAtStartup(std::string(kFatalErrorText) + "\n" + CurrentErrorAsSvError().description());
    }
}

void StartByCommandLine(MainForm& form, const RunPlan& plan) {
    for (const std::string& line : plan.errors) AddCommandLineError(line);
    try {
        std::string pipeName = plan.statusPipeName;
        OpenStatusPipe(pipeName);
    } catch (...) {
        // A status pipe that cannot be served is a command-line error; the run goes on without it.
        AddCommandLineError(CurrentErrorAsSvError().description());
    }

    SetRunModes(plan);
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
            RunCommandLineSession(form);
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
        AddCommandLineError(gLastError());
        loaded = false;
    } else if (gCmdLine().IsPresent("c")) {
        loaded = false;  // an empty -c: its error line came with the plan
    }
    if (bLoadWorking) form.project.LoadConfig("");
    return loaded;
}

void AddSourcesFromCommandLine(MainForm& form, const RunPlan& plan) {
    if (!plan.sourceText) return;
    if (IInputSourceText* input = form.InputSource(); input != nullptr) input->SetSourceText(*plan.sourceText);
}

void ExitWithErrors(MainForm& form) {
    ExitWithErrors(gCmdLine(), gCmdErrors(), [&form] { form.commands.Close(); });
}

}  // namespace sv

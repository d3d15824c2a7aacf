#include "shell/Program.h"

#include "engine/ReadingPhase.h"
#include "foundation/SvError.h"
#include "foundation/UtilRegSettings.h"
#include "foundation/clsXmlSettings.h"
#include "processing/MacroCatalogue.h"
#include "sessioncore/SdkObjects.h"
#include "shell/ServiceStartup.h"
#include "shell/Startup.h"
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

// The recognition server and the image object could be made (CheckSdkInstalled); otherwise the
// installation error with the step that failed.
void CheckSdkInstalled(SdkObjects& sdk) {
    InitSdkObjects(sdk);
    int step = 0;
    if (sdk.server) step = 1;
    if (sdk.server && sdk.image) return;
    EndAtStartup(std::string(kInstallationErrorText) + std::to_string(step) + ")\nTerminating Application");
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

Program::Program() : run(settings) {
    EngineServices& engine = run.gEngineServices();
    engine.reports = &resultFiles_;
    engine.mainWindow = &mainWindowFacts_;
    // The user's preferences (the readable form of binary barcode values).
    engine.preferences = &form.preferences;
}

void Program::Start(const RunPlan& plan, IWindowLayer* windows) {
    try {
        CheckSdkInstalled(run.gSdkObjects());
        gRegAppName() = "Sortivo";
        // A settings file that cannot be read or written is said with the run's errors (a
        // monitoring run writes those found before it starts once it does).
        userSettings.SayTo([this](const std::string& line) { run.AddCommandLineError(line); });

        settings.doc = form.context.configDoc;
        settings.errOnNotFound = false;
        // Only a -p, -up or -sx run reports its error lines, as they come or at its end.
        services.status.SetAlsoOnStandardError(!plan.bProcessMode && plan.mode != RunMode::MonitorRun);
        services.Start();
        // The configure-only window has no Status panel.
        form.context.configOnlyMode = plan.bConfigOnlyMode;
        form.Load();
        if (!form.Loaded()) EndAtStartup(kFatalErrorText);
        ConnectSessionHooks(form, runner);
        form.ConnectReadingPanels(run.gReadingPanels());
        StartTimers(form, windows != nullptr);

        form.project.SaveConfigLocal();
        settings.errOnNotFound = true;
        BuildMacroTable(run.gMacros());
        StartByCommandLine(form, runner, plan);
        if (windows != nullptr) {
            LoadForWindow(form, plan);
            windows->ShowMainWindow(form, plan);
            // The first status file was written while the window loaded, before it was shown: a
            // controlling program must not read "hidden" while it is on the screen.
            if (!plan.bStartHidden && plan.mode != RunMode::SessionsManager) services.status.Write("status", "");
            // What went wrong on the command line (a -c project that could not be loaded) is said
            // now, in the error file or a box: only -up has a run whose end reports it.
            if (!plan.bProcessMode && !run.gCmdErrors().empty()) ReportCommandLineErrors(gCmdLine(), run.gCmdErrors());
            // -ux, -up, -um: the session starts once the window is up; -up ends with its errors.
            if (plan.bAutoRun) {
                QTimer::singleShot(0, QCoreApplication::instance(), [this] {
                    try {
                        if (!form.commands.Unloaded()) runner.RunCommandLineSession();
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

}  // namespace sv

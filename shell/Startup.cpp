#include "shell/Startup.h"

#include "engine/ReadingWorker.h"
#include "engine/ReadingWorkerPool.h"
#include "engine/RunContext.h"
#include "foundation/SvError.h"
#include "platform/ipc/clsNamedPipeMsgServer.h"
#include "processing/SourceList.h"
#include "shell/CommandLineUsage.h"
#include "shell/EngineSession.h"
#include "shell/MainForm.h"
#include "shell/Program.h"
#include "shell/ServiceCommands.h"
#include "shell/TerminationSignals.h"
#include "shell/UtilErrorLog.h"

#include <QCoreApplication>
#include <QTimer>

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <memory>

namespace sv {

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
    if (argc == 2 && std::string(argv[1]) == kReadingWorkerArgument) {
        // The program that started the worker decides when it ends (closing its socket, or its
        // own end): a termination signal sent to every process of a service (as `systemctl stop`
        // does) must not end a page under way before the program's stop reaches it.
        std::signal(SIGTERM, SIG_IGN);
        std::signal(SIGINT, SIG_IGN);
        const QCoreApplication app(argc, argv);
        return RunReadingWorker();
    }
    // Until the program takes them as close requests, SIGTERM and SIGINT wait for it.
    TerminationSignals::HoldUntilInstalled();
    const RunPlan plan = PlanStartByCommandLine(gCmdLine());
    if (plan.mode == RunMode::Usage || plan.mode == RunMode::Version) {
        std::cout << (plan.mode == RunMode::Usage ? UsageText() : VersionLine()) << std::flush;
        return kExitSuccess;
    }
    const bool withWindow = NeedsMainWindow(plan.mode);
    if (withWindow) {
        if (windows == nullptr) {
            std::cerr << kWindowNotBuiltText << " " << kRunWithoutWindowText << std::endl;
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
    Program program;
    // Pages are read by worker processes: this program in its reading-worker mode. Started through
    // /proc/self/exe, a worker runs this very program even after its file was replaced (an upgrade
    // during a long monitoring run).
    program.run.gReadingWorkerProgram() = "/proc/self/exe";
    IWindowLayer* const shown = withWindow ? windows : nullptr;
    QTimer::singleShot(0, app.get(), [&program, &plan, shown] { program.Start(plan, shown); });
    const int code = QCoreApplication::exec();
    if (shown != nullptr) shown->CloseMainWindow();
    // A monitoring run ends by its close, whose exit code says whether it recorded errors.
    return code != kExitSuccess ? code : program.runner.ProgramExitCode();
}

void StartByCommandLine(MainForm& form, EngineSessionRunner& runner, const RunPlan& plan) {
    RunContext& run = form.run;
    // First: a monitoring run writes its error lines as they come, these among them.
    runner.SetRunModes(plan);
    for (const std::string& line : plan.errors) run.AddCommandLineError(line);
    try {
        std::string pipeName = plan.statusPipeName;
        // A controlling program would wait on a pipe that is not there: said as a mailslot that
        // cannot be made is.
        if (!OpenStatusPipe(run, pipeName) && !pipeName.empty())
            run.AddCommandLineError(kNoServiceCommandsText + run.gStatusPipe().LastError());
    } catch (...) {
        // A status pipe that cannot be served is a command-line error; the run goes on without it.
        run.AddCommandLineError(CurrentErrorAsSvError().description());
    }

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
            // Closed while the project loaded (a termination signal): the run ends without a session.
            if (form.commands.Unloaded()) {
                if (plan.mode == RunMode::ProcessRun) ExitWithErrors(form);
                return;
            }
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

// The program serving a controlling program: sortivo started without a display and without a
// run option (hidden, serving requests), driven through its mailslot by the ipc layer's test
// client, answering in its status file.
#include "foundation/UtilXmlAPI.h"
#include "platform/ipc/SocketFolder.h"
#include "tests/shell/ServingProgram.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

#include <signal.h>
#include <sys/types.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace sv {
namespace {

using test::ServingOptions;
using test::ServingProgram;
using test::StatusAttribute;
using test::TempDir;
using test::WaitFor;

TEST(ServiceProgram, AControllingProgramGetsAnswersAndEndsTheProgram) {
    TempDir answers;
    const std::string status = answers.File("status/<pid>.xml");
    ServingProgram program({"-sr" + status, "-sv"});
    const std::string file = answers.File("status/" + std::to_string(program.Pid()) + ".xml");

    // The first status file comes when the program has loaded.
    ASSERT_TRUE(WaitFor([&] { return StatusAttribute(file, "process") == std::to_string(program.Pid()); }))
        << program.ErrorOutput();
    EXPECT_EQ(StatusAttribute(file, "status"), "idle");
    EXPECT_EQ(StatusAttribute(file, "visible"), "0");
    EXPECT_EQ(StatusAttribute(file, "service"), "1");
    EXPECT_EQ(StatusAttribute(file, "idx"), "");
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(program.Mailslot()); }));

    // Each answered command leaves its index; the controlling program waits for it before the next.
    const char* commands[] = {"status", "EXCEPTIONS", "hide", "show", "stop", "pause"};
    int idx = 0;
    for (const char* command : commands) {
        SCOPED_TRACE(command);
        const std::string index = std::to_string(++idx);
        ASSERT_TRUE(program.Send(std::string("<SvServiceCommand command='") + command + "' idx='" + index +
                                 "' time='now'/>"));
        EXPECT_TRUE(WaitFor([&] { return StatusAttribute(file, "idx") == index; }));
    }
    ASSERT_TRUE(program.Send("$$$status"));
    EXPECT_TRUE(WaitFor([&] { return StatusAttribute(file, "idx").empty(); }));

    ASSERT_TRUE(program.Send("$$$terminate"));
    EXPECT_EQ(program.Finish(), 0) << program.ErrorOutput();
    EXPECT_FALSE(std::filesystem::exists(program.Mailslot()));  // closed at the unload
}

// A window start's status file says the window is shown once it is, and "hide" and "show" say
// what they did.
TEST(ServiceProgram, AWindowStartsStatusFileSaysWhetherTheWindowIsShown) {
    TempDir answers;
    const std::string file = answers.File("status.xml");
    ServingOptions offscreen;
    offscreen.offscreen = true;
    ServingProgram program({"-ui", "-sr" + file}, offscreen);
    ASSERT_TRUE(WaitFor([&] { return StatusAttribute(file, "visible") == "1"; }))
        << test::ReadText(file) << program.ErrorOutput();
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(program.Mailslot()); }));
    ASSERT_TRUE(program.Send("<SvServiceCommand command='hide' idx='1'/>"));
    EXPECT_TRUE(WaitFor([&] { return StatusAttribute(file, "idx") == "1"; }));
    EXPECT_EQ(StatusAttribute(file, "visible"), "0");
    ASSERT_TRUE(program.Send("<SvServiceCommand command='show' idx='2'/>"));
    EXPECT_TRUE(WaitFor([&] { return StatusAttribute(file, "idx") == "2"; }));
    EXPECT_EQ(StatusAttribute(file, "visible"), "1");
    ASSERT_TRUE(program.Send("$$$terminate"));
    EXPECT_EQ(program.Finish(), 0) << program.ErrorOutput();
}

// A window start whose -c project cannot be loaded goes on with the working configuration and
// says why in its error file (a box without -e), whether or not it starts a session at once.
TEST(ServiceProgram, AWindowStartNamesTheProjectItCouldNotLoad) {
    for (const char* mode : {"-uy", "-ux"}) {
        SCOPED_TRACE(mode);
        TempDir dir;
        const std::string file = dir.File("status.xml");
        const std::string errors = dir.File("errors.txt");
        const std::string missing = dir.File("missing.svp");
        ServingOptions offscreen;
        offscreen.offscreen = true;
        ServingProgram program({"-c" + missing, mode, "-sr" + file, "-e" + errors}, offscreen);
        ASSERT_TRUE(WaitFor([&] { return StatusAttribute(file, "visible") == "1"; }))
            << test::ReadText(file) << program.ErrorOutput();
        EXPECT_TRUE(WaitFor([&] {
            return test::ReadText(errors).find("Configuration file does not exists: " + missing) != std::string::npos;
        })) << program.ErrorOutput();
        ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(program.Mailslot()); }));
        ASSERT_TRUE(program.Send("$$$terminate"));
        EXPECT_EQ(program.Finish(), 0) << program.ErrorOutput();
    }
}

TEST(ServiceProgram, WithoutAProjectTheStatusFileLandsInTheDataFolder) {
    ServingProgram program({"-sr"});
    const std::string file = program.Home().File("data/Koreth/Sortivo/.status.xml");
    ASSERT_TRUE(WaitFor([&] { return StatusAttribute(file, "status") == "idle"; })) << program.ErrorOutput();
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(program.Mailslot()); }));
    ASSERT_TRUE(program.Send("<SvServiceCommand command='terminate'/>"));
    EXPECT_EQ(program.Finish(), 0);
}

#ifdef SV_DEMO_JOB
// Any document file under the folder.
bool HasDocument(const std::string& folder) {
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error)) {
        const std::string ext = entry.path().extension().string();
        if (entry.is_regular_file() && (ext == ".tif" || ext == ".pdf")) return true;
    }
    return false;
}

// A monitoring run (-sx) of the demo project over an input folder, answering in its status file.
// A file is taken once it is older than the monitor age preference (minutes; by default 5, so a
// file still being copied in waits for a later pass); monitorAge "0" takes every file at once.
class MonitoringRun {
public:
    explicit MonitoringRun(const std::string& monitorAge = "") {
        EXPECT_EQ(QProcess::execute(SV_DEMO_JOB, {QString::fromStdString(job.path())}), 0);
        input = job.Folder("in");
        status = job.File("status.xml");
        ServingOptions options;
        if (!monitorAge.empty()) options.preferences["txtMonitorAge_"] = monitorAge;
        program = std::make_unique<ServingProgram>(
            std::vector<std::string>{"-c" + job.File("demo.svp"), "-sx", "-f" + input, "-sr" + status}, options);
    }

    std::string Status(const char* name) const { return StatusAttribute(status, name); }
    // Sends a command that changes nothing ("status") with its index and waits for its answer.
    // A pass that ends right after the answer rewrites the file without the index, so the
    // command goes again each second until its answer is seen, as a controlling program asks.
    bool Answered(const std::string& command, const std::string& idx) const {
        const std::string message = "<SvServiceCommand command='" + command + "' idx='" + idx + "'/>";
        QDeadlineTimer again(0);
        return WaitFor([&] {
            if (Status("idx") == idx) return true;
            if (again.hasExpired()) {
                program->Send(message);
                again.setRemainingTime(1000);
            }
            return false;
        });
    }

    TempDir job;
    std::string input;
    std::string status;
    std::unique_ptr<ServingProgram> program;
};

TEST(ServiceProgram, AMonitoringRunIsPausedResumedStoppedAndTerminatedByCommands) {
    MonitoringRun run;
    // The monitoring session runs and rewrites the status file after its passes.
    ASSERT_TRUE(WaitFor([&] { return run.Status("status") == "running"; })) << run.program->ErrorOutput();
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(run.program->Mailslot()); }));
    EXPECT_EQ(run.Status("idx"), "");

    // A command that lands during a pass is answered at once, and the pass's end rewrites the
    // file after it without the index: the effects are what the file is sure to show.
    ASSERT_TRUE(run.program->Send("<SvServiceCommand command='pause' idx='1'/>"));
    ASSERT_TRUE(WaitFor([&] { return run.Status("status") == "paused"; })) << test::ReadText(run.status);
    // Paused, no pass rewrites the file: a command's answer stays there.
    ASSERT_TRUE(run.Answered("status", "2")) << test::ReadText(run.status);
    EXPECT_EQ(run.Status("status"), "paused");
    ASSERT_TRUE(run.program->Send("<SvServiceCommand command='monitor' idx='3'/>"));
    EXPECT_TRUE(WaitFor([&] { return run.Status("status") == "running"; })) << test::ReadText(run.status);

    ASSERT_TRUE(run.program->Send("<SvServiceCommand command='stop' idx='4'/>"));
    EXPECT_TRUE(WaitFor([&] { return run.Status("status") == "idle"; }));  // the session's end
    EXPECT_TRUE(WaitFor([&] { return run.Status("idx").empty(); }));

    ASSERT_TRUE(run.program->Send("$$$terminate"));
    EXPECT_EQ(run.program->Finish(), 0) << run.program->ErrorOutput();
}

TEST(ServiceProgram, TerminateDuringASessionEndsTheProgramOnlyAfterTheSession) {
    MonitoringRun run;
    ASSERT_TRUE(WaitFor([&] { return run.Status("status") == "running"; })) << run.program->ErrorOutput();
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(run.program->Mailslot()); }));

    ASSERT_TRUE(run.program->Send("<SvServiceCommand command='terminate' idx='1'/>"));
    ASSERT_TRUE(run.Answered("status", "2"));  // still serving: the session goes on
    EXPECT_EQ(run.Status("status"), "running");

    ASSERT_TRUE(run.program->Send("$$$stop"));
    EXPECT_EQ(run.program->Finish(), 0) << run.program->ErrorOutput();
    EXPECT_EQ(run.Status("status"), "idle");  // the session's final status file came first
}

// The processes a program started (its reading workers).
std::vector<pid_t> ChildrenOf(long parent) {
    std::vector<pid_t> children;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream status(entry.path() / "status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("PPid:", 0) != 0) continue;
            if (std::stol(line.substr(5)) == parent) children.push_back(static_cast<pid_t>(std::stol(name)));
            break;
        }
    }
    return children;
}

// SIGTERM is in one of the process's signal masks: "SigIgn" (ignored), "SigBlk" (held back by
// its main thread), "SigCgt" (caught by a handler).
bool SigtermIn(pid_t pid, const std::string& mask) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    const std::string label = mask + ":";
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(label, 0) == 0)
            return (std::stoull(line.substr(label.size()), nullptr, 16) >> (SIGTERM - 1) & 1) != 0;
    }
    return false;
}
bool IgnoresSigterm(pid_t pid) { return SigtermIn(pid, "SigIgn"); }

// A -p run of the demo project over enough pages to be read by worker processes, answering in its
// status file and its error file.
class LargeProcessRun {
public:
    LargeProcessRun() {
        EXPECT_EQ(QProcess::execute(SV_DEMO_JOB, {QString::fromStdString(job.path())}), 0);
        const std::string input = job.Folder("in");
        for (int copy = 1; copy <= 8; ++copy) {  // 14 pages each
            for (const char* name : {"invoices.tif", "orders.pdf"})
                std::filesystem::copy_file(job.File(std::string("scans/") + name),
                                           input + "/" + std::to_string(copy) + name);
        }
        status = job.File("status.xml");
        errors = job.File("errors.txt");
        program = std::make_unique<ServingProgram>(std::vector<std::string>{
            "-c" + job.File("demo.svp"), "-p", "-f" + input, "-e" + errors, "-sr" + status});
    }

    // The reading workers run and have set their signals up: the pass reads its pages.
    bool Reading() const {
        return WaitFor([&] {
            const std::vector<pid_t> workers = ChildrenOf(program->Pid());
            if (workers.empty()) return false;
            for (const pid_t worker : workers)
                if (!IgnoresSigterm(worker)) return false;
            return true;
        });
    }

    TempDir job;
    std::string status;
    std::string errors;
    std::unique_ptr<ServingProgram> program;
};

// SIGTERM is a close request: sent as `systemctl stop` does, to the program and every process
// it started, it stops the session after its current step, and the program ends as a run stopped
// by the "stop" command does.
TEST(ServiceProgram, ASigtermStopsAProcessRunWhichEndsAsAStoppedRun) {
    LargeProcessRun run;
    ASSERT_TRUE(run.Reading()) << run.program->ErrorOutput();
    const std::vector<pid_t> workers = ChildrenOf(run.program->Pid());
    run.program->Signal(SIGTERM);
    for (const pid_t worker : workers) ::kill(worker, SIGTERM);

    // A page under way when the stop came is reported as stopped (exit code 1); none may be
    // reported as ended with its worker.
    const int code = run.program->Finish();
    const std::string errors = test::ReadText(run.errors);
    EXPECT_EQ(code, errors.empty() ? 0 : 1) << run.program->ErrorOutput();
    std::istringstream lines(errors);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        EXPECT_TRUE(line.ends_with(" stopped")) << line;
    }
    EXPECT_EQ(StatusAttribute(run.status, "status"), "idle");
    const std::string status = test::ReadText(run.status);
    EXPECT_NE(status.find("State=\"stopped\""), std::string::npos) << status;
    EXPECT_NE(status.find("PROCESSING ABORTED"), std::string::npos) << status;
    // The session ended and its journal with it: nothing is left for a repair.
    std::error_code error;
    EXPECT_TRUE(std::filesystem::is_empty(run.program->Home().File("data/Koreth/Sortivo/Journal"), error));
    EXPECT_FALSE(error) << error.message();
}

// A signal that comes as the program starts, before it has read a page (a Ctrl-C at once, a
// service stopped as it starts), is the same close request: the run ends as a stopped run does,
// by the errors it recorded (none before a page was read: exit code 0), not by the signal. From
// its first instruction on the program holds the signals back until it can take them.
TEST(ServiceProgram, ASignalAtTheStartEndsTheRunAsAStoppedRun) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        LargeProcessRun run;
        const auto pid = static_cast<pid_t>(run.program->Pid());
        ASSERT_TRUE(WaitFor([&] { return SigtermIn(pid, "SigBlk") || SigtermIn(pid, "SigCgt"); }));
        run.program->Signal(signal);
        const int code = run.program->Finish();
        EXPECT_FALSE(run.program->EndedBySignal());
        EXPECT_EQ(code, std::filesystem::exists(run.errors) ? 1 : 0)
            << test::ReadText(run.errors) << run.program->ErrorOutput();
        EXPECT_EQ(StatusAttribute(run.status, "status"), "idle");
    }
}

TEST(ServiceProgram, ASecondSignalEndsTheProgramAtOnce) {
    LargeProcessRun run;
    ASSERT_TRUE(run.Reading()) << run.program->ErrorOutput();
    run.program->Signal(SIGTERM);
    run.program->Signal(SIGINT);  // a Ctrl-C after it
    run.program->Finish();
    EXPECT_TRUE(run.program->EndedBySignal());
}

TEST(ServiceProgram, ASigtermEndsAMonitoringRunAfterItsSession) {
    MonitoringRun run;
    ASSERT_TRUE(WaitFor([&] { return run.Status("status") == "running"; })) << run.program->ErrorOutput();
    run.program->Signal(SIGTERM);
    EXPECT_EQ(run.program->Finish(), 0) << run.program->ErrorOutput();
    EXPECT_EQ(run.Status("status"), "idle");  // the session's final status file came first
}

TEST(ServiceProgram, AFileDroppedIntoTheMonitoredFolderBecomesDocuments) {
    MonitoringRun run("0");
    ASSERT_TRUE(WaitFor([&] { return run.Status("status") == "running"; })) << run.program->ErrorOutput();
    // Whole, by a rename.
    std::filesystem::copy_file(run.job.File("scans/invoices.tif"), run.job.File("invoices.tif"));
    std::filesystem::rename(run.job.File("invoices.tif"), run.input + "/invoices.tif");
    EXPECT_TRUE(WaitFor([&] { return HasDocument(run.job.File("out")); }));
    ASSERT_TRUE(run.program->Send("$$$terminate"));
    EXPECT_EQ(run.program->Finish(), 0);
}
#endif

}  // namespace
}  // namespace sv

// A monitoring run (-sx) through the program itself says what went wrong as a process run (-p)
// does: each error line goes to its -e file (standard error without -e) while it runs, and its
// exit code, however it ends, says whether any line was written.
#include "tests/shell/DemoJob.h"
#include "tests/shell/ServingProgram.h"
#include "tests/support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QThread>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace sv {
namespace {

namespace fs = std::filesystem;
using test::ReadText;
using test::ServingOptions;
using test::ServingProgram;
using test::StatusAttribute;
using test::TempDir;
using test::TextLines;
using test::WaitFor;
using ::testing::Contains;
using ::testing::HasSubstr;

// An enhancement script that says it has the page (it saves a copy to the mark) and keeps it
// until the release is there (a page it can open; a minute at most, its time limit): a stop sent
// before the release reaches the reading of that page, which follows the script.
std::string HoldingScript(const std::string& mark, const std::string& release) {
    return "Sub Enhance()\r\n  Dim probe\r\n  Set probe = Proc.xImage.Duplicate()\r\n"
           "  Proc.xImage.SaveAs \"" + mark + "\", 1\r\n  On Error Resume Next\r\n  Do\r\n    Err.Clear\r\n"
           "    probe.OpenPage \"" + release + "\", 1\r\n  Loop While Err.Number <> 0\r\nEnd Sub\r\n";
}

// A job: the demo job, the project the runs use and their input, and the program that runs it.
struct MonitoredJob {
    TempDir dir;
    std::string project;
    std::vector<std::string> inputs;  // files of the scans folder each run gets a copy of
    std::string program = SV_PROGRAM;
    std::string readingMark;  // made once a page's reading has begun
    std::string release;      // lets that reading go on once made
};

struct ErrorCase {
    const char* name;
    std::function<void(MonitoredJob&)> make;
    const char* line;        // what one of the error lines says
    bool stopWhileReading;   // the run is stopped while its page is read
};

struct RunOutcome {
    int exitCode = -1;
    std::vector<std::string> lines;
};

// One run over a fresh copy of the job's input, in the same folder and with the same error file
// each time (no outputs of an earlier run): "-p", or "-sx" (files taken at once) ended by
// SIGTERM, or by the "terminate" command after a stop.
RunOutcome RunMonitoredJob(MonitoredJob& job, const ErrorCase& c, const std::string& option,
                           const std::vector<std::string>& expected = {}) {
    fs::remove_all(job.dir.File("in"));
    fs::remove_all(job.dir.File("out"));
    const std::string input = job.dir.Folder("in");
    for (const std::string& file : job.inputs) fs::copy_file(job.dir.File("scans/" + file), input + "/" + file);
    // The error file of an earlier run: a run's own lines replace it.
    const std::string errors = job.dir.Write("errors.txt", "a line of an earlier run\r\n");
    const std::string status = job.dir.File("status.xml");
    fs::remove(status);
    if (!job.readingMark.empty()) fs::remove(job.readingMark);
    if (!job.release.empty()) fs::remove(job.release);
    // Whole, by a rename: the script must not find a part of it.
    const auto release = [&] {
        fs::copy_file(job.dir.File("scans/invoices.tif"), job.release + ".part");
        fs::rename(job.release + ".part", job.release);
    };
    ServingOptions options;
    options.program = job.program;
    if (option == "-sx") options.preferences["txtMonitorAge_"] = "0";
    ServingProgram program({"-c" + job.project, option, "-f" + input, "-e" + errors, "-sr" + status}, options);
    const auto reading = [&] { return fs::exists(job.readingMark); };

    RunOutcome outcome;
    if (option == "-p") {
        if (c.stopWhileReading) {
            EXPECT_TRUE(WaitFor(reading)) << program.ErrorOutput();
            program.Signal(SIGTERM);
            release();
        }
    } else if (c.stopWhileReading) {
        EXPECT_TRUE(WaitFor(reading)) << program.ErrorOutput();
        EXPECT_TRUE(program.Send("<SvServiceCommand command='stop'/>"));
        // The program reads its commands every 250 ms: once that is due, the first events the
        // reading lets run carry the stop out.
        QThread::msleep(600);
        release();
        // The status says idle from the stop on, while the pass still finishes what it read.
        EXPECT_TRUE(WaitFor([&] { return StatusAttribute(status, "status") == "idle"; })) << ReadText(status);
        // Written while the program stays: its session ends, the program does not.
        EXPECT_TRUE(WaitFor([&] { return TextLines(ReadText(errors)) == expected; })) << ReadText(errors);
        EXPECT_TRUE(program.Running());
        EXPECT_TRUE(program.Send("$$$terminate"));
    } else {
        // Each line is in the file while the run goes on, and later passes do not say it again.
        EXPECT_TRUE(WaitFor([&] { return TextLines(ReadText(errors)) == expected; }))
            << ReadText(errors) << program.ErrorOutput();
        EXPECT_TRUE(program.Running());
        const int seen = test::SessionStatusCount(status, "Pass");
        EXPECT_TRUE(WaitFor([&] { return test::SessionStatusCount(status, "Pass") >= seen + 2; })) << ReadText(status);
        program.Signal(SIGTERM);
    }
    outcome.exitCode = program.Finish();
    outcome.lines = TextLines(ReadText(errors));
    return outcome;
}

TEST(MonitoringErrorsProgram, AMonitoringRunReportsWhatAProcessRunReports) {
    const ErrorCase cases[] = {
        {"a damaged input, post-processing on",
         [](MonitoredJob& job) {
             job.dir.Write("scans/cut.tif", ReadText(job.dir.File("scans/invoices.tif")).substr(0, 5000));
             job.inputs = {"cut.tif"};
             job.project = test::DemoProjectWith(job.dir, "move.svp", {{"Output", "<PostProc>101</PostProc>"}});
         },
         "cut.tif: Input file is kept", false},
        {"a page stopped while it is read",
         [](MonitoredJob& job) {
             job.program = job.dir.Folder("program") + "/sortivo";
             fs::copy_file(SV_PROGRAM, job.program);
             job.readingMark = job.dir.File("reading.tif");
             job.release = job.dir.File("release.tif");
             job.dir.Write("program/Scripts/Raw/Hold.vbs", HoldingScript(job.readingMark, job.release));
             job.inputs = {"invoices.tif"};
             job.project = test::DemoProjectWith(
                 job.dir, "hold.svp", {{"Scripts", "<Read>Hold.vbs</Read><TimeLimit>60000</TimeLimit>"}});
         },
         "invoices.tif page 1: Barcode reading stopped", true},
        {"a project that cannot be loaded",
         [](MonitoredJob& job) {
             job.inputs = {"invoices.tif"};
             job.project = job.dir.File("none.svp");
         },
         "Configuration file does not exists: ", false},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        MonitoredJob job;
        ASSERT_TRUE(test::WriteDemoJob(job.dir));
        c.make(job);
        const RunOutcome process = RunMonitoredJob(job, c, "-p");
        EXPECT_EQ(process.exitCode, 1);
        EXPECT_THAT(process.lines, Contains(HasSubstr(c.line)));
        const RunOutcome monitoring = RunMonitoredJob(job, c, "-sx", process.lines);
        EXPECT_EQ(monitoring.exitCode, 1);
        EXPECT_EQ(monitoring.lines, process.lines);
    }
}

// Without -e the lines go to standard error, where a service's log shows them as they come.
TEST(MonitoringErrorsProgram, WithoutAnErrorFileTheLinesGoToStandardErrorAtOnce) {
    TempDir dir;
    ASSERT_TRUE(test::WriteDemoJob(dir));
    const std::string missing = dir.File("none.svp");
    ServingProgram program({"-c" + missing, "-sx", "-f" + dir.File("scans")});
    std::string said;
    EXPECT_TRUE(WaitFor([&] {
        said += program.ErrorOutput();
        return said.find('\n') != std::string::npos;
    }));
    EXPECT_EQ(said, "Configuration file does not exists: " + missing + "\n");
    EXPECT_TRUE(program.Running());
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Finish(), 1) << program.ErrorOutput();
}

}  // namespace
}  // namespace sv

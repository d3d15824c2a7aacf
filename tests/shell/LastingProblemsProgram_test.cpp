// What goes wrong with the program's own files and sources, through the program itself, as an
// ordinary user runs it (-p) and as a service does (-sx): each problem is one error line naming
// the file and the reason, the run's documents are written as without it, its exit code is 1,
// and a monitoring run says a problem that lasts from pass to pass once (and again when it ends),
// not at every pass.
#include "tests/shell/DemoJob.h"
#include "tests/shell/ServingProgram.h"
#include "tests/support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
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

using Lines = std::vector<std::string>;

using Job = test::DeletingDemoJob;

ServingOptions TakeFilesAtOnce() {
    ServingOptions options;
    options.preferences["txtMonitorAge_"] = "0";
    return options;
}

// Waits for two more passes of a monitoring run than it has made by now (the status file counts them).
void WaitTwoPasses(const Job& job) {
    const int seen = test::SessionStatusCount(job.status, "Pass");
    EXPECT_TRUE(WaitFor([&] { return test::SessionStatusCount(job.status, "Pass") >= seen + 2; })) << ReadText(job.status);
}

// The -r results file is a copy: one that cannot be written is one line, and the documents, the
// post-processing and the later passes of a monitoring run go on as without it.
TEST(LastingProblemsProgram, AResultsFileThatCannotBeWrittenIsOneLineAndTheRunGoesOn) {
    for (const std::string option : {"-p", "-sx"}) {
        SCOPED_TRACE(option);
        Job job;
        const std::string results = job.dir.Write("blocker", "a file where a folder is wanted") + "/r.xml";
        job.Drop("a.tif", job.Scan("invoices.tif"));
        ServingProgram run({"-c" + job.project, option, "-f" + job.in, "-e" + job.errors, "-sr" + job.status,
                            "-r" + results},
                           TakeFilesAtOnce());
        const std::string line = "Results file cannot be written: " + results + ": Cannot create folder " +
                                 job.dir.File("blocker") + "/: a file of that name is in the way in session";
        if (option == "-sx") {
            EXPECT_TRUE(WaitFor([&] { return !fs::exists(job.in + "/a.tif"); }));
            job.Drop("b.pdf", job.Scan("orders.pdf"));
            EXPECT_TRUE(WaitFor([&] { return !fs::exists(job.in + "/b.pdf"); }));
            WaitTwoPasses(job);
            EXPECT_TRUE(run.Running());
            run.Signal(SIGTERM);
        }
        EXPECT_EQ(run.Finish(), 1) << run.ErrorOutput();
        EXPECT_EQ(TextLines(ReadText(job.errors)), Lines{line});
        EXPECT_TRUE(fs::exists(job.Output("INV-1003.tif")));
        EXPECT_EQ(fs::exists(job.Output("ORD-2002.pdf")), option == "-sx");
        EXPECT_TRUE(fs::is_empty(job.in));
    }
}

// An input folder gone while a monitoring run watches it is said as it goes and as it is back,
// and the run takes the files of both folders meanwhile.
TEST(LastingProblemsProgram, AMonitoringRunSaysAGoneFolderOnceAndWhenItIsBack) {
    Job job;
    const std::string second = job.dir.File("second");
    ServingProgram run({"-c" + job.project, "-sx", "-f" + job.in, "-f" + second, "-e" + job.errors, "-sr" + job.status},
                       TakeFilesAtOnce());
    const std::string gone = "Source does not exists: " + second + " in session";
    EXPECT_TRUE(WaitFor([&] { return TextLines(ReadText(job.errors)) == Lines{gone}; })) << ReadText(job.errors);
    WaitTwoPasses(job);
    job.Drop("a.tif", job.Scan("invoices.tif"));
    EXPECT_TRUE(WaitFor([&] { return !fs::exists(job.in + "/a.tif"); }));
    WaitTwoPasses(job);
    EXPECT_EQ(TextLines(ReadText(job.errors)), Lines{gone});

    fs::create_directory(second);
    const Lines back = {gone, "No longer so: " + gone};
    EXPECT_TRUE(WaitFor([&] { return TextLines(ReadText(job.errors)) == back; })) << ReadText(job.errors);
    job.Drop("b.pdf", job.Scan("orders.pdf"), second);
    EXPECT_TRUE(WaitFor([&] { return !fs::exists(second + "/b.pdf"); }));
    WaitTwoPasses(job);
    run.Signal(SIGTERM);
    EXPECT_EQ(run.Finish(), 1) << run.ErrorOutput();
    EXPECT_EQ(TextLines(ReadText(job.errors)), back);
    EXPECT_TRUE(fs::exists(job.Output("INV-1003.tif")));
    EXPECT_TRUE(fs::exists(job.Output("ORD-2002.pdf")));
}

}  // namespace
}  // namespace sv

// What goes wrong with the program's own files, sockets and sources, through the program itself,
// as an ordinary user runs it (-p) and as a service does (-sx): each problem is one error line
// naming the file and the reason, the run's documents are written as without it, its exit code is 1,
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

// A monitoring run whose only input folder is not there yet watches for it: said as it starts, and
// once the folder is made, "No longer so" and its files are taken.
TEST(LastingProblemsProgram, AMonitoringRunWatchesAnInputFolderMadeAfterItsStart) {
    Job job;
    const std::string later = job.dir.File("later");
    ServingProgram run({"-c" + job.project, "-sx", "-f" + later, "-e" + job.errors, "-sr" + job.status},
                       TakeFilesAtOnce());
    const std::string gone = "Source does not exists: " + later + " in session";
    EXPECT_TRUE(WaitFor([&] { return TextLines(ReadText(job.errors)) == Lines{gone}; })) << ReadText(job.errors);
    WaitTwoPasses(job);
    EXPECT_EQ(StatusAttribute(job.status, "status"), "running");

    fs::create_directory(later);
    const Lines back = {gone, "No longer so: " + gone};
    EXPECT_TRUE(WaitFor([&] { return TextLines(ReadText(job.errors)) == back; })) << ReadText(job.errors);
    job.Drop("a.tif", job.Scan("invoices.tif"), later);
    EXPECT_TRUE(WaitFor([&] { return !fs::exists(later + "/a.tif"); }));
    EXPECT_TRUE(run.Running());
    run.Signal(SIGTERM);
    EXPECT_EQ(run.Finish(), 1) << run.ErrorOutput();
    EXPECT_EQ(TextLines(ReadText(job.errors)), back);
    EXPECT_TRUE(fs::exists(job.Output("INV-1003.tif")));
}

// The service status file of a monitoring run that cannot be written is said once in the error
// output (nothing on standard error, where it came twice a second), and once more when it is
// written again; the run's exit code counts it.
TEST(LastingProblemsProgram, AStatusFileThatCannotBeWrittenIsSaidOnceInTheErrorOutput) {
    Job job;
    const std::string blocker = job.dir.Write("blocker", "a file where a folder is wanted");
    const std::string status = blocker + "/status.xml";
    ServingProgram run({"-c" + job.project, "-sx", "-f" + job.in, "-e" + job.errors, "-sr" + status}, TakeFilesAtOnce());
    const std::string line = "The service status file cannot be written: " + status + ": Cannot create folder " +
                             blocker + "/: a file of that name is in the way";
    EXPECT_TRUE(WaitFor([&] { return TextLines(ReadText(job.errors)) == Lines{line}; })) << ReadText(job.errors);
    job.Drop("a.tif", job.Scan("invoices.tif"));
    EXPECT_TRUE(WaitFor([&] { return !fs::exists(job.in + "/a.tif"); }));
    EXPECT_EQ(TextLines(ReadText(job.errors)), Lines{line});

    fs::remove(blocker);
    EXPECT_TRUE(WaitFor([&] { return StatusAttribute(status, "status") == "running"; }));
    const Lines back = {line, "No longer so: " + line};
    EXPECT_TRUE(WaitFor([&] { return TextLines(ReadText(job.errors)) == back; })) << ReadText(job.errors);
    run.Signal(SIGTERM);
    EXPECT_EQ(run.Finish(), 1);
    EXPECT_EQ(run.ErrorOutput(), "");
    EXPECT_EQ(TextLines(ReadText(job.errors)), back);

    // A hidden start that only answers the commands says it on standard error, once however many
    // commands it answers.
    fs::remove_all(blocker);
    job.dir.Write("blocker", "a file where a folder is wanted again");
    ServingProgram serving({"-sh", "-sr" + status});
    std::string said;
    const auto sent = [&](int count) {
        for (int i = 0; i < count; ++i) EXPECT_TRUE(serving.Send("<SvServiceCommand command='status' idx='" + std::to_string(i) + "'/>"));
    };
    EXPECT_TRUE(WaitFor([&] {
        said += serving.ErrorOutput();
        return said.find('\n') != std::string::npos;
    }));
    sent(4);
    // The commands are carried out in order: once it ends, it has answered each of them.
    EXPECT_TRUE(serving.Send("$$$terminate"));
    EXPECT_EQ(serving.Finish(), 0);
    said += serving.ErrorOutput();
    EXPECT_EQ(said, line + "\n");
}

// A status pipe whose name is longer than a socket's path may be: said as a mailslot that cannot be
// made is, counted; the run goes on without the pipe.
TEST(LastingProblemsProgram, AStatusPipeThatCannotBeMadeIsSaid) {
    Job job;
    job.Drop("a.tif", job.Scan("invoices.tif"));
    const std::string name(120, 'n');
    ServingProgram run({"-c" + job.project, "-p", "-f" + job.in, "-e" + job.errors, "-n" + name}, TakeFilesAtOnce());
    EXPECT_EQ(run.Finish(), 1) << run.ErrorOutput();
    const Lines lines = TextLines(ReadText(job.errors));
    ASSERT_EQ(lines.size(), 1u) << ReadText(job.errors);
    EXPECT_EQ(lines[0].rfind("Service commands cannot be served: Socket path too long", 0), 0u) << lines[0];
    EXPECT_TRUE(lines[0].ends_with("/" + name)) << lines[0];
    EXPECT_TRUE(fs::exists(job.Output("INV-1003.tif")));
}

// A runtime folder so long that the mailslot's path does not fit a socket's: the controlling
// program's commands cannot be served, which a process run and a monitoring run say, counted.
TEST(LastingProblemsProgram, ServiceCommandsThatCannotBeServedAreSaid) {
    for (const std::string option : {"-p", "-sx"}) {
        SCOPED_TRACE(option);
        Job job;
        const std::string runtime = job.dir.Folder(std::string(100, 'r'));
        fs::permissions(runtime, fs::perms::owner_all);
        job.Drop("a.tif", job.Scan("invoices.tif"));
        ServingOptions options = TakeFilesAtOnce();
        options.environment["XDG_RUNTIME_DIR"] = runtime;
        ServingProgram run({"-c" + job.project, option, "-f" + job.in, "-e" + job.errors}, options);
        const std::string mailslot = runtime + "/sortivo/" + std::to_string(run.Pid()) + ".in";
        const std::string prefix = "Service commands cannot be served: Socket path too long (a socket's path holds at "
                                   "most 107 bytes, this one ";
        if (option == "-sx") {
            EXPECT_TRUE(WaitFor([&] { return !fs::exists(job.in + "/a.tif"); }));
            EXPECT_TRUE(WaitFor([&] { return !ReadText(job.errors).empty(); }));
            run.Signal(SIGTERM);
        }
        EXPECT_EQ(run.Finish(), 1) << run.ErrorOutput();
        const Lines lines = TextLines(ReadText(job.errors));
        ASSERT_EQ(lines.size(), 1u) << ReadText(job.errors);
        EXPECT_EQ(lines[0].rfind(prefix, 0), 0u) << lines[0];
        EXPECT_TRUE(lines[0].ends_with(mailslot)) << lines[0];
        EXPECT_TRUE(fs::exists(job.Output("INV-1003.tif")));
    }
}

}  // namespace
}  // namespace sv

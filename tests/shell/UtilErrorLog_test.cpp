#include "shell/UtilErrorLog.h"

#include "foundation/UtilFileSystem.h"
#include "foundation/UtilStrings.h"
#include "shell/RunPlan.h"
#include "tests/shell/CmdLineTestSupport.h"
#include "tests/support/MessageBoxCapture.h"
#include "tests/support/PermissionBits.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

namespace sv {
namespace {

using test::Strings;

clsCmdLine CmdLine(const Strings& args) {
    return test::ParsedArgs(args);
}

TEST(CommandLineErrors, AnyErrorLineMakesTheExitCodeOne) {
    struct Case {
        const char* errors;
        int exitCode;
    };
    const Case cases[] = {
        {"", kExitSuccess},
        {"File has no images in file: /in/a.pdf", kExitWithErrors},
        {"a\r\nb", kExitWithErrors},
        {" ", kExitWithErrors},
    };
    for (const Case& c : cases) EXPECT_EQ(CommandLineExitCode(c.errors), c.exitCode) << c.errors;
    EXPECT_EQ(kExitSuccess, 0);
    EXPECT_EQ(kExitWithErrors, 1);
    EXPECT_EQ(kExitStartupFailure, 2);
}

class ErrorFile : public ::testing::Test {
protected:
    test::TempDir dir;
    test::MessageBoxCapture boxes;
    std::string errorFile = dir.File("out/errors.txt");
};

TEST_F(ErrorFile, EveryErrorIsOneLineEndedByALineBreakAndNothingIsShown) {
    const clsCmdLine cmd = CmdLine({"-p", "-e" + errorFile});
    EXPECT_EQ(GetErrorLogPath(cmd), errorFile);
    ReportCommandLineErrors(cmd, "first\r\nsecond");
    // The last line ends like the others, so `wc -l` and a shell's `while read` see two lines.
    EXPECT_EQ(FileToString(errorFile), "first\r\nsecond\r\n");
    EXPECT_TRUE(boxes.Requests().empty());
}

TEST_F(ErrorFile, RunWithoutErrorsRemovesAnOldFileAndShowsNothing) {
    dir.Write("out/errors.txt", "stale");
    const clsCmdLine cmd = CmdLine({"-p", "-e" + errorFile});
    ReportCommandLineErrors(cmd, "");
    EXPECT_FALSE(IsExistingFile(errorFile));
    EXPECT_TRUE(boxes.Requests().empty());
}

TEST_F(ErrorFile, DeleteErrorLogLeavesOtherFilesAlone) {
    const std::string other = dir.Write("other.txt", "keep");
    DeleteErrorLog(CmdLine({"-p"}));
    DeleteErrorLog(CmdLine({"-e"}));
    DeleteErrorLog(CmdLine({"-e" + dir.File("missing.txt")}));
    EXPECT_EQ(FileToString(other), "keep");
    dir.Write("out/errors.txt", "old");
    DeleteErrorLog(CmdLine({"-e" + errorFile}));
    EXPECT_FALSE(IsExistingFile(errorFile));
}

// An error file that is no file of its own (a pipe a log collector reads, a device such as
// /dev/null, a link such as /dev/stderr) is written through and never deleted: as root, deleting
// /dev/null would take it from every program of the machine.
TEST_F(ErrorFile, AnErrorFileThatIsNoPlainFileIsWrittenThroughAndNeverDeleted) {
    const std::string pipe = dir.File("collector.fifo");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string target = dir.Write("logs/errors.txt", "");
    const std::string link = dir.File("errors-link");
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    // The collector: open before the run writes, so the run's open does not wait for it.
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);

    for (const std::string& path : {pipe, link}) {
        DeleteErrorLog(CmdLine({"-p", "-e" + path}));
        RunningErrorLog log;
        log.Start(CmdLine({"-sx", "-e" + path}));
        log.Write("through " + path);
    }
    struct stat st {};
    ASSERT_EQ(::lstat(pipe.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    char got[256] = {};
    const ssize_t n = ::read(reader, got, sizeof got - 1);
    ::close(reader);
    EXPECT_EQ(std::string(got, n > 0 ? static_cast<std::size_t>(n) : 0), "through " + pipe + "\r\n");
    EXPECT_EQ(FileToString(target), "through " + link + "\r\n");
    EXPECT_TRUE(boxes.Requests().empty());
}

TEST_F(ErrorFile, WithoutErrorFileTheErrorsAreShownInABox) {
    ReportCommandLineErrors(CmdLine({"-p"}), "a\r\nb");
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Requests()[0].title, "Command Line execution error");
    EXPECT_EQ(boxes.Requests()[0].text, "a\r\nb");
    EXPECT_EQ(boxes.Requests()[0].buttons, MsgButtons::Ok);
    // An -e option without a value is no error file either.
    ReportCommandLineErrors(CmdLine({"-p", "-e"}), "c");
    EXPECT_EQ(boxes.Requests().size(), 2u);
}

TEST_F(ErrorFile, AFileThatCannotBeWrittenIsReportedInABoxWithTheErrorLines) {
    const std::string folder = dir.File("a-folder");
    dir.Write("a-folder/x", "");
    const std::string underFile = dir.Write("plain", "") + "/errors.txt";
    for (const std::string& path : {folder, underFile}) {
        test::MessageBoxCapture local;
        ReportCommandLineErrors(CmdLine({"-e" + path}), "first\r\nsecond");
        ASSERT_EQ(local.Requests().size(), 1u) << path;
        EXPECT_EQ(local.Requests()[0].title, kAppTitle);
        // Which file, why, and the error lines themselves, which would be lost otherwise.
        const std::string& text = local.Requests()[0].text;
        EXPECT_EQ(text.rfind("The error file " + path + " could not be written: ", 0), 0u) << text;
        EXPECT_NE(text.find("\r\nfirst\r\nsecond"), std::string::npos) << text;
    }
    EXPECT_TRUE(IsExistingFolder(folder));
}

// A monitoring run's lines: the old file goes as the run starts, each line is added as it
// comes, and the exit code says whether any came; a file that cannot be written is said with
// the line, which still counts.
TEST_F(ErrorFile, ARunningLogAddsEachLineAsItComesAndCountsThem) {
    dir.Write("out/errors.txt", "a line of an earlier run\r\n");
    RunningErrorLog log;
    log.Start(CmdLine({"-sx", "-e" + errorFile}));
    EXPECT_FALSE(IsExistingFile(errorFile));
    EXPECT_EQ(log.ExitCode(), kExitSuccess);
    log.Write("first");
    EXPECT_EQ(FileToString(errorFile), "first\r\n");
    log.Write("second");
    EXPECT_EQ(FileToString(errorFile), "first\r\nsecond\r\n");
    EXPECT_EQ(log.ExitCode(), kExitWithErrors);
    EXPECT_TRUE(boxes.Requests().empty());

    // Which file and why, once; then each line, which would be lost otherwise.
    RunningErrorLog unwritable;
    unwritable.Start(CmdLine({"-sx", "-e" + dir.Folder("a-folder")}));
    unwritable.Write("lost otherwise");
    unwritable.Write("and this");
    ASSERT_EQ(boxes.Requests().size(), 3u);
    EXPECT_NE(boxes.Requests()[0].text.find("could not be written: "), std::string::npos);
    EXPECT_EQ(boxes.Requests()[1].text, "lost otherwise");
    EXPECT_EQ(boxes.Requests()[2].text, "and this");
    EXPECT_EQ(unwritable.ExitCode(), kExitWithErrors);
}

// The lines of an earlier run never pass for this run's: an old file its folder does not let go
// (a log folder of another owner, the file the service's own) is emptied and then written; one
// that may not be written either (the read-only mark, for root too) is said, and so is each line.
TEST_F(ErrorFile, ARunningLogNeverFollowsTheLinesOfAnEarlierRun) {
    const std::string kept = dir.Write("logs/errors.txt", "a line of an earlier run\r\n");
    ASSERT_EQ(::chmod(dir.File("logs").c_str(), 0555), 0);
    {
        test::PermissionBitsHold bits;
        RunningErrorLog log;
        log.Start(CmdLine({"-sx", "-e" + kept}));
        EXPECT_EQ(FileToString(kept), "");
        log.Write("first");
        EXPECT_EQ(FileToString(kept), "first\r\n");
    }
    ASSERT_EQ(::chmod(dir.File("logs").c_str(), 0755), 0);
    EXPECT_TRUE(boxes.Requests().empty());

    dir.Write("out/errors.txt", "a line of an earlier run\r\n");
    ASSERT_EQ(::chmod(errorFile.c_str(), 0444), 0);
    RunningErrorLog log;
    log.Start(CmdLine({"-sx", "-e" + errorFile}));
    log.Write("second");
    EXPECT_EQ(FileToString(errorFile), "a line of an earlier run\r\n");
    ASSERT_EQ(boxes.Requests().size(), 3u);
    EXPECT_EQ(boxes.Requests()[0].text.rfind("The old error file " + errorFile + " could not be deleted: ", 0), 0u)
        << boxes.Requests()[0].text;
    EXPECT_NE(boxes.Requests()[1].text.find("could not be written: "), std::string::npos);
    EXPECT_EQ(boxes.Requests()[2].text, "second");
    EXPECT_EQ(log.ExitCode(), kExitWithErrors);
}

// ExitWithErrors ends the process; each case runs in a forked child that shares the fixture.
using ExitWithErrorsTest = ErrorFile;

TEST_F(ExitWithErrorsTest, EndsWithCodeZeroOrOneAfterReporting) {
    const clsCmdLine cmd = CmdLine({"-p", "-e" + errorFile});
    const std::string closed = dir.File("closed");
    const auto unload = [&] { StringToFile(closed, "yes", false); };

    dir.Write("out/errors.txt", "stale");
    EXPECT_EXIT(ExitWithErrors(cmd, "", unload), ::testing::ExitedWithCode(0), "");
    EXPECT_FALSE(IsExistingFile(errorFile));
    EXPECT_EQ(FileToString(closed), "yes");

    EXPECT_EXIT(ExitWithErrors(cmd, "a\r\nb", {}), ::testing::ExitedWithCode(1), "");
    EXPECT_EQ(FileToString(errorFile), "a\r\nb\r\n");

    // A window that fails to close changes nothing about the code.
    EXPECT_EXIT(ExitWithErrors(cmd, "a", [] { throw std::runtime_error("close failed"); }),
                ::testing::ExitedWithCode(1), "");
}

TEST_F(ExitWithErrorsTest, ConflictingOptionsWriteTheSingleConflictLine) {
    const clsCmdLine cmd = CmdLine({"-ux", "-p", "-c/j/a.svp", "-e" + errorFile});
    const RunPlan plan = PlanStartByCommandLine(cmd);
    ASSERT_EQ(plan.mode, RunMode::Conflict);
    ASSERT_EQ(plan.errors.size(), 1u);
    EXPECT_EXIT(ExitWithErrors(cmd, plan.errors.front(), {}), ::testing::ExitedWithCode(1), "");
    EXPECT_EQ(FileToString(errorFile), std::string(kConflictingOptionsText) + "\r\n");
}

TEST_F(ExitWithErrorsTest, WithoutAWindowTheBoxGoesToStandardError) {
    const clsCmdLine cmd = CmdLine({"-p"});
    // The child has no box handler of the test: the default, windowless one answers.
    EXPECT_EXIT(
        {
            SetMessageBoxHandler({});
            ExitWithErrors(cmd, "File has no images in file: /in/a.pdf", {});
        },
        ::testing::ExitedWithCode(1), "Command Line execution error: File has no images in file: /in/a.pdf");
}

}  // namespace
}  // namespace sv

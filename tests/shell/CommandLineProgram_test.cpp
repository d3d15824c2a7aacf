// The command line through the program itself: help and version end at once with code 0, a value
// parted from its option by a blank ends the run with code 1 and says how to write it, a run's
// project joins the recent projects.
#include "shell/CommandLineUsage.h"
#include "tests/shell/DemoJob.h"
#include "tests/shell/ProgramRun.h"
#include "tests/shell/ServingProgram.h"
#include "tests/support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QSettings>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

namespace sv {
namespace {

using test::ProgramRun;
using test::ReadText;
using test::RunResult;
using test::TempDir;
using ::testing::HasSubstr;

TEST(CommandLineProgram, HelpAndVersionPrintAndEndWithCode0) {
    const ProgramRun program;
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--help"}, {"-h"}, {"-?"}, {"-p", "--help"}}) {
        SCOPED_TRACE(args.back());
        const RunResult result = program.Run(args);
        EXPECT_EQ(result.exitCode, 0) << result.errorOutput;
        EXPECT_EQ(result.output, UsageText());
    }
    const RunResult version = program.Run({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.output, VersionLine());
    EXPECT_THAT(version.output, ::testing::StartsWith("Sortivo v"));
}

TEST(CommandLineProgram, ABlankBetweenAnOptionAndItsValueEndsTheRunWithTheWayToWriteIt) {
    TempDir dir;
    const ProgramRun program;
    const std::string inputs = dir.Folder("in");
    dir.Write("in/page.tif", "not read: nothing runs");
    const RunResult result = program.Run({"-c", "p.svp", "-p", "-f" + inputs});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_THAT(result.errorOutput,
                HasSubstr("Option -c has no value: write the value directly after the option, without a blank "
                          "(-cp.svp)"));
    // Nothing ran: no session was stored.
    EXPECT_FALSE(std::filesystem::exists(program.DataFile("Koreth/Sortivo/Sessions")));

    const std::string errorFile = dir.File("errors.txt");
    const RunResult withFile = program.Run({"-p", "-f", inputs, "-e" + errorFile});
    EXPECT_EQ(withFile.exitCode, 1);
    EXPECT_THAT(ReadText(errorFile), HasSubstr("Option -f has no value"));
}

// A path with a blank written without quotes: the rest of it is an argument of no option, and the
// run ends as for a parted value, saying how to quote it.
TEST(CommandLineProgram, TheRestOfAnUnquotedPathEndsTheRunWithTheWayToQuoteIt) {
    TempDir dir;
    const ProgramRun program;
    const std::string inputs = dir.Folder("in");
    dir.Write("my jobs/a.svp", "<Sortivo><Root/></Sortivo>");
    const std::string errorFile = dir.File("errors.txt");
    const RunResult result =
        program.Run({"-c" + dir.File("my"), "jobs/a.svp", "-p", "-f" + inputs, "-e" + errorFile});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_THAT(ReadText(errorFile), HasSubstr("Argument jobs/a.svp belongs to no option: quote an option whose "
                                               "value holds blanks whole (\"-c" + dir.File("my") + " jobs/a.svp\")"));
    EXPECT_FALSE(std::filesystem::exists(program.DataFile("Koreth/Sortivo/Sessions")));
}

// A start whose options file is missing or cannot be read and that names no run option (a service
// started as `sortivo -i/etc/...` with a typo) says so and ends with 1, in its -e file when the
// command line names one, else on standard error.
TEST(CommandLineProgram, AnOptionsFileThatCannotBeReadEndsAStartWithoutRunOption) {
    TempDir dir;
    const ProgramRun program;
    const std::string missing = dir.File("service.opts");
    const RunResult said = program.Run({"-i" + missing});
    EXPECT_EQ(said.exitCode, 1);
    EXPECT_THAT(said.errorOutput, HasSubstr("Options file not found: " + missing));

    // Unreadable for the user the program runs as (root too).
    const std::string locked = dir.Write("locked.opts", "-p\n");
    ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
    const std::string errorFile = dir.File("errors.txt");
    test::ServingOptions asUser;
    asUser.honourPermissions = true;
    test::ServingProgram written({"-i" + locked, "-e" + errorFile}, asUser);
    EXPECT_EQ(written.Finish(), 1);
    EXPECT_EQ(ReadText(errorFile), "Options file cannot be read: " + locked + ": Permission denied\r\n");
}

// The recent projects of a settings file (MRU 1, MRU 2, ... as long as they are set).
std::vector<std::string> RecentProjects(const std::string& file) {
    QSettings settings(QString::fromStdString(file), QSettings::IniFormat);
    std::vector<std::string> entries;
    for (int slot = 1;; ++slot) {
        const QString entry = settings.value("Recent Files/MRU " + QString::number(slot)).toString();
        if (entry.isEmpty()) return entries;
        entries.push_back(entry.toStdString());
    }
}

// A -p run puts its project on top of the recent projects the settings file holds, also when
// they are in a file of the other spelling that the run merges first.
TEST(CommandLineProgram, ARunsProjectJoinsTheTopOfTheRecentProjects) {
    for (const char* fileName : {"sortivo.ini", "Sortivo.ini"}) {
        SCOPED_TRACE(fileName);
        TempDir dir;
        ASSERT_TRUE(test::WriteDemoJob(dir));
        const ProgramRun program;
        {
            QSettings old(QString::fromStdString(program.ConfigFile(std::string("Koreth/") + fileName)),
                          QSettings::IniFormat);
            old.setValue("Recent Files/MRU 1", "/jobs/a.svp");
            old.setValue("Recent Files/MRU 2", "/jobs/b.svp");
            old.setValue("Recent Files/MRU 3", QString::fromStdString(dir.File("demo.svp")));
        }
        const std::string project = dir.File("demo.svp");
        const RunResult result = program.Run({"-c" + project, "-p", "-f" + dir.File("scans")});
        EXPECT_EQ(result.exitCode, 0) << result.errorOutput;
        EXPECT_EQ(RecentProjects(program.ConfigFile("Koreth/sortivo.ini")),
                  (std::vector<std::string>{project, "/jobs/a.svp", "/jobs/b.svp"}));
    }
}

}  // namespace
}  // namespace sv

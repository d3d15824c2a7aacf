// The program end to end: sortivo started as a process without a display, its exit code, its
// error file and what it wrote.
#include "platform/vexilon/codecs/PageLoader.h"
#include "shell/RunPlan.h"
#include "shell/Startup.h"
#include "tests/shell/ProgramRun.h"
#include "tests/support/BarcodePages.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QProcess>

#include <ZXing/BarcodeFormat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace sv {
namespace {

using test::ProgramRun;
using test::ReadText;
using test::RunResult;
using test::TempDir;
using ::testing::HasSubstr;
using ::testing::Not;

// ProgramRun takes DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM out of the child's environment, so
// these starts find no display even when the tests run on a desktop.
TEST(Program, WindowStartsWithoutADisplaySaySoAndEndWithCode2) {
    const ProgramRun program;
    // The upper-case -UP has to be taken as a window start like the lower-case ones. The pair -ui
    // -p must end with 2 as well, not with the 1 that conflicting options give in the next test.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {}, {"-ui"}, {"-uc"}, {"-uy"}, {"-ux"}, {"-UP"}, {"-um"}, {"-ui", "-p"}}) {
        SCOPED_TRACE(args.empty() ? "(no arguments)" : args.front());
        const RunResult result = program.Run(args);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_THAT(result.errorOutput, HasSubstr(kNoDisplayText));
        // The way out it names is one the program accepts: each value attached to its option.
        EXPECT_THAT(result.errorOutput, HasSubstr("sortivo -c<project> -p [-f<input>] [-e<error file>]"));
        EXPECT_THAT(result.errorOutput, Not(HasSubstr("-c <")));
    }
    // The sessions manager is a window too.
    const RunResult manager = program.Run({"-sl"});
    EXPECT_EQ(manager.exitCode, 2);
    EXPECT_THAT(manager.errorOutput, HasSubstr(kNoDisplayText));
    EXPECT_THAT(manager.errorOutput, Not(HasSubstr("main window"))) << "it opens the sessions manager";
}

TEST(Program, ConflictingRunOptionsEndWithCode1AndTheReason) {
    TempDir dir;
    const ProgramRun program;
    const std::string errorFile = dir.File("errors.txt");
    // Each list needs at least two entries, because the trace reads args[1]. The last one also
    // names a project that does not exist: the exact comparison below holds only if the conflict
    // is reported alone, with nothing said of the project.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"-p", "-sx"}, {"-uy", "-p"}, {"-ux", "-um", "-c/no/such.svp"}}) {
        SCOPED_TRACE(args.front() + " " + args[1]);
        std::vector<std::string> withFile = args;
        withFile.push_back("-e" + errorFile);
        const RunResult result = program.Run(withFile);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(ReadText(errorFile), std::string(kConflictingOptionsText) + "\r\n");
        std::filesystem::remove(errorFile);

        // Without -e the reason goes to standard error.
        const RunResult plain = program.Run(args);
        EXPECT_EQ(plain.exitCode, 1);
        EXPECT_THAT(plain.errorOutput, HasSubstr(kConflictingOptionsText));
    }
}

TEST(Program, AProjectThatCannotBeLoadedEndsTheRunWithCode1) {
    TempDir dir;
    const ProgramRun program;
    const std::string inputs = dir.Folder("in");
    const std::string garbage = dir.Write("garbage.svp", "this is no project");
    struct Case {
        std::string project;
        std::string reason;
    };
    // The last case passes a bare -c with nothing attached, which is reported as an empty name and
    // not as a missing file.
    for (const Case& c : {Case{dir.File("missing.svp"), "Configuration file does not exists: " + dir.File("missing.svp")},
                          Case{garbage, "Invalid Sortivo project file: " + garbage},
                          Case{"", "Project file name [option -c] is empty "}}) {
        SCOPED_TRACE(c.reason);
        const std::string errorFile = dir.File("errors.txt");
        // An old error file is planted in each round. The run has to replace it, since text
        // appended to it would keep the words the last check rules out.
        dir.Write("errors.txt", "left from an earlier run");
        const RunResult result = program.Run({"-c" + c.project, "-p", "-f" + inputs, "-e" + errorFile});
        EXPECT_EQ(result.exitCode, 1) << result.errorOutput;
        EXPECT_THAT(ReadText(errorFile), HasSubstr(c.reason));
        EXPECT_THAT(ReadText(errorFile), ::testing::Not(HasSubstr("earlier run")));
    }
}

TEST(Program, AStatusPipeThatCannotBeServedIsACommandLineErrorOfTheRun) {
    TempDir dir;
    const ProgramRun program;
    const std::string errorFile = dir.File("errors.txt");
    // The name follows -n without a blank, so -nbad/name asks for the pipe bad/name. No -c is
    // passed either; the check looks for the pipe's reason within the text and leaves room for
    // other lines.
    const RunResult result = program.Run({"-p", "-nbad/name", "-f" + dir.Folder("in"), "-e" + errorFile});
    EXPECT_EQ(result.exitCode, 1) << result.errorOutput;
    EXPECT_THAT(ReadText(errorFile), HasSubstr("Invalid status pipe name 'bad/name'"));
}

// The documents below a folder by file name without extension, with their page counts.
std::map<std::string, int> DocumentsIn(const std::string& folder) {
    std::map<std::string, int> documents;
    // The directory iterator throws on a folder that does not exist, so a run that wrote nothing
    // gives an empty map and a readable mismatch instead.
    if (!std::filesystem::exists(folder)) return documents;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string extension = entry.path().extension().string();
        if (extension != ".tif" && extension != ".pdf") continue;
        // The stem is the key, so files of one stem in different subfolders share an entry and the
        // one visited last sets its count.
        documents[entry.path().stem().string()] = vx::PageCount(entry.path().string());
    }
    return documents;
}

TEST(Program, AProcessRunSeparatesTheScansIntoDocumentsAndReports) {
    TempDir dir;
    const ProgramRun program;
    // The helper program gets the temporary folder and prepares the job there. QProcess::execute
    // waits for its end and returns a negative number when it cannot start or crashes, so only 0
    // lets the test go on.
    ASSERT_EQ(QProcess::execute(SV_DEMO_JOB, {QString::fromStdString(dir.path())}), 0);
    const std::string errorFile = dir.File("errors.txt");
    const std::string results = dir.File("results.xml");
    const RunResult result = program.Run({"-c" + dir.File("demo.svp"), "-p", "-f" + dir.File("scans"),
                                          "-e" + errorFile, "-r" + results});
    EXPECT_EQ(result.exitCode, 0) << result.errorOutput << ReadText(errorFile);
    EXPECT_FALSE(std::filesystem::exists(errorFile));

    // Every separator starts a document; the separator pages themselves are left out.
    const std::map<std::string, int> expected{
        {"INV-1001", 2}, {"INV-1002", 1}, {"INV-1003", 3}, {"ORD-2001", 1}, {"ORD-2002", 2}};
    // Whole maps are compared, so a document too many fails as surely as a missing one: five
    // documents with 2+1+3+1+2 = 9 pages.
    EXPECT_EQ(DocumentsIn(dir.File("out")), expected);
    EXPECT_THAT(ReadText(results), HasSubstr("<SortivoResults"));
    int reports = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.File("out/Reports"))) {
        if (entry.is_regular_file() && entry.file_size() > 0) ++reports;
    }
    EXPECT_EQ(reports, 2);
    // The working configuration of a command-line run is left alone.
    EXPECT_FALSE(std::filesystem::exists(program.DataFile("Koreth/Sortivo/$Config.svp")));
}

TEST(Program, TheWindowRunsTheDemoSessionAndEndsLikeAProcessRun) {
    TempDir dir;
    const ProgramRun program;
    ASSERT_EQ(QProcess::execute(SV_DEMO_JOB, {QString::fromStdString(dir.path())}), 0);
    const std::string errorFile = dir.File("errors.txt");
    // Run adds the given variables after the display ones were removed, so offscreen reaches the
    // program and Qt can build the window without a screen. No -f is passed, so the inputs have to
    // come from the project, and the window must close by itself within Run's two minutes.
    const RunResult result = program.Run(
        {"-c" + dir.File("demo.svp"), "-up", "-e" + errorFile},
        {{"QT_QPA_PLATFORM", "offscreen"}});
    EXPECT_EQ(result.exitCode, 0) << result.errorOutput << ReadText(errorFile);
    EXPECT_FALSE(std::filesystem::exists(errorFile));
    const std::map<std::string, int> expected{
        {"INV-1001", 2}, {"INV-1002", 1}, {"INV-1003", 3}, {"ORD-2001", 1}, {"ORD-2002", 2}};
    EXPECT_EQ(DocumentsIn(dir.File("out")), expected);
}

}  // namespace
}  // namespace sv

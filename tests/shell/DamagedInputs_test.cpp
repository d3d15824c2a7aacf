// Damaged input files through the program itself: a run that deletes its inputs after processing
// keeps every file whose pages could not all be counted or read, reports each in one line, and
// ends with code 1.
// An input file that cannot be opened, or an input folder that cannot be read, is said with the
// system's reason whatever the settings, once by a monitoring run.
#include "tests/shell/DemoJob.h"
#include "tests/shell/ProgramRun.h"
#include "tests/shell/ServingProgram.h"
#include "tests/support/PermissionBits.h"
#include "tests/support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QProcess>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace sv {
namespace {

namespace fs = std::filesystem;
using test::ProgramRun;
using test::ReadText;
using test::RunResult;
using test::ServingOptions;
using test::ServingProgram;
using test::TempDir;
using test::TextLines;
using test::WaitFor;
using ::testing::Contains;
using ::testing::HasSubstr;

// The demo job's project with the post-processing and bad-file settings given.
std::string ProjectWith(const TempDir& dir, const std::string& postProc, const std::string& badFile) {
    std::vector<std::pair<std::string, std::string>> elements = {{"Output", "<PostProc>" + postProc + "</PostProc>"}};
    if (!badFile.empty()) elements.emplace_back("Input", "<Exception>" + badFile + "</Exception>");
    return test::DemoProjectWith(dir, "damaged.svp", elements);
}

// The lines of the text that hold the name.
std::vector<std::string> LinesNaming(const std::string& text, const std::string& name) {
    std::vector<std::string> found;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.find(name) != std::string::npos) found.push_back(line);
    }
    return found;
}

TEST(DamagedInputs, ADeletingRunKeepsAndReportsEveryFileItCouldNotRead) {
    TempDir dir;
    const ProgramRun program;
    ASSERT_TRUE(test::WriteDemoJob(dir));
    const std::string pdf = ReadText(dir.File("scans/orders.pdf"));
    const std::string tiff = ReadText(dir.File("scans/invoices.tif"));
    ASSERT_GT(pdf.size(), 1000u);
    ASSERT_GT(tiff.size(), 1000u);
    struct Input {
        std::string name;
        std::string content;
        std::string reason;  // what the error line says is wrong with it
    };
    const std::vector<Input> damaged = {
        // truncated: no cross-reference table, no trailer
        {"cut.pdf", pdf.substr(0, pdf.size() * 2 / 3), "Damaged or incomplete PDF file"},
        {"empty.tif", "", "Empty file (0 bytes)"},
        {"empty.pdf", "", "Empty file (0 bytes)"},
        {"letter.tif", "Dear customer,\nthis is a text file.\n", "Not an image file of a format the program reads"},
        {"pdf-named.tif", pdf.substr(0, 4000), "Damaged or incomplete PDF file"},
        // its first pages whole, the chain of pages cut
        {"cut-chain.tif", tiff.substr(0, tiff.size() * 2 / 3), "Damaged or incomplete TIFF file"},
    };
    // "" is the bad-file setting the demo project leaves unset; 100 skips such files silently.
    for (const std::string badFile : {"", "100", "101"}) {
        SCOPED_TRACE("bad-file setting '" + badFile + "'");
        const std::string in = dir.Folder("in" + badFile);
        for (const Input& input : damaged) dir.Write("in" + badFile + "/" + input.name, input.content);
        fs::copy_file(dir.File("scans/orders.pdf"), in + "/good.pdf");
        const std::string errorFile = dir.File("errors" + badFile + ".txt");
        const RunResult result = program.Run(
            {"-c" + ProjectWith(dir, "102", badFile), "-p", "-f" + in, "-e" + errorFile});

        EXPECT_EQ(result.exitCode, 1) << result.errorOutput;
        EXPECT_FALSE(fs::exists(in + "/good.pdf"));  // the run does delete what it wrote out
        const std::string errors = ReadText(errorFile);
        for (const Input& input : damaged) {
            SCOPED_TRACE(input.name);
            EXPECT_EQ(ReadText(in + "/" + input.name), input.content);
            // One line for one problem: the file and what is wrong with it (that it is kept goes
            // with it where the bad-file setting would not have said it).
            const std::vector<std::string> lines = LinesNaming(errors, in + "/" + input.name);
            ASSERT_EQ(lines.size(), 1u) << errors;
            EXPECT_THAT(lines[0], HasSubstr(input.reason));
            if (badFile != "101") EXPECT_THAT(lines[0], HasSubstr("Input file is kept"));
        }
    }
}

// The demo project reads TIFF and PDF only: JPEG files beside them are named in the error file.
TEST(DamagedInputs, FilesOfATypeThatIsOffAreReportedNotPassedOverInSilence) {
    TempDir dir;
    const ProgramRun program;
    ASSERT_TRUE(test::WriteDemoJob(dir));
    const std::string in = dir.Folder("in");
    fs::copy_file(dir.File("scans/orders.pdf"), in + "/orders.pdf");
    for (const char* name : {"a.jpg", "b.jpg", "c.JPEG"}) dir.Write("in/" + std::string(name), "photo");
    const std::string errorFile = dir.File("errors.txt");
    const RunResult result = program.Run({"-c" + dir.File("demo.svp"), "-p", "-f" + in, "-e" + errorFile});
    EXPECT_EQ(result.exitCode, 1) << result.errorOutput;
    EXPECT_THAT(ReadText(errorFile), HasSubstr("3 files skipped: JPEG input is off (" + in + ")"));
    EXPECT_TRUE(fs::exists(dir.File("out/Output/ORD-2001.pdf")));  // the PDF was read as ever
}

// An input file with no read permission, in a folder of the demo job's inputs; empty (the test
// is skipped) where the tests cannot be kept from reading it.
std::string LockedInput(const TempDir& dir, const std::string& in) {
    const std::string locked = in + "/locked.tif";
    fs::copy_file(dir.File("scans/invoices.tif"), locked);
    ::chmod(locked.c_str(), 0);
    return test::PermissionDeniedToReaders(locked) ? locked : std::string();
}

// The input is where it was, as it was: no permission, all its bytes.
void ExpectLeftAsItWas(const std::string& locked, const std::string& content) {
    EXPECT_EQ(fs::status(locked).permissions(), fs::perms::none);
    fs::permissions(locked, fs::perms::owner_read);
    EXPECT_EQ(ReadText(locked), content);
    fs::permissions(locked, fs::perms::none);
}

constexpr const char* kPermissionDenied = "locked.tif: File cannot be opened: Permission denied";

TEST(DamagedInputs, AnInputThatCannotBeOpenedIsSaidWithTheSystemsReasonAndLeftWhereItIs) {
    struct Case {
        const char* postProc;
        const char* badFile;
    };
    // Moved after processing, deleted, left; bad files copied and reported, reported, skipped.
    const Case cases[] = {{"101", "101"}, {"102", "102"}, {"100", "100"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("post-processing ") + c.postProc + ", bad files " + c.badFile);
        TempDir dir;
        ASSERT_TRUE(test::WriteDemoJob(dir));
        const std::string in = dir.Folder("in");
        const std::string locked = LockedInput(dir, in);
        if (locked.empty()) GTEST_SKIP() << "file permissions cannot be made to hold for the program here";
        fs::copy_file(dir.File("scans/orders.pdf"), in + "/orders.pdf");
        const std::string project = test::DemoProjectWith(
            dir, "locked.svp",
            {{"Output", std::string("<PostProc>") + c.postProc + "</PostProc>"},
             {"Input", std::string("<Exception>") + c.badFile + "</Exception>"}});
        const std::string errors = dir.File("errors.txt");
        ServingOptions options;
        options.honourPermissions = true;
        ServingProgram program({"-c" + project, "-p", "-f" + in, "-e" + errors}, options);

        EXPECT_EQ(program.Finish(), 1) << program.ErrorOutput();
        EXPECT_THAT(TextLines(ReadText(errors)), Contains(in + "/" + kPermissionDenied));
        ExpectLeftAsItWas(locked, ReadText(dir.File("scans/invoices.tif")));
        EXPECT_TRUE(fs::exists(dir.File("out/Output/ORD-2001.pdf")));  // the other input was read as ever
    }
}

// A monitoring run says it once, again when the file changes, and takes the file once it can
// be opened.
TEST(DamagedInputs, AMonitoringRunSaysOnceThatAnInputCannotBeOpened) {
    TempDir dir;
    ASSERT_TRUE(test::WriteDemoJob(dir));
    const std::string in = dir.Folder("in");
    const std::string locked = LockedInput(dir, in);
    if (locked.empty()) GTEST_SKIP() << "file permissions cannot be made to hold for the program here";
    const std::string errors = dir.File("errors.txt");
    const std::string status = dir.File("status.xml");
    ServingOptions options;
    options.honourPermissions = true;
    options.preferences["txtMonitorAge_"] = "0";
    ServingProgram program({"-c" + dir.File("demo.svp"), "-sx", "-f" + in, "-e" + errors, "-sr" + status}, options);
    const auto said = [&] {
        const std::vector<std::string> lines = TextLines(ReadText(errors));
        return std::count(lines.begin(), lines.end(), in + "/" + kPermissionDenied);
    };
    const auto twoPassesLater = [&] {
        const int now = test::SessionStatusCount(status, "Pass");
        return WaitFor([&] { return test::SessionStatusCount(status, "Pass") >= now + 2; });
    };

    ASSERT_TRUE(WaitFor([&] { return said() == 1; })) << ReadText(errors) << program.ErrorOutput();
    ASSERT_TRUE(twoPassesLater()) << ReadText(status);
    EXPECT_EQ(said(), 1) << ReadText(errors);

    fs::last_write_time(locked, fs::last_write_time(locked) + std::chrono::seconds(1));
    EXPECT_TRUE(WaitFor([&] { return said() == 2; })) << ReadText(errors);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(WaitFor([&] { return fs::exists(dir.File("out/Output/INV-1001.tif")); })) << ReadText(errors);
    EXPECT_EQ(said(), 2);

    program.Signal(SIGTERM);
    EXPECT_EQ(program.Finish(), 1) << program.ErrorOutput();
}

// The demo job's inputs in "in" (the TIFF) and "in/sub" (the PDF), with sub-folders listed or not.
struct FolderJob {
    std::string in, sub, project;
};
FolderJob FolderJobIn(const TempDir& dir, bool subfolders) {
    FolderJob job{dir.Folder("in"), dir.Folder("in/sub"), ""};
    fs::copy_file(dir.File("scans/invoices.tif"), job.in + "/invoices.tif");
    fs::copy_file(dir.File("scans/orders.pdf"), job.sub + "/orders.pdf");
    job.project = test::DemoProjectWith(
        dir, "folders.svp", {{"Input", std::string("<Subfolders>") + (subfolders ? "1" : "0") + "</Subfolders>"}});
    return job;
}

// The folder's permissions while it lives, its owner's all again afterwards (so that the test's
// folder can be removed).
class FolderMode {
public:
    FolderMode(std::string folder, mode_t mode) : folder_(std::move(folder)) { ::chmod(folder_.c_str(), mode); }
    ~FolderMode() { ::chmod(folder_.c_str(), S_IRWXU); }
    FolderMode(const FolderMode&) = delete;
    FolderMode& operator=(const FolderMode&) = delete;

private:
    std::string folder_;
};

// Whether folder permissions hold for the program here (they do not for a superuser that keeps
// the capabilities that override them).
bool FolderPermissionsHold(const TempDir& dir) {
    const std::string probe = dir.Folder("probe");
    const FolderMode shut(probe, 0);
    return test::PermissionDeniedToReaders(probe);
}

std::string FolderCannotBeOpened(const std::string& folder) {
    return folder + ": Folder cannot be opened: Permission denied in session";
}

// An input folder that cannot be read (neither read nor search permission, or names readable
// but not the entries) is said with the system's reason and counts in the exit code, as a file
// that cannot be opened does; the pages beside it are read as ever. A sub-folder that is not
// listed (sub-folders off) is not said.
TEST(DamagedInputs, AnInputFolderThatCannotBeReadIsSaidWithTheSystemsReason) {
    struct Case {
        const char* name;
        bool source;  // the source folder itself, else its sub-folder
        mode_t mode;
        bool subfolders;
    };
    const Case cases[] = {{"sub-folder shut", false, 0, true},
                          {"sub-folder without search permission", false, S_IRUSR, true},
                          {"source folder shut", true, 0, true},
                          {"sub-folder shut, sub-folders off", false, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        ASSERT_TRUE(test::WriteDemoJob(dir));
        if (!FolderPermissionsHold(dir)) GTEST_SKIP() << "folder permissions cannot be made to hold for the program here";
        const FolderJob job = FolderJobIn(dir, c.subfolders);
        const std::string shut = c.source ? job.in : job.sub;
        const std::string errors = dir.File("errors.txt");
        int code = 0;
        {
            const FolderMode mode(shut, c.mode);
            ServingOptions options;
            options.honourPermissions = true;
            ServingProgram program({"-c" + job.project, "-p", "-f" + job.in, "-e" + errors}, options);
            code = program.Finish();
        }
        const bool said = c.subfolders;
        EXPECT_EQ(code, said ? 1 : 0) << ReadText(errors);
        if (said) EXPECT_THAT(TextLines(ReadText(errors)), Contains(FolderCannotBeOpened(shut)));
        else EXPECT_FALSE(fs::exists(errors)) << ReadText(errors);
        EXPECT_EQ(fs::exists(dir.File("out/Output/INV-1001.tif")), !c.source);  // the TIFF beside it was read
        EXPECT_TRUE(fs::exists(job.sub + "/orders.pdf"));
    }
}

// A monitoring run says it once while it stays so, takes the pages once the folder can be read,
// and says it again when it cannot be read again.
TEST(DamagedInputs, AMonitoringRunSaysOnceThatAnInputFolderCannotBeRead) {
    TempDir dir;
    ASSERT_TRUE(test::WriteDemoJob(dir));
    if (!FolderPermissionsHold(dir)) GTEST_SKIP() << "folder permissions cannot be made to hold for the program here";
    const FolderJob job = FolderJobIn(dir, true);
    const std::string errors = dir.File("errors.txt");
    const std::string status = dir.File("status.xml");
    ServingOptions options;
    options.honourPermissions = true;
    options.preferences["txtMonitorAge_"] = "0";
    const auto said = [&] {
        const std::vector<std::string> lines = TextLines(ReadText(errors));
        return std::count(lines.begin(), lines.end(), FolderCannotBeOpened(job.sub));
    };
    const auto twoPassesLater = [&] {
        const int now = test::SessionStatusCount(status, "Pass");
        return WaitFor([&] { return test::SessionStatusCount(status, "Pass") >= now + 2; });
    };
    std::optional<FolderMode> shut;
    shut.emplace(job.sub, 0);
    ServingProgram program({"-c" + job.project, "-sx", "-f" + job.in, "-e" + errors, "-sr" + status}, options);

    ASSERT_TRUE(WaitFor([&] { return said() == 1; })) << ReadText(errors) << program.ErrorOutput();
    ASSERT_TRUE(twoPassesLater()) << ReadText(status);
    EXPECT_EQ(said(), 1) << ReadText(errors);

    shut.reset();
    EXPECT_TRUE(WaitFor([&] { return fs::exists(dir.File("out/Output/ORD-2001.pdf")); })) << ReadText(errors);
    shut.emplace(job.sub, 0);
    EXPECT_TRUE(WaitFor([&] { return said() == 2; })) << ReadText(errors);

    program.Signal(SIGTERM);
    EXPECT_EQ(program.Finish(), 1) << program.ErrorOutput();
}

}  // namespace
}  // namespace sv

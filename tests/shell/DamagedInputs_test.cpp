// Damaged input files through the program itself: a run that deletes its inputs after processing
// keeps every file whose pages could not all be counted or read, reports each, and ends with code 1.
#include "tests/shell/DemoJob.h"
#include "tests/shell/ProgramRun.h"
#include "tests/support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QProcess>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace sv {
namespace {

namespace fs = std::filesystem;
using test::ProgramRun;
using test::ReadText;
using test::RunResult;
using test::TempDir;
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
            const std::vector<std::string> lines = LinesNaming(errors, in + "/" + input.name);
            EXPECT_THAT(lines, Contains(HasSubstr("Input file is kept")));
            EXPECT_THAT(lines, Contains(HasSubstr(input.reason)));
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

}  // namespace
}  // namespace sv

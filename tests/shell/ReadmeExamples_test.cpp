// The two example projects of README.md, taken from the README itself and run by the program
// over sample scans: what the README promises of them is what they do.
#include "tests/shell/ProgramRun.h"
#include "tests/support/BarcodePages.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TempDir.h"

#include "platform/vexilon/codecs/PageLoader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QProcess>

#include <ZXing/BarcodeFormat.h>

#include <filesystem>
#include <sstream>
#include <string>

namespace sv {
namespace {

namespace fs = std::filesystem;
using test::ProgramRun;
using test::ReadText;
using test::RunResult;
using test::TempDir;
using ::testing::HasSubstr;

// The first indented block after the line beginning with `heading`, unindented, with the
// README's output root replaced by `root`.
std::string ExampleProject(const std::string& heading, const std::string& readmeRoot, const std::string& root) {
    // A line counts as the heading only when the text stands at its very start, so a mention in
    // running prose is passed over. If no line matches, the stream runs out and the result is an
    // empty string, which the callers catch by asserting on the profile number.
    std::istringstream lines(ReadText(std::string(SV_SOURCE_DIR) + "/README.md"));
    std::string line;
    while (std::getline(lines, line) && line.rfind(heading, 0) != 0) {
    }
    std::string project;
    // Lines before the block are skipped while nothing is gathered. Afterwards the first line
    // without four leading blanks ends it, even an empty one, so an example in the README has to
    // be one unbroken block.
    while (std::getline(lines, line)) {
        const bool indented = line.rfind("    ", 0) == 0;
        if (!indented && !project.empty()) break;
        if (indented) project += line.substr(4) + "\n";
    }
    // Only the first occurrence is replaced.
    const std::size_t at = project.find(readmeRoot);
    if (at != std::string::npos) project.replace(at, readmeRoot.size(), root);
    return project;
}

class ReadmeExamples : public ::testing::Test {
protected:
    void SetUp() override {
        // QProcess::execute waits for the demo program and gives its exit code, or a negative
        // number if it could not start or crashed. The fixture is built anew for each test, so
        // neither test sees files the other has moved.
        ASSERT_EQ(QProcess::execute(SV_DEMO_JOB, {QString::fromStdString(dir.File("demo"))}), 0);
    }
    RunResult Run(const std::string& project, const std::string& in) {
        // The values are joined to their option letters without a blank, as the command line
        // requires. The -f option points the run at the test's own folder instead of the one the
        // example names.
        return program.Run({"-c" + dir.Write("example.svp", project), "-p", "-f" + in, "-e" + dir.File("errors.txt")});
    }

    TempDir dir;
    ProgramRun program;
};

TEST_F(ReadmeExamples, RenameMakesOnePdfPerInputAndMovesTheInputs) {
    const std::string out = dir.File("out");
    const std::string project = ExampleProject("Example 1", "/srv/scans/out", out);
    ASSERT_THAT(project, HasSubstr("<Profile>100</Profile>"));
    const std::string in = dir.Folder("in");
    fs::copy_file(dir.File("demo/scans/invoices.tif"), in + "/invoices.tif");

    const RunResult result = Run(project, in);
    EXPECT_EQ(result.exitCode, 0) << result.errorOutput << ReadText(dir.File("errors.txt"));
    EXPECT_EQ(vx::PageCount(out + "/Renamed/INV-1001.pdf"), 9);
    // The two checks belong together: the input has left its folder and arrived under Processed,
    // so it was moved, not copied or deleted.
    EXPECT_FALSE(fs::exists(in + "/invoices.tif"));
    EXPECT_TRUE(fs::exists(out + "/Processed/invoices.tif"));
}

TEST_F(ReadmeExamples, BarcodeReportingReadsTiffPdfAndJpegIntoOneReport) {
    const std::string out = dir.File("report");
    const std::string project = ExampleProject("Example 2", "/srv/scans/report", out);
    ASSERT_THAT(project, HasSubstr("<Profile>104</Profile>"));
    const std::string in = dir.Folder("in");
    fs::copy_file(dir.File("demo/scans/invoices.tif"), in + "/invoices.tif");
    fs::copy_file(dir.File("demo/scans/orders.pdf"), in + "/orders.pdf");
    vx::test::PageCanvas photo(200);
    photo.Place(vx::test::ZxSymbol(ZXing::BarcodeFormat::Code128, "RCPT-77"), photo.Width() / 2.0,
                photo.Height() / 4.0, 3);
    vx::test::WriteBytes(in + "/receipt.jpg", vx::test::MakeJpeg(photo.Finish(8)));

    const RunResult result = Run(project, in);
    EXPECT_EQ(result.exitCode, 0) << result.errorOutput << ReadText(dir.File("errors.txt"));
    std::string report;
    // The report's file name is not assumed: the contents of the whole folder are joined. Their
    // order does not matter, since only substrings are looked for.
    for (const auto& entry : fs::directory_iterator(out + "/Reports")) report += ReadText(entry.path().string());
    for (const char* value : {"INV-1001", "INV-1003", "ORD-2002", "RCPT-77"}) EXPECT_THAT(report, HasSubstr(value));
    EXPECT_THAT(report, HasSubstr(in + "/receipt.jpg"));
    // Unlike the rename example, reporting has to leave its inputs where they were.
    for (const char* name : {"invoices.tif", "orders.pdf", "receipt.jpg"}) EXPECT_TRUE(fs::exists(in + "/" + name));
}

}  // namespace
}  // namespace sv

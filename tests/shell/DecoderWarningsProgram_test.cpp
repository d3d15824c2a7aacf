// A -p run over pages with corrupt JPEG data that libjpeg reads past: the warning is in the
// page's results (the session log) whether the pages are read in worker processes or in the
// program, and standard error stays empty of it.
#include "tests/shell/ProgramRun.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TempDir.h"

#include "foundation/UtilXmlAPI.h"
#include "platform/vexilon/codecs/PageAppend.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <string>

namespace sv {
namespace {

using test::ProgramRun;
using test::ReadText;
using test::RunResult;
using test::TempDir;

TEST(DecoderWarningsProgram, CorruptJpegDataIsRecordedWithThePageInWorkersAndInTheProgram) {
    TempDir dir;
    const ProgramRun program;
    ASSERT_EQ(QProcess::execute(SV_DEMO_JOB, {QString::fromStdString(dir.path())}), 0);
    std::string project = ReadText(dir.File("demo.svp"));
    project.insert(project.find("<Input>") + 7, "<Jpeg>1</Jpeg>");
    const std::string projectFile = dir.Write("jpeg.svp", project);

    std::vector<std::uint8_t> jpeg = vx::test::MakeJpeg(vx::test::MakePattern(300, 200, 8, 200, 3));
    jpeg[jpeg.size() / 2] = 0xFF;  // a restart marker in the middle of the image data
    jpeg[jpeg.size() / 2 + 1] = 0xD3;
    const std::string in = dir.Folder("in");
    vx::test::WriteBytes(in + "/corrupt.jpg", jpeg);
    vx::AppendJpegToTiff(in + "/corrupt.tif", in + "/corrupt.jpg", {});

    for (const char* workers : {"1", ""}) {
        SCOPED_TRACE(std::string("SORTIVO_WORKERS=") + workers);
        const std::string results = dir.File(std::string("results") + workers + ".xml");
        const RunResult run = program.Run(
            {"-c" + projectFile, "-p", "-f" + in, "-e" + dir.File("errors.txt"), "-r" + results},
            {{"SORTIVO_WORKERS", workers}});
        EXPECT_EQ(run.errorOutput.find("JPEG"), std::string::npos) << run.errorOutput;
        const XmlDoc doc = OpenXml(results, true);
        ASSERT_TRUE(doc);
        for (const char* name : {"corrupt.jpg", "corrupt.tif"}) {
            const std::string warning = GetXmlValue(
                *doc, "//image[@path='" + in + "/" + name + "?image=1']/@warning", "no page element");
            EXPECT_EQ(warning.rfind("Corrupt JPEG data: premature end of data segment", 0), 0u) << name << ": " << warning;
        }
    }
}

}  // namespace
}  // namespace sv

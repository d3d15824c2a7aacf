// Input files on a network share that stops answering, through the program (a FUSE file system of
// the test's own stands for the share; where none can be mounted the tests are skipped).
#include "tests/platform/vexilon/VectorPages.h"
#include "tests/shell/DemoJob.h"
#include "tests/shell/ServingProgram.h"
#include "tests/support/StallingMount.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <QThread>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

namespace sv {
namespace {

namespace fs = std::filesystem;
using test::ServingProgram;
using test::StallingMount;
using test::TempDir;
using test::WaitFor;

// What the process's first thread waits for in the system ("" when it runs).
std::string WaitsFor(long pid) {
    std::ifstream wchan("/proc/" + std::to_string(pid) + "/wchan");
    std::string where;
    std::getline(wchan, where);
    return where;
}

// Whether the process has ended (a child not yet waited for included).
bool Ended(long pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    const std::size_t close = text.rfind(')');
    return close == std::string::npos || text.substr(close + 2, 1) == "Z";
}

// A PDF on the share gives its render helper no answer: the file is given up after that page,
// said in one line, no helper is started for its other pages, and nothing of it is written; the
// TIFF beside it is read and filed as ever.
TEST(BlockedShareProgram, AFileThatGivesItsRenderHelperNoAnswerIsGivenUpAfterItsFirstPage) {
    TempDir dir;
    ASSERT_TRUE(test::WriteDemoJob(dir));
    const std::string share = dir.Folder("share");
    vx::test::WriteVectorPdf(share + "/drawings.pdf", vx::test::VectorPage::Drawing, 5);
    fs::copy_file(dir.File("scans/invoices.tif"), share + "/invoices.tif");
    const std::string input = dir.Folder("mount");
    StallingMount mount(share, input);
    if (!mount.Mounted()) GTEST_SKIP() << "no file system can be mounted here";
    mount.Stall("sortivo-render");
    const std::string errors = dir.File("errors.txt");
    ServingProgram run({"-c" + dir.File("demo.svp"), "-p", "-f" + input, "-e" + errors});
    EXPECT_EQ(run.Finish(), 1) << run.ErrorOutput();
    EXPECT_EQ(test::TextLines(test::ReadText(errors)),
              std::vector<std::string>{input + "/drawings.pdf page 1: Cannot render PDF page 1: the file gave the render "
                                               "helper no answer for 10 s"});
    EXPECT_EQ(mount.Held(), 1);  // the one helper's opening of the file
    EXPECT_TRUE(fs::exists(dir.File("out/Output/INV-1001.tif")));
    for (const auto& document : fs::directory_iterator(dir.File("out/Output")))
        EXPECT_NE(document.path().extension(), ".pdf") << document.path();
}

// The program's own read of a file waits on the share: a second termination signal ends it at
// once all the same (the first asks it to close, which it cannot while its read waits).
TEST(BlockedShareProgram, ASecondSignalEndsAProgramWhoseReadWaitsOnTheShare) {
    TempDir dir;
    ASSERT_TRUE(test::WriteDemoJob(dir));
    const std::string share = dir.Folder("share");
    fs::copy_file(dir.File("scans/invoices.tif"), share + "/invoices.tif");
    const std::string input = dir.Folder("mount");
    StallingMount mount(share, input);
    if (!mount.Mounted()) GTEST_SKIP() << "no file system can be mounted here";
    ASSERT_TRUE(fs::exists(input + "/invoices.tif"));  // the share answered once
    mount.Freeze();
    ServingProgram run({"-c" + dir.File("demo.svp"), "-p", "-f" + input, "-e" + dir.File("errors.txt")});
    ASSERT_TRUE(WaitFor([&] { return WaitsFor(run.Pid()).find("fuse") != std::string::npos ||
                                     WaitsFor(run.Pid()) == "request_wait_answer"; }))
        << WaitsFor(run.Pid());
    run.Signal(SIGTERM);
    // The first is taken by the signals' own thread; one sent while it is taken might be dropped
    // (a signal of a kind already pending is), so the second is sent until it is not.
    EXPECT_TRUE(WaitFor([&] {
        run.Signal(SIGTERM);
        QThread::msleep(100);
        return Ended(run.Pid());
    }));
    run.Finish();
    EXPECT_TRUE(run.EndedBySignal());
}

}  // namespace
}  // namespace sv

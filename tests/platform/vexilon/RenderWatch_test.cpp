// Nothing waits on a render helper without a bound: a helper that is stopped, blocked or never
// says it is ready is ended and the page refused with the reason, and the next page gets a new
// helper; a stop, also one that comes as an event while a page renders, ends a helper in any
// state at once. The wall clock is injected: it moves only while a test wants the helper taken
// for hung, so no test waits for the watch's seconds or asserts on elapsed time.

#include "tests/platform/vexilon/BudgetPages.h"
#include "tests/platform/vexilon/RenderJobs.h"
#include "tests/platform/vexilon/VectorPages.h"
#include "tests/platform/vexilon/WriterSupport.h"

#include "platform/vexilon/PageBudget.h"
#include "platform/vexilon/codecs/RenderProcess.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <memory>
#include <string>

namespace sv::vx::test {
namespace {

using std::chrono::seconds;
using std::chrono::steady_clock;

// A wall clock that stands still until `running`, then moves a second at each reading.
struct TestWallClock {
    bool running = false;
    steady_clock::time_point now{};
    RenderWatch Watch() {
        RenderWatch watch;
        watch.clock = [this] { return running ? now += seconds(1) : now; };
        return watch;
    }
};

// A program in the helper's place that does `body` (a shell script).
std::string StandIn(const TempDir& dir, const std::string& name, const std::string& body) {
    const std::string path = dir.Write(name, "#!/bin/sh\n" + body + "\n");
    ::chmod(path.c_str(), 0755);
    return path;
}

TEST(RenderWatch, AStoppedHelperIsEndedAndTheNextPageGetsANewOne) {
    TempDir dir;
    const std::string path = dir.File("letter.pdf");
    WriteVectorPdf(path, VectorPage::Letter);
    TestWallClock wall;
    RenderProcess renderer(RenderProgram(), RenderProcess::ProcessCpuTime, wall.Watch());
    PageBudget budget(PageBudget::ThreadCpuTime, seconds(600));
    EXPECT_EQ(renderer.Render(LetterJob(path), budget).width, 2550);
    const pid_t stopped = renderer.Pid();
    ASSERT_GT(stopped, 0);

    // Stopped (as one blocked in the system on a file would be), and sent a SIGTERM meanwhile,
    // which it ignores: only the program ends it.
    ASSERT_EQ(::kill(stopped, SIGSTOP), 0);
    ::kill(stopped, SIGTERM);
    wall.running = true;
    budget.Start();
    EXPECT_EQ(ErrorOf([&] { renderer.Render(LetterJob(path), budget); }),
              "Cannot render PDF page 1: the render helper gave no answer for 10 s: " + path);
    EXPECT_EQ(renderer.Pid(), 0);
    EXPECT_FALSE(Exists(stopped));  // killed and reaped
    EXPECT_LT(budget.Spent(), seconds(60));

    wall.running = false;
    budget.Start();
    EXPECT_EQ(renderer.Render(LetterJob(path), budget).height, 3300);
    EXPECT_NE(renderer.Pid(), stopped);
}

// A helper that never says it is ready: one that sleeps uses no processor time (10 s of that end
// it), one that spins is ended once the wall clock has run twice the page's time and 10 s.
TEST(RenderWatch, AHelperThatNeverAnswersItsStartIsEnded) {
    TempDir dir;
    const std::string path = dir.File("letter.pdf");
    WriteVectorPdf(path, VectorPage::Letter);
    struct Case {
        const char* name;
        const char* body;
        int pageSeconds;
        const char* said;
    };
    for (const Case& c : {Case{"sleeps", "exec sleep 1000", 600, "10 s"}, Case{"spins", "while :; do :; done", 2, "14 s"}}) {
        TestWallClock wall;
        wall.running = true;
        RenderProcess renderer(StandIn(dir, c.name, c.body), RenderProcess::ProcessCpuTime, wall.Watch());
        PageBudget budget(PageBudget::ThreadCpuTime, seconds(c.pageSeconds));
        EXPECT_EQ(ErrorOf([&] { renderer.Render(LetterJob(path), budget); }),
                  std::string("Cannot render PDF page 1: the render helper gave no answer for ") + c.said + ": " + path)
            << c.name;
        EXPECT_EQ(renderer.Pid(), 0) << c.name;
    }
}

// A stop ends the helper whatever its state: stopped, or stopped and sent a SIGTERM.
TEST(RenderWatch, AStopEndsAStoppedHelperAtOnce) {
    TempDir dir;
    const std::string path = dir.File("letter.pdf");
    WriteVectorPdf(path, VectorPage::Letter);
    for (const bool terminated : {false, true}) {
        TestWallClock wall;  // stands still: only the stop ends the wait
        RenderProcess renderer(RenderProgram(), RenderProcess::ProcessCpuTime, wall.Watch());
        PageBudget budget(PageBudget::ThreadCpuTime, seconds(600));
        renderer.Render(LetterJob(path), budget);
        const pid_t helper = renderer.Pid();
        ASSERT_GT(helper, 0);
        ASSERT_EQ(::kill(helper, SIGSTOP), 0);
        if (terminated) ::kill(helper, SIGTERM);
        struct StopAtQuestion final : StopHook {
            mutable int asked = 0;
            bool StopRequested() const override { return ++asked >= 5; }
        } stop;
        budget.Start();
        EXPECT_EQ(ErrorOf([&] { renderer.Render(LetterJob(path), budget, stop); }), "Rendering stopped");
        EXPECT_FALSE(Exists(helper)) << terminated;
    }
}

// A helper killed from outside while it renders a page is said as such, not as one out of memory.
TEST(RenderWatch, AHelperEndedFromOutsideIsSaidAsSuch) {
    TempDir dir;
    const std::string plain = dir.File("plain.pdf"), dashes = dir.File("dashes.pdf");
    WriteVectorPdf(plain, VectorPage::Letter);
    WriteFineDashesPdf(dashes, 1000);
    RenderProcess renderer;
    PageBudget budget(PageBudget::ThreadCpuTime, seconds(600));
    renderer.Render(LetterJob(plain), budget);
    // Kills the helper once it has spent 200 ms on the page of dashes, which takes it minutes
    // (opening the file takes a millisecond or two).
    struct KillOnceBusy final : StopHook {
        pid_t pid = 0;
        std::chrono::nanoseconds from{0};
        bool StopRequested() const override {
            if (pid > 0 && RenderProcess::ProcessCpuTime(pid) - from > std::chrono::milliseconds(200)) ::kill(pid, SIGKILL);
            return false;
        }
    } killer;
    killer.pid = renderer.Pid();
    ASSERT_GT(killer.pid, 0);
    killer.from = RenderProcess::ProcessCpuTime(killer.pid);
    budget.Start();
    EXPECT_EQ(ErrorOf([&] { renderer.Render(LetterJob(dashes), budget, killer); }),
              "Cannot finish rendering: the render helper ended (signal 9): " + dashes);
    EXPECT_EQ(renderer.Pid(), 0);
}

// A termination signal or a stop command reaches the program as an event: the wait on the helper
// lets events run, so one that comes while a page renders stops it.
TEST(RenderWatch, AStopThatComesAsAnEventEndsTheRender) {
    std::unique_ptr<QCoreApplication> app;
    int argc = 1;
    char name[] = "vexilon_tests";
    char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr) app = std::make_unique<QCoreApplication>(argc, argv);
    TempDir dir;
    const std::string path = dir.File("letter.pdf");
    WriteVectorPdf(path, VectorPage::Letter);
    TestWallClock wall;
    RenderProcess renderer(RenderProgram(), RenderProcess::ProcessCpuTime, wall.Watch());
    PageBudget budget(PageBudget::ThreadCpuTime, seconds(600));
    renderer.Render(LetterJob(path), budget);
    const pid_t helper = renderer.Pid();
    ASSERT_GT(helper, 0);
    ASSERT_EQ(::kill(helper, SIGSTOP), 0);
    struct Flag final : StopHook {
        bool raised = false;
        bool StopRequested() const override { return raised; }
    } stop;
    QTimer::singleShot(0, [&] { stop.raised = true; });
    // Should the event not run, the watch ends the wait (and the test fails) instead of hanging.
    wall.running = true;
    budget.Start();
    EXPECT_EQ(ErrorOf([&] { renderer.Render(LetterJob(path), budget, stop); }), "Rendering stopped");
    EXPECT_FALSE(Exists(helper));
}

}  // namespace
}  // namespace sv::vx::test

// Nothing waits on a render helper without a bound, and the wall clock decides no helper that
// works: a helper that is stopped, blocked or never says it is ready is ended and the page refused
// with the reason, and the next page gets a new helper; one that waits for a processor, however
// long, is not; a stop, also one that comes as an event while a page renders, ends a helper in any
// state at once. The wall clock and what the system says of the helper are injected where a test
// turns on them, so no test waits for the watch's seconds or asserts on elapsed time.

#include "tests/platform/vexilon/BudgetPages.h"
#include "tests/platform/vexilon/RenderJobs.h"
#include "tests/platform/vexilon/VectorPages.h"
#include "tests/platform/vexilon/WriterSupport.h"

#include "platform/vexilon/PageBudget.h"
#include "foundation/ErrorCatalogue.h"
#include "foundation/SvError.h"
#include "platform/vexilon/codecs/RenderProcess.h"
#include "tests/support/StallingMount.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <chrono>
#include <csignal>
#include <memory>
#include <string>

namespace sv::vx::test {
namespace {

using std::chrono::nanoseconds;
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
    RenderProcess renderer(RenderProgram(), ProgressOfProcess, wall.Watch());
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

// A progress source that moves by the same steps at each reading, as a case of the machine has it.
struct SteadyProgress {
    nanoseconds ranStep{0}, waitedStep{0};
    bool runnable = false;
    ProcessProgress now;
    ProgressClock Clock() {
        return [this](pid_t) {
            now.ran += ranStep;
            now.waited += waitedStep;
            now.runnable = runnable;
            return now;
        };
    }
};

// A stop hook that asks to stop at its given question.
struct StopAtQuestion final : StopHook {
    explicit StopAtQuestion(int at) : at_(at) {}
    bool StopRequested() const override { return ++asked_ >= at_; }
    int at_;
    mutable int asked_ = 0;
};

// A helper that never says it is ready, as the system sees it while the wall clock runs a second
// at each reading: one that does nothing is ended after 10 s, one blocked in the system after twice
// the page's time and 10 s, one that runs after an ordinary page's time of processor time (its start
// is no page's work, so a page given less time does not cut it short); one that waits for a
// processor is left alone (only the stop ends it).
TEST(RenderWatch, AHelperThatNeverAnswersItsStartIsEndedByWhatItDoes) {
    TempDir dir;
    const std::string path = dir.File("letter.pdf");
    WriteVectorPdf(path, VectorPage::Letter);
    const std::string silent = StandIn(dir, "silent", "exec sleep 1000");
    using std::chrono::milliseconds;
    struct Case {
        const char* name;
        SteadyProgress progress;
        std::string said;
        int stopAt = 100;  // seconds of the wall clock
    };
    const std::string cannot = "Cannot render PDF page 1: the render helper ";
    const long long ordinary = std::chrono::duration_cast<seconds>(PageBudget::DefaultTime()).count();
    for (Case c : {Case{"does nothing", {}, cannot + "gave no answer for 10 s: " + path},
                   Case{"blocked on its file", {milliseconds(1), {}, false, {}},
                        cannot + "was held up in the system for 14 s: " + path},
                   Case{"spins", {seconds(1), {}, true, {}},
                        cannot + "took more than " + std::to_string(ordinary) + " s of processor time to start: " + path,
                        static_cast<int>(ordinary) + 100},
                   Case{"waits for a processor", {milliseconds(1), milliseconds(999), true, {}}, "Rendering stopped"}}) {
        TestWallClock wall;
        wall.running = true;
        RenderProcess renderer(silent, c.progress.Clock(), wall.Watch());
        PageBudget budget(PageBudget::ThreadCpuTime, seconds(2));
        const StopAtQuestion stop(c.stopAt);
        EXPECT_EQ(ErrorOf([&] { renderer.Render(LetterJob(path), budget, stop); }), c.said) << c.name;
        EXPECT_EQ(renderer.Pid(), 0) << c.name;
    }
}

// A machine so busy that the helper waits for a processor nearly all the time: ten seconds of the
// wall clock pass at each look at it, while it renders; the page is read.
TEST(RenderWatch, APageIsReadHoweverLongTheHelperWaitsForAProcessor) {
    TempDir dir;
    const std::string path = dir.File("letter.pdf");
    WriteVectorPdf(path, VectorPage::Letter);
    struct BusyMachine {
        steady_clock::time_point start{}, now{};
        RenderWatch Watch() {
            RenderWatch watch;
            watch.clock = [this] { return now += seconds(10); };
            return watch;
        }
        // Whatever of the wall clock the helper did not run, it waited for a processor.
        ProcessProgress Progress(pid_t pid) {
            ProcessProgress progress = ProgressOfProcess(pid);
            progress.waited = nanoseconds(now - start) - progress.ran;
            return progress;
        }
    } machine;
    RenderProcess renderer(RenderProgram(), [&](pid_t pid) { return machine.Progress(pid); }, machine.Watch());
    PageBudget budget(PageBudget::ThreadCpuTime, seconds(30));
    for (int page = 0; page < 2; ++page) {
        budget.Start();
        EXPECT_EQ(renderer.Render(LetterJob(path), budget).width, 2550);
    }
}

// An answer that has come is read, however late the program looks at it: every look at the wall
// clock finds it a hundred seconds on, and the helper's answers come while the program waits to
// look (the program reads the open answer and the page's, which says it has no image).
TEST(RenderWatch, AnAnswerThatHasComeIsReadWhateverTheWatchSays) {
    TempDir dir;
    const std::string path = dir.File("letter.pdf");
    WriteVectorPdf(path, VectorPage::Letter);
    const auto frame = [](const std::string& body) {
        std::string octal;
        const std::string bytes = std::string(1, static_cast<char>(body.size())) + std::string(3, '\0') + body;
        for (const unsigned char c : bytes) octal += "\\" + std::to_string(c >> 6) + std::to_string((c >> 3) & 7) + std::to_string(c & 7);
        return octal;
    };
    const std::string answered = dir.File("answered");
    const std::string helper =
        StandIn(dir, "late", "sleep 0.2; printf '" + frame(kRenderGreeting) + frame(std::string(4, '\0')) +
                                 frame(std::string(8, '\0')) + "' >&3; touch " + answered + "; exec sleep 1000");
    TestWallClock wall;
    RenderWatch watch;
    watch.clock = [&] { return wall.now += seconds(100); };
    int readings = 0;
    const auto progress = [&](pid_t) {
        // From the first look on, the helper has answered by the time the program looks.
        for (int tries = 0; ++readings > 1 && !std::filesystem::exists(answered) && tries < 60000; ++tries) ::usleep(1000);
        return ProcessProgress{};
    };
    RenderProcess renderer(helper, progress, watch);
    PageBudget budget(PageBudget::ThreadCpuTime, seconds(30));
    EXPECT_EQ(ErrorOf([&] { renderer.Render(LetterJob(path), budget); }), "Cannot render PDF page 1: " + path);
}

// A file on a share that stopped answering: the helper blocked on it does nothing and is not
// stopped, so the file is taken for the cause (error kFileNotAnswering), and its later pages are
// refused without a helper for as long as the system holds the one blocked on it; once the share
// answers and that helper is gone, the file is rendered again.
TEST(RenderWatch, AFileThatGivesItsHelperNoAnswerIsRefusedWithoutANewHelper) {
    TempDir dir;
    WriteVectorPdf(dir.File("letter.pdf"), VectorPage::Letter, 2);
    const std::string share = dir.Folder("share");
    std::filesystem::rename(dir.File("letter.pdf"), share + "/letter.pdf");
    sv::test::StallingMount mount(share, dir.Folder("mount"));
    if (!mount.Mounted()) GTEST_SKIP() << "no file system can be mounted here";
    const std::string path = dir.File("mount/letter.pdf");
    RenderJob second = LetterJob(path);
    second.filePage = 2;
    mount.Stall(kRenderProgramName);
    TestWallClock wall;
    wall.running = true;
    RenderProcess renderer(RenderProgram(), ProgressOfProcess, wall.Watch());
    PageBudget budget(PageBudget::ThreadCpuTime, seconds(600));
    const auto numberOf = [&](const RenderJob& job) {
        try {
            renderer.Render(job, budget);
        } catch (const SvError& e) {
            return e.number();
        }
        return 0;
    };
    EXPECT_EQ(ErrorOf([&] { renderer.Render(LetterJob(path), budget); }),
              "Cannot render PDF page 1: the file gave the render helper no answer for 10 s: " + path);
    EXPECT_EQ(numberOf(second), err::kFileNotAnswering);
    EXPECT_EQ(ErrorOf([&] { renderer.Render(second, budget); }),
              "Cannot render PDF page 2: the file has given the render helper no answer since page 1: " + path);
    EXPECT_EQ(renderer.Pid(), 0);  // none started

    mount.Release();
    wall.running = false;
    int tries = 0;  // until the system has let the blocked helper go (a safety net, not a measure)
    std::string said;
    while ((said = ErrorOf([&] { renderer.Render(second, budget); })).find("no answer") != std::string::npos && ++tries < 600)
        ::usleep(100'000);
    EXPECT_EQ(said, "");
    EXPECT_GT(renderer.Pid(), 0);
}

// A stop ends the helper whatever its state: stopped, or stopped and sent a SIGTERM.
TEST(RenderWatch, AStopEndsAStoppedHelperAtOnce) {
    TempDir dir;
    const std::string path = dir.File("letter.pdf");
    WriteVectorPdf(path, VectorPage::Letter);
    for (const bool terminated : {false, true}) {
        TestWallClock wall;  // stands still: only the stop ends the wait
        RenderProcess renderer(RenderProgram(), ProgressOfProcess, wall.Watch());
        PageBudget budget(PageBudget::ThreadCpuTime, seconds(600));
        renderer.Render(LetterJob(path), budget);
        const pid_t helper = renderer.Pid();
        ASSERT_GT(helper, 0);
        ASSERT_EQ(::kill(helper, SIGSTOP), 0);
        if (terminated) ::kill(helper, SIGTERM);
        const StopAtQuestion stop(5);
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
            if (pid > 0 && ProcessCpuTime(pid) - from > std::chrono::milliseconds(200)) ::kill(pid, SIGKILL);
            return false;
        }
    } killer;
    killer.pid = renderer.Pid();
    ASSERT_GT(killer.pid, 0);
    killer.from = ProcessCpuTime(killer.pid);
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
    RenderProcess renderer(RenderProgram(), ProgressOfProcess, wall.Watch());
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

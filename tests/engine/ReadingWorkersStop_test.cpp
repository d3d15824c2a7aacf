// A stop while reading workers have pages under way: the workers stop those pages as the reading
// in process stops its page, the parent records them, and the pages never handed out stay unread.
#include "engine/ReadingWorkerPool.h"
#include "engine/clsProcBarcode.h"
#include "sessioncore/RunState.h"
#include "tests/engine/EngineFixture.h"

#include "sessioncore/ExceptionRecords.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace sv::test {
namespace {

// Asks to stop from its n-th question on.
class StopAtQuestion final : public StopHook {
public:
    explicit StopAtQuestion(int n) : n_(n) {}
    bool StopRequested() const override { return ++asked_ >= n_; }

private:
    int n_;
    mutable int asked_ = 0;
};

// Asks to stop once every worker of the processor has held the file open (its page is opened, its
// script runs) at two questions in a row; the pool asks every 0.1 s while pages are under way.
class StopWhileWorkersRead final : public StopHook {
public:
    StopWhileWorkersRead(const clsProcBarcode& proc, std::string file) : proc_(proc), file_(std::move(file)) {}
    bool StopRequested() const override {
        seen_ = AllHoldTheFile() ? seen_ + 1 : 0;
        return seen_ >= 2;
    }

private:
    bool AllHoldTheFile() const {
        const ReadingWorkerPool* pool = proc_.Workers();
        if (pool == nullptr) return false;
        for (const pid_t pid : pool->Pids()) {
            bool holds = false;
            std::error_code error;
            for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error))
                holds = holds || std::filesystem::read_symlink(fd.path(), error) == file_;
            if (!holds) return false;
        }
        return true;
    }

    const clsProcBarcode& proc_;
    std::string file_;
    mutable int seen_ = 0;
};

class ReadingWorkersStopTest : public EngineTest {
protected:
    // Three pages read with a script that never ends by itself (only a stop or its one-minute
    // limit ends it, and a page may take 20 s in a worker): the results document after a stop.
    // stop: the hook for the reading in process; workers are stopped while they read.
    XmlDoc ReadStopped(int workers, const StopHook& stop = NeverStop()) {
        SetSetting("Scripts\\TimeLimit", "60000");
        const std::string script = temp.Write("Scripts/Raw/Endless.vbs", "Sub Enhance()\r\nDo\r\nLoop\r\nEnd Sub\r\n");
        const std::string file = WritePages("a.tif", {Page({{"DOC-0001"}}), Page({{"DOC-0002"}}), Page({})});
        XmlDoc doc = ResultsFor({{file, 3}});
        auto proc = std::make_shared<clsProcBarcode>(run);
        const StopWhileWorkersRead whileReading(*proc, file);
        proc->cReaders.push_back(Code128Reader());
        proc->AddScriptsPath(script);
        proc->workers = workers;
        run.gReadingWorkerProgram() = workers > 0 ? SV_PROGRAM : "";
        proc->Process(doc, workers > 0 ? static_cast<const StopHook&>(whileReading) : stop);
        return doc;
    }
};

// A page whose script a stop cuts short is reported as stopped (it counts as not read).
bool StoppedPage(pugi::xml_node image) {
    return !image.attribute("bcCount") && !image.child("Results") && ReadingStopped(image) &&
           std::string(image.child("Exception").text().get()) == "Barcode reading stopped";
}

TEST_F(ReadingWorkersStopTest, AStopReachesThePagesUnderWayInWorkers) {
    // In process the stop comes inside the script's loop on page 1 (its thousandth question).
    const XmlDoc inProcess = ReadStopped(0, StopAtQuestion(1000));
    const auto pages = Images(inProcess);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_TRUE(StoppedPage(pages[0])) << XmlText(inProcess);
    EXPECT_FALSE(pages[1].attribute("bcCount"));
    EXPECT_FALSE(pages[1].child("Exception"));

    SetUp();
    const XmlDoc oneWorker = ReadStopped(1);
    EXPECT_EQ(XmlText(oneWorker), XmlText(inProcess));

    // Two workers: both pages under way are stopped and recorded, the third was never sent.
    SetUp();
    const XmlDoc twoWorkers = ReadStopped(2);
    const auto read = Images(twoWorkers);
    ASSERT_EQ(read.size(), 3u);
    EXPECT_TRUE(StoppedPage(read[0])) << XmlText(twoWorkers);
    EXPECT_TRUE(StoppedPage(read[1]));
    EXPECT_FALSE(read[2].attribute("bcCount"));
    EXPECT_FALSE(read[2].child("Results"));
    EXPECT_FALSE(read[2].child("Exception"));
    EXPECT_STREQ(twoWorkers->select_node("//file").node().attribute("bcCount").value(), "0");
}

// A worker that does not answer its stop (stopped itself, and sent a SIGTERM meanwhile) is ended a
// second after it was told; its page is answered as stopped, so that it counts as not read.
TEST_F(ReadingWorkersStopTest, AWorkerThatDoesNotAnswerItsStopIsEndedAndItsPageLeftUnread) {
    const std::string worker = temp.Write("worker.sh", "#!/bin/sh\nexec sleep 1000\n");
    ::chmod(worker.c_str(), 0700);
    std::vector<WorkerAnswer> answers;
    ReadingWorkerPool pool(worker, 1, "setup", 0);  // no page time limit: only the stop ends the wait
    const pid_t pid = pool.Pids().at(0);
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    ::kill(pid, SIGTERM);
    pool.Run({"page"}, StopAtQuestion(3), [&](std::size_t, const WorkerAnswer& answer) { answers.push_back(answer); });
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].ok);
    EXPECT_TRUE(answers[0].stopped);
    EXPECT_EQ(answers[0].failure, "page reading ended: stopped");
    EXPECT_NE(::kill(pid, 0), 0);  // ended and reaped (pid is above 0)
}

// A termination signal or a stop command reaches the program as an event while workers read: the
// pool's wait lets events run, so the stop reaches the page under way (should the event not run,
// the page would end by its time limit instead, not as stopped).
TEST_F(ReadingWorkersStopTest, AStopThatComesAsAnEventReachesThePool) {
    std::unique_ptr<QCoreApplication> app;
    int argc = 1;
    char name[] = "engine_tests";
    char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr) app = std::make_unique<QCoreApplication>(argc, argv);
    const std::string worker = temp.Write("worker.sh", "#!/bin/sh\nexec sleep 1000\n");
    ::chmod(worker.c_str(), 0700);
    struct Flag final : StopHook {
        bool raised = false;
        bool StopRequested() const override { return raised; }
    } stop;
    std::vector<WorkerAnswer> answers;
    ReadingWorkerPool pool(worker, 1, "setup", 5000);
    QTimer::singleShot(0, [&] { stop.raised = true; });
    pool.Run({"page"}, stop, [&](std::size_t, const WorkerAnswer& answer) { answers.push_back(answer); });
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].stopped) << answers[0].failure;
}

}  // namespace
}  // namespace sv::test

#include "engine/ReadingWorker.h"
#include "engine/ReadingWorkerPool.h"
#include "engine/clsProcBarcode.h"
#include "platform/vexilon/PageBudget.h"
#include "platform/vexilon/VxError.h"
#include "platform/vexilon/barcodes/ReadingContext.h"
#include "platform/vexilon/objects/ImageObject.h"
#include "sessioncore/EngineServices.h"
#include "sessioncore/SdkObjects.h"
#include "sessioncore/RunState.h"
#include "sessioncore/StatusEvents.h"
#include "foundation/PageReference.h"
#include "tests/engine/SessionFixture.h"
#include "tests/support/Fixtures.h"

#include <gmock/gmock.h>

#include <fcntl.h>
#include <signal.h>
#include <sched.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>

namespace sv::test {
namespace {

// SORTIVO_WORKERS for the length of a test.
class WorkersVariable {
public:
    explicit WorkersVariable(const std::string& value) { ::setenv("SORTIVO_WORKERS", value.c_str(), 1); }
    ~WorkersVariable() { ::unsetenv("SORTIVO_WORKERS"); }
};

class ReadingWorkersTest : public SessionTest {
protected:
    // A mixed batch, read with the given number of worker processes (0: in this process); what the
    // session recorded, with the run's own folder and the reading times taken out.
    struct Outcome {
        std::string images;
        std::map<std::string, std::vector<std::string>> documents;
        std::vector<std::string> exceptions;
        std::string errors;
    };
    Outcome ReadBatch(int workers) {
        SetUp();  // a fresh tree and run for each reading
        DocumentProject(101, 3);
        Set("Scripts\\Read", "No_Script Threshold.cbs");
        MakeInput("a.tif", {"C:ALPHA", "", "C:BETA", ""});
        MakeInput("b.pdf", {"C:GAMMA", ""});
        MakeInput("c.jpg", {""});
        MakeInput("d.tif", {"", "C:DELTA"});
        run.gReadingWorkers() = workers;
        if (workers > 0) run.gReadingWorkerProgram() = SV_PROGRAM;
        const XmlDoc doc = RunSession();
        Outcome outcome;
        for (const pugi::xpath_node& image : doc->select_nodes("//image")) outcome.images += XmlText(image.node());
        outcome.images = std::regex_replace(outcome.images, std::regex(" (TimeMS|time)=\"[^\"]*\""), "");
        outcome.images = std::regex_replace(outcome.images, std::regex(root), "<root>");
        outcome.documents = Documents(doc);
        outcome.exceptions = ExceptionTexts(doc);
        outcome.errors = std::regex_replace(run.gCmdErrors(), std::regex(root), "<root>");
        return outcome;
    }

    // A stand-in for the program that behaves as the script says.
    std::string FakeWorker(const std::string& script) {
        const std::string path = dir.File("worker.sh");
        WriteText(path, "#!/bin/sh\n" + script + "\n");
        ::chmod(path.c_str(), 0700);
        return path;
    }

    // Runs a monitoring session; after the n-th wait between passes the n-th action runs, and the
    // last wait presses Stop.
    XmlDoc RunMonitoring(const std::vector<std::function<void()>>& actions) {
        Set("Input\\MonitorAge", "0");  // files are taken as soon as they are there
        int sleeps = 0;
        run.gSessionHooks().sleep = [&](int) {
            if (++sleeps % 10 != 0) return;
            const std::size_t wait = static_cast<std::size_t>(sleeps / 10) - 1;
            if (wait < actions.size()) actions[wait]();
            if (wait + 1 >= actions.size()) {
                RaiseStateUpdate(run, SVState::terminating);
                run.gRunControl().SetStopEnabled(false);
            }
        };
        XmlDoc doc;
        std::string sources;
        run.gSession().BuildSources(sources);
        run.gSession().DoExec(false, doc, true);
        return doc;
    }
    std::vector<pid_t> WorkerPids() {
        const ReadingWorkerPool* pool = run.gProcBarcode().Workers();
        return pool != nullptr ? pool->Pids() : std::vector<pid_t>{};
    }
};

using Pages = std::map<std::string, std::vector<std::string>>;

// Whether the process runs (a zombie or a process that is gone does not), asked for up to 10 s
// while a signal sent to it takes effect.
bool StillRunsAfterAWhile(pid_t pid) {
    for (int i = 0; i < 1000; ++i) {
        const std::string stat = ReadText("/proc/" + std::to_string(pid) + "/stat");
        const std::size_t close = stat.rfind(')');
        if (close == std::string::npos || stat.compare(close + 2, 1, "Z") == 0) return false;
        ::usleep(10000);
    }
    return true;
}

TEST_F(ReadingWorkersTest, WorkersRecordWhatTheReadingInProcessRecords) {
    const Outcome inProcess = ReadBatch(0);
    ASSERT_THAT(inProcess.documents, ::testing::SizeIs(4));
    EXPECT_THAT(inProcess.images, ::testing::HasSubstr("script=\"Threshold.cbs\""));
    for (const int workers : {1, 3}) {
        SCOPED_TRACE(workers);
        const Outcome read = ReadBatch(workers);
        EXPECT_EQ(read.images, inProcess.images);
        EXPECT_EQ(read.documents, inProcess.documents);
        EXPECT_EQ(read.exceptions, inProcess.exceptions);
        EXPECT_EQ(read.errors, inProcess.errors);
    }
}

// A script failing on a type mismatch ends the session with that error, in workers as in process.
TEST_F(ReadingWorkersTest, AScriptsFatalErrorEndsTheSessionInWorkersToo) {
    std::vector<std::string> fatal;
    std::vector<Pages> documents;
    for (const int workers : {0, 2}) {
        SCOPED_TRACE(workers);
        SetUp();
        DocumentProject(101, 3);
        dir.Write("Scripts/Raw/Mismatch.vbs", "Sub Enhance()\n  Dim x\n  x = \"a\" * 2\nEnd Sub\n");
        LibraryScripts panel("Mismatch.vbs", dir.File("Scripts"));
        run.gReadingPanels().scripts = &panel;
        MakeInput("a.tif", {"C:ALPHA", ""});
        run.gReadingWorkers() = workers;
        if (workers > 0) run.gReadingWorkerProgram() = SV_PROGRAM;
        const XmlDoc doc = RunSession();
        run.gReadingPanels().scripts = nullptr;
        // The line of the page it was on, in the run's own input folder.
        ASSERT_EQ(run.gFatalError().rfind(in + "/", 0), 0u) << run.gFatalError();
        fatal.push_back(run.gFatalError().substr(in.size()));
        documents.push_back(Documents(doc));
    }
    EXPECT_THAT(fatal[0], ::testing::StartsWith("/a.tif page 1: Mismatch.vbs: Script error 13 "));
    EXPECT_THAT(fatal[0], ::testing::HasSubstr("Type mismatch"));
    EXPECT_EQ(fatal[1], fatal[0]);
    EXPECT_EQ(documents[1], documents[0]);
}

// A worker that ends, or overruns the page time limit, costs its page, which becomes an exception
// naming the cause; the other pages and the session go on.
TEST_F(ReadingWorkersTest, AWorkerThatEndsOrHangsCostsItsPageOnly) {
    // Only the hanging worker meets the short limit: a worker that ends must not be taken for
    // hanging because a loaded machine started it late.
    const struct {
        const char* script;
        const char* cause;
        int limitMs;
    } cases[] = {
        {"exit 3", "page reading ended: the reading process ended with exit code 3", 60000},
        {"kill -SEGV $$", "page reading ended: the reading process was ended by signal SIGSEGV", 60000},
        {"exec sleep 20", "page reading ended: the page took longer than 0.3 s", 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        SetUp();
        DocumentProject(101, 3);
        MakeInput("a.tif", {"C:ALPHA", "", ""});
        run.gReadingWorkers() = 2;
        run.gReadingWorkerProgram() = FakeWorker(c.script);
        run.gProcBarcode().workerPageTimeLimitMs = c.limitMs;
        const XmlDoc doc = RunSession();
        EXPECT_THAT(ExceptionTexts(doc), ::testing::Contains(c.cause));
        EXPECT_EQ(doc->select_nodes("//image/Exception").size(), 3u);
        EXPECT_EQ(doc->select_nodes("//image/Results").size(), 0u);
        EXPECT_THAT(run.gCmdErrors(), ::testing::HasSubstr(c.cause));
    }
}

// A worker is taken for hanging by the time it spends on its page, not by the time it waits for
// a processor: on a machine busy enough a page read well within its time takes far longer. The
// worker here is a second late to read its page; the system tells that it spent that second
// sleeping, or (told here) waiting for a processor.
TEST_F(ReadingWorkersTest, TheTimeAWorkerWaitsForAProcessorIsNotCounted) {
    for (const bool waitingForAProcessor : {false, true}) {
        SCOPED_TRACE(waitingForAProcessor ? "waiting for a processor" : "sleeping");
        SetUp();
        DocumentProject(101, 3);
        MakeInput("a.tif", {"C:ALPHA", ""});
        run.gReadingWorkers() = 1;
        run.gReadingWorkerProgram() = FakeWorker("sleep 1\nexec '" SV_PROGRAM "' \"$@\"");
        run.gProcBarcode().workerPageTimeLimitMs = 300;
        if (waitingForAProcessor)
            run.gProcBarcode().workerProgress = [](pid_t) {
                ProcessProgress progress;
                progress.waited = std::chrono::steady_clock::now().time_since_epoch();
                return progress;
            };
        const XmlDoc doc = RunSession();
        if (waitingForAProcessor) {
            EXPECT_EQ(Documents(doc), (Pages{{"ALPHA.tif", {"a.tif#1", "a.tif#2"}}}));
            EXPECT_EQ(doc->select_nodes("//image/Exception").size(), 0u);
        } else {
            EXPECT_THAT(ExceptionTexts(doc), ::testing::Contains("page reading ended: the page took longer than 0.3 s"));
        }
    }
}

// The workers of a monitoring run are started by the first pass that needs them (no more than
// its pages), read every later pass, and end with the session.
TEST_F(ReadingWorkersTest, AMonitoringRunKeepsItsWorkersUntilTheSessionEnds) {
    DocumentProject(101, 3);
    MakeInput("a.tif", {"C:ALPHA", ""});
    run.gReadingWorkers() = 3;
    run.gReadingWorkerProgram() = SV_PROGRAM;
    std::vector<pid_t> afterFirst, afterSecond;
    const XmlDoc doc = RunMonitoring({[&] {
                                          afterFirst = WorkerPids();
                                          MakeInput("b.tif", {"C:BETA", "", ""});
                                      },
                                      [&] { afterSecond = WorkerPids(); }});
    EXPECT_EQ(GetAttribute(doc->select_node("//session").node(), "pass"), "2");
    EXPECT_EQ(Documents(doc), (Pages{{"ALPHA.tif", {"a.tif#1", "a.tif#2"}}, {"BETA.tif", {"b.tif#1", "b.tif#2", "b.tif#3"}}}));
    ASSERT_EQ(afterFirst.size(), 2u);
    ASSERT_EQ(afterSecond.size(), 3u);
    EXPECT_EQ(std::vector<pid_t>(afterSecond.begin(), afterSecond.begin() + 2), afterFirst);
    EXPECT_EQ(run.gProcBarcode().Workers(), nullptr);
    for (const pid_t pid : afterSecond) EXPECT_NE(::kill(pid, 0), 0) << pid;  // ended and reaped

    // A read between sessions (the name editor's sample read) starts none.
    run.gProcBarcode().bProcessImageWithResults = true;
    run.gRunControl().SetTestReadActive(true);
    run.gProcBarcode().Process(doc);
    run.gRunControl().SetTestReadActive(false);
    EXPECT_EQ(run.gProcBarcode().Workers(), nullptr);
}

// Lines in a file (0 when there is none).
std::size_t LinesIn(const std::string& path) {
    const std::string text = std::filesystem::exists(path) ? ReadText(path) : std::string();
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// With the default count a pass starts only the workers its pages repay: one for every so many
// pages, up to the cap; a pass of fewer pages is read in the program.
TEST_F(ReadingWorkersTest, APassStartsOnlyTheWorkersItsPagesRepay) {
    const WorkersVariable cap("2");
    const struct {
        std::vector<PageSpec> pages;
        std::size_t started;
    } cases[] = {
        {{"C:ALPHA", ""}, 0},
        {{"C:ALPHA", "", ""}, 1},
        {{"C:ALPHA", "", "", "", "", ""}, 2},
        {{"C:ALPHA", "", "", "", "", "", "", "", ""}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pages.size());
        SetUp();
        DocumentProject(101, 3);
        MakeInput("a.tif", c.pages);
        const std::string started = dir.File("started" + std::to_string(c.pages.size()));
        run.gReadingWorkerProgram() = FakeWorker("echo >> '" + started + "'\nexec '" SV_PROGRAM "' \"$@\"");
        run.gProcBarcode().pagesPerWorker = 3;
        const XmlDoc doc = RunSession();
        EXPECT_EQ(LinesIn(started), c.started);
        std::vector<std::string> pages;
        for (std::size_t i = 1; i <= c.pages.size(); ++i) pages.push_back("a.tif#" + std::to_string(i));
        EXPECT_EQ(Documents(doc), (Pages{{"ALPHA.tif", pages}}));
        EXPECT_EQ(ExceptionTexts(doc), std::vector<std::string>{});
    }
}

// A monitoring run starts no workers for a pass of a few pages; workers a larger pass started read
// the passes after it, the smallest too, until a pass needs workers of another set-up: then a pass
// of a few pages ends them and is read in the program.
TEST_F(ReadingWorkersTest, AMonitoringRunStartsNoWorkersForAFewPagesAndKeepsThoseItHas) {
    const WorkersVariable cap("2");
    DocumentProject(101, 3);
    MakeInput("a.tif", {"C:ALPHA"});
    const std::string started = dir.File("started");
    run.gReadingWorkerProgram() = FakeWorker("echo >> '" + started + "'\nexec '" SV_PROGRAM "' \"$@\"");
    run.gProcBarcode().pagesPerWorker = 2;
    std::vector<std::vector<pid_t>> pids;
    std::vector<std::size_t> starts;
    const auto note = [&] {
        pids.push_back(WorkerPids());
        starts.push_back(LinesIn(started));
    };
    const XmlDoc doc = RunMonitoring({[&] {
                                          note();
                                          MakeInput("b.tif", {"C:BETA", "", "", ""});
                                      },
                                      [&] {
                                          note();
                                          MakeInput("c.tif", {"C:GAMMA"});
                                      },
                                      [&] {
                                          note();
                                          Set("Doc\\DeleteDocIdPage", "0");  // the same documents, another set-up
                                          MakeInput("d.tif", {"C:DELTA"});
                                      },
                                      [&] { note(); }});
    EXPECT_EQ(GetAttribute(doc->select_node("//session").node(), "pass"), "4");
    EXPECT_EQ(Documents(doc), (Pages{{"ALPHA.tif", {"a.tif#1"}},
                                     {"BETA.tif", {"b.tif#1", "b.tif#2", "b.tif#3", "b.tif#4"}},
                                     {"GAMMA.tif", {"c.tif#1"}},
                                     {"DELTA.tif", {"d.tif#1"}}}));
    ASSERT_EQ(pids.size(), 4u);
    EXPECT_EQ(pids[0], std::vector<pid_t>{});
    EXPECT_EQ(pids[1].size(), 2u);
    EXPECT_EQ(pids[2], pids[1]);
    EXPECT_EQ(pids[3], std::vector<pid_t>{});
    EXPECT_EQ(starts, (std::vector<std::size_t>{0, 2, 2, 2}));
}

// A worker that crashes on the first pass's page costs that page in that pass; the run goes on
// serving, and its next pass reads a new file and takes the kept one again, which a new worker
// reads.
TEST_F(ReadingWorkersTest, AMonitoringRunGoesOnAfterAWorkerCrash) {
    DocumentProject(101, 3);
    MakeInput("a.tif", {"C:ALPHA"});
    run.gReadingWorkers() = 1;
    // The first worker crashes once it has its page (its set-up and the page read off its socket,
    // however late it runs); its replacements are the program.
    const std::string mark = dir.File("crashed");
    run.gReadingWorkerProgram() = FakeWorker(
        "if [ ! -e '" + mark + "' ]; then : > '" + mark + "'; exec /usr/bin/python3 -c '\n"
        "import os, signal, struct\n"
        "def take(n):\n"
        "    data = b\"\"\n"
        "    while len(data) < n: data += os.read(3, n - len(data))\n"
        "    return data\n"
        "for frame in range(2): take(struct.unpack(\"<I\", take(4))[0])\n"
        "os.kill(os.getpid(), signal.SIGSEGV)\n"
        "'; fi\nexec '" SV_PROGRAM "' \"$@\"");
    const XmlDoc doc = RunMonitoring({[&] { MakeInput("b.tif", {"C:BETA", ""}); }, [] {}});
    EXPECT_EQ(GetAttribute(doc->select_node("//session").node(), "pass"), "2");
    EXPECT_THAT(ExceptionTexts(doc), ::testing::Contains("page reading ended: the reading process was ended by signal SIGSEGV"));
    EXPECT_EQ(doc->select_nodes("//image[@path and contains(@path, 'a.tif')]/Exception").size(), 1u);
    EXPECT_EQ(Documents(doc), (Pages{{"ALPHA.tif", {"a.tif#1"}}, {"BETA.tif", {"b.tif#1", "b.tif#2"}}}));
    EXPECT_EQ(run.gFatalError(), "");
}

// A worker killed while it waits between passes has no page to lose: the next pass's page goes
// to its replacement and is read.
TEST_F(ReadingWorkersTest, AWorkerKilledBetweenPassesCostsNoPage) {
    DocumentProject(101, 3);
    MakeInput("a.tif", {"C:ALPHA"});
    run.gReadingWorkers() = 1;
    run.gReadingWorkerProgram() = SV_PROGRAM;
    const XmlDoc doc = RunMonitoring({[&] {
                                          ASSERT_EQ(WorkerPids().size(), 1u);
                                          const pid_t killed = WorkerPids()[0];
                                          ::kill(killed, SIGKILL);
                                          ASSERT_FALSE(StillRunsAfterAWhile(killed));
                                          MakeInput("b.tif", {"C:BETA", ""});
                                      },
                                      [] {}});
    EXPECT_EQ(GetAttribute(doc->select_node("//session").node(), "pass"), "2");
    EXPECT_EQ(ExceptionTexts(doc), std::vector<std::string>{});
    EXPECT_EQ(Documents(doc), (Pages{{"ALPHA.tif", {"a.tif#1"}}, {"BETA.tif", {"b.tif#1", "b.tif#2"}}}));
}

// A worker's answer that is not a page's (not XML, or no page in it) becomes an exception on the
// page, which keeps its place in the results.
TEST_F(ReadingWorkersTest, AnAnswerWithoutThePageCostsThePageOnly) {
    for (const char* frame :
         {"\\007\\000\\000\\000<Reply/>", "\\003\\000\\000\\000<<<", "\\004\\000\\000\\000/tmp"}) {
        SCOPED_TRACE(frame);
        SetUp();
        DocumentProject(101, 3);
        MakeInput("a.tif", {"C:ALPHA"});
        run.gReadingWorkers() = 1;
        run.gReadingWorkerProgram() = FakeWorker(std::string("printf '") + frame + "' >&3");
        const XmlDoc doc = RunSession();
        ASSERT_EQ(doc->select_nodes("//image").size(), 1u);
        const pugi::xml_node image = doc->select_node("//image").node();
        EXPECT_THAT(GetAttribute(image, "path"), ::testing::HasSubstr("a.tif"));
        EXPECT_THAT(ExceptionTexts(doc), ::testing::Contains("page reading ended: the reading process answered without the page"));
    }
}

// A page read in a worker that recorded several errors adds them as the reading in process does:
// a line each, not one line of them all.
TEST_F(ReadingWorkersTest, AWorkersErrorLinesStayLines) {
    DocumentProject(101, 3);
    const std::string page = MakePageReference(MakeInput("a.tif", {"C:ALPHA"}), 1);
    const std::string reply = "<Reply measured='0' ms='0'><Errors>first&#13;\nsecond</Errors><image path='" +
                              page + "'/></Reply>";
    const std::string answer = dir.Write("answer", std::string(1, static_cast<char>(reply.size() & 0xFF)) +
                                                       static_cast<char>(reply.size() >> 8) + std::string(2, '\0') +
                                                       reply);
    run.gReadingWorkers() = 1;
    run.gReadingWorkerProgram() = FakeWorker("cat '" + answer + "' >&3");
    RunSession();
    EXPECT_THAT(run.gCmdErrors(), ::testing::HasSubstr("first\r\nsecond"));
}

// A script edited between the passes of a monitoring run is read as edited, in workers as in process.
TEST_F(ReadingWorkersTest, AScriptEditedBetweenPassesIsReadAsEdited) {
    for (const int workers : {0, 1}) {
        SCOPED_TRACE(workers);
        SetUp();
        DocumentProject(101, 3);
        const auto script = [&](const std::string& text) {
            dir.Write("Scripts/Raw/Note.vbs", "Sub Enhance()\n  Proc.xTestMessage \"" + text + "\"\nEnd Sub\n");
        };
        script("first");
        LibraryScripts panel("Note.vbs", dir.File("Scripts"));
        run.gReadingPanels().scripts = &panel;
        MakeInput("a.tif", {"C:ALPHA"});
        run.gReadingWorkers() = workers;
        if (workers > 0) run.gReadingWorkerProgram() = SV_PROGRAM;
        const XmlDoc doc = RunMonitoring({[&] {
                                              script("second");
                                              MakeInput("b.tif", {"C:BETA"});
                                          },
                                          [] {}});
        run.gReadingPanels().scripts = nullptr;
        EXPECT_THAT(ExceptionTexts(doc), ::testing::Contains("Script message: second"));
    }
}

// The processor time a page may take is the user's preference wherever the page is read: the
// program opens its pages with it and gives it to its workers with their set-up. A worker is
// taken for hanging only far beyond the time the largest page may take, and never when pages
// have no limit.
TEST_F(ReadingWorkersTest, ThePagesTimeIsTheUsersPreferenceInTheProgramAndItsWorkers) {
    struct Preferences final : IPreferences {
        long long seconds = -1;
        int BinDataListCode() override { return 0; }
        long long PageTimeLimit() override { return seconds; }
    } preferences;
    run.gEngineServices().preferences = &preferences;
    clsProcBarcode& proc = run.gProcBarcode();
    using std::chrono::milliseconds;
    EXPECT_EQ(proc.PageTime(), vx::PageBudget::DefaultTime());
    EXPECT_EQ(milliseconds(WorkerPageTimeLimit(proc.PageTime())),
              vx::PageBudget::DefaultTime() * 2 * (vx::kMaxPagePixels / vx::kPagePixels));
    EXPECT_NE(ReadingWorkerSetup(run, proc).find("pageTime=\"-1\""), std::string::npos);
    preferences.seconds = 120;
    EXPECT_EQ(proc.PageTime(), vx::PageBudget::DefaultTime() * 4);
    EXPECT_NE(ReadingWorkerSetup(run, proc).find("pageTime=\"120\""), std::string::npos);
    preferences.seconds = 0;
    EXPECT_EQ(proc.PageTime(), vx::kNoPageTimeLimit);
    EXPECT_EQ(WorkerPageTimeLimit(proc.PageTime()), 0);

    // A page read in the program is opened with it, and so is its copy for a script.
    DocumentProject(101, 3);
    MakeInput("a.tif", {"C:ALPHA"});
    run.gReadingWorkers() = 0;
    const XmlDoc doc = RunSession();
    EXPECT_EQ(Documents(doc), (Pages{{"ALPHA.tif", {"a.tif#1"}}}));
    ASSERT_TRUE(run.gSdkObjects().image);
    EXPECT_EQ(run.gSdkObjects().image->Reading().Budget().BaseTime(), vx::kNoPageTimeLimit);
    EXPECT_EQ(run.gSdkObjects().image->Duplicate()->Reading().Budget().BaseTime(), vx::kNoPageTimeLimit);
}

// A worker replaced for overrunning its page takes along what it started.
TEST_F(ReadingWorkersTest, AReplacedWorkerEndsWhatItStarted) {
    DocumentProject(101, 3);
    MakeInput("a.tif", {"C:ALPHA"});
    run.gReadingWorkers() = 1;
    const std::string child = dir.File("child");
    // The first worker starts a child and waits; the replacement does nothing.
    run.gReadingWorkerProgram() = FakeWorker("if [ ! -e '" + child + "' ]; then sleep 30 & echo $! > '" + child +
                                             ".tmp'; mv '" + child + ".tmp' '" + child + "'; fi\nwait");
    run.gProcBarcode().workerPageTimeLimitMs = 1000;
    const XmlDoc doc = RunSession();
    EXPECT_THAT(ExceptionTexts(doc), ::testing::Contains("page reading ended: the page took longer than 1 s"));
    const pid_t pid = std::atoi(ReadText(child).c_str());
    ASSERT_GT(pid, 0);
    EXPECT_FALSE(StillRunsAfterAWhile(pid));
}

// A worker's socket reaches it as fd 3 even when the socket pair's own end in the program is fd 3
// (the program started with standard input closed, as a service may start it).
TEST_F(ReadingWorkersTest, AWorkerGetsItsSocketWhenItWasFd3Already) {
    const std::string worker = FakeWorker("printf '\\002\\000\\000\\000ok' >&3 || exit 9");
    const int savedIn = ::fcntl(0, F_DUPFD_CLOEXEC, 100);
    const int saved3 = ::fcntl(3, F_DUPFD_CLOEXEC, 100);  // -1: fd 3 is free
    ::close(0);
    ::close(3);
    std::vector<WorkerAnswer> answers;
    {
        ReadingWorkerPool pool(worker, 1, "setup", 10000);
        pool.Run({"page"}, NeverStop(), [&](std::size_t, const WorkerAnswer& answer) { answers.push_back(answer); });
    }
    if (saved3 >= 0) ::dup2(saved3, 3), ::close(saved3);
    ::dup2(savedIn, 0);
    ::close(savedIn);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].ok) << answers[0].failure;
    EXPECT_EQ(answers[0].reply, "ok");
}

// The signals a process blocks and ignores, as /proc/<pid>/status gives them for "SigBlk:" and
// "SigIgn:" (a mask with bit n-1 for signal n).
bool SignalIn(const std::string& status, const std::string& field, int signal) {
    const std::size_t at = status.find(field + ":\t");
    if (at == std::string::npos) return false;
    return (std::stoull(status.substr(at + field.size() + 2), nullptr, 16) >> (signal - 1) & 1) != 0;
}

// A service's stop signals every process of its group. A worker ignores SIGTERM and SIGINT from
// the moment it exists (the program's stop ends it), also while it still loads: signals sent
// right after its start cost no page, and it runs with both ignored, not blocked.
TEST_F(ReadingWorkersTest, AWorkerIgnoresTerminationSignalsFromItsStart) {
    const std::string seen = dir.File("seen");
    // The shell reads its own status itself: a command it started could see it while it blocks
    // every signal around starting that command.
    const std::string worker =
        FakeWorker("while IFS= read -r line; do printf '%s\\n' \"$line\"; done < /proc/$$/status > '" + seen +
                   "'\nprintf '\\002\\000\\000\\000ok' >&3");
    std::vector<WorkerAnswer> answers;
    {
        ReadingWorkerPool pool(worker, 1, "setup", 10000);
        for (const pid_t pid : pool.Pids()) {
            ::kill(pid, SIGTERM);
            ::kill(pid, SIGINT);
        }
        pool.Run({"page"}, NeverStop(), [&](std::size_t, const WorkerAnswer& answer) { answers.push_back(answer); });
    }
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].ok) << answers[0].failure;
    const std::string status = ReadText(seen);
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        EXPECT_TRUE(SignalIn(status, "SigIgn", signal)) << status;
        EXPECT_FALSE(SignalIn(status, "SigBlk", signal)) << status;
    }
    // The program's own mask is as it was.
    sigset_t mask;
    ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, nullptr, &mask), 0);
    EXPECT_FALSE(::sigismember(&mask, SIGTERM));
    EXPECT_FALSE(::sigismember(&mask, SIGINT));
}

// One worker for every so many pages of a pass, within the cap, none for fewer; workers running
// already read any pass and are never ended for it.
TEST(ReadingWorkerCountTest, APassHasAWorkerForEverySoManyPages) {
    constexpr std::size_t n = kPagesPerWorker;
    const struct {
        std::size_t pages;
        int cap, running, expected;
    } cases[] = {
        {0, 6, 0, 0},     {1, 6, 0, 0},     {n - 1, 6, 0, 0}, {n, 6, 0, 1},         {2 * n - 1, 6, 0, 1},
        {2 * n, 6, 0, 2}, {6 * n, 6, 0, 6}, {60 * n, 6, 0, 6}, {60 * n, 1, 0, 1},   {60 * n, 0, 0, 0},
        {0, 6, 3, 3},     {1, 6, 3, 3},     {5 * n, 6, 3, 5}, {60 * n, 6, 3, 6},    {1, 2, 3, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WorkersForPass(c.pages, c.cap, c.running), c.expected)
            << c.pages << " pages, cap " << c.cap << ", running " << c.running;
    EXPECT_EQ(WorkersForPass(7, 6, 0, 3), 2);
}

// A worker starts with the program's environment, in which glibc's allocator backs the worker's
// heap with huge pages where the system gives them, unless the user's own settings say otherwise.
TEST_F(ReadingWorkersTest, AWorkerGetsTheProgramsEnvironmentWithHugePagesForItsHeap) {
    const struct {
        const char* given;  // GLIBC_TUNABLES; null: not set
        const char* seen;
    } cases[] = {
        {nullptr, "glibc.malloc.hugetlb=1"},
        {"", "glibc.malloc.hugetlb=1"},
        {"glibc.malloc.check=3", "glibc.malloc.check=3:glibc.malloc.hugetlb=1"},
        {"glibc.malloc.hugetlb=0", "glibc.malloc.hugetlb=0"},
    };
    const char* before = std::getenv("GLIBC_TUNABLES");
    const std::string saved = before != nullptr ? before : "";
    const std::string seen = dir.File("seen");
    const std::string worker =
        FakeWorker("printf '%s|%s' \"$GLIBC_TUNABLES\" \"$SV_TEST_MARK\" > '" + seen + "'\nprintf '\\002\\000\\000\\000ok' >&3");
    ::setenv("SV_TEST_MARK", "kept", 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given != nullptr ? c.given : "(none)");
        if (c.given != nullptr) ::setenv("GLIBC_TUNABLES", c.given, 1);
        else ::unsetenv("GLIBC_TUNABLES");
        {
            ReadingWorkerPool pool(worker, 1, "setup", 10000);
            pool.Run({"page"}, NeverStop(), [](std::size_t, const WorkerAnswer& answer) { EXPECT_TRUE(answer.ok); });
        }
        EXPECT_EQ(ReadText(seen), std::string(c.seen) + "|kept");
    }
    ::unsetenv("SV_TEST_MARK");
    if (before != nullptr) ::setenv("GLIBC_TUNABLES", saved.c_str(), 1);
    else ::unsetenv("GLIBC_TUNABLES");
}

TEST(ReadingWorkerCountTest, TheVariableCapsTheWorkers) {
    const struct {
        const char* value;
        int expected;
    } cases[] = {{"1", 1}, {"4", 4}, {"200", 64}};
    for (const auto& c : cases) {
        const WorkersVariable variable(c.value);
        EXPECT_EQ(ReadingWorkerCount(), c.expected) << c.value;
    }
    for (const char* ignored : {"0", "-2", "x", "3x", ""}) {
        const WorkersVariable variable(ignored);
        EXPECT_GE(ReadingWorkerCount(), 1) << ignored;
        EXPECT_EQ(ReadingWorkerCount(), std::clamp(UsableCores(), 1, 64));
    }
}

// Under taskset or in a container the workers follow the cores the program may use, not the machine's.
TEST(ReadingWorkerCountTest, TheCoresAreTheOnesTheProgramMayUse) {
    cpu_set_t before;
    ASSERT_EQ(::sched_getaffinity(0, sizeof before, &before), 0);
    int first = 0;
    while (!CPU_ISSET(first, &before)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
    const int cores = UsableCores();
    ::sched_setaffinity(0, sizeof before, &before);
    EXPECT_EQ(cores, 1);
    EXPECT_EQ(UsableCores(), CPU_COUNT(&before));
}

}  // namespace
}  // namespace sv::test

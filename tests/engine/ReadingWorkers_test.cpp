#include "engine/ReadingWorkerPool.h"
#include "engine/clsProcBarcode.h"
#include "tests/engine/SessionFixture.h"
#include "tests/support/Fixtures.h"

#include <gmock/gmock.h>

#include <sys/stat.h>

#include <cstdlib>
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
};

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

// A worker that ends, or overruns the page time limit, costs its page, which becomes an exception
// naming the cause; the other pages and the session go on.
TEST_F(ReadingWorkersTest, AWorkerThatEndsOrHangsCostsItsPageOnly) {
    const struct {
        const char* script;
        const char* cause;
    } cases[] = {
        {"exit 3", "page reading ended: the reading process ended with exit code 3"},
        {"kill -SEGV $$", "page reading ended: the reading process was ended by signal SIGSEGV"},
        {"sleep 20", "page reading ended: the page took longer than 0.3 s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        SetUp();
        DocumentProject(101, 3);
        MakeInput("a.tif", {"C:ALPHA", "", ""});
        run.gReadingWorkers() = 2;
        run.gReadingWorkerProgram() = FakeWorker(c.script);
        run.gProcBarcode().workerPageTimeLimitMs = 300;
        const XmlDoc doc = RunSession();
        EXPECT_THAT(ExceptionTexts(doc), ::testing::Contains(c.cause));
        EXPECT_EQ(doc->select_nodes("//image/Exception").size(), 3u);
        EXPECT_EQ(doc->select_nodes("//image/Results").size(), 0u);
        EXPECT_THAT(run.gCmdErrors(), ::testing::HasSubstr(c.cause));
    }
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
        EXPECT_EQ(ReadingWorkerCount(), std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 64));
    }
}

}  // namespace
}  // namespace sv::test

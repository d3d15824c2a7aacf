// A session stopped at a step of a small job (after a page is read, after a document is
// written, while its inputs are post-processed) plans the documents of what it read, writes them
// unless the stop came before they were done, in which case the pass is left in its journal for
// the next start to finish, and leaves the rest as it was; the job run again then gives what one
// uninterrupted run gives: every page once, in its own document, at the place the pages report
// names, and no input left. SV_TRIALS raises the rounds of the test of random stops (1 by default).
#include "tests/engine/SessionFixture.h"

#include "engine/clsProcBarcode.h"
#include "sessioncore/RunState.h"
#include "sessioncore/SessionJournal.h"
#include "tests/support/StartLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace sv::test {
namespace {

namespace fs = std::filesystem;

constexpr int kStoppedJobBarcode = 3;

struct StoppedJob {
    const char* name;
    int profile;      // 101 Separate, 102 Separate with continuation, 103 Assemble
    const char* ext;  // of the documents
    std::vector<std::pair<std::string, std::vector<PageSpec>>> inputs;
};

// Documents of several inputs: A1 is continued by c.pdf (Separate), the pages of b.tif before
// its first separator and c.tif continue the documents before them (Separate with
// continuation), X and Y take pages of every input (Assemble).
const StoppedJob kStoppedJobs[] = {
    {"Separate, TIFF documents", 101, ".tif",
     {{"a.tif", {"C:A1", "", "C:A2", ""}}, {"b.tif", {"C:B1", "", ""}}, {"c.pdf", {"C:A1", ""}}}},
    {"Separate, PDF documents", 101, ".pdf",
     {{"a.tif", {"C:A1", "", "C:A2", ""}}, {"b.pdf", {"C:B1", ""}}, {"c.tif", {"C:A1", ""}}}},
    {"Separate with continuation", 102, ".tif",
     {{"a.tif", {"C:A1", "", "C:A2"}}, {"b.tif", {"", "", "C:B1", ""}}, {"c.tif", {"", ""}}}},
    {"Assemble", 103, ".tif",
     {{"a.tif", {"C:X", "C:Y", "C:X"}}, {"b.pdf", {"C:Y", "C:X"}}, {"c.tif", {"C:Z", "C:X"}}}},
};

// Where a session is stopped: after its `count`-th page is read, document is written, input is
// post-processed.
enum class StopAt { Page, Document, Input };

struct StoppedOutcome {
    std::map<std::string, std::vector<std::string>> documents, exceptions;
    std::vector<std::string> reportFaults, inputsLeft;
};

class StoppedSessionTest : public SessionTest {
protected:
    void SetUpJob(const StoppedJob& job) {
        DocumentProject(job.profile, kStoppedJobBarcode);
        Set("Doc\\FileName", out + "|<BcValue1>|" + job.ext);
        Set("Output\\PostProc", "102");  // inputs deleted
        AppendingReport();
        for (const auto& [name, pages] : job.inputs) MakeInput(name, pages);
    }

    StoppedOutcome Now() const {
        StoppedOutcome now;
        now.documents = PagesBelow(out);
        now.documents.erase("Reports/DocumentPagesReport.svd.csv");
        now.exceptions = PagesBelow(exc);
        now.reportFaults = PagesReportFaults(out + "/Reports/DocumentPagesReport.svd.csv");
        now.inputsLeft = FilesIn(in);
        return now;
    }

    // The job run once without a stop, and how many pages, documents and inputs it takes.
    StoppedOutcome RunOnce(const StoppedJob& job, int& pages, int& documents, int& inputs) {
        SetUp();
        SetUpJob(job);
        pages = documents = inputs = 0;
        run.gProcBarcode().onPageMeasured = [&](pugi::xml_node, double) { ++pages; };
        run.gJournalStepHook() = [&](std::string_view step) {
            if (step == "done") ++inputs;
            if (step == "written" && IsDocumentWrite()) ++documents;
        };
        RunSession();
        Unhook();
        return Now();
    }

    // The last write the journal announced is one of an output document.
    bool IsDocumentWrite() const {
        const std::string path = run.Journal()->Writes().back().path;
        return path.rfind(out + "/", 0) == 0 && path.find("/Reports/") == std::string::npos;
    }

    // Runs the job with Stop pressed at the step; then again without.
    void RunStoppedAt(StopAt at, int count) {
        int seen = 0;
        const auto step = [&] {
            if (++seen == count) Stop();
        };
        run.gProcBarcode().onPageMeasured = [&](pugi::xml_node, double) {
            if (at == StopAt::Page) step();
        };
        run.gJournalStepHook() = [&](std::string_view kind) {
            if ((at == StopAt::Document && kind == "written" && IsDocumentWrite()) || (at == StopAt::Input && kind == "done"))
                step();
        };
        RunSession();
        Unhook();
        ASSERT_EQ(seen >= count, true) << "the stop came";
        ExpectReadInputsFinishedAndTheOthersUntouched();
        RunSession();
    }

    // After the stopped session: every page of an input that is gone is in the outputs once, and
    // no page of an input still there is, unless the pass was left to the next start (its
    // journal stays for it, and the next start writes the rest of its documents).
    void ExpectReadInputsFinishedAndTheOthersUntouched() const {
        std::map<std::string, int> written;
        for (const auto* folder : {&out, &exc}) {
            for (const auto& [document, pages] : PagesBelow(*folder)) {
                for (const std::string& page : pages) ++written[page];
            }
        }
        const std::vector<std::string> journals = FilesIn(SessionJournal::Folder());
        const bool left = std::any_of(journals.begin(), journals.end(),
                                      [](const std::string& name) { return fs::path(name).extension() == ".svj"; });
        for (const std::string& name : FilesIn(in)) {
            if (left) break;
            for (const auto& [page, times] : written) EXPECT_NE(page.rfind(name + "#", 0), 0u) << page << " of a kept input";
        }
        for (const std::string& name : FilesIn(processed)) ADD_FAILURE() << name << " moved";
        for (const auto& [page, times] : written) EXPECT_EQ(times, 1) << page;
    }

    void Unhook() {
        run.gProcBarcode().onPageMeasured = nullptr;
        run.gJournalStepHook() = nullptr;
    }
};

void ExpectAsOneRun(const StoppedOutcome& now, const StoppedOutcome& once) {
    EXPECT_EQ(now.documents, once.documents);
    EXPECT_EQ(now.exceptions, once.exceptions);
    EXPECT_EQ(now.reportFaults, std::vector<std::string>{});
    EXPECT_EQ(now.inputsLeft, std::vector<std::string>{});
}

// The steps where a stop matters most: at the end of an input's pages (the next input not read)
// and after the first document; for the first job also after the first input is post-processed.
// The other steps are the random test's.
TEST_F(StoppedSessionTest, AJobStoppedAtItsStepsAndRunAgainWritesWhatOneRunWrites) {
    for (const StoppedJob& job : kStoppedJobs) {
        SCOPED_TRACE(job.name);
        int pages = 0, documents = 0, inputs = 0;
        const StoppedOutcome once = RunOnce(job, pages, documents, inputs);
        ASSERT_EQ(once.reportFaults, std::vector<std::string>{});
        ASSERT_GE(documents, 3);
        const int firstInput = static_cast<int>(job.inputs[0].second.size());
        std::vector<std::tuple<StopAt, int, const char*>> steps{{StopAt::Page, firstInput, "page"},
                                                                {StopAt::Document, 1, "document"}};
        if (&job == &kStoppedJobs[0]) steps.emplace_back(StopAt::Input, 1, "input");
        for (const auto& [at, k, what] : steps) {
            SCOPED_TRACE(std::string("stopped after ") + what + " " + std::to_string(k));
            SetUp();
            SetUpJob(job);
            RunStoppedAt(at, k);
            ExpectAsOneRun(Now(), once);
        }
    }
}

// Random jobs stopped at random steps: how many of the rounds left a page twice, lost it, put it
// into another document or named it wrongly in the pages report.
TEST_F(StoppedSessionTest, RandomStopsThenARerunGiveEachPageOnce) {
    const int rounds = CountFromEnvironment("SV_TRIALS");
    std::mt19937 random(66);
    int wrong = 0;
    for (int round = 0; round < rounds; ++round) {
        const StoppedJob& job = kStoppedJobs[random() % std::size(kStoppedJobs)];
        int pages = 0, documents = 0, inputs = 0;
        const StoppedOutcome once = RunOnce(job, pages, documents, inputs);
        const StopAt at = static_cast<StopAt>(random() % 3);
        const int count = at == StopAt::Page ? pages : at == StopAt::Document ? documents : inputs;
        const int k = 1 + static_cast<int>(random() % static_cast<unsigned>(std::max(1, count - 1)));
        SCOPED_TRACE(std::string(job.name) + ", stopped at step " + std::to_string(static_cast<int>(at)) + " " +
                     std::to_string(k));
        SetUp();
        SetUpJob(job);
        RunStoppedAt(at, k);
        const StoppedOutcome now = Now();
        ExpectAsOneRun(now, once);
        if (now.documents != once.documents || now.exceptions != once.exceptions || !now.reportFaults.empty() ||
            !now.inputsLeft.empty())
            ++wrong;
    }
    if (rounds > 1) std::cout << "rounds with a page twice, lost or misplaced: " << wrong << " of " << rounds << "\n";
}

// A stop while the documents of a pass are written ends it between two writes (the page being
// written into a document at once): the pass's plan and what it wrote stay in its journal, said
// once, every input stays, and the next start writes the rest as one run would have. So does a
// start after one that was stopped while it finished the pass (its session then reads nothing):
// the journal holds what each of them wrote.
TEST_F(StoppedSessionTest, AStopWhileTheDocumentsAreWrittenLeavesTheRestToTheNextStart) {
    const StoppedJob& job = kStoppedJobs[1];  // PDF documents
    int pages = 0, documents = 0, inputs = 0;
    const StoppedOutcome once = RunOnce(job, pages, documents, inputs);
    SetUp();
    SetUpJob(job);
    const auto passLeft = [] {
        const std::vector<std::string> journals = FilesIn(SessionJournal::Folder());
        return std::count_if(journals.begin(), journals.end(),
                             [](const std::string& name) { return fs::path(name).extension() == ".svj"; });
    };
    int announced = 0;
    run.gJournalStepHook() = [&](std::string_view step) {
        if ((step == "created" || step == "replaced" || step == "grown") && IsDocumentWrite() && ++announced == 2)
            Stop();
    };
    const XmlDoc stopped = RunSession();
    Unhook();
    const std::vector<std::string> said = ExceptionTexts(stopped);
    EXPECT_EQ(std::count(said.begin(), said.end(),
                         "The pass was stopped before its documents and input files were all done: the next start of "
                         "the job finishes it from its plan"),
              1)
        << ::testing::PrintToString(said);
    EXPECT_EQ(passLeft(), 1);
    EXPECT_EQ(FilesIn(in).size(), job.inputs.size());
    std::size_t written = 0;
    for (const auto& [document, held] : PagesBelow(out))
        if (document.rfind("Reports/", 0) != 0) written += held.size();
    EXPECT_GT(written, 0u);
    EXPECT_LT(written, static_cast<std::size_t>(pages));

    run.gJournalStepHook() = [&](std::string_view step) {
        if (step == "written") Stop();
    };
    const XmlDoc stoppedAgain = RunSession();
    Unhook();
    EXPECT_EQ(passLeft(), 1);
    EXPECT_EQ(stoppedAgain->select_nodes("//file").size(), 0u) << "the stopped start's session read nothing";

    RunSession();
    EXPECT_EQ(passLeft(), 0);
    ExpectAsOneRun(Now(), once);
}

}  // namespace
}  // namespace sv::test

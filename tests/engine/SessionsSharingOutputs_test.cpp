// Sessions of several programs writing into the same output folders and documents: every file a
// pass writes is written while its folder is held against other programs, and nothing is made
// beside a document before the journal knows of its write; a program killed at a step of its pass,
// while another one appended to the same TIFF or PDF documents and pages report, leaves each page
// once after its rerun, where both programs' report rows name it. SV_KILL_ROUNDS raises the
// rounds of the tests that kill at random steps (1 by default) and makes the test of chosen steps
// kill at every step.
#include "tests/engine/SessionFixture.h"

#include "foundation/ReplacingFile.h"
#include "foundation/UtilFileSystem.h"
#include "platform/vexilon/codecs/FolderWriteLock.h"
#include "platform/vexilon/codecs/PageLoader.h"
#include "reports/SvReports.h"
#include "sessioncore/JournalUndo.h"
#include "sessioncore/RunState.h"
#include "sessioncore/SessionJournal.h"
#include "tests/support/StartLine.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <random>
#include <set>
#include <string>
#include <unistd.h>

namespace sv::test {
namespace {

namespace fs = std::filesystem;

constexpr int kSharedSeparate = 101, kSharedCode128 = 3;
constexpr const char* kSharedDelete = "102";  // inputs deleted

// Whether another program can take the folder of the file now (it waits for nothing).
bool FolderFreeForAnotherProgram(const std::string& file) {
    const pid_t child = ::fork();
    if (child == 0) {
        try {
            const vx::FolderWriteLock other(file, std::chrono::milliseconds(0));
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    return ExitCodeOf(child) == 0;
}

class SessionsSharingOutputsTest : public SessionTest {
protected:
    // Documents DOC1 (2 pages) and DOC2 (1 page) written by an earlier session; this program's
    // input a.tif adds 2 pages to DOC1 and starts DOC3, b.tif adds a page to DOC2, and is deleted
    // once in its documents; the other program's c.tif adds 2 pages to each of DOC1 and DOC2.
    // Every session appends its rows to one output pages report.
    void SetUpJob(const std::string& ext = ".tif") {
        DocumentProject(kSharedSeparate, kSharedCode128);
        Set("Doc\\FileName", out + "|<BcValue1>|" + ext);
        Set("Output\\PostProc", kSharedDelete);
        AppendingReport();
        documentExt = ext;
        MakeInput("old.tif", {"C:DOC1", "", "C:DOC2"});
        RunSession();
        ASSERT_EQ(vx::PageCount(out + "/DOC1" + ext), 2);
        MakeInput("a.tif", {"C:DOC1", "", "C:DOC3"});
        MakeInput("b.tif", {"C:DOC2"});
        // The other program's input, its data folder its own (another station or user).
        const std::string mine = in;
        in = otherIn = dir.Folder("other-in" + std::to_string(++others));
        MakeInput("c.tif", {"C:DOC1", "", "C:DOC2", ""});
        in = mine;
        otherData = dir.Folder("other-data" + std::to_string(others));
    }

    // Runs this program's job in a child process that ends (as a kill ends it) at its
    // `skip`-th journal step after the one of kind `from`; starts at once, or from `start`.
    pid_t StartKilled(const std::string& from, int skip, StartLine* start = nullptr) {
        const pid_t child = ::fork();
        if (child == 0) {
            if (start) start->Wait();
            bool seen = false;
            int after = 0;
            run.gJournalStepHook() = [&](std::string_view step) {
                if (!seen && step == from) seen = true;
                else if (seen) ++after;
                if (seen && after == skip) ::_exit(0);
            };
            RunSession();
            ::_exit(3);  // ran to its end
        }
        return child;
    }

    // Runs this program's job in a child process that ends (as a kill ends it) at the k-th step
    // of its journal.
    pid_t StartKilledAt(int k, StartLine* start = nullptr) {
        const pid_t child = ::fork();
        if (child == 0) {
            if (start) start->Wait();
            int steps = 0;
            run.gJournalStepHook() = [&](std::string_view) {
                if (++steps == k) ::_exit(0);
            };
            RunSession();
            ::_exit(3);
        }
        return child;
    }

    // The journal steps of this program's job run alone.
    std::vector<std::string> StepsOfTheJob(const std::string& ext) {
        SetUp();
        SetUpJob(ext);
        std::vector<std::string> steps;
        run.gJournalStepHook() = [&](std::string_view step) { steps.emplace_back(step); };
        RunSession();
        run.gJournalStepHook() = nullptr;
        return steps;
    }

    // Runs the other program's job (its input folder and data folder) in a child process.
    pid_t StartOther(StartLine* start = nullptr) {
        const pid_t child = ::fork();
        if (child == 0) {
            if (start) start->Wait();
            ::setenv("XDG_DATA_HOME", otherData.c_str(), 1);
            Set("Input\\Source", otherIn);
            const XmlDoc doc = RunSession();
            ::_exit(ExceptionTexts(doc).empty() ? 0 : 2);
        }
        return child;
    }

    // Each page once: DOC1 the earlier 2 and 2 of each program, DOC2 the earlier 1, 1 of this
    // program and 2 of the other, DOC3 this program's 1, each program's pages together; and the
    // rows of the pages report name each page where it is. The inputs are gone.
    bool EachPageOnce() {
        auto documents = PagesBelow(out);
        documents.erase("Reports/DocumentPagesReport.svd.csv");
        const auto together = [](std::vector<std::string> pages, const std::vector<std::string>& first,
                                 const std::vector<std::string>& mine, const std::vector<std::string>& theirs) {
            std::vector<std::string> mineFirst = first, theirsFirst = first;
            mineFirst.insert(mineFirst.end(), mine.begin(), mine.end());
            mineFirst.insert(mineFirst.end(), theirs.begin(), theirs.end());
            theirsFirst.insert(theirsFirst.end(), theirs.begin(), theirs.end());
            theirsFirst.insert(theirsFirst.end(), mine.begin(), mine.end());
            return pages == mineFirst || pages == theirsFirst;
        };
        const std::string& ext = documentExt;
        const bool doc1 = together(documents["DOC1" + ext], {"old.tif#1", "old.tif#2"}, {"a.tif#1", "a.tif#2"},
                                   {"c.tif#1", "c.tif#2"});
        const bool doc2 = together(documents["DOC2" + ext], {"old.tif#3"}, {"b.tif#1"}, {"c.tif#3", "c.tif#4"});
        const bool doc3 = documents["DOC3" + ext] == std::vector<std::string>{"a.tif#3"};
        EXPECT_TRUE(doc1 && doc2 && doc3) << ::testing::PrintToString(documents);
        EXPECT_EQ(documents.size(), 3u) << ::testing::PrintToString(documents);
        const std::vector<std::string> faults = PagesReportFaults(out + "/Reports/DocumentPagesReport.svd.csv");
        EXPECT_EQ(faults, std::vector<std::string>{});
        EXPECT_FALSE(fs::exists(in + "/a.tif"));
        EXPECT_FALSE(fs::exists(in + "/b.tif"));
        return doc1 && doc2 && doc3 && documents.size() == 3 && faults.empty() && !fs::exists(in + "/a.tif") &&
               !fs::exists(in + "/b.tif");
    }

    std::string otherIn, otherData, documentExt = ".tif";
    int others = 0;
};

// Every file a pass writes (documents, exception documents, input exception copies and their
// reports, reports, the stored session and the -r results file) is announced to the journal
// while its folder is held: another program cannot write into the folder at that moment, and
// nothing stands beside the file yet that the journal does not know of.
TEST_F(SessionsSharingOutputsTest, EveryWriteIsAnnouncedWhileItsFolderIsHeldAndBeforeAnythingBesideIt) {
    DocumentProject(kSharedSeparate, kSharedCode128);
    AppendingReport("$RLOG", "Logs");
    const std::string resultsFile = out + "/results.xml";
    run.gSessionHooks().resultFileOption = [&] { return resultsFile; };
    MakeInput("a.tif", {"", "C:NEW1", ""});
    WriteText(in + "/bad.tif", "not a TIFF file");  // an input exception, copied with its report
    std::set<std::string> written;
    std::vector<std::string> faults;
    run.gJournalStepHook() = [&](std::string_view step) {
        if (step != "created" && step != "replaced" && step != "grown") return;
        const std::string path = run.Journal()->Writes().back().path;
        written.insert(fs::path(path).filename().string());
        if (FolderFreeForAnotherProgram(path)) faults.push_back("folder free at the write of " + path);
        if (!LeftReplacingTemps(path).empty()) faults.push_back("a temporary file before the write of " + path);
    };
    RunSession();
    run.gJournalStepHook() = nullptr;
    EXPECT_EQ(faults, std::vector<std::string>{});
    for (const char* name : {"NEW1.tif", "a.P1-1.tif", "bad.tif", "bad.tif.txt", "$Session.svr.xml", "results.xml"})
        EXPECT_EQ(written.count(name), 1u) << name;
}

// Every write of a step of the plan (documents and exception documents, report outputs, session
// logs, barcode value files, input files copied whole as documents, the copies of moved inputs)
// records how it will leave its file before its last step: a new or replaced file is not renamed
// yet when the journal notes it, the new content waiting beside it, so that a repair tells a write
// that took effect from one that did not, whatever another program wrote after the pass ended.
TEST_F(SessionsSharingOutputsTest, EveryStepWriteIsRecordedBeforeItsLastStep) {
    for (const int profile : {kSharedSeparate, 100}) {
        SCOPED_TRACE(profile == 100 ? "Rename" : "Separate");
        SetUp();
        DocumentProject(profile, kSharedCode128);
        SvReports reports;
        reports.NewReport("$RDOC", "Pages");
        reports.NewReport("$RLOG", "Logs");
        reports.NewReport("$RBCV", "Values");
        Set("Reports\\Reports1", reports.reportsText);
        Set("Reports\\Selected", reports.selectedText);
        MakeInput("a.tif", {"C:NEW1", "", "C:NEW2"});
        std::set<std::string> recorded;
        std::vector<std::string> faults;
        run.gJournalStepHook() = [&](std::string_view step) {
            if (step != "written") return;
            const JournalWrite& write = run.Journal()->Writes().back();
            if (write.unit.empty() || write.kind == JournalWrite::Kind::Grown) return;
            recorded.insert(write.unit.substr(0, write.unit.find(' ')));
            const std::string now = FileIdentity(write.path);
            if (now.substr(0, now.rfind(':')) == write.after.substr(0, write.after.rfind(':')))
                faults.push_back("renamed before the record: " + write.path);
        };
        RunSession();
        run.gJournalStepHook() = nullptr;
        EXPECT_EQ(faults, std::vector<std::string>{});
        EXPECT_EQ(recorded, (std::set<std::string>{"document", "input", "report"}));
    }
}

// A program killed once its documents and reports were written and before its commit, while
// another program appended to the same documents: its rerun finishes the pass, so each page is in
// the documents once and its inputs are post-processed; the repair says what it did, and the
// stored session of the pass lists its documents.
TEST_F(SessionsSharingOutputsTest, APassKilledBeforeItsCommitWhileAnotherProgramAppendedIsFinished) {
    SetUpJob();
    ASSERT_EQ(ExitCodeOf(StartKilled("stored", 0)), 0);
    ASSERT_EQ(ExitCodeOf(StartOther()), 0);
    const XmlDoc rerun = RunSession();
    EXPECT_TRUE(EachPageOnce());
    const std::vector<std::string> said = ExceptionTexts(rerun);
    ASSERT_EQ(said.size(), 1u) << ::testing::PrintToString(said);
    EXPECT_NE(said[0].find("the pass is finished from its plan (0 documents written now, 0 input files moved, 2 input "
                           "files deleted)"),
              std::string::npos)
        << said[0];
    bool listed = false;
    for (const auto& entry : fs::directory_iterator(GetSessionsFolder())) {
        const std::string text = ReadText(entry.path().string());
        listed = listed || (text.find("DOC3.tif") != std::string::npos && text.find("a.tif") != std::string::npos);
    }
    EXPECT_TRUE(listed);
}

// A program killed in its documents phase, after a document it grew was written, while another
// program appended to that document: nothing the pass wrote moves (its pages stay before the
// other program's), the rest of its documents is written, and the report rows of both programs
// name the pages that are there.
TEST_F(SessionsSharingOutputsTest, APassKilledInItsDocumentsKeepsItsPagesWhereTheyAreInADocumentAnotherProgramGrew) {
    SetUpJob();
    // Killed at the record of the next document, DOC1's pages written and linked in.
    ASSERT_EQ(ExitCodeOf(StartKilled("grown", 2)), 0);
    ASSERT_EQ(ExitCodeOf(StartOther()), 0);
    const auto doc1 = PagesBelow(out)["DOC1.tif"];
    ASSERT_EQ(doc1, (std::vector<std::string>{"old.tif#1", "old.tif#2", "a.tif#1", "a.tif#2", "c.tif#1", "c.tif#2"}));
    const XmlDoc rerun = RunSession();
    EXPECT_TRUE(EachPageOnce());
    EXPECT_EQ(PagesBelow(out)["DOC1.tif"], doc1);
    const std::vector<std::string> said = ExceptionTexts(rerun);
    ASSERT_EQ(said.size(), 1u) << ::testing::PrintToString(said);
    EXPECT_NE(said[0].find("the pass is finished from its plan (2 documents written now"), std::string::npos) << said[0];
}

// This program killed at a step of its pass, the other program run before it runs again: for TIFF
// and PDF documents, each page is once in its document, and each row of the pages report, the
// other program's too, names the page that is there. The steps: the end of its first document's
// write, the announcement of its second, once its reports are written; with SV_KILL_ROUNDS above
// 1, every step (its documents, reports, commit and post-processing).
TEST_F(SessionsSharingOutputsTest, OneProgramKilledAtAStepAndTheOtherWritingBeforeItsRerunGiveEachPageOnce) {
    const bool everyStep = CountFromEnvironment("SV_KILL_ROUNDS") > 1;
    for (const char* ext : {".tif", ".pdf"}) {
        SCOPED_TRACE(ext);
        const std::vector<std::string> steps = StepsOfTheJob(ext);
        std::vector<int> chosen;
        const auto first = [&steps](const char* kind) {
            return static_cast<int>(std::find(steps.begin(), steps.end(), kind) - steps.begin()) + 1;
        };
        if (everyStep) {
            for (int k = 1; k <= static_cast<int>(steps.size()); ++k) chosen.push_back(k);
        } else {
            chosen = {first("written"), first("written") + 1, first("stored")};
        }
        int wrong = 0;
        for (const int k : chosen) {
            SCOPED_TRACE("killed at step " + std::to_string(k) + ": " + steps[k - 1]);
            SetUp();
            SetUpJob(ext);
            ASSERT_EQ(ExitCodeOf(StartKilledAt(k)), 0);
            ASSERT_EQ(ExitCodeOf(StartOther()), 0);
            RunSession();
            if (!EachPageOnce()) ++wrong;
        }
        if (everyStep) std::cout << ext << ": steps with a page twice, lost or misnamed: " << wrong << " of " << chosen.size() << "\n";
    }
}

// The two programs started together, this one killed at a random step of its pass; then run
// again.
TEST_F(SessionsSharingOutputsTest, TwoProgramsAtOnceOneKilledAtARandomStepGiveEachPageOnce) {
    const int rounds = CountFromEnvironment("SV_KILL_ROUNDS");
    std::mt19937 random(60);
    int wrong = 0;
    const std::vector<std::string> steps[] = {StepsOfTheJob(".tif"), StepsOfTheJob(".pdf")};
    for (int round = 0; round < rounds; ++round) {
        const int format = static_cast<int>(random() % 2);
        const int k = 1 + static_cast<int>(random() % steps[format].size());
        SCOPED_TRACE("round " + std::to_string(round + 1) + (format ? ", PDF" : ", TIFF") + ", killed at step " +
                     std::to_string(k) + ": " + steps[format][k - 1]);
        SetUp();
        SetUpJob(format ? ".pdf" : ".tif");
        StartLine start;
        const pid_t killed = StartKilledAt(k, &start);
        const pid_t other = StartOther(&start);
        start.Go();
        const int killedExit = ExitCodeOf(killed);
        EXPECT_TRUE(killedExit == 0 || killedExit == 3) << killedExit;
        EXPECT_EQ(ExitCodeOf(other), 0);
        RunSession();
        if (!EachPageOnce()) ++wrong;
    }
    if (rounds > 1) std::cout << "rounds with a page twice, lost or misnamed: " << wrong << " of " << rounds << "\n";
}

}  // namespace
}  // namespace sv::test

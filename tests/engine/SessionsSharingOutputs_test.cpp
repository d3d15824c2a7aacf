// Sessions of several programs writing into the same output folders and documents: every file a
// pass writes is written while its folder is held against other programs, and nothing is made
// beside a document before the journal knows of its write; a program killed once its documents
// were written, while another one appended to the same documents, leaves each page once after
// its rerun. SV_KILL_ROUNDS raises the rounds of the test that runs both programs at once (1 by
// default).
#include "tests/engine/SessionFixture.h"

#include "foundation/ReplacingFile.h"
#include "foundation/UtilFileSystem.h"
#include "platform/vexilon/codecs/FolderWriteLock.h"
#include "platform/vexilon/codecs/PageLoader.h"
#include "reports/SvReports.h"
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
    // once in its documents.
    void SetUpJob() {
        DocumentProject(kSharedSeparate, kSharedCode128);
        Set("Output\\PostProc", kSharedDelete);
        MakeInput("old.tif", {"C:DOC1", "", "C:DOC2"});
        RunSession();
        ASSERT_EQ(vx::PageCount(out + "/DOC1.tif"), 2);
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
    // program and 2 of the other, DOC3 this program's 1.
    bool EachPageOnce() {
        const int doc1 = vx::PageCount(out + "/DOC1.tif"), doc2 = vx::PageCount(out + "/DOC2.tif"),
                  doc3 = vx::PageCount(out + "/DOC3.tif");
        EXPECT_EQ(doc1, 6);
        EXPECT_EQ(doc2, 4);
        EXPECT_EQ(doc3, 1);
        EXPECT_FALSE(fs::exists(in + "/a.tif"));
        EXPECT_FALSE(fs::exists(in + "/b.tif"));
        return doc1 == 6 && doc2 == 4 && doc3 == 1;
    }

    std::string otherIn, otherData;
    int others = 0;
};

// Every file a pass writes (documents, exception documents, input exception copies and their
// reports, reports, the stored session and the -r results file) is announced to the journal
// while its folder is held: another program cannot write into the folder at that moment, and
// nothing stands beside the file yet that the journal does not know of.
TEST_F(SessionsSharingOutputsTest, EveryWriteIsAnnouncedWhileItsFolderIsHeldAndBeforeAnythingBesideIt) {
    DocumentProject(kSharedSeparate, kSharedCode128);
    SvReports reports;
    reports.NewReport("$RLOG", "Logs");
    const std::string overwrite = "<IfExists dscr=\"Overwrite\">101</IfExists>";
    const std::size_t at = reports.reportsText.find(overwrite);
    ASSERT_NE(at, std::string::npos) << reports.reportsText;
    reports.reportsText.replace(at, overwrite.size(), "<IfExists>102</IfExists>");  // Append
    Set("Reports\\Reports1", reports.reportsText);
    Set("Reports\\Selected", reports.selectedText);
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

// A program killed once its documents were written and before its commit, while another program
// appended to the same documents: its rerun finishes the pass instead of undoing it, so each
// page is in the documents once and its inputs are post-processed; the repair says what it did.
TEST_F(SessionsSharingOutputsTest, APassKilledAfterItsDocumentsWhileAnotherProgramAppendedIsFinished) {
    for (const char* killedAt : {"documents", "stored"}) {
        SCOPED_TRACE(std::string("killed at ") + killedAt);
        SetUp();
        SetUpJob();
        ASSERT_EQ(ExitCodeOf(StartKilled(killedAt, 0)), 0);
        ASSERT_EQ(ExitCodeOf(StartOther()), 0);
        const XmlDoc rerun = RunSession();
        EXPECT_TRUE(EachPageOnce());
        const std::vector<std::string> said = ExceptionTexts(rerun);
        ASSERT_FALSE(said.empty());
        EXPECT_NE(said[0].find("is finished instead of undone"), std::string::npos) << said[0];
        EXPECT_NE(said[0].find("its results stored"), std::string::npos) << said[0];
        EXPECT_NE(said[0].find("2 input files deleted"), std::string::npos) << said[0];
        // The stored session of the killed pass lists its documents.
        bool listed = false;
        for (const auto& entry : fs::directory_iterator(GetSessionsFolder())) {
            const std::string text = ReadText(entry.path().string());
            listed = listed || (text.find("DOC3.tif") != std::string::npos && text.find("a.tif") != std::string::npos);
        }
        EXPECT_TRUE(listed);
    }
}

// A program killed in its documents phase, after a document it grew was written, while another
// program appended to that document: the repair takes the pass's pages out of it (the other
// program's stay), and the rerun writes them once.
TEST_F(SessionsSharingOutputsTest, APassKilledInItsDocumentsHasItsPagesTakenOutOfADocumentAnotherProgramGrew) {
    SetUpJob();
    // Killed at the record of the next document, DOC1's pages written and linked in.
    ASSERT_EQ(ExitCodeOf(StartKilled("grown", 2)), 0);
    ASSERT_EQ(ExitCodeOf(StartOther()), 0);
    const XmlDoc rerun = RunSession();
    EXPECT_TRUE(EachPageOnce());
    const std::vector<std::string> said = ExceptionTexts(rerun);
    ASSERT_GE(said.size(), 2u);
    EXPECT_NE(said[0].find("1 file that another program wrote since with the pass's pages taken out"), std::string::npos)
        << said[0];
    EXPECT_NE(said[1].find("DOC1.tif was written again after the pass wrote it: the pass's 2 pages are taken out"),
              std::string::npos)
        << said[1];
}

// The two programs started together, this one killed at a step of its own between the end of
// its documents and its commit; then run again.
TEST_F(SessionsSharingOutputsTest, TwoProgramsAtOnceOneKilledBeforeItsCommitGiveEachPageOnce) {
    const int rounds = CountFromEnvironment("SV_KILL_ROUNDS");
    std::mt19937 random(60);
    int twice = 0;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round + 1));
        SetUp();
        SetUpJob();
        StartLine start;
        const int skip = std::uniform_int_distribution<int>(0, 6)(random);
        const pid_t killed = StartKilled("documents", skip, &start);
        const pid_t other = StartOther(&start);
        start.Go();
        const int killedExit = ExitCodeOf(killed);
        EXPECT_TRUE(killedExit == 0 || killedExit == 3) << killedExit;
        EXPECT_EQ(ExitCodeOf(other), 0);
        RunSession();
        if (!EachPageOnce()) ++twice;
    }
    if (rounds > 1) std::cout << "rounds with pages twice or lost: " << twice << " of " << rounds << "\n";
}

}  // namespace
}  // namespace sv::test

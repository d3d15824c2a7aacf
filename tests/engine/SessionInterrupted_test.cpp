// A session killed at each step of its journal (a child process that ends at once, as kill -9
// ends it), then run again: the outputs, and a report the sessions append to, are those of one
// uninterrupted run, byte for byte, and no input is lost, for TIFF and PDF documents appended to,
// with delete and with move post-processing (into a folder of the same disk, and of another, where
// the inputs are copied); the same when the repair is killed in its turn. A
// pass is finished from its plan; what it wrote before its plan is undone. A running session's
// journal and claim are never touched by another start.
#include "tests/engine/SessionFixture.h"

#include "engine/SessionIdClaim.h"
#include "engine/SessionRepair.h"
#include "sessioncore/DataFolders.h"
#include "sessioncore/RunState.h"
#include "sessioncore/SessionJournal.h"
#include "foundation/UtilFileSystem.h"
#include "foundation/UtilMd5.h"
#include "tests/support/StartLine.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace sv::test {
namespace {

namespace fs = std::filesystem;

constexpr int kJobProfile = 101, kJobBarcode = 3;  // Separate, Code 128
constexpr int kMove = 101, kDelete = 102;

// Every file below the folder, by its path inside it, with the digest of its bytes.
std::map<std::string, std::string> FilesBelow(const std::string& folder) {
    std::map<std::string, std::string> files;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error); it != fs::recursive_directory_iterator(); ++it) {
        if (it->is_regular_file()) files[fs::relative(it->path(), folder).string()] = Md5OfString(ReadText(it->path().string()));
    }
    return files;
}

std::vector<std::string> FileNamesOf(const std::map<std::string, std::string>& tree) {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : tree) names.push_back(name);
    return names;
}

class InterruptedSessionTest : public SessionTest {
protected:
    // The job: documents DOC1 and DOC2 exist (written by an earlier session); the new input
    // appends a page to each and starts DOC3.
    void SetUpJob(const std::string& ext, int postProc) {
        DocumentProject(kJobProfile, kJobBarcode);
        Set("Doc\\FileName", out + "|<BcValue1>|" + ext);
        AppendingReport();
        Set("Output\\PostProc", std::to_string(kDelete));
        MakeInput("old.tif", {"C:DOC1", "", "C:DOC2"});
        RunSession();
        ASSERT_TRUE(fs::exists(out + "/DOC1" + ext));
        ASSERT_TRUE(fs::exists(out + "/DOC2" + ext));
        Set("Output\\PostProc", std::to_string(postProc));
        MakeInput("a.tif", {"C:DOC1", "", "C:DOC3"});
        MakeInput("b.pdf", {"C:DOC2"});
        snapshot = dir.Folder("snapshot" + std::to_string(++snapshots));
        fs::copy(root, snapshot, fs::copy_options::recursive);
    }

    void Restore() {
        fs::remove_all(root);
        fs::copy(snapshot, root, fs::copy_options::recursive);
        if (processed.rfind(root, 0) != 0) fs::remove_all(processed);
    }

    // Runs the job in a child process that ends at the `stopAt`-th step of its journal;
    // returns whether it ended there.
    bool RunKilledAt(int stopAt) {
        const pid_t child = ::fork();
        if (child == 0) {
            int steps = 0;
            run.gJournalStepHook() = [&](std::string_view) {
                if (++steps == stopAt) ::_exit(0);
            };
            RunSession();
            ::_exit(3);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    // Runs the job once, uninterrupted, and gives the number of the first journal step after its
    // results were stored (the last one at which the pass is still undone).
    int FirstStepAfterTheResultsAreStored() { return StepNumber(StepsOfOneRun(), "stored"); }

    // The journal steps of the job run once, uninterrupted.
    std::vector<std::string> StepsOfOneRun() {
        std::vector<std::string> steps;
        run.gJournalStepHook() = [&](std::string_view step) { steps.emplace_back(step); };
        RunSession();
        run.gJournalStepHook() = nullptr;
        return steps;
    }
    // The 1-based number of the first step of that kind.
    static int StepNumber(const std::vector<std::string>& steps, const std::string& kind) {
        const auto found = std::find(steps.begin(), steps.end(), kind);
        EXPECT_NE(found, steps.end()) << kind;
        return static_cast<int>(found - steps.begin()) + 1;
    }

    std::string snapshot;
    int snapshots = 0;
};

struct JobCase {
    const char* name;
    const char* ext;
    int postProc;
    bool anotherDisk = false;  // the processed folder is on a memory file system (/dev/shm)
};

TEST_F(InterruptedSessionTest, AJobKilledAtEachStepAndRunAgainWritesWhatOneRunWrites) {
    const JobCase cases[] = {
        {"TIFF documents, inputs deleted", ".tif", kDelete},
        {"TIFF documents, inputs moved", ".tif", kMove},
        {"PDF documents, inputs deleted", ".pdf", kDelete},
        {"PDF documents, inputs moved", ".pdf", kMove},
        {"TIFF documents, inputs moved to another disk", ".tif", kMove, true},
    };
    std::string memory = "/dev/shm/sv-moved-XXXXXX";
    if (::mkdtemp(memory.data()) == nullptr) memory.clear();
    for (const JobCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.anotherDisk && memory.empty()) continue;
        SetUp();
        if (c.anotherDisk) {
            processed = memory + "/processed";
            Set("Output\\PostProcFolder", processed);
        }
        SetUpJob(c.ext, c.postProc);

        // One run without interruption, its steps counted, and where its inputs' copies begin.
        std::vector<std::string> steps;
        std::size_t firstCopy = 0;
        run.gJournalStepHook() = [&](std::string_view step) {
            steps.emplace_back(step);
            const bool copy = step == "created" && run.Journal()->Writes().back().unit.rfind("input ", 0) == 0;
            if (firstCopy == 0 && copy) firstCopy = steps.size();
        };
        const XmlDoc once = RunSession();
        run.gJournalStepHook() = nullptr;
        EXPECT_EQ(ExceptionTexts(once), std::vector<std::string>{});
        const auto outputs = FilesBelow(out), moved = FilesBelow(processed), inputs = FilesBelow(in);
        ASSERT_EQ(FileNamesOf(outputs), (std::vector<std::string>{std::string("DOC1") + c.ext, std::string("DOC2") + c.ext,
                                                             std::string("DOC3") + c.ext,
                                                             "Reports/DocumentPagesReport.svd.csv"}));
        EXPECT_EQ(FileNamesOf(inputs), std::vector<std::string>{});
        EXPECT_EQ(FileNamesOf(moved).size(), c.postProc == kMove ? 2u : 0u);
        ASSERT_GE(steps.size(), 5u);

        // What a pass writes before it places its inputs' copies does not depend on what
        // post-processing does with them: the jobs that move their inputs are killed from the
        // first copy on.
        if (c.postProc == kMove) ASSERT_GT(firstCopy, 0u);
        for (std::size_t k = c.postProc == kMove ? firstCopy : 1; k <= steps.size(); ++k) {
            SCOPED_TRACE("killed at step " + std::to_string(k) + ": " + steps[k - 1]);
            Restore();
            ASSERT_TRUE(RunKilledAt(static_cast<int>(k)));
            const XmlDoc again = RunSession();
            EXPECT_EQ(FilesBelow(out), outputs);
            EXPECT_EQ(FilesBelow(processed), moved);
            EXPECT_EQ(FileNamesOf(FilesBelow(in)), std::vector<std::string>{});
            const std::vector<std::string> said = ExceptionTexts(again);
            ASSERT_EQ(said.size(), 1u) << "the repair is said, and nothing else goes wrong";
            const bool committed = std::find(steps.begin(), steps.begin() + static_cast<long>(k), "commit") !=
                                   steps.begin() + static_cast<long>(k);
            EXPECT_NE(said[0].find(committed ? "post-processing is finished" : "is finished from its plan"),
                      std::string::npos)
                << said[0];
            EXPECT_NE(run.gCmdErrors().find(said[0]), std::string::npos) << "the error file says it too";
        }
    }
    if (!memory.empty()) fs::remove_all(memory);
}

// An input written again as the reports are written: the pass takes its pages back out of the
// documents and writes its reports again. Killed at each step from there on and run again, each
// page is in the documents once, the report names each once, and no input is left.
TEST_F(InterruptedSessionTest, APassKilledAsItTakesBackAnInputWrittenAgainEndsWithEachPageOnce) {
    for (const int postProc : {kDelete, kMove}) {
        SCOPED_TRACE(postProc == kMove ? "inputs moved" : "inputs deleted");
        SetUp();
        SetUpJob(".tif", postProc);
        const std::string a = in + "/a.tif", report = out + "/Reports/DocumentPagesReport.svd.csv";
        bool grown = false;
        const auto growAtTheReport = [&](std::string_view step) {
            const bool reportWrite = (step == "created" || step == "replaced") &&
                                     run.Journal()->Writes().back().unit.rfind("report ", 0) == 0;
            if (grown || !reportWrite) return false;
            grown = true;
            std::ofstream(a, std::ios::app | std::ios::binary) << "0123456789";
            fs::last_write_time(a, fs::last_write_time(a) + std::chrono::seconds(1));
            return true;
        };
        std::vector<std::string> steps;
        std::size_t grownAt = 0;
        run.gJournalStepHook() = [&](std::string_view step) {
            steps.emplace_back(step);
            if (growAtTheReport(step)) grownAt = steps.size();
        };
        RunSession();
        run.gJournalStepHook() = nullptr;
        ASSERT_GT(grownAt, 0u);
        EXPECT_TRUE(fs::exists(a));
        RunSession();
        const auto pages = PagesBelow(out);
        ASSERT_EQ(pages.size(), 3u);
        EXPECT_EQ(PagesReportFaults(report), std::vector<std::string>{});
        for (std::size_t k = grownAt + 1; k <= steps.size(); ++k) {
            SCOPED_TRACE("killed at step " + std::to_string(k) + ": " + steps[k - 1]);
            Restore();
            grown = false;
            const pid_t child = ::fork();
            if (child == 0) {
                std::size_t n = 0;
                run.gJournalStepHook() = [&](std::string_view step) {
                    growAtTheReport(step);
                    if (++n == k) ::_exit(0);
                };
                RunSession();
                ::_exit(3);
            }
            int status = 0;
            ::waitpid(child, &status, 0);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            RunSession();
            if (fs::exists(a)) RunSession();
            EXPECT_EQ(PagesBelow(out), pages);
            EXPECT_EQ(PagesReportFaults(report), std::vector<std::string>{});
            EXPECT_EQ(FileNamesOf(FilesBelow(in)), std::vector<std::string>{});
        }
    }
}

// What a start repairs before the rerun: a pass killed at a step from its plan to its commit is
// finished, its outputs those of one run and its inputs post-processed, once; nothing of a live
// session is touched.
TEST_F(InterruptedSessionTest, ARepairFinishesAPassFromItsPlanOnce) {
    SetUpJob(".tif", kDelete);
    const std::vector<std::string> steps = StepsOfOneRun();
    const auto once = FilesBelow(out);
    const int commit = StepNumber(steps, "commit");
    for (int k = StepNumber(steps, "plan"); k < commit; ++k) {
        SCOPED_TRACE("killed at step " + std::to_string(k) + ": " + steps[k - 1]);
        Restore();
        ASSERT_TRUE(RunKilledAt(k));
        const std::vector<std::string> said = RepairInterruptedSessions(SessionJournal::Folder(), GetSessionsFolder());
        ASSERT_EQ(said.size(), 1u) << ::testing::PrintToString(said);
        EXPECT_NE(said[0].find("the pass is finished from its plan"), std::string::npos) << said[0];
        EXPECT_NE(said[0].find("2 input files deleted"), std::string::npos) << said[0];
        EXPECT_EQ(FilesBelow(out), once);
        EXPECT_EQ(FileNamesOf(FilesBelow(in)), std::vector<std::string>{});
        EXPECT_EQ(RepairInterruptedSessions(SessionJournal::Folder(), GetSessionsFolder()),
                  std::vector<std::string>{}) << "repaired once";
    }
}

// A repair killed at each of its own steps is finished by the next start: the outputs are those
// of one run. SV_TRIALS > 1 kills the pass at each of its steps before the commit, else at the
// second document's and at its reports'.
TEST_F(InterruptedSessionTest, ARepairKilledPartWayIsFinishedByTheNextStart) {
    SetUpJob(".tif", kDelete);
    const std::vector<std::string> steps = StepsOfOneRun();
    const auto once = FilesBelow(out);
    const int commit = StepNumber(steps, "commit");
    const bool everyStep = CountFromEnvironment("SV_TRIALS") > 1;
    int pairs = 0, wrong = 0;
    for (int k = StepNumber(steps, "plan"); k < commit; ++k) {
        if (!everyStep && k != StepNumber(steps, "grown") + 2 && k != StepNumber(steps, "stored") - 2) continue;
        // The steps of the start that repairs the pass (its own pass's steps follow).
        Restore();
        ASSERT_TRUE(RunKilledAt(k));
        std::vector<std::string> repairSteps;
        run.gJournalStepHook() = [&](std::string_view step) { repairSteps.emplace_back(step); };
        RepairInterruptedSessions(SessionJournal::Folder(), GetSessionsFolder(), run.gJournalStepHook());
        run.gJournalStepHook() = nullptr;
        for (int j = 1; j <= static_cast<int>(repairSteps.size()); ++j) {
            SCOPED_TRACE("killed at step " + std::to_string(k) + ": " + steps[k - 1] + ", its repair at step " +
                         std::to_string(j) + ": " + repairSteps[j - 1]);
            Restore();
            ASSERT_TRUE(RunKilledAt(k));
            ASSERT_TRUE(RunKilledAt(j));
            RunSession();
            EXPECT_EQ(FilesBelow(out), once);
            EXPECT_EQ(FileNamesOf(FilesBelow(in)), std::vector<std::string>{});
            ++pairs;
            if (FilesBelow(out) != once || !FilesBelow(in).empty()) ++wrong;
        }
    }
    if (everyStep) std::cout << "kills of a pass and of its repair finished wrongly: " << wrong << " of " << pairs << "\n";
}

// The writes a pass makes before its plan (an input file with exceptions copied, with its report)
// are undone when it is killed among them: the rerun writes them once.
TEST_F(InterruptedSessionTest, WritesBeforeThePlanAreUndone) {
    SetUpJob(".tif", kDelete);
    WriteText(in + "/bad.tif", "not a TIFF file");
    snapshot = dir.Folder("snapshot-bad");
    fs::copy(root, snapshot, fs::copy_options::recursive);
    const std::vector<std::string> steps = StepsOfOneRun();
    const auto once = FilesBelow(root);
    const auto before = [&] {
        Restore();
        return FilesBelow(root);
    }();
    for (int k = 1; k < StepNumber(steps, "plan"); ++k) {
        SCOPED_TRACE("killed at step " + std::to_string(k) + ": " + steps[k - 1]);
        Restore();
        ASSERT_TRUE(RunKilledAt(k));
        const std::vector<std::string> said = RepairInterruptedSessions(SessionJournal::Folder(), GetSessionsFolder());
        ASSERT_EQ(said.size(), 1u);
        EXPECT_NE(said[0].find("is undone"), std::string::npos) << said[0];
        EXPECT_EQ(FilesBelow(root), before);
        RunSession();
        EXPECT_EQ(FilesBelow(root), once);
    }
}

// An input changed after the interrupted pass read it cannot be written as the pass planned: the
// repair writes the other documents, names the document that lacks its pages and keeps the input,
// which the rerun then processes once.
TEST_F(InterruptedSessionTest, ADocumentOfAnInputChangedSinceThePassIsNamedWithThePagesItLacks) {
    SetUpJob(".tif", kDelete);
    const std::vector<std::string> steps = StepsOfOneRun();
    const auto once = FilesBelow(out);
    Restore();
    // Killed once DOC1 (a.tif's first document) is written and linked in.
    ASSERT_TRUE(RunKilledAt(StepNumber(steps, "written") + 1));
    const std::string changed = in + "/b.pdf";
    fs::last_write_time(changed, fs::last_write_time(changed) + std::chrono::seconds(10));
    const std::vector<std::string> said = RepairInterruptedSessions(SessionJournal::Folder(), GetSessionsFolder());
    ASSERT_EQ(said.size(), 4u) << ::testing::PrintToString(said);
    EXPECT_NE(said[0].find("the pass is finished from its plan (1 document written now, 0 input files moved, 1 input "
                           "file deleted)"),
              std::string::npos)
        << said[0];
    // Said on the rerun's session, which adds " in session" to it once.
    EXPECT_TRUE(said[1].ends_with(": " + out + "/DOC2.tif lacks its pages " + changed + " page 1: Input file was "
                                  "changed since the pass read it: " + changed))
        << said[1];
    EXPECT_NE(said[2].find(": " + changed + " page 1: Input file was changed since the pass read it"), std::string::npos)
        << said[2];
    EXPECT_NE(said[3].find(": " + changed + ": Input file is kept"), std::string::npos) << said[3];
    EXPECT_TRUE(fs::exists(changed));
    EXPECT_FALSE(fs::exists(in + "/a.tif"));
    RunSession();
    EXPECT_EQ(FileNamesOf(FilesBelow(in)), std::vector<std::string>{});
    auto documents = FilesBelow(out), documentsOnce = once;
    documents.erase("Reports/DocumentPagesReport.svd.csv");
    documentsOnce.erase("Reports/DocumentPagesReport.svd.csv");
    EXPECT_EQ(documents, documentsOnce);
}

// An input written again after the pass that read it was committed and killed (a scanner that
// writes the same name again) holds pages no pass read: the repair keeps it, and the next run
// reads it.
TEST_F(InterruptedSessionTest, AnInputWrittenAgainAfterTheCommitIsKeptByTheRepair) {
    SetUpJob(".tif", kDelete);
    const std::vector<std::string> steps = StepsOfOneRun();
    Restore();
    ASSERT_TRUE(RunKilledAt(StepNumber(steps, "commit")));
    const std::string rewritten = MakeInput("b.pdf", {"C:DOC5"});
    fs::last_write_time(rewritten, fs::last_write_time(rewritten) + std::chrono::seconds(10));
    const std::string content = ReadText(rewritten);
    const std::vector<std::string> said = RepairInterruptedSessions(SessionJournal::Folder(), GetSessionsFolder());
    ASSERT_EQ(said.size(), 2u) << ::testing::PrintToString(said);
    EXPECT_NE(said[0].find("(0 input files moved, 1 input file deleted)"), std::string::npos) << said[0];
    EXPECT_TRUE(said[1].ends_with(": Input file is kept: it was changed since the pass read it: " + rewritten))
        << said[1];
    EXPECT_EQ(ReadText(rewritten), content);
    EXPECT_FALSE(fs::exists(in + "/a.tif"));
    RunSession();
    EXPECT_TRUE(fs::exists(out + "/DOC5.tif"));
    EXPECT_EQ(FileNamesOf(FilesBelow(in)), std::vector<std::string>{});
}

// What the killed pass found (a page without the barcode that begins a document) went into no
// error file: the repair that finishes the pass, or its post-processing, says it, once.
TEST_F(InterruptedSessionTest, TheProblemsOfAKilledPassAreSaidByTheRepair) {
    SetUpJob(".tif", kDelete);
    const std::string loose = MakeInput("c.tif", {"", "C:DOC4"});
    snapshot = dir.Folder("snapshot-loose");
    fs::copy(root, snapshot, fs::copy_options::recursive);
    const std::vector<std::string> steps = StepsOfOneRun();
    const std::string line = loose + " page 1: No barcode on expected DocumentID page";
    ASSERT_NE(run.gCmdErrors().find(line), std::string::npos) << run.gCmdErrors();
    const int commit = StepNumber(steps, "commit");
    for (const int k : {StepNumber(steps, "plan") + 1, StepNumber(steps, "stored") - 1, commit + 1}) {
        SCOPED_TRACE("killed at step " + std::to_string(k) + ": " + steps[k - 1]);
        Restore();
        ASSERT_TRUE(RunKilledAt(k));
        const std::vector<std::string> said = RepairInterruptedSessions(SessionJournal::Folder(), GetSessionsFolder());
        ASSERT_EQ(said.size(), 2u) << ::testing::PrintToString(said);
        EXPECT_NE(said[0].find(k > commit ? "its post-processing is finished" : "the pass is finished from its plan"),
                  std::string::npos)
            << said[0];
        EXPECT_TRUE(said[1].ends_with(": " + line)) << said[1];
        EXPECT_EQ(FileNamesOf(FilesBelow(exc)), std::vector<std::string>{"c.P1-1.tif"});
    }
}

// An input changed after the interrupted pass wrote some of its pages (a scanner still writing
// it, a copy made again) is read again by the rerun: the pass cannot be finished without its
// pages going into the documents twice, so what it wrote is undone and the rerun writes what
// one run writes. So too for pages the pass wrote into an exception document.
TEST_F(InterruptedSessionTest, APassThatWroteAPageOfAnInputChangedSinceIsUndone) {
    struct Case {
        const char* name;
        const char* changed;
        const char* killedAfter;  // the pass was killed at the step after the first of these
    };
    for (const Case& c : {Case{"a document", "a.tif", "written"}, Case{"an exception document", "c.tif", "replaced"}}) {
        SCOPED_TRACE(c.name);
        SetUp();
        SetUpJob(".tif", kDelete);
        MakeInput("c.tif", {""});  // a page without barcode: in an exception document
        snapshot = dir.Folder(std::string("snapshot-changed-") + c.changed);
        fs::copy(root, snapshot, fs::copy_options::recursive);
        const std::vector<std::string> steps = StepsOfOneRun();
        const auto once = FilesBelow(out), exceptionsOnce = FilesBelow(exc);
        ASSERT_EQ(FileNamesOf(exceptionsOnce), std::vector<std::string>{"c.P1-1.tif"});
        Restore();
        ASSERT_TRUE(RunKilledAt(StepNumber(steps, c.killedAfter) + 1));
        const std::string changed = in + "/" + c.changed;
        fs::last_write_time(changed, fs::last_write_time(changed) + std::chrono::seconds(10));
        const std::vector<std::string> said =
            RepairInterruptedSessions(SessionJournal::Folder(), GetSessionsFolder());
        ASSERT_GE(said.size(), 1u);
        EXPECT_NE(said[0].find("could not be finished from its plan: Input file was changed since the pass read it: " +
                               changed),
                  std::string::npos)
            << ::testing::PrintToString(said);
        EXPECT_EQ(FileNamesOf(FilesBelow(in)), (std::vector<std::string>{"a.tif", "b.pdf", "c.tif"}));
        RunSession();
        EXPECT_EQ(FilesBelow(out), once);
        EXPECT_EQ(FilesBelow(exc), exceptionsOnce);
        EXPECT_EQ(FileNamesOf(FilesBelow(in)), std::vector<std::string>{});
    }
}

// A pass whose plan cannot be used (its kept results are gone) is undone, its stored results
// with it: no stored session lists the documents it no longer has.
TEST_F(InterruptedSessionTest, APassWhosePlanCannotBeUsedIsUndoneWithItsStoredResults) {
    SetUpJob(".pdf", kMove);
    const int stored = StepNumber(StepsOfOneRun(), "stored");
    Restore();
    const auto before = FilesBelow(root);
    const auto sessionsBefore = FilesBelow(GetSessionsFolder());
    ASSERT_TRUE(RunKilledAt(stored));
    ASSERT_NE(FilesBelow(GetSessionsFolder()), sessionsBefore);
    for (const auto& entry : fs::directory_iterator(SessionJournal::Folder()))
        if (entry.path().extension() == ".results") fs::remove(entry.path());
    const std::vector<std::string> said = RepairInterruptedSessions(SessionJournal::Folder(), GetSessionsFolder());
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("the results kept with its plan cannot be read: what its last pass wrote is undone"),
              std::string::npos)
        << said[0];
    EXPECT_EQ(FilesBelow(GetSessionsFolder()), sessionsBefore);
    EXPECT_EQ(FilesBelow(root), before);
}

// A report another program appended its rows to after the interrupted pass wrote it keeps
// them: the pass is finished, its report not written again, its pages in its documents once and
// its inputs post-processed.
TEST_F(InterruptedSessionTest, APassWhoseReportAnotherProgramAppendedToSinceIsFinished) {
    SetUpJob(".tif", kDelete);
    const std::string report = out + "/Reports/DocumentPagesReport.svd.csv";
    const int lastBeforeTheCommit = FirstStepAfterTheResultsAreStored();
    const auto once = FilesBelow(out);
    Restore();
    ASSERT_TRUE(RunKilledAt(lastBeforeTheCommit));
    const std::string appended = ReadText(report) + "\r\n\"another program's row\"";
    WriteText(report, appended);

    const std::vector<std::string> said = RepairInterruptedSessions(SessionJournal::Folder(), GetSessionsFolder());
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("the pass is finished from its plan (0 documents written now, 0 input files moved, 2 input "
                           "files deleted)"),
              std::string::npos)
        << said[0];
    EXPECT_EQ(ReadText(report), appended);
    auto documents = FilesBelow(out), documentsOnce = once;
    documents.erase("Reports/DocumentPagesReport.svd.csv");
    documentsOnce.erase("Reports/DocumentPagesReport.svd.csv");
    EXPECT_EQ(documents, documentsOnce);
    EXPECT_EQ(FileNamesOf(FilesBelow(in)), std::vector<std::string>{});
}

// A Rename job copies whole inputs into their documents: a copy that another program replaced
// after the interrupted pass made it stays as that program left it, and the pass is finished.
TEST_F(InterruptedSessionTest, ARenamedCopyAnotherProgramReplacedSinceStaysAsItLeftIt) {
    DocumentProject(100, kJobBarcode);  // Rename
    Set("Doc\\FileName", out + "|<BcValue1>|.tif");
    MakeInput("a.tif", {"C:REN1", ""});
    snapshot = dir.Folder("snapshot-rename");
    fs::copy(root, snapshot, fs::copy_options::recursive);
    // Killed at the step after the copy's record, the copy renamed into place.
    const int copied = StepNumber(StepsOfOneRun(), "written") + 1;
    const std::string copy = out + "/REN1.tif";
    ASSERT_TRUE(fs::exists(copy));
    Restore();
    ASSERT_TRUE(RunKilledAt(copied));
    const std::string theirs = MakeInput("theirs.tif", {"C:THEIRS"});
    fs::rename(theirs, copy);  // another program's document of that name
    const std::string replaced = ReadText(copy);

    const std::vector<std::string> said = RepairInterruptedSessions(SessionJournal::Folder(), GetSessionsFolder());
    ASSERT_EQ(said.size(), 1u) << ::testing::PrintToString(said);
    EXPECT_NE(said[0].find("the pass is finished from its plan (0 documents written now"), std::string::npos) << said[0];
    EXPECT_EQ(ReadText(copy), replaced);
}

// A pass killed while it moved its inputs: once the repair has moved the rest, its stored
// session says where each input went, as the session of an uninterrupted pass says it.
TEST_F(InterruptedSessionTest, TheStoredSessionOfAPassFinishedByTheRepairSaysWhereItsInputsWent) {
    SetUpJob(".tif", kMove);
    const std::vector<std::string> steps = StepsOfOneRun();
    Restore();
    const auto sessionsBefore = FilesBelow(GetSessionsFolder());
    // Killed after the first input's move and before the second one's.
    ASSERT_TRUE(RunKilledAt(StepNumber(steps, "done")));
    std::string stored;
    for (const auto& [name, digest] : FilesBelow(GetSessionsFolder())) {
        if (sessionsBefore.count(name) == 0) stored = GetSessionsFolder() + name;
    }
    ASSERT_FALSE(stored.empty());
    ASSERT_EQ(RepairInterruptedSessions(SessionJournal::Folder(), GetSessionsFolder()).size(), 1u);

    const XmlDoc doc = OpenXml(stored, true, 0);
    const pugi::xml_node session = doc->select_node("//session").node();
    std::vector<std::string> inputs, targets;
    for (const pugi::xpath_node& file : session.select_nodes(".//file")) {
        if (std::string(file.node().attribute("pass").value()) != session.attribute("pass").value()) continue;
        inputs.emplace_back(file.node().attribute("path").value());
        const pugi::xml_node proc = file.node().child("Proc");
        EXPECT_EQ(std::string(proc.attribute("type").value()), "Move") << inputs.back();
        targets.emplace_back(proc.attribute("path").value());
    }
    ASSERT_EQ(inputs.size(), 2u);
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        EXPECT_FALSE(fs::exists(inputs[i]));
        EXPECT_TRUE(fs::exists(targets[i])) << targets[i];
        EXPECT_EQ(fs::path(targets[i]).parent_path(), fs::path(processed)) << targets[i];
    }
}

// Where files cannot have second names (vfat, some network shares), the old content of a file a
// pass replaces is kept as a copy. A pass killed after such a copy was made and before the file
// was replaced is repaired as one whose backups are second names: nothing is taken for a write of
// another program, and the rerun writes what one run writes. SV_TRIALS > 1 kills at every step
// before the commit, else at each document's last step.
TEST_F(InterruptedSessionTest, BackupsThatAreCopiesAreNotTakenForWritesOfAnotherProgram) {
    SetUpJob(".pdf", kDelete);
    const std::vector<std::string> steps = StepsOfOneRun();
    const auto once = FilesBelow(out);
    const int commit = StepNumber(steps, "commit");
    const bool everyStep = CountFromEnvironment("SV_TRIALS") > 1;
    int wrong = 0, kills = 0;
    for (int k = 1; k < commit; ++k) {
        if (!everyStep && steps[k - 1] != "written") continue;
        SCOPED_TRACE("killed at step " + std::to_string(k) + ": " + steps[k - 1]);
        Restore();
        ASSERT_TRUE(RunKilledAt(k));
        // Each backup the pass kept becomes a copy of itself.
        for (const auto& entry : fs::directory_iterator(out)) {
            const std::string name = entry.path().filename().string();
            if (name.front() != '.' || !name.ends_with(".old")) continue;
            const std::string copy = entry.path().string() + ".copy";
            fs::copy_file(entry.path(), copy);
            fs::rename(copy, entry.path());
        }
        const XmlDoc again = RunSession();
        ++kills;
        bool right = FilesBelow(out) == once;
        EXPECT_EQ(FilesBelow(out), once);
        for (const std::string& said : ExceptionTexts(again)) {
            EXPECT_EQ(said.find("written again"), std::string::npos) << said;
            EXPECT_EQ(said.find("twice"), std::string::npos) << said;
            right = right && said.find("written again") == std::string::npos && said.find("twice") == std::string::npos;
        }
        if (!right) ++wrong;
    }
    EXPECT_GT(kills, 0);
    if (everyStep) std::cout << "kills repaired wrongly: " << wrong << " of " << kills << "\n";
}

// Claims and journals of running programs stay; those whose programs died go.
TEST_F(InterruptedSessionTest, AStartRemovesTheClaimsAndJournalsOnlyOfSessionsNoRunningProgramHolds) {
    const std::string sessions = GetSessionsFolder(), journals = SessionJournal::Folder();
    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    // A session id is the local start time: 2100-01-01 00:00:00 in whatever zone the test runs.
    std::tm start{};
    start.tm_year = 200;
    start.tm_mday = 1;
    start.tm_isdst = -1;
    const std::time_t at = std::mktime(&start);
    const pid_t live = ::fork();
    ASSERT_GE(live, 0);
    if (live == 0) {
        // Only the end it writes and the end it waits on: a test that fails before it releases
        // this child leaves it no writer, so it ends with the test instead of holding its output.
        ::close(ready[0]);
        ::close(release[1]);
        SessionClaim claim = ClaimSessionId(sessions, journals, at, "LIVE");
        char byte = claim.journal ? 1 : 0;
        (void)!::write(ready[1], &byte, 1);
        (void)!::read(release[0], &byte, 1);
        ::_exit(0);
    }
    const pid_t dead = ::fork();
    if (dead == 0) {
        SessionClaim claim = ClaimSessionId(sessions, journals, at, "DEAD");
        ::_exit(claim.journal ? 0 : 1);
    }
    int status = 0;
    ::waitpid(dead, &status, 0);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, 1);
    const std::string liveClaim = sessions + StoredSessionFileName("2100-01-01_00-00-00", "LIVE");
    const std::string deadClaim = sessions + StoredSessionFileName("2100-01-01_00-00-00", "DEAD");
    const std::string oldClaim = sessions + "2001-01-01_00-00-00.OLD.svr.xml";  // no journal at all
    const std::string written = sessions + "2001-01-01_00-00-01.OLD.svr.xml";
    { std::ofstream(oldClaim).flush(); }
    { std::ofstream(written) << "<SortivoResults/>"; }
    ASSERT_TRUE(fs::exists(liveClaim) && fs::exists(deadClaim));

    RunSession();  // a start repairs
    EXPECT_TRUE(fs::exists(liveClaim));
    EXPECT_TRUE(fs::exists(journals + "2100-01-01_00-00-00.LIVE.svj"));
    EXPECT_FALSE(fs::exists(deadClaim));
    EXPECT_FALSE(fs::exists(journals + "2100-01-01_00-00-00.DEAD.svj"));
    EXPECT_FALSE(fs::exists(oldClaim));
    EXPECT_TRUE(fs::exists(written));

    (void)!::write(release[1], &byte, 1);
    ::waitpid(live, &status, 0);
    RunSession();
    EXPECT_FALSE(fs::exists(liveClaim));
    EXPECT_FALSE(fs::exists(journals + "2100-01-01_00-00-00.LIVE.svj"));
    fs::remove(written);
    for (int fd : {ready[0], ready[1], release[0], release[1]}) ::close(fd);
}

}  // namespace
}  // namespace sv::test

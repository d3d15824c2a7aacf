// The session journal on its own: its lines are read back only while whole, each kind of write
// it records is undone to the exact old bytes (also after the writer's commit), and a journal a
// running process holds is never taken for a stale one.
#include "sessioncore/JournalEffects.h"
#include "sessioncore/JournalFormat.h"
#include "sessioncore/JournalUndo.h"
#include "sessioncore/SessionJournal.h"

#include "foundation/ReplacingFile.h"
#include "platform/vexilon/codecs/DocumentWriter.h"
#include "platform/vexilon/codecs/ImageDocument.h"
#include "tests/support/Fixtures.h"
#include "tests/support/StartLine.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace sv::test {
namespace {

namespace fs = std::filesystem;

std::string JournalText(const SessionJournal& journal) { return ReadText(journal.Path()); }

TEST(JournalFormat, ReadsTheRecordsUpToTheFirstLineThatIsNotWhole) {
    const std::string odd = "/out/a b%c\nd\t.tif";
    JournalWrite grown{JournalWrite::Kind::Grown, odd};
    grown.oldLength = 1234;
    grown.linkOffset = 96;
    grown.linkBytes = std::string("\0\0\0\0", 4);
    JournalWrite replaced{JournalWrite::Kind::Replaced, "/out/x.pdf"};
    replaced.backup = "/out/.x.pdf.j-2.old";
    const std::string writes = JournalWriteLine({JournalWrite::Kind::Created, ""}) + JournalWriteLine(grown) +
                               JournalWriteLine(replaced);
    const std::string commit =
        JournalCommitLines("2026-01-02_03-04-05", {{JournalInput::Action::Move, "/in/a.tif", "/done", "1700000000.5"},
                                                   {JournalInput::Action::Delete, "/in/b.pdf", "", "1700000001"}});
    // Inputs as a journal of an earlier form records them: without the last write the pass read.
    const std::string earlierCommit = JournalLine({"input", "move", "/in/a.tif", "/done"}) +
                                      JournalLine({"input", "delete", "/in/b.pdf"}) + JournalLine({"commit", "2", "id"});
    const std::string progress = JournalMovingLine("/in/a.tif", "/done/a.tif") + JournalDoneLine("/in/a.tif");

    struct Case {
        const char* name;
        std::string text;
        std::size_t writes;
        bool committed;
        std::size_t inputs;
        std::size_t done;
    };
    std::string flipped = writes + commit;
    flipped[writes.size() + 12] ^= 1;  // a byte of the first input line changed
    const Case cases[] = {
        {"everything whole", writes + commit + progress, 3, true, 2, 1},
        {"a commit of an earlier form", writes + earlierCommit + progress, 3, true, 2, 1},
        {"cut inside the commit's last line", writes + commit.substr(0, commit.size() - 3), 3, false, 0, 0},
        {"a damaged input line before the commit", flipped, 3, false, 0, 0},
        {"progress without a commit counts nothing", writes + progress, 3, false, 0, 0},
        {"a commit whose count of inputs is wrong",
         writes + JournalLine({"input", "delete", "/in/b.pdf"}) + JournalLine({"commit", "2", "id"}), 3, false, 0, 0},
        {"empty", "", 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const JournalContents read = ParseJournal(c.text);
        EXPECT_EQ(read.writes.size(), c.writes);
        EXPECT_EQ(read.committed, c.committed);
        EXPECT_EQ(read.inputs.size(), c.inputs);
        EXPECT_EQ(read.done.size(), c.done);
    }
    const JournalContents read = ParseJournal(writes + commit + progress);
    EXPECT_EQ(read.writes[0].path, "");
    EXPECT_EQ(read.writes[1].path, odd);
    EXPECT_EQ(read.writes[1].oldLength, 1234u);
    EXPECT_EQ(read.writes[1].linkOffset, 96u);
    EXPECT_EQ(read.writes[1].linkBytes, std::string("\0\0\0\0", 4));
    EXPECT_EQ(read.writes[2].backup, "/out/.x.pdf.j-2.old");
    EXPECT_EQ(read.sessionId, "2026-01-02_03-04-05");
    EXPECT_EQ(read.inputs[0].folder, "/done");
    EXPECT_EQ(read.inputs[0].modif, "1700000000.5");
    EXPECT_EQ(read.inputs[1].modif, "1700000001");
    EXPECT_EQ(read.moving.at("/in/a.tif"), "/done/a.tif");
    const JournalContents earlier = ParseJournal(writes + earlierCommit);
    EXPECT_EQ(earlier.inputs[0].folder, "/done");
    EXPECT_EQ(earlier.inputs[0].modif, "");
    EXPECT_EQ(earlier.inputs[1].path, "/in/b.pdf");
}

// The plan counts only whole, with the result files before it; the writes after it carry the
// steps of the plan they make, the pages their files held before them, the digest of an old
// content kept as a copy; a repair's findings and a failed step read back as they were recorded.
TEST(JournalFormat, ThePlanAndTheStepsOfItsWritesReadBackAsRecorded) {
    const std::string plan =
        JournalPlanLines("2026-01-02_03-04-05", 64, "<plan a=\"b c\"/>\n", {"/data/s.svr.xml", "/r.xml"});
    JournalWrite grown{JournalWrite::Kind::Grown, "/out/D 1.tif"};
    grown.oldLength = 10;
    grown.linkOffset = 4;
    grown.linkBytes = "abcd";
    grown.unit = "document 0";
    grown.afterFollows = true;
    JournalWrite replaced{JournalWrite::Kind::Replaced, "/out/D2.pdf"};
    replaced.backup = "/out/.D2.pdf.j-2.old";
    replaced.unit = "report Pages 1";
    const std::string steps = JournalWriteLine(grown) + JournalWrittenLine(grown.path, "1:2:30", 7) +
                              JournalWriteLine(replaced) + JournalCopiedLine(replaced.path, "12:abc") +
                              JournalFailedLine("document 3", "/in/a.tif?image=2", "Cannot write it") +
                              JournalEffectLine(1, false) + JournalEffectLine(0, true);
    JournalContents read = ParseJournal(plan + steps);
    EXPECT_TRUE(read.planned);
    EXPECT_FALSE(read.committed);
    EXPECT_EQ(read.planSessionId, "2026-01-02_03-04-05");
    EXPECT_EQ(read.planPhase, 64);
    EXPECT_EQ(read.planText, "<plan a=\"b c\"/>\n");
    EXPECT_EQ(read.resultFiles, (std::vector<std::string>{"/data/s.svr.xml", "/r.xml"}));
    ASSERT_EQ(read.writes.size(), 2u);
    EXPECT_EQ(read.writes[0].unit, "document 0");
    EXPECT_TRUE(read.writes[0].afterFollows);
    EXPECT_EQ(read.writes[0].linkBytes, "abcd");
    EXPECT_EQ(read.writes[0].after, "1:2:30");
    EXPECT_EQ(read.writes[0].pagesBefore, 7);
    EXPECT_EQ(read.writes[1].unit, "report Pages 1");
    EXPECT_EQ(read.writes[1].backup, "/out/.D2.pdf.j-2.old");
    EXPECT_EQ(read.writes[1].oldContent, "12:abc");
    EXPECT_EQ(read.writes[1].pagesBefore, -1);
    EXPECT_EQ(read.effects, (std::map<std::size_t, bool>{{0, true}, {1, false}}));
    ASSERT_EQ(read.failedSteps.count("document 3"), 1u);
    EXPECT_EQ(read.failedSteps.at("document 3").first, "/in/a.tif?image=2");
    EXPECT_EQ(read.failedSteps.at("document 3").second, "Cannot write it");
    // A plan cut short counts for nothing, its result files neither.
    read = ParseJournal(plan.substr(0, plan.size() - 2));
    EXPECT_FALSE(read.planned);
    EXPECT_TRUE(read.resultFiles.empty());
    // A write line of the form without steps reads as a write of no step.
    read = ParseJournal(JournalLine({"created", "/out/old.tif"}) + JournalLine({"grown", "/out/g.tif", "5", "1", "00"}));
    ASSERT_EQ(read.writes.size(), 2u);
    EXPECT_EQ(read.writes[0].path, "/out/old.tif");
    EXPECT_EQ(read.writes[1].unit, "");
    // An effect of a write the journal does not hold is no record.
    EXPECT_EQ(ParseJournal(JournalEffectLine(0, true)).wholeLength, 0u);
    // A journal of the earlier form, with the end of its documents phase recorded before its
    // commit: its commit and the progress of its post-processing count.
    read = ParseJournal(JournalLine({"created", "/out/a.tif"}) + JournalLine({"planned", "delete", "/in/a.tif"}) +
                        JournalLine({"documents", "id", "1", "0"}) +
                        JournalCommitLines("id", {{JournalInput::Action::Delete, "/in/a.tif", ""}}) +
                        JournalDoneLine("/in/a.tif"));
    EXPECT_TRUE(read.committed);
    EXPECT_EQ(read.done.count("/in/a.tif"), 1u);
}

class JournalUndoTest : public ::testing::Test {
protected:
    std::string MakeTiff(const std::string& name, int pages, unsigned seed) {
        std::vector<vx::Raster> rasters;
        for (int p = 0; p < pages; ++p) rasters.push_back(vx::test::MakePattern(200, 150, 1, 200, seed + p));
        const std::string path = dir.File(name);
        vx::test::WriteTiff(path, rasters);
        return path;
    }
    std::string MakePdf(const std::string& name, int pages, unsigned seed) {
        const std::string tiff = MakeTiff(name + ".src.tif", pages, seed);
        const std::string path = dir.File(name);
        vx::DocumentWriter writer(path, vx::DocumentWriter::Start::New, {});
        writer.AppendPages(tiff, 1, pages);
        writer.Commit();
        return path;
    }

    // The document (TIFF or PDF by its extension) with that many pages; none for 0.
    std::string MakeDocument(const std::string& name, int pages, unsigned seed) {
        if (pages == 0) return dir.File(name);
        return fs::path(name).extension() == ".pdf" ? MakePdf(name, pages, seed) : MakeTiff(name, pages, seed);
    }
    // Files beside the document (temporary files, backups) besides the sources and documents.
    int OtherFiles(const std::string& document) const {
        int n = 0;
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with("." + document)) ++n;
        }
        return n;
    }
    // Tells the journal of the writer's write, as the documents phase does.
    static void Announce(SessionJournal& journal, const vx::DocumentWriter& writer, const std::string& dest,
                         bool afterFollows) {
        if (const auto growth = writer.Growth())
            journal.BeforeGrow(dest, growth->oldLength, growth->linkOffset, growth->linkSize, afterFollows);
        else
            journal.BeforeWrite(dest, afterFollows);
    }

    TempDir dir;
    std::string journals = dir.Folder("Journal");
};

// An append that was committed by the writer, as a kill after the document's write leaves it:
// the undo the journal recorded beforehand gives the exact old bytes back.
TEST_F(JournalUndoTest, EachKindOfWriteIsUndoneToTheExactOldBytes) {
    struct Case {
        const char* name;
        const char* file;
        int oldPages;  // 0: no file before
        vx::DocumentWriter::Start start;
        JournalWrite::Kind recorded;
    };
    const Case cases[] = {
        {"pages appended to a TIFF in place", "a.tif", 2, vx::DocumentWriter::Start::Append, JournalWrite::Kind::Grown},
        {"pages appended to a PDF, rewritten whole", "b.pdf", 2, vx::DocumentWriter::Start::Append,
         JournalWrite::Kind::Replaced},
        {"a TIFF overwritten", "c.tif", 3, vx::DocumentWriter::Start::New, JournalWrite::Kind::Replaced},
        {"a new TIFF", "d.tif", 0, vx::DocumentWriter::Start::New, JournalWrite::Kind::Created},
        {"a new PDF", "e.pdf", 0, vx::DocumentWriter::Start::Append, JournalWrite::Kind::Created},
    };
    const std::string source = MakeTiff("source.tif", 2, 50);
    unsigned seed = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dest = MakeDocument(c.file, c.oldPages, seed);
        seed += 10;
        const std::string before = ReadText(dest);
        auto journal = SessionJournal::Create(journals, std::string("undo-") + c.file);
        ASSERT_TRUE(journal);
        {
            vx::DocumentWriter writer(dest, c.start, {});
            Announce(*journal, writer, dest, false);
            writer.AppendPages(source, 1, 2);
            writer.Commit();
            journal->AfterWrite(dest);
        }
        EXPECT_EQ(vx::ImageDocument(dest).PageCount(), (c.start == vx::DocumentWriter::Start::Append ? c.oldPages : 0) + 2);

        const JournalContents found = ParseJournal(JournalText(*journal));
        ASSERT_EQ(found.writes.size(), 1u);
        EXPECT_EQ(found.writes[0].kind, c.recorded);
        const UndoOutcome outcome = UndoWrites(found.writes);
        EXPECT_TRUE(outcome.failures.empty());
        if (c.oldPages == 0) {
            EXPECT_FALSE(fs::exists(dest));
            EXPECT_EQ(outcome.removed, 1);
        } else {
            EXPECT_EQ(ReadText(dest), before);
            EXPECT_EQ(outcome.restored, 1);
        }
        for (const auto& entry : fs::directory_iterator(dir.path()))
            EXPECT_NE(entry.path().extension(), ".old") << "a backup is left: " << entry.path();
        // Undone twice (a repair killed in its turn and run again): nothing more changes.
        EXPECT_EQ(UndoWrites(found.writes).restored, 0);
        if (c.oldPages > 0) EXPECT_EQ(ReadText(dest), before);
    }
}

// A document that another program appended to after the pass wrote it keeps the other program's
// pages: a TIFF file the pass finished loses the pass's pages from its chain, any other such
// file is left as it is (the undo would take the other program's pages with it). The same when the pass ended during its
// write, or at its last step (the rename or the link), and the other program wrote the document
// afterwards. That is said; no backup is left. Without the other program the pass is undone
// whenever it ended.
TEST_F(JournalUndoTest, AFileAnotherProgramWroteAfterThePassIsLeftAsItIs) {
    enum class Pass { Finished, EndedInItsWrite, EndedAtTheLastStep };
    const struct {
        const char* file;
        int oldPages;
        Pass pass;
        bool other;  // another program appends once the pass is over
    } cases[] = {
        {"grown.tif", 2, Pass::Finished, true},           {"rewritten.pdf", 2, Pass::Finished, true},
        {"new.tif", 0, Pass::Finished, true},             {"new.pdf", 0, Pass::Finished, true},
        {"grown2.tif", 2, Pass::EndedInItsWrite, true},    {"rewritten2.pdf", 2, Pass::EndedInItsWrite, true},
        {"new2.tif", 0, Pass::EndedInItsWrite, true},      {"new2.pdf", 0, Pass::EndedInItsWrite, true},
        {"grown3.tif", 2, Pass::EndedAtTheLastStep, true}, {"rewritten3.pdf", 2, Pass::EndedAtTheLastStep, true},
        {"new3.pdf", 0, Pass::EndedAtTheLastStep, true},   {"grown4.tif", 2, Pass::EndedAtTheLastStep, false},
        {"rewritten4.pdf", 2, Pass::EndedAtTheLastStep, false}, {"new4.tif", 0, Pass::EndedAtTheLastStep, false},
        {"grown5.tif", 2, Pass::Finished, false},
    };
    const std::string source = MakeTiff("source.tif", 2, 50);
    unsigned seed = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string dest = MakeDocument(c.file, c.oldPages, seed);
        seed += 10;
        const std::string before = c.oldPages > 0 ? ReadText(dest) : std::string();
        auto journal = SessionJournal::Create(journals, std::string("since-") + c.file);
        ASSERT_TRUE(journal);
        // The pass, in a process that ends where a kill would end it.
        const pid_t pass = ::fork();
        if (pass == 0) {
            vx::DocumentWriter writer(dest, vx::DocumentWriter::Start::Append, {});
            Announce(*journal, writer, dest, true);
            writer.AppendPages(source, 1, 2);
            if (c.pass == Pass::EndedInItsWrite) ::_exit(0);
            writer.Commit([&](const std::string& finalFile) {
                journal->AfterWrite(dest, finalFile);
                if (c.pass == Pass::EndedAtTheLastStep) ::_exit(0);
            });
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(pass, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        const bool passWrote = c.pass == Pass::Finished;
        if (c.other) {
            vx::DocumentWriter other(dest, vx::DocumentWriter::Start::Append, {});
            other.AppendPages(source, 1, 2);
            other.Commit();
        }
        const std::string now = ReadText(dest);
        const UndoOutcome outcome = UndoWrites(ParseJournal(JournalText(*journal)).writes);
        EXPECT_EQ(OtherFiles(c.file), 0) << "a temporary file or backup is left beside the file";
        if (c.other) {
            // Out of a TIFF file the pass finished, its pages are taken; the other program's stay.
            const bool takenOut = passWrote && fs::path(c.file).extension() == ".tif";
            if (!takenOut) EXPECT_EQ(ReadText(dest), now);
            EXPECT_EQ(vx::ImageDocument(dest).PageCount(), c.oldPages + (passWrote && !takenOut ? 4 : 2));
            ASSERT_EQ(outcome.failures.size(), 1u);
            EXPECT_NE(outcome.failures[0].find(dest + " was written again"), std::string::npos) << outcome.failures[0];
            EXPECT_EQ(outcome.failures[0].find("taken out") != std::string::npos, takenOut) << outcome.failures[0];
            EXPECT_EQ(outcome.restored + outcome.removed, 0);
            EXPECT_EQ(outcome.left, takenOut ? 0 : 1);
            EXPECT_EQ(outcome.takenOut, takenOut ? 1 : 0);
        } else {
            EXPECT_EQ(outcome.failures, std::vector<std::string>{});
            if (c.oldPages > 0) EXPECT_EQ(ReadText(dest), before);
            else EXPECT_FALSE(fs::exists(dest));
        }
    }
}

// Whether a write a pass began took effect, told from its file whatever another program wrote
// after it: not before the write recorded how it would leave the file, nor between that record and
// its last step (the rename of the new content, the link to the pages appended in place); from
// that step on, yes. What a write that did not take effect left (its temporary file, its backup,
// pages appended and never linked in) is cleared away, the file as before it or as the other
// program left it.
TEST_F(JournalUndoTest, WhetherAWriteTookEffectIsToldFromItsFile) {
    enum class Pass { EndedInItsWrite, EndedAtTheLastStep, Finished };
    const std::string source = MakeTiff("source.tif", 2, 50);
    unsigned seed = 1;
    for (const char* kind : {"grown.tif", "rewritten.pdf", "new.tif", "new.pdf"}) {
        for (const Pass pass : {Pass::EndedInItsWrite, Pass::EndedAtTheLastStep, Pass::Finished}) {
            for (const bool other : {false, true}) {
                const std::string file = std::to_string(seed) + kind;
                SCOPED_TRACE(file + (pass == Pass::Finished ? ", finished" : pass == Pass::EndedAtTheLastStep
                                                                                 ? ", ended at its last step"
                                                                                 : ", ended in its write") +
                             (other ? ", another program appended after it" : ""));
                const int oldPages = std::string(kind).starts_with("new") ? 0 : 2;
                const std::string dest = MakeDocument(file, oldPages, seed);
                seed += 10;
                const std::string before = oldPages > 0 ? ReadText(dest) : std::string();
                auto journal = SessionJournal::Create(journals, "effect-" + file);
                ASSERT_TRUE(journal);
                const pid_t child = ::fork();
                if (child == 0) {
                    vx::DocumentWriter writer(dest, vx::DocumentWriter::Start::Append, {});
                    Announce(*journal, writer, dest, true);
                    writer.AppendPages(source, 1, 2);
                    if (pass == Pass::EndedInItsWrite) ::_exit(0);
                    writer.Commit([&](const std::string& finalFile) {
                        journal->AfterWrite(dest, finalFile, writer.PageCount() - 2);
                        if (pass == Pass::EndedAtTheLastStep) ::_exit(0);
                    });
                    ::_exit(0);
                }
                ASSERT_EQ(test::ExitCodeOf(child), 0);
                if (other) {
                    vx::DocumentWriter writer(dest, vx::DocumentWriter::Start::Append, {});
                    writer.AppendPages(source, 1, 2);
                    writer.Commit();
                }
                const std::string now = ReadText(dest);
                const JournalWrite write = ParseJournal(JournalText(*journal)).writes.at(0);
                const bool tookEffect = WriteTookEffect(write);
                EXPECT_EQ(tookEffect, pass == Pass::Finished);
                if (pass == Pass::Finished) EXPECT_EQ(write.pagesBefore, oldPages);
                if (tookEffect) continue;
                EXPECT_EQ(ClearUnfinishedWrite(write), "");
                EXPECT_EQ(OtherFiles(file), 0) << "a temporary file or backup is left beside the file";
                if (other) EXPECT_EQ(ReadText(dest), now);
                else if (oldPages > 0) EXPECT_EQ(ReadText(dest), before);
                else EXPECT_FALSE(fs::exists(dest));
                if (fs::exists(dest)) EXPECT_EQ(vx::ImageDocument(dest).PageCount(), oldPages + (other ? 2 : 0));
            }
        }
    }
}

// The old content of a replaced file is told by its backup: a second name of the file, or a copy
// (a file system without second names), whose length and digest the journal records, else whose
// bytes are compared.
TEST_F(JournalUndoTest, TheOldContentIsToldByItsBackupAlsoWhereTheBackupIsACopy) {
    const std::string doc = MakeTiff("doc.tif", 2, 5);
    JournalWrite replaced{JournalWrite::Kind::Replaced, doc};
    replaced.backup = BackupName(doc, "j", 1);
    ASSERT_TRUE(KeepOldContent(doc, replaced.backup));
    EXPECT_TRUE(HoldsOldContent(replaced)) << "a second name";
    // The backup a copy of the old content.
    const std::string copy = replaced.backup + ".copy";
    fs::copy_file(replaced.backup, copy);
    fs::rename(copy, replaced.backup);
    EXPECT_TRUE(HoldsOldContent(replaced)) << "a copy, its bytes compared";
    replaced.oldContent = ContentSum(replaced.backup);
    EXPECT_TRUE(HoldsOldContent(replaced)) << "a copy, its digest recorded";
    const std::string other = MakeTiff("other.tif", 2, 90);
    fs::rename(other, doc);  // replaced by another program
    EXPECT_FALSE(HoldsOldContent(replaced));
    replaced.oldContent.clear();
    EXPECT_FALSE(HoldsOldContent(replaced));
}

// A repair that ended in its turn after undoing some of the writes of a file the pass grew or
// created and grew several times: run again, it finishes the undo to the exact old bytes and
// says nothing of other programs or of files shorter than before.
TEST_F(JournalUndoTest, AnUndoEndedPartWayIsFinishedByTheNext) {
    const std::string source = MakeTiff("source.tif", 1, 50);
    for (const int oldPages : {2, 0}) {
        SCOPED_TRACE(oldPages == 0 ? "a document the pass created" : "a document the pass grew");
        // Each case writes its file anew: a file the pass created and an undo removed cannot be
        // given back with the identity the journal recorded of it.
        for (std::size_t undoneFirst = 1; undoneFirst <= 3; ++undoneFirst) {
            SCOPED_TRACE(std::to_string(undoneFirst) + " writes undone by the first repair");
            const std::string name = std::to_string(undoneFirst) + (oldPages == 0 ? "-made.tif" : "-grown.tif");
            const std::string dest = MakeDocument(name, oldPages, 7);
            const bool existed = oldPages > 0;
            const std::string before = existed ? ReadText(dest) : std::string();
            auto journal = SessionJournal::Create(journals, "again-" + std::to_string(oldPages) + "-" +
                                                                std::to_string(undoneFirst));
            ASSERT_TRUE(journal);
            for (int group = 0; group < 3; ++group) {
                vx::DocumentWriter writer(dest, vx::DocumentWriter::Start::Append, {});
                Announce(*journal, writer, dest, true);
                writer.AppendPages(source, 1, 1);
                writer.Commit([&](const std::string& finalFile) { journal->AfterWrite(dest, finalFile); });
            }
            const std::vector<JournalWrite> writes = ParseJournal(JournalText(*journal)).writes;
            ASSERT_EQ(writes.size(), 3u);
            // The first repair undid the last writes of the file, the last first, then ended.
            UndoWrites(std::vector<JournalWrite>(writes.end() - static_cast<long>(undoneFirst), writes.end()));
            const UndoOutcome again = UndoWrites(writes);
            EXPECT_EQ(again.failures, std::vector<std::string>{});
            EXPECT_EQ(again.left, 0);
            if (existed) EXPECT_EQ(ReadText(dest), before);
            else EXPECT_FALSE(fs::exists(dest));
        }
    }
}

// The undo waits for a writer of another program in the folder: a document is never cut back
// while that writer appends to it. A folder that stays taken leaves its file as it is, said.
TEST_F(JournalUndoTest, AnUndoKeepsOutOfAFolderAnotherWriterHolds) {
    const std::string dest = MakeTiff("held.tif", 2, 3);
    const std::string before = ReadText(dest);
    auto journal = SessionJournal::Create(journals, "held");
    ASSERT_TRUE(journal);
    {
        vx::DocumentWriter writer(dest, vx::DocumentWriter::Start::Append, {});
        Announce(*journal, writer, dest, false);
        writer.AppendPages(MakeTiff("more.tif", 1, 9), 1, 1);
        writer.Commit();
    }
    const std::vector<JournalWrite> writes = ParseJournal(JournalText(*journal)).writes;
    const std::string grown = ReadText(dest);
    {
        vx::FolderWriteLock otherWriter(dest);
        const UndoOutcome held = UndoWrites(writes, std::chrono::milliseconds(0));
        ASSERT_EQ(held.failures.size(), 1u);
        EXPECT_NE(held.failures[0].find("could not undo the writes of " + dest), std::string::npos) << held.failures[0];
        EXPECT_EQ(ReadText(dest), grown);
    }
    EXPECT_EQ(UndoWrites(writes, std::chrono::milliseconds(0)).restored, 1);
    EXPECT_EQ(ReadText(dest), before);
}

TEST_F(JournalUndoTest, AKeptBackupGoesWithTheCommittedPassAndTheJournalIsEmptied) {
    const std::string dest = MakePdf("kept.pdf", 1, 7);
    auto journal = SessionJournal::Create(journals, "kept");
    ASSERT_TRUE(journal);
    journal->BeforeWrite(dest);
    const JournalContents found = ParseJournal(JournalText(*journal));
    ASSERT_EQ(found.writes.size(), 1u);
    EXPECT_TRUE(fs::exists(found.writes[0].backup));
    journal->Commit("id", {}, true);
    journal->EndPass();
    EXPECT_FALSE(fs::exists(found.writes[0].backup));
    EXPECT_TRUE(fs::exists(dest));
    EXPECT_EQ(JournalText(*journal), "");
    const std::string path = journal->Path();
    journal.reset();
    EXPECT_FALSE(fs::exists(path));
}

// A journal is held by the process that made it until that process ends, however it ends.
TEST_F(JournalUndoTest, AJournalARunningProcessHoldsIsNeverTakenAndOneWhoseProcessDiedIs) {
    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const std::string created = dir.File("new.tif");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto journal = SessionJournal::Create(journals, "held");
        if (journal) journal->BeforeWrite(created);
        vx::test::WriteTiff(created, {vx::test::MakePattern(50, 50, 1)});
        char byte = 1;
        (void)!::write(ready[1], &byte, 1);
        (void)!::read(release[0], &byte, 1);
        ::_exit(0);  // the journal stays: no destructor runs
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    const std::string path = journals + "/held.svj";
    EXPECT_TRUE(SessionJournal::IsHeld(path));
    EXPECT_EQ(SessionJournal::TakeStale(path), nullptr);
    EXPECT_EQ(SessionJournal::Create(journals, "held"), nullptr) << "its name stays taken";

    (void)!::write(release[1], &byte, 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_FALSE(SessionJournal::IsHeld(path));
    auto stale = SessionJournal::TakeStale(path);
    ASSERT_NE(stale, nullptr);
    EXPECT_TRUE(SessionJournal::IsHeld(path));
    ASSERT_TRUE(stale->HasWrites());
    EXPECT_FALSE(stale->Committed());
    EXPECT_EQ(stale->RollBack().removed, 1);
    EXPECT_FALSE(fs::exists(created));
    stale.reset();
    EXPECT_FALSE(fs::exists(path));
    for (int fd : {ready[0], ready[1], release[0], release[1]}) ::close(fd);
}

// A copy of a file's old content cut short (a file system without second names, the program
// killed while it copied) never stands under the backup's name: the undo leaves the file as it
// is and takes the copy's temporary file away.
TEST_F(JournalUndoTest, ACopyOfTheOldContentCutShortIsNeverPutBack) {
    const std::string doc = MakeTiff("doc.tif", 2, 5);
    const std::string before = ReadText(doc);
    JournalWrite write{JournalWrite::Kind::Replaced, doc};
    write.backup = BackupName(doc, "j", 1);
    // What a copy cut short leaves: a temporary file of the backup, with part of the bytes.
    const std::string temp = fs::path(write.backup).parent_path().string() + "/." +
                             fs::path(write.backup).filename().string() + ".Ab12Cd";
    WriteText(temp, before.substr(0, before.size() / 2));
    const UndoOutcome outcome = UndoWrites({write});
    EXPECT_EQ(outcome.restored, 0);
    EXPECT_TRUE(outcome.failures.empty());
    EXPECT_EQ(ReadText(doc), before);
    EXPECT_FALSE(fs::exists(temp));

    // A copy made whole is the file's exact old content, with its permissions.
    fs::permissions(doc, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const std::string copy = dir.File("copy.old");
    ASSERT_EQ(ReplaceFileWithCopy(copy, doc, nullptr, 0640), 0);
    EXPECT_EQ(ReadText(copy), before);
    EXPECT_EQ(fs::status(copy).permissions() & fs::perms::all, fs::status(doc).permissions() & fs::perms::all);
}

// The plan is recorded, with its results kept beside the journal, right before the first write
// after it, and only then; the pass's end takes the kept results away.
TEST_F(JournalUndoTest, ThePlanIsRecordedBeforeTheFirstWriteAfterItWithItsResults) {
    std::unique_ptr<SessionJournal> journal = SessionJournal::Create(journals, "s");
    ASSERT_TRUE(journal);
    std::vector<std::string> steps;
    journal->SetStepHook([&](std::string_view step) { steps.emplace_back(step); });
    journal->SetPlan({"s", 0, "<plan/>", "<results/>", {dir.File("s.svr.xml")}});
    journal->EndPass();  // a pass that wrote nothing: no plan either
    EXPECT_EQ(ReadText(journal->Path()), "");
    EXPECT_FALSE(fs::exists(journal->KeptResultsPath()));

    journal->SetPlan({"s", 0, "<plan/>", "<results/>", {dir.File("s.svr.xml")}});
    {
        const JournalUnit unit(journal.get(), "document 0");
        journal->BeforeWrite(dir.File("a.tif"));
    }
    journal->BeforeWrite(dir.File("b.tif"));
    EXPECT_EQ(steps, (std::vector<std::string>{"plan", "created", "created"}));
    EXPECT_EQ(ReadText(journal->KeptResultsPath()), "<results/>");
    const JournalContents read = ParseJournal(ReadText(journal->Path()));
    EXPECT_TRUE(read.planned);
    EXPECT_EQ(read.planText, "<plan/>");
    ASSERT_EQ(read.writes.size(), 2u);
    EXPECT_EQ(read.writes[0].unit, "document 0");
    EXPECT_EQ(read.writes[1].unit, "");
    journal->EndPass();
    EXPECT_FALSE(fs::exists(journal->KeptResultsPath()));
}

// Two programs' appends to one TIFF document, neither committed: each undo takes its own pages out
// of the chain, whichever comes first, and the document opens with the pages it had before.
TEST_F(JournalUndoTest, UndosOfTwoProgramsAppendsToOneTiffEachTakeOutTheirOwnPages) {
    const std::string source = MakeTiff("source.tif", 2, 50);
    for (const bool firstUndoneFirst : {true, false}) {
        SCOPED_TRACE(firstUndoneFirst ? "the first append undone first" : "the second append undone first");
        const std::string dest = MakeTiff(firstUndoneFirst ? "a.tif" : "b.tif", 2, 7);
        std::vector<std::vector<JournalWrite>> passes;
        for (int program = 0; program < 2; ++program) {
            auto journal = SessionJournal::Create(journals, std::string(firstUndoneFirst ? "a" : "b") +
                                                                std::to_string(program));
            vx::DocumentWriter writer(dest, vx::DocumentWriter::Start::Append, {});
            Announce(*journal, writer, dest, true);
            writer.AppendPages(source, 1, 2);
            writer.Commit([&](const std::string& finalFile) { journal->AfterWrite(dest, finalFile); });
            passes.push_back(ParseJournal(JournalText(*journal)).writes);
        }
        ASSERT_EQ(vx::ImageDocument(dest).PageCount(), 6);
        // The first append, undone first, is taken out of the chain (the second followed it); the
        // second then finds the file no longer as it left it and is taken out too. The other way
        // round each is cut back as usual.
        const UndoOutcome one = UndoWrites(passes[firstUndoneFirst ? 0 : 1]);
        EXPECT_EQ(firstUndoneFirst ? one.takenOut : one.restored, 1);
        EXPECT_EQ(vx::ImageDocument(dest).PageCount(), 4);
        const UndoOutcome two = UndoWrites(passes[firstUndoneFirst ? 1 : 0]);
        EXPECT_EQ(firstUndoneFirst ? two.takenOut : two.restored, 1);
        EXPECT_EQ(vx::ImageDocument(dest).PageCount(), 2);
    }
}

// Another program appended to a document between two writes of the pass (the pass appends to a
// document once for each group of its pages, and takes the folder's turn for each): an undo never
// takes the other program's pages with it. The pass's later write is undone; its earlier one stays,
// its pages taken out of a TIFF file, left in any other (and said so). A repair that can finish
// the pass instead counts the file as written by another program.
TEST_F(JournalUndoTest, AnotherProgramsPagesBetweenTwoWritesOfThePassStay) {
    struct Case {
        const char* file;
        int oldPages;
        std::vector<int> widthsAfter;  // the pages' widths after the undo: 200 the old and the pass's, 240 the other's
        bool takenOut;
    };
    const Case cases[] = {
        {"grown.tif", 2, {200, 200, 240, 240}, true},
        {"new.tif", 0, {240, 240}, true},
        {"grown.pdf", 2, {200, 200, 200, 200, 240, 240}, false},
        {"new.pdf", 0, {200, 200, 240, 240}, false},
    };
    const std::string source = MakeTiff("source.tif", 2, 50);
    const std::string otherSource = dir.File("other.tif");
    vx::test::WriteTiff(otherSource, {vx::test::MakePattern(240, 150, 1, 200, 80), vx::test::MakePattern(240, 150, 1, 200, 81)});
    const auto widths = [](const std::string& path) {
        std::vector<int> found;
        if (!fs::exists(path)) return found;
        vx::ImageDocument doc(path);
        for (int p = 1; p <= doc.PageCount(); ++p) found.push_back(doc.ReadPage(p).raster.width);
        return found;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string dest = MakeDocument(c.file, c.oldPages, 1);
        auto journal = SessionJournal::Create(journals, std::string("between-") + c.file);
        ASSERT_TRUE(journal);
        const auto passWrite = [&] {
            vx::DocumentWriter writer(dest, vx::DocumentWriter::Start::Append, {});
            Announce(*journal, writer, dest, true);
            writer.AppendPages(source, 1, 2);
            writer.Commit([&](const std::string& finalFile) { journal->AfterWrite(dest, finalFile); });
        };
        passWrite();
        {
            vx::DocumentWriter other(dest, vx::DocumentWriter::Start::Append, {});
            other.AppendPages(otherSource, 1, 2);
            other.Commit();
        }
        passWrite();
        const std::vector<JournalWrite> writes = ParseJournal(JournalText(*journal)).writes;
        ASSERT_EQ(writes.size(), 2u);
        EXPECT_EQ(FilesWrittenSince(writes), std::vector<std::string>{dest});
        const UndoOutcome outcome = UndoWrites(writes);
        EXPECT_EQ(widths(dest), c.widthsAfter);
        EXPECT_EQ(OtherFiles(c.file), 0) << "a temporary file or backup is left beside the file";
        EXPECT_EQ(outcome.takenOut, c.takenOut ? 1 : 0);
        EXPECT_EQ(outcome.left, c.takenOut ? 0 : 1);
        EXPECT_EQ(outcome.restored + outcome.removed, 0);
        ASSERT_EQ(outcome.failures.size(), 1u);
        EXPECT_NE(outcome.failures[0].find(dest + " was written by another program between the pass's writes"),
                  std::string::npos)
            << outcome.failures[0];
        EXPECT_EQ(outcome.failures[0].find("2 pages are taken out") != std::string::npos, c.takenOut)
            << outcome.failures[0];
    }
}

// Two programs whose journals have one name (two users of one computer whose sessions started in
// the same second) replace the same document: each keeps its old content under a name of its own.
// The one that commits drops its backups; the other, killed before its commit, finds its own and
// leaves the document the first wrote into since, with every page of both.
TEST_F(JournalUndoTest, JournalsOfOneNameKeepBackupsOfTheirOwn) {
    const std::string source = MakeTiff("source.tif", 2, 50);
    const std::string dest = dir.File("shared.pdf");
    auto killed = SessionJournal::Create(journals, "2026-12-14_04-00-00.scanhost");
    auto other = SessionJournal::Create(dir.Folder("OtherUser"), "2026-12-14_04-00-00.scanhost");
    ASSERT_TRUE(killed && other);
    const auto write = [&](SessionJournal& journal, const std::string& file) {
        vx::DocumentWriter writer(file, vx::DocumentWriter::Start::Append, {});
        Announce(journal, writer, file, true);
        writer.AppendPages(source, 1, 2);
        writer.Commit([&](const std::string& finalFile) { journal.AfterWrite(file, finalFile); });
    };
    // Their second writes each replace the document with a backup of the same number.
    write(*killed, dest);
    write(*killed, dest);
    write(*other, dir.File("first.pdf"));
    write(*other, dest);
    other->EndPass();
    ASSERT_EQ(vx::ImageDocument(dest).PageCount(), 6);
    const UndoOutcome outcome = UndoWrites(ParseJournal(JournalText(*killed)).writes);
    EXPECT_EQ(vx::ImageDocument(dest).PageCount(), 6);
    EXPECT_EQ(outcome.left, 1);
    EXPECT_EQ(outcome.removed, 0);
    EXPECT_EQ(OtherFiles("shared.pdf"), 0) << "a backup is left beside the file";
}


// Writes the pass takes back (the pages of an input that stays) are undone at once to the exact
// old bytes, and no later undo counts them: a roll-back of the pass undoes only the others. When
// the pass ends between the record of the take-back and its undo, the repair finishes the undo
// and makes the step again.
TEST_F(JournalUndoTest, WritesTakenBackAreUndoneOnceAndARepairFinishesTheirUndo) {
    const std::string source = MakeTiff("source.tif", 1, 50);
    for (const bool endedBeforeTheUndo : {false, true}) {
        SCOPED_TRACE(endedBeforeTheUndo ? "ended between the record and the undo" : "undone at once");
        const std::string prefix = endedBeforeTheUndo ? "ended-" : "done-";
        const std::string tiff = MakeTiff(prefix + "a.tif", 2, 7), pdf = MakePdf(prefix + "b.pdf", 2, 9);
        const std::string tiffBefore = ReadText(tiff), pdfBefore = ReadText(pdf);
        auto journal = SessionJournal::Create(journals, prefix + "take-back");
        ASSERT_TRUE(journal);
        int step = 0;
        for (const std::string& dest : {tiff, pdf}) {
            const JournalUnit unit(journal.get(), "document " + std::to_string(step++));
            vx::DocumentWriter writer(dest, vx::DocumentWriter::Start::Append, {});
            Announce(*journal, writer, dest, true);
            writer.AppendPages(source, 1, 1);
            writer.Commit([&](const std::string& finalFile) { journal->AfterWrite(dest, finalFile, 2); });
        }
        const std::string pdfAfter = ReadText(pdf);
        if (!endedBeforeTheUndo) {
            const UndoOutcome outcome = journal->TakeBack({1});
            EXPECT_EQ(outcome.failures, std::vector<std::string>{});
            EXPECT_EQ(ReadText(pdf), pdfBefore);
            EXPECT_EQ(ParseJournal(JournalText(*journal)).writes.at(1).undone, true);
            const UndoOutcome rolledBack = journal->RollBack();
            EXPECT_EQ(rolledBack.restored, 1) << "the TIFF file only";
            EXPECT_EQ(rolledBack.failures, std::vector<std::string>{});
            EXPECT_EQ(ReadText(tiff), tiffBefore);
            EXPECT_EQ(ReadText(pdf), pdfBefore);
            continue;
        }
        journal->SetStepHook([](std::string_view step) {
            if (step == "undone") throw std::runtime_error("ended");
        });
        EXPECT_THROW(journal->TakeBack({1}), std::runtime_error);
        EXPECT_EQ(ReadText(pdf), pdfAfter);
        // The journal as a process that ended there leaves it, taken by the next start.
        const std::string stale = journals + "/stale-take-back.svj";
        WriteText(stale, JournalText(*journal));
        auto repair = SessionJournal::TakeStale(stale);
        ASSERT_TRUE(repair);
        EXPECT_EQ(repair->SettleBegunWrites(), std::vector<std::string>{});
        EXPECT_EQ(ReadText(pdf), pdfBefore);
        EXPECT_TRUE(repair->DoneStepOf("document 0"));
        EXPECT_FALSE(repair->DoneStepOf("document 1")) << "made again by the repair";
        EXPECT_NE(ReadText(tiff), tiffBefore) << "a write not taken back stays";
        repair->TakeBack({0});
        EXPECT_FALSE(repair->DoneStepOf("document 0")) << "a step taken back is made again";
        EXPECT_EQ(ReadText(tiff), tiffBefore);
    }
}

// A move's copy placed as a second name of its input grows with the input when a scanner still
// writes it: taking the copy back, or undoing the pass, takes only the name away, and the input
// keeps every byte, its new page too.
TEST_F(JournalUndoTest, AMovesCopyThatIsASecondNameOfItsInputOnlyLosesThatName) {
    const std::string source = MakeTiff("source.tif", 1, 50);
    for (const bool rolledBack : {false, true}) {
        SCOPED_TRACE(rolledBack ? "the pass undone" : "the copy taken back");
        const std::string prefix = rolledBack ? "undone-" : "taken-";
        const std::string input = MakeTiff(prefix + "in.tif", 2, 3);
        const std::string copy = dir.File(prefix + "moved.tif");
        auto journal = SessionJournal::Create(journals, prefix + "copy");
        ASSERT_TRUE(journal);
        {
            const JournalUnit unit(journal.get(), InputCopyStep(input));
            journal->BeforeWrite(copy, true);
            journal->AfterWrite(copy, input);
            ASSERT_EQ(::link(input.c_str(), copy.c_str()), 0);
        }
        {
            vx::DocumentWriter scanner(input, vx::DocumentWriter::Start::Append, {});
            scanner.AppendPages(source, 1, 1);
            scanner.Commit();
        }
        ASSERT_TRUE(fs::equivalent(input, copy)) << "grown in place";
        const std::string grown = ReadText(input);
        const UndoOutcome outcome = rolledBack ? journal->RollBack() : journal->TakeBack({0});
        EXPECT_EQ(outcome.failures, std::vector<std::string>{});
        EXPECT_EQ(outcome.removed, 1);
        EXPECT_FALSE(fs::exists(copy));
        EXPECT_TRUE(ReadText(input) == grown) << "the input is not as the scanner left it";
        EXPECT_EQ(vx::ImageDocument(input).PageCount(), 3);
    }
}

// A write of the pass whose last step failed after it told the journal how it would leave the file
// (a rename refused, a sync that failed) is known as the pass's own: taken back with the later
// writes of the file, the file gets its exact old bytes again and no other program is named; a
// repair does not count it as made.
TEST_F(JournalUndoTest, AWriteWhoseLastStepFailedIsKnownAsThePassOwn) {
    const std::string source = MakeTiff("source.tif", 1, 60);
    const std::string pdf = MakePdf("failed.pdf", 2, 61);
    auto journal = SessionJournal::Create(journals, "last-step-failed");
    ASSERT_TRUE(journal);
    const auto append = [&](int step, bool lastStepFails) {
        const JournalUnit unit(journal.get(), "document " + std::to_string(step));
        vx::DocumentWriter writer(pdf, vx::DocumentWriter::Start::Append, {});
        Announce(*journal, writer, pdf, true);
        writer.AppendPages(source, 1, 1);
        if (!lastStepFails) {
            writer.Commit([&](const std::string& finalFile) { journal->AfterWrite(pdf, finalFile, 2 + step); });
            return;
        }
        // Told, then the rename is refused: the new content goes with its temporary file.
        const std::string refused = dir.Write(".failed.pdf.refused", "the new content");
        journal->AfterWrite(pdf, refused, 2 + step);
        fs::remove(refused);
        journal->LastStepFailed(pdf);
        writer.Abandon();
    };
    append(0, false);
    const std::string afterFirst = ReadText(pdf);
    append(1, true);
    append(2, false);
    EXPECT_EQ(ParseJournal(JournalText(*journal)).writes.at(1).after, "");

    const std::string stale = journals + "/stale-last-step.svj";
    WriteText(stale, JournalText(*journal));
    const UndoOutcome outcome = journal->TakeBack({1, 2});
    EXPECT_EQ(outcome.failures, std::vector<std::string>{});
    EXPECT_EQ(outcome.left, 0);
    EXPECT_EQ(ReadText(pdf), afterFirst);

    auto repair = SessionJournal::TakeStale(stale);
    ASSERT_TRUE(repair);
    repair->SettleBegunWrites();
    EXPECT_TRUE(repair->DoneStepOf("document 0"));
    EXPECT_FALSE(repair->DoneStepOf("document 1"));
}

}  // namespace
}  // namespace sv::test

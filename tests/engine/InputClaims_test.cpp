// The input files a pass holds against other programs, and files that leave their place while a
// pass works on them: a file another program holds is left to it without a word; one that a pipe,
// a folder or another file replaced, or that is gone, is said once by name and none of its pages
// is filed.
#include "tests/engine/SessionFixture.h"

#include "engine/InputClaims.h"
#include "foundation/UtilStrings.h"
#include "sessioncore/EngineServices.h"
#include "sessioncore/RunState.h"
#include "sessioncore/SessionJournal.h"
#include "sessioncore/SessionResults.h"
#include "sessioncore/StatusEvents.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>

namespace sv::test {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

TEST(InputClaimsTest, AFileIsHeldByOneTakerAtATimeAndItsPathWatched) {
    TempDir dir;
    const std::string a = dir.Write("a.tif", "a");
    const std::string b = dir.Write("b.tif", "b");
    const std::string pipe = dir.File("pipe.tif");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string folder = dir.Folder("folder.tif");

    InputClaims mine, other;
    mine.Reserve(8);
    other.Reserve(8);
    EXPECT_EQ(mine.Take(a), InputClaims::Claim::Held);
    EXPECT_EQ(mine.Take(a), InputClaims::Claim::Held) << "taken already";
    EXPECT_EQ(other.Take(a), InputClaims::Claim::Other);
    EXPECT_EQ(mine.Take(dir.File("none.tif")), InputClaims::Claim::Gone);
    EXPECT_EQ(mine.Take(pipe), InputClaims::Claim::NotAFile) << "opened without waiting for a writer";
    EXPECT_EQ(mine.Take(folder), InputClaims::Claim::NotAFile);
    EXPECT_EQ(mine.Take(b), InputClaims::Claim::Held);

    EXPECT_EQ(mine.Lost(a), "");
    EXPECT_EQ(mine.Lost(dir.File("never-taken.tif")), "");
    fs::rename(b, dir.File("moved.tif"));
    EXPECT_EQ(mine.Lost(b), "gone");
    ASSERT_EQ(::mkfifo(b.c_str(), 0600), 0);
    EXPECT_EQ(mine.Lost(b), "a pipe, socket or device");
    fs::remove(b);
    fs::create_directory(b);
    EXPECT_EQ(mine.Lost(b), "a folder");
    fs::remove(b);
    dir.Write("b.tif", "another b");
    EXPECT_EQ(mine.Lost(b), "another file");
    EXPECT_EQ(LostFileText("gone"), "The file is gone from its folder since the pass took it: none of its pages is filed");
    EXPECT_EQ(LostFileText("a folder"), "The file was replaced by a folder while the pass read it: none of its pages is filed");

    mine.ReleaseAll();
    EXPECT_EQ(other.Take(a), InputClaims::Claim::Held);
    EXPECT_EQ(other.Lost(b), "");
}

// Calls the action once, when the session raises the phase.
class AtPhase final : public IStatusPanel {
public:
    AtPhase(std::string phase, std::function<void()> action) : phase_(std::move(phase)), action_(std::move(action)) {}
    void UpdateStatus(const XmlDoc& statusDoc) override {
        const pugi::xml_node root = statusDoc->document_element();
        if (action_ && std::string(root.attribute("Event").value()) == "phaseChange" &&
            root.attribute("Phase").value() == phase_) {
            std::function<void()> action = std::move(action_);
            action_ = nullptr;
            action();
        }
    }
    void DisplayText(const std::string&, bool) override {}

private:
    std::string phase_;
    std::function<void()> action_;
};

// A file another program holds (it takes files from the same folder) is not this run's: it stays
// as it is, without a line, and the run files the others; once the other program lets it go (and
// leaves it there), a run takes it.
TEST_F(SessionTest, AFileAnotherProgramHoldsIsLeftToItWithoutAWord) {
    DocumentProject(101, 3);
    const std::string a = MakeInput("a.tif", {"C:ALPHA", ""});
    MakeInput("b.tif", {"C:BETA"});
    InputClaims otherProgram;
    otherProgram.Reserve(1);
    ASSERT_EQ(otherProgram.Take(a), InputClaims::Claim::Held);
    XmlDoc doc = RunSession();
    EXPECT_EQ(run.gCmdErrors(), "");
    EXPECT_EQ(Documents(doc), (std::map<std::string, Names>{{"BETA.tif", {"b.tif#1"}}}));
    EXPECT_EQ(doc->select_nodes("//file").size(), 1u);
    EXPECT_EQ(FilesIn(in), Names{"a.tif"});

    otherProgram.ReleaseAll();
    doc = RunSession();
    EXPECT_EQ(run.gCmdErrors(), "");
    EXPECT_EQ(Documents(doc), (std::map<std::string, Names>{{"ALPHA.tif", {"a.tif#1", "a.tif#2"}}}));
    EXPECT_EQ(FilesIn(processed), (Names{"a.tif", "b.tif"}));
}

// A listed file that a pipe, a folder or another file replaces, or that goes, while the pass reads
// or before it writes, is one line naming the file: none of its pages is read on, written or
// said, and the other files are filed, in the program and in reading workers alike. The file's
// content, moved aside, is untouched.
TEST_F(SessionTest, AFileThatLeavesItsPlaceDuringThePassIsSaidOnceAndNotFiled) {
    using Replace = std::function<void(const std::string& path)>;
    const std::string pipeText = "The file was replaced by a pipe, socket or device while the pass read it";
    const struct {
        const char* name;
        const char* phase;
        Replace replace;
        std::string line;
    } cases[] = {
        {"a pipe while read", "READING BARCODES", [](const std::string& p) { ::mkfifo(p.c_str(), 0600); }, pipeText},
        {"a pipe before written", "CREATE DOCUMENT", [](const std::string& p) { ::mkfifo(p.c_str(), 0600); }, pipeText},
        {"a folder", "READING BARCODES", [](const std::string& p) { fs::create_directory(p); },
         "The file was replaced by a folder while the pass read it"},
        {"another file", "CREATE DOCUMENT", [](const std::string& p) { WriteText(p, "other"); },
         "The file was replaced by another file while the pass read it"},
        {"nothing", "READING BARCODES", [](const std::string&) {}, "The file is gone from its folder since the pass took it"},
    };
    for (const auto& c : cases) {
        for (const int workers : {0, 2}) {
            SCOPED_TRACE(std::string(c.name) + ", workers " + std::to_string(workers));
            SetUp();
            run.gReadingWorkers() = workers;
            if (workers > 0) run.gReadingWorkerProgram() = SV_PROGRAM;
            DocumentProject(102, 3);
            MakeInput("a.tif", {"C:ALPHA", ""});
            const std::string b = MakeInput("b.tif", {"", "", "", "C:BETA", ""});
            const std::string aside = dir.File("aside-" + std::to_string(&c - cases) + "-" + std::to_string(workers) + ".tif");
            AtPhase swap(c.phase, [&] {
                fs::rename(b, aside);
                c.replace(b);
            });
            run.gEngineServices().statusPanel = &swap;
            const XmlDoc doc = RunSession();
            run.gEngineServices().statusPanel = nullptr;

            EXPECT_EQ(run.gCmdErrors(), b + ": " + c.line + ": none of its pages is filed");
            EXPECT_EQ(Documents(doc), (std::map<std::string, Names>{{"ALPHA.tif", {"a.tif#1", "a.tif#2"}}}));
            EXPECT_TRUE(Documents(doc, "docExcept").empty());
            EXPECT_EQ(FilesIn(processed), Names{"a.tif"});
            EXPECT_TRUE(fs::exists(aside));
        }
    }
}

// A file that leaves its place while the pass writes its documents: its pages not written yet are
// no document's line but the file's one line, the pages of it already written are taken back out
// (said in a second line), and the file stays untouched where it went.
TEST_F(SessionTest, AFileThatLeavesItsPlaceWhileItsDocumentsAreWrittenIsSaidOnceByName) {
    const std::string gone = ": The file is gone from its folder since the pass took it: none of its pages is filed";
    const struct {
        const char* name;
        const char* movedAfter;  // the document whose write it leaves after
        std::size_t lines;
    } cases[] = {
        {"no page of it written yet", "ALPHA.tif", 1},
        {"pages of it written", "BETA.tif", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        DocumentProject(102, 3);
        MakeInput("a.tif", {"C:ALPHA", ""});
        const std::string b = MakeInput("b.tif", {"C:BETA", "", "C:GAMMA", ""});
        const std::string aside = dir.File("aside-" + std::to_string(&c - cases) + ".tif");
        bool moved = false;
        run.gJournalStepHook() = [&](std::string_view step) {
            if (moved || step != "written" || !run.Journal()->Writes().back().path.ends_with(c.movedAfter)) return;
            moved = true;
            fs::rename(b, aside);
        };
        const XmlDoc doc = RunSession();
        run.gJournalStepHook() = nullptr;

        ASSERT_TRUE(moved);
        const std::vector<std::string> lines = SplitByDelimiter(run.gCmdErrors(), "\r\n", false);
        ASSERT_EQ(lines.size(), c.lines) << run.gCmdErrors();
        EXPECT_EQ(lines[0], b + gone);
        if (c.lines > 1) EXPECT_EQ(lines[1].rfind(b + ": Input file is kept: ", 0), 0u) << lines[1];
        EXPECT_EQ(Documents(doc), (std::map<std::string, Names>{{"ALPHA.tif", {"a.tif#1", "a.tif#2"}}}));
        EXPECT_TRUE(Documents(doc, "docExcept").empty());
        EXPECT_TRUE(FilesIn(in).empty());
        EXPECT_TRUE(fs::exists(aside));
    }
}

// In a monitoring run the pipe that took the file's place is not said again by the passes after.
TEST_F(SessionTest, APipeThatTookAFilesPlaceIsSaidOnceInAMonitoringRun) {
    DocumentProject(101, 3);
    Set("Input\\MonitorAge", "0");
    const std::string a = MakeInput("a.tif", {"C:ALPHA", ""});
    AtPhase swap(statusphase::kReadingBarcodes, [&] {
        fs::rename(a, dir.File("aside.tif"));
        ::mkfifo(a.c_str(), 0600);
    });
    run.gEngineServices().statusPanel = &swap;
    int sleeps = 0;
    run.gSessionHooks().sleep = [&](int) {
        if (++sleeps == 30) Stop();
    };
    XmlDoc doc;
    std::string sources;
    run.gSession().BuildSources(sources);
    run.gSession().DoExec(false, doc, true);
    run.gEngineServices().statusPanel = nullptr;
    EXPECT_EQ(GetAttribute(GetSessionNode(doc), "pass"), "3");
    EXPECT_EQ(run.gCmdErrors(), a + ": The file was replaced by a pipe, socket or device while the pass read it: none of "
                                    "its pages is filed");
}

}  // namespace
}  // namespace sv::test

// Monitoring sessions: passes repeated after each wait until Stop, files arriving between passes,
// pause and resume through the Monitor command. The wait's sleeps are the test's own, so nothing
// waits for real.
#include "tests/engine/SessionFixture.h"

#include "sessioncore/EngineServices.h"
#include "sessioncore/RunState.h"
#include "sessioncore/SessionResults.h"
#include "sessioncore/StatusEvents.h"
#include "foundation/UtilStrings.h"
#include "foundation/UtilXmlAPI.h"
#include "tests/support/MessageBoxCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace sv::test {
namespace {

using Names = std::vector<std::string>;

// Records the phases the Status panel is shown.
class PhaseLog final : public IStatusPanel {
public:
    void UpdateStatus(const XmlDoc& statusDoc) override {
        const std::string phase = statusDoc->document_element().attribute("Phase").value();
        const std::string event = statusDoc->document_element().attribute("Event").value();
        if (event == "phaseChange" && !phase.empty()) phases.push_back(phase);
    }
    void DisplayText(const std::string&, bool) override {}
    int Count(const std::string& phase) const {
        int n = 0;
        for (const std::string& p : phases) n += p == phase ? 1 : 0;
        return n;
    }
    Names phases;
};

// The monitoring wait's sleeps; after the n-th wait (ten sleeps) the action of that wait runs.
class WaitScript {
public:
    WaitScript(RunContext& run, std::map<int, std::function<void()>> actions) : actions_(std::move(actions)) {
        run.gSessionHooks().sleep = [this](int) {
            if (++sleeps_ % 10 != 0) return;
            const auto action = actions_.find(sleeps_ / 10);
            if (action != actions_.end()) action->second();
        };
    }
    int Waits() const { return sleeps_ / 10; }

private:
    std::map<int, std::function<void()>> actions_;
    int sleeps_ = 0;
};

void PressStop(RunState& run) {
    RaiseStateUpdate(run, SVState::terminating);
    run.gRunControl().SetStopEnabled(false);
}

TEST_F(SessionTest, AMonitoringSessionTakesTheFilesThatArriveUntilStopped) {
    PhaseLog phases;
    run.gEngineServices().statusPanel = &phases;
    DocumentProject(101, 3);
    // Files changed within a minute are left for a later pass. The listing's clock runs two
    // minutes ahead while the files written so far are to count as old, else it is the real one.
    Set("Input\\MonitorAge", "1");
    std::chrono::minutes ahead{2};
    run.gSessionHooks().listClock = [&] { return std::chrono::system_clock::now() + ahead; };
    MakeInput("a.tif", {"C:A1", ""});
    // d.tif is copied in slowly, half of it in one wait and the rest in a later one.
    const std::string slow = MakeInput("d.tif", {"C:D1"});
    const std::string slowBytes = ReadText(slow);
    std::filesystem::remove(slow);
    std::int32_t stateWhileResumed = 0;
    bool activeWhileResumed = false;
    const WaitScript waits(run, {
        {1, [&] { MakeInput("b.tif", {"C:B1"}); }},
        // Pause: the wait repeats and no pass starts.
        {2, [&] {
             RaiseStateUpdate(run, SVState::Pausing);
             run.gRunControl().SetPauseEnabled(false);
             WriteText(slow, slowBytes.substr(0, slowBytes.size() / 2));
             ahead = std::chrono::minutes(0);
         }},
        {3, [&] { EXPECT_EQ(run.gState(), SVState::Pausing); }},
        // The Monitor command resumes: the session call returns at once, the state is monitoring.
        {4, [&] {
             RaiseStateUpdate(run, SVState::running);
             run.gRunControl().SetPauseEnabled(true);
             XmlDoc none;
             run.gSession().DoExec(false, none, true);
             stateWhileResumed = run.gState();
             activeWhileResumed = run.gSessionActive();
         }},
        {5, [&] {
             WriteText(slow, slowBytes);
             MakeInput("c.pdf", {"C:C1", ""});
         }},
        // Some time later the copies have been left alone long enough.
        {6, [&] { ahead = std::chrono::minutes(2); }},
        {7, [this] { PressStop(run); }},
    });
    XmlDoc doc;
    std::string sources;
    run.gSession().BuildSources(sources);
    run.gSession().DoExec(false, doc, true);

    ASSERT_TRUE(doc);
    EXPECT_EQ(run.gFatalError(), "");
    EXPECT_EQ(waits.Waits(), 7);
    EXPECT_EQ(stateWhileResumed, SVState::monitoring);
    EXPECT_TRUE(activeWhileResumed);
    EXPECT_FALSE(run.gSessionActive());
    EXPECT_EQ(run.gState(), SVState::stopped);
    EXPECT_EQ(GetAttribute(GetSessionNode(doc), "pass"), "5");
    EXPECT_EQ(phases.Count("MONITORING INPUT"), 5);
    EXPECT_EQ(phases.Count("DONE"), 1);
    EXPECT_EQ(Documents(doc), (std::map<std::string, Names>{{"A1.tif", {"a.tif#1", "a.tif#2"}},
                                                            {"B1.tif", {"b.tif#1"}},
                                                            {"C1.tif", {"c.pdf#1", "c.pdf#2"}},
                                                            {"D1.tif", {"d.tif#1"}}}));
    EXPECT_EQ(ExceptionTexts(doc), Names{});
    ExpectPagesEqualTheirSources(doc);
    EXPECT_EQ(FilesIn(processed), (Names{"a.tif", "b.tif", "c.pdf", "d.tif"}));
    // Each file was taken once: a and b in the passes after they arrived, the slow copy d and
    // c only once they had been left alone for the monitor age (passes 3 and 4 took nothing).
    Names taken;
    for (const pugi::xpath_node& f : doc->select_nodes("//file"))
        taken.push_back(GetAttribute(f.node(), "pass") + ":" + GetAttribute(f.node(), "images"));
    EXPECT_EQ(taken, (Names{"1:2", "2:1", "5:2", "5:1"}));

    // One stored session holding every pass, with one project.
    const XmlDoc stored = OpenXml(run.gSession().SessionLogFile(doc));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->select_nodes("//file").size(), 4u);
    EXPECT_EQ(stored->select_nodes("//project").size(), 1u);
    run.gEngineServices().statusPanel = nullptr;
}

TEST_F(SessionTest, StopDuringTheWaitEndsTheSessionAfterTheCurrentSecond) {
    DocumentProject(101, 3);
    MakeInput("a.tif", {"C:A1"});
    int sleeps = 0;
    run.gSessionHooks().sleep = [&](int) {
        if (++sleeps == 3) PressStop(run);
    };
    XmlDoc doc;
    std::string sources;
    run.gSession().BuildSources(sources);
    run.gSession().DoExec(false, doc, true);
    EXPECT_EQ(sleeps, 10);
    EXPECT_EQ(GetAttribute(GetSessionNode(doc), "pass"), "1");
    EXPECT_EQ(run.gState(), SVState::stopped);
}

// What stays wrong from pass to pass of a monitoring session (a source gone, a results file and a
// session log that cannot be written) is said when it begins, once an hour while it lasts and when
// it ends, not at every pass; the hour is the session's injected clock.
TEST_F(SessionTest, ALastingProblemIsSaidAsItBeginsEveryHourAndAsItEnds) {
    DocumentProject(101, 3);
    AppendingReport("$RLOG", "Logs");
    const std::string blocker = dir.Write("blocker", "a file where folders are wanted");
    const std::string gone = root + "/gone";
    Set("Input\\Source", "\"" + in + "\" \"" + gone + "\"");
    Set("Output\\Root", blocker + "/out");
    const std::string results = dir.Folder("results-is-a-folder");
    run.gSessionHooks().resultFileOption = [&] { return results; };
    auto now = std::chrono::steady_clock::time_point{};
    run.gLastingProblems().SetClock([&] { return now; });
    const WaitScript waits(run, {
        {3, [&] { now += std::chrono::hours(1); }},
        {5, [&] {
             std::filesystem::create_directory(gone);
             std::filesystem::remove(results);
             std::filesystem::remove(blocker);
         }},
        {7, [this] { PressStop(run); }},
    });
    XmlDoc doc;
    std::string sources;
    run.gSession().BuildSources(sources);
    run.gSession().DoExec(false, doc, true);

    EXPECT_EQ(run.gFatalError(), "");
    EXPECT_EQ(GetAttribute(GetSessionNode(doc), "pass"), "7");
    const std::vector<std::string> problems = {
        "Source does not exists: " + gone,
        "Results file cannot be written: " + results + " (Is a directory)",
        // The session log report's folder, in the output root.
        "Cannot create folder " + blocker + "/: a file of that name is in the way",
    };
    const std::vector<std::string> lines = SplitByDelimiter(run.gCmdErrors(), "\r\n", false);
    for (const std::string& problem : problems) {
        SCOPED_TRACE(problem);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), problem + " in session"), 2);  // begun, an hour on
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "No longer so: " + problem + " in session"), 1);
    }
    EXPECT_EQ(lines.size(), 3u * 3u) << run.gCmdErrors();
}

// A script the project names that cannot be loaded is a lasting problem too, and while it lasts
// the passes take no file: what is there and what arrives waits in its folder (the pages would be
// read without the script), and is read, filed and moved by the first pass that loads the script,
// fixed in its file meanwhile. A run with a window shows its box when the line is said, not at
// every pass.
TEST_F(SessionTest, WhileAScriptCannotBeLoadedTheFilesWaitForIt) {
    MessageBoxCapture boxes;
    DocumentProject(101, 3);
    Set("Input\\MonitorAge", "0");  // files are taken as they come
    dir.Write("Scripts/Raw/Fix.vbs", "Sub Enhance()\n  x = \nEnd Sub\n");
    LibraryScripts panel("Fix.vbs", dir.File("Scripts"));
    run.gReadingPanels().scripts = &panel;
    auto now = std::chrono::steady_clock::time_point{};
    run.gLastingProblems().SetClock([&] { return now; });
    MakeInput("a.tif", {"C:A1", ""});
    Names waiting;
    const WaitScript waits(run, {
        {1, [&] { MakeInput("b.tif", {"C:B1"}); }},
        {2, [&] { now += std::chrono::hours(1); }},
        {3, [&] {
             waiting = FilesIn(in);
             dir.Write("Scripts/Raw/Fix.vbs", "Sub Enhance()\nEnd Sub\n");
         }},
        {5, [this] { PressStop(run); }},
    });
    XmlDoc doc;
    std::string sources;
    run.gSession().BuildSources(sources);
    run.gSession().DoExec(false, doc, true);
    run.gReadingPanels().scripts = nullptr;

    EXPECT_EQ(run.gFatalError(), "");
    EXPECT_EQ(GetAttribute(GetSessionNode(doc), "pass"), "5");
    EXPECT_EQ(waiting, (Names{"a.tif", "b.tif"}));
    EXPECT_EQ(Documents(doc), (std::map<std::string, Names>{{"A1.tif", {"a.tif#1", "a.tif#2"}}, {"B1.tif", {"b.tif#1"}}}));
    EXPECT_EQ(FilesIn(processed), (Names{"a.tif", "b.tif"}));
    Names taken;
    for (const pugi::xpath_node& f : doc->select_nodes("//file")) taken.push_back(GetAttribute(f.node(), "pass"));
    EXPECT_EQ(taken, (Names{"4", "4"}));

    const std::vector<std::string> lines = SplitByDelimiter(run.gCmdErrors(), "\r\n", false);
    ASSERT_EQ(lines.size(), 3u) << run.gCmdErrors();
    EXPECT_EQ(lines[0].rfind("Script Fix.vbs was not loaded: Script error ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1], lines[0]);  // an hour on
    EXPECT_EQ(lines[2], "No longer so: " + lines[0]);
    ASSERT_EQ(boxes.Texts().size(), 2u);  // as it began, an hour on
    const std::string box = boxes.Texts()[0];
    EXPECT_EQ(lines[0].rfind("Script Fix.vbs was not loaded: " + box.substr(0, box.find("\r\n")), 0), 0u) << box;
}

// A script without "Enhance" is said when the session first loads it, not at every pass, and its
// end is said once it has one; the plain read of the list files the pages meanwhile.
TEST_F(SessionTest, AScriptWithoutEnhanceIsSaidOnceWhileItStaysSo) {
    DocumentProject(101, 3);
    Set("Input\\MonitorAge", "0");
    const std::string script = dir.Write("Scripts/Raw/Later.vbs", "Sub Prepare()\nEnd Sub\n");
    LibraryScripts panel("No_Script Later.vbs", dir.File("Scripts"));
    run.gReadingPanels().scripts = &panel;
    MakeInput("a.tif", {"C:A1", ""});
    const WaitScript waits(run, {
        {1, [&] { MakeInput("b.tif", {"C:B1"}); }},
        {2, [&] { dir.Write("Scripts/Raw/Later.vbs", "Sub Enhance()\nEnd Sub\n"); }},
        {4, [this] { PressStop(run); }},
    });
    XmlDoc doc;
    std::string sources;
    run.gSession().BuildSources(sources);
    run.gSession().DoExec(false, doc, true);
    run.gReadingPanels().scripts = nullptr;

    const std::string said = "Script Later.vbs has no procedure Enhance: its entry reads nothing (" + script + ") in session";
    EXPECT_EQ(SplitByDelimiter(run.gCmdErrors(), "\r\n", false), (Names{said, "No longer so: " + said}));
    EXPECT_EQ(Documents(doc), (std::map<std::string, Names>{{"A1.tif", {"a.tif#1", "a.tif#2"}}, {"B1.tif", {"b.tif#1"}}}));
}

}  // namespace
}  // namespace sv::test

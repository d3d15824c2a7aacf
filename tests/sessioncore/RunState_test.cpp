#include "sessioncore/RunState.h"

#include "foundation/clsXmlSettings.h"
#include "tests/sessioncore/SessionCoreFixture.h"
#include "tests/support/XmlAssertions.h"
#include "tests/support/TempDir.h"

#include <string>
#include <vector>

namespace sv::test {
namespace {

using RunStateTest = SessionCoreTest;

TEST_F(RunStateTest, StateNamesAreTheMemberNames) {
    const std::pair<std::int32_t, const char*> cases[] = {
        {0, "stopped"},  {16, "startProcessing"}, {32, "startMonitoring"}, {17, "running"},
        {33, "monitoring"}, {4, "terminating"},   {8, "Pausing"},          {5, ""},
    };
    for (const auto& [state, name] : cases) EXPECT_EQ(SVStateName(state), name) << state;
}

TEST_F(RunStateTest, RunIsActiveWhileStopIsEnabledOrASampleIsRead) {
    struct Case {
        bool stop, pause, continuous, sampleRead;
        bool processing, paused;
    };
    const Case cases[] = {
        {false, false, false, false, false, false},
        {true, true, false, false, true, false},
        {true, true, true, false, true, false},    // monitoring, running
        {true, false, true, false, true, true},    // monitoring, paused
        {true, false, false, false, true, false},  // single pass: never paused
        {false, false, true, false, false, false}, // no run
        {false, false, true, true, true, true},    // a sample read counts as a run
    };
    RunControl& controls = run.gRunControl();
    for (const Case& c : cases) {
        controls.SetStopEnabled(c.stop);
        controls.SetPauseEnabled(c.pause);
        controls.SetTestReadActive(c.sampleRead);
        run.gContinuousRun() = c.continuous;
        EXPECT_EQ(run.IsProcessing(), c.processing) << c.stop << c.pause << c.continuous << c.sampleRead;
        EXPECT_EQ(run.IsMonitorPaused(), c.paused) << c.stop << c.pause << c.continuous << c.sampleRead;
        // Handed to long work as its stop hook, the controls ask it to stop once no run is active.
        const StopHook& hook = controls;
        EXPECT_EQ(hook.StopRequested(), !c.processing);
    }
}

TEST_F(RunStateTest, CommandLineErrorsAreJoinedByLineBreaks) {
    run.AddCommandLineError("first");
    run.AddCommandLineError("second");
    EXPECT_EQ(run.gCmdErrors(), "first\r\nsecond");
}

// Whoever listens hears each line as it is added, as the error text holds it.
TEST_F(RunStateTest, EachCommandLineErrorIsToldAsItIsAdded) {
    std::vector<std::string> told;
    run.gCommandLineErrorHook() = [&](const std::string& line) { told.push_back(line); };
    run.AddCommandLineError("first");
    run.AddCommandLineError("an XML error\r\nat line 3");
    run.gCmdErrors().clear();  // a session's start
    run.AddCommandLineError("third");
    EXPECT_EQ(told, (std::vector<std::string>{"first", "an XML error at line 3", "third"}));
}

TEST_F(RunStateTest, SourceFoldersCountOnlyExistingFolders) {
    TempDir dir;
    const std::string file = dir.Write("a.tif", "x");
    EXPECT_FALSE(run.AnySourceFolderExists());
    run.gSourcePaths() = {file, dir.File("missing")};
    EXPECT_FALSE(run.AnySourceFolderExists());
    run.gSourcePaths().push_back(dir.Folder("in"));
    EXPECT_TRUE(run.AnySourceFolderExists());
}

// The mode tests answer from the settings the session loaded, with no service connected: a
// change of the project counts only once it is loaded again.
TEST_F(RunStateTest, ModeTestsFollowTheLoadedProfile) {
    const struct {
        const char* goal;
        const char* profile;
        bool reporting, document;
    } cases[] = {
        {"104", "101", true, false}, {"105", "100", false, true}, {"105", "103", false, true},
        {"105", "99", false, false}, {"7", "101", false, false},  {nullptr, nullptr, false, true},
    };
    for (const auto& c : cases) {
        const std::string goal = c.goal != nullptr ? "<Main><Profile>" + std::string(c.goal) + "</Profile></Main>" : "";
        const std::string profile = c.profile != nullptr ? "<Doc><Profile>" + std::string(c.profile) + "</Profile></Doc>" : "";
        settings.doc = ParsedXml("<Sortivo><Root>" + goal + profile + "</Root></Sortivo>");
        run.LoadProject();
        EXPECT_EQ(run.IsReportingMode(), c.reporting) << goal << profile;
        EXPECT_EQ(run.IsDocumentMode(), c.document) << goal << profile;
        settings.doc = ParsedXml("<Sortivo><Root><Main><Profile>104</Profile></Main></Root></Sortivo>");
        EXPECT_EQ(run.IsReportingMode(), c.reporting);
    }
}

TEST_F(RunStateTest, StatusTextGoesToTheStatusPanel) {
    run.SetStatusText("ignored", false);  // no panel: nothing happens
    ConnectServices();
    run.SetStatusText("one", false);
    run.SetStatusText(" two", true);
    EXPECT_EQ(panel.text, "one two");
    run.SetStatusText("three", false);
    EXPECT_EQ(panel.text, "three");
}

}  // namespace
}  // namespace sv::test

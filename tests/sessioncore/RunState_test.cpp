#include "sessioncore/RunState.h"

#include "tests/sessioncore/SessionCoreFixture.h"
#include "tests/support/TempDir.h"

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

TEST_F(RunStateTest, SourceFoldersCountOnlyExistingFolders) {
    TempDir dir;
    const std::string file = dir.Write("a.tif", "x");
    EXPECT_FALSE(run.AnySourceFolderExists());
    run.gSourcePaths() = {file, dir.File("missing")};
    EXPECT_FALSE(run.AnySourceFolderExists());
    run.gSourcePaths().push_back(dir.Folder("in"));
    EXPECT_TRUE(run.AnySourceFolderExists());
}

TEST_F(RunStateTest, ModeTestsFollowTheProcessingMode) {
    // No processing connected: the mode is unknown, which is an error, not mode 0.
    EXPECT_EQ(CaughtError([this] { run.IsReportingMode(); }).description(),
              "No processing services are connected to the run");
    EXPECT_THROW(run.IsDocumentMode(), SvError);
    ConnectServices();
    for (int mode = 0; mode <= 6; ++mode) {
        processing.mode = mode;
        EXPECT_EQ(run.IsReportingMode(), mode == 5) << mode;
        EXPECT_EQ(run.IsDocumentMode(), mode >= 1 && mode <= 4) << mode;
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

/*
 * Checks how the session commands start, pause, stop and close, with a fake session runner in
 * place of the engine and lambdas in place of the window. A test calls a command or the idle
 * timer's tick, the commands call the fake's BuildSources and DoExec, and DoExec calls back into
 * DoExecInit and DoExecEnd as a session would. What the window would be told arrives through the
 * hooks and is kept in the fixture for the assertions. The shared RunState carries the state and
 * the session flags between commands, fake and test. Checks on a running session have to sit
 * inside the fake's step hooks, because the commands are idle again when Start or Monitor returns.
 */
#include "shell/SessionCommands.h"

#include "sessioncore/StatusEvents.h"
#include "foundation/MruList.h"
#include "foundation/SvError.h"
#include "foundation/clsXmlSettings.h"
#include "panels/frmPreferences.h"
#include "shell/ProjectConfig.h"
#include "shell/ProjectFiles.h"
#include "tests/support/FakePanels.h"
#include "tests/support/TempDir.h"
#include "tests/support/XdgFolders.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <vector>

namespace sv {
namespace {

using test::TempDir;
using ::testing::ElementsAre;

// The session run as the engine does it around the commands: the session layout, the session
// (a step the test chooses, run in the middle of it), the idle layout.
class FakeSession : public ISessionRunner {
public:
    // Both pointers are borrowed from the fixture, and DoExec follows them unchecked, so they must
    // be set before a session starts.
    SessionCommands* commands = nullptr;
    RunState* state = nullptr;
    std::function<void()> duringSession;
    std::vector<bool> runs;  // continuous flag of every session that ran
    // Counts calls, including one whose hook raises, since the count goes up before the hook runs.
    int buildSources = 0;

    // Empty hooks are skipped. A hook may raise, and the error then passes through the fake
    // uncaught to whoever called it.
    std::function<void()> onBuildSources;
    std::function<void()> beforeSessionLayout;

    void BuildSources() override {
        ++buildSources;
        if (onBuildSources) onBuildSources();
    }
    // The steps run in a fixed order: flags set, session layout, the test's step, idle layout,
    // flag cleared. If a hook raises, DoExecEnd and the clearing of gSessionActive are skipped, so
    // bringing the flag and the buttons back is left to the caller, which the tests on failing
    // sessions rely on.
    void DoExec(bool continuous) override {
        // Returns before the run is recorded, so a refused nested call leaves no entry in runs.
        if (state->gSessionActive()) return;
        runs.push_back(continuous);
        state->gSessionActive() = true;
        state->gContinuousRun() = continuous;
        // Runs with the session already marked active but before its layout is set, which lets a
        // test fail a start halfway.
        if (beforeSessionLayout) beforeSessionLayout();
        commands->DoExecInit();
        // Only a continuous run has its state set here; a single pass is expected to reach running
        // without help from the fake.
        if (continuous) RaiseStateUpdate(*state, SVState::monitoring);
        if (duringSession) duringSession();
        commands->DoExecEnd();
        state->gSessionActive() = false;
    }
};

// The commands' states as the toolbar shows them.
struct Buttons {
    // Cases fill these by position: {false, true, false, true} means Monitor and Stop enabled,
    // Start and Pause disabled.
    bool start, monitor, pause, stop;
    bool operator==(const Buttons&) const = default;
};

// Wires real commands, project and run state to the fake session. Members are built in the order
// they are declared, so those passed to project, run and commands must stay declared above them;
// dir comes first because the path of the working configuration is made from it.
class SessionCommandsTest : public ::testing::Test {
protected:
    SessionCommandsTest() : project(forms, settings, recent, lastError, dir.File("$Config.svp")),
                            run(settings), commands(project, session, run, preferences) {}

    void SetUp() override {
        test::UseTestXdgFolders();
        run.gState() = SVState::stopped;
        run.gSessionActive() = false;
        run.gContinuousRun() = false;
        run.gExitAfterSession() = false;
        session.commands = &commands;
        session.state = &run;
        commands.toolbarsLoaded = true;
        // The map holds only what the commands announced, so comparing it with the commands' own
        // answers shows whether a change was passed on.
        commands.hooks.commandChanged = [this](SessionCommand command, bool enabled) {
            toolbar[ToolbarKey(command)] = enabled;
        };
        commands.hooks.programEnds = [this] { ++programEnds; };
        commands.hooks.hideTrayIcon = [this] { trayHidden = true; };
        // Recorded as command, slash, index: the command "status" with an empty index becomes
        // "status/".
        commands.hooks.writeServiceStatus = [this](const std::string& command, const std::string& idx) {
            statusWrites.push_back(command + "/" + idx);
        };
        commands.hooks.pollStatusPipe = [] {};
    }
    void TearDown() override {
        run.gState() = SVState::stopped;
        run.gExitAfterSession() = false;
    }

    // The Stop command is kept under the key "Cancel". Looking up a key that was not announced yet
    // inserts false, so such a button reads as disabled, and the method cannot be const.
    Buttons Toolbar() { return {toolbar["Start"], toolbar["Monitor"], toolbar["Pause"], toolbar["Cancel"]}; }
    Buttons Commands() const {
        return {commands.StartEnabled(), commands.MonitorEnabled(), commands.PauseEnabled(), commands.StopEnabled()};
    }

    TempDir dir;
    ProjectContext context;
    OptionForms forms{context};
    ControlContainer mainWindowControls{"frmSV"};
    clsXmlSettings settings;
    MruList recent;
    std::string lastError;
    ProjectConfig project;
    RunState run;
    FakeSession session;
    frmPreferences preferences;  // the design values: no prompts
    SessionCommands commands;
    std::map<std::string, bool> toolbar;
    std::vector<std::string> statusWrites;
    int programEnds = 0;
    bool trayHidden = false;
};

// Each case takes its picture from inside the session and then checks the idle states once the
// command has returned. For the paused case, Monitor starts a continuous run, the fake raises
// monitoring, and Pause turns the state to Pausing with Monitor enabled again in place of Pause.
TEST_F(SessionCommandsTest, CommandStatesFollowTheSessionAndReachTheToolbar) {
    struct Case {
        const char* name;
        bool monitor;
        std::function<void(SessionCommands&)> act;  // during the session
        Buttons expected;
        std::int32_t state;
    };
    const Case cases[] = {
        {"single pass", false, {}, {false, false, false, true}, SVState::running},
        {"monitoring", true, {}, {false, false, true, true}, SVState::monitoring},
        {"monitoring, paused", true, [](SessionCommands& c) { c.Pause(); }, {false, true, false, true},
         SVState::Pausing},
        {"after Stop", false, [](SessionCommands& c) { c.Stop(); }, {false, false, false, false},
         SVState::terminating},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Buttons seen{};
        Buttons seenOnToolbar{};
        std::int32_t stateSeen = -1;
        session.duringSession = [&] {
            // The case's action has to come before the readings, which are meant to show its
            // effect.
            if (c.act) c.act(commands);
            seen = Commands();
            seenOnToolbar = Toolbar();
            stateSeen = run.gState();
        };
        if (c.monitor) {
            commands.Monitor();
        } else {
            commands.Start();
        }
        EXPECT_EQ(seen, c.expected);
        EXPECT_EQ(seenOnToolbar, c.expected);
        EXPECT_EQ(stateSeen, c.state);
        // Idle again: Start enabled, Monitor only with an existing input folder, Pause and Stop off.
        EXPECT_EQ(Commands(), (Buttons{true, false, false, false}));
        EXPECT_EQ(run.gState(), SVState::stopped);
        EXPECT_TRUE(commands.IdleControlsEnabled());
    }
}

// Lets each step of a session fail in turn and expects the same outcome: the error is held back
// from the caller, the commands are idle and the message is reported.
TEST_F(SessionCommandsTest, ASessionThatRaisesEndsStoppedIdleAndReported) {
    const auto raise = [] { RaiseError(5, "Test", "disk gone"); };
    struct Case {
        const char* name;
        bool monitor;
        // Pointer to one of the fake's hook members, so that the same loop can plant the error at
        // a different step for each case.
        std::function<void()> FakeSession::*step;
    };
    const Case cases[] = {
        {"building the sources", false, &FakeSession::onBuildSources},
        {"starting the session", true, &FakeSession::beforeSessionLayout},
        {"during the session", false, &FakeSession::duringSession},
        {"during a monitoring session", true, &FakeSession::duringSession},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the hooks and the recorded runs of the previous case. It also nulls the two
        // pointers, which is why they are set again straight after.
        session = FakeSession{};
        session.commands = &commands;
        session.state = &run;
        // The commands and the run state are shared by all cases, so messages left by the previous
        // one would spoil the exact comparisons below.
        statusWrites.clear();
        run.gCmdErrors().clear();
        run.gLastError().clear();
        run.gFatalError().clear();
        session.*c.step = raise;

        EXPECT_NO_THROW(c.monitor ? commands.Monitor() : commands.Start());
        // Where the error is raised inside DoExec, the fake did not clear this flag itself, so the
        // commands must have done it.
        EXPECT_FALSE(run.gSessionActive());
        EXPECT_EQ(run.gState(), SVState::stopped);
        EXPECT_EQ(Commands(), (Buttons{true, false, false, false}));
        EXPECT_TRUE(toolbar["Start"]);
        EXPECT_FALSE(toolbar["Pause"]);
        EXPECT_FALSE(toolbar["Cancel"]);
        EXPECT_TRUE(commands.IdleControlsEnabled());
        EXPECT_EQ(run.gLastError(), "disk gone");
        EXPECT_EQ(run.gFatalError(), "disk gone");
        EXPECT_EQ(run.gCmdErrors(), "FATAL EXCEPTION: disk gone");
        EXPECT_THAT(statusWrites, ElementsAre("status/"));
        const pugi::xml_node message = run.gStatusDoc()->document_element().find_child_by_attribute(
            "Message", "type", statusmsg::kSessionFatalException);
        EXPECT_STREQ(message.text().get(), "FATAL EXCEPTION: disk gone");

        // The next request starts a session again.
        session.*c.step = nullptr;
        run.gState() = SVState::startProcessing;
        commands.Timer1Tick();
        // An error in building the sources comes before DoExec, so only the second session is
        // recorded. The other steps fail after DoExec has recorded the run, which makes two.
        EXPECT_EQ(session.runs.size(), c.step == &FakeSession::onBuildSources ? 1u : 2u);
        EXPECT_EQ(run.gState(), SVState::stopped);
    }
}

// The request to end arrives in mid-session and the session then fails, so the failure path has to
// honour it too, and only once.
TEST_F(SessionCommandsTest, AFailedSessionStillEndsTheProgramWhenAskedToDuringIt) {
    session.duringSession = [&] {
        commands.Terminate();
        RaiseError(5, "Test", "disk gone");
    };
    commands.Start();
    EXPECT_EQ(programEnds, 1);
}

// The inner Monitor call is made while the outer one is still inside DoExec. It must change the
// state and the buttons only, leaving one run and one status write for the pause and resume
// together.
TEST_F(SessionCommandsTest, MonitorWhilePausedResumesTheRunningSession) {
    session.duringSession = [&] {
        commands.Pause();
        commands.Monitor();
        EXPECT_EQ(run.gState(), SVState::monitoring);
        EXPECT_EQ(Toolbar(), (Buttons{false, false, true, true}));
    };
    commands.Monitor();
    EXPECT_THAT(session.runs, ElementsAre(true));  // no second session
    EXPECT_THAT(statusWrites, ElementsAre("status/"));
}

TEST_F(SessionCommandsTest, AStartWhileARunIsActiveLeavesTheRunAlone) {
    session.duringSession = [&] {
        commands.Start();
        run.gState() = SVState::startProcessing;  // a client's request cannot sneak in either
        commands.Timer1Tick();
        EXPECT_EQ(run.gState(), SVState::startProcessing);
        // The refused tick left the request standing, so the test puts the running state back
        // before the session ends.
        run.gState() = SVState::running;
    };
    commands.Start();
    EXPECT_EQ(session.runs.size(), 1u);
}

TEST_F(SessionCommandsTest, TheIdleTimerStartsQueuedRequestsOnce) {
    std::vector<std::function<void()>> posted;
    // Keeps the posted starts instead of running them; the test calls them by hand and so plays
    // the event loop.
    commands.hooks.post = [&](std::function<void()> start) { posted.push_back(std::move(start)); };

    run.gState() = SVState::startProcessing;
    commands.Timer1Tick();
    commands.Timer1Tick();  // the start is already waiting in the event loop
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_TRUE(session.runs.empty());
    posted.front()();
    EXPECT_THAT(session.runs, ElementsAre(false));
    EXPECT_EQ(run.gState(), SVState::stopped);

    // Emptied before each round so that front() is the start posted by the next tick, not one
    // already run.
    posted.clear();
    run.gState() = SVState::startMonitoring;
    commands.Timer1Tick();
    run.gState() = SVState::stopped;  // taken back before the event loop got to it
    ASSERT_EQ(posted.size(), 1u);
    // The posted function still runs, but it looks at the state again, finds the request gone and
    // starts nothing.
    posted.front()();
    EXPECT_THAT(session.runs, ElementsAre(false));

    posted.clear();
    run.gState() = SVState::startMonitoring;
    commands.Timer1Tick();
    ASSERT_EQ(posted.size(), 1u);
    posted.front()();
    EXPECT_THAT(session.runs, ElementsAre(false, true));

    commands.pendingRequest = kPendingStart;
    // Takes the request from pendingRequest and starts the session at once, without a posted
    // function, and clears the string so that it is not served twice.
    commands.RunPendingRequest();
    EXPECT_TRUE(commands.pendingRequest.empty());
    EXPECT_THAT(session.runs, ElementsAre(false, true, false));
}

TEST_F(SessionCommandsTest, TheIdleTimerRefreshesOnlyWhileTheWindowIsVisibleAndIdle) {
    bool visible = false;
    commands.hooks.windowVisible = [&] { return visible; };
    commands.Timer1Tick();
    EXPECT_EQ(session.buildSources, 0);
    visible = true;
    commands.Timer1Tick();
    EXPECT_EQ(session.buildSources, 1);
    // Makes the commands look busy through the Stop state alone, with no session active; the tick
    // must skip the refresh, so the count stays at 1.
    run.gRunControl().SetStopEnabled(true);
    commands.Timer1Tick();
    EXPECT_EQ(session.buildSources, 1);
}

// A source list that cannot be built (a source naming a macro the table lacks) fails the refresh
// of the window's idle timer: the tick goes on with Monitor disabled, and a queued start is still
// taken and reports the failure as its session's fatal error on the Status panel.
TEST_F(SessionCommandsTest, TheIdleTimerGoesOnWhenTheSourcesCannotBeBuilt) {
    commands.hooks.windowVisible = [] { return true; };
    session.onBuildSources = [] { RaiseError(1, "Macros", "Unknown Macro: <Foo>"); };
    // Enabled beforehand so that finding it disabled afterwards proves the failed refresh turned
    // it off.
    commands.SetCommandEnabled(SessionCommand::Monitor, true);
    EXPECT_NO_THROW(commands.Timer1Tick());
    EXPECT_FALSE(commands.MonitorEnabled());
    EXPECT_FALSE(toolbar["Monitor"]);

    int statusShown = 0;
    // Hooked up after the first tick, so only the failure of the queued start is counted.
    commands.hooks.showStatusPanel = [&] { ++statusShown; };
    run.gState() = SVState::startProcessing;
    EXPECT_NO_THROW(commands.Timer1Tick());
    EXPECT_EQ(run.gState(), SVState::stopped);
    EXPECT_EQ(run.gLastError(), "Unknown Macro: <Foo>");
    EXPECT_TRUE(commands.StartEnabled());
    EXPECT_EQ(statusShown, 1);  // where the message is
}

TEST_F(SessionCommandsTest, TheCaptionNamesTheProjectAndItsModifiedMark) {
    std::vector<std::string> captions;
    commands.hooks.captionChanged = [&](const std::string& caption) { captions.push_back(caption); };
    commands.hooks.windowVisible = [] { return true; };
    // The tag ties the text box to the setting Main/LastConfig, so editing its text changes the
    // configuration that is compared with the snapshot.
    mainWindowControls.AddTextBox("txtLastResultFile_", "Node[Main\\LastConfig]");
    project.mainWindow = &mainWindowControls;

    EXPECT_EQ(commands.Caption(), "Sortivo  ");
    commands.Timer1Tick();  // no snapshot yet: no mark is computed
    EXPECT_TRUE(captions.empty());

    // Taken while the text box is still empty, which makes the later edit a difference. The
    // caption shows only the file name, scan.svp, of the path given here.
    project.SetProjectSnapshot(project.SaveConfigToDoc(), "/jobs/scan.svp");
    EXPECT_EQ(commands.Caption(), "Sortivo  [scan.svp]");
    mainWindowControls.FindControl("txtLastResultFile_")->SetText("edited");
    commands.Timer1Tick();
    EXPECT_THAT(captions, ElementsAre("Sortivo  [scan.svp] *"));
    commands.Timer1Tick();  // unchanged mark: no new caption
    EXPECT_EQ(captions.size(), 1u);
}

// With a session active, Close refuses, hides the tray icon and leaves a note in gExitAfterSession
// instead of ending the program there.
TEST_F(SessionCommandsTest, ClosingDuringASessionEndsTheProgramAfterIt) {
    session.duringSession = [&] {
        EXPECT_FALSE(commands.Close());
        EXPECT_TRUE(trayHidden);
        EXPECT_TRUE(run.gExitAfterSession());
        // Cleared so that the next check shows Terminate setting the flag by itself.
        run.gExitAfterSession() = false;
        commands.Terminate();
        EXPECT_TRUE(run.gExitAfterSession());
    };
    commands.Start();
    EXPECT_EQ(programEnds, 0);
}

TEST_F(SessionCommandsTest, AttachedClientsAreAskedToLetGoBeforeTheProgramEnds) {
    commands.automationMode = true;
    EXPECT_FALSE(commands.Close());  // nobody to ask: the window stays
    EXPECT_EQ(programEnds, 0);
    commands.Terminate();  // the controlling program ends it all the same
    EXPECT_EQ(programEnds, 1);

    int asked = 0;
    bool clientsLeave = false;
    // Closing learns that the clients have left from automationMode, which this hook clears only
    // when told to. While it stays set, Close returns false and programEnds stays at 1; once it is
    // cleared, the next Close succeeds and makes it 2.
    commands.hooks.releaseAutomationClients = [&] {
        ++asked;
        if (clientsLeave) commands.automationMode = false;
    };
    commands.automationMode = true;
    EXPECT_FALSE(commands.Close());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(programEnds, 1);
    clientsLeave = true;
    EXPECT_TRUE(commands.Close());
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(programEnds, 2);

    // "terminate" (and a termination signal through it) tells them too, attached or not.
    commands.automationMode = false;
    commands.Terminate();
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(programEnds, 3);
}

// The clients' calls are served while closing waits for them: a start they ask for, or a second
// close, does nothing; the close that waits ends the program once.
TEST_F(SessionCommandsTest, WhileClosingWaitsForTheClientsNothingStartsOrClosesAgain) {
    // Runs inside the outer Close. The hook clears automationMode last, so the calls before it are
    // made while clients still count as attached, and the outer Close can then finish.
    commands.hooks.releaseAutomationClients = [&] {
        commands.Start();
        commands.Monitor();
        EXPECT_FALSE(commands.Close());
        commands.Terminate();
        commands.automationMode = false;
    };
    commands.automationMode = true;
    EXPECT_TRUE(commands.Close());
    EXPECT_TRUE(session.runs.empty());
    EXPECT_EQ(programEnds, 1);
    EXPECT_TRUE(commands.Unloaded());
}

TEST_F(SessionCommandsTest, ClosingWritesTheWorkingConfigurationOnlyWhereTheRulesAllow) {
    struct Case {
        const char* name;
        bool cmdLineMode, configLoaded, written;
    };
    for (const Case& c : {Case{"interactive", false, true, true}, Case{"command-line run", true, true, false},
                          Case{"hidden start that loaded nothing", false, false, false}}) {
        SCOPED_TRACE(c.name);
        // Removes the file an earlier case may have written, which would otherwise pass for this
        // one's; removing a missing file is no error.
        std::filesystem::remove(project.WorkingConfig());
        project.cmdLineMode = c.cmdLineMode;
        project.configLoaded = c.configLoaded;
        EXPECT_TRUE(commands.Close());
        EXPECT_EQ(std::filesystem::exists(project.WorkingConfig()), c.written);
    }
}

TEST_F(SessionCommandsTest, AModifiedProjectIsOfferedForSavingOutsideCommandLineRuns) {
    std::vector<std::string> questions;
    commands.hooks.askSaveModified = [&](const std::string& question) {
        questions.push_back(question);
        return true;
    };
    // The question depends on this preference, which is off in the design values.
    preferences.Control("chkPromptSaveConfig").SetCheckState(kChecked);
    mainWindowControls.AddTextBox("txtLastResultFile_", "Node[Main\\LastConfig]");
    project.mainWindow = &mainWindowControls;
    commands.hooks.windowVisible = [] { return true; };
    const std::string path = dir.File("job.svp");
    project.SetProjectSnapshot(project.SaveConfigToDoc(), path);
    mainWindowControls.FindControl("txtLastResultFile_")->SetText("edited");
    // The tick compares the configuration with the snapshot and sets the modified mark that Close
    // goes by.
    commands.Timer1Tick();
    ASSERT_TRUE(project.GetModified());

    // The project stays modified through this first Close, so the same edit is asked about once
    // processMode is off.
    commands.processMode = true;
    EXPECT_TRUE(commands.Close());
    EXPECT_TRUE(questions.empty());
    commands.processMode = false;
    EXPECT_TRUE(commands.Close());
    EXPECT_THAT(questions, ElementsAre("Project for job.svp has been modified\nDo you want to save modified project?"));
    XmlDoc saved;
    // Reads the file back to show that answering yes saved the edited text under the snapshot's
    // path.
    ASSERT_TRUE(LoadProjectFile(saved, path));
    EXPECT_EQ(GetXmlValue(saved->document_element(), "Root/Main/LastConfig", ""), "edited");
}

// In this mode Start writes the project to projectFileOption and closes the program, without a
// session being run.
TEST_F(SessionCommandsTest, StartInConfigureOnlyModeSavesTheProjectAndCloses) {
    commands.configOnlyMode = true;
    commands.projectFileOption = dir.File("edited.svp");
    commands.Start();
    EXPECT_TRUE(session.runs.empty());
    EXPECT_EQ(programEnds, 1);
    XmlDoc saved;
    EXPECT_TRUE(LoadProjectFile(saved, commands.projectFileOption));

    commands.StopButton();  // the Stop button closes too
    EXPECT_EQ(programEnds, 2);
}

}  // namespace
}  // namespace sv

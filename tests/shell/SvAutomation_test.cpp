/*
 * Drives the automation object SV against a fake target that records the calls reaching it.
 * Process and Monitor only move the run's state to a start value, and a refused call leaves its
 * reason in LastError. The tests therefore compare three things: the state, the error text and the
 * recorded calls. Sessions are imitated by setting the run state directly or through EnterSession.
 */
#include "shell/SvAutomation.h"

#include "foundation/SvError.h"
#include "tests/shell/FakeServiceTarget.h"

#include <gtest/gtest.h>

#include <functional>

namespace sv {
namespace {

class SvAutomationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Cleared before and after, so that each test begins without a session or error text and
        // leaves none behind.
        test::ResetRunState(target.run);
    }
    void TearDown() override {
        test::ResetRunState(target.run);
    }

    test::FakeServiceTarget target;
};

TEST_F(SvAutomationTest, CreatingAnObjectAttachesAndOnlyDoExitLetsGo) {
    {
        SV sv(target);
        EXPECT_TRUE(target.automationMode);
    }
    EXPECT_TRUE(target.automationMode);  // releasing changes nothing
    // A new object attaches to the same target, and its DoExit clears the mode. "close" is the
    // only recorded call, so creating and releasing objects made none.
    SV sv(target);
    sv.DoExit();
    EXPECT_FALSE(target.automationMode);
    EXPECT_EQ(target.calls, std::vector<std::string>{"close"});
}

TEST_F(SvAutomationTest, ProcessQueuesOneSessionAndRefusesTheNext) {
    SV sv(target);
    std::int16_t exitOnDone = 0;
    EXPECT_TRUE(sv.Process(exitOnDone));
    EXPECT_EQ(sv.state(), SVState::startProcessing);
    EXPECT_EQ(sv.LastError(), "");
    // A queued start already counts as a session, so both Process and Monitor are refused before
    // anything runs.
    EXPECT_FALSE(sv.Process(exitOnDone));
    EXPECT_EQ(sv.LastError(), kSessionInProgressStart);
    EXPECT_FALSE(sv.Monitor());
    EXPECT_EQ(sv.state(), SVState::startProcessing);

    target.run.gState() = SVState::stopped;  // the session has ended
    EXPECT_TRUE(sv.Process(exitOnDone));
    EXPECT_TRUE(target.calls.empty());  // nothing starts inside the call
}

TEST_F(SvAutomationTest, MonitorNeedsAnExistingInputFolder) {
    SV sv(target);
    EXPECT_FALSE(sv.Monitor());
    EXPECT_EQ(sv.LastError(), kNoInputFolder);
    EXPECT_EQ(sv.state(), SVState::stopped);
    // This flag is what Monitor goes by; the same call succeeds once it is set and clears the
    // earlier error.
    target.run.gRunControl().SetMonitorEnabled(true);
    EXPECT_TRUE(sv.Monitor());
    EXPECT_EQ(sv.state(), SVState::startMonitoring);
    EXPECT_EQ(sv.LastError(), "");
}

TEST_F(SvAutomationTest, AStartWhileEventsAreSuppressedIsRefusedNotLost) {
    SV sv(target);
    target.run.gSuppressEvents() = true;
    // Enabled so that the suppressed events are the only possible reason for refusing Monitor.
    target.run.gRunControl().SetMonitorEnabled(true);
    std::int16_t exitOnDone = 0;
    EXPECT_FALSE(sv.Process(exitOnDone));
    EXPECT_EQ(sv.LastError(), kEventsSuppressedStart);
    EXPECT_FALSE(sv.Monitor());
    EXPECT_EQ(sv.state(), SVState::stopped);
}

TEST_F(SvAutomationTest, ConfigureAndSourcesAreRefusedDuringASession) {
    SV sv(target);
    target.source.text = "\"/scans/a\"";
    EXPECT_TRUE(sv.Configure("/jobs/a.svp"));
    EXPECT_EQ(target.calls, std::vector<std::string>{"load /jobs/a.svp"});  // never asks

    target.run.gState() = SVState::running;
    EXPECT_FALSE(sv.Configure("/jobs/b.svp"));
    EXPECT_EQ(sv.LastError(), kSessionInProgressConfigure);
    // SetSource returns nothing, so LastError is the only sign of the refusal.
    sv.SetSource("/other");
    EXPECT_EQ(sv.LastError(), kSessionInProgressSource);
    // AddSource answers an empty string on success too, so callers have to read LastError to tell
    // the two apart.
    EXPECT_EQ(sv.AddSource("/other"), "");
    EXPECT_EQ(sv.LastError(), "Session in progress. Can not add source.");
    EXPECT_EQ(sv.GetSource(), "\"/scans/a\"");
    // Still only the first load: the refused Configure never reached the target. Reading the
    // source stays allowed during a session.
    EXPECT_EQ(target.calls.size(), 1u);
}

TEST_F(SvAutomationTest, ConfigureReportsTheReasonOfAFailedLoad) {
    SV sv(target);
    target.loadAnswer = false;
    target.loadError = "Configuration file does not exists: /jobs/none.svp";
    EXPECT_FALSE(sv.Configure("/jobs/none.svp"));
    EXPECT_EQ(sv.LastError(), target.loadError);
}

TEST_F(SvAutomationTest, AddSourceAppendsAQuotedPathAndAnswersNothing) {
    SV sv(target);
    // The unquoted path already there gets quotes as well when a second one is added, which keeps
    // the space in "b c" from splitting it. SetSource replaces the whole text as given.
    target.source.text = "/scans/a";
    EXPECT_EQ(sv.AddSource("/scans/b c"), "");
    EXPECT_EQ(sv.GetSource(), "\"/scans/a\" \"/scans/b c\"");
    sv.SetSource("/x");
    EXPECT_EQ(sv.GetSource(), "/x");
}

TEST_F(SvAutomationTest, WithoutTheInputPanelTheSourceMembersRaise) {
    SV sv(target);
    // A missing panel is raised as an exception and not reported by an empty answer.
    target.hasInputPanel = false;
    EXPECT_THROW(sv.GetSource(), SvError);
    EXPECT_THROW(sv.AddSource("/a"), SvError);
}

TEST_F(SvAutomationTest, OnlyTheMembersThatCanFailClearLastError) {
    struct Case {
        const char* member;
        std::function<void(SV&)> call;
        bool clears;
    };
    std::int16_t exitOnDone = 0;
    const Case cases[] = {
        {"Process", [&](SV& sv) { sv.Process(exitOnDone); }, true},
        {"Monitor", [](SV& sv) { sv.Monitor(); }, true},
        {"Configure", [](SV& sv) { sv.Configure("/jobs/a.svp"); }, true},
        {"source get", [](SV& sv) { sv.GetSource(); }, true},
        {"source let", [](SV& sv) { sv.SetSource("/a"); }, true},
        {"AddSource", [](SV& sv) { sv.AddSource("/a"); }, true},
        {"LastError", [](SV& sv) { sv.LastError(); }, false},
        {"state", [](SV& sv) { sv.state(); }, false},
        {"Info", [](SV& sv) { sv.Info("x"); }, false},
        {"Cancel", [](SV& sv) { sv.Cancel(); }, false},
        {"Pause", [](SV& sv) { sv.Pause(); }, false},
        {"Show", [](SV& sv) { sv.Show(); }, false},
        {"Hide", [](SV& sv) { sv.Hide(); }, false},
        {"DoExit", [](SV& sv) { sv.DoExit(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        test::ResetRunState(target.run);
        // Lets the Monitor row succeed, so its error text ends up empty.
        target.run.gRunControl().SetMonitorEnabled(true);
        SV sv(target);
        // Set after the object is created, so that only the member under test can change it.
        target.run.gLastError() = "earlier";
        c.call(sv);
        // Any text other than "earlier" counts as cleared, including a new error. The LastError
        // row shows that reading the text doesn't clear it.
        if (c.clears)
            EXPECT_NE(sv.LastError(), "earlier");
        else
            EXPECT_EQ(sv.LastError(), "earlier");
    }
}

TEST_F(SvAutomationTest, CancelAndPauseActOnlyWhenTheirButtonsAreEnabled) {
    SV sv(target);
    // Without a session both buttons are disabled, so neither call may reach the target.
    sv.Cancel();
    sv.Pause();
    EXPECT_TRUE(target.calls.empty());
    test::EnterSession(target.run, "monitoring");
    sv.Pause();
    sv.Cancel();
    // The list is compared in order: pause first, then cancel.
    EXPECT_EQ(target.calls, (std::vector<std::string>{"DoPause", "DoCancel"}));
    EXPECT_EQ(sv.Info("anything"), "");
    sv.Show();
    sv.Hide();
    EXPECT_FALSE(target.visible);
}

}  // namespace
}  // namespace sv

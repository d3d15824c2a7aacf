/*
 * Follows a controlling program's message from its text to its answer: parsing yields a command
 * word and an index, Execute acts on a target by that word, and a callback receives both for the
 * answer. The fixture gives each test a fake target that records the calls made on it and a list
 * that collects the answers. Starting and monitoring from idle are split in two: Execute leaves a
 * pending request and a later timer tick runs it. One test sends through a real mailslot, where
 * Start has to come before the first send and each mail tick takes one message.
 */
#include "shell/ServiceCommands.h"

#include "platform/ipc/ServiceClient.h"
#include "platform/ipc/SocketFolder.h"
#include "shell/SessionCommands.h"
#include "shell/StatusFile.h"
#include "tests/shell/FakeServiceTarget.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <unistd.h>
#include <optional>

namespace sv {
namespace {

using Calls = std::vector<std::string>;

// The XML form is recognised by its command attribute, whatever the element is called, and its
// word comes out in lower case. A NUL ends the message in both forms: what follows it is ignored,
// and a message that begins with one counts as empty.
TEST(ParseServiceMessage, FindsTheCommandOfEitherForm) {
    struct Case {
        std::string message;
        // No value means that the message is refused; idx is then not compared.
        std::optional<std::string> command;
        std::string idx;
    };
    // Made by count, because a string built from the literal "\0" would end at its first character
    // and be empty.
    const std::string nul(1, '\0');
    const Case cases[] = {
        {"<SvServiceCommand command='STOP' idx='7' time='14.12.2026 23:05'/>" + nul, "stop", "7"},
        {"<AnyName command='Status'/>", "status", ""},
        {"  <SvServiceCommand command='pause' idx='x'></SvServiceCommand>", "pause", "x"},
        {"$$$status" + nul, "status", ""},
        {"$$$Status" + nul, "Status", ""},  // the legacy form keeps the letter case (and is then unknown)
        {"$$$status" + nul + "garbage", "status", ""},
        {"<a command='stop'/>" + nul + "<b command='start'/>", "stop", ""},
        // A document without a command falls back to the legacy form only for "$$$".
        {"<SvServiceCommand idx='1'/>", std::nullopt, ""},
        {"<SvServiceCommand command=''/>", std::nullopt, ""},
        {"<SvServiceCommand command='stop'", std::nullopt, ""},
        {"stop", std::nullopt, ""},
        {"$$$", std::nullopt, ""},
        {"", std::nullopt, ""},
        {nul + "$$$status", std::nullopt, ""},
        {"ZZZ1", std::nullopt, ""},
        {"ZZZ2", std::nullopt, ""},
        // Entities of a document type declaration are never expanded.
        {"<!DOCTYPE x [<!ENTITY e 'stop'>]><x command='&e;'/>", "&e;", ""},
        // Over the size cap.
        {"<x command='status' pad='" + std::string(kMaxServiceMessage, 'p') + "'/>", std::nullopt, ""},
        {"$$$status" + std::string(kMaxServiceMessage, ' '), std::nullopt, ""},
    };
    for (const Case& c : cases) {
        // Cut to 60 characters, since the cases over the size cap would otherwise fill the trace
        // with padding.
        SCOPED_TRACE(c.message.substr(0, 60));
        const std::optional<ServiceCommand> parsed = ParseServiceMessage(c.message);
        // Compared first, so that the expected command is dereferenced below only when it has a
        // value.
        ASSERT_EQ(parsed.has_value(), c.command.has_value());
        if (!parsed) continue;
        EXPECT_EQ(parsed->command, *c.command);
        EXPECT_EQ(parsed->idx, c.idx);
    }
}

class ServiceCommandsTest : public ::testing::Test {
protected:

    ServiceCommands Make() { return Make(target); }
    ServiceCommands Make(IServiceTarget& on) {
        return ServiceCommands(
            on,
            [this](const std::string& command, const std::string& idx) {
                // Word and index joined by "#": "status" with index 5 is kept as "status#5", and
                // with an empty index as "status#".
                answers.push_back(command + "#" + idx);
            },
            static_cast<long>(::getpid()));
    }

    test::FakeServiceTarget target;
    Calls answers;
};

// Execute returns true for a known word even when its button is disabled, so the return value does
// not tell whether anything was done. "pause" in a "single" session calls nothing on the target
// and is still answered as "pause#5", while "start" and "terminate" get no answer here even when
// they take effect.
TEST_F(ServiceCommandsTest, EachCommandActsOnlyWhenItsButtonIsEnabledAndAnswersByTheTable) {
    struct Case {
        std::string command;
        std::string situation;  // "idle", "idle+folder", "single", "monitoring", "paused"
        Calls calls;
        std::string pending;
        bool answered;
    };
    const Case cases[] = {
        {"start", "idle", {}, kPendingStart, false},
        {"start", "single", {}, "", false},  // Start is disabled during a session
        {"monitor", "idle+folder", {}, kPendingMonitor, false},
        {"monitor", "idle", {}, "", false},  // no existing input folder: Monitor disabled
        {"monitor", "monitoring", {}, "", false},
        {"monitor", "paused", {"monitor"}, "", true},  // resumed at once, and answered
        {"pause", "monitoring", {"pause"}, "", true},
        {"pause", "single", {}, "", true},
        {"stop", "single", {"stop"}, "", true},
        {"stop", "idle", {}, "", true},
        {"terminate", "single", {"terminate"}, "", false},
        {"terminate", "idle", {"terminate"}, "", false},
        {"status", "single", {}, "", true},
        {"exceptions", "idle", {}, "", true},
        {"hide", "idle", {}, "", true},
        {"show", "idle", {}, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command + " / " + c.situation);
        // Each row needs its own target, or calls and a pending request would carry over to the
        // next; the answers belong to the fixture and are cleared by hand.
        test::FakeServiceTarget fresh;
        answers.clear();
        if (c.situation == "idle+folder") fresh.run.gRunControl().SetMonitorEnabled(true);
        if (c.situation != "idle" && c.situation != "idle+folder") {
            test::EnterSession(fresh.run, c.situation);
            // The fake's Start button does not follow from the situation, so it is disabled here
            // to match a session.
            fresh.startEnabled = false;
        }
        ServiceCommands commands = Make(fresh);
        EXPECT_TRUE(commands.Execute(c.command, "5"));
        EXPECT_EQ(fresh.calls, c.calls);
        EXPECT_EQ(fresh.pendingRequest, c.pending);
        EXPECT_EQ(answers, c.answered ? Calls{c.command + "#5"} : Calls{});
    }
}

TEST_F(ServiceCommandsTest, HideAndShowTheWindowAndTheTrayIcon) {
    ServiceCommands commands = Make();
    target.visible = true;
    commands.Execute("hide", "");
    EXPECT_FALSE(target.visible);
    EXPECT_FALSE(target.trayShown);
    commands.Execute("show", "");
    EXPECT_TRUE(target.visible);
    EXPECT_TRUE(target.trayShown);
}

TEST_F(ServiceCommandsTest, UnknownWordsAreNotCommandsAndGetNoAnswer) {
    ServiceCommands commands = Make();
    // Execute compares letter case exactly. "STOP" works in an XML message only because parsing
    // lowers it first; the legacy form passes "Status" on unchanged, and it is refused here.
    for (const char* word : {"Status", "STOP", "", "reboot"})
        EXPECT_FALSE(commands.Execute(word, "1")) << word;
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(target.calls.empty());
}

TEST_F(ServiceCommandsTest, AFailingStepDoesNotStopTheAnswer) {
    struct ThrowingTarget : test::FakeServiceTarget {
        // Execute has to catch this itself: the test expects true and the answer although the
        // action threw.
        void StopAction() override { throw std::runtime_error("stop failed"); }
    } throwing;
    ServiceCommands commands(
        throwing,
        [this](const std::string& command, const std::string& idx) {
            answers.push_back(command + "#" + idx);
        },
        1);
    // Without a session "stop" would not call StopAction, and nothing would be thrown.
    test::EnterSession(throwing.run, "single");
    EXPECT_TRUE(commands.Execute("stop", "2"));
    EXPECT_EQ(answers, Calls{"stop#2"});
}

TEST_F(ServiceCommandsTest, TheCommandTimerStartsTheQueuedRequestOnce) {
    ServiceCommands commands = Make();
    commands.Execute("start", "");
    commands.Execute("monitor", "");  // Monitor disabled: the queued start stays
    target.run.gRunControl().SetMonitorEnabled(true);
    commands.Execute("monitor", "");  // a second request replaces the first
    commands.OnPendingCommandTick();
    commands.OnPendingCommandTick();
    // Both ticks set the minimum height, but only the first finds a request: running it also
    // clears it.
    EXPECT_EQ(target.calls, (Calls{"minimum height", "run pendingMonitor", "minimum height"}));
}

TEST_F(ServiceCommandsTest, TheTrayIconTurnsWhileARunIsActiveAndComesBackWhenItEnds) {
    ServiceCommands commands = Make();
    commands.OnCommandMailTick();  // idle, no mailslot: frame 1 stays, nothing set
    EXPECT_TRUE(target.trayPictures.empty());
    test::EnterSession(target.run, "single");
    for (int i = 0; i < 5; ++i) commands.OnCommandMailTick();
    // Four pictures in a circle: the icon rests on MagTL, so the first active tick shows MagTR and
    // the fifth shows it again.
    EXPECT_EQ(target.trayPictures, (Calls{"MagTR", "MagBR", "MagBL", "MagTL", "MagTR"}));
    test::ResetRunState(target.run);
    commands.OnCommandMailTick();
    commands.OnCommandMailTick();
    EXPECT_EQ(target.trayPictures.back(), "MagTL");
    // Five active ticks and one return to MagTL make six; the second idle tick sets nothing.
    EXPECT_EQ(target.trayPictures.size(), 6u);
}

// The controlling program's side: messages through the mailslot, answers in the status file.
TEST_F(ServiceCommandsTest, CommandsSentToTheMailslotAreAnsweredInTheStatusFile) {
    test::EnsureCoreApplication();
    test::TempDir dir;
    ServiceStatusWriter writer;
    const std::string statusFile = dir.File("status.xml");
    writer.Configure(statusFile, false, static_cast<long>(::getpid()));
    writer.SetRun(target.run);
    // A fixed clock makes the time attribute checked below predictable.
    writer.SetClock([] { return QDateTime(QDate(2026, 12, 14), QTime(23, 0), Qt::UTC); });
    ServiceCommands commands(
        target, [&](const std::string& command, const std::string& idx) { writer.Write(command, idx); },
        static_cast<long>(::getpid()));
    commands.Start();
    ASSERT_GT(commands.MailslotIn(), 0);
    ASSERT_GT(commands.MailslotOut(), 0);

    const ipc::ServiceClient client(::getpid());
    test::EnterSession(target.run, "single");
    // Both messages are sent before any tick, so they wait in the mailslot and are taken in the
    // order sent.
    ASSERT_TRUE(client.SendCommand("<SvServiceCommand command='STOP' idx='7' time='now'/>"));
    ASSERT_TRUE(client.SendCommand("$$$status"));
    commands.OnCommandMailTick();  // one message per tick
    EXPECT_EQ(target.calls, Calls{"stop"});
    XmlDoc answer = OpenXml(statusFile, true);
    EXPECT_STREQ(answer->document_element().attribute("idx").value(), "7");
    // Still running, because the fake only records the stop and the run stays in its session.
    EXPECT_STREQ(answer->document_element().attribute("status").value(), "running");

    commands.OnCommandMailTick();
    answer = OpenXml(statusFile, true);
    // The legacy form carries no index, and the attribute is then left out, not written empty.
    EXPECT_FALSE(answer->document_element().attribute("idx"));
    EXPECT_STREQ(answer->document_element().attribute("time").value(), "2026-12-14T23:00:00Z");

    // A word the legacy form does not know is not answered: the file stays as it was.
    const std::string before = test::ReadText(statusFile);
    ASSERT_TRUE(client.SendCommand("$$$Status"));
    commands.OnCommandMailTick();
    EXPECT_EQ(test::ReadText(statusFile), before);

    commands.Stop();
    EXPECT_EQ(commands.MailslotIn(), 0);
    EXPECT_FALSE(client.SendCommand("$$$status"));  // the mailslot is gone
}

// A ".in" mailslot that cannot be made (a runtime folder too long for a socket's path) leaves the
// controlling program's commands unserved: said as a line of the run's error text, with why.
TEST_F(ServiceCommandsTest, CommandsThatCannotBeServedAreSaid) {
    test::EnsureCoreApplication();
    test::TempDir dir;
    // The folder's name alone takes 100 bytes and "/sortivo/" another 9, which is 109 and past the
    // limit of 107 before the temporary path and the process id are counted.
    const std::string runtime = dir.Folder(std::string(100, 'r'));
    const QByteArray ours = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime));
    ServiceCommands commands = Make();
    commands.Start();
    // The variable holds for the whole process, so it is put back as soon as Start has used it and
    // before any check.
    qputenv("XDG_RUNTIME_DIR", ours);
    EXPECT_EQ(commands.MailslotIn(), 0);
    const std::string in = runtime + "/sortivo/" + std::to_string(::getpid()) + ".in";
    EXPECT_EQ(target.run.gCmdErrors(), std::string(kNoServiceCommandsText) + "Socket path too long (a socket's path "
                                       "holds at most 107 bytes, this one " + std::to_string(in.size()) + "): " + in);
    commands.Stop();
}

}  // namespace
}  // namespace sv

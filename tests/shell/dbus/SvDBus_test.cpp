// The automation server on a private session bus. The ctest "shell_dbus" runs this program under
// dbus-run-session; anywhere else (the user's own bus) every test skips.
#include "shell/SvDBusAdaptor.h"

#include "tests/shell/FakeServiceTarget.h"
#include "tests/shell/dbus/GdbusClient.h"

#include <gtest/gtest.h>

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDeadlineTimer>
#include <QTimer>

#include <unistd.h>

namespace sv {
namespace {

using test::OwnClient;
using test::SpinUntil;

const test::SvClient kClient;

const long kPid = static_cast<long>(::getpid());

class SvDBusTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (qgetenv("SV_PRIVATE_SESSION_BUS") != "1")
            GTEST_SKIP() << "runs only on a private bus (dbus-run-session)";
        test::EnsureCoreApplication();
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
        test::ResetRunState(target.run);
        server = std::make_unique<SvAutomationServer>(target);
        ASSERT_TRUE(server->Register(QDBusConnection::sessionBus(), kPid));
    }
    void TearDown() override {
        server.reset();
        test::ResetRunState(target.run);
    }

    test::FakeServiceTarget target;
    std::unique_ptr<SvAutomationServer> server;
};

TEST_F(SvDBusTest, TheServerHoldsTheWellKnownAndItsOwnName) {
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    EXPECT_TRUE(server->HoldsWellKnownName());
    EXPECT_TRUE(bus->isServiceRegistered(kAutomationService).value());
    EXPECT_TRUE(bus->isServiceRegistered(AutomationProcessService(kPid)).value());
    EXPECT_EQ(AutomationProcessService(1234), "org.koreth.Sortivo.p1234");

    // A second instance gets only its own name; the first keeps the well-known one.
    QDBusConnection other = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "second-instance");
    {
        SvAutomationServer second(target);
        ASSERT_TRUE(second.Register(other, kPid + 1));
        EXPECT_FALSE(second.HoldsWellKnownName());
        EXPECT_TRUE(bus->isServiceRegistered(AutomationProcessService(kPid + 1)).value());
    }
    EXPECT_FALSE(bus->isServiceRegistered(AutomationProcessService(kPid + 1)).value());
    QDBusConnection::disconnectFromBus("second-instance");

    server.reset();
    EXPECT_FALSE(bus->isServiceRegistered(kAutomationService).value());
}

// A client's whole job through gdbus: set a project and its sources, queue a session, watch the state.
TEST_F(SvDBusTest, AClientConfiguresSourcesAndQueuesOneSession) {
    EXPECT_EQ(kClient.Call("Configure", {"/jobs/demo.svp"}), "(true,)");
    EXPECT_EQ(target.calls, std::vector<std::string>{"load /jobs/demo.svp"});
    EXPECT_TRUE(target.automationMode);

    EXPECT_EQ(kClient.Set("source", "<'/scans/in'>"), "()");
    EXPECT_EQ(kClient.Call("AddSource", {"/scans/more"}), "('',)");
    EXPECT_EQ(kClient.Get("source"), "(<'\"/scans/in\" \"/scans/more\"'>,)");

    EXPECT_EQ(kClient.Call("Process", {"0"}), "(true,)");
    EXPECT_EQ(kClient.Get("state"), "(<16>,)");
    EXPECT_EQ(kClient.Call("Process", {"0"}), "(false,)");
    EXPECT_EQ(kClient.Get("LastError"), "(<'Session in progress. Can not start new session'>,)");
    EXPECT_EQ(kClient.Call("Monitor"), "(false,)");

    target.loadAnswer = false;
    target.loadError = "Configuration file does not exists: /jobs/none.svp";
    target.run.gState() = SVState::stopped;
    EXPECT_EQ(kClient.Call("Configure", {"/jobs/none.svp"}), "(false,)");
    EXPECT_EQ(kClient.Get("LastError"), "(<'Configuration file does not exists: /jobs/none.svp'>,)");
}

TEST_F(SvDBusTest, TheOtherMembersAnswerAsTheClassDoes) {
    EXPECT_EQ(kClient.Call("Info", {"anything"}), "('',)");
    EXPECT_EQ(kClient.Call("Show"), "()");
    EXPECT_EQ(kClient.Call("Hide"), "()");
    EXPECT_EQ(kClient.Call("Cancel"), "()");
    EXPECT_EQ(kClient.Call("Pause"), "()");
    EXPECT_TRUE(target.calls.empty());  // both buttons disabled
    test::EnterSession(target.run, "monitoring");
    EXPECT_EQ(kClient.Call("Pause"), "()");
    EXPECT_EQ(kClient.Call("Cancel"), "()");
    EXPECT_EQ(target.calls, (std::vector<std::string>{"DoPause", "DoCancel"}));
    EXPECT_EQ(kClient.Get("state"), "(<33>,)");

    // A failure inside a method reaches the client as an error.
    target.hasInputPanel = false;
    EXPECT_TRUE(kClient.Call("AddSource", {"/a"}).startsWith("error: "));
}

// Qt would convert any written value to the property's type; a value of another D-Bus type is
// refused and leaves the property as it was.
TEST_F(SvDBusTest, ASetOfTheWrongTypeIsRefusedAndChangesNothing) {
    ASSERT_EQ(kClient.Set("source", "<'/scans/in'>"), "()");
    for (const char* value : {"<42>", "<true>", "<@x 7>", "<['/scans/a']>", "<('/scans/a', 1)>",
                              "<{'a': '/scans/a'}>", "<<'/scans/a'>>", "<@o '/scans/a'>"}) {
        const QString answer = kClient.Set("source", value);
        EXPECT_TRUE(answer.contains("org.freedesktop.DBus.Error.InvalidArgs")) << value << ": " << answer.toStdString();
        EXPECT_TRUE(answer.contains("type 's'")) << answer.toStdString();
    }
    EXPECT_EQ(kClient.Get("source"), "(<'/scans/in'>,)");
}

TEST_F(SvDBusTest, ThePropertiesInterfaceAnswersAsTheStandardOne) {
    EXPECT_EQ(kClient.Set("source", "<'/scans/b'>"), "()");
    EXPECT_EQ(kClient.Get("source"), "(<'/scans/b'>,)");
    EXPECT_EQ(test::Gdbus({"call", "--session", "--dest", kAutomationService, "--object-path", kAutomationPath,
                           "--method", "org.freedesktop.DBus.Properties.GetAll", kAutomationInterface}),
              "({'LastError': <''>, 'source': <'/scans/b'>, 'state': <0>},)");

    EXPECT_TRUE(kClient.Set("state", "<16>").contains("org.freedesktop.DBus.Error.PropertyReadOnly"));
    EXPECT_EQ(kClient.Get("state"), "(<0>,)");
    EXPECT_TRUE(kClient.Get("nothing").contains("org.freedesktop.DBus.Error.UnknownProperty"));
    EXPECT_TRUE(kClient.Get("objectName").contains("org.freedesktop.DBus.Error.UnknownProperty"));
    EXPECT_TRUE(test::Gdbus({"call", "--session", "--dest", kAutomationService, "--object-path", kAutomationPath,
                             "--method", "org.freedesktop.DBus.Properties.Get", "org.other.Face", "source"})
                    .contains("org.freedesktop.DBus.Error.UnknownInterface"));

    // A failure of the setter itself reaches the client; the methods are still served.
    target.hasInputPanel = false;
    EXPECT_TRUE(kClient.Set("source", "<'/scans/c'>").startsWith("error: "));
    EXPECT_TRUE(kClient.Get("source").startsWith("error: "));
    EXPECT_EQ(kClient.Call("Info", {"x"}), "('',)");

    // The interface is described once, with the SV interface beside it.
    const QString xml = test::Gdbus({"introspect", "--session", "--dest", kAutomationService, "--object-path",
                                     kAutomationPath, "--xml"});
    EXPECT_EQ(xml.count("<interface name=\"org.freedesktop.DBus.Properties\">"), 1) << xml.toStdString();
    EXPECT_TRUE(xml.contains("<property name=\"source\" type=\"s\" access=\"readwrite\"/>")) << xml.toStdString();
}

TEST_F(SvDBusTest, DoExitIsAnsweredThenClosesWithoutTheAutomationMark) {
    EXPECT_EQ(kClient.Call("Process", {"0"}), "(true,)");
    EXPECT_TRUE(target.automationMode);
    EXPECT_EQ(kClient.Call("DoExit"), "()");
    EXPECT_TRUE(SpinUntil([&] { return !target.calls.empty(); }));
    EXPECT_EQ(target.calls, std::vector<std::string>{"close"});
    EXPECT_FALSE(target.automationMode);
}

TEST_F(SvDBusTest, ClosingAsksAttachedClientsToLetGoAndGoesOnWhenTheyHaveLeft) {
    OwnClient client(QStringLiteral("letting-go-client"));
    ASSERT_TRUE(client.Connection().isConnected());
    // The client lets go when it is asked to.
    ASSERT_TRUE(client.OnCloseRequested([&] { client.Leave(); }));

    QDBusPendingCall call = client.Call("Process", {QVariant::fromValue<short>(0)});
    ASSERT_FALSE(call.isError()) << call.error().message().toStdString();
    EXPECT_TRUE(QDBusPendingReply<bool>(call).value());
    EXPECT_EQ(server->AttachedClients(), QSet<QString>{client.UniqueName()});

    EXPECT_TRUE(server->ReleaseClients(60000));
    EXPECT_TRUE(server->AttachedClients().isEmpty());
}

TEST_F(SvDBusTest, AClientThatHoldsOnDoesNotKeepTheProgramForEver) {
    OwnClient client(QStringLiteral("holding-client"));
    QDBusPendingCall call = client.Call("Monitor");
    EXPECT_FALSE(QDBusPendingReply<bool>(call).value());  // no input folder
    ASSERT_EQ(server->AttachedClients().size(), 1);

    EXPECT_FALSE(server->ReleaseClients(100));  // still attached after the time-out
    client.Leave();
    EXPECT_TRUE(SpinUntil([&] { return server->AttachedClients().isEmpty(); }));

    // gdbus clients leave right after their call: closing finds nobody to wait for.
    EXPECT_EQ(kClient.Call("Info", {"x"}), "('',)");
    EXPECT_TRUE(server->ReleaseClients(60000));
}

// Property browsers read every property at once: that look does not clear the reason of a
// refused change, as reading source alone does.
TEST_F(SvDBusTest, ReadingEveryPropertyKeepsTheReasonOfARefusedChange) {
    test::EnterSession(target.run, "single");
    const QString refused = "<'Session in progress. Can not set source.'>";
    EXPECT_EQ(kClient.Set("source", "<'/elsewhere'>"), "()");
    const QString all = kClient.GetAll();
    EXPECT_TRUE(all.contains("'LastError': " + refused)) << all.toStdString();
    EXPECT_TRUE(all.contains("'source': <''>")) << all.toStdString();
    EXPECT_EQ(kClient.Get("LastError"), "(" + refused + ",)");
    EXPECT_EQ(kClient.Get("source"), "(<''>,)");
    EXPECT_EQ(kClient.Get("LastError"), "(<''>,)");
}

TEST_F(SvDBusTest, TheProgramsClosingRuleClearsTheMark) {
    target.automationMode = true;
    EXPECT_TRUE(ReleaseAutomationClients(target.automationMode, nullptr, 100));  // no server: nobody is attached
    EXPECT_FALSE(target.automationMode);
}

// DoExit clears the mark before closing; the other attached clients still hear that the program
// closes, and closing waits for them, but not for the client that asked for it.
TEST_F(SvDBusTest, AfterDoExitClosingTellsEveryClientAndWaitsOnlyForTheOthers) {
    OwnClient exiting(QStringLiteral("exiting-client"));
    OwnClient other(QStringLiteral("other-client"));
    int heardByExiting = 0;
    ASSERT_TRUE(exiting.OnCloseRequested([&] { ++heardByExiting; }));
    ASSERT_TRUE(other.OnCloseRequested([&] { other.Leave(); }));

    EXPECT_FALSE(QDBusPendingReply<bool>(other.Call("Monitor")).value());  // attached
    EXPECT_FALSE(exiting.Call("DoExit").isError());
    ASSERT_TRUE(SpinUntil([&] { return !target.calls.empty(); }));
    EXPECT_EQ(target.calls, std::vector<std::string>{"close"});
    EXPECT_FALSE(target.automationMode);

    EXPECT_TRUE(ReleaseAutomationClients(target.automationMode, server.get(), 60000));
    EXPECT_EQ(server->AttachedClients(), QSet<QString>{exiting.UniqueName()});  // not waited for
    EXPECT_TRUE(SpinUntil([&] { return heardByExiting == 1; }));
}

}  // namespace
}  // namespace sv

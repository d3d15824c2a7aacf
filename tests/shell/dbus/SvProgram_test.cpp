// The program itself as the automation server on the private bus: a gdbus client sets a
// project and its sources, queues a session, watches the state and ends the program.
#include "foundation/UtilXmlAPI.h"
#include "tests/shell/FakeServiceTarget.h"
#include "tests/shell/ProgramHome.h"
#include "tests/shell/dbus/GdbusClient.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <QDBusConnectionInterface>
#include <QProcess>

#include <csignal>
#include <filesystem>
#include <string>

#if defined(SV_PROGRAM) && defined(SV_DEMO_JOB)

namespace sv {
namespace {

using test::SpinUntil;

class SvProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (qgetenv("SV_PRIVATE_SESSION_BUS") != "1")
            GTEST_SKIP() << "runs only on a private bus (dbus-run-session)";
        test::EnsureCoreApplication();
        ASSERT_EQ(QProcess::execute(SV_DEMO_JOB, {QString::fromStdString(job.path())}), 0);
    }
    void TearDown() override {
        if (program.state() == QProcess::NotRunning) return;
        program.kill();
        program.waitForFinished();
    }

    // Starts the program hidden, serving requests (no run option), in its own folders on the
    // private bus.
    void Start(const QStringList& args) {
        program.setProcessEnvironment(home.Environment());
        program.start(SV_PROGRAM, args);
        ASSERT_TRUE(program.waitForStarted());
        service = AutomationProcessService(static_cast<long>(program.processId()));
        QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
        ASSERT_TRUE(SpinUntil([&] {
            return bus->isServiceRegistered(service).value() || program.state() == QProcess::NotRunning;
        }));
        ASSERT_EQ(program.state(), QProcess::Running) << program.readAllStandardError().toStdString();
    }

    test::TempDir job;       // the demo job: scans/, demo.svp
    test::ProgramHome home;  // the program's own folders
    QProcess program;
    QString service;
};

TEST_F(SvProgramTest, AClientSetsAProjectQueuesASessionAndEndsTheProgram) {
    const std::string results = job.File("results.xml");
    Start({"-sh", QString::fromStdString("-r" + results)});
    const test::SvClient sv(service);
    const QString project = QString::fromStdString(job.File("demo.svp"));
    const QString missing = QString::fromStdString(job.File("none.svp"));

    EXPECT_EQ(sv.Call("Configure", {missing}), "(false,)");
    EXPECT_EQ(sv.Get("LastError"), "(<'Configuration file does not exists: " + missing + "'>,)");
    EXPECT_EQ(sv.Call("Configure", {project}), "(true,)");
    EXPECT_EQ(sv.Get("LastError"), "(<''>,)");

    const QString scans = QString::fromStdString(job.File("scans"));
    EXPECT_EQ(sv.Set("source", "<''>"), "()");
    EXPECT_EQ(sv.Call("AddSource", {scans}), "('',)");
    EXPECT_EQ(sv.Get("source"), "(<'\"" + scans + "\"'>,)");
    EXPECT_EQ(sv.Call("Info", {"version"}), "('',)");

    // The session is queued by the call (state 16) and run by the program's own timer; the
    // state reads stopped once it has ended, and the results are where -r said.
    EXPECT_EQ(sv.Get("state"), "(<0>,)");
    EXPECT_EQ(sv.Call("Process", {"0"}), "(true,)");
    EXPECT_TRUE(SpinUntil([&] { return sv.Get("state") == "(<0>,)"; }));
    EXPECT_EQ(sv.Get("LastError"), "(<''>,)");
    const XmlDoc doc = OpenXml(results, false, 0.0);
    ASSERT_TRUE(doc) << "no results file " << results;
    EXPECT_FALSE(SelectNodes(doc->document_element(), "//document").empty()) << XmlText(doc).substr(0, 2000);

    EXPECT_EQ(sv.Call("DoExit"), "()");
    ASSERT_TRUE(SpinUntil([&] { return program.state() == QProcess::NotRunning; }));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    EXPECT_FALSE(QDBusConnection::sessionBus().interface()->isServiceRegistered(service).value());
}

// A start without a run option serves a client that configures a project whose input is a
// folder and monitors it; a source change during the session is refused with its reason, also
// for a client that reads every property at once; closing tells a client that stays on the bus.
TEST_F(SvProgramTest, AHiddenStartMonitorsAConfiguredFolderAndTellsItsClientsWhenItCloses) {
    Start({QString::fromStdString("-sr" + job.File("status.xml"))});
    const test::SvClient sv(service);
    test::OwnClient staying(QStringLiteral("staying-client"), service);
    bool asked = false;
    ASSERT_TRUE(staying.OnCloseRequested([&] {
        asked = true;
        staying.Leave();
    }));
    ASSERT_FALSE(staying.Call("Info", {QStringLiteral("x")}).isError());  // attached

    EXPECT_EQ(sv.Call("Configure", {QString::fromStdString(job.File("demo.svp"))}), "(true,)");
    EXPECT_EQ(sv.Call("Monitor"), "(true,)");
    EXPECT_EQ(sv.Get("LastError"), "(<''>,)");
    ASSERT_TRUE(SpinUntil([&] { return sv.Get("state") == "(<33>,)"; }));

    EXPECT_EQ(sv.Set("source", "<'/elsewhere'>"), "()");
    const QString refused = "<'Session in progress. Can not set source.'>";
    EXPECT_TRUE(sv.GetAll().contains("'LastError': " + refused)) << sv.GetAll().toStdString();
    EXPECT_EQ(sv.Get("LastError"), "(" + refused + ",)");
    EXPECT_EQ(sv.Get("source"), "(<'\"" + QString::fromStdString(job.File("scans")) + "\" '>,)");

    EXPECT_EQ(sv.Call("Cancel"), "()");
    ASSERT_TRUE(SpinUntil([&] { return sv.Get("state") == "(<0>,)"; }));
    EXPECT_EQ(sv.Call("DoExit"), "()");
    ASSERT_TRUE(SpinUntil([&] { return program.state() == QProcess::NotRunning; }));
    EXPECT_TRUE(asked);
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
}

// A monitoring run (-sx) ended by a client's DoExit ends with the exit code of its errors: here
// the project it was given could not be loaded, the line its error file holds.
TEST_F(SvProgramTest, DoExitEndsAMonitoringRunWithTheExitCodeOfItsErrors) {
    const std::string errors = job.File("errors.txt");
    const std::string missing = job.File("none.svp");
    Start({QString::fromStdString("-c" + missing), QStringLiteral("-sx"),
           QString::fromStdString("-f" + job.File("scans")), QString::fromStdString("-e" + errors)});
    const test::SvClient sv(service);
    const std::string line = "Configuration file does not exists: " + missing + "\r\n";
    ASSERT_TRUE(SpinUntil([&] { return test::ReadText(errors) == line; })) << test::ReadText(errors);
    EXPECT_EQ(sv.Call("DoExit"), "()");
    ASSERT_TRUE(SpinUntil([&] { return program.state() == QProcess::NotRunning; }));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1) << program.readAllStandardError().toStdString();
    EXPECT_EQ(test::ReadText(errors), line);
}

// SIGTERM is a close request like the others: the attached clients hear of it first.
TEST_F(SvProgramTest, ASigtermTellsTheAttachedClientsAndEndsTheProgram) {
    Start({QStringLiteral("-sh")});
    test::OwnClient staying(QStringLiteral("staying-client"), service);
    bool asked = false;
    ASSERT_TRUE(staying.OnCloseRequested([&] {
        asked = true;
        staying.Leave();
    }));
    ASSERT_FALSE(staying.Call("Info", {QStringLiteral("x")}).isError());

    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    ASSERT_TRUE(SpinUntil([&] { return program.state() == QProcess::NotRunning; }));
    EXPECT_TRUE(asked);
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
}

}  // namespace
}  // namespace sv

#endif

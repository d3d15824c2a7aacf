/*
 * Checks how UtilEmail gets a support request out: through a desktop mail program, through SMTP,
 * or through SMTP after the mail program has failed. Request builds the mail and MailSettings
 * names the program, the server, the time limits and the trace file. SendSupportMail then returns
 * one MailOutcome, while MailErrorText and MailTraceText tell what happened on the way. Shell
 * scripts stand in for the mail program and loopback servers for the mail server. Separate tests
 * cover the reading of the server setting and the growth of the time budget.
 */
#include "platform/mail/UtilEmail.h"

#include "tests/support/ScriptedSmtpServer.h"
#include "tests/support/SmtpFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QHostAddress>
#include <QThread>
#include <QTcpServer>

#include <cerrno>
#include <limits>

#include <csignal>
#include <string>

#include <sys/stat.h>
#include <sys/types.h>

namespace sv {
namespace {

using test::TempDir;

class UtilEmailTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureCoreApplication(); }

    // Leaves the mode at its default, with which the mail program comes first and SMTP second. The
    // SMTP tests set mode 1. No password is set here.
    MailRequest Request() {
        MailRequest request;
        request.fromEmail = "ann@example.org";
        request.fromName = "Ann Lee";
        request.toEmail = "help@example.com";
        request.toName = "Support";
        request.subject = "Support request";
        request.text = "It fails; see the archive.";
        request.attachPath = attachment_;
        return request;
    }

    // A stand-in mail program that records its arguments, one a line, and exits with the code.
    std::string FakeMailProgram(int exitCode) {
        // The quoted "$@" keeps an argument with spaces whole, so "Support request" is recorded as
        // one line. The output path stands in single quotes and so must not contain one.
        const std::string path = dir_.Write("fake-xdg-email",
                                            "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                                                dir_.File("args.txt") + "'\nexit " + std::to_string(exitCode) + "\n");
        ::chmod(path.c_str(), 0755);
        return path;
    }

    TempDir dir_;
    std::string attachment_ = dir_.Write("request.zip", "PK zip bytes");
};

TEST_F(UtilEmailTest, MailProgramIsHandedTheMessageAndSmtpIsNotTried) {
    MailSettings settings;
    settings.mailProgram = FakeMailProgram(0);
    settings.smtpServer = "127.0.0.1:" + std::to_string(FreePort());  // nothing listens: must not be used
    settings.traceFile = dir_.File("trace.txt");
    UtilEmail mail(settings);
    EXPECT_EQ(mail.SendSupportMail(Request()), MailOutcome::HandedToMailProgram);
    // The options come before the address, and the attachment is passed by its full path. The
    // comparison covers the whole list, so an extra or reordered argument fails it.
    EXPECT_EQ(test::ReadText(dir_.File("args.txt")),
              "--utf8\n--subject\nSupport request\n--body\nIt fails; see the archive.\n--attach\n" + attachment_ +
                  "\nhelp@example.com\n");
    EXPECT_EQ(mail.MailErrorText(), "");
    EXPECT_EQ(mail.MailTraceText().find("SMTP"), std::string::npos);
}

TEST_F(UtilEmailTest, AMailProgramStillRunningAfterItsWaitIsLeftRunningAndCountsAsHandedOver) {
    // Some mail programs keep xdg-email until their compose window closes: the stand-in records
    // its process id and stays. SMTP, offered beside it, must not be tried.
    const std::string pidFile = dir_.File("pid.txt");
    // exec puts sleep in the place of the shell under the same process id, so the id written by
    // "echo $$" remains that of the process that stays.
    const std::string path = dir_.Write("staying-xdg-email", "#!/bin/sh\necho $$ > '" + pidFile + "'\nexec sleep 60\n");
    ASSERT_EQ(::chmod(path.c_str(), 0755), 0);
    MailSettings settings;
    settings.mailProgram = path;
    // 300 ms against a program that runs for 60 s: the wait is sure to end first.
    settings.mailProgramWaitMs = 300;
    settings.smtpServer = "127.0.0.1:" + std::to_string(FreePort());
    settings.traceFile = dir_.File("trace.txt");
    UtilEmail mail(settings);
    EXPECT_EQ(mail.SendSupportMail(Request()), MailOutcome::HandedToMailProgram) << mail.MailTraceText();
    EXPECT_EQ(mail.MailErrorText(), "");
    EXPECT_EQ(mail.MailTraceText().find("SMTP"), std::string::npos);

    for (int i = 0; i < 500 && test::ReadText(pidFile).empty(); ++i) QThread::msleep(10);  // a slow start
    // The leading "0" keeps stol from throwing on an empty file. The result is then 0, which the
    // next check reports; otherwise "0" + "1234" is still read as 1234.
    const pid_t pid = pid_t(std::stol("0" + test::ReadText(pidFile)));
    ASSERT_GT(pid, 0);
    // Signal 0 sends nothing and only asks whether the process exists.
    EXPECT_EQ(::kill(pid, 0), 0) << "the mail program was ended";
    // The test's own clean-up: end it and let its process object go.
    ::kill(pid, SIGTERM);
    // An ended child still exists for kill until its parent has collected it. Qt does that while
    // events are processed, so waiting without them would use up all 500 rounds.
    for (int i = 0; i < 500 && ::kill(pid, 0) == 0; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Objects released with deleteLater are not deleted by processEvents when no event loop is
        // running, so their deletion is delivered by hand. The call after the loop takes those
        // posted in its last round.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(UtilEmailTest, AMailProgramThatCannotStartOrFailsIsNotInstalled) {
    const std::string failing = FakeMailProgram(3);
    // Executable, but its interpreter is missing: it fails to start.
    const std::string unstartable = dir_.Write("unstartable", "#!/nonexistent/sh\nexit 0\n");
    ASSERT_EQ(::chmod(unstartable.c_str(), 0755), 0);
    // Exit code 3, a missing file and a script that cannot be run must look the same to the
    // caller: one outcome and one text.
    for (const std::string& program : {failing, dir_.File("missing-xdg-email"), unstartable}) {
        SCOPED_TRACE(program);
        MailSettings settings;
        settings.mailProgram = program;
        settings.traceFile = dir_.File("trace.txt");
        UtilEmail mail(settings);
        MailRequest request = Request();
        request.mode = 2;
        EXPECT_EQ(mail.SendSupportMail(request), MailOutcome::Failed);
        EXPECT_EQ(mail.MailErrorText(), "E-mail program is not installed on this computer or currently not available\r\n");
    }
}

TEST_F(UtilEmailTest, FailingMailProgramFallsBackToSmtpAndKeepsTheTracePrivate) {
    // This mode asks for a sign-in, so the password in the request is really used and could show
    // up in the trace.
    SmtpServer server("auth", dir_.File("received.json"));
    ASSERT_TRUE(server.ready());
    MailSettings settings;
    settings.mailProgram = FakeMailProgram(3);
    settings.smtpServer = "127.0.0.1:" + std::to_string(server.port());
    // The trace file exists already and others may read it. Setting the mode just when a file is
    // created would leave it at 0644.
    settings.traceFile = dir_.Write("trace.txt", "an older trace");
    ASSERT_EQ(::chmod(settings.traceFile.c_str(), 0644), 0);
    UtilEmail mail(settings);
    MailRequest request = Request();
    request.fromEmail = "ann@example.org";
    request.password = "s3cret-pw";
    EXPECT_EQ(mail.SendSupportMail(request), MailOutcome::Sent) << mail.MailTraceText();
    // The failure of the mail program stays in the error text although the mail was sent by SMTP.
    // A caller must judge by the outcome and not by an empty text.
    EXPECT_EQ(mail.MailErrorText(), "E-mail program is not installed on this computer or currently not available\r\n");
    const std::string trace = test::ReadText(settings.traceFile);
    EXPECT_NE(trace.find("]  #STATUS#  Sending SMTP Mail\r\n"), std::string::npos) << trace;
    EXPECT_NE(trace.find("sent OK"), std::string::npos);
    // This fits the 12 bytes of the attachment, 12 / 1024 = 0.0117; the whole message is much
    // larger.
    EXPECT_NE(trace.find("Size(kB)=0.01"), std::string::npos);
    EXPECT_EQ(trace.find("s3cret-pw"), std::string::npos);
    struct stat info {};
    ASSERT_EQ(::stat(settings.traceFile.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(UtilEmailTest, SmtpFailuresAreReported) {
    MailSettings settings;
    settings.traceFile = dir_.File("trace.txt");
    settings.smtpServer = "127.0.0.1:" + std::to_string(FreePort());
    MailRequest request = Request();
    request.mode = 1;
    {
        UtilEmail mail(settings);
        EXPECT_EQ(mail.SendSupportMail(request), MailOutcome::Failed);
        // A prefix test, since the system's wording after the error number can differ. 117 is the
        // code that ConnectAndSend gives for a failed connection.
        EXPECT_EQ(mail.MailErrorText().rfind("Send Mail ERROR# 117\r\nWinsock error - Failed to connect to server." + std::to_string(ECONNREFUSED), 0), 0u)
            << mail.MailErrorText();
    }
    // An attachment that cannot be read into the message (gone, or a name the file list would
    // split) fails the send before the server is asked.
    for (const std::string& attachment : {dir_.File("gone.zip"), dir_.Write("odd*name.zip", "PK")}) {
        MailRequest unreadable = request;
        unreadable.attachPath = attachment;
        UtilEmail mail(settings);
        EXPECT_EQ(mail.SendSupportMail(unreadable), MailOutcome::Failed);
        // The settings still point to the port that refuses connections. An error about the
        // attachment, and not number 117, shows that the server was not tried.
        EXPECT_EQ(mail.MailErrorText(), "The attachment could not be read: " + attachment + "\r\n");
    }
    SmtpServer server("rcpt550", dir_.File("received.json"));
    ASSERT_TRUE(server.ready());
    settings.smtpServer = "127.0.0.1:" + std::to_string(server.port());
    UtilEmail mail(settings);
    EXPECT_EQ(mail.SendSupportMail(request), MailOutcome::Failed);
    // The general line comes first, then the reply code as MailUC reported it.
    EXPECT_EQ(mail.MailErrorText(), "Sending SMTP email error: Failed to communicate to SMTP server\r\n550\r\n");
}

TEST_F(UtilEmailTest, ASilentServerRunsOutOfTimeAndAHiddenWindowCancels) {
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    MailSettings settings;
    settings.traceFile = dir_.File("trace.txt");
    settings.smtpServer = "127.0.0.1:" + std::to_string(silent.serverPort());
    // Limits the whole send. The server gives no greeting, so nothing else is due to end the wait
    // this soon.
    settings.budgetMs = 300;
    MailRequest request = Request();
    request.mode = 1;
    struct Case {
        bool cancelled;
        const char* error;
    };
    // Both rounds wait on the same silent server. In the second the callback says yes from the
    // start, and the text must then name the cancelling and not the timeout.
    for (const Case c : {Case{false, "Sending SMTP email timeout\r\n"},
                         Case{true, "Sending SMTP email is canceled by user\r\n"}}) {
        UtilEmail mail(settings);
        mail.cancelled = [&] { return c.cancelled; };
        EXPECT_EQ(mail.SendSupportMail(request), MailOutcome::Failed);
        EXPECT_EQ(mail.MailErrorText(), c.error);
    }
}

TEST(MailServerSettingTest, HostsPortsAndBracketedIpv6AddressesAreSplitAndMalformedValuesRefused) {
    struct Case {
        const char* value;
        const char* host;  // nullptr: refused
        std::uint16_t port;
        const char* why;
    };
    // Without a port the default 25 applies. More than one colon without brackets means a bare
    // IPv6 address, so the last group of "2001:db8::25" belongs to the host. With brackets the
    // port follows the "]", and a zone such as "%eth0" stays in the host. Leading zeros are
    // allowed in a port, but a sign, 0, 65536 or a number too long for an integer is refused.
    const Case cases[] = {
        {"mail.maker.test", "mail.maker.test", 25, ""},
        {" mail.maker.test:2525 ", "mail.maker.test", 2525, ""},
        {"10.0.0.5:465", "10.0.0.5", 465, ""},
        {"[::1]:2525", "::1", 2525, ""},
        {"[::1]", "::1", 25, ""},
        {"[fe80::1%eth0]:587", "fe80::1%eth0", 587, ""},
        {"::1", "::1", 25, ""},
        {"2001:db8::25", "2001:db8::25", 25, ""},
        {"mail.maker.test:00025", "mail.maker.test", 25, ""},
        {"[::1", nullptr, 0, "the \"]\" after the IPv6 address is missing."},
        {"[::1]2525", nullptr, 0, "only \":\" and a port may follow the \"]\"."},
        {"[::1]:", nullptr, 0, "the port must be a number from 1 to 65535."},
        {"[mail.maker.test]:25", nullptr, 0, "only an IPv6 address goes between \"[\" and \"]\"."},
        {"[]:25", nullptr, 0, "only an IPv6 address goes between \"[\" and \"]\"."},
        {"mail:25:x", nullptr, 0, "write an IPv6 address with a port as \"[address]:port\"."},
        {"mail.maker.test:0", nullptr, 0, "the port must be a number from 1 to 65535."},
        {"mail.maker.test:65536", nullptr, 0, "the port must be a number from 1 to 65535."},
        {"mail.maker.test:99999999999999999999", nullptr, 0, "the port must be a number from 1 to 65535."},
        {"mail.maker.test:+25", nullptr, 0, "the port must be a number from 1 to 65535."},
        {"mail.maker.test:", nullptr, 0, "the port must be a number from 1 to 65535."},
        {":25", nullptr, 0, "the server name is missing."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        MailServerAddress address;
        // Starts with old text to show that a successful call clears it.
        std::string error = "stale";
        const bool ok = ParseMailServer(c.value, 25, address, error);
        EXPECT_EQ(ok, c.host != nullptr);
        if (c.host) {
            EXPECT_EQ(address.host, c.host);
            EXPECT_EQ(address.port, c.port);
            EXPECT_EQ(error, "");
        } else {
            // The message quotes the value without its outer spaces. The address is not looked at
            // after a refusal, so its content is left open.
            EXPECT_EQ(error, "The mail server \"" + QString::fromUtf8(c.value).trimmed().toStdString() +
                                 "\" is not valid: " + c.why);
        }
    }
}

TEST_F(UtilEmailTest, AnIpv6ServerInBracketsIsReachedAndAMalformedOneIsNamed) {
    // Listens on the IPv6 loopback address, which some machines lack; the test is then skipped and
    // does not fail.
    test::ScriptedSmtpServer server(test::ScriptedSmtpServer::End::AnswerQuit, QHostAddress(QHostAddress::LocalHostIPv6));
    if (!server.listening()) GTEST_SKIP() << "no IPv6 loopback here";
    MailSettings settings;
    settings.traceFile = dir_.File("trace.txt");
    MailRequest request = Request();
    request.mode = 1;
    settings.smtpServer = "[::1]:" + std::to_string(server.port());
    UtilEmail mail(settings);
    EXPECT_EQ(mail.SendSupportMail(request), MailOutcome::Sent) << mail.MailTraceText();
    EXPECT_NE(server.message().find("Subject: Support request"), std::string::npos);

    // The same address without its "]". The port can no longer be told from the address, so the
    // setting must be refused.
    settings.smtpServer = "[::1:" + std::to_string(server.port());
    UtilEmail malformed(settings);
    EXPECT_EQ(malformed.SendSupportMail(request), MailOutcome::Failed);
    // The text is the one from ParseMailServer with CR LF added. No connection number stands
    // before it, so the setting was refused before a connection was tried.
    EXPECT_EQ(malformed.MailErrorText(), "The mail server \"" + settings.smtpServer +
                                             "\" is not valid: the \"]\" after the IPv6 address is missing.\r\n");
}

TEST_F(UtilEmailTest, AnAcceptedMessageIsSentThoughQuitIsNeverAnswered) {
    // The server closes after accepting, or keeps silent until the send's time budget ends.
    using End = test::ScriptedSmtpServer::End;
    for (const End end : {End::CloseAfterAccept, End::SilentOnQuit}) {
        SCOPED_TRACE(int(end));
        test::ScriptedSmtpServer server(end);
        ASSERT_TRUE(server.listening());
        MailSettings settings;
        settings.traceFile = dir_.File("trace.txt");
        settings.smtpServer = "127.0.0.1:" + std::to_string(server.port());
        // Limits the round with the silent server; in the other round the closing ends the send
        // sooner.
        settings.budgetMs = 500;
        MailRequest request = Request();
        request.mode = 1;
        UtilEmail mail(settings);
        EXPECT_EQ(mail.SendSupportMail(request), MailOutcome::Sent) << mail.MailTraceText();
        // What goes wrong after the acceptance must not reach the error text, or the user would
        // take a delivered mail for a failed one.
        EXPECT_EQ(mail.MailErrorText(), "");
        EXPECT_FALSE(server.message().empty());
    }
}

TEST_F(UtilEmailTest, ASilentServerAfterAcceptingIsWaitedForOnlyTheShortQuitWait) {
    // The send's budget and the reply wait stay long: only the short wait for QUIT's answer may
    // end this send, and it ends it as sent.
    test::ScriptedSmtpServer server(test::ScriptedSmtpServer::End::SilentOnQuit);
    ASSERT_TRUE(server.listening());
    MailSettings settings;
    settings.traceFile = dir_.File("trace.txt");
    settings.smtpServer = "127.0.0.1:" + std::to_string(server.port());
    // The one limit that is shortened here. The trace line checked at the end shows that this
    // wait, and not another limit, ended the send.
    settings.timeouts.quitMs = 200;
    MailRequest request = Request();
    request.mode = 1;
    UtilEmail mail(settings);
    EXPECT_EQ(mail.SendSupportMail(request), MailOutcome::Sent);
    EXPECT_EQ(mail.MailErrorText(), "");
    EXPECT_NE(mail.MailTraceText().find("QUIT not answered"), std::string::npos) << mail.MailTraceText();
}

TEST(SmtpBudgetTest, GrowsWithTheAttachment) {
    EXPECT_EQ(SmtpBudgetMs(0), 30000);
    // 100000 bytes add 80000 ms to the 30000 for an empty mail, which is 0.8 ms for a byte.
    EXPECT_EQ(SmtpBudgetMs(100000), 110000);
    // An attachment of several gigabytes gets the longest budget a timer can hold, not a negative one.
    EXPECT_EQ(SmtpBudgetMs(std::int64_t(3) << 30), std::numeric_limits<int>::max());
}

}  // namespace
}  // namespace sv

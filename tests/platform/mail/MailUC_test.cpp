/*
 * Runs MailUC through complete SMTP exchanges against servers on the loopback address. Configure
 * fills in a valid mail, and Send starts it with ConnectAndSend and runs an event loop until
 * OnSendComplete reports the end. SmtpServer plays a named mode and writes what it got to a JSON
 * file, which Received reads; ScriptedSmtpServer and small QTcpServer handlers cover closings,
 * silence and oddly cut replies. Where the exchange itself matters, TraceLines collects the trace
 * so that a test can look for what was or was not said.
 */
#include "platform/mail/MailUC.h"
#include "platform/mail/MailTraceSink.h"

#include "tests/support/ScriptedSmtpServer.h"
#include "tests/support/SmtpFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace sv {
namespace {

using test::TempDir;

// The tests search the trace for this text and its Base64 forms, so it must not occur in a trace
// for another reason.
constexpr const char* kPassword = "s3cret-pw";

// Adds "\n" to what it is given. A command that is traced with its own CR LF therefore ends in
// "\r\n\n" here. The tests declare it before the MailUC that points to it, so it is destroyed
// after it.
struct TraceLines : MailTraceSink {
    std::string all;
    void MailTrace(std::string_view line) override { all.append(line).append("\n"); }
    void MailStatus(std::string_view) override {}
};

// done stays false when the guard timer ended the wait, which tells a hanging send from one that
// reported its failure.
struct Outcome {
    bool done = false, success = false;
    std::string error;
};

class MailUCTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureCoreApplication(); }

    // Sets neither password nor TLS; a test that needs them adds them afterwards. The text has a
    // line "." and a line ".x" so that the doubling of leading periods is exercised over a real
    // connection.
    void Configure(MailUC& mail, quint16 port) {
        mail.Server = "127.0.0.1";
        mail.Port = port;
        mail.FromName = "Ann Lee";
        mail.FromEmail = "ann@example.org";
        mail.ToName = "Support";
        mail.ToEmail = "help@example.com";
        mail.Subject = "Job fails";
        mail.PrepareEmail("First line\n.\n.x\nlast", attachment_);
    }

    // Starts the exchange and runs the event loop until it ends (or a generous guard passes).
    Outcome Send(MailUC& mail) {
        Outcome outcome;
        QEventLoop loop;
        // The callback refers to locals of this call, so it must be set anew for the next send on
        // the same object, as happens here.
        mail.OnSendComplete = [&](bool success, const std::string& error) {
            outcome = {true, success, error};
            loop.quit();
        };
        std::string error;
        // 100 means that the exchange has started and its end will come through the callback. With
        // another code the loop is not run, and the number itself becomes the error text.
        const int started = mail.ConnectAndSend(error);
        if (started != 100) return {true, false, std::to_string(started)};
        // The timer is tied to the loop object, so it is dropped when the send ends earlier and
        // this function returns.
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        loop.exec();
        return outcome;
    }

    QJsonObject Received() {
        return QJsonDocument::fromJson(QByteArray::fromStdString(test::ReadText(out_))).object();
    }

    // Must stay the first member: the two paths below are made from it, and members are
    // initialised in the order of their declaration.
    TempDir dir_;
    std::string out_ = dir_.File("received.json");
    // The length is given because the bytes include a zero; without it the string would stop after
    // the first four.
    std::string attachment_ = dir_.Write("request.zip", std::string("PK\x03\x04\0\xff binary", 14));
};

TEST_F(MailUCTest, PlainSendDeliversTheComposedMessage) {
    SmtpServer server("plain", out_);
    ASSERT_TRUE(server.ready());
    TraceLines trace;
    MailUC mail(&trace);
    Configure(mail, server.port());
    const Outcome outcome = Send(mail);
    EXPECT_TRUE(outcome.success) << outcome.error << "\n" << trace.all;
    EXPECT_TRUE(mail.IsGoodLastState());
    EXPECT_GT(mail.SendSize, 0);
    // Short commands are traced whole, the long message as its first 300 characters and 20 periods.
    EXPECT_NE(trace.all.find("SEND: RCPT TO:<help@example.com>\r\n\n"), std::string::npos) << trace.all;
    const std::size_t message = trace.all.find("SEND: From: ");
    ASSERT_NE(message, std::string::npos) << trace.all;
    // The 6 skips "SEND: ". The 21 characters after the first 300 of the message are then the
    // twenty periods and the "\n" that TraceLines adds.
    EXPECT_EQ(trace.all.substr(message + 6 + 300, 21), std::string(20, '.') + "\n");
    const QJsonObject got = Received();
    EXPECT_EQ(got["from"].toString(), "ann@example.org");
    EXPECT_EQ(got["to"].toArray().first().toString(), "help@example.com");
    EXPECT_NE(got["ehlo"].toString(), "ann");  // EHLO names the host, not the user
    const std::string content = QByteArray::fromBase64(got["content"].toString().toLatin1()).toStdString();
    // The recorded content has the single periods of the original text again, so the doubled ones
    // on the wire were undone at the receiving end.
    EXPECT_NE(content.find("\r\n\r\nFirst line\r\n.\r\n.x\r\nlast\r\n"), std::string::npos) << content;
    const std::string base64 = EncodeBase64(test::ReadText(attachment_), true);
    EXPECT_NE(content.find("\r\n\r\n" + base64 + "\r\n"), std::string::npos);
}

TEST_F(MailUCTest, SignsInOnLoopbackWithLoginOrPlainAndNeverTracesThePassword) {
    struct Case {
        const char* mode;
        const char* mechanism;
    };
    for (const Case c : {Case{"auth", "LOGIN"}, Case{"authplain", "PLAIN"}}) {
        SCOPED_TRACE(c.mode);
        SmtpServer server(c.mode, out_);
        ASSERT_TRUE(server.ready());
        TraceLines trace;
        MailUC mail(&trace);
        Configure(mail, server.port());
        mail.SetPassword(kPassword);
        const Outcome outcome = Send(mail);
        EXPECT_TRUE(outcome.success) << outcome.error << "\n" << trace.all;
        EXPECT_EQ(Received()["auth"].toString().toStdString(), c.mechanism);
        EXPECT_EQ(trace.all.find(kPassword), std::string::npos);
        // LOGIN sends the password alone in Base64, while PLAIN sends the name twice and the
        // password, separated by zero bytes, as one Base64 text. Both forms are as readable as the
        // password, so both are looked for.
        EXPECT_EQ(trace.all.find(EncodeBase64(kPassword, false)), std::string::npos);
        // The length 8 keeps the two zero bytes: 3 + 1 + 3 + 1.
        EXPECT_EQ(trace.all.find(EncodeBase64(std::string("ann\0ann\0", 8) + kPassword, false)), std::string::npos);

        // The password served one exchange only: the next one has none.
        const Outcome again = Send(mail);
        EXPECT_FALSE(again.success);
        EXPECT_EQ(again.error, "Password required.");

        // Asked at send time: the answer signs in and is forgotten; declining ends the send.
        int asked = 0;
        mail.AskPassword = [&]() -> std::optional<std::string> {
            ++asked;
            return std::string(kPassword);
        };
        const Outcome typed = Send(mail);
        EXPECT_TRUE(typed.success) << typed.error;
        mail.AskPassword = [&]() -> std::optional<std::string> {
            ++asked;
            return std::nullopt;
        };
        EXPECT_EQ(Send(mail).error, "Password required.");
        // One question for the typed send and one for the declined send. Had the typed password
        // been kept, the second question would not have come and that send would have succeeded.
        EXPECT_EQ(asked, 2);
        EXPECT_EQ(trace.all.find(kPassword), std::string::npos);
    }
}

TEST_F(MailUCTest, StartTlsWhenOfferedAndImplicitTlsBothVerifyThePeer) {
    // A self-signed certificate for localhost, made now.
    QProcess openssl;
    openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=localhost",
                              "-addext", "subjectAltName=DNS:localhost", "-keyout",
                              QString::fromStdString(out_ + ".key"), "-out", QString::fromStdString(out_ + ".crt")});
    ASSERT_TRUE(openssl.waitForFinished(30000) && openssl.exitCode() == 0) << openssl.readAllStandardError().toStdString();
    SmtpServer server("starttls", out_);
    ASSERT_TRUE(server.ready());
    // Both rounds use the same server. The first does not know the certificate and must fail; the
    // second adds it as an extra authority and must succeed.
    for (const bool trusted : {false, true}) {
        SCOPED_TRACE(trusted);
        TraceLines trace;
        MailUC mail(&trace);
        Configure(mail, server.port());
        mail.Server = "localhost";
        mail.SetPassword(kPassword);
        if (trusted)
            mail.ExtraCaCertificates = QSslCertificate::fromPath(QString::fromStdString(out_ + ".crt"));
        const Outcome outcome = Send(mail);
        EXPECT_EQ(outcome.success, trusted) << outcome.error << "\n" << trace.all;
        EXPECT_NE(trace.all.find("SEND: STARTTLS"), std::string::npos);
        // An unverified peer is never sent the credentials.
        if (!trusted) {
            EXPECT_EQ(trace.all.find("AUTH"), std::string::npos) << trace.all;
        }
    }
    // Read after the loop, so this is what the trusted round left: it signed in once the
    // connection was encrypted.
    EXPECT_EQ(Received()["auth"].toString(), "LOGIN");

    SmtpServer implicit("tls", out_);
    ASSERT_TRUE(implicit.ready());
    MailUC mail;
    Configure(mail, implicit.port());
    mail.Server = "localhost";
    // Here TLS starts with the connection itself, without a STARTTLS command. No password and no
    // trace sink are given, and the send must work without either.
    mail.ImplicitTls = true;
    mail.ExtraCaCertificates = QSslCertificate::fromPath(QString::fromStdString(out_ + ".crt"));
    const Outcome outcome = Send(mail);
    EXPECT_TRUE(outcome.success) << outcome.error;
}

TEST_F(MailUCTest, ServerRefusalsEndTheSendWithTheirCode) {
    struct Case {
        const char* mode;
        const char* error;
    };
    // The two modes refuse at different steps of the exchange. In both the error is the bare reply
    // code, and the last state must not count as good.
    for (const Case c : {Case{"rcpt550", "550"}, Case{"data554", "554"}}) {
        SCOPED_TRACE(c.mode);
        SmtpServer server(c.mode, out_);
        ASSERT_TRUE(server.ready());
        MailUC mail;
        Configure(mail, server.port());
        const Outcome outcome = Send(mail);
        EXPECT_TRUE(outcome.done);
        EXPECT_FALSE(outcome.success);
        EXPECT_EQ(outcome.error, c.error);
        EXPECT_FALSE(mail.IsGoodLastState());
    }
}

TEST_F(MailUCTest, SilentServerEndsByTheReplyBudget) {
    // The connection succeeds, but no greeting is ever written, so the 200 ms for a reply run out
    // at the very first step. This is far below the 20 s guard in Send, so done shows that MailUC
    // itself gave up.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    MailUC mail;
    Configure(mail, silent.serverPort());
    mail.Timeouts.replyMs = 200;
    const Outcome outcome = Send(mail);
    EXPECT_TRUE(outcome.done);
    EXPECT_FALSE(outcome.success);
    EXPECT_EQ(outcome.error, "The mail server did not answer in time.");
}

TEST_F(MailUCTest, ServerClosingTheConnectionEndsTheSendAtOnce) {
    QTcpServer closing;
    ASSERT_TRUE(closing.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&closing, &QTcpServer::newConnection, [&] {
        QTcpSocket* peer = closing.nextPendingConnection();
        peer->write("220 hello\r\n");
        peer->flush();
        // Closes after the greeting has been written out. The client must report the closing
        // itself, which has a text of its own, and not wait for the reply time to run out.
        peer->disconnectFromHost();
    });
    MailUC mail;
    Configure(mail, closing.serverPort());
    const Outcome outcome = Send(mail);
    EXPECT_TRUE(outcome.done);
    EXPECT_FALSE(outcome.success);
    EXPECT_EQ(outcome.error, "The mail server closed the connection.");
}

TEST_F(MailUCTest, AMessageTheServerAcceptedIsSentWhateverBecomesOfQuit) {
    // Once the server has said 250 to the message's end the mail is delivered: a server that then
    // closes, stays silent or refuses QUIT must not make the send a failure (the user would send
    // it again). Closing before that 250 is a failure.
    using End = test::ScriptedSmtpServer::End;
    struct Case {
        End end;
        bool success;
        const char* error;
    };
    // The first five rows differ only in what follows the acceptance, and they succeed with an
    // empty error. The last row closes before it, and that alone makes it a failure.
    const Case cases[] = {{End::AnswerQuit, true, ""},
                          {End::CloseAfterAccept, true, ""},
                          {End::CloseOnQuit, true, ""},
                          {End::SilentOnQuit, true, ""},
                          {End::RefuseQuit, true, ""},
                          {End::CloseBeforeAccept, false, "The mail server closed the connection."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.end));
        test::ScriptedSmtpServer server(c.end);
        ASSERT_TRUE(server.listening());
        TraceLines trace;
        MailUC mail(&trace);
        Configure(mail, server.port());
        // Keeps the row with the silent server short; running out of this time after the
        // acceptance must still give success.
        mail.Timeouts.replyMs = 300;
        const Outcome outcome = Send(mail);
        EXPECT_TRUE(outcome.done);
        EXPECT_EQ(outcome.success, c.success) << trace.all;
        EXPECT_EQ(outcome.error, c.error);
        EXPECT_EQ(mail.IsGoodLastState(), c.success);
        // This holds for the last row too: the server had received the message there, and only its
        // acceptance was missing.
        EXPECT_NE(server.message().find("Subject: Job fails"), std::string::npos);
    }
}

TEST_F(MailUCTest, RepliesSplitAcrossChunksAreOneReply) {
    // The greeting and a multi-line EHLO reply arrive in pieces; the client must stay in step.
    QTcpServer split;
    ASSERT_TRUE(split.listen(QHostAddress::LocalHost, 0));
    std::string heard;
    // Declared outside the handler because the inner callbacks capture it by reference and run
    // long after the handler has returned.
    QTcpSocket* peer = nullptr;
    QObject::connect(&split, &QTcpServer::newConnection, [&] {
        peer = split.nextPendingConnection();
        // The reply code itself is cut: "22" now and "0 ready" 30 ms later must be read as one
        // "220 ready".
        peer->write("22");
        peer->flush();
        QTimer::singleShot(30, peer, [&] { peer->write("0 ready\r\n"); });
        QObject::connect(peer, &QTcpSocket::readyRead, [&] {
            const QByteArray line = peer->readAll();
            heard += line.toStdString();
            if (line.startsWith("EHLO")) {
                // "250-" says that more lines follow and "250 " marks the last one. This piece
                // stops inside the second line, so the client may not go on until "250 8BITMIME"
                // has arrived.
                peer->write("250-host\r\n250-SIZE 1000");
                peer->flush();
                QTimer::singleShot(30, peer, [&] { peer->write("\r\n250 8BITMIME\r\n"); });
            } else if (line.startsWith("MAIL")) {
                // Ends the exchange at a known step. The error "550" then shows that the client
                // took this reply as the answer to MAIL; had it fallen out of step, it would have
                // matched another one.
                peer->write("550 stop here\r\n");
            }
        });
    });
    MailUC mail;
    Configure(mail, split.serverPort());
    const Outcome outcome = Send(mail);
    EXPECT_EQ(outcome.error, "550");
    EXPECT_NE(heard.find("MAIL FROM:<ann@example.org>\r\n"), std::string::npos) << heard;
    // The EHLO reply offers no sign-in and no password is set, so the client goes straight on to
    // MAIL.
    EXPECT_EQ(heard.find("AUTH"), std::string::npos);
}

TEST_F(MailUCTest, PlainTextSentAfterTheStartTlsGoAheadIsDropped) {
    // A server (or someone on the path) that sends more after "220" to STARTTLS must not have
    // those lines taken as replies: the client starts the handshake and hears nothing else.
    QTcpServer injecting;
    ASSERT_TRUE(injecting.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&injecting, &QTcpServer::newConnection, [&] {
        QTcpSocket* peer = injecting.nextPendingConnection();
        peer->write("220 ready\r\n");
        QObject::connect(peer, &QTcpSocket::readyRead, [peer] {
            const QByteArray line = peer->readAll();
            if (line.startsWith("EHLO")) peer->write("250-host\r\n250 STARTTLS\r\n");
            // The go-ahead and the extra lines leave in one write, so they can reach the client
            // together, before its handshake has begun.
            if (line.startsWith("STARTTLS")) peer->write("220 go ahead\r\n250-host\r\n250 AUTH PLAIN\r\n");
        });
    });
    TraceLines trace;
    MailUC mail(&trace);
    Configure(mail, injecting.serverPort());
    // This peer does not speak TLS, so the handshake cannot complete; the short time keeps the
    // wait for the failure small.
    mail.Timeouts.replyMs = 500;
    const Outcome outcome = Send(mail);
    EXPECT_TRUE(outcome.done);
    EXPECT_FALSE(outcome.success);
    EXPECT_NE(trace.all.find("TLS: handshake"), std::string::npos) << trace.all;
    // "REC: " marks what the client took as a reply. The extra line must not appear there,
    // although it came in the same write as the go-ahead.
    EXPECT_EQ(trace.all.find("REC: 250 AUTH PLAIN"), std::string::npos) << trace.all;
}

TEST_F(MailUCTest, InputAndConnectionErrorsReturnTheirCode) {
    struct Case {
        const char* from;
        const char* to;
        int code;
        const char* text;
    };
    // The fourth recipient carries a line break and a second RCPT command; it must be refused as
    // an address before it can reach a server. The last row has valid addresses, so the missing
    // server is what is left to report.
    const Case cases[] = {
        {"", "help@example.com", 110, "From email address missing."},
        {"ann.example.org", "help@example.com", 111, "Invalid From email address."},
        {"ann@example.org", "", 112, "To email address missing."},
        {"ann@example.org", "help@example.com>\r\nRCPT TO:<x@y", 113, "Invalid To email address."},
        {"ann@example.org", "help@example.com", 108, "Server address string missing."},
    };
    for (const Case& c : cases) {
        MailUC mail;
        Configure(mail, 25);
        mail.FromEmail = c.from;
        mail.ToEmail = c.to;
        // A server name made of spaces counts as missing.
        if (c.code == 108) mail.Server = "  ";
        std::string error;
        EXPECT_EQ(mail.ConnectAndSend(error), c.code);
        EXPECT_EQ(mail.ErrorDscr, c.text);
        EXPECT_EQ(error, c.text);
    }
    MailUC closed;
    // Nothing listens on this port, so the loopback refuses the connection at once and the error
    // is returned directly, not through OnSendComplete.
    Configure(closed, FreePort());
    std::string error;
    EXPECT_EQ(closed.ConnectAndSend(error), 117);
    EXPECT_TRUE(closed.ErrorSys);
    // A search from the end limited to position 0 tests for a prefix. The system's own wording
    // follows the bracket and may differ between machines, so the comparison stops there.
    EXPECT_EQ(error.rfind("Winsock error - Failed to connect to server." + std::to_string(ECONNREFUSED) + " (", 0), 0u)
        << error;
}

}  // namespace
}  // namespace sv

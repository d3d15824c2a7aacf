// A scripted SMTP server for the mail tests: accepts one message without sign-in and then ends
// the exchange the way a test asks (answers QUIT, closes early, stays silent...), which the
// aiosmtpd fixture cannot do. Runs in the test's own event loop.
#pragma once

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <string>

namespace sv::test {

class ScriptedSmtpServer {
public:
    enum class End {
        AnswerQuit,         // 221 to QUIT
        CloseAfterAccept,   // closes right after its 250 to the message's end
        CloseOnQuit,        // closes when QUIT comes, without a reply
        SilentOnQuit,       // never answers QUIT and keeps the connection
        RefuseQuit,         // 500 to QUIT
        CloseBeforeAccept,  // closes after the message's end, before answering it
    };

    explicit ScriptedSmtpServer(End end, const QHostAddress& on = QHostAddress(QHostAddress::LocalHost)) : end_(end) {
        listening_ = server_.listen(on, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            QTcpSocket* peer = server_.nextPendingConnection();  // a child of the server
            peer->write("220 scripted ready\r\n");
            QObject::connect(peer, &QTcpSocket::readyRead, [this, peer] { Serve(*peer); });
        });
    }

    bool listening() const { return listening_; }
    quint16 port() const { return server_.serverPort(); }
    // The message as it arrived between DATA and the final dot.
    const std::string& message() const { return message_; }

private:
    void Serve(QTcpSocket& peer) {
        buffer_ += peer.readAll().toStdString();
        while (true) {
            if (inData_) {
                const std::size_t end = buffer_.find("\r\n.\r\n");
                if (end == std::string::npos) return;
                message_ = buffer_.substr(0, end + 2);
                buffer_.erase(0, end + 5);
                inData_ = false;
                if (end_ == End::CloseBeforeAccept) return peer.disconnectFromHost();
                peer.write("250 queued\r\n");
                if (end_ == End::CloseAfterAccept) return peer.disconnectFromHost();
                continue;
            }
            const std::size_t eol = buffer_.find("\r\n");
            if (eol == std::string::npos) return;
            const std::string command = buffer_.substr(0, 4);
            buffer_.erase(0, eol + 2);
            if (command == "DATA") {
                peer.write("354 go on\r\n");
                inData_ = true;
            } else if (command == "QUIT") {
                switch (end_) {
                case End::CloseOnQuit: return peer.disconnectFromHost();
                case End::SilentOnQuit: return;
                case End::RefuseQuit: peer.write("500 what\r\n"); return;
                default: peer.write("221 bye\r\n"); return peer.disconnectFromHost();
                }
            } else {
                peer.write("250 OK\r\n");  // EHLO (no extensions), MAIL, RCPT
            }
        }
    }

    End end_;
    QTcpServer server_;
    bool listening_ = false;
    bool inData_ = false;
    std::string buffer_, message_;
};

}  // namespace sv::test

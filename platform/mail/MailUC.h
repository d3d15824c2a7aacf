// The SMTP client: sends one composed message to a server as a state machine driven by the
// socket's signals (EHLO, STARTTLS when offered, AUTH LOGIN or PLAIN, MAIL, RCPT, DATA, QUIT),
// reporting through callbacks and numbered errors. The password lives only for one exchange.
#pragma once

#include "platform/mail/MailCompose.h"

#include <QList>
#include <QSslCertificate>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QSslSocket;
class QTimer;

namespace sv {

class MailTraceSink;

// How long the server may take to answer QUIT once it has accepted the message: the mail is
// delivered by then, so a server that neither answers nor closes keeps the user only this long.
inline constexpr int kQuitReplyMs = 3000;

// How long the client waits for the connection and for each reply of the server.
struct MailTimeouts {
    int connectMs = 30000;
    int replyMs = 120000;
    int quitMs = kQuitReplyMs;  // the reply to QUIT, after the message was accepted
};

class MailUC {
public:
    enum State { CONNECT = 0, EHLO = 1, STARTTLS = 2, LOGIN = 3, PLAIN = 4, BEGINSEND = 5, TO = 7, DATA = 8,
                 END = 9, QUIT = 10 };

    explicit MailUC(MailTraceSink* sink = nullptr);
    ~MailUC();
    MailUC(const MailUC&) = delete;
    MailUC& operator=(const MailUC&) = delete;

    bool PlainText = true;
    std::string FromName, FromEmail, ToName, ToEmail, Subject;
    std::string Server;
    std::uint16_t Port = 25;
    bool ImplicitTls = false;  // TLS from the first byte (port 465) instead of STARTTLS
    std::string UserName;  // for AUTH; empty takes the sender address's part before "@"
    MailTimeouts Timeouts;
    QList<QSslCertificate> ExtraCaCertificates;  // trusted beside the system's (a private CA)

    // The password for AUTH of the next exchange; forgotten when that exchange ends.
    void SetPassword(std::string password);

    std::int32_t ErrorCode = 0;
    std::string ErrorDscr;
    bool ErrorSys = false;
    double SendSize = 0;

    std::function<void()> OnConnect;
    std::function<void(bool success, const std::string& sErr)> OnSendComplete;
    std::function<void()> OnDisConnect;
    // Asked for the password when the server wants AUTH and none was set, once the connection
    // may carry it (nothing: the user declined). The reply time-out pauses meanwhile.
    std::function<std::optional<std::string>()> AskPassword;

    int StartUp(std::string& sErr);
    // 100 when connected and the exchange has begun, else the error code (ErrorDscr says why).
    int ConnectAndSend(std::string& sErr);
    void PrepareEmail(std::string_view mailText, std::string_view files);
    // How many of the files PrepareEmail was given were read into the message.
    std::size_t AttachedFiles() const { return prepared_.parts.size(); }
    void ResetEmail();
    void DisConnect();
    void CloseDown();
    bool IsOnline() const;
    bool IsConnectionProxy() const { return false; }
    // The server accepted the message (its reply to the message's end): the mail is delivered,
    // whatever becomes of QUIT afterwards.
    bool IsGoodLastState() const { return delivered_; }
    bool IsBusy() const { return active_; }

private:
    void SetError(std::int32_t code, const std::string& detail = {});
    void Trace(std::string_view line);
    void OnReadyRead();
    void HandleReply(int code, const std::string& text, const std::vector<std::string>& lines);
    void HandleEhlo(const std::vector<std::string>& lines);
    void SendData(const std::string& text, bool secret = false);
    void SendMailFrom();
    void FinishSend(bool success, const std::string& sErr);
    void ForgetCredentials();
    std::string AuthUser() const;

    MailTraceSink* sink_;
    std::unique_ptr<QSslSocket> socket_;
    std::unique_ptr<QTimer> replyTimer_;
    State state_ = CONNECT;
    bool active_ = false;
    bool delivered_ = false;
    bool loopback_ = false;
    std::string password_;
    std::string received_;           // bytes of the reply line being assembled
    std::vector<std::string> lines_;  // complete lines of the reply being assembled
    std::size_t replySize_ = 0;
    PreparedMail prepared_;
    bool prepared_ok_ = false;
};

}  // namespace sv

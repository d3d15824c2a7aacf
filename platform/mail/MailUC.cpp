/*
 * Sends one prepared message over SMTP. ConnectAndSend checks the fields and connects while
 * blocking; from then on the socket's signals drive the exchange: OnReadyRead cuts the bytes into
 * complete replies, HandleReply acts on each according to state_, and SendData writes the answer
 * and restarts the reply timer. PrepareEmail has to run first, since the DATA step sends its
 * result. Failures before the exchange begins come back as a numbered code; later ones reach the
 * caller through FinishSend and OnSendComplete. active_ marks a running exchange, and delivered_
 * records that the server took the message.
 */
#include "platform/mail/MailUC.h"

#include "platform/mail/MailTraceSink.h"

#include <QDateTime>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInformation>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>

#include <algorithm>
#include <cerrno>

namespace sv {

namespace {

// Counted over a whole reply, continuation lines included: a count of 65536 bytes passes, one more
// ends the exchange. It bounds the memory a server can fill with a reply it never finishes.
constexpr std::size_t kMaxReply = 64 * 1024;

// For trace and status texts only; a value without its own case reads as QUIT, so a new state
// needs a case here.
const char* StateName(int state) {
    switch (state) {
    case MailUC::CONNECT: return "CONNECT";
    case MailUC::EHLO: return "EHLO";
    case MailUC::STARTTLS: return "STARTTLS";
    case MailUC::LOGIN: return "LOGIN";
    case MailUC::PLAIN: return "PLAIN";
    case MailUC::BEGINSEND: return "BEGINSEND";
    case MailUC::TO: return "TO";
    case MailUC::DATA: return "DATA";
    case MailUC::END: return "END";
    default: return "QUIT";
    }
}

std::string ErrorText(std::int32_t code) {
    switch (code) {
    case 106: return "No Internet connection available. You must be online to send email.";
    case 108: return "Server address string missing.";
    case 110: return "From email address missing.";
    case 111: return "Invalid From email address.";
    case 112: return "To email address missing.";
    case 113: return "Invalid To email address.";
    case 114: return "Text of email is missing.";
    case 116: return "Failed to resolve server IP address.";
    case 117: return "Winsock error - Failed to connect to server.";
    default: return "Unknown Error";
    }
}

// The system error number of a failed connection, appended to its text as the sockets layer's
// number always was; "" when the socket error has no errno counterpart.
std::string ConnectErrorNumber(QAbstractSocket::SocketError error) {
    // On Linux a refused connection gives 111, so the full error text ends in "connect to
    // server.111 (Connection refused)".
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError: return std::to_string(ECONNREFUSED);
    case QAbstractSocket::RemoteHostClosedError: return std::to_string(ECONNRESET);
    case QAbstractSocket::SocketAccessError: return std::to_string(EACCES);
    case QAbstractSocket::SocketResourceError: return std::to_string(EMFILE);
    case QAbstractSocket::SocketTimeoutError: return std::to_string(ETIMEDOUT);
    case QAbstractSocket::NetworkError: return std::to_string(ENETUNREACH);
    default: return {};
    }
}

bool ContainsNoCase(std::string_view text, std::string_view what) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()))
        .contains(QString::fromUtf8(what.data(), qsizetype(what.size())), Qt::CaseInsensitive);
}

// An address goes into a command between "<" and ">": it may hold no line break or bracket.
bool IsSafeAddress(const std::string& address) {
    // A line break here would end the command early and let the rest of the address pass as
    // another one. Spaces are refused as well; ConnectAndSend trims first, so only inner ones
    // count.
    return address.find_first_of("\r\n<> ") == std::string::npos && address.find('@') != std::string::npos;
}

std::string Trimmed(const std::string& text) {
    return QString::fromStdString(text).trimmed().toStdString();
}

}  // namespace

// One timer guards the TLS handshake and the waits for replies. Its time-out goes through
// FinishSend, which still reports success once delivered_ is set.
MailUC::MailUC(MailTraceSink* sink) : sink_(sink), replyTimer_(std::make_unique<QTimer>()) {
    replyTimer_->setSingleShot(true);
    QObject::connect(replyTimer_.get(), &QTimer::timeout, [this] {
        Trace("TIMEOUT");
        FinishSend(false, "The mail server did not answer in time.");
    });
}

// The callbacks are dropped before CloseDown, because DisConnect would otherwise call OnDisConnect
// on an owner that may itself be going away.
MailUC::~MailUC() {
    OnSendComplete = nullptr;
    OnDisConnect = nullptr;
    CloseDown();
}

void MailUC::SetPassword(std::string password) { password_ = std::move(password); }

void MailUC::Trace(std::string_view line) {
    if (sink_) sink_->MailTrace(line);
}

// ErrorSys separates failures of the network (106 offline, 117 connection failed) from wrong or
// missing input.
void MailUC::SetError(std::int32_t code, const std::string& detail) {
    ErrorCode = code;
    ErrorDscr = ErrorText(code);
    ErrorDscr += detail;
    ErrorSys = code == 106 || code == 117;
    Trace("ERROR: " + std::to_string(code) + "   " + ErrorDscr);
}

int MailUC::StartUp(std::string& sErr) {
    sErr.clear();
    ErrorCode = 0;
    ErrorDscr.clear();
    return 100;
}

// Only a definite "disconnected" counts as offline. With no backend, or an unknown state, the
// connection attempt decides.
bool MailUC::IsOnline() const {
    if (!QNetworkInformation::instance()) QNetworkInformation::loadDefaultBackend();
    const QNetworkInformation* info = QNetworkInformation::instance();
    return !info || info->reachability() != QNetworkInformation::Reachability::Disconnected;
}

// PlainText is read at this moment, so it must be set before the call. An empty resulting text
// makes ConnectAndSend return 114.
void MailUC::PrepareEmail(std::string_view mailText, std::string_view files) {
    prepared_ = sv::PrepareEmail(mailText, files, PlainText);
    prepared_ok_ = !prepared_.text.empty();
}

// Clears the leftovers of an earlier exchange but keeps the prepared message and the password,
// which ConnectAndSend needs right after calling this.
void MailUC::ResetEmail() {
    received_.clear();
    lines_.clear();
    replySize_ = 0;
    DisConnect();
}

void MailUC::DisConnect() {
    replyTimer_->stop();
    if (!socket_) return;
    // Moving the socket out first makes a nested call return early. Its signals are cut before
    // abort(), so the abort cannot come back as an error or a disconnect.
    std::unique_ptr<QSslSocket> socket = std::move(socket_);
    socket->disconnect();
    socket->abort();
    socket.release()->deleteLater();  // it may be the sender of the signal being handled
    if (OnDisConnect) OnDisConnect();
}

// With active_ cleared first, FinishSend does nothing, so an exchange ended this way calls no
// OnSendComplete. delivered_ and SendSize stay readable afterwards.
void MailUC::CloseDown() {
    active_ = false;
    ForgetCredentials();
    DisConnect();
}

void MailUC::ForgetCredentials() {
    // clear() alone would only reset the length and leave the characters in the buffer.
    std::fill(password_.begin(), password_.end(), '\0');
    password_.clear();
}

std::string MailUC::AuthUser() const {
    return UserName.empty() ? FromEmail.substr(0, FromEmail.find('@')) : UserName;
}

// Returns only after the connection stands or has failed, up to connectMs; the exchange itself
// then needs a running event loop. On an error code neither OnConnect nor OnSendComplete is
// called.
int MailUC::ConnectAndSend(std::string& sErr) {
    SendSize = 0;
    delivered_ = false;
    sErr.clear();
    ErrorCode = 0;
    ErrorDscr.clear();
    ErrorSys = false;
    ResetEmail();
    Server = Trimmed(Server);
    FromEmail = Trimmed(FromEmail);
    ToEmail = Trimmed(ToEmail);
    // A server on this machine can be reached without a network, so the online check is skipped
    // for it.
    const bool loopbackName = Server == "localhost" || QHostAddress(QString::fromStdString(Server)).isLoopback();
    std::int32_t code = 0;
    // Without a server there is nothing to be online for: that is said first.
    if (Server.empty()) code = 108;
    else if (!loopbackName && !IsOnline()) code = 106;
    else if (FromEmail.empty()) code = 110;
    else if (!IsSafeAddress(FromEmail)) code = 111;
    else if (ToEmail.empty()) code = 112;
    else if (!IsSafeAddress(ToEmail)) code = 113;
    else if (!prepared_ok_) code = 114;
    if (code) {
        SetError(code);
        sErr = ErrorDscr;
        return code;
    }

    socket_ = std::make_unique<QSslSocket>();
    // Added to the socket's existing authorities, not put in their place, and before connecting,
    // so that the handshake already uses them.
    if (!ExtraCaCertificates.isEmpty()) {
        QSslConfiguration config = socket_->sslConfiguration();
        config.addCaCertificates(ExtraCaCertificates);
        socket_->setSslConfiguration(config);
    }
    if (ImplicitTls)
        socket_->connectToHostEncrypted(QString::fromStdString(Server), Port);
    else
        socket_->connectToHost(QString::fromStdString(Server), Port);
    // No handler is connected yet, so a failure here is reported by the return value alone. The
    // error and its text are read before the socket is destroyed.
    if (!socket_->waitForConnected(Timeouts.connectMs)) {
        const QAbstractSocket::SocketError failure = socket_->error();
        const bool unresolved = failure == QAbstractSocket::HostNotFoundError;
        const std::string why = socket_->errorString().toStdString();
        socket_.reset();
        SetError(unresolved ? 116 : 117, unresolved ? std::string() : ConnectErrorNumber(failure) + " (" + why + ")");
        sErr = ErrorDscr;
        return ErrorCode;
    }
    // Taken from the address really connected to, not from the name; HandleEhlo relies on it
    // before letting a password go out unencrypted.
    loopback_ = socket_->peerAddress().isLoopback();
    QSslSocket* socket = socket_.get();
    QObject::connect(socket, &QSslSocket::readyRead, [this] { OnReadyRead(); });
    // After STARTTLS the session starts anew, so EHLO is sent again and its answer replaces the
    // first list of extensions. No certificate error is waived here: a failed check arrives in
    // errorOccurred below.
    QObject::connect(socket, &QSslSocket::encrypted, [this] {
        Trace("TLS: encrypted");
        if (state_ == CONNECT) return;  // implicit TLS: the greeting follows
        SendData("EHLO " + QHostInfo::localHostName().toStdString() + "\r\n");
        state_ = EHLO;
    });
    // A close while waiting for the answer to QUIT is a normal end. The disconnected handler below
    // covers a close that comes without an error; whichever runs first clears active_, and the
    // other does nothing.
    QObject::connect(socket, &QAbstractSocket::errorOccurred, [this](QAbstractSocket::SocketError error) {
        if (!active_ || !socket_) return;
        if (error == QAbstractSocket::RemoteHostClosedError && state_ == QUIT) {
            FinishSend(true, {});
            return;
        }
        FinishSend(false, error == QAbstractSocket::RemoteHostClosedError
                              ? std::string("The mail server closed the connection.")
                              : socket_->errorString().toStdString());
    });
    QObject::connect(socket, &QAbstractSocket::disconnected, [this] {
        if (active_) FinishSend(state_ == QUIT, state_ == QUIT ? "" : "The mail server closed the connection.");
    });
    active_ = true;
    state_ = CONNECT;
    replyTimer_->start(Timeouts.replyMs);
    if (OnConnect) OnConnect();
    return 100;
}

void MailUC::OnReadyRead() {
    // active_ is checked again after each reply, since handling one may finish the exchange and
    // give up the socket.
    while (socket_ && active_) {
        const QByteArray chunk = socket_->readAll();
        if (chunk.isEmpty()) return;
        received_.append(chunk.constData(), std::size_t(chunk.size()));
        replySize_ += std::size_t(chunk.size());
        if (replySize_ > kMaxReply) {
            FinishSend(false, "The mail server's reply is too long.");
            return;
        }
        // Takes one line at a time and leaves an unfinished one in received_ for the next chunk.
        for (std::size_t end; active_ && (end = received_.find('\n')) != std::string::npos;) {
            std::string line = received_.substr(0, end);
            received_.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            Trace("REC: " + line);
            // A line without three leading digits is traced and skipped; the check also keeps
            // std::stoi below from throwing.
            const bool coded = line.size() >= 3 && std::all_of(line.begin(), line.begin() + 3, [](char c) { return c >= '0' && c <= '9'; });
            if (!coded) continue;
            lines_.push_back(line);
            // "250-SIZE" is held back for more, while "250 OK" or a bare "250" completes the
            // reply.
            if (line.size() > 3 && line[3] == '-') continue;  // more lines follow
            std::string text;
            for (const std::string& l : lines_) text += (text.empty() ? "" : "\r\n") + l;
            // The reply is moved out before it is handled, because handling it can clear lines_,
            // as the STARTTLS step does.
            const std::vector<std::string> lines = std::move(lines_);
            lines_.clear();
            // Bytes already received beyond this reply count toward the next one.
            replySize_ = received_.size();
            HandleReply(std::stoi(line.substr(0, 3)), text, lines);
        }
    }
}

// secret keeps the text out of the trace; sign-in answers must pass it. SendSize grows by commands
// as well as the message.
void MailUC::SendData(const std::string& text, bool secret) {
    if (!socket_) return;
    if (secret) Trace("SEND: ");
    else if (text.size() <= 400) Trace("SEND: " + text);
    else Trace("SEND: " + text.substr(0, 300) + std::string(20, '.'));
    SendSize += double(text.size());
    socket_->write(text.data(), qint64(text.size()));
    replyTimer_->start(Timeouts.replyMs);
}

void MailUC::SendMailFrom() {
    SendData("MAIL FROM:<" + FromEmail + ">\r\n");
    state_ = BEGINSEND;
}

void MailUC::HandleReply(int code, const std::string& text, const std::vector<std::string>& lines) {
    replyTimer_->stop();
    if (sink_) sink_->MailStatus(std::string("Sending SMTP Mail - ") + StateName(state_));
    Trace(std::string("---> State=") + StateName(state_) + " [" + std::to_string(state_) +
          "]  iRet=" + std::to_string(code) + "  sRet=" + text);
    // 354 is the go-ahead for DATA, yet this shared check lets it through in END too; the END case
    // sorts it out.
    const bool accepted = code == 250 || code == 251 || code == 354;
    if ((state_ == BEGINSEND || state_ == TO || state_ == DATA || state_ == END) && !accepted) {
        FinishSend(false, std::to_string(code));
        return;
    }
    switch (state_) {
    case CONNECT:
        if (code != 220) return FinishSend(false, std::to_string(code));
        SendData("EHLO " + QHostInfo::localHostName().toStdString() + "\r\n");
        state_ = EHLO;
        return;
    case EHLO:
        if (code != 250) return FinishSend(false, text);
        return HandleEhlo(lines);
    case STARTTLS:
        if (code != 220) return FinishSend(false, text);
        // Whatever came in plain text after the go-ahead was not protected: it is dropped, never
        // read as a reply of the encrypted session.
        received_.clear();
        lines_.clear();
        replySize_ = 0;
        Trace("TLS: handshake");
        // The certificate must match the configured server name.
        socket_->setPeerVerifyName(QString::fromStdString(Server));
        socket_->startClientEncryption();
        replyTimer_->start(Timeouts.replyMs);
        return;
    case LOGIN:
        if (code == 235) return SendMailFrom();
        if (code == 334) {
            // The code and space are cut off before decoding; with no space, npos + 1 wraps to 0
            // and the whole text is taken. The state stays LOGIN, so the user and password prompts
            // both arrive here.
            const std::string prompt = DecodeBase64(text.substr(std::min(text.size(), text.find(' ') + 1)));
            if (ContainsNoCase(prompt, "user")) return SendData(EncodeBase64(AuthUser(), false) + "\r\n", true);
            if (ContainsNoCase(prompt, "pass")) return SendData(EncodeBase64(password_, false) + "\r\n", true);
        }
        return FinishSend(false, text);
    case PLAIN:
        if (code == 235) return SendMailFrom();
        if (code == 334) {
            const std::string user = AuthUser();
            // Identity, user and password, parted by NUL bytes: user "ann" with a six-character
            // password makes 3+1+3+1+6 = 14 bytes. This copy is overwritten once sent.
            std::string credentials = user + '\0' + user + '\0' + password_;
            SendData(EncodeBase64(credentials, false) + "\r\n", true);
            std::fill(credentials.begin(), credentials.end(), '\0');
            return;
        }
        return FinishSend(false, text);
    case BEGINSEND:
        SendData("RCPT TO:<" + ToEmail + ">\r\n");
        state_ = TO;
        return;
    case TO:
        SendData("DATA\r\n");
        state_ = DATA;
        return;
    case DATA: {
        // Nothing in this class adds the closing "." line, so the composed text must already end
        // with it.
        const MailHeaderFields fields{FromName, FromEmail, ToName, ToEmail, Subject, Server};
        SendData(ComposeMessage(fields, prepared_, QDateTime::currentDateTimeUtc()));
        state_ = END;
        return;
    }
    case END:
        // 354 / 100 is 3, so only 250 and 251 count as acceptance.
        if (code / 100 != 2) return FinishSend(false, std::to_string(code));
        delivered_ = true;
        SendData("QUIT\r\n");
        // Must follow SendData, which has just started the timer with the much longer replyMs.
        replyTimer_->start(Timeouts.quitMs);
        state_ = QUIT;
        return;
    case QUIT:
        return FinishSend(true, {});
    }
}

void MailUC::HandleEhlo(const std::vector<std::string>& lines) {
    bool startTls = false, auth = false, login = false, plain = false;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const QStringList words =
            QString::fromStdString(lines[i].substr(std::min<std::size_t>(4, lines[i].size()))).toUpper().split(' ', Qt::SkipEmptyParts);
        if (words.isEmpty()) continue;
        if (words[0] == "STARTTLS") startTls = true;
        if (words[0] == "AUTH") {
            auth = true;
            login = login || words.contains("LOGIN");
            plain = plain || words.contains("PLAIN");
        }
    }
    const bool encrypted = socket_->isEncrypted();
    if (startTls && !encrypted) {
        SendData("STARTTLS\r\n");
        state_ = STARTTLS;
        return;
    }
    // No AUTH on offer means no sign-in, even when a password is set.
    if (!auth) return SendMailFrom();
    if (!encrypted && !loopback_)
        return FinishSend(false, "The mail server asks for a password over a connection that is not encrypted.");
    if (password_.empty() && AskPassword) {
        // The callback may run a dialog with its own event loop, in which the exchange can end;
        // hence the check after it. A declined or empty answer fails below.
        replyTimer_->stop();
        std::optional<std::string> typed = AskPassword();
        if (!active_ || !socket_) return;  // ended while the user was asked
        if (typed) password_ = std::move(*typed);
        replyTimer_->start(Timeouts.replyMs);
    }
    if (password_.empty()) return FinishSend(false, "Password required.");
    // LOGIN wins when both are offered. Either command goes out alone, and the credentials follow
    // on a 334.
    if (login) {
        SendData("AUTH LOGIN\r\n");
        state_ = LOGIN;
    } else if (plain) {
        SendData("AUTH PLAIN\r\n");
        state_ = PLAIN;
    } else {
        FinishSend(false, "The mail server offers no sign-in method this program knows (LOGIN or PLAIN).");
    }
}

// The common end of an exchange that has begun. Clearing active_ first makes later calls harmless,
// and OnSendComplete runs before OnDisConnect. ErrorCode is left alone: the reason travels only in
// sErr.
void MailUC::FinishSend(bool success, const std::string& sErr) {
    if (!active_) return;
    active_ = false;
    replyTimer_->stop();
    ForgetCredentials();
    // A server may close the connection, or stay silent, instead of answering QUIT: the message
    // it accepted is delivered all the same, and a failure here would make the user send it twice.
    if (!success && delivered_) {
        Trace("QUIT not answered: " + sErr);
        success = true;
    }
    Trace(success ? "sent OK" : "send failed: " + sErr);
    if (OnSendComplete) OnSendComplete(success, success ? std::string() : sErr);
    DisConnect();
}

}  // namespace sv

/*
 * Sends a support message through an external mail program, through SMTP, or through the second
 * when the first fails. SendSupportMail picks the ways from the bits of request.mode; either one
 * blocks its caller but runs a nested event loop, so other events go on. The object is also the
 * trace sink of the MailUC client it creates, so the client's lines and its own gather in
 * traceText_, which is written to a file at the end. ParseMailServer, SmtpBudgetMs and
 * MailTraceFilePath supply the server address, the time limit and the default trace path.
 */
#include "platform/mail/UtilEmail.h"

#include "foundation/ReplacingFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QStandardPaths>
#include <QTime>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <cstdlib>
#include <sys/stat.h>

namespace sv {

namespace {

// A port of 1..65535 written in digits only; nothing for anything else.
std::optional<std::uint16_t> PortNumber(std::string_view text) {
    // The range is tested after every digit, so value stays below 655360 and cannot overflow
    // however long the text is. "0025" gives 25; "0" and "" are refused.
    std::uint32_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + std::uint32_t(c - '0');
        if (value > 65535) return std::nullopt;
    }
    if (text.empty() || value == 0) return std::nullopt;
    return std::uint16_t(value);
}

bool IsIpv6(std::string_view text) {
    const QHostAddress address(QString::fromUtf8(text.data(), qsizetype(text.size())));
    return address.protocol() == QAbstractSocket::IPv6Protocol;
}

std::string TwoDecimals(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

}  // namespace

// Accepts "host", "host:587", "[::1]:465" and a bare "::1"; without a port defaultPort is used. On
// failure address is left as it was and error holds the full sentence.
bool ParseMailServer(std::string_view server, std::uint16_t defaultPort, MailServerAddress& address,
                     std::string& error) {
    const std::string value = QString::fromUtf8(server.data(), qsizetype(server.size())).trimmed().toStdString();
    const auto fail = [&](const std::string& why) {
        error = "The mail server \"" + value + "\" is not valid: " + why;
        return false;
    };
    // host and port are views into value, which therefore has to stay alive and unchanged until
    // they are copied at the end.
    std::string_view host = value;
    std::string_view port;
    bool hasPort = false;
    if (!value.empty() && value.front() == '[') {
        const std::size_t close = value.find(']');
        if (close == std::string::npos) return fail("the \"]\" after the IPv6 address is missing.");
        // For "[::1]:465" close is 4, so host is the 3 characters "::1" and rest is ":465". Empty
        // brackets fail the IPv6 test.
        host = std::string_view(value).substr(1, close - 1);
        const std::string_view rest = std::string_view(value).substr(close + 1);
        if (!IsIpv6(host)) return fail("only an IPv6 address goes between \"[\" and \"]\".");
        if (!rest.empty()) {
            if (rest.front() != ':') return fail("only \":\" and a port may follow the \"]\".");
            port = rest.substr(1);
            hasPort = true;
        }
    } else if (const std::size_t colon = value.find(':'); colon != std::string::npos) {
        // Two colons or more: an IPv6 address without brackets, which cannot carry a port.
        if (value.find(':', colon + 1) != std::string::npos) {
            if (!IsIpv6(value)) return fail("write an IPv6 address with a port as \"[address]:port\".");
        } else {
            host = std::string_view(value).substr(0, colon);
            port = std::string_view(value).substr(colon + 1);
            hasPort = true;
        }
    }
    if (host.empty()) return fail("the server name is missing.");
    std::uint16_t number = defaultPort;
    // "host:" has a port that is empty and is refused, rather than quietly getting the default.
    if (hasPort) {
        const std::optional<std::uint16_t> given = PortNumber(port);
        if (!given) return fail("the port must be a number from 1 to 65535.");
        number = *given;
    }
    address = {std::string(host), number};
    error.clear();
    return true;
}

std::string MailTraceFilePath() {
    std::string folder;
    // An empty variable counts as unset. The fallback folder is created when needed and limited to
    // its owner, also when it existed before.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        folder = runtime;
    } else {
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation).toStdString() + "/sortivo";
        QDir().mkpath(QString::fromStdString(folder));
        ::chmod(folder.c_str(), 0700);
    }
    return folder + "/sortivo-mail-trace.txt";
}

// 30 seconds plus 0.8 ms per byte: 1,000,000 bytes give 830,000 ms. A negative size counts as 0,
// and the cap is reached at about 2.68 GB.
int SmtpBudgetMs(std::int64_t attachmentBytes) {
    // A timer takes at most INT_MAX ms; a very large attachment must not wrap the budget negative.
    const double budget = 30000.0 + double(std::max<std::int64_t>(attachmentBytes, 0)) * 0.8;
    return budget >= double(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max() : int(budget);
}

UtilEmail::UtilEmail(MailSettings settings) : settings_(std::move(settings)) {}

void UtilEmail::MailTrace(std::string_view text) {
    traceText_ += "[" + QTime::currentTime().toString("HH:mm:ss.zzz").toStdString() + "]  ";
    traceText_.append(text).append("\r\n");
}

void UtilEmail::MailStatus(std::string_view text) {
    MailTrace("#STATUS#  " + std::string(text));
    if (onStatus) onStatus(text);
}

// Errors add up: when the mail program fails and SMTP then succeeds, the first error is still in
// errorText_.
void UtilEmail::MailError(std::string_view text) {
    MailTrace("#ERROR#  " + std::string(text));
    errorText_.append(text).append("\r\n");
}

// The setting may be a bare name looked up in PATH or a path to an executable file.
bool UtilEmail::MailProgramAvailable() const {
    return !QStandardPaths::findExecutable(QString::fromStdString(settings_.mailProgram)).isEmpty() ||
           QFileInfo(QString::fromStdString(settings_.mailProgram)).isExecutable();
}

MailOutcome UtilEmail::SendSupportMail(const MailRequest& request) {
    errorText_.clear();
    traceText_.clear();
    MailOutcome outcome = MailOutcome::Failed;
    // Bit 2 asks for the mail program and bit 1 for SMTP, so 3 tries SMTP only after the mail
    // program failed. With no SMTP server set, that way is skipped without an error text.
    if (request.mode & 2) {
        MailStatus("Sending through the mail program");
        if (SendWithMailProgram(request)) outcome = MailOutcome::HandedToMailProgram;
    }
    if (outcome == MailOutcome::Failed && (request.mode & 1) && !settings_.smtpServer.empty()) {
        MailStatus("Sending SMTP Mail");
        if (SendWithSmtp(request)) outcome = MailOutcome::Sent;
    }
    // Comes before the file is written, so the trace includes it; onStatus receives an empty text
    // as its last call.
    MailStatus("");
    WriteTraceFile();
    return outcome;
}

// True means handed over, not sent: what the user does in the mail program is not known here.
bool UtilEmail::SendWithMailProgram(const MailRequest& request) {
    if (!MailProgramAvailable()) {
        MailError("E-mail program is not installed on this computer or currently not available");
        return false;
    }
    // The arguments go to the program as a list, without a shell, so quotes or spaces in the
    // subject need no escaping. An empty body becomes one space.
    QStringList arguments{"--utf8", "--subject", QString::fromStdString(request.subject), "--body",
                          QString::fromStdString(request.text.empty() ? " " : request.text)};
    if (!request.attachPath.empty()) arguments << "--attach" << QString::fromStdString(request.attachPath);
    arguments << QString::fromStdString(request.toEmail);
    // The mail program may take its time (it can start the user's mail client): the caller's
    // events go on meanwhile, as during an SMTP send, up to a time limit.
    auto owned = std::make_unique<QProcess>();
    QProcess* process = owned.get();
    // With no pipes to this process, the program can go on after the wait is over.
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QEventLoop loop;
    bool ended = false;
    // loop is the context of these connections, so they vanish with it. That matters when the
    // process outlives this call, since the lambdas refer to local variables.
    QObject::connect(process, &QProcess::finished, &loop, [&] {
        ended = true;
        loop.quit();
    });
    // A program that fails to start emits no finished signal; after other errors, such as a crash,
    // finished still arrives.
    QObject::connect(process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart) return;
        ended = true;
        loop.quit();
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(settings_.mailProgramWaitMs);
    process->start(QString::fromStdString(settings_.mailProgram), arguments);
    // The start may already have failed inside start(). A quit() before exec() has no effect, so
    // entering the loop then would wait out the whole limit.
    if (!ended) loop.exec();
    if (!ended) {
        // Some mail programs keep it running until their compose window closes: the request is
        // in the user's hands. It is left to run (never killed) and the object goes when it ends.
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        owned.release();
        MailTrace("The mail program is still running; it is left to run on its own");
        MailStatus("The message was handed to your mail program");
        return true;
    }
    if (process->error() == QProcess::FailedToStart || process->exitStatus() != QProcess::NormalExit ||
        process->exitCode() != 0) {
        MailError("E-mail program is not installed on this computer or currently not available");
        return false;
    }
    MailStatus("The message was handed to your mail program");
    return true;
}

bool UtilEmail::SendWithSmtp(const MailRequest& request) {
    // Used for the time budget and the size in the trace; the client reads the file itself in
    // PrepareEmail.
    const std::int64_t attachBytes =
        request.attachPath.empty() ? 0 : QFileInfo(QString::fromStdString(request.attachPath)).size();
    MailUC client(this);
    client.FromEmail = request.fromEmail;
    client.FromName = request.fromName;
    client.ToEmail = request.toEmail;
    client.ToName = request.toName;
    client.Subject = request.subject;
    client.PlainText = request.plainText;
    client.Timeouts = settings_.timeouts;
    client.ExtraCaCertificates = settings_.extraCaCertificates;
    MailServerAddress server;
    std::string invalid;
    if (!ParseMailServer(settings_.smtpServer, settings_.defaultPort, server, invalid)) {
        MailError(invalid);
        return false;
    }
    client.Server = server.host;
    client.Port = server.port;
    // Port 465 expects TLS from the first byte; on other ports the client upgrades when the server
    // offers STARTTLS.
    client.ImplicitTls = client.Port == 465;
    client.SetPassword(request.password);
    // Needs client.PlainText, which is set above, and must come before ConnectAndSend.
    client.PrepareEmail(QString::fromStdString(request.text).trimmed().toStdString(),
                        QString::fromStdString(request.attachPath).trimmed().toStdString());
    // A request whose archive did not make it into the message must not be reported as sent.
    if (!request.attachPath.empty() && client.AttachedFiles() != 1) {
        MailError("The attachment could not be read: " + request.attachPath);
        return false;
    }

    int state = 0;  // 0 running, 1 completed, 2 failed to start or timed out
    QEventLoop loop;
    std::string serverError;  // why the exchange ended badly, as the client saw it
    // Called for good and bad endings alike, so state 1 means only "ended"; the verdict comes from
    // IsGoodLastState below.
    client.OnSendComplete = [&](bool, const std::string& sErr) {
        serverError = sErr;
        if (state == 0) state = 1;
        loop.quit();
    };
    QTimer budget;
    budget.setSingleShot(true);
    if (askPassword) {
        // The time the user spends typing is not charged to the budget: with 12,000 ms left, it
        // restarts with 12,000. remainingTime() is -1 for a timer that is not running, which is
        // then not started.
        client.AskPassword = [&]() -> std::optional<std::string> {
            const int left = budget.remainingTime();
            budget.stop();
            std::optional<std::string> typed = askPassword();
            if (left >= 0) budget.start(left);
            return typed;
        };
    }
    QElapsedTimer elapsed;
    elapsed.start();
    std::string error;
    // Blocks while connecting; the budget and the cancel check start only afterwards, while
    // elapsed already counts.
    if (client.ConnectAndSend(error) != 100) {
        MailError("Send Mail ERROR# " + std::to_string(client.ErrorCode) + "\r\n" + client.ErrorDscr);
        return false;
    }
    QObject::connect(&budget, &QTimer::timeout, [&] {
        if (state == 0) state = 2;
        loop.quit();
    });
    // A positive setting overrides the limit computed from the attachment's size.
    budget.start(settings_.budgetMs > 0 ? settings_.budgetMs : SmtpBudgetMs(attachBytes));
    QTimer poll;
    bool userCancelled = false;
    // The cancel callback is asked every 100 ms while the loop runs, so a cancel takes effect
    // within about that time.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (state == 0 && cancelled && cancelled()) {
            userCancelled = true;
            loop.quit();
        }
    });
    poll.start(100);
    if (state == 0) loop.exec();
    // Ends whatever is still running, so that no client signal arrives after this point. The
    // delivered flag and SendSize survive it.
    client.CloseDown();
    // Accepted by the server is sent, even when the wait for its answer to QUIT ran out.
    if (client.IsGoodLastState()) {
        // Kilobytes of 1000 bytes: an attachment of 2,500,000 bytes is traced as "2500.00".
        MailTrace("Size(kB)=" + TwoDecimals(double(attachBytes) / 1000) + "  Time(sec)=" +
                  TwoDecimals(double(elapsed.elapsed()) / 1000) + "  SendSize(kb)=" + TwoDecimals(client.SendSize / 1000));
        return true;
    }
    // Asked after the delivery check: a cancel that comes once the server has taken the message
    // does not turn it into a failure.
    if (userCancelled) {
        MailError("Sending SMTP email is canceled by user");
        return false;
    }
    if (state != 1) {
        MailError("Sending SMTP email timeout");
        return false;
    }
    MailError("Sending SMTP email error: Failed to communicate to SMTP server");
    // The server's side of it, such as the reply code "550", follows the general sentence on its
    // own line.
    if (!serverError.empty()) MailError(serverError);
    return false;
}

// Replaces the previous trace as a whole. A failure to write is ignored, so it does not change the
// outcome of the mail.
void UtilEmail::WriteTraceFile() {
    const std::string path = settings_.traceFile.empty() ? MailTraceFilePath() : settings_.traceFile;
    // Private from its first byte: the temporary file is made 0600 and keeps that when renamed.
    ReplacingFile file(path, 0600);
    if (file.Ok() && file.Write(traceText_)) file.Commit();
}

}  // namespace sv

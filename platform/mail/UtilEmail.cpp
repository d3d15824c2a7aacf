#include "platform/mail/UtilEmail.h"

#include "foundation/ReplacingFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTime>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <cstdlib>
#include <sys/stat.h>

namespace sv {

namespace {

constexpr int kMailProgramMs = 30000;

// "host:port" or "host"; a bad port keeps the default.
void SplitServer(const std::string& server, std::string& host, std::uint16_t& port) {
    host = server;
    const std::size_t colon = server.rfind(':');
    if (colon == std::string::npos || server.find(':') != colon) return;
    bool ok = false;
    const uint value = QString::fromStdString(server.substr(colon + 1)).toUInt(&ok);
    if (!ok || value == 0 || value > 65535) return;
    host = server.substr(0, colon);
    port = std::uint16_t(value);
}

std::string TwoDecimals(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

}  // namespace

std::string MailTraceFilePath() {
    std::string folder;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        folder = runtime;
    } else {
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation).toStdString() + "/sortivo";
        QDir().mkpath(QString::fromStdString(folder));
        ::chmod(folder.c_str(), 0700);
    }
    return folder + "/sortivo-mail-trace.txt";
}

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

void UtilEmail::MailError(std::string_view text) {
    MailTrace("#ERROR#  " + std::string(text));
    errorText_.append(text).append("\r\n");
}

bool UtilEmail::MailProgramAvailable() const {
    return !QStandardPaths::findExecutable(QString::fromStdString(settings_.mailProgram)).isEmpty() ||
           QFileInfo(QString::fromStdString(settings_.mailProgram)).isExecutable();
}

MailOutcome UtilEmail::SendSupportMail(const MailRequest& request) {
    errorText_.clear();
    traceText_.clear();
    MailOutcome outcome = MailOutcome::Failed;
    if (request.mode & 2) {
        MailStatus("Sending through the mail program");
        if (SendWithMailProgram(request)) outcome = MailOutcome::HandedToMailProgram;
    }
    if (outcome == MailOutcome::Failed && (request.mode & 1) && !settings_.smtpServer.empty()) {
        MailStatus("Sending SMTP Mail");
        if (SendWithSmtp(request)) outcome = MailOutcome::Sent;
    }
    MailStatus("");
    WriteTraceFile();
    return outcome;
}

bool UtilEmail::SendWithMailProgram(const MailRequest& request) {
    if (!MailProgramAvailable()) {
        MailError("E-mail program is not installed on this computer or currently not available");
        return false;
    }
    QStringList arguments{"--utf8", "--subject", QString::fromStdString(request.subject), "--body",
                          QString::fromStdString(request.text.empty() ? " " : request.text)};
    if (!request.attachPath.empty()) arguments << "--attach" << QString::fromStdString(request.attachPath);
    arguments << QString::fromStdString(request.toEmail);
    QProcess process;
    process.start(QString::fromStdString(settings_.mailProgram), arguments);
    const bool finished = process.waitForStarted(kMailProgramMs) && process.waitForFinished(kMailProgramMs);
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
        MailError("E-mail program is not installed on this computer or currently not available");
        return false;
    }
    MailStatus("The message was handed to your mail program");
    return true;
}

bool UtilEmail::SendWithSmtp(const MailRequest& request) {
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
    SplitServer(settings_.smtpServer, client.Server, client.Port = settings_.defaultPort);
    client.ImplicitTls = client.Port == 465;
    client.SetPassword(request.password);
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
    client.OnSendComplete = [&](bool, const std::string& sErr) {
        serverError = sErr;
        if (state == 0) state = 1;
        loop.quit();
    };
    QTimer budget;
    budget.setSingleShot(true);
    if (askPassword) {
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
    if (client.ConnectAndSend(error) != 100) {
        MailError("Send Mail ERROR# " + std::to_string(client.ErrorCode) + "\r\n" + client.ErrorDscr);
        return false;
    }
    QObject::connect(&budget, &QTimer::timeout, [&] {
        if (state == 0) state = 2;
        loop.quit();
    });
    budget.start(settings_.budgetMs > 0 ? settings_.budgetMs : SmtpBudgetMs(attachBytes));
    QTimer poll;
    bool userCancelled = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (state == 0 && cancelled && cancelled()) {
            userCancelled = true;
            loop.quit();
        }
    });
    poll.start(100);
    if (state == 0) loop.exec();
    client.CloseDown();
    if (userCancelled) {
        MailError("Sending SMTP email is canceled by user");
        return false;
    }
    if (state != 1) {
        MailError("Sending SMTP email timeout");
        return false;
    }
    if (!client.IsGoodLastState()) {
        MailError("Sending SMTP email error: Failed to communicate to SMTP server");
        if (!serverError.empty()) MailError(serverError);
        return false;
    }
    MailTrace("Size(kB)=" + TwoDecimals(double(attachBytes) / 1000) + "  Time(sec)=" +
              TwoDecimals(double(elapsed.elapsed()) / 1000) + "  SendSize(kb)=" + TwoDecimals(client.SendSize / 1000));
    return true;
}

void UtilEmail::WriteTraceFile() {
    const std::string path = settings_.traceFile.empty() ? MailTraceFilePath() : settings_.traceFile;
    ReplacingFile file(path);
    if (file.Ok() && file.Write(traceText_) && file.Commit()) ::chmod(path.c_str(), 0600);
}

}  // namespace sv

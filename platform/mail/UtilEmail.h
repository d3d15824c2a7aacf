// Sending one support mail: first through the desktop's mail program (xdg-email, which can only
// be handed the message), then through the built-in SMTP client with a time budget. Keeps the
// error text and a trace of the send, written to a private per-user file afterwards.
#pragma once

#include "platform/mail/MailTraceSink.h"
#include "platform/mail/MailUC.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace sv {

// What one send is about.
struct MailRequest {
    std::string fromEmail, fromName, toEmail, toName, subject, text;
    std::string password;    // for SMTP AUTH; used for this send only
    std::string attachPath;  // one attachment or ""
    bool plainText = true;
    int mode = 3;            // bit 2: the mail program, bit 1: SMTP
};

enum class MailOutcome { Failed, Sent, HandedToMailProgram };

// How long a send waits for the mail program to end before leaving it to run on its own.
inline constexpr int kMailProgramWaitMs = 30000;

struct MailSettings {
    std::string smtpServer;  // as ParseMailServer reads it; "" offers no SMTP
    std::uint16_t defaultPort = 25;
    std::string mailProgram = "xdg-email";  // the command the mail program route runs
    int mailProgramWaitMs = kMailProgramWaitMs;  // then a mail program still running is left to run
    std::string traceFile;                  // "" uses MailTraceFilePath()
    MailTimeouts timeouts;
    int budgetMs = 0;  // the whole SMTP exchange's time; 0: SmtpBudgetMs of the attachment
    QList<QSslCertificate> extraCaCertificates;
};

// Where a mail server setting points.
struct MailServerAddress {
    std::string host;  // a name or an address, IPv6 without brackets
    std::uint16_t port = 25;
};

// Reads a mail server setting: "host", "host:port", "[IPv6]" or "[IPv6]:port"; a bare IPv6
// address is a host without port. The port is 1..65535, defaultPort when not given. False, with
// a sentence naming the value and the fault in error, for anything else (an unclosed bracket,
// text after it, an empty host or port, a port out of range).
bool ParseMailServer(std::string_view server, std::uint16_t defaultPort, MailServerAddress& address,
                     std::string& error);

// The private trace file of this user: in $XDG_RUNTIME_DIR, else in the user's cache folder.
std::string MailTraceFilePath();

// The SMTP budget: 30 s plus 0.8 ms for each byte of the attachment.
int SmtpBudgetMs(std::int64_t attachmentBytes);

class UtilEmail : public MailTraceSink {
public:
    explicit UtilEmail(MailSettings settings);

    std::function<void(std::string_view)> onStatus;  // status texts for a window
    std::function<bool()> cancelled;                 // polled during the SMTP wait
    // Asked when the server wants a password the request does not carry (nothing: declined);
    // the time budget pauses while it asks.
    std::function<std::optional<std::string>()> askPassword;

    MailOutcome SendSupportMail(const MailRequest& request);
    bool MailProgramAvailable() const;

    const std::string& MailErrorText() const { return errorText_; }
    const std::string& MailTraceText() const { return traceText_; }

    void MailTrace(std::string_view text) override;
    void MailStatus(std::string_view text) override;
    void MailError(std::string_view text);

private:
    bool SendWithMailProgram(const MailRequest& request);
    bool SendWithSmtp(const MailRequest& request);
    void WriteTraceFile();

    MailSettings settings_;
    std::string errorText_, traceText_;
};

}  // namespace sv

// A support request without its window: the session's files chosen for it, the request text
// made of the user's message and contact data, the ZIP archive in the documents folder (the text
// first, then the files), and the mail that takes the archive to support. The request window
// shows it and hands it the user's clicks. One thread, like the windows.
#pragma once

#include "foundation/InstallSettings.h"
#include "foundation/UtilXmlAPI.h"
#include "platform/mail/UtilEmail.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sv {

// What the user typed: the problem and how support reaches the user.
struct SupportContact {
    std::string message, name, company, email, phone;
};

// The archive routine (ZipFiles by default): files, archive, error out; 0 when all went in.
using SupportZipRoutine =
    std::function<int(const std::vector<std::string>& files, const std::string& zipPath, std::string* error)>;

// Where a request is made and how it can leave.
struct SupportRequestEnvironment {
    std::string documentsFolder;  // "" : the user's documents folder
    std::string computerName;     // "" : the host name
    InstallSettings install;
    bool mailProgramAvailable = false;
    SupportZipRoutine zip;  // empty: ZipFiles at level 8, names only, the size cap
};

// The session files the file commands of the request offer.
enum class SupportFiles { Edit, Reports, Documents, Exceptions };

// "EDIT", "RPRT", "DOCS", "EXPT"; false for any other parameter.
bool ParseSupportFiles(const std::string& parameter, SupportFiles& kind);

// How a request can leave this computer: by the support mail server, handed to the desktop's
// mail program, or only by hand (no support mailbox configured, or no way to send).
enum class SupportSendRoute { Manual, Smtp, MailProgram };

// The archive's size after which no further file is added.
inline constexpr std::int64_t kSupportArchiveCap = 2000000;

// The request text: "MESSAGE:", the message, "NAME:", "COMPANY:", "PHONE:", "EMAIL:" (each with
// its value), "FILES:" and one line per file; every line ends with CR LF.
std::string SupportRequestText(const SupportContact& contact, const std::vector<std::string>& files);

// "SvRequest." + session id + "." (when there is one) + computer name + ".zip".
std::string SupportArchiveName(const std::string& sessionId, const std::string& computerName);

// The path with its ".zip" ending (any letter case) replaced by ".txt"; other paths get ".txt" added.
std::string SupportTextPath(const std::string& archivePath);

// The environment of this installation: its support settings and whether the desktop's mail
// program can be handed a message; the documents folder, host name and zip routine by default.
SupportRequestEnvironment InstalledSupportEnvironment();

class SupportRequest {
public:
    using ZipRoutine = SupportZipRoutine;
    // Sends one mail; the error text of a failure goes to errorText.
    using MailSender = std::function<MailOutcome(const MailRequest& request, std::string& errorText)>;

    using Environment = SupportRequestEnvironment;

    explicit SupportRequest(Environment environment);

    // Starts a request for a results file ("" for none): the file list is the results file and
    // the session's existing reports and exception documents; the archive is named after the
    // session and the computer, with " (2)", " (3)"... when an archive of that name exists
    // already (it is never deleted). Returns "" or why the results file could not be loaded (the
    // request then goes on without its session files). While a send runs the request stays as it
    // is and the text says why.
    std::string Init(const std::string& resultsFile);

    const std::vector<std::string>& Files() const { return files_; }
    const std::string& ArchivePath() const { return archivePath_; }
    const std::string& SessionId() const { return sessionId_; }
    bool HasSession() const { return static_cast<bool>(session_); }

    // The session's existing files of a kind; the whole request list for Edit.
    std::vector<std::string> OfferedFiles(SupportFiles kind) const;
    // The list dialog's answer for a kind: Edit replaces the list, the others add the paths the
    // list does not hold yet (exact comparison), in order. Ignored while a send runs.
    void ApplyChosenFiles(SupportFiles kind, const std::vector<std::string>& chosen);

    // Builds the archive anew: the request text under the archive's name with ".txt", then the
    // files in order until the size cap. The archive of an earlier Generate is replaced only once
    // the new one is complete; never while a send runs. Returns the message to show ("Zip file
    // is created: ..." or why not).
    struct GenerateResult {
        bool ok = false;
        std::string message;
    };
    GenerateResult Generate(const SupportContact& contact);

    SupportSendRoute Route() const;
    bool ArchiveExists() const;
    bool Sending() const { return sending_; }
    // Generate, the file commands and a new request are available: no send runs, so nothing
    // changes what is being sent.
    bool CanChange() const { return !sending_; }
    // Submit Request is enabled: the archive exists, a route other than by hand, no send running.
    bool CanSubmit() const;

    // The mail that takes the archive to support.
    MailRequest BuildMail(const SupportContact& contact) const;
    // Sends it; the message to show says whether it was submitted, handed to the mail program,
    // or why not, with what to send by hand.
    struct SubmitResult {
        MailOutcome outcome = MailOutcome::Failed;
        std::string message;
    };
    SubmitResult Submit(const SupportContact& contact, const MailSender& send);

    // The texts of the window's manual route and its note.
    std::string SupportAddressText() const;
    // The caption of the step that sends the archive by hand. After the step that submits it
    // automatically: "6.  If Request ZIP is not submitted automatically send e-mail:"; where the
    // request goes by hand only (that step is not offered), the steps count on without a gap:
    // "5.  Send Request ZIP by e-mail:".
    std::string ManualStepCaption() const;
    const InstallSettings& Install() const { return env_.install; }

private:
    Environment env_;
    std::vector<std::string> files_;
    XmlDoc session_;
    std::string sessionId_;
    std::string archivePath_;
    bool sending_ = false;
};

}  // namespace sv

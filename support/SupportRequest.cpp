/*
 * Collects a support request's files, packs them into an archive and mails it. Init sets the file
 * list, the session and the archive path; ApplyChosenFiles edits the list; Generate writes the
 * archive; Submit mails it through a sender the caller passes in. The steps share the file list
 * and archive path, and while sending_ is set the methods that change them refuse. The constructor
 * fills the blanks of the environment, which fixes the route a mail can take.
 */
#include "support/SupportRequest.h"

#include "foundation/ReplacingFile.h"
#include "foundation/SvError.h"
#include "foundation/UtilFileSystem.h"
#include "foundation/UtilStrings.h"
#include "reports/ResultFiles.h"
#include "support/ZipFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace sv {

namespace {

constexpr int kZipLevel = 8;
constexpr const char* kRecipientName = "Sortivo Support";
constexpr const char* kSubjectStart = "Sortivo Support Request ";
constexpr const char* kNeedsSender =
    "Please give your e-mail address under step 2: the request is sent from it, and support answers to it.";
constexpr const char* kWhileSending =
    "The support request is being sent; it can be changed once the send has ended.";

// A value read from a results file or the host becomes part of a file name: no folder parts.
std::string NamePart(std::string text) {
    // A session id of "a/7" becomes "a_7", so the value cannot add a folder level to the archive's
    // path.
    std::replace_if(text.begin(), text.end(), [](char c) { return c == '/' || c == '\0'; }, '_');
    return text;
}

std::string FileNameOf(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

bool IsFile(const std::string& path) {
    return !path.empty() && QFileInfo(QString::fromStdString(path)).isFile();
}

// A new QFileInfo on each call reads the size afresh, which Generate relies on while the archive
// grows. A file that does not exist gives 0.
std::int64_t SizeOf(const std::string& path) {
    return QFileInfo(QString::fromStdString(path)).size();
}

void AppendNew(std::vector<std::string>& list, const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        // The list grows as it is searched, so repeats within paths are dropped as well as those
        // already in the list.
        if (std::find(list.begin(), list.end(), path) == list.end()) list.push_back(path);
    }
}

}  // namespace

bool ParseSupportFiles(const std::string& parameter, SupportFiles& kind) {
    static constexpr struct {
        const char* parameter;
        SupportFiles kind;
    } kKinds[] = {{"EDIT", SupportFiles::Edit},
                  {"RPRT", SupportFiles::Reports},
                  {"DOCS", SupportFiles::Documents},
                  {"EXPT", SupportFiles::Exceptions}};
    for (const auto& entry : kKinds) {
        // Compares the text exactly, so "edit" does not match. On false, kind keeps the caller's
        // value.
        if (parameter == entry.parameter) {
            kind = entry.kind;
            return true;
        }
    }
    return false;
}

std::string SupportRequestText(const SupportContact& contact, const std::vector<std::string>& files) {
    // The message goes in as typed; its own line breaks are not converted. Generate and BuildMail
    // both use this function, so the archived text and the mail body have one format.
    std::string text = "MESSAGE:\r\n" + contact.message + "\r\n";
    text += "NAME:" + contact.name + "\r\n";
    text += "COMPANY:" + contact.company + "\r\n";
    text += "PHONE:" + contact.phone + "\r\n";
    text += "EMAIL:" + contact.email + "\r\n";
    text += "FILES:\r\n";
    for (const std::string& file : files) text += file + "\r\n";
    return text;
}

std::string SupportArchiveName(const std::string& sessionId, const std::string& computerName) {
    std::string name = "SvRequest.";
    if (!sessionId.empty()) name += NamePart(sessionId) + ".";
    // Session "a/7" on computer "pc" gives "SvRequest.a_7.pc.zip"; with no session it is
    // "SvRequest.pc.zip".
    return name + NamePart(computerName) + ".zip";
}

std::string SupportTextPath(const std::string& archivePath) {
    const std::size_t size = archivePath.size();
    // The size test comes first because size - 4 would wrap round for a shorter path and substr
    // would throw. "/d/R.ZIP" becomes "/d/R.txt".
    if (size >= 4 && QString::fromStdString(archivePath.substr(size - 4)).compare(".zip", Qt::CaseInsensitive) == 0)
        return archivePath.substr(0, size - 4) + ".txt";
    return archivePath + ".txt";
}

SupportRequestEnvironment InstalledSupportEnvironment() {
    SupportRequestEnvironment environment;
    environment.install = LoadInstallSettings();
    // Asked once, here: the answer is stored, and Route does not check for a mail program again.
    environment.mailProgramAvailable = UtilEmail(MailSettings{}).MailProgramAvailable();
    return environment;
}

SupportRequest::SupportRequest(Environment environment) : env_(std::move(environment)) {
    if (env_.documentsFolder.empty()) env_.documentsFolder = GetMyDocumentsFolder();
    if (env_.computerName.empty()) env_.computerName = GetComputerNameText();
    if (!env_.zip) {
        env_.zip = [](const std::vector<std::string>& files, const std::string& zipPath, std::string* error) {
            return ZipFiles(files, int(files.size()), zipPath, kZipLevel, false, kSupportArchiveCap, error);
        };
    }
}

std::string SupportRequest::Init(const std::string& resultsFile) {
    if (!CanChange()) return kWhileSending;
    // With no results file the list holds one empty entry, which Generate skips when it adds
    // files.
    files_ = {resultsFile};
    session_.reset();
    sessionId_.clear();
    std::string problem;
    if (!resultsFile.empty()) {
        try {
            session_ = OpenXml(resultsFile, true, 0.5);
        } catch (const SvError& error) {
            problem = "The session results file could not be loaded, so its session files are not offered:\n" +
                      error.description();
        }
    }
    if (session_) {
        // AppendNew keeps the results file from being listed twice if the session's outputs name
        // it too.
        AppendNew(files_, GetSessionOutputFiles(session_, kOutputReports | kOutputExceptionDocs, true));
        sessionId_ = GetXmlValue(*session_, "//session/@sessionId");
    }
    std::string folder = env_.documentsFolder;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    // The search for a free name cuts the four characters of ".zip" and puts the number before
    // them: "SvRequest.pc.zip" becomes "SvRequest.pc (2).zip". The path is fixed here for the
    // whole request, so a second Generate replaces its own archive and takes no new number.
    const std::string name = SupportArchiveName(sessionId_, env_.computerName);
    archivePath_ = folder + "/" + name;
    // An archive left by an earlier request is the user's file: a fresh name instead.
    for (int n = 2; QFileInfo::exists(QString::fromStdString(archivePath_)); ++n)
        archivePath_ = folder + "/" + name.substr(0, name.size() - 4) + " (" + std::to_string(n) + ").zip";
    return problem;
}

std::vector<std::string> SupportRequest::OfferedFiles(SupportFiles kind) const {
    switch (kind) {
    case SupportFiles::Edit:
        return files_;
    case SupportFiles::Reports:
        return GetSessionOutputFiles(session_, kOutputReports, true);
    case SupportFiles::Documents:
        return GetSessionOutputFiles(session_, kOutputDocuments, true);
    case SupportFiles::Exceptions:
        return GetSessionOutputFiles(session_, kOutputExceptionDocs, true);
    }
    return {};
}

void SupportRequest::ApplyChosenFiles(SupportFiles kind, const std::vector<std::string>& chosen) {
    if (!CanChange()) return;
    // With a list of a, b, choosing b, c for Documents gives a, b, c; choosing c for Edit leaves c
    // alone. Edit clears the list before chosen is read, so chosen must be a separate vector and
    // not the reference that Files() returns.
    if (kind == SupportFiles::Edit) files_.clear();
    AppendNew(files_, chosen);
}

SupportRequest::GenerateResult SupportRequest::Generate(const SupportContact& contact) {
    // Needs an earlier Init, which sets archivePath_.
    if (!CanChange()) return {false, kWhileSending};
    const QString folder = QFileInfo(QString::fromStdString(archivePath_)).absolutePath();
    QDir().mkpath(folder);
    // The folder and the text in it are removed when this object goes out of scope, so the text
    // must be in the archive before the method returns.
    QTemporaryDir scratch(QDir::tempPath() + "/sortivo-request-XXXXXX");
    if (!scratch.isValid()) return {false, "The request text could not be written to the temporary folder."};
    const std::string textPath = scratch.path().toStdString() + "/" + FileNameOf(SupportTextPath(archivePath_));
    ReplacingFile text(textPath);
    // Commit puts the text under its final name; the archive routine reads it from that path, so
    // it must come first.
    if (!text.Ok() || !text.Write(SupportRequestText(contact, files_)) || !text.Commit())
        return {false, "The request text could not be written to the temporary folder."};

    // Built beside the archive and renamed over it when complete.
    const std::string part = archivePath_ + ".part";
    // The calls below add to one archive step by step, so a .part file left by an interrupted run
    // would mix its old entries into the new archive.
    DeleteFileIfExists(part);
    std::string error;
    // Without the request text the archive is of no use, so a failure here ends the whole attempt.
    // An archive from an earlier Generate has not been touched yet.
    if (env_.zip({textPath}, part, &error) != 0) {
        DeleteFileIfExists(part);
        return {false, "The request archive could not be made:\n" + archivePath_ + "\n" + error};
    }
    std::string notAdded, leftOut;
    for (const std::string& file : files_) {
        if (file.empty()) continue;
        // The size is checked before a file is added, so at exactly 2000000 bytes the next file is
        // still tried. Once the archive is over the cap, the rest of the list is left out.
        if (SizeOf(part) > kSupportArchiveCap) {
            leftOut += file + "\n";
            continue;
        }
        // Cleared so that a failure without its own text does not show the message of the file
        // before it.
        error.clear();
        // One call per file lets a failure be reported by name while the other files still go in.
        if (env_.zip({file}, part, &error) != 0) notAdded += file + (error.empty() ? "" : ": " + error) + "\n";
    }
    std::error_code ec;
    // Source and target share a folder, so the rename stays on one file system and replaces the
    // earlier archive in one step. The error_code form reports a failure without throwing.
    std::filesystem::rename(part, archivePath_, ec);
    if (ec) {
        DeleteFileIfExists(part);
        return {false, "The request archive could not be made:\n" + archivePath_ + "\n" + ec.message()};
    }
    // The result is ok even when some files were skipped; the message is what tells the user which
    // ones.
    std::string message = "Zip file is created: \n" + archivePath_;
    if (!notAdded.empty()) message += "\n\nThese files could not be added:\n" + notAdded;
    if (!leftOut.empty())
        message += "\n\nThe archive reached its size limit of " + std::to_string(kSupportArchiveCap / 1000000) +
                   " MB; these files were left out:\n" + leftOut;
    return {true, message};
}

SupportSendRoute SupportRequest::Route() const {
    // The order matters: without a mailbox there is nobody to send to, whatever else is set up.
    // After that a configured mail server wins over the desktop's mail program.
    if (env_.install.supportEmailAddress.empty()) return SupportSendRoute::Manual;
    if (!env_.install.supportSmtpServer.empty()) return SupportSendRoute::Smtp;
    return env_.mailProgramAvailable ? SupportSendRoute::MailProgram : SupportSendRoute::Manual;
}

bool SupportRequest::ArchiveExists() const {
    return IsFile(archivePath_);
}

bool SupportRequest::CanSubmit() const {
    return CanChange() && Route() != SupportSendRoute::Manual && ArchiveExists();
}

MailRequest SupportRequest::BuildMail(const SupportContact& contact) const {
    MailRequest mail;
    mail.fromEmail = contact.email;
    mail.fromName = contact.name;
    mail.toEmail = env_.install.supportEmailAddress;
    mail.toName = kRecipientName;
    mail.subject = kSubjectStart + FileNameOf(archivePath_);
    mail.text = SupportRequestText(contact, files_);
    mail.attachPath = archivePath_;
    mail.plainText = true;
    // 1 goes with the mail server route and 2 with the mail program. A manual route would also
    // give 2, but Submit refuses that route before it builds a mail.
    mail.mode = Route() == SupportSendRoute::Smtp ? 1 : 2;
    return mail;
}

std::string SupportRequest::SupportAddressText() const {
    return env_.install.supportEmailAddress.empty() ? std::string("Sortivo support")
                                                    : env_.install.supportEmailAddress;
}

std::string SupportRequest::ManualStepCaption() const {
    return Route() == SupportSendRoute::Manual ? "5.  Send Request ZIP by e-mail:"
                                               : "6.  If Request ZIP is not submitted automatically send e-mail:";
}

SupportRequest::SubmitResult SupportRequest::Submit(const SupportContact& contact, const MailSender& send) {
    // The message is empty here, unlike in the other failures, so a caller has no text to show for
    // a submit that was not available.
    if (!CanSubmit()) return {MailOutcome::Failed, {}};
    // Only the server route needs the sender's address from the form; a field with nothing but
    // spaces counts as empty.
    if (Route() == SupportSendRoute::Smtp && QString::fromStdString(contact.email).trimmed().isEmpty())
        return {MailOutcome::Failed, kNeedsSender};
    // Set for the whole call of send, so that a click handled meanwhile cannot change the list or
    // rebuild the archive being mailed.
    sending_ = true;
    std::string errorText;
    MailOutcome outcome = MailOutcome::Failed;
    try {
        outcome = send(BuildMail(contact), errorText);
    } catch (...) {
        // Without this reset an exception from send would leave the request locked, with every
        // later change and submit refused.
        sending_ = false;
        throw;
    }
    sending_ = false;
    switch (outcome) {
    case MailOutcome::Sent:
        return {outcome, "Your Request has been submitted"};
    case MailOutcome::HandedToMailProgram:
        // Some mail programs are handed only the address and text: the user checks the archive.
        return {outcome, "The request was handed to your mail program. Please send it from there to " +
                             env_.install.supportEmailAddress + ".\n\nIf the archive is not attached there, attach:\n  " +
                             archivePath_};
    case MailOutcome::Failed:
        break;
    }
    // Reached only on failure. The text adds the sender's error, if there is one, and then tells
    // the user how to send the request by hand.
    std::string message = "Support request could not be sent automatically.  ";
    if (!errorText.empty()) message += "\n\nError Information:\n" + WithLfLineEnds(errorText);
    message += "\n\nPlease attach this file to an e-mail message addressed to:\n  " + SupportAddressText() + "\n\n";
    return {outcome, message};
}

}  // namespace sv

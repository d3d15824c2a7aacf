/*
 * Works out the name of the service status file from the command line and writes the run's state
 * to it as XML. SetupServiceStatus() has to configure the writer first, since Write() does nothing
 * while the file name is empty. Each Write() gathers the facts from the run, builds a fresh
 * document around a copy of the live status and saves it. Failures and their end pass through
 * problems_, which decides what is reported.
 */
#include "shell/StatusFile.h"

#include "sessioncore/DataFolders.h"
#include "sessioncore/RunState.h"
#include "sessioncore/StatusEvents.h"
#include "foundation/SvError.h"
#include "foundation/UtilFileSystem.h"
#include "shell/ErrorOutput.h"
#include "shell/RunPlan.h"
#include "shell/clsCmdLine.h"

#include <QDir>
#include <QFileInfo>

#include <unistd.h>
#include <cstring>
#include <iostream>
#include <vector>

namespace sv {

namespace {

constexpr const char* kStatusFileSubject = "status file";

// The search resumes behind the inserted text, so a replacement that contains the searched text is
// not expanded again. The searched text must not be empty, or the loop would not end.
void ReplaceAll(std::string& text, const std::string& find, const std::string& with) {
    for (std::size_t at = text.find(find); at != std::string::npos; at = text.find(find, at + with.size()))
        text.replace(at, find.size(), with);
}

// A lone "/" survives, so the root folder does not turn into an empty path: "/data//" gives
// "/data", "/" stays "/".
std::string WithoutFinalSlash(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

// Removes every Message of type passExceptions at any depth below the node.
void RemovePassExceptions(pugi::xml_node node) {
    std::vector<pugi::xml_node> found;
    for (const pugi::xpath_node& hit : SelectNodes(node, ".//Message[@type='passExceptions']"))
        found.push_back(hit.node());
    // Removal waits until the hits are gathered, so the tree does not change while they are
    // walked.
    for (pugi::xml_node message : found) message.parent().remove_child(message);
}

}  // namespace

std::string StatusFileName(const clsCmdLine& cmdLine, long pid, const std::string& dataFolder) {
    // Without -sr the name stays empty, which turns the writer off; an -sr without a value takes
    // the default pattern below.
    if (!cmdLine.IsPresent("sr")) return {};
    std::string name = cmdLine.GetString("sr", "");
    if (name.empty()) name = "<cpath>/<cbase>.status.xml";

    std::string cpath = WithoutFinalSlash(dataFolder);
    std::string cbase;
    const std::string project = ToSlashPath(cmdLine.GetString("c", ""));
    if (!project.empty()) {
        // A relative project counts from the current folder, and only the last extension is
        // dropped. Started in /srv with -c "jobs/scan.v2.xml", cpath is "/srv/jobs" and cbase
        // "scan.v2", so the default name becomes "/srv/jobs/scan.v2.status.xml".
        const QFileInfo info(QDir::current().absoluteFilePath(QString::fromStdString(project)));
        cpath = WithoutFinalSlash(info.absolutePath().toStdString());
        cbase = info.completeBaseName().toStdString();
    }
    ReplaceAll(name, "<cpath>", cpath);
    ReplaceAll(name, "<cbase>", cbase);
    ReplaceAll(name, "<pid>", std::to_string(pid));
    return ToSlashPath(name);
}

std::string ServiceStatusTime(const QDateTime& time) {
    // Fixing the offset makes the ISO text end with it, such as "+02:00"; a plain local time would
    // be written without one.
    return time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODate).toStdString();
}

XmlDoc BuildServiceStatus(const ServiceStatusFacts& facts, pugi::xml_node liveStatus) {
    XmlDoc doc = NewXmlDocument(kServiceStatusRoot);
    pugi::xml_node root = doc->document_element();
    const char* status = kServiceIdle;
    if (facts.processing) status = kServiceRunning;
    // Tested last so that paused wins: a run that is both processing and paused is shown as
    // paused.
    if (facts.monitorPaused) status = kServicePaused;
    SetAttribute(root, "status", status);
    SetAttribute(root, "time", facts.time);
    SetAttribute(root, "visible", facts.visible ? "1" : "0");
    SetAttribute(root, "process", std::to_string(facts.pid));
    SetAttribute(root, "idx", facts.idx);
    if (facts.service) SetAttribute(root, "service", "1");

    if (liveStatus) {
        // The copy is deep, so taking messages out of it leaves the run's live document whole.
        // They stay in only for the "exceptions" command.
        pugi::xml_node copy = root.append_copy(liveStatus);
        if (facts.command != "exceptions") RemovePassExceptions(copy);
    }
    return doc;
}

void ServiceStatusWriter::Configure(std::string fileName, bool service, long pid) {
    fileName_ = std::move(fileName);
    service_ = service;
    pid_ = pid;
}

bool ServiceStatusWriter::Write(const std::string& command, const std::string& idx) {
    // Not an error: no status file was asked for, so nothing is reported.
    if (fileName_.empty()) return false;
    // Say() needs the run, so this message has to go straight to standard error.
    if (run_ == nullptr) {
        std::cerr << "The service status file has no run to show: " << fileName_ << '\n';
        return false;
    }
    try {
        ServiceStatusFacts facts;
        facts.processing = run_->IsProcessing();
        facts.monitorPaused = run_->IsMonitorPaused();
        facts.visible = visible_ ? visible_() : false;
        facts.service = service_;
        facts.pid = pid_;
        facts.time = ServiceStatusTime(clock_ ? clock_() : QDateTime::currentDateTime());
        facts.command = command;
        facts.idx = idx;
        const XmlDoc& live = run_->gStatusDoc();
        // Before a live document exists a null node is passed, and the file then holds the root's
        // attributes alone.
        const XmlDoc doc = BuildServiceStatus(facts, live ? live->document_element() : pugi::xml_node());
        // One attempt: nothing holds a file busy here, so a failure does not pass by waiting, and
        // a retry that let events run would let the service timers call in again.
        int error = 0;
        if (SaveXml(doc, fileName_, 0.0, &error)) {
            // A successful save ends the problem held under this subject; a non-empty answer is
            // then reported as ended.
            const std::string said = problems_.Passes(kStatusFileSubject);
            if (!said.empty()) Say(EndedProblemLine(said));
            return true;
        }
        NoteFailure(std::strerror(error));
    } catch (...) {
        NoteFailure(CurrentErrorAsSvError().description());
    }
    return false;
}

void ServiceStatusWriter::NoteFailure(const std::string& reason) {
    const std::string line = "The service status file cannot be written: " + fileName_ + ": " + reason;
    // Uses the same subject as the success path in Write(), so a later save can end this problem.
    if (problems_.Holds(kStatusFileSubject, line, line)) Say(line);
}

// Requires run_ to be set, which Write() checks before it can get here.
void ServiceStatusWriter::Say(const std::string& line) {
    run_->AddCommandLineError(line);
    if (alsoOnStandardError_) WriteBounded(STDERR_FILENO, line + "\n", ErrorOutput::kWriteWait);
}

// One pid serves both the <pid> placeholder and the "process" attribute, so file name and content
// agree.
void SetupServiceStatus(ServiceStatusWriter& writer) {
    const long pid = static_cast<long>(::getpid());
    writer.Configure(StatusFileName(gCmdLine(), pid, GetAppDataFolder()), gCmdLine().IsPresent("sv"), pid);
}

}  // namespace sv

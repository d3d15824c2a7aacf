/*
 * Works out which output files of the sessions to be deleted must stay because another stored
 * session still uses them. The constructor does all the reading of results files and logs, so it
 * has to run before the first deletion; Keeps then answers from the two collections built there.
 * Both hold resolved paths, so Keeps must be asked with a path resolved the same way.
 */
#include "reports/SharedOutputs.h"

#include "foundation/UtilFileSystem.h"
#include "foundation/UtilXmlAPI.h"
#include "reports/ResultFiles.h"
#include "reports/SessionFolders.h"
#include "sessioncore/SessionResults.h"

#include <algorithm>
#include <utility>

namespace sv {

namespace {

constexpr const char* kSessionLogType = "SessionLog";

// A session as a session log names it: its id and its computer.
using SessionKey = std::pair<std::string, std::string>;

// The computer is part of the key, so equal ids from two computers count as two sessions.
SessionKey KeyOf(pugi::xml_node session) {
    return {GetAttribute(session, "sessionId"), GetAttribute(session, "computer")};
}

// True when the log file holds the log of a session other than those of the operation.
bool HoldsAnotherSession(const std::string& logPath, const std::set<SessionKey>& deletingSessions) {
    const XmlDoc log = OpenXml(logPath, false, 0.0);
    if (!log) return false;
    for (const pugi::xpath_node& found : SelectNodes(log->document_element(), "//" + std::string(kSessionElement))) {
        if (!deletingSessions.contains(KeyOf(found.node()))) return true;
    }
    return false;
}

std::string FileNameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

SharedOutputs::SharedOutputs(const std::string& sessionsFolder, const std::vector<std::string>& deleting)
    : deleting_(deleting.begin(), deleting.end()) {
    FilePathResolver resolver;
    std::vector<XmlDoc> docs;
    // The keys of the whole selection are gathered before any log is examined. Otherwise a log
    // holding sessions A and B, both selected, would look shared while A is handled.
    std::set<SessionKey> deletingSessions;
    for (const std::string& resultsPath : deleting) {
        XmlDoc doc = OpenXml(resultsPath, false, 0.0);
        if (!doc) continue;
        deletingSessions.insert(KeyOf(doc->document_element().child(kSessionElement)));
        docs.push_back(std::move(doc));
    }
    std::set<std::string> files;
    for (const XmlDoc& doc : docs) {
        for (const std::string& recorded : GetSessionOutputFiles(doc, 0, false)) {
            if (std::string file = resolver.Resolve(recorded); !file.empty()) files.insert(std::move(file));
        }
        for (const pugi::xpath_node& found : SelectNodes(*doc, "//report")) {
            const pugi::xml_node report = found.node();
            if (GetAttribute(report, "type") != kSessionLogType) continue;
            const std::string log = report.attribute("path").value();
            // The log is opened by its recorded path but stored resolved, the form in which Keeps
            // looks it up.
            if (HoldsAnotherSession(log, deletingSessions)) sharedLogs_.insert(resolver.Resolve(log));
        }
    }
    if (files.empty()) return;
    // Only a path of the same file name can be one of them: the others are not resolved.
    std::set<std::string> names;
    for (const std::string& file : files) names.insert(FileNameOf(file));
    // Selected sessions are not left out of this pass; Keeps ignores them when it is asked.
    for (const std::string& resultsPath : ListResultFiles(false, sessionsFolder)) {
        const XmlDoc doc = OpenXml(resultsPath, false, 0.0);
        if (!doc) continue;
        for (const std::string& recorded : GetSessionOutputFiles(doc, 0, false)) {
            // Recorded paths are brought to forward slashes first, since FileNameOf splits only at
            // '/'.
            if (!names.contains(FileNameOf(ToSlashPath(recorded)))) continue;
            const std::string file = resolver.Resolve(recorded);
            if (!files.contains(file)) continue;
            std::vector<std::string>& listers = listedBy_[file];
            // One results file is handled at a time, so comparing with the last entry is enough to
            // enter a session once even if it records the file twice.
            if (listers.empty() || listers.back() != resultsPath) listers.push_back(resultsPath);
        }
    }
}

bool SharedOutputs::Keeps(const std::string& resolvedPath) const {
    if (sharedLogs_.contains(resolvedPath)) return true;
    const auto listed = listedBy_.find(resolvedPath);
    if (listed == listedBy_.end()) return false;
    return std::any_of(listed->second.begin(), listed->second.end(), [this](const std::string& other) {
        // Existence is tested at each call, so a session whose results file has gone since
        // construction no longer holds the file. A file listed by A and B is kept if only A is
        // selected and B still exists, and not kept on their account if both are selected.
        return !deleting_.contains(other) && IsExistingFile(other);
    });
}

}  // namespace sv

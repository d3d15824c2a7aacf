#include "reports/SharedOutputs.h"

#include "foundation/UtilFileSystem.h"
#include "foundation/UtilXmlAPI.h"
#include "reports/ResultFiles.h"
#include "reports/SessionFolders.h"
#include "sessioncore/SessionResults.h"

#include <algorithm>

namespace sv {

namespace {

constexpr const char* kSessionLogType = "SessionLog";

// True when the log file holds the log of a session other than this one (another id, or the
// same id of another computer).
bool HoldsAnotherSession(const std::string& logPath, pugi::xml_node session) {
    const XmlDoc log = OpenXml(logPath, false, 0.0);
    if (!log) return false;
    const std::string id = GetAttribute(session, "sessionId");
    const std::string computer = GetAttribute(session, "computer");
    for (const pugi::xpath_node& found : SelectNodes(log->document_element(), "//" + std::string(kSessionElement))) {
        const pugi::xml_node other = found.node();
        if (GetAttribute(other, "sessionId") != id || GetAttribute(other, "computer") != computer) return true;
    }
    return false;
}

std::string FileNameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

SharedOutputs::SharedOutputs(const std::string& sessionsFolder, const std::vector<std::string>& deleting) {
    std::set<std::string> files;
    for (const std::string& resultsPath : deleting) {
        const XmlDoc doc = OpenXml(resultsPath, false, 0.0);
        if (!doc) continue;
        for (const std::string& recorded : GetSessionOutputFiles(doc, 0, false)) {
            if (std::string file = ResolvedFilePath(recorded); !file.empty()) files.insert(std::move(file));
        }
        const pugi::xml_node session = doc->document_element().child(kSessionElement);
        for (const pugi::xpath_node& found : SelectNodes(*doc, "//report")) {
            const pugi::xml_node report = found.node();
            if (GetAttribute(report, "type") != kSessionLogType) continue;
            const std::string log = report.attribute("path").value();
            if (HoldsAnotherSession(log, session)) sharedLogs_.insert(ResolvedFilePath(log));
        }
    }
    if (files.empty()) return;
    // Only a path of the same file name can be one of them: the others are not resolved.
    std::set<std::string> names;
    for (const std::string& file : files) names.insert(FileNameOf(file));
    for (const std::string& resultsPath : ListResultFiles(false, sessionsFolder)) {
        const XmlDoc doc = OpenXml(resultsPath, false, 0.0);
        if (!doc) continue;
        for (const std::string& recorded : GetSessionOutputFiles(doc, 0, false)) {
            if (!names.contains(FileNameOf(ToSlashPath(recorded)))) continue;
            const std::string file = ResolvedFilePath(recorded);
            if (!files.contains(file)) continue;
            std::vector<std::string>& listers = listedBy_[file];
            if (listers.empty() || listers.back() != resultsPath) listers.push_back(resultsPath);
        }
    }
}

bool SharedOutputs::Keeps(const std::string& resolvedPath, const std::string& resultsPath) const {
    if (sharedLogs_.contains(resolvedPath)) return true;
    const auto listed = listedBy_.find(resolvedPath);
    if (listed == listedBy_.end()) return false;
    return std::any_of(listed->second.begin(), listed->second.end(), [&resultsPath](const std::string& other) {
        return other != resultsPath && IsExistingFile(other);
    });
}

}  // namespace sv

// The output files of sessions about to be deleted that other sessions have a claim on, so that
// deleting one session never takes what another still needs: a file that another stored session
// lists too (a document or report it appended to or wrote over), and a session log that holds
// other sessions' logs (merged into it). Made once per delete operation; one thread.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace sv {

class SharedOutputs {
public:
    // Nothing is shared.
    SharedOutputs() = default;
    // Looks at the output files of the results files in `deleting`: which of them the results
    // files of the sessions folder list (each is read once), and which session logs hold another
    // session.
    SharedOutputs(const std::string& sessionsFolder, const std::vector<std::string>& deleting);

    // True when deleting the session of resultsPath must leave the file (a resolved path, as
    // ResolvedFilePath gives it): a stored session other than that one whose results file still
    // exists lists it, or it is a session log that holds another session.
    bool Keeps(const std::string& resolvedPath, const std::string& resultsPath) const;

private:
    std::map<std::string, std::vector<std::string>> listedBy_;  // file -> results files listing it
    std::set<std::string> sharedLogs_;
};

}  // namespace sv

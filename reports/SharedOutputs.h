// The output files of sessions about to be deleted that other sessions have a claim on, so that
// deleting sessions never takes what another still needs: a file that a stored session outside
// the operation lists too (a document or report it appended to or wrote over), and a session log
// that holds the logs of sessions outside the operation (merged into it). Sessions deleted in one
// operation lay no claim on each other's files: those go with them. Made once per delete
// operation; one thread.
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
    // Looks at the output files of the results files in `deleting` (the sessions of the
    // operation): which of them the results files of the sessions folder list (each is read
    // once), and which session logs hold a session outside the operation.
    SharedOutputs(const std::string& sessionsFolder, const std::vector<std::string>& deleting);

    // True when deleting must leave the file (a resolved path, as ResolvedFilePath gives it): a
    // stored session outside the operation whose results file still exists lists it, or it is a
    // session log that holds a session outside the operation.
    bool Keeps(const std::string& resolvedPath) const;

private:
    std::set<std::string> deleting_;                            // results files of the operation
    std::map<std::string, std::vector<std::string>> listedBy_;  // file -> results files listing it
    std::set<std::string> sharedLogs_;
};

}  // namespace sv

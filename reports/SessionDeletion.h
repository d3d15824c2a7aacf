// Deleting stored sessions: a session's output documents, reports and exception documents (only
// those inside the folders the session wrote into; others are listed and kept; those another
// session has a claim on are kept too), the folders that held them once they are empty (never
// above those folders), and its results and summary files.
// Failures are shown in a message box each and reported to the caller. One object serves one
// delete operation over one or more sessions, on one thread.
#pragma once

#include "reports/SessionFolders.h"
#include "reports/SharedOutputs.h"

#include <string>
#include <vector>

namespace sv {

// What deleting a session's output files removes: the existing files inside its folders, and
// the folders that hold them.
struct OutputFilesPlan {
    std::vector<std::string> files;
    std::vector<std::string> folders;
};

class SessionDeletion {
public:
    // shared: the files the sessions of this operation share with others (must outlive this).
    explicit SessionDeletion(IStoredProjects& projects, const SharedOutputs& shared = NoSharedOutputs())
        : projects_(projects), shared_(shared) {}

    // Deletes the output files the results file records, then tidies the folders that held them.
    // A results file that does not load deletes nothing; a file shared with another session stays.
    // False when a file or folder could not be deleted.
    bool DeleteOutputFiles(const std::string& resultsPath);

    // The files and folders DeleteOutputFiles would delete now (emptied folders above them aside);
    // nothing for a results file that does not load.
    OutputFilesPlan PlanOutputFiles(const std::string& resultsPath) const;

    // Deletes the session's summary file, when there is one, and then its results file. False
    // when one of them could not be deleted.
    bool DeleteResultsFile(const std::string& resultsPath);

    // The recorded files that exist outside the session's folders and were kept, in the order met.
    const std::vector<std::string>& Outside() const { return outside_; }

private:
    // A folder that held a deleted file, and the folder above which tidying never climbs.
    struct Candidate {
        std::string folder;
        std::string boundary;
    };

    // A recorded path as it lies: the file in its resolved folder, and the session folder it is
    // inside ("" outside every one).
    struct Located {
        std::string path;
        std::string folder;
        std::string boundary;
        bool exists = false;
        bool deletable = false;  // a regular file or a link
    };
    static Located Locate(const std::string& recorded, const std::vector<std::string>& folders);
    static const SharedOutputs& NoSharedOutputs();
    bool DeleteOne(const std::string& recorded, const std::vector<std::string>& folders);
    // Removes the empty candidate folders and their empty parents up to their boundary.
    bool Tidy();
    bool RemoveEmptyFolder(const std::string& folder);

    IStoredProjects& projects_;
    const SharedOutputs& shared_;
    std::vector<Candidate> candidates_;
    std::vector<std::string> outside_;
};

}  // namespace sv

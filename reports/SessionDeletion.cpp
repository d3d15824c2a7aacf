/*
 * Removes what a stored session left on disk in two separate calls: one for the recorded output
 * files and the folders they leave empty, one for the summary and results files. The output paths
 * are read from the results file, so that call has to come before the results file is deleted.
 * Planning and deleting share one lookup that resolves a recorded path and matches it to the
 * session's folders. Folders met while deleting collect in the object, and one that is not empty
 * yet stays there for later sessions of the same operation.
 */
#include "reports/SessionDeletion.h"

#include "foundation/MessageBox.h"
#include "foundation/UtilFileSystem.h"
#include "reports/ResultFiles.h"
#include "reports/SessionSummaries.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace sv {

namespace {

void ShowCannotDelete(const char* what, const std::string& path, int errnum) {
    ShowMessage(std::string(what) + " '" + path + "' can not be deleted\n" + std::strerror(errnum));
}

// Deletes the file (or the link itself) at the path without forcing: a read-only file stays.
// 0, or the errno of the failure.
int UnlinkFile(const std::string& path, const struct stat& st) {
    // On POSIX, unlink asks for write permission on the folder, not on the file, so without this
    // test a read-only file would go. Links skip it, since removing one leaves its target alone.
    if (!S_ISLNK(st.st_mode) && IsReadOnlyFile(path)) return EACCES;
    return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

bool IsEmptyFolder(const std::string& folder) {
    std::error_code ec;
    // The folder test comes first because is_empty is also true for a file of zero length.
    return std::filesystem::is_directory(folder, ec) && std::filesystem::is_empty(folder, ec) && !ec;
}

}  // namespace

bool SessionDeletion::DeleteOutputFiles(const std::string& resultsPath) {
    const XmlDoc doc = OpenXml(resultsPath, false, 0.0);
    // No file is touched without a document, but folders left over from earlier sessions still get
    // their tidying.
    if (!doc) return Tidy();
    const std::vector<std::string> folders = SessionOutputFolders(doc, projects_.LoadStoredProject(resultsPath));
    bool ok = true;
    for (const std::string& recorded : GetSessionOutputFiles(doc, 0, false)) {
        // A failure is only remembered: the remaining files and the tidying still get their turn.
        if (!DeleteOne(recorded, folders)) ok = false;
    }
    if (!Tidy()) ok = false;
    return ok;
}

const SharedOutputs& SessionDeletion::NoSharedOutputs() {
    // The object keeps a reference to what it is given, so the default has to live as long as the
    // program; a temporary would dangle.
    static const SharedOutputs none;
    return none;
}

SessionDeletion::Located SessionDeletion::Locate(const std::string& recorded, const std::vector<std::string>& folders) {
    Located found;
    // The file's folder resolved, the name kept: a link is deleted as the link it is.
    found.path = ResolvedFilePath(recorded);
    if (found.path.empty()) return found;
    found.folder = GetParentFolderName(found.path);
    struct stat st {};
    // lstat looks at the link itself, so a link whose target is gone still counts as existing and
    // can be deleted.
    found.exists = ::lstat(found.path.c_str(), &st) == 0;
    found.deletable = found.exists && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode));
    // The first folder that contains the file becomes the boundary. With folders /out and
    // /out/exc, the file /out/exc/a.pdf gets /out, so tidying may climb past /out/exc.
    const auto boundary = std::find_if(folders.begin(), folders.end(),
                                       [&found](const std::string& f) { return IsInsideFolder(found.path, f, false); });
    if (boundary != folders.end()) found.boundary = *boundary;
    return found;
}

OutputFilesPlan SessionDeletion::PlanOutputFiles(const std::string& resultsPath) const {
    OutputFilesPlan plan;
    const XmlDoc doc = OpenXml(resultsPath, false, 0.0);
    if (!doc) return plan;
    const std::vector<std::string> folders = SessionOutputFolders(doc, projects_.LoadStoredProject(resultsPath));
    for (const std::string& recorded : GetSessionOutputFiles(doc, 0, false)) {
        const Located found = Locate(recorded, folders);
        // The same conditions as in DeleteOne, but without its side effects: neither the outside
        // list nor the candidates change here.
        if (found.boundary.empty() || !found.deletable || shared_.Keeps(found.path)) continue;
        // Resolved paths are compared, so a file recorded twice, or through two links to its
        // folder, is planned once.
        if (std::find(plan.files.begin(), plan.files.end(), found.path) != plan.files.end()) continue;
        plan.files.push_back(found.path);
        if (std::find(plan.folders.begin(), plan.folders.end(), found.folder) == plan.folders.end()) {
            plan.folders.push_back(found.folder);
        }
    }
    return plan;
}

bool SessionDeletion::DeleteOne(const std::string& recorded, const std::vector<std::string>& folders) {
    const Located found = Locate(recorded, folders);
    // A relative path or one without a file name is left alone; it counts neither as a failure nor
    // as an outside file.
    if (found.path.empty()) return true;
    if (found.boundary.empty()) {
        if (found.exists || IsExistingFile(recorded)) outside_.push_back(recorded);
        return true;
    }
    if (shared_.Keeps(found.path)) return true;
    const std::string& folder = found.folder;
    // The folder is noted before the file is looked at, so a folder whose files are already gone
    // is tidied too. Each folder is held once, with the boundary first found for it.
    if (std::none_of(candidates_.begin(), candidates_.end(), [&folder](const Candidate& c) { return c.folder == folder; })) {
        candidates_.push_back(Candidate{folder, found.boundary});
    }
    if (!found.deletable) return true;
    struct stat st {};
    if (::lstat(found.path.c_str(), &st) != 0) return true;
    if (const int errnum = UnlinkFile(found.path, st)) {
        ShowCannotDelete("File", recorded, errnum);
        return false;
    }
    return true;
}

// Each round settles one candidate and starts again, because erasing invalidates the iterator; a
// round that settles none ends the loop. With /out/a and /out/a/b noted, the first is skipped
// while it holds b, then b goes and the climb takes a as well, and the next round drops the
// vanished a.
bool SessionDeletion::Tidy() {
    bool ok = true;
    for (bool removed = true; removed;) {
        removed = false;
        for (auto it = candidates_.begin(); it != candidates_.end(); ++it) {
            if (!IsExistingFolder(it->folder)) {
                candidates_.erase(it);
                removed = true;
                break;
            }
            if (!IsEmptyFolder(it->folder)) continue;
            // The folder and each empty parent, never above the session's folder.
            for (std::string folder = it->folder; IsInsideFolder(folder, it->boundary, true) && IsEmptyFolder(folder);
                 folder = GetParentFolderName(folder)) {
                if (!RemoveEmptyFolder(folder)) {
                    ok = false;
                    break;
                }
            }
            // Dropped after a failure too: a folder that cannot be removed would otherwise be
            // tried and shown again without end.
            candidates_.erase(it);
            removed = true;
            break;
        }
    }
    return ok;
}

bool SessionDeletion::RemoveEmptyFolder(const std::string& folder) {
    // rmdir refuses a folder that is not empty, so a file that arrives after the emptiness test is
    // not lost.
    if (::rmdir(folder.c_str()) == 0) return true;
    ShowCannotDelete("Folder", folder, errno);
    return false;
}

bool SessionDeletion::DeleteResultsFile(const std::string& resultsPath) {
    // The summary goes first. When it cannot be deleted the method returns early and the results
    // file stays; a missing file of either kind is no failure.
    for (const std::string& path : {SessionSummaryPath(resultsPath), resultsPath}) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
        if (const int errnum = UnlinkFile(path, st)) {
            ShowCannotDelete("File", path, errnum);
            return false;
        }
    }
    return true;
}

}  // namespace sv

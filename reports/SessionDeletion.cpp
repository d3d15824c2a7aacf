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
    if (!S_ISLNK(st.st_mode) && IsReadOnlyFile(path)) return EACCES;
    return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

bool IsEmptyFolder(const std::string& folder) {
    std::error_code ec;
    return std::filesystem::is_directory(folder, ec) && std::filesystem::is_empty(folder, ec) && !ec;
}

}  // namespace

bool SessionDeletion::DeleteOutputFiles(const std::string& resultsPath) {
    const XmlDoc doc = OpenXml(resultsPath, false, 0.0);
    if (!doc) return Tidy();
    const std::vector<std::string> folders = SessionOutputFolders(doc, projects_.LoadStoredProject(resultsPath));
    bool ok = true;
    for (const std::string& recorded : GetSessionOutputFiles(doc, 0, false)) {
        if (!DeleteOne(recorded, folders)) ok = false;
    }
    if (!Tidy()) ok = false;
    return ok;
}

bool SessionDeletion::DeleteOne(const std::string& recorded, const std::vector<std::string>& folders) {
    const std::filesystem::path written(ToSlashPath(recorded));
    const std::string name = written.filename().string();
    if (name.empty() || name == "." || name == "..") return true;
    // The file's folder resolved, the name kept: a link is deleted as the link it is.
    const std::string folder = ResolvedPath(written.parent_path().string());
    const std::string path = folder.empty() ? std::string() : (folder == "/" ? "/" : folder + "/") + name;
    struct stat st {};
    const bool exists = !path.empty() && ::lstat(path.c_str(), &st) == 0;
    const auto boundary = std::find_if(folders.begin(), folders.end(),
                                       [&path](const std::string& f) { return IsInsideFolder(path, f, false); });
    if (boundary == folders.end()) {
        if (exists || IsExistingFile(recorded)) outside_.push_back(recorded);
        return true;
    }
    if (std::none_of(candidates_.begin(), candidates_.end(), [&folder](const Candidate& c) { return c.folder == folder; })) {
        candidates_.push_back(Candidate{folder, *boundary});
    }
    if (!exists || !(S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))) return true;
    if (const int errnum = UnlinkFile(path, st)) {
        ShowCannotDelete("File", recorded, errnum);
        return false;
    }
    return true;
}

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
            candidates_.erase(it);
            removed = true;
            break;
        }
    }
    return ok;
}

bool SessionDeletion::RemoveEmptyFolder(const std::string& folder) {
    if (::rmdir(folder.c_str()) == 0) return true;
    ShowCannotDelete("Folder", folder, errno);
    return false;
}

bool SessionDeletion::DeleteResultsFile(const std::string& resultsPath) {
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

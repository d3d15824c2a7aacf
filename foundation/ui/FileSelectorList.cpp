/*
 * Keeps the entries in entries_ as they are displayed, with the missing-path prefix or the
 * documents macro where one applies. Everything that compares, returns or opens a path first
 * strips the prefix with RealPath. The adding methods all end in AddS, which keeps duplicates out
 * and treats an empty entry as a request to empty the list, so callers have to mind empty paths.
 * The last file and folder are remembered apart from the entries.
 */
#include "foundation/ui/FileSelectorList.h"

#include "foundation/MessageBox.h"
#include "foundation/PathLists.h"
#include "foundation/UtilFileSystem.h"
#include "foundation/UtilIsValidFileName.h"
#include "foundation/UtilXmlAPI.h"

#include <algorithm>
#include <filesystem>

#include <unistd.h>

namespace sv {

namespace {

bool Exists(const std::string& path) { return IsExistingFile(path) || IsExistingFolder(path); }

// The error_code overload yields false on failure instead of throwing; folders, pipes and devices
// are false as well.
bool IsRegularFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// Files the desktop would run rather than show: launchers and executables.
bool WouldRun(const std::string& path) {
    const std::string name = std::filesystem::path(path).filename().string();
    if (name.size() >= 8 && name.compare(name.size() - 8, 8, ".desktop") == 0) return true;
    return access(path.c_str(), X_OK) == 0;
}

}  // namespace

void FileSelectorList::Add(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        const bool file = IsExistingFile(path);
        const bool folder = !file && IsExistingFolder(path);
        AddS(file || folder ? path : kMissingPathPrefix + path);
        // Set even when AddS refused the path as a duplicate, since the path was still the latest
        // one given.
        if (file) lastFile_ = path;
        if (folder) lastFolder_ = path;
    }
}

void FileSelectorList::AddString(const std::string& text) { Add(SplitPathList(text)); }

bool FileSelectorList::AddS(const std::string& entry) {
    if (entry.empty()) {
        const bool changed = !entries_.empty();
        entries_.clear();
        return changed;
    }
    // The prefix is stripped on both sides, so "(DOES NOT EXIST) /a/b" and "/a/b" count as the
    // same path. The entry already listed stays as it was, prefix included.
    const std::string path = RealPath(entry);
    if (std::any_of(entries_.begin(), entries_.end(), [&](const std::string& e) { return RealPath(e) == path; })) {
        return false;
    }
    entries_.push_back(entry);
    return true;
}

// The last file and last folder survive, so the next dialog still starts where the user was.
void FileSelectorList::Clear() { entries_.clear(); }

std::string FileSelectorList::ItemsText() const { return std::to_string(entries_.size()) + " Items"; }

std::string FileSelectorList::GetString() const {
    std::string text;
    for (const std::string& entry : entries_) text += '"' + RealPath(entry) + "\" ";
    return text;
}

std::vector<std::string> FileSelectorList::GetCollection() const {
    std::vector<std::string> paths;
    paths.reserve(entries_.size());
    for (const std::string& entry : entries_) paths.push_back(RealPath(entry));
    return paths;
}

void FileSelectorList::AddFiles(const std::vector<std::string>& files) {
    for (const std::string& file : files) {
        // An empty name passed on to AddS would empty the whole list.
        if (file.empty()) continue;
        AddS(file);
        lastFile_ = file;
    }
}

void FileSelectorList::AddFolder(const std::string& folder) {
    if (folder.empty()) return;
    std::string path = folder;
    // The separator comes before AddS, whose exact comparison would take "/a" and "/a/" for two
    // paths.
    AddTrailingSeparator(path);
    // Stored before the macro is put in, so this stays the plain path.
    lastFolder_ = path;
    AddS(ReplaceMyDocumentsPath(path));
}

int FileSelectorList::Paste(const std::string& text) {
    int added = 0;
    for (const std::string& line : SplitToCollection(text, "\n", "\r")) {
        for (const std::string& path : SplitFileList(line)) {
            // Existence is tested first, so a dropped path never reaches AddS; a duplicate makes
            // AddS return false and is not counted.
            if (Exists(path) && AddS(path)) ++added;
        }
    }
    return added;
}

void FileSelectorList::Remove(std::vector<int> positions) {
    // Erasing runs from the highest position down so that the lower ones stay valid: {3, 1, 3}
    // becomes {1, 3}, then 3 goes, then 1. Without the unique step the second 3 would remove the
    // entry that moved up into its place.
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    for (auto it = positions.rbegin(); it != positions.rend(); ++it) {
        if (*it >= 0 && *it < static_cast<int>(entries_.size())) entries_.erase(entries_.begin() + *it);
    }
}

bool FileSelectorList::RemoveAll() {
    MessageBoxRequest request;
    request.text = "Do you want to remove all entries?";
    request.buttons = MsgButtons::YesNo;
    request.icon = MsgIcon::Question;
    request.defaultAnswer = MsgAnswer::No;
    if (ShowMessageBox(request) != MsgAnswer::Yes) return false;
    Clear();
    return true;
}

std::string FileSelectorList::RealPath(const std::string& entry) {
    const std::string prefix = kMissingPathPrefix;
    // An entry shorter than the prefix simply compares unequal. The prefix has 17 characters, so
    // "(DOES NOT EXIST) /a/b" gives "/a/b".
    return entry.compare(0, prefix.size(), prefix) == 0 ? entry.substr(prefix.size()) : entry;
}

bool FileSelectorList::CanOpen(const std::vector<int>& selected) const {
    if (selected.size() != 1) return false;
    const int at = selected.front();
    if (at < 0 || at >= static_cast<int>(entries_.size())) return false;
    const std::string& entry = entries_[at];
    return !entry.empty() && IsExistingFile(RealPath(entry));
}

std::string FileSelectorList::OpenFileTarget(const std::string& entry) {
    const std::string path = RealPath(entry);
    if (path.empty()) return {};
    // Folders are answered before WouldRun, because a folder that may be entered passes its
    // execute test and would yield the parent instead.
    if (IsExistingFolder(path)) return path;
    if (!IsRegularFile(path)) return {};
    return WouldRun(path) ? GetParentFolderName(path) : path;
}

std::string FileSelectorList::OpenFolderTarget(const std::string& entry) {
    const std::string path = RealPath(entry);
    if (path.empty() || !Exists(path)) return {};
    const std::string folder = GetParentFolderName(path);
    return IsExistingFolder(folder) ? folder : std::string();
}

}  // namespace sv

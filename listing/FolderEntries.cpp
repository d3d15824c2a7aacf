/*
 * Reads a folder in one pass, sorts its entries into regular files, sub-folders and others, and
 * matches file names against masks. ForEachEntry makes the directory and stat calls and hands each
 * entry to the lambda in ReadFolderContents, which picks the list it goes to. The narrower list
 * functions run that whole read again and keep one part of it, so the reason for a failed read is
 * lost there. ReadFileFacts and OtherEntryAt look at a single path but build their results with
 * the same helpers. FileMask lowers a mask once, and GlobNoCase then compares it with each lowered
 * name.
 */
#include "listing/FolderEntries.h"

#include "foundation/UtilStrings.h"
#include "listing/basPageList.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <system_error>

namespace sv {

namespace {

constexpr std::int64_t kNsPerSecond = 1000000000;

// The seconds are widened to 64 bits before the multiplication, so the product is not formed in a
// narrower time type. A time of 2 s and 5 ns becomes 2000000005.
NormalFile FactsOf(const std::string& name, const struct stat& st) {
    return {name, static_cast<std::int64_t>(st.st_size),
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * kNsPerSecond + st.st_mtim.tv_nsec,
            static_cast<std::int64_t>(st.st_ctim.tv_sec) * kNsPerSecond + st.st_ctim.tv_nsec};
}

// Lets the unique_ptr in ForEachEntry close the directory on its early returns too.
struct DirCloser {
    void operator()(DIR* d) const { ::closedir(d); }
};

std::string SystemReason(int errnum) { return std::error_code(errnum, std::generic_category()).message(); }

// Calls visit(name, stat, 0) for every entry but "." and ".." that stat can read (links
// followed), in name order; an entry stat cannot read but is there (a link that leads nowhere)
// gives visit(name, its own stat, the errno of the follow). Returns why the folder cannot be read,
// in the system's words: it cannot be opened, or its entries cannot be looked at (no search
// permission); "" when it was read, or is gone.
template <class Visit>
std::string ForEachEntry(const std::string& folder, Visit visit) {
    std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
    // A folder that is gone gives "" and no visits, so the caller sees the same as for an empty
    // folder.
    if (!dir) return errno == ENOENT || errno == ENOTDIR ? std::string() : SystemReason(errno);
    struct stat self{};
    // Opening a folder needs read permission, but looking at its entries needs search permission.
    // Without this probe of ".", both stat and lstat would fail for every entry, and the folder
    // would pass for an empty one.
    if (::fstatat(::dirfd(dir.get()), ".", &self, 0) != 0) return SystemReason(errno);
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(dir.get())) {
        // The name is copied because the next readdir may overwrite the entry it points to.
        const std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    dir.reset();
    // The order is by byte value, so "B" comes before "a".
    std::sort(names.begin(), names.end());
    const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    for (const std::string& name : names) {
        struct stat st{};
        if (::stat((base + name).c_str(), &st) == 0) {
            visit(name, st, 0);
            continue;
        }
        // Saved at once, since the lstat below may change errno. An entry removed since the names
        // were read fails both calls and is passed over.
        const int follow = errno;
        if (::lstat((base + name).c_str(), &st) == 0) visit(name, st, follow);
    }
    return {};
}

// What an entry that is no regular file nor folder is, by the errno of following it (0: followed).
std::string OtherWhat(int follow) {
    if (follow == ENOENT) return "a link whose target does not exist";
    if (follow != 0) return "a link that cannot be followed: " + SystemReason(follow);
    return "a pipe, socket or device";
}

// Compares bytes exactly, so the caller must lower both texts first. After a mismatch it goes back
// to the last star and lets it take one more character. With "aab" and "*ab", the star first takes
// nothing, "a" fits, "b" fails against the second "a"; the star then takes the first "a" and "ab"
// fits the rest.
bool GlobNoCase(const std::string& name, std::size_t n, const std::string& mask, std::size_t m) {
    // Iterative glob with single-star backtracking.
    std::size_t starMask = std::string::npos;
    std::size_t starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == '?' || mask[m] == name[n])) {
            ++n;
            ++m;
        } else if (m < mask.size() && mask[m] == '*') {
            starMask = m++;
            starName = n;
        } else if (starMask != std::string::npos) {
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*') ++m;
    // The name is used up here, so mask characters left over mean no match: "ab" does not fit
    // "abc".
    return m == mask.size();
}

}  // namespace

FolderContents ReadFolderContents(const std::string& folder) {
    FolderContents contents;
    // ForEachEntry returns an error only before its first visit, so the three lists are empty
    // whenever the error is set.
    contents.error = ForEachEntry(folder, [&](const std::string& name, const struct stat& st, int follow) {
        if (follow == 0 && S_ISREG(st.st_mode)) {
            if (name[0] != '.') contents.files.push_back(FactsOf(name, st));
        } else if (follow == 0 && S_ISDIR(st.st_mode)) {
            // Hidden folders are kept, unlike hidden files. The identity comes from the followed
            // stat, so a link to a folder carries that of its target.
            contents.folders.push_back({name, st.st_dev, st.st_ino});
        } else if (name[0] != '.') {
            contents.others.push_back({name, OtherWhat(follow), FactsOf(name, st).modifiedNs});
        }
    });
    return contents;
}

std::vector<NormalFile> ListNormalFileFacts(const std::string& folder) { return ReadFolderContents(folder).files; }

bool ReadFileFacts(const std::string& path, NormalFile& facts) {
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    facts = FactsOf(path, st);
    return true;
}

bool OtherEntryAt(const std::string& path, OtherEntry& entry) {
    struct stat st{};
    int follow = 0;
    if (::stat(path.c_str(), &st) != 0) {
        follow = errno;
        // When following fails, only a link counts as an entry; st then holds the link's own
        // facts, and its own write time is reported below.
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return false;
    }
    if (follow == 0 && S_ISREG(st.st_mode)) return false;
    if (follow == 0 && S_ISDIR(st.st_mode)) {
        entry = {path, "a folder", FolderLastWriteNs(path)};
        return true;
    }
    entry = {path, OtherWhat(follow), FactsOf(path, st).modifiedNs};
    return true;
}

std::vector<std::string> ListNormalFiles(const std::string& folder) {
    std::vector<std::string> names;
    // The reference is not const so that each name can be moved out of the temporary list.
    for (NormalFile& file : ListNormalFileFacts(folder)) names.push_back(std::move(file.name));
    return names;
}

std::vector<FolderEntry> ListFolderEntries(const std::string& folder) { return ReadFolderContents(folder).folders; }

std::int64_t FolderLastWriteNs(const std::string& folder) {
    struct stat st{};
    return ::stat(folder.c_str(), &st) == 0 ? FactsOf(folder, st).modifiedNs : 0;
}

bool FolderIdentity(const std::string& folder, dev_t& device, ino_t& inode) {
    struct stat st{};
    if (::stat(folder.c_str(), &st) != 0) return false;
    device = st.st_dev;
    inode = st.st_ino;
    return true;
}

FileMask::FileMask(const std::string& mask)
    : matchesNothing_(mask.find_first_of("/\\") != std::string::npos), matchesAll_(mask == "*.*") {
    // The lowered texts stay empty for these two kinds of mask, so Matches has to test the flags
    // before it uses them.
    if (matchesNothing_ || matchesAll_) return;
    lowerMask_ = ToLowerText(mask);
    lowerExtension_ = ToLowerText(ExtensionOf(mask));
    wildExtension_ = lowerExtension_.find_first_of("*?") != std::string::npos;
}

bool FileMask::Matches(const std::string& name) const {
    if (matchesNothing_ || matchesAll_) return matchesAll_;
    return GlobNoCase(ToLowerText(name), 0, lowerMask_, 0);
}

bool FileMask::Includes(const std::string& name) const {
    if (!Matches(name)) return false;
    // The extension test narrows what the glob took: "*tif" has no extension, so it refuses
    // "a.tif" although the glob fits. For "*.ti?" the glob alone decides.
    return matchesAll_ || wildExtension_ || ToLowerText(ExtensionOf(name)) == lowerExtension_;
}

bool MatchesMask(const std::string& name, const std::string& mask) { return FileMask(mask).Matches(name); }

std::string ExtensionOf(const std::string& name) {
    const auto slash = name.find_last_of('/');
    const auto dot = name.rfind('.');
    // A dot before the last slash belongs to a folder: "a.b/c" has no extension, while ".tif" has
    // "tif".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return name.substr(dot + 1);
}

}  // namespace sv

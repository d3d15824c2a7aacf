#include "foundation/UtilStrings.h"

#include "foundation/SvError.h"
#include "foundation/UtilFileSystem.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace sv {

namespace {

constexpr int kOpenAttempts = 101;

bool IsBlank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

// The file a write lands in: a symbolic link is followed, so the link itself stays.
std::string WriteTarget(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr) return path;
    return resolved;
}

// Makes the parent folder of the path when it is missing; true when it exists afterwards.
bool EnsureParentFolder(const std::string& path, bool show) {
    const std::string parent = GetParentFolderName(path);
    if (parent.empty()) return true;
    if (!IsExistingFolder(parent)) CreateFolderPath(parent, show);
    return IsExistingFolder(parent);
}

mode_t ProcessUmask() {
    // Read without changing it (umask() would, for a moment, for every thread).
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
    }
    return 022;
}

// A new file beside the target that will replace it, with the target's permissions (or those a
// newly created file gets). A target that is no regular file (a device, a pipe) is opened itself
// and tempPath left empty. Fails, setting errnum, when the target may not be written.
int OpenReplacement(const std::string& target, std::string& tempPath, int& errnum) {
    struct stat st {};
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists && (IsReadOnlyFile(target) || ::access(target.c_str(), W_OK) != 0)) {
        errnum = EACCES;
        return -1;
    }
    tempPath.clear();
    if (exists && !S_ISREG(st.st_mode)) {
        const int fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0) errnum = errno;
        return fd;
    }
    const std::string folder = GetParentFolderName(target);
    const std::size_t slash = target.rfind('/');
    const std::string base = target.substr(slash == std::string::npos ? 0 : slash + 1);
    tempPath = (folder.empty() ? std::string() : AddBackslash(folder)) + "." + base.substr(0, 200) + ".XXXXXX";
    const int fd = ::mkostemp(tempPath.data(), O_CLOEXEC);
    if (fd < 0) {
        errnum = errno;
        return -1;
    }
    if (exists) {
        ::fchmod(fd, st.st_mode & 07777);
        if (::fchown(fd, st.st_uid, st.st_gid) != 0) {
            // Only root may give a file away; the file then belongs to the writer.
        }
    } else {
        ::fchmod(fd, 0666 & ~ProcessUmask());
    }
    return fd;
}

// Writes all bytes, flushes them to the disk and renames the file over the target. On any
// failure the temporary file is removed and the error raised; the target is untouched.
// Without a temporary file (a device or pipe target) the bytes go straight to the target.
void WriteAndReplace(int fd, const std::string& tempPath, const std::string& target, const std::string& text,
                     const std::string& reportedPath) {
    int e = 0;
    std::size_t done = 0;
    while (done < text.size() && e == 0) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) e = n < 0 ? errno : ENOSPC;
        else done += static_cast<std::size_t>(n);
    }
    const bool replacing = !tempPath.empty();
    if (e == 0 && replacing && ::fsync(fd) != 0) e = errno;
    if (::close(fd) != 0 && e == 0) e = errno;
    if (e == 0 && replacing && ::rename(tempPath.c_str(), target.c_str()) != 0) e = errno;
    if (e != 0) {
        if (replacing) ::unlink(tempPath.c_str());
        RaiseFileError("StringToFile", e, reportedPath);
    }
}

}  // namespace

bool StringToFile(const std::string& path, const std::string& text, bool show) {
    if (IsBlank(path)) return false;
    if (IsExistingFolder(path)) {
        RaiseError(err::kGeneral, "StringToFile", "Filename is the same as existing folder name: " + path);
    }
    const std::string target = WriteTarget(ToSlashPath(path));
    try {
        EnsureParentFolder(target, show);
    } catch (...) {
        // A folder that cannot be made shows up as a failed open below.
    }
    std::string tempPath;
    int errnum = 0;
    int fd = -1;
    // A busy file may come free again: try the open several times in a row.
    for (int attempt = 0; attempt < kOpenAttempts && fd < 0; ++attempt) fd = OpenReplacement(target, tempPath, errnum);
    if (fd < 0) {
        EnsureParentFolder(target, show);
        fd = OpenReplacement(target, tempPath, errnum);
        if (fd < 0) RaiseFileError("StringToFile", errnum, path);
    }
    WriteAndReplace(fd, tempPath, target, text, path);
    return true;
}

std::string FileToString(const std::string& path) {
    if (path.empty()) return "";
    const int fd = ::open(ToSlashPath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return "";
    std::string content;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                content.clear();
                break;
            }
            if (n == 0) break;
            content.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    return content;
}

std::string TrimAtNull(const std::string& text) {
    const std::size_t pos = text.find('\0');
    return pos == std::string::npos ? text : text.substr(0, pos);
}

std::string RemoveAll(const std::string& text, const std::string& find) {
    if (find.empty()) return text;
    std::string s = text;
    for (std::size_t pos = s.find(find); pos != std::string::npos; pos = s.find(find)) s.erase(pos, find.size());
    return s;
}

}  // namespace sv

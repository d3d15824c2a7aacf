/*
 * Writes new content to a temporary file beside the destination and puts it under the final name
 * in a single step at the end. The constructor makes the temporary file, Write appends to it, and
 * Finish sets mode and owner, syncs, checks the size, closes, and then renames or links. The first
 * failure stays in error_ and turns later writes and the commit into refusals, so a caller may run
 * the whole sequence and look at the result once. The copy functions feed a source file through
 * the same object.
 */
#include "foundation/ReplacingFile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cctype>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace sv {

namespace {

// The process's file-creation mask, read without changing it (umask() would, for a moment,
// for every thread).
mode_t ProcessUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The mask is printed in octal: "Umask:" followed by 0022 is read in base 8 as 18, the
        // same value as 022.
        if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
    }
    return 022;
}

// The file a write lands in: a symbolic link is followed, so the link itself stays.
std::string ResolveLink(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr) return path;
    return resolved;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    // The folder of "/a.txt" is "/", where cutting at the slash would leave an empty name.
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

void SyncFolder(const std::string& folder) {
    // A rename or link changes the folder's entries, not the file, so the folder needs a
    // descriptor and a sync of its own.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

namespace {

constexpr std::size_t kUniqueChars = 6;  // mkstemp's XXXXXX

// The temporary files of the destination are named "<folder>/.<name>.XXXXXX".
std::string TempPrefix(const std::string& destination) {
    const std::size_t slash = destination.rfind('/');
    const std::string name = destination.substr(slash == std::string::npos ? 0 : slash + 1);
    // "/d/a.txt" gives "/d/.a.txt.". Cutting the name at 200 bytes leaves room for the two dots
    // and the six characters (208 in all) within the usual limit of 255 bytes for a file name.
    return (slash == std::string::npos ? std::string() : destination.substr(0, slash + 1)) + "." + name.substr(0, 200) +
           ".";
}

}  // namespace

std::vector<std::string> LeftReplacingTemps(const std::string& destination) {
    // The link is resolved first, as in the constructor, because the temporary files lie beside
    // the file the link names.
    const std::string prefix = TempPrefix(ResolveLink(destination));
    const std::size_t slash = prefix.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : prefix.substr(0, slash + 1);
    const std::string start = prefix.substr(slash == std::string::npos ? 0 : slash + 1);
    std::vector<std::string> temps;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return temps;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        // For "a.txt" the start ".a.txt." has 7 characters, so only names of exactly 13 are looked
        // at further.
        if (name.size() != start.size() + kUniqueChars || name.compare(0, start.size(), start) != 0) continue;
        bool unique = true;
        // mkstemp fills in letters and digits only: ".a.txt.old-12" has the right length but is
        // left out for its "-".
        for (std::size_t i = start.size(); i < name.size(); ++i) unique = unique && std::isalnum(static_cast<unsigned char>(name[i]));
        if (unique) temps.push_back(folder + name);
    }
    ::closedir(dir);
    return temps;
}

ReplacingFile::ReplacingFile(const std::string& destination, int permissions)
    : destination_(ResolveLink(destination)), permissions_(permissions) {
    // The temporary file must be in the destination's own folder, since neither rename nor link
    // works across file systems. mkostemp writes the name it chose over the X's in `pattern`.
    std::string pattern = TempPrefix(destination_) + "XXXXXX";
    fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ < 0) {
        Fail(errno, "Cannot create a temporary file in ");
        return;
    }
    // Set only once the file exists, so the destructor never unlinks a name that was not made
    // here.
    temp_ = pattern;
}

ReplacingFile::~ReplacingFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_ && !temp_.empty()) ::unlink(temp_.c_str());
}

bool ReplacingFile::Fail(int errnum, const char* what) {
    // Only the first failure is kept, since later ones are often its consequences. An errnum of 0
    // becomes EIO, because error_ == 0 means success.
    if (error_ == 0) {
        error_ = errnum != 0 ? errnum : EIO;
        failedStep_ = what;
    }
    return false;
}

std::string ReplacingFile::ErrorText() const {
    if (error_ == 0) return {};
    // A failed creation is about the folder, the other steps about the file. The text compared
    // here must stay the same as the one the constructor passes to Fail.
    const std::string subject = std::strcmp(failedStep_, "Cannot create a temporary file in ") == 0
                                    ? FolderOf(destination_)
                                    : destination_;
    return failedStep_ + subject + ": " + std::strerror(error_);
}

bool ReplacingFile::Write(std::string_view bytes) {
    if (error_ != 0 || fd_ < 0) return false;
    std::size_t done = 0;
    // write may take fewer bytes than offered, so the rest is offered again from `done` on.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return Fail(n < 0 ? errno : ENOSPC, "Cannot write ");
        done += static_cast<std::size_t>(n);
    }
    written_ += bytes.size();
    return true;
}

bool ReplacingFile::Commit() { return Finish(true); }

bool ReplacingFile::CommitAsNew() { return Finish(false); }

bool ReplacingFile::Finish(bool replace) {
    // A repeated call after a successful commit returns true and does nothing; after a failure it
    // returns false.
    if (error_ != 0 || fd_ < 0 || committed_) return error_ == 0 && committed_;
    struct stat st {};
    if (::stat(destination_.c_str(), &st) == 0) {
        ::fchmod(fd_, permissions_ >= 0 ? mode_t(permissions_) & 07777 : st.st_mode & 07777);
        if (::fchown(fd_, st.st_uid, st.st_gid) != 0) {
            // Only root may give a file away; the file then belongs to the writer.
        }
    } else {
        ::fchmod(fd_, permissions_ >= 0 ? mode_t(permissions_) & 07777 : 0666 & ~ProcessUmask());
    }
    // The content must be on the disk before the name points to it, or a power cut after the
    // rename could leave the destination empty or cut short.
    if (::fsync(fd_) != 0) Fail(errno, "Cannot write ");
    // The size is compared only when Write was used: a writer that opened TempPath() itself leaves
    // written_ at 0.
    struct stat written {};
    if (::fstat(fd_, &written) != 0) Fail(errno, "Cannot write ");
    else if (written_ > 0 && static_cast<std::uint64_t>(written.st_size) != written_) Fail(EIO, "Cannot write ");
    // Some file systems report a failed write only at close, so this too comes before the rename.
    // The descriptor is given up even when close fails, hence fd_ = -1 either way.
    if (::close(fd_) != 0) Fail(errno, "Cannot write ");
    fd_ = -1;
    if (error_ == 0 && replace && ::rename(temp_.c_str(), destination_.c_str()) != 0) Fail(errno, "Cannot replace ");
    // link refuses a name already taken, where rename would replace it. On success the file has
    // two names, and the temporary one is dropped.
    if (error_ == 0 && !replace) {
        if (::link(temp_.c_str(), destination_.c_str()) != 0) Fail(errno, "Cannot create ");
        else ::unlink(temp_.c_str());
    }
    if (error_ != 0) {
        ::unlink(temp_.c_str());
        // With the name cleared, the destructor has nothing left to unlink.
        temp_.clear();
        return false;
    }
    committed_ = true;
    SyncFolder(FolderOf(destination_));
    return true;
}

int ReplaceFileContent(const std::string& path, std::string_view bytes, const BeforeRename& beforeRename) {
    ReplacingFile file(path);
    // The result needs no check here: a failed write makes Ok() false, which skips the callback,
    // and Commit then returns without touching the destination.
    file.Write(bytes);
    if (file.Ok() && beforeRename) beforeRename(file.TempPath());
    file.Commit();
    return file.Error();
}

namespace {

// Copies the file `source` into `out` and commits it (replacing, or as new); with the source's
// permissions and last write time when `asSource`. 0 or the errno of the failure, and *why.
int CopyInto(ReplacingFile& out, const std::string& source, std::string* why, const BeforeRename& beforeLastStep,
             bool replace, bool asSource) {
    const auto failed = [&](int errnum, const std::string& sentence) {
        if (why) *why = sentence;
        return errnum;
    };
    // Never waits on a pipe or device in the source's place.
    const int in = ::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) return failed(errno, "Cannot read " + source + ": " + std::strerror(errno));
    struct stat st {};
    // The type is taken from the open descriptor, so it holds for the very file that is read,
    // whatever happens to the path.
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        return failed(EINVAL, "Cannot read " + source + ": not a regular file");
    }
    std::string buffer(1 << 20, '\0');
    int readError = 0;
    // A failed write ends the loop through Ok(); its error is reported at the commit below.
    while (out.Ok()) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) readError = errno;
        if (n <= 0) break;
        out.Write(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
    }
    ::close(in);
    // The temporary file goes with `out`.
    if (readError != 0) return failed(readError, "Cannot read " + source + ": " + std::strerror(readError));
    // The times are set after the last write, which would otherwise move the write time on again.
    if (asSource && out.Ok()) {
        const timespec times[2] = {st.st_atim, st.st_mtim};
        ::utimensat(AT_FDCWD, out.TempPath().c_str(), times, 0);
    }
    if (out.Ok() && beforeLastStep) beforeLastStep(out.TempPath());
    if (!(replace ? out.Commit() : out.CommitAsNew())) return failed(out.Error(), out.ErrorText());
    return 0;
}

int SourcePermissions(const std::string& source) {
    struct stat st {};
    // With -1 the ReplacingFile chooses the mode itself; a source that cannot be reached is
    // reported when CopyInto opens it.
    return ::stat(source.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

}  // namespace

int ReplaceFileWithCopy(const std::string& path, const std::string& source, std::string* why, int permissions,
                        const BeforeRename& beforeRename) {
    ReplacingFile out(path, permissions);
    return CopyInto(out, source, why, beforeRename, true, false);
}

int CopyToNewFile(const std::string& path, const std::string& source, std::string* why,
                  const BeforeRename& beforeLink) {
    ReplacingFile out(path, SourcePermissions(source));
    return CopyInto(out, source, why, beforeLink, false, true);
}

}  // namespace sv

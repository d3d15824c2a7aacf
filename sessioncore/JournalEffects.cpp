#include "sessioncore/JournalEffects.h"

#include "foundation/ReplacingFile.h"
#include "foundation/SvError.h"
#include "sessioncore/JournalUndo.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sv {

namespace {

// The device and inode of an identity (FileIdentity), without its length.
std::string FileOf(const std::string& identity) { return identity.substr(0, identity.rfind(':')); }

std::uint64_t LengthOf(const std::string& identity) {
    const std::size_t colon = identity.rfind(':');
    return colon == std::string::npos ? 0 : std::strtoull(identity.c_str() + colon + 1, nullptr, 10);
}

// A temporary file that a writer of the path left is the file `identity` names.
bool LeftTempIs(const std::string& path, const std::string& identity) {
    for (const std::string& temp : LeftReplacingTemps(path)) {
        if (FileOf(FileIdentity(temp)) == FileOf(identity)) return true;
    }
    return false;
}

// What the bytes at the grow's link offset are now; false when they cannot be read.
bool ReadLink(const JournalWrite& grow, std::string& bytes, bool& bigEndian) {
    const int fd = ::open(grow.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char order[2] = {};
    bytes.assign(grow.linkBytes.size(), '\0');
    const bool read = ::pread(fd, order, 2, 0) == 2 &&
                      ::pread(fd, bytes.data(), bytes.size(), static_cast<off_t>(grow.linkOffset)) ==
                          static_cast<ssize_t>(bytes.size());
    ::close(fd);
    bigEndian = order[0] == 'M';
    return read;
}

// The pages a grow appended in place are linked in: the link names a page the grow wrote (between
// the file's old end and the end it left), not the old bytes and not a page another program
// appended after them.
bool GrowLinkedIn(const JournalWrite& grow) {
    std::string bytes;
    bool bigEndian = false;
    if (!ReadLink(grow, bytes, bigEndian) || bytes == grow.linkBytes) return false;
    std::uint64_t offset = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[bigEndian ? i : bytes.size() - 1 - i]);
        offset = offset << 8 | byte;
    }
    return offset >= grow.oldLength && offset < LengthOf(grow.after);
}

}  // namespace

bool WriteTookEffect(const JournalWrite& write) {
    if (write.kind == JournalWrite::Kind::Grown) return !write.after.empty() && GrowLinkedIn(write);
    const std::string now = FileIdentity(write.path);
    if (write.after.empty()) {
        // A writer that records how it left the file does so before its last step.
        if (write.afterFollows) return false;
        if (write.kind == JournalWrite::Kind::Created) return !now.empty();
        struct stat backup {};
        return ::stat(write.backup.c_str(), &backup) == 0 && !HoldsOldContent(write);
    }
    // The file the write made, perhaps grown in place since by another program.
    if (!now.empty() && FileOf(now) == FileOf(write.after)) return true;
    if (now.empty()) return false;
    if (write.kind == JournalWrite::Kind::Replaced && HoldsOldContent(write)) return false;
    // The new content still waits beside the file: the last step never came.
    if (LeftTempIs(write.path, write.after)) return false;
    // Made, then replaced by another program.
    return true;
}

std::string ClearUnfinishedWrite(const JournalWrite& write, std::chrono::milliseconds folderWait) {
    try {
        const vx::FolderWriteLock lock(write.path, folderWait);
        for (const std::string& temp : LeftReplacingTemps(write.path)) ::unlink(temp.c_str());
        if (write.kind == JournalWrite::Kind::Replaced) {
            for (const std::string& temp : LeftReplacingTemps(write.backup)) ::unlink(temp.c_str());
            ::unlink(write.backup.c_str());
        }
        if (write.kind != JournalWrite::Kind::Grown) return {};
        std::string bytes;
        bool bigEndian = false;
        struct stat st {};
        // Pages appended after the old end that nothing links to: cut off, unless a page of
        // another program was linked in after them.
        if (!ReadLink(write, bytes, bigEndian) || bytes != write.linkBytes || ::stat(write.path.c_str(), &st) != 0 ||
            static_cast<std::uint64_t>(st.st_size) <= write.oldLength)
            return {};
        const int fd = ::open(write.path.c_str(), O_WRONLY | O_CLOEXEC);
        const bool cut = fd >= 0 && ::ftruncate(fd, static_cast<off_t>(write.oldLength)) == 0 && ::fsync(fd) == 0;
        const int errnum = errno;
        if (fd >= 0) ::close(fd);
        if (!cut) return "could not cut " + write.path + " back to its length before the pass: " + std::strerror(errnum);
        return {};
    } catch (const std::exception&) {
        return "could not clear what an unfinished write left beside " + write.path + ": " +
               CurrentErrorAsSvError().description();
    }
}

}  // namespace sv

/*
 * Opens the folder of a file and polls for an exclusive flock on it until a deadline. The
 * descriptor is the whole state: 0 or more means it is open, -1 means no lock is held, and closing
 * it gives the lock up.
 */
#include "platform/vexilon/codecs/FolderWriteLock.h"

#include "platform/vexilon/VxError.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace sv::vx {

namespace {

constexpr std::chrono::milliseconds kPoll{20};

std::string FolderOf(const std::string& file) {
    // "/a.tif" gives "/", "a.tif" gives "." and "/x/a.tif" gives "/x".
    const std::size_t slash = file.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : file.substr(0, slash);
}

}  // namespace

FolderWriteLock::FolderWriteLock(const std::string& file, std::chrono::milliseconds wait) {
    const std::string folder = FolderOf(file);
    // O_CLOEXEC keeps a program started meanwhile from inheriting the descriptor, and the lock
    // with it.
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return;  // the writer reports the folder it cannot write into
    const auto until = std::chrono::steady_clock::now() + wait;
    for (;;) {
        // Non-blocking, because a blocking flock could not honour the deadline.
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) {  // no locks on this file system
            Release();
            return;
        }
        if (std::chrono::steady_clock::now() >= until) {
            Release();
            RaiseVxError("Another program has been writing into " + folder + " for too long: " + file +
                         " is not written");
        }
        std::this_thread::sleep_for(kPoll);
    }
}

FolderWriteLock::~FolderWriteLock() { Release(); }

// The -1 left behind stops the source's destructor from closing the descriptor.
FolderWriteLock::FolderWriteLock(FolderWriteLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FolderWriteLock& FolderWriteLock::operator=(FolderWriteLock&& other) noexcept {
    if (this != &other) {
        Release();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

void FolderWriteLock::Release() {
    if (fd_ >= 0) ::close(fd_);  // the lock goes with the descriptor
    fd_ = -1;
}

}  // namespace sv::vx

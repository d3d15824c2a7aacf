#include "foundation/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sv {

int OpenRegularFile(const std::string& path, std::string& why) {
    // Looked at before it is opened, so that no device is opened at all (opening some has effects
    // of its own); what the path names may change in between, which the descriptor's own look
    // below finds. Opened without waiting (a FIFO's open waits for a writer), then made to block
    // as a file's reads do.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        why = std::strerror(errno);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        why = kNotRegularFile;
        return -1;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        why = std::strerror(errno);
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        why = S_ISREG(st.st_mode) ? std::strerror(errno) : kNotRegularFile;
        ::close(fd);
        return -1;
    }
    return fd;
}

std::string RegularFileError(const std::string& path) {
    std::string why;
    const int fd = OpenRegularFile(path, why);
    if (fd < 0) return why;
    ::close(fd);
    return {};
}

bool ReadRegularFile(const std::string& path, std::string& bytes, std::string& why, std::size_t maxBytes) {
    bytes.clear();
    const int fd = OpenRegularFile(path, why);
    if (fd < 0) return false;
    struct stat st {};
    const auto tooLarge = [&] {
        why = "larger than " + std::to_string(maxBytes >> 20) + " MB";
        ::close(fd);
        bytes.clear();
        return false;
    };
    if (::fstat(fd, &st) == 0 && st.st_size > 0) {
        if (static_cast<std::size_t>(st.st_size) > maxBytes) return tooLarge();
        bytes.reserve(static_cast<std::size_t>(st.st_size));
    }
    char chunk[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = std::strerror(errno);
            ::close(fd);
            bytes.clear();
            return false;
        }
        if (n == 0) break;
        // A file that grows while it is read is taken as far as its limit allows.
        if (static_cast<std::size_t>(n) > maxBytes - bytes.size()) return tooLarge();
        bytes.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return true;
}

}  // namespace sv

/*
 * Repeats pwrite and pread until the whole range is done, since either may handle fewer bytes than
 * asked.
 */
#include "platform/vexilon/codecs/FileBytesAt.h"

#include <unistd.h>

#include <cerrno>

namespace sv::vx {

bool WriteAllAt(int fd, const std::uint8_t* bytes, std::size_t size, std::uint64_t offset, int& error) {
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, bytes, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        // A zero count must end the loop, or it would spin without progress.
        if (n <= 0) {
            error = n < 0 ? errno : ENOSPC;
            return false;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

ssize_t ReadAllAt(int fd, std::uint8_t* bytes, std::size_t size, std::uint64_t offset) {
    std::size_t got = 0;
    while (got < size) {
        // If 60 of 100 bytes arrive, the next call asks for 40 at offset + 60.
        const ssize_t n = ::pread(fd, bytes + got, size - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

}  // namespace sv::vx

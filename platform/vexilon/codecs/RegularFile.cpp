#include "platform/vexilon/codecs/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sv::vx {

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

}  // namespace sv::vx

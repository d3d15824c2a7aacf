/*
 * Moves byte runs and length-prefixed texts over a stream socket, which may pass on any part of
 * them at a time. Both writers go through WriteParts and both readers through ReadAll, which
 * repeat the system call until the whole run is through. After a failure or timeout part of a
 * message may have passed, so the stream no longer stands at the start of a frame.
 */
#include "foundation/SocketMessages.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>

namespace sv {

namespace {

// The steady clock keeps a deadline right when the system time is changed.
long long NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Sends the parts as one message where the socket takes it whole (one wake-up of the peer).
bool WriteParts(int fd, iovec* parts, std::size_t count) {
    while (count > 0) {
        msghdr message{};
        message.msg_iov = parts;
        message.msg_iovlen = count;
        // MSG_NOSIGNAL makes a vanished peer an error return instead of a SIGPIPE, which would end
        // the process.
        ssize_t n = ::sendmsg(fd, &message, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        // If 6 bytes of parts of 4 and 10 are taken, the first part is dropped and the second goes
        // on from its byte 2 with 8 left. An empty part is dropped here too.
        while (count > 0 && static_cast<std::size_t>(n) >= parts->iov_len) {
            n -= static_cast<ssize_t>(parts->iov_len);
            ++parts;
            --count;
        }
        if (count > 0) {
            parts->iov_base = static_cast<char*>(parts->iov_base) + n;
            parts->iov_len -= static_cast<std::size_t>(n);
        }
    }
    return true;
}

// Reads exactly size bytes, waiting for what has not come until the deadline (negative: none).
// Bytes that are there are read whatever the deadline says (this thread may look only after it).
FrameResult ReadAll(int fd, char* data, std::size_t size, long long deadline) {
    while (size > 0) {
        int wait = -1;
        // Past the deadline the wait is 0, and poll still reports bytes that have arrived.
        if (deadline >= 0) wait = static_cast<int>(std::max(0LL, deadline - NowMs()));
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, wait);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return FrameResult::Closed;
        if (ready == 0) return FrameResult::TimedOut;
        const ssize_t n = ::recv(fd, data, size, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return FrameResult::Closed;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return FrameResult::Ok;
}

}  // namespace

bool WriteAll(int fd, const void* data, std::size_t size) {
    iovec part{const_cast<void*>(data), size};
    return WriteParts(fd, &part, 1);
}

bool ReadExactly(int fd, void* data, std::size_t size) {
    return ReadAll(fd, static_cast<char*>(data), size, -1) == FrameResult::Ok;
}

bool WriteFrame(int fd, const std::string& text) {
    auto size = static_cast<std::uint32_t>(text.size());
    iovec parts[2] = {{&size, sizeof size}, {const_cast<char*>(text.data()), text.size()}};
    return WriteParts(fd, parts, 2);
}

FrameResult ReadFrame(int fd, std::string& text, int timeoutMs, std::size_t maxBytes) {
    // One deadline covers the length and the text together.
    const long long deadline = timeoutMs < 0 ? -1 : NowMs() + timeoutMs;
    std::uint32_t size = 0;
    FrameResult r = ReadAll(fd, reinterpret_cast<char*>(&size), sizeof size, deadline);
    if (r != FrameResult::Ok) return r;
    // Checked before the text is given its size, so a wrong length cannot claim the memory.
    if (size > std::min(maxBytes, kMaxFrameBytes)) return FrameResult::Closed;
    text.assign(size, '\0');
    return ReadAll(fd, text.data(), size, deadline);
}

}  // namespace sv

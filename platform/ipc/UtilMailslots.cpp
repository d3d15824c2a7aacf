/*
 * Creates, reads and writes one-way message boxes on Unix datagram sockets. MailslotCreate binds
 * the socket and turns on credential passing, which MailslotRead relies on to judge each message's
 * sender. A writer needs no handle: MailslotWrite opens a short-lived socket per message and finds
 * the box by the path made from its name.
 */
#include "platform/ipc/UtilMailslots.h"

#include "platform/ipc/UnixSocket.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace sv::ipc {

namespace {

bool IsLocalServer(const std::string& server) { return server.empty() || server == "."; }

// Adding MSG_DONTWAIT to each call keeps a read from blocking, whatever mode the handle is in; an
// interrupting signal only repeats the call.
ssize_t Receive(int fd, msghdr& msg, int flags) {
    ssize_t n;
    do {
        n = ::recvmsg(fd, &msg, flags | MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    return n;
}

}  // namespace

int MailslotCreate(const std::string& name, std::string* error) {
    std::string why;
    const auto fail = [&](const std::string& reason) {
        if (error != nullptr) *error = reason;
        return 0;
    };
    if (!IsPlainSocketName(name)) return fail("Invalid mailslot name: " + name);
    const int fd = BindUnixSocket(SOCK_DGRAM, MailslotPath(name), &why);
    if (fd < 0) return fail(why);
    // Every message then carries its sender's credentials, as the kernel knows them.
    const int on = 1;
    if (::setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0) {
        why = std::string("Cannot read the senders of ") + MailslotPath(name) + ": " + std::strerror(errno);
        CloseBoundSocket(fd);
        return fail(why);
    }
    if (error != nullptr) error->clear();
    return fd;
}

std::string MailslotRead(int handle, const PeerCheck& check) {
    if (handle <= 0) return {};
    msghdr peek{};
    // With no buffer given, MSG_TRUNC returns the message's real length and MSG_PEEK leaves it
    // queued for the second receive.
    const ssize_t length = Receive(handle, peek, MSG_PEEK | MSG_TRUNC);
    if (length < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK) return kMailslotEmpty;
        if (errno == EBADF || errno == ENOTSOCK) return {};
        return kMailslotReadFailed;
    }

    // One character more than the message, so the text always ends with a NUL.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    iovec iov{text.data(), static_cast<std::size_t>(length)};
    // Room for one credentials record; further control data, such as passed descriptors, sets
    // MSG_CTRUNC and the message is refused.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    // This receive takes the message off the queue, so one refused below is gone as well.
    if (Receive(handle, msg, 0) != length || (msg.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0)
        return kMailslotReadFailed;

    // Stays false when no credentials arrive, so a message without a known sender is refused.
    bool admitted = false;
    for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c != nullptr; c = CMSG_NXTHDR(&msg, c)) {
        if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_CREDENTIALS) continue;
        ucred cred{};
        std::memcpy(&cred, CMSG_DATA(c), sizeof cred);
        admitted = check(PeerCredentials{cred.pid, cred.uid, cred.gid});
    }
    return admitted ? text : std::string(kMailslotReadFailed);
}

bool MailslotWrite(const std::string& server, const std::string& name, const std::string& text) {
    if (!IsLocalServer(server) || !IsPlainSocketName(name)) return false;
    const std::string path = MailslotPath(name);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The path must leave room for a final NUL, which the zeroed addr supplies.
    if (path.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size());

    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const std::string message = text + '\0';
    ssize_t n;
    do {
        // When the receiver's queue is full this fails at once instead of waiting, and the message
        // is not sent.
        n = ::sendto(fd, message.data(), message.size(), MSG_NOSIGNAL | MSG_DONTWAIT,
                     reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    } while (n < 0 && errno == EINTR);
    ::close(fd);
    return n == static_cast<ssize_t>(message.size());
}

void MailslotClose(int handle) {
    if (handle > 0) CloseBoundSocket(handle);
}

}  // namespace sv::ipc

/*
 * Sends and receives whole messages over one connected socket, held in handle_. The handle comes
 * from CreatePipeFile or SetHandle, and ClosePipe, also run by the destructor, gives it up.
 * Reading and waiting both rest on PeekLength, which sizes a message before it is taken.
 */
#include "platform/ipc/clsNamedPipeMsgClient.h"

#include "platform/ipc/SocketFolder.h"
#include "platform/ipc/UnixSocket.h"

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sv::ipc {

namespace {

// The length of the next message without taking it; -1 when none is waiting, 0 at the end.
ssize_t PeekLength(int fd) {
    ssize_t n;
    do {
        n = ::recv(fd, nullptr, 0, MSG_PEEK | MSG_TRUNC | MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    return n;
}

}  // namespace

clsNamedPipeMsgClient::~clsNamedPipeMsgClient() { ClosePipe(); }

bool clsNamedPipeMsgClient::CreatePipeFile(const std::string& pipeName) {
    ClosePipe();
    if (!IsPlainSocketName(pipeName)) return false;
    handle_ = ConnectUnixSocket(SOCK_SEQPACKET, StatusPipePath(pipeName));
    return handle_ >= 0;
}

bool clsNamedPipeMsgClient::WriteMessage(const std::string& text) {
    // An empty text is refused because a zero-length message would look like the end of the
    // connection to the reader.
    if (handle_ < 0 || text.empty()) return false;
    ssize_t n;
    do {
        n = ::send(handle_, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    return n == static_cast<ssize_t>(text.size());
}

std::string clsNamedPipeMsgClient::ReadMessage() {
    if (handle_ < 0) return {};
    const ssize_t length = PeekLength(handle_);
    if (length <= 0) return {};
    std::string message(static_cast<std::size_t>(length), '\0');
    ssize_t n;
    do {
        n = ::recv(handle_, message.data(), message.size(), MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) return {};
    message.resize(static_cast<std::size_t>(n));
    return message;
}

bool clsNamedPipeMsgClient::IsNewMessage() { return handle_ >= 0 && PeekLength(handle_) > 0; }

bool clsNamedPipeMsgClient::WaitForMessage(int milliseconds) {
    if (handle_ < 0) return false;
    if (IsNewMessage()) return true;
    // The poll result is ignored because the wake may come from the other end leaving; only a
    // second peek proves a message.
    PollSocket(handle_, POLLIN, milliseconds);
    return IsNewMessage();
}

bool clsNamedPipeMsgClient::IsPeerGone() {
    if (handle_ < 0) return true;
    // poll reports these three conditions without being asked. Messages may still be queued when
    // the peer is gone.
    return (PollSocket(handle_, POLLIN, 0) & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

void clsNamedPipeMsgClient::ClosePipe() {
    if (handle_ >= 0) ::close(handle_);
    handle_ = -1;
}

}  // namespace sv::ipc

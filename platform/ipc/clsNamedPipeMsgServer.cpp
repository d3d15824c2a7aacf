/*
 * Listens on a named socket and serves one client at a time through client_. IsConnected drives
 * it: it drops a client that has left and lets AcceptWaiting try the queue, so a caller must keep
 * calling it to take clients on, and then writes through Client().
 */
#include "platform/ipc/clsNamedPipeMsgServer.h"

#include "platform/ipc/UnixSocket.h"

#include <sys/socket.h>
#include <unistd.h>

namespace sv::ipc {

namespace {
// Room for a status document with a long exceptions message (the system may give less).
constexpr int kSendBuffer = 1 << 20;
}  // namespace

clsNamedPipeMsgServer::clsNamedPipeMsgServer() : check_(SameUserOnly) {}

clsNamedPipeMsgServer::~clsNamedPipeMsgServer() { ClosePipe(); }

int clsNamedPipeMsgServer::CreateNamedPipeMsg(const std::string& pipeName) {
    // A bad name raises here, before ClosePipe, so a pipe already open survives it.
    CheckSocketName(pipeName, "status pipe");
    ClosePipe();
    path_ = StatusPipePath(pipeName);
    handle_ = BindUnixSocket(SOCK_SEQPACKET, path_, &lastError_);
    if (handle_ >= 0) name_ = pipeName;
    return handle_;
}

bool clsNamedPipeMsgServer::IsConnected() {
    if (handle_ < 0) return false;
    if (client_.Handle() >= 0) {
        if (!client_.IsPeerGone()) return true;
        client_.ClosePipe();
    }
    return AcceptWaiting();
}

bool clsNamedPipeMsgServer::AcceptWaiting() {
    for (;;) {
        const int fd = ::accept4(handle_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return false;
        PeerCredentials peer;
        // client_ owns the descriptor from here, so ClosePipe below closes a refused one. Its old
        // handle must already be -1, as SetHandle closes nothing.
        client_.SetHandle(fd);
        if (ReadPeerCredentials(fd, peer) && check_(peer) && !client_.IsPeerGone()) {
            ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &kSendBuffer, sizeof kSendBuffer);
            return true;
        }
        client_.ClosePipe();
    }
}

void clsNamedPipeMsgServer::ClosePipe() {
    client_.ClosePipe();
    if (handle_ >= 0) CloseBoundSocket(handle_);
    handle_ = -1;
    name_.clear();
}

// An empty check falls back to SameUserOnly; a client already taken on is not checked again.
void clsNamedPipeMsgServer::SetPeerCheck(PeerCheck check) { check_ = check ? std::move(check) : SameUserOnly; }

}  // namespace sv::ipc

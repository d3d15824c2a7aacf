// The server of the status pipe: a SOCK_SEQPACKET socket "pipe/<name>" in the socket folder
// (mode 0600 in a folder only the user can enter). One client at a time is served; it is
// taken on by IsConnected without waiting, checked to run as our own user, and written to
// through Client(). When it leaves, the next waiting client is taken on. A socket file left
// by a dead process is replaced; one a live server listens on is left alone.
//
// Threads: one object is used by one thread at a time.
#pragma once

#include "platform/ipc/SocketFolder.h"
#include "platform/ipc/clsNamedPipeMsgClient.h"

#include <string>

namespace sv::ipc {

class clsNamedPipeMsgServer {
public:
    clsNamedPipeMsgServer();
    ~clsNamedPipeMsgServer();
    clsNamedPipeMsgServer(const clsNamedPipeMsgServer&) = delete;
    clsNamedPipeMsgServer& operator=(const clsNamedPipeMsgServer&) = delete;

    // The listening socket; -1 when no pipe is open.
    int Handle() const { return handle_; }
    // The end of the client being served (its handle is -1 while none is).
    clsNamedPipeMsgClient& Client() { return client_; }
    // The name of the open pipe; "" when none.
    const std::string& PipeName() const { return name_; }
    // Why the last CreateNamedPipeMsg failed; "" after a success.
    const std::string& LastError() const { return lastError_; }

    // Closes an open pipe, then creates the pipe of that name and listens. Returns the handle,
    // or -1 when it cannot be made (LastError says why). A name that is not one plain name
    // raises error 5 (see CheckSocketName).
    int CreateNamedPipeMsg(const std::string& pipeName);

    // True while a client is connected. Takes on a waiting client (refusing one that fails the
    // peer check), and drops a client that has left, taking on the next one waiting. False
    // with no pipe open.
    bool IsConnected();

    // Closes the client and the pipe and removes the socket file.
    void ClosePipe();

    // Replaces the peer check (SameUserOnly by default).
    void SetPeerCheck(PeerCheck check);

private:
    bool AcceptWaiting();

    int handle_ = -1;
    std::string name_;
    std::string path_;
    std::string lastError_;
    clsNamedPipeMsgClient client_;
    PeerCheck check_;
};

}  // namespace sv::ipc

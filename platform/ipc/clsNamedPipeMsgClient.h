// One end of the status pipe (a Unix SOCK_SEQPACKET socket, so each write is one whole
// message): the server writes status through the end it accepted; a monitoring program opens
// the pipe by name with CreatePipeFile and reads whole messages. Nothing waits unless asked to.
//
// Threads: one object is used by one thread at a time.
#pragma once

#include <string>

namespace sv::ipc {

class clsNamedPipeMsgClient {
public:
    clsNamedPipeMsgClient() = default;
    ~clsNamedPipeMsgClient();
    clsNamedPipeMsgClient(const clsNamedPipeMsgClient&) = delete;
    clsNamedPipeMsgClient& operator=(const clsNamedPipeMsgClient&) = delete;

    // The socket; -1 when closed. Setting a handle closes nothing: the object takes it over.
    int Handle() const { return handle_; }
    void SetHandle(int handle) { handle_ = handle; }

    // Closes its own end, then connects to the status pipe of that name (a plain name, see
    // StatusPipePath); true when connected. A bad name or no server gives false.
    bool CreatePipeFile(const std::string& pipeName);

    // Sends the text as one message; true when it was taken whole at once. False with no
    // handle, for an empty text, or when the other end is gone or its buffer is full (the
    // message is then lost).
    bool WriteMessage(const std::string& text);

    // The next whole message, "" when there is none (or no handle); never waits.
    std::string ReadMessage();

    // True when a message is waiting.
    bool IsNewMessage();

    // Waits up to the given milliseconds for a message (or the other end leaving); true when
    // a message is waiting.
    bool WaitForMessage(int milliseconds);

    // True when the other end has closed (or no handle is open).
    bool IsPeerGone();

    // Closes an open handle; the handle becomes -1.
    void ClosePipe();

private:
    int handle_ = -1;
};

}  // namespace sv::ipc

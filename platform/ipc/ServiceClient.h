// The other side of the program's channels, as a service manager uses them: sends command
// texts to the program's ".in" mailslot and reads the status messages of its status pipe.
//
// Threads: one object is used by one thread at a time.
#pragma once

#include "platform/ipc/clsNamedPipeMsgClient.h"

#include <string>
#include <sys/types.h>

namespace sv::ipc {

class ServiceClient {
public:
    // A client of the program running as process pid.
    explicit ServiceClient(pid_t pid) : pid_(pid) {}

    // Sends the text to the mailslot "<pid>.in"; true when sent.
    bool SendCommand(const std::string& text) const;

    // Opens the status pipe of that name; true when connected.
    bool OpenStatus(const std::string& pipeName) { return pipe_.CreatePipeFile(pipeName); }

    // The next status message, waiting up to the given milliseconds; "" when none came.
    std::string ReadStatus(int waitMilliseconds = 0);

    // Closes the status pipe.
    void CloseStatus() { pipe_.ClosePipe(); }

    clsNamedPipeMsgClient& Pipe() { return pipe_; }

private:
    pid_t pid_;
    clsNamedPipeMsgClient pipe_;
};

}  // namespace sv::ipc

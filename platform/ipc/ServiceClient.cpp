/*
 * Sends commands to the mailslot named after the process number, and reads status from the pipe
 * opened by OpenStatus.
 */
#include "platform/ipc/ServiceClient.h"

#include "platform/ipc/UtilMailslots.h"

namespace sv::ipc {

bool ServiceClient::SendCommand(const std::string& text) const {
    return MailslotWrite(".", std::to_string(pid_) + ".in", text);
}

std::string ServiceClient::ReadStatus(int waitMilliseconds) {
    // The wait's outcome is not needed: the read follows either way.
    if (waitMilliseconds > 0) pipe_.WaitForMessage(waitMilliseconds);
    return pipe_.ReadMessage();
}

}  // namespace sv::ipc

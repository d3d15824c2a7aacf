/*
 * Sends each message through one process-wide handler, or to standard error when none is
 * installed. ShowMessage and AskYesNo only fill a request and pass it to ShowMessageBox, so the
 * handler choice is made in one place.
 */
#include "foundation/MessageBox.h"

#include "foundation/UtilStrings.h"

#include <iostream>

namespace sv {

namespace {
// A static inside the function exists from the first call on, so even start-up code may install a
// handler.
MessageBoxHandler& handlerSlot() {
    static MessageBoxHandler handler;
    return handler;
}
}  // namespace

MsgAnswer ShowMessageBox(const MessageBoxRequest& request) {
    if (handlerSlot()) return handlerSlot()(request);
    // Standard error takes this system's line ends: stored texts (the command-line errors) break
    // their lines with CR LF.
    std::cerr << request.title << ": " << WithLfLineEnds(request.text) << std::endl;
    return request.defaultAnswer;
}

void ShowMessage(const std::string& text, const std::string& title) {
    MessageBoxRequest r;
    r.text = text;
    r.title = title;
    ShowMessageBox(r);
}

bool AskYesNo(const std::string& text) {
    MessageBoxRequest r;
    r.text = text;
    r.buttons = MsgButtons::YesNo;
    r.icon = MsgIcon::Question;
    // With no handler this answer comes back, so an unattended run takes the question as declined.
    r.defaultAnswer = MsgAnswer::No;
    return ShowMessageBox(r) == MsgAnswer::Yes;
}

bool HasMessageBoxHandler() { return static_cast<bool>(handlerSlot()); }

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
    auto previous = std::move(handlerSlot());
    handlerSlot() = std::move(handler);
    return previous;
}

}  // namespace sv

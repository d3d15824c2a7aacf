// Mailslots: one-way message boxes for service commands, as Unix datagram sockets named
// "<pid>.in" and "<pid>.out" in the socket folder (mode 0600 in a folder only the user can
// enter). Reads never wait. Messages from a process of another user are not delivered.
//
// Threads: any; a handle is read by one thread at a time.
#pragma once

#include "platform/ipc/SocketFolder.h"

#include <string>

namespace sv::ipc {

// What MailslotRead answers when there is no message text.
inline constexpr const char* kMailslotEmpty = "ZZZ1";       // no message is waiting
inline constexpr const char* kMailslotReadFailed = "ZZZ2";  // the waiting message could not be read

// Creates the mailslot of that name (a plain name, see IsPlainSocketName) and returns its
// handle (3 or above), or 0 when it cannot be made (a bad name, a live mailslot of that name,
// no access to the folder, a path longer than a socket's); *error (when given) then says why.
// A socket file left by a dead process is replaced.
int MailslotCreate(const std::string& name, std::string* error = nullptr);

// The next message, or a marker: "" for a bad handle; "ZZZ1" when no message is waiting;
// "ZZZ2" when the waiting message could not be read or came from a peer the check refuses
// (it is dropped); otherwise the message's bytes followed by one NUL character, so a message
// written by MailslotWrite (which ends in NUL) reads as its text and two NULs.
std::string MailslotRead(int handle, const PeerCheck& check = SameUserOnly);

// Sends the text followed by one NUL byte to the mailslot of that name on a server ("." or ""
// is this computer; no other server can be reached); true when it was sent.
bool MailslotWrite(const std::string& server, const std::string& name, const std::string& text);

// Closes the mailslot and removes its socket file; nothing for 0.
void MailslotClose(int handle);

}  // namespace sv::ipc

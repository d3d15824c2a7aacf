// The socket calls the pipe and the mailslots share: binding a socket file in a private folder
// (replacing one a dead process left), reading a peer's credentials, waiting for input.
//
// Threads: any.
#pragma once

#include "platform/ipc/SocketFolder.h"

#include <string>
#include <sys/types.h>

namespace sv::ipc {

// Makes a non-blocking socket of the type (SOCK_SEQPACKET listens; SOCK_DGRAM just binds) at
// the path, creating its folder (and the socket folder above it) privately, and gives the file
// mode 0600. A socket file nobody serves any more is replaced; a live one, or anything that is
// no socket, is left alone.
// Returns the socket (3 or above) or -1 with the reason in *error.
int BindUnixSocket(int type, const std::string& path, std::string* error);

// Connects a non-blocking socket of the type to the path; -1 when that fails.
int ConnectUnixSocket(int type, const std::string& path);

// Closes the socket and removes its file when the file is still the one the socket is bound to.
void CloseBoundSocket(int fd);

// The credentials of the connected peer; false when they cannot be read.
bool ReadPeerCredentials(int fd, PeerCredentials& peer);

// Waits up to the milliseconds (0: not at all) for the events; the events that occurred.
short PollSocket(int fd, short events, int milliseconds);

}  // namespace sv::ipc

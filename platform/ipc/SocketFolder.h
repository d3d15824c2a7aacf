// Where the program's sockets live and who may reach them: a folder only the user can enter
// ("$XDG_RUNTIME_DIR/sortivo/", or a private folder under the temporary folder when the
// variable is unset), socket names that are one plain name, and the peer check that admits
// processes of the same user only.
//
// Threads: any (nothing here keeps state; the folder is read from the environment each call).
#pragma once

#include <functional>
#include <string>
#include <sys/types.h>

namespace sv::ipc {

// The socket folder, ending with "/": "$XDG_RUNTIME_DIR/sortivo/", or
// "<temporary folder>/sortivo-<uid>/" when XDG_RUNTIME_DIR is unset or empty. Not created here.
std::string SocketFolder();

// Creates the folder (and its missing parents) when needed and makes sure it is a real folder
// (not a link) owned by this user that no one else may enter (mode 0700; a folder of ours with
// wider rights is narrowed). Raises error 70 "Permission denied" naming the folder when it
// belongs to another user or is no folder, and the file error when it cannot be made.
void EnsurePrivateFolder(const std::string& folder);

// True for one plain name: not empty, not "." or "..", no "/", "\" or NUL.
bool IsPlainSocketName(const std::string& name);
// Raises error 5 "Invalid <what> name '<name>': ..." unless IsPlainSocketName.
void CheckSocketName(const std::string& name, const std::string& what);

// The socket path of the status pipe of that name: SocketFolder() + "pipe/" + name.
std::string StatusPipePath(const std::string& name);
// The socket path of the mailslot of that name: SocketFolder() + name.
std::string MailslotPath(const std::string& name);

// The process at the other end of a socket, as the kernel reports it.
struct PeerCredentials {
    pid_t pid = 0;
    uid_t uid = 0;
    gid_t gid = 0;
};

// Decides whether a peer may talk to us. Servers take one, so tests can stand in for a
// second user.
using PeerCheck = std::function<bool(const PeerCredentials&)>;

// The default check: the peer runs as our own (effective) user.
bool SameUserOnly(const PeerCredentials& peer);

}  // namespace sv::ipc

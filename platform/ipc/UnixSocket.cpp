/*
 * Opens, binds, connects and closes the Unix sockets on which local channels run, reporting
 * failure to open one as -1. A server calls BindUnixSocket, which secures the folder before the
 * socket file appears in it, and ends with CloseBoundSocket, which removes that file again. A
 * client needs only ConnectUnixSocket. The sockets are all non-blocking, so waiting is done
 * through PollSocket.
 */
#include "platform/ipc/UnixSocket.h"

#include "foundation/SvError.h"
#include "foundation/UtilFileSystem.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace sv::ipc {

namespace {

// The path must be shorter than sun_path so that a zero byte from the memset still ends it. An
// empty path is refused because a leading zero byte would name an abstract socket instead of a
// file.
bool FillAddress(const std::string& path, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size());
    return true;
}

// Handles 0 to 2 are the standard streams' places; the mailslots take 0 to mean "none".
int AboveStandardStreams(int fd) {
    // A failed handle passes straight through, leaving errno as socket() set it.
    if (fd < 0 || fd > 2) return fd;
    // Takes the lowest free handle from 3 up and sets close-on-exec again, which a plain dup would
    // drop.
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    ::close(fd);
    return moved;
}

int NewSocket(int type) {
    return AboveStandardStreams(::socket(AF_UNIX, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
}

std::string Describe(const std::string& what, const std::string& path, int errnum) {
    return what + " " + path + ": " + std::strerror(errnum);
}

// True when the socket file at the path has nobody behind it any more.
bool IsStaleSocket(int type, const std::string& path) {
    struct stat st {};
    // Anything but a socket is never stale, so BindUnixSocket cannot delete an ordinary file that
    // happens to have this name.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return false;
    const int probe = NewSocket(type);
    if (probe < 0) return false;
    sockaddr_un addr{};
    FillAddress(path, addr);
    // Only a refused connection proves that nobody is there. A busy server with a full queue
    // answers with another error and so counts as alive.
    const bool refused = ::connect(probe, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 &&
                         errno == ECONNREFUSED;
    ::close(probe);
    return refused;
}

}  // namespace

int BindUnixSocket(int type, const std::string& path, std::string* error) {
    auto fail = [&](const std::string& reason) {
        if (error != nullptr) *error = reason;
        return -1;
    };
    sockaddr_un addr{};
    if (!FillAddress(path, addr)) {
        return fail("Socket path too long (a socket's path holds at most " + std::to_string(sizeof addr.sun_path - 1) +
                    " bytes, this one " + std::to_string(path.size()) + "): " + path);
    }
    try {
        // The socket folder and, for the pipe, its own folder below it: each only ours.
        const std::string root = SocketFolder();
        // The root is secured first, since making "pipe/" alone would create a missing root as a
        // mere parent, without the ownership and mode checks.
        if (path.rfind(root, 0) == 0) EnsurePrivateFolder(root);
        EnsurePrivateFolder(GetParentFolderName(path));
    } catch (const SvError& e) {
        return fail(e.description());
    }
    const int fd = NewSocket(type);
    if (fd < 0) return fail(Describe("Cannot make a socket for", path, errno));

    auto bindIt = [&] { return ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0; };
    bool bound = bindIt();
    // Binding never replaces an existing file, even one left by a program that crashed. The tests
    // run in this order so that the file is removed only once found stale, and binding is then
    // tried just once more.
    if (!bound && errno == EADDRINUSE && IsStaleSocket(type, path) && ::unlink(path.c_str()) == 0) bound = bindIt();
    if (!bound) {
        // Saved at once, because close may change errno.
        const int errnum = errno;
        ::close(fd);
        if (errnum == EADDRINUSE) return fail("In use by a running program, or not a socket: " + path);
        return fail(Describe("Cannot bind", path, errnum));
    }
    // The folder admits only us already; the file says so too.
    if (::chmod(path.c_str(), 0600) != 0 || (type == SOCK_SEQPACKET && ::listen(fd, 16) != 0)) {
        const int errnum = errno;
        // The socket file exists by now, and a plain close would leave it behind.
        CloseBoundSocket(fd);
        return fail(Describe("Cannot serve", path, errnum));
    }
    if (error != nullptr) error->clear();
    return fd;
}

// Gives -1 for a path that is too long as well as for a server that is not there; the handle is
// closed on failure, so the caller has nothing to clean up.
int ConnectUnixSocket(int type, const std::string& path) {
    sockaddr_un addr{};
    if (!FillAddress(path, addr)) return -1;
    const int fd = NewSocket(type);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Asks the kernel which path the socket was bound to, so callers need not keep it. This has to
// happen before the close, while the handle is still valid.
void CloseBoundSocket(int fd) {
    if (fd < 0) return;
    sockaddr_un addr{};
    socklen_t len = sizeof addr;
    std::string path;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0 && addr.sun_family == AF_UNIX &&
        len > offsetof(sockaddr_un, sun_path) && addr.sun_path[0] != '\0')
        path.assign(addr.sun_path, ::strnlen(addr.sun_path, sizeof addr.sun_path));
    ::close(fd);
    struct stat st {};
    // The path is looked at afresh, so that something other than a socket now standing there is
    // left alone.
    if (!path.empty() && ::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) ::unlink(path.c_str());
}

bool ReadPeerCredentials(int fd, PeerCredentials& peer) {
    ucred cred{};
    socklen_t len = sizeof cred;
    // The kernel recorded these values when the connection was set up, so the peer cannot choose
    // them. On failure peer stays unchanged.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred) return false;
    peer.pid = cred.pid;
    peer.uid = cred.uid;
    peer.gid = cred.gid;
    return true;
}

// Returns 0 for a timeout and for an error alike. A signal restarts the wait with the full time.
short PollSocket(int fd, short events, int milliseconds) {
    pollfd p{fd, events, 0};
    int n;
    do {
        n = ::poll(&p, 1, milliseconds);
    } while (n < 0 && errno == EINTR);
    // poll may also report POLLHUP or POLLERR unasked, so a nonzero result need not contain the
    // requested events.
    return n > 0 ? p.revents : 0;
}

}  // namespace sv::ipc

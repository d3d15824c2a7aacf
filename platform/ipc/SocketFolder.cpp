/*
 * Works out where the sockets live and guards who may reach them. The path functions only join
 * text: they neither create the folder nor check the name. So a name has to pass CheckSocketName
 * before it goes into a path, and EnsurePrivateFolder has to run before a socket is bound there.
 */
#include "platform/ipc/SocketFolder.h"

#include "foundation/KnownFolders.h"
#include "foundation/SvError.h"
#include "foundation/UtilFileSystem.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace sv::ipc {

namespace {
constexpr const char* kSource = "SocketFolder";
}

std::string SocketFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && *runtime != '\0') return AddBackslash(runtime) + "sortivo/";
    // The temporary folder may be shared, so the user number keeps the folders of different users
    // apart.
    return TempFolder() + "sortivo-" + std::to_string(::geteuid()) + "/";
}

void EnsurePrivateFolder(const std::string& folder) {
    // Trailing slashes must go, because lstat on "x/" would follow a link x to its target and hide
    // the link.
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const std::string parent = GetParentFolderName(path);
    if (!parent.empty() && !IsExistingFolder(parent)) CreateFolderPath(parent, false);

    // An existing folder is no error here; the checks below decide whether it will do.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) RaiseFileError(kSource, errno, path);
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) RaiseFileError(kSource, errno, path);
    // A link, a file or someone else's folder in our place: never use it.
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) RaiseFileError(kSource, EACCES, path);
    // Any right for group or others counts: 0755 & 077 is 055, so such a folder is narrowed to
    // 0700.
    if ((st.st_mode & 077) != 0 && ::chmod(path.c_str(), 0700) != 0) RaiseFileError(kSource, errno, path);
}

bool IsPlainSocketName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    // The explicit length 3 keeps the NUL in the set; without it the literal would end before that
    // character.
    return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

void CheckSocketName(const std::string& name, const std::string& what) {
    if (IsPlainSocketName(name)) return;
    RaiseError(err::kInvalidCall, kSource,
               "Invalid " + what + " name '" + name + "': a name must be one plain name, without \"/\" or \"\\\", "
               "and not \".\" or \"..\"");
}

std::string StatusPipePath(const std::string& name) { return SocketFolder() + "pipe/" + name; }

std::string MailslotPath(const std::string& name) { return SocketFolder() + name; }

bool SameUserOnly(const PeerCredentials& peer) { return peer.uid == ::geteuid(); }

}  // namespace sv::ipc

/*
 * Wraps the system's file calls for testing, creating, copying and deleting paths, and prepares
 * the open and save dialogs that an installed provider shows. Path tests go through StatPath.
 * Failed calls become numbered errors through FileErrorOf, which some functions let through and
 * others turn into a message, false or an empty string. The dialogs use the path helpers to choose
 * where to start. They share two process-wide slots: the provider, which stays until replaced, and
 * the owner window, which is used up by the next dialog.
 */
#include "foundation/UtilFileSystem.h"

#include "foundation/CHighPerfTimer.h"
#include "foundation/MessageBox.h"
#include "foundation/KnownFolders.h"
#include "foundation/SvError.h"
#include "foundation/UtilStrings.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace sv {

namespace {

// The root "/" survives, because the last remaining character is kept; "/a//" becomes "/a".
std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// A name that stands on disk is taken as it is ("\\" is a character of Linux file names); only in a
// path that names nothing is "\\" read as "/", as settings and templates written for Windows mean it.
// followLinks false: a symbolic link is taken for itself.
bool StatPath(const std::string& path, struct stat& st, bool followLinks = true) {
    // An empty path fails without setting errno, so a caller that reports errno has to allow for
    // it.
    if (path.empty()) return false;
    const auto statOf = followLinks ? &::stat : &::lstat;
    if (statOf(path.c_str(), &st) == 0) return true;
    // "docs\a.txt" is thus found as "docs/a.txt" when nothing bears the first name. After a
    // failure errno belongs to the last attempt.
    return path.find('\\') != std::string::npos && statOf(ToSlashPath(path).c_str(), &st) == 0;
}

// The program's error number and text of a file error, by errno value.
std::pair<std::int32_t, std::string> FileErrorOf(int errnum) {
    // Several causes share a number: a read-only file system is 70 like a refused permission, so
    // code that goes by the number treats both alike and the text tells them apart.
    switch (errnum) {
    case ENOENT: return {53, "File not found"};
    case ENOTDIR: return {76, "Path not found"};
    case EACCES:
    case EPERM: return {70, "Permission denied"};
    case EROFS: return {70, "Read-only file system"};
    case EEXIST: return {58, "File already exists"};
    case ENOSPC:
    case EDQUOT: return {61, "Disk full"};
    case EMFILE:
    case ENFILE: return {67, "Too many files"};
    default: return {75, std::string("Path/File access error (") + std::strerror(errnum) + ")"};
    }
}

// Why mkdir failed, in words a user can act on.
std::string FolderCreationReason(int errnum) {
    switch (errnum) {
    case EEXIST:
    case ENOTDIR: return "a file of that name is in the way";
    case ENOENT:  // the folder above exists, yet refuses a new entry (/proc)
    case EPERM: return "the file system does not allow new folders there";
    case EACCES: return "permission denied";
    case EROFS: return "read-only file system";
    case ENOSPC:
    case EDQUOT: return "disk full";
    case ENAMETOOLONG: return "the name is too long";
    default: {
        std::string text = std::strerror(errnum);
        // The reason follows a colon in the message, hence the small first letter. The cast is
        // needed because tolower is undefined for negative char values.
        if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
        return text;
    }
    }
}

// Deletes a file the way the program always has: a read-only file stays and is an error.
void DeleteFileOrRaise(const std::string& source, const std::string& path) {
    // Removing a file needs permission on its folder, not on the file, so unlink alone would
    // delete a read-only file without complaint.
    if (IsReadOnlyFile(path)) RaiseFileError(source, EACCES, path);
    if (::unlink(ToSlashPath(path).c_str()) != 0) RaiseFileError(source, errno, path);
}

}  // namespace

// ---- Paths and folders ----

std::string ToSlashPath(const std::string& path) {
    std::string s = path;
    for (char& c : s) {
        if (c == '\\') c = '/';
    }
    return s;
}

std::string AddBackslash(const std::string& path) {
    // An empty path stays empty; with a slash added it would name the root folder. A closing "\"
    // counts as a separator and is kept.
    if (path.empty() || path.back() == '/' || path.back() == '\\') return path;
    return path + '/';
}

// Makes the folders from the top down. The slash added at the end lets the loop reach the last one
// as well: "/a/b" is tried as "/", "/a/" and "/a/b/". An empty path makes nothing and counts as
// success. With show a failure is displayed and gives false, without it the error goes to the
// caller.
bool CreateFolderPath(const std::string& path, bool show) {
    const std::string p = AddBackslash(ToSlashPath(path));
    try {
        for (std::size_t pos = p.find('/'); pos != std::string::npos; pos = p.find('/', pos + 1)) {
            const std::string prefix = p.substr(0, pos + 1);
            if (IsExistingFolder(prefix)) continue;
            if (::mkdir(prefix.c_str(), 0777) != 0) {
                // Saved at once, because the IsExistingFolder call below may overwrite errno.
                const int e = errno;
                if (e == EEXIST && IsExistingFolder(prefix)) continue;  // made meanwhile by another process
                RaiseError(FileErrorOf(e).first, "CreateFolderPath",
                           "Cannot create folder " + prefix + ": " + FolderCreationReason(e));
            }
        }
    } catch (...) {
        if (!show) throw;
        ShowMessage("Error :" + CurrentErrorAsSvError("CreateFolderPath").description());
        return false;
    }
    return true;
}

// "/a/b/" gives "/a" and "/a" gives "/", while "/" and a bare name such as "a" give an empty
// string.
std::string GetParentFolderName(const std::string& path) {
    const std::string p = WithoutTrailingSlash(ToSlashPath(path));
    const std::size_t pos = p.rfind('/');
    if (pos == std::string::npos || p == "/") return "";
    if (pos == 0) return "/";
    // The cut can leave a slash where the path had two: "a//b" is cut to "a/" and then becomes
    // "a".
    return WithoutTrailingSlash(p.substr(0, pos));
}

// Climbs one level at a time until a folder exists. An absolute path ends at "/" at the latest; a
// relative one of which no part exists gives an empty string.
std::string NearestExistingFolder(const std::string& path) {
    std::string p = ToSlashPath(path);
    while (!p.empty()) {
        if (IsExistingFolder(p)) return p;
        const std::string parent = GetParentFolderName(p);
        if (parent == p) break;
        p = parent;
    }
    return "";
}

bool IsExistingFile(const std::string& path) {
    struct stat st {};
    // Whatever is no folder counts as a file, devices and FIFOs included. Links are followed, so
    // one that leads nowhere does not exist.
    return StatPath(path, st) && !S_ISDIR(st.st_mode);
}

bool IsExistingFolder(const std::string& path) {
    struct stat st {};
    return StatPath(path, st) && S_ISDIR(st.st_mode);
}

bool IsPlainFile(const std::string& path) {
    struct stat st {};
    // The link itself is judged here, so a symbolic link to a regular file gives false.
    return StatPath(path, st, false) && S_ISREG(st.st_mode);
}

std::string FileOpenError(const std::string& path) {
    // O_NONBLOCK returns at once even for a FIFO that nobody writes to. The path is used exactly
    // as given, and a folder that may be read opens without error.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::error_code(errno, std::generic_category()).message();
    ::close(fd);
    return "";
}

bool IsReadOnlyFile(const std::string& path) {
    struct stat st {};
    // Looks at the owner's write bit alone, not at whether this user could write. A missing file
    // and a folder both give false.
    return StatPath(path, st) && !S_ISDIR(st.st_mode) && (st.st_mode & S_IWUSR) == 0;
}

std::string GetSpecialFolder(int csidl) {
    switch (csidl) {
    case kCsidlPersonal:
        return WithoutTrailingSlash(DocumentsFolder());
    case kCsidlAppData:
    case kCsidlLocalAppData:
    case kCsidlCommonAppData: {
        // The program's own data folder lies two levels below the data folder.
        const std::string own = CommonAppDataFolder();
        return GetParentFolderName(GetParentFolderName(own));
    }
    default:
        return "";
    }
}

std::string GetMyDocumentsFolder() { return GetSpecialFolder(kCsidlPersonal); }

std::string GetTempFolder() { return AddBackslash(TempFolder()); }

std::string GetComputerNameText() {
    char name[256] = {};
    // One byte less than the buffer is offered, so a name cut to fit still ends in a null.
    if (::gethostname(name, sizeof name - 1) != 0) return "";
    return name;
}

// ---- Files ----

bool DeleteFileIfExists(const std::string& path) {
    // Nothing to delete is success, and a folder also ends here, untouched. False is left for a
    // file that could not be removed, a read-only one for example.
    if (!IsExistingFile(path)) return true;
    try {
        DeleteFileOrRaise("DeleteFileIfExists", path);
    } catch (...) {
        return false;
    }
    return true;
}

bool CopyFile(const std::string& target, const std::string& source) {
    if (!IsExistingFile(source)) RaiseError(err::kGeneral, "CopyFile", "File to copy does not exists: " + source);
    // Deleting the target first would destroy the only copy when both name the same file.
    std::error_code same;
    // A target that does not exist yet compares as different, and its error code is ignored on
    // purpose.
    if (std::filesystem::equivalent(ToSlashPath(source), ToSlashPath(target), same)) return true;
    // Deleting first makes a read-only target an error, and a target that is a symbolic link is
    // replaced instead of being written through.
    if (IsExistingFile(target)) DeleteFileOrRaise("CopyFile", target);
    // Passing false lets a failure here reach the caller as an error. A bare file name has no
    // parent, and no folder is made.
    CreateFolderPath(GetParentFolderName(target), false);
    std::error_code ec;
    std::filesystem::copy_file(ToSlashPath(source), ToSlashPath(target),
                               std::filesystem::copy_options::overwrite_existing, ec);
    // On Linux the code of a failed file operation is an errno value, which is what RaiseFileError
    // takes.
    if (ec) RaiseFileError("CopyFile", ec.value(), target);
    return IsExistingFile(target);
}

std::int64_t GetFileSize(const std::string& path) {
    struct stat st {};
    if (!StatPath(path, st)) RaiseFileError("GetFileSize", path.empty() ? ENOENT : errno, path);
    // A folder has a size of its own on disk, but is reported as a file not found.
    if (S_ISDIR(st.st_mode)) RaiseFileError("GetFileSize", ENOENT, path);
    return static_cast<std::int64_t>(st.st_size);
}

std::string GetTempFileNameWithExt(const std::string& prefix, const std::string& extension) {
    auto plain = [](const std::string& s) {
        std::string out;
        for (char c : s) {
            // Without separators the prefix and extension cannot lead out of the temporary folder,
            // and a null would cut the name short. The prefix "a/bcd" gives "abc".
            if (c != '/' && c != '\\' && c != '\0') out += c;
        }
        return out;
    };
    // Of the prefix only the first three characters (not bytes: UTF-8 stays whole) are used.
    auto firstThree = [](const std::string& s) {
        std::size_t end = 0;
        // Each round takes a lead byte and the continuation bytes (10xxxxxx) after it. "äöüß" has
        // 8 bytes; three rounds stop at 6, after "äöü".
        for (int chars = 0; chars < 3 && end < s.size(); ++chars) {
            ++end;
            while (end < s.size() && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) ++end;
        }
        return s.substr(0, end);
    };
    const std::string folder = GetTempFolder();
    if (folder.empty()) return "";
    std::string suffix = ".";
    suffix += extension.empty() ? std::string("tmp") : plain(extension);
    // The prefix "report" and the extension "txt" give "repXXXXXX.txt" in the temporary folder.
    std::string name = folder + firstThree(plain(prefix)) + "XXXXXX" + suffix;
    // Replaces the six X in name itself and creates the file in one step, so no other process can
    // take the name in between. The suffix length, 4 for ".txt", tells where the X end. The empty
    // file stays, and removing it is up to the caller.
    const int fd = ::mkostemps(name.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
    if (fd < 0) return "";
    ::close(fd);
    return name;
}

void RaiseFileError(const std::string& source, int errnum, const std::string& path) {
    const auto [number, text] = FileErrorOf(errnum);
    RaiseError(number, source, text + ": " + path);
}

// ---- Open and save dialogs ----

namespace {

FileDialogProvider& ProviderSlot() {
    static FileDialogProvider provider;
    return provider;
}

QWidget* TakeDialogOwner() {
    QWidget* owner = gDialogOwner();
    // Emptied on taking, so a later dialog does not inherit a window that may be gone by then.
    gDialogOwner() = nullptr;
    return owner;
}

std::string DialogFilter(const std::string& filter) {
    std::string f = filter.empty() ? std::string("All Files (*.*)|*.*|") : filter;
    // A leading "!" is not passed on: "!Text|*.txt|" becomes "Text|*.txt|".
    if (!f.empty() && f.front() == '!') f.erase(0, 1);
    return f;
}

// Splits a proposed path into the folder to start in and the name proposed there.
void ProposePath(FileDialogRequest& r, const std::string& path) {
    const std::size_t pos = path.rfind('/');
    if (pos == std::string::npos) {
        r.folder.clear();
        r.fileName = path;
        return;
    }
    // The root keeps its slash: "/a.txt" gives the folder "/" and the name "a.txt", where cutting
    // at 0 would leave no folder.
    r.folder = path.substr(0, pos == 0 ? 1 : pos);
    r.fileName = path.substr(pos + 1);
}

// The open dialog starts in the initial folder, proposes the initial file when its folder
// exists, and otherwise starts in the nearest existing folder or the documents folder.
void SetOpenStart(FileDialogRequest& r, const std::string& initial) {
    const std::string p = ToSlashPath(initial);
    if (IsExistingFolder(p)) {
        r.folder = p;
        r.fileName.clear();
        return;
    }
    // A bare name such as "x.txt" has no parent folder and fails this test, so it ends in the
    // documents folder with no name proposed.
    if (IsExistingFolder(GetParentFolderName(p))) {
        // Reduces doubled slashes, so "/a//b.txt" is proposed as folder "/a" and name "b.txt".
        std::string single;
        for (std::size_t i = 0; i < p.size(); ++i) {
            single += p[i];
            if (p[i] == '/' && i + 1 < p.size() && p[i + 1] == '/') ++i;
        }
        ProposePath(r, single);
        return;
    }
    r.folder = NearestExistingFolder(p);
    if (r.folder.empty()) r.folder = GetMyDocumentsFolder();
    r.fileName.clear();
}

std::vector<std::string> RunProvider(const FileDialogRequest& r) {
    const FileDialogProvider& provider = ProviderSlot();
    // With no provider installed the dialogs behave as if the user had cancelled.
    if (!provider) return {};
    return provider(r);
}

// Must be called from a catch block, as it rethrows to learn the error. The empty result looks
// like a cancelled dialog to the caller; with show the user sees the reason.
std::string DialogFailed(bool show) {
    const SvError e = CurrentErrorAsSvError("FileDialog");
    if (show) ShowMessage(e.description());
    return "";
}

}  // namespace

std::vector<std::string> RunFileDialogProvider(const FileDialogRequest& request) { return RunProvider(request); }

void SetOpenDialogStart(FileDialogRequest& request, const std::string& initial) { SetOpenStart(request, initial); }

// Gives the slot itself, so a caller sets the owner by assigning to the result just before opening
// a dialog.
QWidget*& gDialogOwner() {
    static QWidget* owner = nullptr;
    return owner;
}

// Hands back the provider that was in place, so a caller can install its own for a time and then
// restore it.
FileDialogProvider SetFileDialogProvider(FileDialogProvider provider) {
    FileDialogProvider previous = std::move(ProviderSlot());
    ProviderSlot() = std::move(provider);
    return previous;
}

// An empty name ends the list. One file is returned bare, while several are each quoted and
// followed by a space, the last one too.
std::string FormatChosenFiles(const std::vector<std::string>& files) {
    std::size_t count = 0;
    while (count < files.size() && !files[count].empty()) ++count;
    if (count == 0) return "";
    if (count == 1) return files.front();
    std::string result;
    for (std::size_t i = 0; i < count; ++i) result += "\"" + files[i] + "\" ";
    return result;
}

// The extension comes without its dot: "txt" gives "Files (*.txt)|*.txt|All Files (*.*)|*.*|". One
// that begins with "*" is used as a ready pattern.
std::string FilterForExt(const std::string& ext) {
    const std::string all = "All Files (*.*)|*.*|";
    if (ext.empty()) return all;
    if (ext.front() == '*') return "Files (" + ext + ") |" + ext + "|" + all;
    return "Files (*." + ext + ")|*." + ext + "|" + all;
}

std::string ShowOpenFileDialog(const std::string& initial, const std::string& filter, bool show, bool multi) {
    FileDialogRequest r;
    // Taken before anything here can throw, so the owner is used up even when the dialog fails.
    r.owner = TakeDialogOwner();
    try {
        r.filter = DialogFilter(filter);
        r.multiSelect = multi;
        SetOpenStart(r, initial);
        const std::vector<std::string> files = RunProvider(r);
        if (files.empty()) return "";
        return TrimAtNull(multi ? FormatChosenFiles(files) : files.front());
    } catch (...) {
        return DialogFailed(show);
    }
}

std::string ShowSaveFileDialog(const std::string& initial, const std::string& filter, const std::string& defext,
                               bool show) {
    FileDialogRequest r;
    r.owner = TakeDialogOwner();
    try {
        r.save = true;
        r.filter = DialogFilter(filter);
        r.defaultExtension = defext;
        std::string proposed = ToSlashPath(initial);
        // A path that ends in a slash names a folder; the pattern gives the dialog something in
        // the name field too.
        if (!proposed.empty() && proposed.back() == '/') proposed += "*.*";
        ProposePath(r, proposed);
        CHighPerfTimer timer;
        std::vector<std::string> files = RunProvider(r);
        // A dialog that comes back empty at once failed to open (it refused the proposed
        // name) rather than being cancelled: try once more from the documents folder.
        if (files.empty() && timer.TimeElapsedCont(1000) < 300) {
            // With "txt" this proposes "*.txt" in the documents folder. A second empty result is
            // taken as cancelled, however fast it came.
            ProposePath(r, GetMyDocumentsFolder() + "/*." + defext);
            files = RunProvider(r);
        }
        if (files.empty()) return "";
        return TrimAtNull(files.front());
    } catch (...) {
        return DialogFailed(show);
    }
}

std::string OpenFileDialogForExt(const std::string& initial, const std::string& ext, bool show, bool multi) {
    return ShowOpenFileDialog(initial, FilterForExt(ext), show, multi);
}

std::string SaveFileDialogForExt(const std::string& initial, const std::string& ext, const std::string& defext,
                                 bool show) {
    // ext shapes the filter while defext goes into the request on its own, so the two may differ.
    return ShowSaveFileDialog(initial, FilterForExt(ext), defext, show);
}

}  // namespace sv

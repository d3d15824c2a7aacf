// File-system helpers used by every writer and reader of the program: folder paths,
// existence tests, copying and deleting, the temporary and documents folders, unique
// temporary names, and the open/save dialogs (shown by a provider the GUI installs).
// Paths use "/"; a "\" in a path (from settings, templates, list specifications) is read as "/".
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QWidget;  // the window layers' widget; this layer only passes the pointer on

namespace sv {

// ---- Paths and folders ----

// The path with "\" read as "/" (the one separator of the program).
std::string ToSlashPath(const std::string& path);

// The path with a trailing "/" added, unless it is empty or already ends in "/" or "\".
std::string AddBackslash(const std::string& path);

// Creates every missing folder of a folder path; an empty path creates nothing and gives true.
// On failure: with show set, a message box "Error :" + description and false; otherwise the
// error is raised (SvError). The description names the folder that could not be made and why:
// "Cannot create folder /out/: a file of that name is in the way".
bool CreateFolderPath(const std::string& path, bool show);

// The folder that holds the path ("/a/b/c" and "/a/b/c/" give "/a/b"; "/a" gives "/"; a name
// without "/" gives "").
std::string GetParentFolderName(const std::string& path);

// The path itself when it is an existing folder, else its nearest existing parent; "" when none.
std::string NearestExistingFolder(const std::string& path);

// True when something other than a folder exists at the path (a file).
bool IsExistingFile(const std::string& path);
bool IsExistingFolder(const std::string& path);
// True when the path itself is a regular file: no folder, symbolic link, device or pipe.
bool IsPlainFile(const std::string& path);

// Why the file cannot be opened for reading, in the system's words ("Permission denied"); ""
// when it can. A pipe is opened without waiting for a writer.
std::string FileOpenError(const std::string& path);

// True when a file exists at the path that its owner may not write (the read-only mark). Such a
// file is neither deleted nor overwritten by these helpers, whoever runs the program.
bool IsReadOnlyFile(const std::string& path);

// Shell special-folder numbers understood by GetSpecialFolder.
inline constexpr int kCsidlPersonal = 0x05;        // the user's documents
inline constexpr int kCsidlAppData = 0x1A;         // the user's data folder
inline constexpr int kCsidlLocalAppData = 0x1C;    // same folder on Linux
inline constexpr int kCsidlCommonAppData = 0x23;   // the data folder shared by the program's users

// The path of a special folder, without a trailing "/"; "" for a number it does not know.
std::string GetSpecialFolder(int csidl);

// The user's documents folder, without a trailing "/".
std::string GetMyDocumentsFolder();

// The system's temporary folder, ending with "/".
std::string GetTempFolder();

// The computer's host name; "" when it cannot be read.
std::string GetComputerNameText();

// ---- Files ----

// True when no file is left at the path. A read-only file (no write permission for its owner)
// is not deleted: false, as for any other error.
bool DeleteFileIfExists(const std::string& path);

// Copies source to target (target first), replacing the target; true when the target exists
// afterwards. When both name the same file, nothing is done and the result is true. A missing source raises error 1 "File to copy does not exists: " + source; errors
// of deleting the old target (a read-only one too), creating its folder or copying are raised.
bool CopyFile(const std::string& target, const std::string& source);

// The file's size in bytes; a missing file raises an error.
std::int64_t GetFileSize(const std::string& path);

// A new, unpredictable file name in the temporary folder: the first three characters of the
// prefix, random characters and "." + extension (".tmp" when the extension is empty). The name
// is reserved by an empty file (mode 0600) made atomically under it, so no other process can
// take it; callers overwrite or replace that file. "" on failure.
std::string GetTempFileNameWithExt(const std::string& prefix, const std::string& extension);

// Raises the file error for errno value errnum: a number and text in the program's usual
// forms (53 "File not found", 70 "Permission denied", 76 "Path not found", ...) followed by ": "
// and the path.
[[noreturn]] void RaiseFileError(const std::string& source, int errnum, const std::string& path);

// ---- Open and save dialogs ----

// The owner window of the next dialog (nullptr for none). Callers on the GUI thread set it just
// before they open a dialog; the dialog takes it and resets it. Only the window layers set it.
QWidget*& gDialogOwner();

// What a dialog provider is asked to show.
struct FileDialogRequest {
    bool save = false;
    QWidget* owner = nullptr;         // gDialogOwner at the time of the call
    std::string folder;               // the folder to start in ("" = the provider's choice)
    std::string fileName;             // proposed name in that folder; may be a mask like "*.*"
    // Entries in the form "Text (*.txt)|*.txt|All Files (*.*)|*.*|": description and pattern
    // alternate, patterns separated by ";". The first entry is selected.
    std::string filter;
    std::string defaultExtension;     // save: appended to a name typed without an extension
    bool multiSelect = false;         // open only
    std::string title = "Enter File Name";
};

// The chosen files as full paths; none when the user cancelled. May throw (shown as an error).
using FileDialogProvider = std::function<std::vector<std::string>(const FileDialogRequest&)>;

// Installs the provider (an empty function: every dialog returns "" at once); returns the previous one.
FileDialogProvider SetFileDialogProvider(FileDialogProvider provider);

// Runs the installed provider on the request: the chosen paths, none when there is no provider.
std::vector<std::string> RunFileDialogProvider(const FileDialogRequest& request);

// Where an open dialog starts for a path: in the folder itself, in the folder of a path whose
// folder exists (its name proposed), else in the nearest existing folder or the documents folder.
void SetOpenDialogStart(FileDialogRequest& request, const std::string& initial);

// The result text of a dialog from the chosen files: "" for none, the path itself for one, and for
// more, each path in double quotes followed by one blank ("\"/d/a.tif\" \"/d/b.tif\" ").
std::string FormatChosenFiles(const std::vector<std::string>& files);

// The filter for one extension: "" gives "All Files (*.*)|*.*|"; a mask beginning with "*" gives
// "Files (<mask>) |<mask>|All Files (*.*)|*.*|"; a bare extension "Files (*.<ext>)|*.<ext>|All Files (*.*)|*.*|".
std::string FilterForExt(const std::string& ext);

// The open dialog: the chosen path (multi: FormatChosenFiles of the chosen paths), or "" when
// cancelled or failed; with show set, a failure is also shown in a message box.
std::string ShowOpenFileDialog(const std::string& initial, const std::string& filter, bool show, bool multi);

// The save dialog: the chosen path, or "" when cancelled or failed.
std::string ShowSaveFileDialog(const std::string& initial, const std::string& filter, const std::string& defext,
                               bool show);

std::string OpenFileDialogForExt(const std::string& initial, const std::string& ext, bool show, bool multi);
std::string SaveFileDialogForExt(const std::string& initial, const std::string& ext, const std::string& defext,
                                 bool show);

}  // namespace sv

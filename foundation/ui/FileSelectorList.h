// The list of the file and folder list dialog without its window: entries added one by one or
// from quoted lists and pasted text, duplicates kept out, the "n Items" count, removal (all of
// it only after a question), the paths handed back, and what the show-file mode opens.
// An entry that names nothing existing is shown with the prefix "(DOES NOT EXIST) "; the paths
// handed back are always the real ones. Paths are compared exactly: on this system two names
// that differ in letter case are two files. One thread, like the dialog.
#pragma once

#include <string>
#include <vector>

namespace sv {

inline constexpr const char* kMissingPathPrefix = "(DOES NOT EXIST) ";

class FileSelectorList {
public:
    // Each path in order, with the prefix when it is neither an existing file nor folder; an
    // existing file becomes the last file, an existing folder the last folder.
    void Add(const std::vector<std::string>& paths);
    // A list of paths, each in double quotes, separated by blanks.
    void AddString(const std::string& text);
    // Appends the entry unless the same path is listed already; an empty entry empties the
    // list. True when the list changed.
    bool AddS(const std::string& entry);
    void Clear();

    // The entries as shown, and their count as the label shows it ("3 Items").
    const std::vector<std::string>& Entries() const { return entries_; }
    std::string ItemsText() const;

    // Every real path in double quotes followed by one blank; "" for an empty list.
    std::string GetString() const;
    // Every real path, in list order.
    std::vector<std::string> GetCollection() const;

    // Files chosen in the open dialog: each is added and becomes the last file.
    void AddFiles(const std::vector<std::string>& files);
    // A folder chosen in the folder picker: with a trailing "/", as the last folder, written
    // with the documents macro when inside the documents folder.
    void AddFolder(const std::string& folder);
    // Clipboard text: every line (CR LF or LF) split as a quoted path list; the paths that are
    // existing files or folders are added, others dropped. The number of entries added.
    int Paste(const std::string& text);
    // Removes the entries at the positions (0-based, any order; others are ignored).
    void Remove(std::vector<int> positions);
    // Asks "Do you want to remove all entries?" (Yes, No; No the default) and clears on Yes.
    // True when the list was cleared.
    bool RemoveAll();

    // Where the next open dialog and folder picker start.
    const std::string& LastFile() const { return lastFile_; }
    const std::string& LastFolder() const { return lastFolder_; }

    // The path an entry stands for (the entry without the prefix).
    static std::string RealPath(const std::string& entry);
    // Show-file mode: whether the open buttons act on the selection (exactly one entry, naming
    // an existing file).
    bool CanOpen(const std::vector<int>& selected) const;
    // Show-file mode: what to hand to the desktop for "Open File": the entry's file or folder
    // when it exists, its folder for a launcher (".desktop") or an executable file, which are
    // never started; "" when nothing is to be opened.
    static std::string OpenFileTarget(const std::string& entry);
    // "Open Folder": the existing folder that holds the entry; "".
    static std::string OpenFolderTarget(const std::string& entry);

private:
    std::vector<std::string> entries_;
    std::string lastFile_;
    std::string lastFolder_;
};

}  // namespace sv

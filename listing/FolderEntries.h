// The file-system side of the folder walker: a folder's normal files (no hidden names, no
// folders or special files) and its sub-folders, in name order, and file-name masks matched
// without regard to letter case.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace sv {

struct FolderEntry {
    std::string name;
    dev_t device = 0;
    ino_t inode = 0;
};

// A regular file of a folder with the facts the folder read gave.
struct NormalFile {
    std::string name;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;  // last write, nanoseconds since 1970
    std::int64_t changedNs = 0;   // last status change, nanoseconds since 1970
};

// An entry of a folder that is neither a regular file nor a folder (a link that leads nowhere, a
// pipe, a socket, a device), not hidden: what it is, and its own last write.
struct OtherEntry {
    std::string name;
    std::string what;             // "a link whose target does not exist", ...
    std::int64_t modifiedNs = 0;  // nanoseconds since 1970
};

// A folder read once: its normal files with their facts, all its sub-folders and its other
// entries, each in name order; or, for a folder that is there but cannot be read (no read or
// search permission), why not in the system's words ("Permission denied"), and nothing else.
struct FolderContents {
    std::vector<NormalFile> files;
    std::vector<FolderEntry> folders;
    std::vector<OtherEntry> others;
    std::string error;
};
FolderContents ReadFolderContents(const std::string& folder);

// What stands at the path when it is no regular file, as a folder read gives such an entry (the
// name is the path; a folder is "a folder"); false for a regular file, or when nothing is there.
bool OtherEntryAt(const std::string& path, OtherEntry& entry);

// Names of the regular files of the folder whose names do not begin with "." (links followed).
std::vector<std::string> ListNormalFiles(const std::string& folder);
// The same files with their size and times, in name order.
std::vector<NormalFile> ListNormalFileFacts(const std::string& folder);

// The facts of one file (its name is the path given); false when it is no regular file or
// cannot be read.
bool ReadFileFacts(const std::string& path, NormalFile& facts);

// Every sub-folder of the folder (links followed), hidden ones included, without "." and "..".
std::vector<FolderEntry> ListFolderEntries(const std::string& folder);

// The last write of a folder (nanoseconds since 1970), also of one that cannot be read; 0 when
// it cannot be looked at.
std::int64_t FolderLastWriteNs(const std::string& folder);

// The identity of a folder; false when it cannot be read.
bool FolderIdentity(const std::string& folder, dev_t& device, ino_t& inode);

// A file-name mask made ready once for matching many names: "*" any run of characters, "?" one
// character, other characters compared without regard to case; "*.*" matches every name. A mask
// holding a path separator matches nothing.
class FileMask {
public:
    explicit FileMask(const std::string& mask);
    bool Matches(const std::string& name) const;
    // Matches, and as an include mask takes the name: unless the mask's extension holds a
    // wildcard, the name's extension is the mask's ("a*" takes no name with an extension).
    bool Includes(const std::string& name) const;

private:
    std::string lowerMask_;
    std::string lowerExtension_;
    bool matchesNothing_ = false;
    bool matchesAll_ = false;
    bool wildExtension_ = false;
};

// FileMask(mask).Matches(name), for a single name.
bool MatchesMask(const std::string& name, const std::string& mask);

// The text after the last "." of the name's last part; "" when there is none.
std::string ExtensionOf(const std::string& name);

}  // namespace sv

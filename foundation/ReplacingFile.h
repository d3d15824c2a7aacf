// Replacing a file whole: the new content goes to a unique temporary file in the destination's
// folder, is synced to the disk and renamed over the destination only once complete, so a
// failed write leaves the destination as it was and no temporary file behind. A symbolic link
// is followed: the file it names is replaced and the link stays.
// One object serves one write; it may move to another thread but is never shared.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sv {

class ReplacingFile {
public:
    // Makes the temporary file ".<name>.XXXXXX" beside the destination (mode 0600 until
    // Commit). When the folder cannot take it, Ok() is false and Error() says why. With
    // permissions (e.g. 0600 for a private file) the new file gets exactly those, whatever the
    // destination had; otherwise those of the destination, or of a new file.
    explicit ReplacingFile(const std::string& destination, int permissions = -1);
    ~ReplacingFile();  // removes the temporary file unless committed
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    bool Ok() const { return error_ == 0; }
    // The errno of the first failure (0: none) and a sentence naming the file and the cause.
    int Error() const { return error_; }
    std::string ErrorText() const;

    // The file replaced (a link resolved) and the temporary file, for writers that open a
    // file by its name (they must write into it, not replace it).
    const std::string& Destination() const { return destination_; }
    const std::string& TempPath() const { return temp_; }

    // Appends the bytes to the temporary file; false (Error set) on failure.
    bool Write(std::string_view bytes);
    // Syncs the temporary file to the disk, gives it its permissions (see the constructor) and
    // the destination's owner, and renames it over the destination. A file
    // written through Write must hold exactly the bytes written. False (Error set, the
    // destination unchanged, the temporary file removed) on failure.
    bool Commit();
    // The same for a destination that must not exist: the file is linked under its name instead
    // of renamed over it, so a file that took the name meanwhile stays and the commit fails with
    // EEXIST.
    bool CommitAsNew();

private:
    bool Fail(int errnum, const char* what);
    bool Finish(bool replace);

    std::string destination_;
    std::string temp_;
    int fd_ = -1;
    int error_ = 0;
    int permissions_ = -1;
    std::uint64_t written_ = 0;
    const char* failedStep_ = "";
    bool committed_ = false;
};

// The temporary files that writes of the destination left when their process ended before the
// rename (killed, power lost): to be removed once no such write can be running.
std::vector<std::string> LeftReplacingTemps(const std::string& destination);

// Makes the names made, renamed or removed in the folder last through a power cut; a folder
// that cannot be synced changes nothing.
void SyncFolder(const std::string& folder);

// Called with the temporary file once it holds the whole new content, right before it is
// renamed over the destination (a journal notes there how the write will leave the file); what it
// raises ends the write, the destination as it was.
using BeforeRename = std::function<void(const std::string& tempPath)>;

// Writes the bytes as the whole new content of the file through a ReplacingFile: 0 on success,
// else the errno of the failure (the file then unchanged).
int ReplaceFileContent(const std::string& path, std::string_view bytes, const BeforeRename& beforeRename = {});

// Replaces `path` by a copy of the file `source` through a ReplacingFile: `path` holds the whole
// copy, on the disk, or is as it was. 0 on success, else the errno of the failure, and *why (when
// given) the sentence that names the file and the cause. permissions: as ReplacingFile takes them.
int ReplaceFileWithCopy(const std::string& path, const std::string& source, std::string* why = nullptr,
                        int permissions = -1, const BeforeRename& beforeRename = {});

// Makes `path`, a name no file has, a copy of the file `source` with its permissions and last
// write time, through a ReplacingFile committed as new (CommitAsNew): the copy appears under its
// name whole and on the disk, or not at all, and never takes the place of another file.
// beforeLink: as beforeRename above. 0 on success, else the errno of the failure and *why.
int CopyToNewFile(const std::string& path, const std::string& source, std::string* why = nullptr,
                  const BeforeRename& beforeLink = {});

}  // namespace sv

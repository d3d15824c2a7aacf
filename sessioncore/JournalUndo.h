// Undoing the writes of a pass that did not reach its commit, and letting go of what the undo
// kept once the pass did: a created file is removed, a file grown in place is cut back to its
// old bytes, a replaced file gets its old content back from its backup. Nothing is done to a
// file the undo cannot make exactly as it was, nor to one that another program wrote after the
// pass did (its pages would go with the undo): that is said instead. From a TIFF file the pass
// created or grew in place, and another program appended to since, the pass's pages are taken
// out of the chain of pages, the other program's staying. A move's copy that is a second name of
// its input only loses that name, however the input has grown since.
#pragma once

#include "platform/vexilon/codecs/FolderWriteLock.h"
#include "sessioncore/JournalFormat.h"

#include <string>
#include <vector>

namespace sv {

struct UndoOutcome {
    int restored = 0;  // files given their old content back (each counted once)
    int removed = 0;   // files the pass had created
    int left = 0;      // files another program wrote since, left as they are
    int takenOut = 0;  // TIFF files another program appended to since, the pass's pages taken out of them
    std::vector<std::string> failures;  // a sentence for each file that could not be undone
};

// What tells a file as one write left it from the same path written again since: its device,
// inode and length (a rename keeps them; the writers grow a file or replace it, never rewrite
// it in place at its length); "" when there is no such file.
std::string FileIdentity(const std::string& path);

// Undoes the writes, file by file, the last first. The writes of a path whose last write recorded
// how it left the file (JournalWrite::after) are undone only while the file is still so, or
// already undone. Each file is undone holding its folder's write lock (FolderWriteLock.h),
// waiting up to folderWait for a writer of another program; a file whose folder stays taken is
// left and said.
UndoOutcome UndoWrites(const std::vector<JournalWrite>& writes,
                       std::chrono::milliseconds folderWait = vx::FolderWriteLock::kDefaultWait);

// The files another program wrote after the pass did (an undo would leave them as they are).
std::vector<std::string> FilesWrittenSince(const std::vector<JournalWrite>& writes);

// Removes, file by file under its folder's write lock, what writes the pass cut short left beside
// its files (the pass is finished instead of undone); a sentence for each file whose folder stays
// taken.
std::vector<std::string> RemoveTempsOfCutWrites(const std::vector<JournalWrite>& writes,
                                                std::chrono::milliseconds folderWait = vx::FolderWriteLock::kDefaultWait);

// Removes the backups of replaced files (the pass is committed, its files stay).
void DropBackups(const std::vector<JournalWrite>& writes);

// The name a file's old content is kept under while a pass replaces it: beside it, hidden,
// marked with the journal's name (with what sets the journal apart from another program's of
// that name: two users of one computer whose sessions started in the same second) and the number
// of the write.
std::string BackupName(const std::string& path, const std::string& journalName, std::size_t number);

// Keeps the old content of an existing file under `backup` (a second name of the same file
// where the file system allows, else a copy). False (errno set) when it cannot.
bool KeepOldContent(const std::string& path, const std::string& backup);

// The length and MD5 digest of the file's bytes, "<length>:<digest>"; "" when it cannot be read.
std::string ContentSum(const std::string& path);

// The file a replacing write of the pass was about to replace still holds its old content: it is
// its backup (a second name of it), or, where the backup is a copy, it has the length and digest
// the journal recorded of the old content (the backup's bytes when none was recorded).
bool HoldsOldContent(const JournalWrite& replaced);

}  // namespace sv

// Whether the writes a pass began took effect, for a repair that finishes the pass from its plan:
// a write took effect when its file is as the write made it, or as another program made it after
// that, and not as it was before (a temporary file never renamed, pages appended in place and
// never linked in, a replaced file that still holds its old content). What a write that did not
// take effect left is cleared away, so that its step can be made again as if it had never begun.
#pragma once

#include "platform/vexilon/codecs/FolderWriteLock.h"
#include "sessioncore/JournalFormat.h"

#include <chrono>
#include <string>

namespace sv {

bool WriteTookEffect(const JournalWrite& write);

// Clears away, holding the folder's write lock (waiting up to folderWait for a writer of another
// program), what the write that did not take effect left: its temporary files, its backup, the
// pages it appended in place when nothing was linked to them since. "" when done, else why not.
std::string ClearUnfinishedWrite(const JournalWrite& write,
                                 std::chrono::milliseconds folderWait = vx::FolderWriteLock::kDefaultWait);

}  // namespace sv

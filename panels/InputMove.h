// Moving an input file into the processed folder: a hard link and an unlink on one file system
// (a link never replaces a file), else an exclusive copy whose size is checked and which is on
// the disk, with its name, before the input is deleted: a power cut right after the move leaves
// the whole copy or the input, never a part of the copy alone. The moved file keeps its last write
// time either way. Raises on every failure (source "PostProcessing"); the input stays where it
// was, and nothing of it in the target folder, unless the move completed.
#pragma once

#include <functional>
#include <string>

namespace sv {

// Makes a copy last through a power cut: its content and its name in its folder; false when the
// system refused.
using LastingCopy = std::function<bool(const std::string& copy)>;
bool SyncCopyToDisk(const std::string& copy);

// Moves the input to a target that does not exist.
void MoveInputFile(const std::string& input, const std::string& target, const LastingCopy& sync = SyncCopyToDisk);

}  // namespace sv

// The writers replace files whole through the foundation's ReplacingFile (a temporary file
// beside the destination, synced, renamed over it only when complete), with its failures
// raised as the component's errors, so a failed write leaves the old file as it was.
#pragma once

#include "foundation/ReplacingFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sv::vx {

// Raises the file's first failure: its temporary file could not be made, or a write into it failed.
void RequireNoFailure(const ReplacingFile& file);
// Commits the file (see ReplacingFile::Commit); raises its error when that fails.
void CommitReplacingFile(ReplacingFile& file);

// Writes the bytes as the whole new content of path. Raises on failure (path unchanged).
void WriteFileReplacing(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace sv::vx

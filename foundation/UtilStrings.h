// Whole text files and small text helpers. A text file is bytes: what is written is read
// back unchanged (UTF-8 in, UTF-8 out, no byte-order mark, no line-break change).
#pragma once

#include <string>

namespace sv {

// Writes the text as the whole content of the file, creating its folder. The old content is
// replaced only once the new content is completely written (a temporary file beside the target
// is renamed over it), so a failed write leaves the old file as it was.
// Returns false (writing nothing) for an empty or blank path; raises error 1 "Filename is the
// same as existing folder name: " for a folder's path; raises the file error when the file
// cannot be written (a read-only file, no permission, disk full, ...).
bool StringToFile(const std::string& path, const std::string& text, bool show);

// The whole content of the file; "" when it cannot be read (missing, no access, a folder).
std::string FileToString(const std::string& path);

// The text up to its first NUL character.
std::string TrimAtNull(const std::string& text);

// The text with every occurrence of find removed, also those that removal brings together
// ("aabb" without "ab" is ""). An empty find leaves the text unchanged.
std::string RemoveAll(const std::string& text, const std::string& find);

}  // namespace sv

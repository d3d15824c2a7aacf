// Opening a file only when it is a regular file, without waiting on one that is not: a FIFO with
// no writer, a device or a folder put in place of a file the program reads (an input, a project,
// an options or settings file) would hold an open(2) or a read for ever, or read something that
// is no such file. The program's readers, the render helper and the readers of its own files open
// them this way.
#pragma once

#include <cstddef>
#include <limits>
#include <string>

namespace sv {

inline constexpr const char* kNotRegularFile = "not a regular file";

// The file opened to read (close-on-exec, its reads blocking as usual): the descriptor, or -1
// with the reason in `why` (kNotRegularFile, or the system's own: "No such file or directory").
int OpenRegularFile(const std::string& path, std::string& why);

// Why the file cannot be opened as OpenRegularFile opens it; "" when it can.
std::string RegularFileError(const std::string& path);

// The whole file, opened as OpenRegularFile opens it, when it holds at most maxBytes: false with
// the reason in `why` (also "larger than N MB" and the system's reason of a failed read).
bool ReadRegularFile(const std::string& path, std::string& bytes, std::string& why,
                     std::size_t maxBytes = std::numeric_limits<std::size_t>::max());

}  // namespace sv

// Opening an input file only when it is a regular file, without waiting on one that is not: a
// FIFO with no writer, a device or a folder put in place of a listed file would hold an open(2) or
// a read for ever, or read something that is no page. The program's readers and the render helper
// open their input files this way.
#pragma once

#include <string>

namespace sv::vx {

inline constexpr const char* kNotRegularFile = "not a regular file";

// The file opened to read (close-on-exec, its reads blocking as usual): the descriptor, or -1
// with the reason in `why` (kNotRegularFile, or the system's own: "No such file or directory").
int OpenRegularFile(const std::string& path, std::string& why);

}  // namespace sv::vx

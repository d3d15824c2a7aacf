// Why an input file gave the listing no page, in the words of an error line: a missing or empty
// file, one that cannot be opened (with the system's reason), a file of no format the program
// reads, a damaged or incomplete file (a truncated PDF, a TIFF whose chain of pages is cut), or a
// readable file without pages.
#pragma once

#include <string>

namespace sv {

// The start of the reason of a file that cannot be opened, followed by the system's reason.
inline constexpr const char* kCannotOpenInputText = "File cannot be opened: ";
// The same for an input folder that cannot be read (no read or search permission).
inline constexpr const char* kCannotOpenFolderText = "Folder cannot be opened: ";

// The reason for the file at the path (opened once more to find it); never "".
std::string NoPagesReason(const std::string& path);

// Whether the file was written again since the listing saw it with the stamp `listed` (its last
// write, FileTimeStamp's form); false when no stamp was listed.
bool WrittenSinceListed(const std::string& path, const std::string& listed);

}  // namespace sv

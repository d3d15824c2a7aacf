// Checks of file, folder and path names that a template or a user produced, before the
// program creates anything from them. The checks return "" for a valid name, else the
// reason; they raise nothing and touch no file system. "\" is read as "/".
#pragma once

#include <string>

namespace sv {

// "" when the name is a valid file or folder name, else the message saying why not:
// a leading dot, a forbidden character ("*/:<>?\| , the double quote, codes below 32),
// or a reserved device name (con, nul.tif, lpt1.tar.gz; not console or com10).
// The rules are those of Windows too, since output folders are often shared with it.
std::string CheckFileName(const std::string& name);

// "" when every component of the path is a valid name and no separator is doubled, else
// the message of the first fault.
std::string CheckPathName(const std::string& path);

// The path with "/" as separator and doubled separators collapsed (one pass, left to
// right; the first two characters are kept as they are).
std::string NormalizePath(const std::string& path);

// Makes a non-empty path end with one separator and normalises it; changes the caller's
// text and returns the new value.
std::string AddTrailingSeparator(std::string& path);

}  // namespace sv

// Lists of paths written as one text, as the source list, the file list dialog and pasted text
// hold them, and the documents folder written as its macro. Pure functions; any thread.
// Only "-" starts an option in a list: "/home/scans" is a path. An options file named in a list
// is never read (a project must not make the program read other files).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sv {

// The paths of a source or file list. A text with double quotes is split like a command line
// (blanks outside double quotes separate, enclosing quotes are removed, an odd number of double
// quotes gives nothing) and its options ("-...") and empty arguments are dropped; any other text
// that is not blank is one path, kept as written.
std::vector<std::string> SplitFileList(std::string_view text);

// The same for the file and folder list dialog.
std::vector<std::string> SplitPathList(std::string_view text);

// The text with every occurrence of the user's documents folder written "<MyDocuments>" (exact
// case).
std::string ReplaceMyDocumentsPath(const std::string& text);

}  // namespace sv

// The input source list and other lists of paths: splitting a list text into its paths, adding a
// path to the Input panel's source list, and small text helpers of the settings (a prefix test,
// the documents folder written as its macro).
// Only "-" starts an option in a list: "/home/scans" is a path. An options file named in a list
// is never read (a project must not make the program read other files).
// Pure functions apart from the source list, which belongs to the user-interface thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sv {

// The source list text of the Input panel (setting Input\Source): paths separated by blanks,
// each in double quotes when it holds blanks. The Input panel model implements it.
class IInputSourceText {
public:
    virtual ~IInputSourceText() = default;
    virtual std::string GetSourceText() = 0;
    virtual void SetSourceText(const std::string& text) = 0;
};

// Adds the path, in double quotes, to the source list (a list that does not begin with a double
// quote is put in double quotes first) and returns the list read back. While a session runs
// nothing changes: gLastError becomes "Session in progress. Can not add source." and the
// current list is returned.
std::string AddSourcePath(IInputSourceText& input, const std::string& path);

// The paths of a source or file list. A text with double quotes is split like a command line
// (blanks outside double quotes separate, enclosing quotes are removed, an odd number of double
// quotes gives nothing) and its options ("-...") and empty arguments are dropped; any other text
// that is not blank is one path, kept as written.
std::vector<std::string> SplitFileList(std::string_view text);

// The same for the file and folder list dialog.
std::vector<std::string> SplitPathList(std::string_view text);

// Whether the text begins with the prefix (ignoreCase: both lower-cased first); false when the
// text is shorter than the prefix.
bool StartsWith(std::string_view text, std::string_view prefix, bool ignoreCase);

// The text with every occurrence of the user's documents folder written "<MyDocuments>" (exact
// case).
std::string ReplaceMyDocumentsPath(const std::string& text);

}  // namespace sv

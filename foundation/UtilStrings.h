// Whole text files and small text helpers. A text file is bytes: what is written is read
// back unchanged (UTF-8 in, UTF-8 out, no byte-order mark, no line-break change). Every
// function here may be called from any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sv {

// Writes the text as the whole content of the file, creating its folder. The old content is
// replaced only once the new content is completely written (a temporary file beside the target
// is renamed over it), so a failed write leaves the old file as it was.
// Returns false (writing nothing) for an empty or blank path; raises error 1 "Filename is the
// same as existing folder name: " for a folder's path; raises the file error when the file
// cannot be written (a read-only file, no permission, disk full, ...).
bool StringToFile(const std::string& path, const std::string& text, bool show);

// Adds the text at the end of the file, creating the file and its folder (a log written as it
// goes). The text goes in one write: a write that fails part-way is taken back, so the file keeps
// its old content. Raises the file error when the file cannot be written (a read-only file too,
// whoever runs the program).
void AppendStringToFile(const std::string& path, const std::string& text);

// Empties the file where it stands (a log whose folder does not let it be deleted or replaced).
// Raises the file error when it may not be written.
void EmptyFile(const std::string& path);

// The whole content of the file; "" when it cannot be read (missing, no access, a folder).
std::string FileToString(const std::string& path);
// The same, raising with the system's reason ("Permission denied: <path>") when the file cannot
// be opened or read, or "Not a regular file: <path>" for a folder, pipe or device, which is never
// waited on.
std::string ReadWholeFile(const std::string& path);

// The text up to its first NUL character.
std::string TrimAtNull(const std::string& text);

// The text with ASCII letters lower-cased; every other byte (UTF-8 sequences too) unchanged.
std::string ToLowerAscii(std::string_view text);

// The text lower-cased as VB's LCase does: by Unicode rules for valid UTF-8; a text that is not
// valid UTF-8 gets its ASCII letters lower-cased only.
std::string ToLowerText(std::string_view text);

// Equality ignoring letter case, as VB's text compare: ASCII letters fold quickly, other
// letters (UTF-8) by Unicode case folding.
bool EqualsNoCase(std::string_view a, std::string_view b);

// Three-way comparison (<0, 0, >0) of the bytes with ASCII letters folded to lower case.
int CompareNoCaseAscii(std::string_view a, std::string_view b);

// True for an empty text and for one of blanks (code 32) only.
bool IsBlank(std::string_view text);

// Whether the byte starts a UTF-8 character (is not a continuation byte).
inline bool IsUtf8Lead(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

// The text without leading and trailing blanks (code 32 only, as VB's Trim), or without the
// leading ones (LTrim) or the trailing ones (RTrim).
std::string TrimBlanks(std::string_view text);
std::string TrimLeadingBlanks(std::string_view text);
std::string TrimTrailingBlanks(std::string_view text);

// The text with every occurrence of find removed, also those that removal brings together
// ("aabb" without "ab" is ""). An empty find leaves the text unchanged.
// A number as VB's CStr writes it, with "." for the decimal point: 15 significant digits
// (7 for a Single), plain up to 1E+15 and down to 1E-04, otherwise "1E+20", "1.5E-05".
std::string VbNumberText(double value, int significant = 15);

std::string RemoveAll(const std::string& text, const std::string& find);

// The text with each CR LF line break written as LF alone (stored texts break lines with CR LF;
// standard error and mail bodies take LF).
std::string WithLfLineEnds(std::string_view text);

// The arguments of a command-line text as they are written (quotes kept): one blank separates two
// arguments (two blanks leave an empty one between them); blanks between double quotes do not
// separate; a text with an odd number of double quotes gives no argument at all.
std::vector<std::string> SplitArgumentText(std::string_view text);

// The text cut at every delimiter, each part trimmed of blanks when trim is set; empty parts stay
// ("a,,b" gives "a", "", "b"; "" gives one empty part). An empty delimiter gives the whole text.
std::vector<std::string> SplitByDelimiter(std::string_view text, std::string_view delimiter, bool trim);

// The text without one pair of enclosing double quotes (unchanged when it has none).
std::string StripEnclosingQuotes(std::string_view text);

}  // namespace sv

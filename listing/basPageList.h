// Small path and collection helpers of the input listing: collapsing doubled separators in
// list paths, finding a text in a collection, cutting system buffers at NUL, and comparing
// beginnings and ends of names without regard to case.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sv {

// Texts of 3 characters or fewer stay as they are; otherwise the first two characters stay and
// in the rest every pair of "/" becomes one, left to right without overlap ("///" gives "//").
std::string CollapseBackslashes(const std::string& text);

// The 1-based position of the first item equal to value (case counts); 0 when none.
std::int32_t IndexInCollection(const std::vector<std::string>& collection, const std::string& value);

// The characters before the first NUL; a text without NUL raises error 5.
std::string CutFixedStringAtNul(const std::string& text);

// Takes a diagnostic text and keeps nothing.
void DiscardDiagnostic(const std::string& value);

// True when text begins / ends with part, compared without regard to case.
bool StartsWithNoCase(const std::string& text, const std::string& part);
bool EndsWithNoCase(const std::string& text, const std::string& part);

}  // namespace sv

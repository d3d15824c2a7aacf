// Page references: page n of a file is written as the file path, "?image=" and n
// ("/in/a.tif?image=3"), in `path` attributes and macro values. These read and make them.
#pragma once

#include <cstdint>
#include <string>

namespace sv {

inline constexpr const char* kPageQuery = "?image=";

// The file path followed by "?image=" and the page number.
std::string MakePageReference(const std::string& filePath, std::int32_t page);

// The file path of a reference: the path before its query part (the first "?" of the last
// path part that is followed by a name and "="); the whole path when it has none. A "?"
// inside a file name stays part of the name.
std::string StripPageQuery(const std::string& path);

// The page number of a page reference: 0 without "?image=" in its query part; the number
// after "?image=" when it is one, else the number after the query's "?" when it is one, else 1.
// Fractions round to the nearest whole number (halves to even); a number outside the 32-bit
// range raises error 6 "Overflow".
std::int32_t GetPageNumber(const std::string& path);

// The decimal text of GetPageNumber when the path holds "?image=", else "".
std::string GetPageNumberText(const std::string& path);

}  // namespace sv

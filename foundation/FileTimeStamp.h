// The file time stamp: a file's creation, last-write or last-access time as UTC text
// "yyyy-mm-dd  hh:mm:ss.mmm" (two blanks), so stamps of one kind compare correctly as texts.
#pragma once

#include <cstdint>
#include <string>

namespace sv {

// Which time GetFileTimeStamp reads.
inline constexpr int kFileTimeCreated = 1;
inline constexpr int kFileTimeModified = 2;
inline constexpr int kFileTimeAccessed = 3;
inline constexpr int kFileTimeEarlier = 4;  // creation, unless unknown or later than the last write

// True when the time (nanoseconds since 1970, UTC) is set, that is not zero.
bool IsFileTimeSet(std::int64_t fileTimeNs);

// The stamp text of a time in nanoseconds since 1970 (UTC); "" for zero or a time that has no
// calendar date in years 1..9999.
std::string FormatFileTimeStamp(std::int64_t fileTimeNs);

// The stamp of the chosen kind; "" when the file cannot be opened for reading, the time is not
// known (a file system without creation times) or the kind is none of the above. Never raises.
std::string GetFileTimeStamp(const std::string& path, int kind);

}  // namespace sv

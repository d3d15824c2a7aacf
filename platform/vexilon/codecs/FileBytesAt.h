// Whole reads and writes at an offset of an open file, taken up again after a signal and after
// a short count, as the document writers' own I/O for libtiff needs them.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

namespace sv::vx {

// Writes all `size` bytes at `offset`; false with the system's reason in `error` (ENOSPC when
// the system wrote nothing and said nothing) when it could not.
bool WriteAllAt(int fd, const std::uint8_t* bytes, std::size_t size, std::uint64_t offset, int& error);

// Reads up to `size` bytes at `offset`: the count read (short only at the end of the file), or
// -1 with errno set.
ssize_t ReadAllAt(int fd, std::uint8_t* bytes, std::size_t size, std::uint64_t offset);

}  // namespace sv::vx

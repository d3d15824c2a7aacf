// The size deflated data (RFC 1951) inflates to, counted from its codes without inflating it: each
// block's literals and the lengths of its matches summed. A megabyte of deflated zeros that
// inflates to a gigabyte is counted in a few milliseconds.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sv::vx {

// The bytes the deflate data inflates to, counted as far as a little past `cap` (a count past it
// means more than it); data that breaks off or does not decode counts as far as it goes.
double DeflatedSize(const std::uint8_t* data, std::size_t size, double cap);

}  // namespace sv::vx

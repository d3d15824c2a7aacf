// Whether a BMP, GIF or PNG file holds all the data of its (first) image, asked
// before Qt's readers see it: they fill what is missing from a cut BMP or GIF with
// blank pixels instead of failing, and let libpng print its errors on stderr.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sv::vx {

// False when the file holds less than its header promises (a PNG: when libpng,
// silenced, cannot decode it); true for other formats.
bool HoldsWholeImage(const std::string& format, const std::vector<std::uint8_t>& bytes);

}  // namespace sv::vx

// Names the image format of a file from its first bytes: "TIFF", "PDF", "JPEG",
// "BMP", "PNG", "GIF", or "" when the content is none of them (or unreadable); or from
// its name's extension. Also the one reader of a whole image file's bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sv::vx {

std::string DetectImageFormat(const std::string& path);

// The format the extension names (.tif/.tiff, .pdf, .jpg/.jpeg, .png, .bmp, .gif, any case),
// or "".
std::string ImageFormatOfExtension(const std::string& path);

// The whole file; raises "Cannot read <path>" when it cannot be read.
std::vector<std::uint8_t> ReadImageFileBytes(const std::string& path);

}  // namespace sv::vx

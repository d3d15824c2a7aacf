// Names the image format of a file from its first bytes: "TIFF", "PDF", "JPEG",
// "BMP", "PNG", "GIF", or "" when the content is none of them (or unreadable).
#pragma once

#include <string>

namespace sv::vx {

std::string DetectImageFormat(const std::string& path);

}  // namespace sv::vx

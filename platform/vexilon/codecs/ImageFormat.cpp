#include "platform/vexilon/codecs/ImageFormat.h"

#include <cstring>
#include <fstream>
#include <string_view>

namespace sv::vx {

std::string DetectImageFormat(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "";
    char head[1024] = {};
    in.read(head, sizeof head);
    const auto n = static_cast<std::size_t>(in.gcount());
    const std::string_view h(head, n);
    auto starts = [&](std::string_view magic) { return h.substr(0, magic.size()) == magic; };
    if (starts(std::string_view("II*\0", 4)) || starts(std::string_view("MM\0*", 4)) ||
        starts(std::string_view("II+\0", 4)) || starts(std::string_view("MM\0+", 4)))
        return "TIFF";
    if (starts("\xFF\xD8\xFF")) return "JPEG";
    if (starts("\x89PNG\r\n\x1A\n")) return "PNG";
    if (starts("GIF87a") || starts("GIF89a")) return "GIF";
    if (starts("BM") && n >= 26) return "BMP";
    // Readers accept a PDF header anywhere in the first kilobyte.
    if (h.find("%PDF-") != std::string_view::npos) return "PDF";
    return "";
}

}  // namespace sv::vx

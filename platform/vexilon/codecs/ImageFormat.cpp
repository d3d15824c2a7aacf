#include "platform/vexilon/codecs/ImageFormat.h"

#include "foundation/UtilStrings.h"
#include "platform/vexilon/VxError.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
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

std::string ImageFormatOfExtension(const std::string& path) {
    const std::string ext = ToLowerAscii(std::filesystem::path(path).extension().string());
    if (ext == ".tif" || ext == ".tiff") return "TIFF";
    if (ext == ".pdf") return "PDF";
    if (ext == ".jpg" || ext == ".jpeg") return "JPEG";
    if (ext == ".png") return "PNG";
    if (ext == ".bmp") return "BMP";
    if (ext == ".gif") return "GIF";
    return "";
}

std::vector<std::uint8_t> ReadImageFileBytes(const std::string& path) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rbe"), &std::fclose);
    if (!f) RaiseVxError("Cannot read " + path);
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[65536];
    std::size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, f.get())) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    if (std::ferror(f.get())) RaiseVxError("Cannot read " + path);
    return bytes;
}

}  // namespace sv::vx

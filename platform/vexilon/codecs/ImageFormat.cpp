/*
 * Tells an image's format from its leading bytes or from its name's extension, and loads whole
 * files into memory. The two functions that open a file do so through OpenRegularFile and close
 * the descriptor before judging what was read. They differ on failure: detection answers the empty
 * text, while the byte reader raises.
 */
#include "platform/vexilon/codecs/ImageFormat.h"

#include "foundation/UtilStrings.h"
#include "platform/vexilon/VxError.h"
#include "platform/vexilon/codecs/FileBytesAt.h"
#include "foundation/RegularFile.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string_view>

namespace sv::vx {

std::string DetectImageFormat(const std::string& path) {
    std::string why;
    const int fd = OpenRegularFile(path, why);
    if (fd < 0) return "";
    std::uint8_t head[1024] = {};
    const ssize_t got = ReadAllAt(fd, head, sizeof head, 0);
    ::close(fd);
    // A failed read returns a negative count; as 0 it gives an empty view, which matches no
    // signature.
    const auto n = static_cast<std::size_t>(std::max<ssize_t>(got, 0));
    const std::string_view h(reinterpret_cast<const char*>(head), n);
    // substr stops at the end of the view, so a file shorter than the signature compares unequal.
    auto starts = [&](std::string_view magic) { return h.substr(0, magic.size()) == magic; };
    // The lengths are given because these signatures contain a zero byte, where a plain literal
    // would end.
    if (starts(std::string_view("II*\0", 4)) || starts(std::string_view("MM\0*", 4)) ||
        starts(std::string_view("II+\0", 4)) || starts(std::string_view("MM\0+", 4)))
        return "TIFF";
    if (starts("\xFF\xD8\xFF")) return "JPEG";
    if (starts("\x89PNG\r\n\x1A\n")) return "PNG";
    if (starts("GIF87a") || starts("GIF89a")) return "GIF";
    // Two letters alone are weak evidence; 26 bytes is also the least that BmpIsComplete accepts.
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
    std::string why;
    const int fd = OpenRegularFile(path, why);
    if (fd < 0) RaiseVxError("Cannot read (" + why + "): " + path);
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[65536];
    // Outlives the loop to tell its two ends apart: 0 is the end of the file, below 0 a failed
    // read.
    ssize_t n = 0;
    while ((n = ReadAllAt(fd, chunk, sizeof chunk, bytes.size())) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    ::close(fd);
    if (n < 0) RaiseVxError("Cannot read " + path);
    return bytes;
}

}  // namespace sv::vx

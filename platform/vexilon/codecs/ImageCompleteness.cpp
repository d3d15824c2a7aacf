#include "platform/vexilon/codecs/ImageCompleteness.h"

#include <png.h>

namespace sv::vx {

namespace {

std::uint32_t Le16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at] | (b[at + 1] << 8));
}

std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return Le16(b, at) | (Le16(b, at + 2) << 16);
}

bool BmpIsComplete(const std::vector<std::uint8_t>& b) {
    if (b.size() < 26) return false;
    const std::uint64_t dataStart = Le32(b, 10);
    const std::uint32_t infoSize = Le32(b, 14);
    std::uint64_t width = 0, height = 0, bitCount = 0, compression = 0, imageSize = 0;
    if (infoSize == 12) {  // OS/2 core header
        width = Le16(b, 18);
        height = Le16(b, 20);
        bitCount = Le16(b, 24);
    } else {
        if (b.size() < 38) return false;
        width = Le32(b, 18);
        const auto h = static_cast<std::int32_t>(Le32(b, 22));
        height = static_cast<std::uint64_t>(h < 0 ? -static_cast<std::int64_t>(h) : h);
        bitCount = Le16(b, 28);
        compression = Le32(b, 30);
        imageSize = Le32(b, 34);
    }
    std::uint64_t need = dataStart;
    if (compression == 0 || compression == 3 || compression == 6) {  // rows stored as they are
        need += (width * bitCount + 31) / 32 * 4 * height;
    } else {  // run-length or embedded data: the size the header gives
        need += imageSize > 0 ? imageSize : 1;
    }
    return b.size() >= need;
}

// Skips GIF data sub-blocks from `at`; the position after the terminator, or 0
// when the file ends first.
std::size_t SkipSubBlocks(const std::vector<std::uint8_t>& b, std::size_t at) {
    while (at < b.size()) {
        const std::size_t n = b[at];
        if (n == 0) return at + 1;
        at += n + 1;
    }
    return 0;
}

bool GifIsComplete(const std::vector<std::uint8_t>& b) {
    if (b.size() < 13) return false;
    std::size_t at = 13;
    if (b[10] & 0x80) at += 3u << ((b[10] & 7) + 1);
    while (at < b.size()) {
        const std::uint8_t kind = b[at];
        if (kind == 0x21) {  // extension: label, then sub-blocks
            at = at + 2 <= b.size() ? SkipSubBlocks(b, at + 2) : 0;
            if (at == 0) return false;
        } else if (kind == 0x2C) {  // the first image: descriptor, colour table, code size, data
            if (at + 10 > b.size()) return false;
            std::size_t data = at + 10;
            if (b[at + 9] & 0x80) data += 3u << ((b[at + 9] & 7) + 1);
            return data + 1 < b.size() && SkipSubBlocks(b, data + 1) != 0;
        } else {  // trailer or damage before any image
            return false;
        }
    }
    return false;
}

// libpng's simplified reader keeps its messages in the image struct.
bool PngDecodes(const std::vector<std::uint8_t>& b) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, b.data(), b.size())) return false;
    image.format = PNG_FORMAT_GRAY;
    const std::size_t size = PNG_IMAGE_SIZE(image);
    if (size == 0 || size > (std::size_t{1} << 30)) {
        png_image_free(&image);
        return false;
    }
    std::vector<std::uint8_t> pixels(size);
    const bool ok = png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

}  // namespace

bool HoldsWholeImage(const std::string& format, const std::vector<std::uint8_t>& bytes) {
    if (format == "BMP") return BmpIsComplete(bytes);
    if (format == "GIF") return GifIsComplete(bytes);
    if (format == "PNG") return PngDecodes(bytes);
    return true;
}

}  // namespace sv::vx

/*
 * Turns a BMP, PNG or GIF file into a raster page, or reports its size, depth and resolution from
 * the header alone. The header path walks the file's own bytes for the resolution first and hands
 * the file to Qt only when that succeeds. The decoding path reads the file into memory once, then
 * checks size, memory and completeness on those bytes before Qt decodes them. The decoded image
 * then takes one of three routes, tried in order: 1 bit, 8-bit grey, 24-bit colour. Both paths
 * convert resolutions through the same calls, so that the facts match the page decoded later.
 */
#include "platform/vexilon/codecs/QtImageReader.h"

#include "platform/vexilon/codecs/ImageCompleteness.h"
#include "platform/vexilon/codecs/ImageFormat.h"
#include "platform/vexilon/codecs/Resolution.h"
#include "platform/vexilon/VxError.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QString>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace sv::vx {

namespace {

// Takes a two-entry palette of pure black and white in either order; alpha is forced opaque first,
// so that only the colour counts. A 1-bit image in other colours, say red on white, fails here and
// in IsGrey and becomes 24-bit.
bool IsBlackWhite(const QImage& img) {
    if (img.format() != QImage::Format_Mono && img.format() != QImage::Format_MonoLSB) return false;
    const auto table = img.colorTable();
    for (QRgb c : table) {
        const QRgb opaque = c | 0xFF000000u;
        if (opaque != qRgb(0, 0, 0) && opaque != qRgb(255, 255, 255)) return false;
    }
    return table.size() == 2;
}

// A palette image counts as grey when each entry has equal red, green and blue. 16-bit grey is not
// matched, so it takes the 24-bit route.
bool IsGrey(const QImage& img) {
    if (img.format() == QImage::Format_Grayscale8) return true;
    if (img.format() != QImage::Format_Indexed8) return false;
    for (QRgb c : img.colorTable()) {
        if (qRed(c) != qGreen(c) || qGreen(c) != qBlue(c)) return false;
    }
    return true;
}

std::uint32_t Be32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// Signed, as a BMP stores these fields: a negative resolution then fails the caller's > 0 test and
// leaves the default.
std::int32_t Le32(const std::uint8_t* p) {
    return static_cast<std::int32_t>(std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
                                     std::uint32_t{p[3]} << 24);
}

// Dots per metre as a decoded page has them: the file's own where Qt's reader takes them
// (PNG pHYs in metres, a BMP's header), else those of a new QImage. nullopt for a PNG whose
// chunks before the image data are cut or out of range (libpng would print its complaint).
std::optional<std::pair<int, int>> HeaderDotsPerMetre(const std::string& path, const std::string& format) {
    const QImage blank(1, 1, QImage::Format_Mono);
    std::pair<int, int> dpm{blank.dotsPerMeterX(), blank.dotsPerMeterY()};
    std::ifstream in(path, std::ios::binary);
    std::uint8_t head[64] = {};
    if (format == "BMP") {
        in.read(reinterpret_cast<char*>(head), 54);
        // The two resolution fields end at byte 54, inside a 40-byte info header that starts at
        // byte 14; a shorter header has other data there.
        if (in.gcount() == 54 && Le32(head + 14) >= 40) {
            if (Le32(head + 38) > 0) dpm.first = Le32(head + 38);
            if (Le32(head + 42) > 0) dpm.second = Le32(head + 42);
        }
    } else if (format == "PNG") {
        std::error_code ec;
        const auto fileSize = std::filesystem::file_size(path, ec);
        // Chunks start after the 8-byte signature. Each has 12 bytes around its data (length,
        // type, checksum), so an IHDR of 13 bytes at 8 puts the next chunk at 8 + 12 + 13 = 33.
        std::uint64_t at = 8;
        for (bool first = true;; first = false) {
            in.seekg(static_cast<std::streamoff>(at));
            if (ec || at + 12 > fileSize || !in.read(reinterpret_cast<char*>(head), 8)) return std::nullopt;
            const std::uint32_t length = Be32(head);
            const std::string type(reinterpret_cast<const char*>(head + 4), 4);
            // The last test refuses both a first chunk that is not IHDR and a second IHDR later
            // on. The sums are 64-bit, so a huge length cannot wrap past the file size check.
            if (length > 0x7FFFFFFFu || at + 12 + length > fileSize || first != (type == "IHDR")) return std::nullopt;
            // The normal way out of the loop: a file that ends without image data runs into the
            // size check above and gives nullopt.
            if (type == "IDAT") break;
            if (first) {
                if (length != 13 || !in.read(reinterpret_cast<char*>(head), 8)) return std::nullopt;
                const std::uint32_t width = Be32(head), height = Be32(head + 4);
                if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu) return std::nullopt;
            } else if (type == "pHYs" && length == 9 && in.read(reinterpret_cast<char*>(head), 9) && head[8] == 1 &&
                       Be32(head) > 0 && Be32(head) <= 0x7FFFFFFFu && Be32(head + 4) > 0 &&
                       Be32(head + 4) <= 0x7FFFFFFFu) {
                dpm = {static_cast<int>(Be32(head)), static_cast<int>(Be32(head + 4))};
            }
            at += 12 + std::uint64_t{length};
        }
    }
    return dpm;
}

}  // namespace

std::optional<QtImageFacts> ReadQtImageFacts(const std::string& path, const std::string& format) {
    const auto dpm = HeaderDotsPerMetre(path, format);
    // Must come before the reader is made, since asking Qt for the size already makes it parse the
    // header.
    if (!dpm) return std::nullopt;
    QImageReader reader(QString::fromStdString(path), QByteArray::fromStdString(format).toLower());
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) return std::nullopt;
    QtImageFacts f;
    f.width = size.width();
    f.height = size.height();
    f.storedBitsPerPixel = QtImageStoredDepth(path, format);
    const auto [dpmX, dpmY] = *dpm;
    const PageDpi dpi = SanePageDpi(DpiFromDotsPerMeter(dpmX), DpiFromDotsPerMeter(dpmY));
    f.xDpi = dpi.x;
    f.yDpi = dpi.y;
    return f;
}

// 4 bytes for the decoded 32-bit pixel, 3 for its RGB888 copy and 3 for the raster, all held at
// once at the end.
constexpr int kQtDecodeBytesPerPixel = 10;
// 16,777,216 pixels: a screen of 4096 x 4096 still passes, one of 5000 x 4000 is refused.
constexpr long long kMaxGifScreenPixels = 16LL << 20;

LoadedPage ReadQtImagePage(const std::string& path, const std::string& format, int page, const PageBudget& budget) {
    if (page != 1) RaiseVxError("Page " + std::to_string(page) + " does not exist (the file has 1 page): " + path);
    const std::vector<std::uint8_t> bytes = ReadImageFileBytes(path);
    // A copy of the bytes, which the buffer refers to: both must outlive the reader, hence the
    // order of declaration.
    QByteArray data(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, QByteArray::fromStdString(format).toLower());
    reader.setAutoTransform(false);
    // Qt decodes into a 32-bit image (a GIF into its whole logical screen, whose size is
    // bytes 6-9 of the file), which is then converted once and copied into the raster: about
    // 10 bytes for each pixel.
    const QSize size = reader.size();
    // A reader that cannot tell the size beforehand skips these checks; the decoded image's own
    // size is checked after the read.
    if (size.isValid()) {
        CheckPageSize(size.width(), size.height(), 32, path);
        budget.CheckDecodeMemory(size.width(), size.height(), kQtDecodeBytesPerPixel, path);
    }
    if (format == "GIF" && bytes.size() >= 10) {
        // Little-endian: bytes 0x80 0x02 give 128 + 512 = 640. Each side can reach 65535, so their
        // product is taken as long long below.
        const int screenWidth = bytes[6] | bytes[7] << 8, screenHeight = bytes[8] | bytes[9] << 8;
        budget.CheckDecodeMemory(screenWidth, screenHeight, kQtDecodeBytesPerPixel, path);
        // Qt fills and converts the whole screen, however small the frames on it, at about
        // 60-90 ns a pixel: a larger screen would take more than a second.
        if (static_cast<long long>(screenWidth) * screenHeight > kMaxGifScreenPixels) {
            RaiseVxError("Page too large to decode: a GIF screen of " + std::to_string(screenWidth) + " x " +
                         std::to_string(screenHeight) + " pixels, more than " + std::to_string(kMaxGifScreenPixels) +
                         " pixels: " + path);
        }
    }
    // Only a page of a size that may be decoded is looked at whole (a PNG is decoded to tell).
    if (!HoldsWholeImage(format, bytes)) RaiseVxError("Damaged " + format + " file (the image data is cut short): " + path);
    QImage img = reader.read();
    if (img.isNull())
        RaiseVxError("Cannot read " + format + " file (" + reader.errorString().toStdString() + "): " + path);
    CheckPageSize(img.width(), img.height(), 32, path);
    const auto [xDpi, yDpi] = SanePageDpi(DpiFromDotsPerMeter(img.dotsPerMeterX()), DpiFromDotsPerMeter(img.dotsPerMeterY()));
    LoadedPage lp;
    Raster& r = lp.raster;
    if (IsBlackWhite(img)) {
        // Brings MonoLSB to the same bit order, with the leftmost pixel in the highest bit.
        const QImage mono = img.convertToFormat(QImage::Format_Mono);
        r = Raster::Blank(mono.width(), mono.height(), 1, xDpi, yDpi);
        // The raster's set bits are black, so a palette whose entry 0 is black needs its bits
        // flipped: 0x0F becomes 0xF0.
        const bool zeroIsBlack = qGray(mono.color(0)) < 128;
        for (int y = 0; y < r.height; ++y) {
            const uchar* in = mono.constScanLine(y);
            std::uint8_t* out = r.Row(y);
            for (std::size_t i = 0; i < r.stride; ++i) out[i] = zeroIsBlack ? static_cast<std::uint8_t>(~in[i]) : in[i];
            // Clears the bits past the last pixel, which the flip may have set to black. For width
            // 13, 13 % 8 = 5 and the mask is 0xF8: five pixels kept, three bits cleared.
            if (r.width % 8) out[r.stride - 1] &= static_cast<std::uint8_t>(0xFF << (8 - r.width % 8));
        }
    } else if (IsGrey(img)) {
        const QImage grey = img.convertToFormat(QImage::Format_Grayscale8);
        r = Raster::Blank(grey.width(), grey.height(), 8, xDpi, yDpi);
        // Copied row by row because QImage pads its rows to 4 bytes, so its row length may differ
        // from the raster's stride.
        for (int y = 0; y < r.height; ++y) std::memcpy(r.Row(y), grey.constScanLine(y), r.stride);
    } else {
        // Transparent areas become white paper.
        QImage rgb = img;
        if (img.hasAlphaChannel()) {
            rgb = QImage(img.size(), QImage::Format_RGB888);
            rgb.fill(Qt::white);
            // Not premultiplied, as the blend below multiplies by alpha itself; premultiplied
            // colours would be weighted twice.
            QImage argb = img.convertToFormat(QImage::Format_ARGB32);
            for (int y = 0; y < argb.height(); ++y) {
                const QRgb* in = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
                uchar* out = rgb.scanLine(y);
                for (int x = 0; x < argb.width(); ++x) {
                    const int a = qAlpha(in[x]);
                    // Blends over white: red 100 at alpha 128 gives (100 * 128 + 255 * 127) / 255
                    // = 177. Alpha 0 gives 255 and alpha 255 the colour unchanged.
                    out[3 * x] = static_cast<uchar>((qRed(in[x]) * a + 255 * (255 - a)) / 255);
                    out[3 * x + 1] = static_cast<uchar>((qGreen(in[x]) * a + 255 * (255 - a)) / 255);
                    out[3 * x + 2] = static_cast<uchar>((qBlue(in[x]) * a + 255 * (255 - a)) / 255);
                }
            }
        } else {
            rgb = img.convertToFormat(QImage::Format_RGB888);
        }
        r = Raster::Blank(rgb.width(), rgb.height(), 24, xDpi, yDpi);
        for (int y = 0; y < r.height; ++y) std::memcpy(r.Row(y), rgb.constScanLine(y), r.stride);
    }
    lp.source.path = path;
    lp.source.format = format;
    return lp;
}

int QtImageStoredDepth(const std::string& path, const std::string& format) {
    QImageReader reader(QString::fromStdString(path), QByteArray::fromStdString(format).toLower());
    // Counts the bits that carry the image, not Qt's memory layout: RGB32 takes 4 bytes in memory
    // but counts as 24, and RGBX64 as 48, their fourth channel being unused.
    switch (reader.imageFormat()) {
        case QImage::Format_Mono:
        case QImage::Format_MonoLSB: return 1;
        case QImage::Format_Indexed8:
        case QImage::Format_Grayscale8:
        case QImage::Format_Alpha8: return 8;
        case QImage::Format_Grayscale16:
        case QImage::Format_RGB16:
        case QImage::Format_RGB555:
        case QImage::Format_RGB444: return 16;
        case QImage::Format_RGB32:
        case QImage::Format_RGB888:
        case QImage::Format_BGR888: return 24;
        case QImage::Format_ARGB32:
        case QImage::Format_ARGB32_Premultiplied:
        case QImage::Format_RGBA8888:
        case QImage::Format_RGBA8888_Premultiplied: return 32;
        case QImage::Format_RGBX64: return 48;
        case QImage::Format_RGBA64:
        case QImage::Format_RGBA64_Premultiplied: return 64;
        // Also reached when the reader cannot make out the header, as its format is then invalid.
        default: return 0;
    }
}

}  // namespace sv::vx

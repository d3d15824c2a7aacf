/*
 * Moves a JPEG file into a TIFF page by copying its bytes, so no pixel is decoded or compressed
 * again. ReadJpegInfo walks the marker segments up to the first scan and gathers what they say in
 * a JpegInfo; FitsTiff judges from that whether the stream may stand in a TIFF page;
 * WriteJpegAsTiffPage then sets matching tags and hands over the whole file as strip 0. A stream
 * that does not qualify is turned down before the first tag is set, so the page is still free for
 * another encoding.
 */
#include "platform/vexilon/codecs/JpegToTiff.h"

#include "foundation/SvError.h"
#include "platform/vexilon/codecs/JpegCodec.h"
#include "platform/vexilon/codecs/Resolution.h"
#include "platform/vexilon/VxError.h"
#include "platform/vexilon/codecs/TiffWriter.h"

#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace sv::vx {

namespace {

// Big-endian: 01 2C gives 1 * 256 + 44 = 300. The caller makes sure that both bytes exist.
int Be16(const std::uint8_t* p) { return (p[0] << 8) | p[1]; }

bool IsFrameMarker(int m) {
    // C4 (Huffman tables), C8 (reserved) and CC (arithmetic conditioning) lie inside the range but
    // start no frame.
    return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

void ReadJfif(const std::uint8_t* seg, std::size_t len, JpegInfo& info) {
    // The density fields end at byte 11, hence the 12. Any other APP0 payload leaves the
    // resolution as it was.
    if (len < 12 || std::memcmp(seg, "JFIF\0", 5) != 0) return;
    info.xDpi = DpiFromJfif(Be16(seg + 8), seg[7]);
    info.yDpi = DpiFromJfif(Be16(seg + 10), seg[7]);
}

}  // namespace

std::optional<JpegInfo> ReadJpegInfo(const std::vector<std::uint8_t>& jpeg) {
    const std::size_t n = jpeg.size();
    if (n < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) return std::nullopt;
    JpegInfo info;
    bool haveFrame = false;
    std::size_t i = 2;
    while (i < n) {
        if (jpeg[i] != 0xFF) return std::nullopt;
        while (i < n && jpeg[i] == 0xFF) ++i;  // fill bytes
        if (i >= n) return std::nullopt;
        const int marker = jpeg[i++];
        // These markers have no length field; reading one would take the bytes that follow for a
        // length.
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
        if (marker == 0xD9) return std::nullopt;  // image ends before any scan
        if (i + 2 > n) return std::nullopt;
        const std::size_t len = static_cast<std::size_t>(Be16(&jpeg[i]));
        // The length counts its own two bytes: below 2, `len - 2` would wrap around, and past the
        // end the reads from `seg` would leave the buffer.
        if (len < 2 || i + len > n) return std::nullopt;
        const std::uint8_t* seg = &jpeg[i + 2];
        const std::size_t segLen = len - 2;
        if (marker == 0xDA) {
            // The data is complete only when an end-of-image marker follows the scan
            // (entropy-coded bytes never hold FF D9); a cut file has none.
            const std::uint8_t eoi[] = {0xFF, 0xD9};
            const bool ends = std::search(jpeg.begin() + static_cast<long>(i + len), jpeg.end(), eoi, eoi + 2) !=
                              jpeg.end();
            return haveFrame && ends ? std::optional<JpegInfo>(info) : std::nullopt;
        }
        if (marker == 0xE0) ReadJfif(seg, segLen, info);
        if (marker == 0xEE && segLen >= 12 && std::memcmp(seg, "Adobe", 5) == 0) info.adobeTransform = seg[11];
        if (IsFrameMarker(marker) && !haveFrame) {
            if (segLen < 6) return std::nullopt;
            info.precision = seg[0];
            info.height = Be16(seg + 1);
            info.width = Be16(seg + 3);
            info.components = seg[5];
            // Three bytes per component follow six fixed ones, so three components need 6 + 9 =
            // 15. The limit of 4 also keeps the loop below inside the sampling arrays.
            if (info.width == 0 || info.height == 0 || info.components < 1 || info.components > 4 ||
                segLen < 6 + 3 * static_cast<std::size_t>(info.components)) {
                return std::nullopt;
            }
            for (int c = 0; c < info.components; ++c) {
                // One byte holds both factors: 0x21 gives 2 horizontal and 1 vertical.
                info.hSampling[c] = seg[6 + 3 * c + 1] >> 4;
                info.vSampling[c] = seg[6 + 3 * c + 1] & 0x0F;
            }
            info.rgbIds = info.components == 3 && seg[6] == 'R' && seg[9] == 'G' && seg[12] == 'B';
            info.baseline = marker == 0xC0 || marker == 0xC1;
            info.progressive = marker == 0xC2;
            haveFrame = true;
        }
        i += len;
    }
    return std::nullopt;
}

namespace {

bool OneOf124(int v) { return v == 1 || v == 2 || v == 4; }

// Whether TIFF's JPEG compression can carry this JPEG stream unchanged.
bool FitsTiff(const JpegInfo& info) {
    if (!info.baseline || info.precision != 8) return false;
    if (info.components == 1) return info.hSampling[0] == 1 && info.vSampling[0] == 1;
    // The page is tagged YCbCr, so components stored as RGB are refused: Adobe transform 0 says
    // so, and the R, G, B names do when there is no Adobe marker. Transform 1 overrules the names.
    if (info.components != 3 || info.adobeTransform == 0 || (info.rgbIds && info.adobeTransform < 0)) return false;
    // Allows luma 1x1, 2x1, 2x2, 4x1, 4x2 and 4x4 over 1x1 chroma; 1x2 fails because TIFF wants
    // the vertical factor no larger than the horizontal one.
    return OneOf124(info.hSampling[0]) && OneOf124(info.vSampling[0]) && info.vSampling[0] <= info.hSampling[0] &&
           info.hSampling[1] == 1 && info.vSampling[1] == 1 && info.hSampling[2] == 1 && info.vSampling[2] == 1;
}

}  // namespace

bool WriteJpegAsTiffPage(TiffHandle& out, const std::vector<std::uint8_t>& jpeg) {
    const auto info = ReadJpegInfo(jpeg);
    if (!info || !FitsTiff(*info) || !TIFFIsCODECConfigured(COMPRESSION_JPEG)) return false;
    TIFF* t = out.get();
    const bool colour = info->components == 3;
    TIFFSetField(t, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(info->width));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(info->height));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, static_cast<std::uint16_t>(8));
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, static_cast<std::uint16_t>(info->components));
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, colour ? PHOTOMETRIC_YCBCR : PHOTOMETRIC_MINISBLACK);
    if (colour) {
        TIFFSetField(t, TIFFTAG_YCBCRSUBSAMPLING, static_cast<std::uint16_t>(info->hSampling[0]),
                     static_cast<std::uint16_t>(info->vSampling[0]));
        // Black and white for each channel: luma over 0..255, chroma centred on 128, the full
        // range that JFIF uses.
        float refBlackWhite[6] = {0, 255, 128, 255, 128, 255};
        TIFFSetField(t, TIFFTAG_REFERENCEBLACKWHITE, refBlackWhite);
    }
    if (info->xDpi > 0 && info->yDpi > 0) {
        TIFFSetField(t, TIFFTAG_XRESOLUTION, static_cast<float>(info->xDpi));
        TIFFSetField(t, TIFFTAG_YRESOLUTION, static_cast<float>(info->yDpi));
        TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    }
    // One strip as tall as the image, because the file is a single stream that is not cut by rows.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, static_cast<std::uint32_t>(info->height));
    const auto size = static_cast<tmsize_t>(jpeg.size());
    out.Check(TIFFWriteRawStrip(t, 0, const_cast<std::uint8_t*>(jpeg.data()), size) == size,
              "Cannot write JPEG data into TIFF page");
    out.Check(TIFFWriteDirectory(t) == 1, "Cannot write TIFF page");
    return true;
}

}  // namespace sv::vx

// JPEG files into TIFF and PDF without recompression: reading a JPEG's frame
// header, and storing the JPEG data as it is as a JPEG-compressed TIFF page.
#pragma once

#include "platform/vexilon/codecs/PageAppendOptions.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sv::vx {

class TiffHandle;

// What the markers before the first scan of a JPEG file say.
struct JpegInfo {
    int width = 0;
    int height = 0;
    int components = 0;          // 1 grey, 3 YCbCr or RGB, 4 CMYK or YCCK
    int precision = 8;
    bool baseline = false;       // SOF0 / SOF1 (Huffman, sequential)
    bool progressive = false;    // SOF2
    int adobeTransform = -1;     // Adobe APP14 transform flag, -1 without that marker
    bool rgbIds = false;         // three components named 'R', 'G', 'B': stored as RGB, not YCbCr
    int hSampling[4] = {0, 0, 0, 0};
    int vSampling[4] = {0, 0, 0, 0};
    double xDpi = 0;             // from JFIF, 0 when not given
    double yDpi = 0;
};

// Parses the JPEG markers up to the first scan; nullopt when the bytes are not a
// JPEG file a reader could decode (no SOI, no frame header, zero size, truncated,
// no end-of-image marker after the first scan).
std::optional<JpegInfo> ReadJpegInfo(const std::vector<std::uint8_t>& jpeg);

// Writes the JPEG data unchanged as one strip of a new JPEG-compressed TIFF page.
// Returns false (writing nothing) when TIFF cannot hold this JPEG as it is
// (progressive, 12-bit, CMYK, unusual sampling).
bool WriteJpegAsTiffPage(TiffHandle& out, const std::vector<std::uint8_t>& jpeg);

}  // namespace sv::vx

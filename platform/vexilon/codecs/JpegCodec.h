// JPEG decoding and encoding with libjpeg(-turbo). Damaged data raises an
// sv::SvError; libjpeg's own messages never reach the terminal.
#pragma once

#include "platform/vexilon/PageBudget.h"
#include "platform/vexilon/Raster.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sv::vx {

struct JpegHeader {
    int width = 0;
    int height = 0;
    int components = 0;  // 1 grey, 3 colour, 4 CMYK
    double xDpi = 0;     // 0 when the file gives no resolution
    double yDpi = 0;
};

// Most scans a JPEG image may be stored in: each reads over the image's blocks again. A
// progressive file of an ordinary encoder has some ten; the format sets no bound.
inline constexpr int kMaxJpegScans = 200;

// Reads only the header. `what` names the data in error texts.
JpegHeader ReadJpegHeader(const std::uint8_t* data, std::size_t size, const std::string& what);

// Decodes to an 8-bit (grey) or 24-bit (colour, CMYK converted) raster. Data that ends
// before the image raises; other damage that libjpeg reads past (corrupt data, extraneous
// bytes) is put into *warning when given: libjpeg's first warning, with the number of
// warnings when there were more; empty when there was none. Within the page's budget (one of
// its own when none is given): its time is asked between bands of rows, and a file whose
// decoding would take more than its memory (a progressive file holds all its coefficients), or
// that is stored in more than kMaxJpegScans scans, raises.
Raster DecodeJpeg(const std::uint8_t* data, std::size_t size, const std::string& what,
                  std::string* warning = nullptr, PageBudget* budget = nullptr);

// Encodes an 8-bit or 24-bit raster (a 1-bit raster is written as grey) with the
// raster's resolution; quality 1..100.
std::vector<std::uint8_t> EncodeJpeg(const Raster& raster, int quality = 85);

}  // namespace sv::vx

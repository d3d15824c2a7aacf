// A decoded page bitmap: size, depth (1, 8 or 24 bits per pixel), resolution and
// packed rows. The one pixel type every reader produces and every writer and
// image tool consumes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sv::vx {

// Pixel conventions:
//  - 1 bit:  8 pixels per byte, most significant bit first; 1 = BLACK, 0 = white
//            (as a TIFF MinIsWhite / CCITT page stores it).
//  - 8 bit:  grey, 0 = black, 255 = white.
//  - 24 bit: R, G, B bytes per pixel.
// Rows are packed: `stride` = bytes per row = (width * bitsPerPixel + 7) / 8, no
// further padding; the last bits of a 1-bit row beyond `width` are 0.
struct Raster {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 1;  // 1, 8 or 24
    double xDpi = 0;       // 0 when the source gave no resolution
    double yDpi = 0;
    std::size_t stride = 0;
    std::vector<std::uint8_t> data;  // height * stride bytes

    static std::size_t StrideFor(int width, int bitsPerPixel) {
        return (static_cast<std::size_t>(width) * static_cast<std::size_t>(bitsPerPixel) + 7) / 8;
    }

    // A raster of the given size filled with white.
    static Raster Blank(int width, int height, int bitsPerPixel, double xDpi = 0, double yDpi = 0) {
        Raster r;
        r.width = width;
        r.height = height;
        r.bitsPerPixel = bitsPerPixel;
        r.xDpi = xDpi;
        r.yDpi = yDpi;
        r.stride = StrideFor(width, bitsPerPixel);
        r.data.assign(r.stride * static_cast<std::size_t>(height), bitsPerPixel == 1 ? 0x00 : 0xFF);
        return r;
    }

    bool Empty() const { return width <= 0 || height <= 0; }
    std::uint8_t* Row(int y) { return data.data() + static_cast<std::size_t>(y) * stride; }
    const std::uint8_t* Row(int y) const { return data.data() + static_cast<std::size_t>(y) * stride; }

    // 1-bit access helpers (true = black).
    bool Black1(int x, int y) const { return (Row(y)[x >> 3] >> (7 - (x & 7))) & 1; }
    void SetBlack1(int x, int y, bool black) {
        std::uint8_t& b = Row(y)[x >> 3];
        const std::uint8_t m = static_cast<std::uint8_t>(0x80 >> (x & 7));
        b = black ? static_cast<std::uint8_t>(b | m) : static_cast<std::uint8_t>(b & ~m);
    }
};

}  // namespace sv::vx

/*
 * Turns one raster page into the bytes of a whole PNG or BMP file, built in memory. Both encoders
 * first refuse a page whose buffer cannot hold its rows, which the row loops rely on. The PNG path
 * runs libpng behind callbacks that append to a vector and turn an error into a longjmp, which
 * EncodePng then raises as an exception. The BMP path computes the file's size first, then fills
 * headers, palette and rows at fixed offsets.
 */
#include "platform/vexilon/codecs/PageAppendEncoders.h"

#include "foundation/LittleEndian.h"
#include "foundation/SvError.h"
#include "platform/vexilon/VxError.h"
#include "platform/vexilon/codecs/Resolution.h"

#include <cstdio>
#include <csetjmp>
#include <cstring>
#include <png.h>

#include <algorithm>
#include <cmath>

namespace sv::vx {

void CheckEncodablePage(const Raster& page) {
    // The stride may exceed the packed row length, but the buffer must then hold height times that
    // stride, the last row's padding included.
    const bool ok = !page.Empty() && (page.bitsPerPixel == 1 || page.bitsPerPixel == 8 || page.bitsPerPixel == 24) &&
                    page.stride >= Raster::StrideFor(page.width, page.bitsPerPixel) &&
                    page.data.size() >= page.stride * static_cast<std::size_t>(page.height);
    if (!ok) RaiseVxError("No valid page to write");
}

namespace {

// Never fewer dots per metre than read back as kMinDpi: 1 dpi is 39.37 of them.
int DotsPerMeter(double dpi) {
    if (SaneDpi(dpi) == 0) return 0;
    // Adding 0.5 before the cast rounds to the nearest: 300 dpi gives 11811.02, stored as 11811.
    return std::max(static_cast<int>(dpi / 0.0254 + 0.5), static_cast<int>(std::ceil(kMinDpi / 0.0254)));
}

// ---------------------------------------------------------------------------
// PNG

struct PngState {
    std::vector<std::uint8_t>* out;
    std::jmp_buf jump;
    std::string message;
};

void PngWrite(png_structp png, png_bytep data, png_size_t size) {
    auto* st = static_cast<PngState*>(png_get_io_ptr(png));
    st->out->insert(st->out->end(), data, data + size);
}

// Needed though empty: given a null flush function, libpng would install its own, which treats the
// I/O pointer as a FILE.
void PngFlush(png_structp) {}

// libpng requires that this does not return. The message is stored before the jump, so EncodePng
// can still read it once RunPngEncoder has returned false.
void PngError(png_structp png, png_const_charp msg) {
    auto* st = static_cast<PngState*>(png_get_error_ptr(png));
    st->message = msg ? msg : "PNG error";
    std::longjmp(st->jump, 1);
}

void PngWarning(png_structp, png_const_charp) {}

}  // namespace

namespace {

// The libpng calls; kept free of C++ objects so that libpng's longjmp on error
// skips no destructor. False on error (st.message says why).
bool RunPngEncoder(PngState& st, const Raster& page, std::uint8_t* row) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &st, PngError, PngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Both pointers are set before setjmp and not changed after it, so their values still hold
    // when an error jumps back here to free them.
    if (setjmp(st.jump)) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &st, PngWrite, PngFlush);
    const int colour = page.bitsPerPixel == 24 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY;
    png_set_IHDR(png, info, static_cast<png_uint_32>(page.width), static_cast<png_uint_32>(page.height),
                 page.bitsPerPixel == 1 ? 1 : 8, colour, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (const PageDpi dpi = SanePageDpi(page.xDpi, page.yDpi); dpi.x > 0) {
        png_set_pHYs(png, info, static_cast<png_uint_32>(DotsPerMeter(dpi.x)),
                     static_cast<png_uint_32>(DotsPerMeter(dpi.y)), PNG_RESOLUTION_METER);
    }
    png_write_info(png, info);
    const std::size_t rowBytes = Raster::StrideFor(page.width, page.bitsPerPixel);
    for (int y = 0; y < page.height; ++y) {
        // The page is const, so the inversion below works on a copy; the stride's padding is not
        // taken along.
        std::memcpy(row, page.Row(y), rowBytes);
        // PNG grey: 0 is black; our 1-bit rows have 1 for black.
        if (page.bitsPerPixel == 1) {
            for (std::size_t i = 0; i < rowBytes; ++i) row[i] = static_cast<std::uint8_t>(~row[i]);
        }
        png_write_row(png, row);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

std::vector<std::uint8_t> EncodePng(const Raster& page) {
    CheckEncodablePage(page);
    std::vector<std::uint8_t> out;
    // The row buffer is owned here, outside the function that longjmp returns into, so it is freed
    // on success and on error.
    std::vector<std::uint8_t> row(Raster::StrideFor(page.width, page.bitsPerPixel));
    PngState st{&out, {}, {}};
    if (!RunPngEncoder(st, page, row.data())) {
        // An empty message means that no error callback ran: libpng's structures could not be
        // created.
        RaiseVxError("Cannot encode PNG: " + (st.message.empty() ? std::string("out of memory") : st.message));
    }
    return out;
}

std::vector<std::uint8_t> EncodeBmp(const Raster& page) {
    CheckEncodablePage(page);
    const int bpp = page.bitsPerPixel;
    const std::uint32_t paletteSize = bpp == 1 ? 2 : bpp == 8 ? 256 : 0;
    const std::size_t rowBytes = Raster::StrideFor(page.width, bpp);
    // BMP rows take a multiple of four bytes: 10 bytes become 13 / 4 * 4 = 12.
    const std::size_t padded = (rowBytes + 3) / 4 * 4;
    // File header, info header and four bytes for each palette entry: 62 for 1 bit, 1078 for 8
    // bit, 54 for 24 bit.
    const std::size_t offset = 14 + 40 + 4 * paletteSize;
    const std::size_t total = offset + padded * static_cast<std::size_t>(page.height);
    if (total > 0xFFFFFFFFu) RaiseVxError("Page too large for a BMP file");
    // Zero filling also sets what is not written below: the compression field (0 is uncompressed),
    // reserved fields, the fourth byte of palette entries and row padding.
    std::vector<std::uint8_t> b(total, 0);
    b[0] = 'B';
    b[1] = 'M';
    PutLe32(b, 2, static_cast<std::uint32_t>(total));
    PutLe32(b, 10, static_cast<std::uint32_t>(offset));
    PutLe32(b, 14, 40);
    PutLe32(b, 18, static_cast<std::uint32_t>(page.width));
    PutLe32(b, 22, static_cast<std::uint32_t>(page.height));  // positive: rows bottom-up
    PutLe16(b, 26, 1);
    PutLe16(b, 28, static_cast<std::uint16_t>(bpp));
    PutLe32(b, 34, static_cast<std::uint32_t>(padded * static_cast<std::size_t>(page.height)));
    const PageDpi dpi = SanePageDpi(page.xDpi, page.yDpi);
    PutLe32(b, 38, static_cast<std::uint32_t>(DotsPerMeter(dpi.x)));
    PutLe32(b, 42, static_cast<std::uint32_t>(DotsPerMeter(dpi.y)));
    PutLe32(b, 46, paletteSize);
    for (std::uint32_t i = 0; i < paletteSize; ++i) {
        // 1 bit: index 0 white, index 1 black, as the rows store them.
        const auto v = static_cast<std::uint8_t>(bpp == 1 ? (i == 0 ? 255 : 0) : i);
        b[54 + 4 * i] = b[55 + 4 * i] = b[56 + 4 * i] = v;
    }
    for (int y = 0; y < page.height; ++y) {
        // The top row goes last: with height 3, row 0 lands at offset + 2 * padded.
        std::uint8_t* dst = b.data() + offset + padded * static_cast<std::size_t>(page.height - 1 - y);
        const std::uint8_t* src = page.Row(y);
        if (bpp == 24) {
            for (int x = 0; x < page.width; ++x) {
                // The raster has red first, BMP blue first.
                dst[3 * x] = src[3 * x + 2];
                dst[3 * x + 1] = src[3 * x + 1];
                dst[3 * x + 2] = src[3 * x];
            }
        } else {
            std::memcpy(dst, src, rowBytes);
        }
    }
    return b;
}

}  // namespace sv::vx

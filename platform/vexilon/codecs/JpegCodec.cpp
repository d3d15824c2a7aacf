#include "platform/vexilon/codecs/JpegCodec.h"

#include "platform/vexilon/VxError.h"
#include "platform/vexilon/codecs/Resolution.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>
#include <jerror.h>

namespace sv::vx {

namespace {

// libjpeg reports fatal errors through error_exit, which must not return: it
// jumps back to the decoding function. No C++ object with a destructor lives in
// a frame that the jump skips; the functions below keep theirs in the caller.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    char firstWarning[JMSG_LENGTH_MAX];
    bool truncated;
};

void OnError(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Nothing reaches the terminal. Running out of data fails the decoding (libjpeg would fill
// the rest of the page with grey and report success); other warnings (corrupt data read past)
// are counted by libjpeg, and the first is kept for the caller.
void OnMessage(j_common_ptr cinfo, int level) {
    if (level >= 0) return;
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    if (cinfo->err->msg_code == JWRN_JPEG_EOF) err->truncated = true;
    if (cinfo->err->num_warnings++ == 0) (*cinfo->err->format_message)(cinfo, err->firstWarning);
}

void InstallErrors(ErrorManager& err) {
    jpeg_std_error(&err.pub);
    err.pub.error_exit = OnError;
    err.pub.emit_message = OnMessage;
    err.message[0] = '\0';
    err.firstWarning[0] = '\0';
    err.truncated = false;
}

void Densities(const jpeg_decompress_struct& c, double& xDpi, double& yDpi) {
    xDpi = DpiFromJfif(c.X_density, c.density_unit);
    yDpi = DpiFromJfif(c.Y_density, c.density_unit);
}

// The warnings of a decoding: the first one and how many there were.
struct Warnings {
    char first[JMSG_LENGTH_MAX] = "";
    long count = 0;
};

// Rows decoded between two asks of the budget's time.
constexpr JDIMENSION kRowsBetweenChecks = 64;

// How a decoding ended short of the page.
enum class Shortfall { None, Failed, TimeSpent, MemorySpent, TooManyScans };

// Watches a decoding as libjpeg reads each row of blocks of each scan (a progressive file is read
// whole, scan after scan, before its first row comes out) and hands out each row: a file of more
// scans than kMaxJpegScans (each reads over the blocks of the image again) is refused, and the
// budget's time is asked every kRowsBetweenChecks calls.
struct ProgressWatch {
    jpeg_progress_mgr pub;
    PageBudget* budget;
    long calls;
    Shortfall shortfall;
};

void WatchProgress(j_common_ptr cinfo) {
    auto* watch = reinterpret_cast<ProgressWatch*>(cinfo->progress);
    const auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > kMaxJpegScans) watch->shortfall = Shortfall::TooManyScans;
    else if (watch->budget && ++watch->calls % kRowsBetweenChecks == 0 && watch->budget->TimeSpent())
        watch->shortfall = Shortfall::TimeSpent;
    if (watch->shortfall != Shortfall::None) std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// Returns false with `message` set and `shortfall` saying why on failure. `out`, `row` and
// `warnings` are owned by the caller so that nothing needs destroying when libjpeg jumps out.
bool DecodeCore(const std::uint8_t* data, std::size_t size, bool headerOnly, JpegHeader& header, Raster& out,
                std::vector<std::uint8_t>& row, char* message, Warnings& warnings, PageBudget* budget,
                Shortfall& shortfall) {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    cinfo.err = &err.pub;
    InstallErrors(err);
    ProgressWatch watch{{WatchProgress, 0, 0, 0, 0}, budget, 0, Shortfall::None};
    if (setjmp(err.jump)) {
        std::strcpy(message, err.message);
        shortfall = watch.shortfall != Shortfall::None               ? watch.shortfall
                    : err.pub.msg_code == JERR_NO_BACKING_STORE ? Shortfall::MemorySpent
                                                                  : Shortfall::Failed;
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    shortfall = Shortfall::Failed;
    jpeg_create_decompress(&cinfo);
    cinfo.progress = &watch.pub;
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    header.width = static_cast<int>(cinfo.image_width);
    header.height = static_cast<int>(cinfo.image_height);
    header.components = cinfo.num_components;
    Densities(cinfo, header.xDpi, header.yDpi);
    if (headerOnly) {
        jpeg_destroy_decompress(&cinfo);
        return true;
    }
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    const bool grey = cinfo.num_components == 1;
    cinfo.out_color_space = grey ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
    const std::size_t limit = kMaxRasterBytes / 4;
    if (static_cast<std::size_t>(header.width) * static_cast<std::size_t>(header.height) > limit) {
        std::strcpy(message, "page too large");
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    if (budget) {
        budget->AllowPixels(static_cast<long long>(header.width) * header.height);
        // Beside the raster, libjpeg's own memory; a progressive file keeps every coefficient of
        // the image, and past this libjpeg asks for a backing store, which it has none of.
        const long long rasterBytes =
            static_cast<long long>(header.width) * header.height * (grey ? 1 : 3);
        cinfo.mem->max_memory_to_use = static_cast<long>(std::max(budget->Bytes() - rasterBytes, 1LL << 20));
    }
    jpeg_start_decompress(&cinfo);
    out = Raster::Blank(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height), grey ? 8 : 24,
                        header.xDpi, header.yDpi);
    row.resize(static_cast<std::size_t>(cinfo.output_width) * static_cast<std::size_t>(cinfo.output_components));
    while (cinfo.output_scanline < cinfo.output_height) {
        if (budget && cinfo.output_scanline % kRowsBetweenChecks == 0 && budget->TimeSpent()) {
            shortfall = Shortfall::TimeSpent;
            jpeg_destroy_decompress(&cinfo);
            return false;
        }
        const int y = static_cast<int>(cinfo.output_scanline);
        JSAMPROW rows[1] = {row.data()};
        jpeg_read_scanlines(&cinfo, rows, 1);
        std::uint8_t* dst = out.Row(y);
        if (!cmyk) {
            std::memcpy(dst, row.data(), out.stride);
            continue;
        }
        // Adobe writes CMYK JPEGs inverted; libjpeg hands the stored values back.
        for (int x = 0; x < out.width; ++x) {
            const std::uint8_t* p = row.data() + 4 * x;
            const int k = p[3];
            dst[3 * x] = static_cast<std::uint8_t>(p[0] * k / 255);
            dst[3 * x + 1] = static_cast<std::uint8_t>(p[1] * k / 255);
            dst[3 * x + 2] = static_cast<std::uint8_t>(p[2] * k / 255);
        }
    }
    jpeg_finish_decompress(&cinfo);
    std::strcpy(warnings.first, err.firstWarning);
    warnings.count = err.pub.num_warnings;
    jpeg_destroy_decompress(&cinfo);
    if (err.truncated) {
        std::strcpy(message, "data ends before the image");
        return false;
    }
    shortfall = Shortfall::None;
    return true;
}

// The page's resolution in the JFIF header: per inch, or per centimetre where the inch value
// does not fit the 16-bit field; nothing without a sane resolution.
void SetDensity(jpeg_compress_struct& cinfo, const Raster& in) {
    const auto [x, y] = SanePageDpi(in.xDpi, in.yDpi);
    if (x == 0) return;
    const bool perInch = std::max(x, y) + 0.5 < 65536;
    const double factor = perInch ? 1.0 : 1 / 2.54;
    cinfo.density_unit = perInch ? 1 : 2;
    cinfo.X_density = static_cast<UINT16>(std::max(1.0, x * factor + 0.5));
    cinfo.Y_density = static_cast<UINT16>(std::max(1.0, y * factor + 0.5));
}

bool EncodeCore(const Raster& in, int quality, std::vector<std::uint8_t>& greyRow, unsigned char** buf,
                unsigned long* size, char* message) {
    jpeg_compress_struct cinfo;
    ErrorManager err;
    cinfo.err = &err.pub;
    InstallErrors(err);
    if (setjmp(err.jump)) {
        std::strcpy(message, err.message);
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, buf, size);
    cinfo.image_width = static_cast<JDIMENSION>(in.width);
    cinfo.image_height = static_cast<JDIMENSION>(in.height);
    cinfo.input_components = in.bitsPerPixel == 24 ? 3 : 1;
    cinfo.in_color_space = in.bitsPerPixel == 24 ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    SetDensity(cinfo, in);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = static_cast<int>(cinfo.next_scanline);
        JSAMPROW row = const_cast<JSAMPROW>(in.Row(y));
        if (in.bitsPerPixel == 1) {
            for (int x = 0; x < in.width; ++x) greyRow[x] = in.Black1(x, y) ? 0 : 255;
            row = greyRow.data();
        }
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

}  // namespace

JpegHeader ReadJpegHeader(const std::uint8_t* data, std::size_t size, const std::string& what) {
    JpegHeader header;
    Raster unused;
    std::vector<std::uint8_t> row;
    char message[JMSG_LENGTH_MAX] = "";
    Warnings warnings;
    Shortfall shortfall = Shortfall::None;
    if (size == 0 || !DecodeCore(data, size, true, header, unused, row, message, warnings, nullptr, shortfall))
        RaiseVxError("Damaged JPEG data (" + std::string(size ? message : "empty") + "): " + what);
    return header;
}

Raster DecodeJpeg(const std::uint8_t* data, std::size_t size, const std::string& what, std::string* warning,
                  PageBudget* budget) {
    PageBudget own;
    if (!budget) budget = &own;
    const PageBudget::Work work(*budget);
    JpegHeader header;
    Raster out;
    std::vector<std::uint8_t> row;
    char message[JMSG_LENGTH_MAX] = "";
    Warnings warnings;
    Shortfall shortfall = Shortfall::None;
    if (size == 0 || !DecodeCore(data, size, false, header, out, row, message, warnings, budget, shortfall)) {
        if (shortfall == Shortfall::TimeSpent) budget->RaiseTimeSpent("decoding", what);
        if (shortfall == Shortfall::TooManyScans) {
            RaiseVxError("Page too large to decode: a JPEG image of " + std::to_string(header.width) + " x " +
                         std::to_string(header.height) + " pixels in more than " + std::to_string(kMaxJpegScans) +
                         " scans: " + what);
        }
        if (shortfall == Shortfall::MemorySpent) {
            RaiseVxError("Page too large to decode: a JPEG image of " + std::to_string(header.width) + " x " +
                         std::to_string(header.height) + " pixels would need more than " +
                         std::to_string(budget->Bytes() >> 20) + " MB: " + what);
        }
        RaiseVxError("Damaged JPEG data (" + std::string(size ? message : "empty") + "): " + what);
    }
    if (warning != nullptr) {
        warning->clear();
        if (warnings.count > 0) *warning = warnings.first;
        if (warnings.count > 1) *warning += " (" + std::to_string(warnings.count) + " warnings)";
    }
    return out;
}

std::vector<std::uint8_t> EncodeJpeg(const Raster& raster, int quality) {
    if (raster.Empty()) RaiseVxError("No page to encode as JPEG");
    std::vector<std::uint8_t> greyRow(static_cast<std::size_t>(raster.width));
    unsigned char* buf = nullptr;
    unsigned long size = 0;
    char message[JMSG_LENGTH_MAX] = "";
    const bool ok = EncodeCore(raster, std::clamp(quality, 1, 100), greyRow, &buf, &size, message);
    std::vector<std::uint8_t> bytes;
    if (ok) bytes.assign(buf, buf + size);
    std::free(buf);
    if (!ok) RaiseVxError("JPEG encoding failed: " + std::string(message));
    return bytes;
}

}  // namespace sv::vx

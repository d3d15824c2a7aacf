#include "platform/vexilon/codecs/TiffReader.h"

#include "platform/vexilon/VxError.h"
#include "platform/vexilon/codecs/Resolution.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace sv::vx {

void TiffCloser::operator()(TIFF* tif) const {
    if (tif) TIFFClose(tif);
}

namespace {

int CaptureError(TIFF*, void* userData, const char* module, const char* fmt, va_list ap) {
    if (auto* text = static_cast<std::string*>(userData)) {
        char buf[512];
        std::vsnprintf(buf, sizeof buf, fmt, ap);
        *text = module && *module ? std::string(module) + ": " + buf : std::string(buf);
    }
    return 1;  // handled: libtiff prints nothing
}

// Warnings stay off the terminal; the first of libjpeg's (corrupt JPEG data in a page that
// still decodes, which libtiff passes on under the module "JPEGLib") is kept when asked for.
int CaptureJpegWarning(TIFF*, void* userData, const char* module, const char* fmt, va_list ap) {
    auto* text = static_cast<std::string*>(userData);
    if (text && text->empty() && module && std::strcmp(module, "JPEGLib") == 0) {
        char buf[512];
        std::vsnprintf(buf, sizeof buf, fmt, ap);
        *text = buf;
    }
    return 1;
}

// Messages that libtiff raises outside any handle also stay off the terminal.
void SilenceGlobalHandlers() {
    static std::once_flag once;
    std::call_once(once, [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
    });
}

// In-memory I/O: the bytes and the position in them, made by OpenTiffMemory and
// deleted when libtiff closes the handle.
struct MemoryFile {
    std::vector<std::uint8_t>* bytes;
    std::uint64_t pos = 0;
};

tmsize_t MemRead(thandle_t h, void* buf, tmsize_t size) {
    auto* m = static_cast<MemoryFile*>(h);
    const std::vector<std::uint8_t>& data = *m->bytes;
    if (size <= 0 || m->pos >= data.size()) return 0;
    const auto n = std::min<std::uint64_t>(static_cast<std::uint64_t>(size), data.size() - m->pos);
    std::memcpy(buf, data.data() + m->pos, n);
    m->pos += n;
    return static_cast<tmsize_t>(n);
}

tmsize_t MemWrite(thandle_t h, void* buf, tmsize_t size) {
    auto* m = static_cast<MemoryFile*>(h);
    if (size < 0) return -1;
    std::vector<std::uint8_t>& data = *m->bytes;
    const std::uint64_t end = m->pos + static_cast<std::uint64_t>(size);
    if (end > data.size()) data.resize(end);
    std::memcpy(data.data() + m->pos, buf, static_cast<std::size_t>(size));
    m->pos = end;
    return size;
}

toff_t MemSeek(thandle_t h, toff_t off, int whence) {
    auto* m = static_cast<MemoryFile*>(h);
    const std::uint64_t base = whence == SEEK_CUR ? m->pos : whence == SEEK_END ? m->bytes->size() : 0;
    m->pos = base + off;
    return m->pos;
}

int MemClose(thandle_t h) {
    delete static_cast<MemoryFile*>(h);
    return 0;
}

toff_t MemSize(thandle_t h) { return static_cast<MemoryFile*>(h)->bytes->size(); }
int MemMap(thandle_t, void**, toff_t*) { return 0; }
void MemUnmap(thandle_t, void*, toff_t) {}

std::string Describe(const std::string& what, const std::string* lastError) {
    return lastError && !lastError->empty() ? what + " (" + *lastError + ")" : what;
}

// Colour map entries are 16-bit; some writers store 8-bit values in them.
struct Palette {
    std::vector<std::uint8_t> r, g, b;
    bool grey = true;
    bool blackWhite = false;  // two entries: 0 black, 1 white or the reverse
};

Palette ReadPalette(TIFF* tif, std::uint16_t bps) {
    std::uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
    if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &r, &g, &b)) return {};
    const int n = 1 << bps;
    bool eightBit = true;
    for (int i = 0; i < n; ++i) eightBit = eightBit && r[i] < 256 && g[i] < 256 && b[i] < 256;
    const int shift = eightBit ? 0 : 8;
    Palette p;
    for (int i = 0; i < n; ++i) {
        p.r.push_back(static_cast<std::uint8_t>(r[i] >> shift));
        p.g.push_back(static_cast<std::uint8_t>(g[i] >> shift));
        p.b.push_back(static_cast<std::uint8_t>(b[i] >> shift));
        p.grey = p.grey && p.r[i] == p.g[i] && p.g[i] == p.b[i];
    }
    p.blackWhite = n == 2 && p.grey && ((p.r[0] == 0 && p.r[1] == 255) || (p.r[0] == 255 && p.r[1] == 0));
    return p;
}

// How the strip path converts one stored row into a raster row.
enum class RowKind { Bilevel, Grey8, Palette, Rgb, None };

struct Layout {
    RowKind kind = RowKind::None;
    bool invert = false;
    Palette palette;
};

Layout ChooseLayout(TIFF* tif, const TiffPageFacts& f, std::uint16_t planar) {
    Layout l;
    if (f.tiled || planar != PLANARCONFIG_CONTIG) return l;
    const auto bps = f.bitsPerSample;
    const auto spp = f.samplesPerPixel;
    const auto ph = f.photometric;
    if (spp == 1 && bps == 1 && (ph == PHOTOMETRIC_MINISWHITE || ph == PHOTOMETRIC_MINISBLACK)) {
        l.kind = RowKind::Bilevel;
        l.invert = ph == PHOTOMETRIC_MINISBLACK;
    } else if (spp == 1 && bps == 8 && (ph == PHOTOMETRIC_MINISWHITE || ph == PHOTOMETRIC_MINISBLACK)) {
        l.kind = RowKind::Grey8;
        l.invert = ph == PHOTOMETRIC_MINISWHITE;
    } else if (spp == 1 && ph == PHOTOMETRIC_PALETTE && (bps == 1 || bps == 2 || bps == 4 || bps == 8)) {
        l.palette = ReadPalette(tif, bps);
        if (!l.palette.r.empty()) l.kind = RowKind::Palette;
    } else if (bps == 8 && (spp == 3 || spp == 4) &&
               (ph == PHOTOMETRIC_RGB || (ph == PHOTOMETRIC_YCBCR && f.compression == COMPRESSION_JPEG))) {
        if (ph == PHOTOMETRIC_YCBCR) TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        l.kind = RowKind::Rgb;
    }
    return l;
}

int RasterDepth(const TiffPageFacts& f, const Palette* palette) {
    const auto ph = f.photometric;
    if (f.samplesPerPixel == 1 && (ph == PHOTOMETRIC_MINISWHITE || ph == PHOTOMETRIC_MINISBLACK))
        return f.bitsPerSample == 1 ? 1 : 8;
    if (ph == PHOTOMETRIC_PALETTE && palette && !palette->r.empty())
        return palette->blackWhite ? 1 : palette->grey ? 8 : 24;
    return 24;
}

void ConvertRow(const Layout& l, const std::uint8_t* in, std::uint16_t bps, std::uint16_t spp, Raster& out, int y) {
    std::uint8_t* row = out.Row(y);
    const int w = out.width;
    switch (l.kind) {
    case RowKind::Bilevel:
        for (std::size_t i = 0; i < out.stride; ++i) row[i] = l.invert ? static_cast<std::uint8_t>(~in[i]) : in[i];
        if (w % 8) row[out.stride - 1] &= static_cast<std::uint8_t>(0xFF << (8 - w % 8));
        break;
    case RowKind::Grey8:
        for (int x = 0; x < w; ++x) row[x] = l.invert ? static_cast<std::uint8_t>(255 - in[x]) : in[x];
        break;
    case RowKind::Palette: {
        const int mask = (1 << bps) - 1;
        const Palette& p = l.palette;
        const bool zeroIsBlack = p.blackWhite && p.r[0] == 0;
        if (out.bitsPerPixel == 1) std::memset(row, 0, out.stride);
        for (int x = 0; x < w; ++x) {
            const long bit = static_cast<long>(x) * bps;
            const int idx = (in[bit >> 3] >> (8 - bps - (bit & 7))) & mask;
            if (out.bitsPerPixel == 1) {
                if ((idx == 0) == zeroIsBlack) row[x >> 3] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
            } else if (out.bitsPerPixel == 8) {
                row[x] = p.r[idx];
            } else {
                row[3 * x] = p.r[idx];
                row[3 * x + 1] = p.g[idx];
                row[3 * x + 2] = p.b[idx];
            }
        }
        break;
    }
    case RowKind::Rgb:
        if (spp == 3) {
            std::memcpy(row, in, out.stride);
        } else {
            for (int x = 0; x < w; ++x) std::memcpy(row + 3 * x, in + spp * x, 3);
        }
        break;
    case RowKind::None:
        break;
    }
}

// Whether a stored row is already the raster's row (up to an inversion done in place).
bool RowsAsStored(const Layout& l, const TiffPageFacts& f, tmsize_t lineSize) {
    const bool sameBytes = static_cast<std::size_t>(lineSize) == Raster::StrideFor(static_cast<int>(f.width), f.bitsPerPixel);
    return sameBytes && (l.kind == RowKind::Bilevel || l.kind == RowKind::Grey8 ||
                         (l.kind == RowKind::Rgb && f.samplesPerPixel == 3));
}

// Inverts (when the layout says so) and clears the padding bits of rows read as stored.
void FinishStoredRows(const Layout& l, Raster& out, std::uint32_t y0, std::uint32_t rows) {
    for (std::uint32_t r = 0; r < rows; ++r) {
        std::uint8_t* row = out.Row(static_cast<int>(y0 + r));
        if (l.invert) {
            for (std::size_t i = 0; i < out.stride; ++i) row[i] = static_cast<std::uint8_t>(~row[i]);
        }
        if (l.kind == RowKind::Bilevel && out.width % 8)
            row[out.stride - 1] &= static_cast<std::uint8_t>(0xFF << (8 - out.width % 8));
    }
}

// Strips decoded between two asks of the budget's time at most, and bytes: small strips cost
// less to decode than the ask.
constexpr std::uint32_t kStripsBetweenChecks = 64;
constexpr tmsize_t kBytesBetweenChecks = 1 << 20;

Raster DecodeStrips(TIFF* tif, const TiffPageFacts& f, const Layout& l, Raster out, const std::string& what,
                    const std::string* lastError, const PageBudget& budget) {
    std::uint32_t rps = 0;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rps);
    rps = std::clamp<std::uint32_t>(rps, 1, f.height);
    const tmsize_t lineSize = TIFFScanlineSize(tif);
    const tmsize_t stripSize = TIFFStripSize(tif);
    if (lineSize <= 0 || stripSize <= 0) RaiseVxError(Describe("Damaged TIFF page: " + what, lastError));
    // Rows the raster holds as stored are decoded straight into it: no second buffer.
    const bool direct = RowsAsStored(l, f, lineSize);
    std::vector<std::uint8_t> buf(direct ? 0 : static_cast<std::size_t>(stripSize));
    const std::uint32_t strips = TIFFNumberOfStrips(tif);
    std::uint32_t sinceCheck = 0;
    tmsize_t bytesSinceCheck = 0;
    for (std::uint32_t s = 0; s < strips; ++s) {
        const std::uint32_t y0 = s * rps;
        if (y0 >= f.height) break;
        const std::uint32_t rows = std::min(rps, f.height - y0);
        bytesSinceCheck += lineSize * rows;
        if (++sinceCheck >= kStripsBetweenChecks || bytesSinceCheck >= kBytesBetweenChecks) {
            budget.Check("decoding", what);
            sinceCheck = 0;
            bytesSinceCheck = 0;
        }
        std::uint8_t* into = direct ? out.Row(static_cast<int>(y0)) : buf.data();
        if (TIFFReadEncodedStrip(tif, s, into, lineSize * rows) < 0)
            RaiseVxError(Describe("Damaged TIFF page: " + what, lastError));
        if (direct) {
            FinishStoredRows(l, out, y0, rows);
            continue;
        }
        for (std::uint32_t r = 0; r < rows; ++r)
            ConvertRow(l, buf.data() + r * lineSize, f.bitsPerSample, f.samplesPerPixel, out, static_cast<int>(y0 + r));
    }
    return out;
}

// Rows of libtiff's RGBA image decoded at once: whole strips (or rows of tiles), as many as
// hold about kRgbaBandSamples samples, at least one. libtiff decodes a strip or tile in one go,
// with all its samples: a page of a thousand samples a pixel holds a thousand times the samples
// of a grey one in as many pixels.
struct RgbaBand {
    std::uint32_t rows = 1;
    long long samples = 0;  // of the band's pixels, all samples counted
};

RgbaBand RgbaBandOf(TIFF* tif, const TiffPageFacts& f) {
    std::uint32_t unit = 0;
    if (TIFFIsTiled(tif)) {
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &unit);
    } else {
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &unit);
    }
    unit = std::clamp<std::uint32_t>(unit, 1, std::max<std::uint32_t>(f.height, 1));
    const std::uint64_t rowSamples = std::uint64_t{std::max<std::uint32_t>(f.width, 1)} *
                                     std::max<std::uint16_t>(f.samplesPerPixel, 1);
    const auto units = std::max<std::uint64_t>(1, kRgbaBandSamples / (std::uint64_t{unit} * rowSamples));
    RgbaBand band;
    band.rows = static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{unit} * units, f.height));
    band.rows = std::max<std::uint32_t>(band.rows, 1);
    band.samples = static_cast<long long>(band.rows * rowSamples);
    return band;
}

// Whether libtiff's RGBA image turns this page upside down for a top-left raster: it does so
// within each band it is asked for, so the bands then go from the bottom up.
bool StoredBottomUp(TIFF* tif) {
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
    return orientation == ORIENTATION_BOTLEFT || orientation == ORIENTATION_BOTRIGHT ||
           orientation == ORIENTATION_LEFTBOT || orientation == ORIENTATION_RIGHTBOT;
}

void PutRgbaRow(const std::uint32_t* in, Raster& out, int y) {
    std::uint8_t* row = out.Row(y);
    for (int x = 0; x < out.width; ++x) {
        const std::uint32_t p = in[x];
        if (out.bitsPerPixel == 8) {
            row[x] = static_cast<std::uint8_t>(TIFFGetR(p));
        } else if (out.bitsPerPixel == 24) {
            row[3 * x] = static_cast<std::uint8_t>(TIFFGetR(p));
            row[3 * x + 1] = static_cast<std::uint8_t>(TIFFGetG(p));
            row[3 * x + 2] = static_cast<std::uint8_t>(TIFFGetB(p));
        } else {
            out.SetBlack1(x, y, TIFFGetR(p) < 128);
        }
    }
}

struct RgbaImage {
    TIFFRGBAImage image{};
    bool begun = false;
    ~RgbaImage() {
        if (begun) TIFFRGBAImageEnd(&image);
    }
};

// Begins libtiff's RGBA image of the current directory, or raises what libtiff says it cannot
// do: the one test, for decoding and for the check before a page is stored as it is, of whether
// a layout the strip path does not know can be decoded.
void BeginRgba(TIFF* tif, RgbaImage& rgba, const std::string& what) {
    char emsg[1024] = "";
    rgba.begun = TIFFRGBAImageBegin(&rgba.image, tif, 0, emsg) != 0;
    if (!rgba.begun) RaiseVxError("Unsupported TIFF page (" + std::string(emsg) + "): " + what);
}

// Decodes through libtiff's RGBA image band by band (whole strips or rows of tiles), asking the
// budget's time between bands, so that no page holds a 4-byte-a-pixel copy of itself or decodes
// on for longer than the page may take.
Raster DecodeRgba(TIFF* tif, const TiffPageFacts& f, const RgbaBand& band, Raster out, const std::string& what,
                  const std::string* lastError, const PageBudget& budget) {
    RgbaImage rgba;
    BeginRgba(tif, rgba, what);
    rgba.image.req_orientation = ORIENTATION_TOPLEFT;
    const bool bottomUp = StoredBottomUp(tif);
    std::vector<std::uint32_t> buf(static_cast<std::size_t>(f.width) * band.rows);
    for (std::uint32_t row = 0; row < f.height; row += band.rows) {
        budget.Check("decoding", what);
        const std::uint32_t rows = std::min(band.rows, f.height - row);
        rgba.image.row_offset = static_cast<int>(row);
        rgba.image.col_offset = 0;
        if (!TIFFRGBAImageGet(&rgba.image, buf.data(), f.width, rows))
            RaiseVxError(Describe("Damaged TIFF page: " + what, lastError));
        // A band's decoding cannot be stopped part way: once it is done, its rows are turned
        // into the raster only within the budget.
        budget.Check("decoding", what);
        const std::uint32_t top = bottomUp ? f.height - row - rows : row;
        for (std::uint32_t r = 0; r < rows; ++r)
            PutRgbaRow(buf.data() + static_cast<std::size_t>(r) * f.width, out, static_cast<int>(top + r));
    }
    return out;
}

}  // namespace

void TiffOpenOptionsDeleter::operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }

TiffOpenOptionsPtr QuietTiffOptions(std::string* lastError, std::string* jpegWarning) {
    SilenceGlobalHandlers();
    TiffOpenOptionsPtr opts(TIFFOpenOptionsAlloc());
    TIFFOpenOptionsSetErrorHandlerExtR(opts.get(), CaptureError, lastError);
    TIFFOpenOptionsSetWarningHandlerExtR(opts.get(), CaptureJpegWarning, jpegWarning);
    TIFFOpenOptionsSetMaxSingleMemAlloc(opts.get(), static_cast<tmsize_t>(kMaxRasterBytes));
    return opts;
}

TiffPtr OpenTiffQuiet(const std::string& path, const char* mode, std::string* lastError) {
    auto opts = QuietTiffOptions(lastError);
    return TiffPtr(TIFFOpenExt(path.c_str(), mode, opts.get()));
}

TiffPtr OpenTiffMemory(std::vector<std::uint8_t>& bytes, const char* mode, std::string* lastError) {
    auto opts = QuietTiffOptions(lastError);
    auto* file = new MemoryFile{&bytes};
    TIFF* tif = TIFFClientOpenExt("memory", mode, file, MemRead, MemWrite, MemSeek, MemClose, MemSize, MemMap, MemUnmap,
                                  opts.get());
    if (!tif) delete file;  // libtiff closes only what it opened
    return TiffPtr(tif);
}

void ReadTiffDpi(TIFF* tif, double& xDpi, double& yDpi) {
    float xr = 0, yr = 0;
    std::uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    const PageDpi dpi = SanePageDpi(TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xr) ? DpiFromTiff(xr, unit) : 0,
                                    TIFFGetField(tif, TIFFTAG_YRESOLUTION, &yr) ? DpiFromTiff(yr, unit) : 0);
    xDpi = dpi.x;
    yDpi = dpi.y;
}

TiffPageFacts ReadTiffFacts(TIFF* tif) {
    TiffPageFacts f;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &f.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &f.height);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &f.bitsPerSample);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &f.samplesPerPixel);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &f.compression);
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &f.photometric))
        f.photometric = f.samplesPerPixel >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISWHITE;
    f.tiled = TIFFIsTiled(tif) != 0;
    ReadTiffDpi(tif, f.xDpi, f.yDpi);
    Palette p;
    if (f.photometric == PHOTOMETRIC_PALETTE && f.bitsPerSample <= 8) p = ReadPalette(tif, f.bitsPerSample);
    f.bitsPerPixel = RasterDepth(f, &p);
    return f;
}

namespace {

// The facts and row layout of the current directory; raises for what cannot be decoded.
Layout RequireLayout(TIFF* tif, const TiffPageFacts& f, const std::string& what, const std::string* lastError) {
    CheckPageSize(f.width, f.height, std::max(f.bitsPerPixel, 32), what);
    std::uint16_t planar = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    Layout l = ChooseLayout(tif, f, planar);
    if (l.kind != RowKind::None) {
        if (TIFFScanlineSize(tif) <= 0 || TIFFStripSize(tif) <= 0)
            RaiseVxError(Describe("Damaged TIFF page: " + what, lastError));
        return l;
    }
    RgbaImage rgba;
    BeginRgba(tif, rgba, what);
    return l;
}

// A strip or tile whose data runs past the end of the file is damage: the page is refused before
// its raster is made (a page of 10000 x 10000 pixels whose one strip of 100 MB the file holds a
// thousand bytes of). Old-style JPEG pages find their data their own way.
// `chunks` is how many strips or tiles the page is stored in.
void RequireChunksInFile(TIFF* tif, const TiffPageFacts& f, std::uint32_t chunks, const std::string& what) {
    if (f.compression == COMPRESSION_OJPEG) return;
    const std::uint64_t size = TIFFGetSizeProc(tif)(TIFFClientdata(tif));
    for (std::uint32_t i = 0; i < chunks; ++i) {
        const std::uint64_t offset = TIFFGetStrileOffset(tif, i), bytes = TIFFGetStrileByteCount(tif, i);
        if (bytes > 0 && (offset > size || bytes > size - offset)) {
            RaiseVxError("Damaged TIFF page: " + what + " (" + (TIFFIsTiled(tif) ? "tile " : "strip ") + std::to_string(i) +
                         " runs past the end of the file)");
        }
    }
}

}  // namespace

void RequireDecodableTiffDirectory(TIFF* tif, const std::string& what, const std::string* lastError) {
    RequireLayout(tif, ReadTiffFacts(tif), what, lastError);
}

Raster DecodeTiffDirectory(TIFF* tif, const std::string& what, const std::string* lastError) {
    PageBudget budget;
    return DecodeTiffDirectory(tif, what, lastError, budget);
}

Raster DecodeTiffDirectory(TIFF* tif, const std::string& what, const std::string* lastError, PageBudget& budget) {
    const PageBudget::Work work(budget);
    budget.Check("decoding", what);
    const TiffPageFacts f = ReadTiffFacts(tif);
    const Layout l = RequireLayout(tif, f, what, lastError);
    const long long pixels = static_cast<long long>(f.width) * f.height;
    const std::uint32_t chunks = TIFFIsTiled(tif) ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    if (chunks > std::max(pixels / kMinPixelsPerChunk, 1LL)) {
        RaiseVxError("Page too large to decode: " + std::to_string(f.width) + " x " + std::to_string(f.height) +
                     " pixels in " + std::to_string(chunks) + (TIFFIsTiled(tif) ? " tiles" : " strips") +
                     ", more than one for each " + std::to_string(kMinPixelsPerChunk) + " pixels: " + what);
    }
    RequireChunksInFile(tif, f, chunks, what);
    budget.AllowPixels(pixels);
    const auto rasterBytes = [&] { return (static_cast<long long>(f.width) * f.bitsPerPixel + 7) / 8 * f.height; };
    if (l.kind == RowKind::None) {
        // A band is decoded without a pause: one too large could not be stopped in time.
        const RgbaBand band = RgbaBandOf(tif, f);
        if (band.samples > kMaxRgbaBandSamples) {
            RaiseVxError("Page too large to decode: " + std::to_string(f.width) + " x " + std::to_string(f.height) +
                         " pixels in strips or tiles of " + std::to_string(band.rows) + " rows, " +
                         std::to_string(band.samples) + " samples each (" + std::to_string(f.samplesPerPixel) +
                         " a pixel), more than " + std::to_string(kMaxRgbaBandSamples) + ": " + what);
        }
        // The raster, one band of libtiff's RGBA image (4 bytes a pixel) and its samples as libtiff
        // decodes them beside it.
        const long long sampleBytes = std::max(1, (f.bitsPerSample + 7) / 8);
        budget.CheckDecodeBytes(f.width, f.height,
                                rasterBytes() + 4LL * band.rows * f.width + band.samples * sampleBytes, what);
        Raster out = Raster::Blank(static_cast<int>(f.width), static_cast<int>(f.height), f.bitsPerPixel, f.xDpi, f.yDpi);
        return DecodeRgba(tif, f, band, std::move(out), what, lastError, budget);
    }
    // The raster, and a strip beside it where its rows are not stored as the raster holds them.
    const bool direct = RowsAsStored(l, f, TIFFScanlineSize(tif));
    budget.CheckDecodeBytes(f.width, f.height, rasterBytes() + (direct ? 0 : std::max<tmsize_t>(TIFFStripSize(tif), 0)),
                            what);
    Raster out = Raster::Blank(static_cast<int>(f.width), static_cast<int>(f.height), f.bitsPerPixel, f.xDpi, f.yDpi);
    return DecodeStrips(tif, f, l, std::move(out), what, lastError, budget);
}

std::string TiffCompressionName(std::uint16_t c) {
    switch (c) {
    case COMPRESSION_NONE: return "None";
    case COMPRESSION_CCITTRLE: return "CCITT RLE";
    case COMPRESSION_CCITTFAX3: return "CCITT G3";
    case COMPRESSION_CCITTFAX4: return "CCITT G4";
    case COMPRESSION_LZW: return "LZW";
    case COMPRESSION_OJPEG: return "Old JPEG";
    case COMPRESSION_JPEG: return "JPEG";
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE: return "Deflate";
    case COMPRESSION_PACKBITS: return "PackBits";
    default: return "Code " + std::to_string(c);
    }
}

}  // namespace sv::vx

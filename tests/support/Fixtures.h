// Test fixtures for the imaging component, made by code at test time: patterned
// pages of each depth, multi-page TIFFs, JPEG bytes and small PDFs with scanned-image
// or vector pages. Independent of the component's own readers and writers.
#pragma once

#include "platform/vexilon/Raster.h"
#include "tests/support/TempDir.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sv::vx::test {

using ::sv::test::TempDir;

// A deterministic page of the given depth (1, 8 or 24): white paper with dark
// blocks and bars whose layout depends on `seed`, so pages of one file differ.
Raster MakePattern(int width, int height, int bitsPerPixel, double dpi = 300, unsigned seed = 1);

// An 8-bit page whose values are palette indexes 0..3 (for palette TIFFs).
Raster MakeIndexPattern(int width, int height, unsigned seed = 1);

struct TiffOptions {
    std::uint16_t compression = 1;  // libtiff COMPRESSION_* (1 none, 4 G4, 5 LZW, 7 JPEG, 8 Deflate, 32773 PackBits)
    bool minIsBlack = false;        // 1-bit and 8-bit pages: store with MinIsBlack (else 1-bit MinIsWhite, 8-bit MinIsBlack)
    std::uint32_t rowsPerStrip = 0; // 0 = the whole page in one strip
    bool tiled = false;             // tiles of 64 x 64 pixels instead of strips
    bool palette = false;           // 8-bit pages are palette indexes 0..3 into a 4-colour map
};

// Writes the pages into a new TIFF file (one directory per page). Throws on failure.
void WriteTiff(const std::string& path, const std::vector<Raster>& pages, const TiffOptions& options = {});

// How a page of WriteTiffOfDepths is stored: samples of bitsPerSample bits, samplesPerPixel
// of them, as the photometric (libtiff PHOTOMETRIC_*) reads them: a palette a grey ramp,
// RGB with a fourth sample alpha, SEPARATED four inks (CMYK).
struct TiffDepth {
    std::uint16_t bitsPerSample = 8;
    std::uint16_t samplesPerPixel = 1;
    std::uint16_t photometric = 1;  // MinIsBlack
};

// Writes uncompressed pages of the given stored depths (the depths WriteTiff does not make:
// 4-bit palette, 16-bit grey, RGBA, CMYK...), each a pattern of stripes. Throws on failure.
void WriteTiffOfDepths(const std::string& path, int width, int height, const std::vector<TiffDepth>& pages);

// The four colours of the palette TIFFs, as R, G, B bytes.
const std::uint8_t* PaletteColour(int index);

// A 1-bit page as a raw CCITT G4 stream (MinIsWhite coding, as a TIFF strip holds it).
std::vector<std::uint8_t> EncodeG4(const Raster& page);

// A whole GIF file of an 8-bit page of palette indexes 0..3 (PaletteColour), one frame.
std::vector<std::uint8_t> MakeGif(const Raster& indexes);

// How MakeJpeg codes a page. Progressive and RGB-stored (components 'R', 'G', 'B'
// with an Adobe marker saying "no transform") are forms scanners rarely write.
struct JpegForm {
    int quality = 90;
    bool progressive = false;
    bool storedAsRgb = false;  // colour pages only
    // Grey pages: progressive in a scan for each coefficient and each of `refinements` + 1 bits of
    // successive approximation (2 + 63 x 2 scans for 1, 4 + 63 x 4 for 3); 0: as `progressive`.
    int refinements = 0;
};

// A whole JPEG file (8-bit grey or 24-bit colour page), with the page's resolution in JFIF.
std::vector<std::uint8_t> MakeJpeg(const Raster& page, const JpegForm& form);
inline std::vector<std::uint8_t> MakeJpeg(const Raster& page, int quality = 90) {
    return MakeJpeg(page, JpegForm{quality});
}

struct PdfPage {
    enum class Kind { ScannedImage, Vector };
    enum class Encoding { Flate, Dct, G4 };
    Kind kind = Kind::Vector;
    Raster image{};                     // ScannedImage: the page's image, placed over the whole page
    Encoding encoding = Encoding::Flate;
    double widthPt = 595.0;            // Vector pages (scanned pages take pixels * 72 / dpi)
    double heightPt = 842.0;
};

// Writes a PDF with the given pages; a non-empty user password encrypts it.
void WritePdf(const std::string& path, const std::vector<PdfPage>& pages, const std::string& userPassword = "");

std::vector<std::uint8_t> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

// An input tree of small one-page TIFFs below root: folders "f0", "f1"... each holding files
// "p0.tif", "p1.tif"... of the same bytes. Returns root.
std::string WriteTiffTree(const std::string& root, int folders, int filesPerFolder);

// Pixels that differ between two rasters of the same size and depth (-1 when size or depth differ).
long CountDifferentPixels(const Raster& a, const Raster& b);

}  // namespace sv::vx::test

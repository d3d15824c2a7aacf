// Reading TIFF files with libtiff: page count, page facts and decoding any page
// (1-bit, grey, palette, RGB and, through libtiff's RGBA path, everything else it
// knows) into a Raster. libtiff's messages never reach the terminal.
#pragma once

#include "platform/vexilon/PageBudget.h"
#include "platform/vexilon/codecs/LoadedPage.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

typedef struct tiff TIFF;
typedef struct TIFFOpenOptions TIFFOpenOptions;

namespace sv::vx {

struct TiffCloser {
    void operator()(TIFF* tif) const;
};
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

struct TiffOpenOptionsDeleter {
    void operator()(TIFFOpenOptions* options) const;
};
using TiffOpenOptionsPtr = std::unique_ptr<TIFFOpenOptions, TiffOpenOptionsDeleter>;

// Options for TIFFOpenExt / TIFFClientOpenExt that keep every libtiff message off
// the terminal: errors land in `*lastError` (which must outlive the handle),
// warnings are dropped but the first of libjpeg's, which lands in `*jpegWarning` when
// given and empty, and no single allocation may exceed the raster limit.
TiffOpenOptionsPtr QuietTiffOptions(std::string* lastError, std::string* jpegWarning = nullptr);

// Opens a TIFF with libtiff's messages captured instead of printed; the last
// error text is kept in `*lastError` (which must outlive the handle). Returns
// nullptr when libtiff refuses the file.
TiffPtr OpenTiffQuiet(const std::string& path, const char* mode, std::string* lastError);

// A TIFF held in memory, read or written (mode as for TIFFOpen; writing grows the bytes),
// with libtiff's messages captured as OpenTiffQuiet does. The bytes and lastError must
// outlive the handle. Returns nullptr when libtiff refuses the data. The one in-memory
// adapter of the TIFF readers and writers.
TiffPtr OpenTiffMemory(std::vector<std::uint8_t>& bytes, const char* mode, std::string* lastError);

// The facts of the current directory of an open TIFF, as the info commands report them.
struct TiffPageFacts {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint16_t bitsPerSample = 1;
    std::uint16_t samplesPerPixel = 1;
    std::uint16_t compression = 1;
    std::uint16_t photometric = 0;
    bool tiled = false;
    double xDpi = 0;
    double yDpi = 0;
    int bitsPerPixel = 1;  // depth of the Raster this page decodes to (1, 8 or 24)
};
TiffPageFacts ReadTiffFacts(TIFF* tif);

// The resolution of the current directory in dots per inch, sane or 0 (Resolution.h); a
// missing Y resolution is taken to equal X's. What every reader and writer of TIFF pages uses.
void ReadTiffDpi(TIFF* tif, double& xDpi, double& yDpi);

// Decodes the current directory of an open TIFF within the page's budget (PageBudget.h; one of
// its own when none is given). `what` names the data in error texts. The budget's time is asked
// between strips (every few strips when they are small) and, for a page read through libtiff's
// RGBA image (the layouts the strip path does not know), before each band of about
// kRgbaBandSamples samples (all the samples of each pixel counted) and again once it is decoded;
// a page whose strips or tile rows hold more than kMaxRgbaBandSamples, that is stored in more
// strips or tiles than one for each kMinPixelsPerChunk of its pixels, or whose decoding would
// take more than the budget's memory, is refused before it is decoded.
Raster DecodeTiffDirectory(TIFF* tif, const std::string& what, const std::string* lastError);
Raster DecodeTiffDirectory(TIFF* tif, const std::string& what, const std::string* lastError, PageBudget& budget);

inline constexpr long long kRgbaBandSamples = 4LL << 20;
// libtiff reads each strip or tile of a page apart, a few microseconds each: a page stored in
// more of them than one for each 16 of its pixels (a page of a million strips of one pixel) is
// refused. An ordinary page has one for each row of hundreds of pixels at the most, or tiles of
// at least 16 x 16.
inline constexpr long long kMinPixelsPerChunk = 16;
inline constexpr long long kMaxRgbaBandSamples = 32LL << 20;

// Raises what DecodeTiffDirectory would raise for the layout of the current directory (size,
// depth, photometric, planar configuration) without decoding it: what a writer checks before
// it stores a page as it is, so that it never writes a page the component cannot open.
void RequireDecodableTiffDirectory(TIFF* tif, const std::string& what, const std::string* lastError);

// Name of a libtiff compression code as the info commands write it ("CCITT G4", "LZW", ...).
std::string TiffCompressionName(std::uint16_t compression);

}  // namespace sv::vx

// The grey page the barcode readers work on: an 8-bit black-and-white view of any raster,
// owned grey copies, and rotated copies for reading skewed codes. ReadingContext keeps the
// prepared page of a raster for every reader of that page.
#pragma once

#include "platform/vexilon/Raster.h"
#include "platform/vexilon/barcodes/ViewToPage.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace sv::vx {

// Pixels 0 = black .. 255 = white; stride in bytes between rows.
struct GreyView {
    const std::uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
    std::uint8_t At(int x, int y) const { return data[static_cast<std::ptrdiff_t>(y) * stride + x]; }
};

struct GreyImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // stride = width

    GreyView View() const { return {pixels.data(), width, height, width}; }
    std::uint8_t* Row(int y) { return pixels.data() + static_cast<std::size_t>(y) * width; }
    static GreyImage CopyOf(const GreyView& v);
    // Makes this image a copy of v, keeping the memory it already holds: the readers reuse
    // their scratch images page after page instead of faulting in fresh pages each time.
    void Assign(const GreyView& v);
    // Makes this image v turned a quarter counter-clockwise: its rows run up the page from
    // the bottom, its y runs right (page x = y, page y = height - 1 - x).
    void AssignQuarterTurn(const GreyView& v);
    // Makes this image v at twice its size, each pixel repeated two by two.
    void AssignDoubled(const GreyView& v);
    // Makes this image width x height pixels of v, each taken where toSource puts its centre,
    // between the four pixels of v around that point (white off v): any turn and scale of v
    // with the widths of fine bars kept.
    void AssignMapped(const GreyView& v, const ViewToPage& toSource, int width, int height);
    // Paints the rectangle (clipped) white.
    void Blank(int left, int top, int right, int bottom);
    // Paints the convex quadrilateral (corners in order), grown by margin pixels, white.
    void BlankQuad(const double xs[4], const double ys[4], double margin);
    // Makes this image v with only the convex quadrilateral (corners in order), grown by
    // margin pixels, kept: everything outside it white.
    void AssignQuad(const GreyView& v, const double xs[4], const double ys[4], double margin);
};

// The steps x of [lo, hi) at which 0 <= start + x * step < limit: lo and hi narrowed to them
// (hi <= lo where there are none).
void InsideRange(long long start, long long step, long long limit, long long& lo, long long& hi);

class ReadingContext;

// A page prepared for reading: black and white at 8 bits (grey and colour pages are
// thresholded against their surroundings once, for every reader of the page).
struct GreyPage {
    GreyView view;
    bool bilevel = false;
    std::shared_ptr<const void> keepAlive;  // the converted pixels when the raster was not 8-bit
    // The context that prepared the page and the number it gave it (0: prepared alone), so
    // that what the context keeps of a page is never used for another.
    const ReadingContext* context = nullptr;
    std::uint64_t serial = 0;
};

// Largest page the readers accept, and largest image they make of one (a turned view, a
// copy), in pixels: well inside what the library's int pixel offsets can address.
inline constexpr long long kMaxReaderPixels = 160'000'000;
// Largest page turned 45 degrees (or window of it) the readers make: a page of kMaxReaderPixels
// whose sides are at most two to one holds 2.25 times its pixels once turned (an A0 drawing at
// 300 dpi, 139 million pixels, some 287 million).
inline constexpr long long kMaxTurnedPixels = kMaxReaderPixels * 9 / 4;

// The pixel count of a width x height image the readers make; raises (naming `what`) when
// either side is negative or the count exceeds `most`.
std::size_t ReaderImagePixels(long long width, long long height, const char* what,
                              long long most = kMaxReaderPixels);

// Raises for a raster the readers cannot read: empty, short of data, over kMaxReaderPixels
// or of a depth other than 1, 8 or 24 bits.
void CheckReaderPage(const Raster& raster);
// Converts the raster into black and white at 8 bits in `into`, keeping the memory it
// already holds. Raises as CheckReaderPage does.
void ConvertToReaderPage(const Raster& raster, GreyImage& into);
// Converts the raster into grey levels at 8 bits (a colour pixel's luminance) without
// thresholding, keeping the memory `into` already holds. Raises as CheckReaderPage does.
void ConvertToLuminance(const Raster& raster, GreyImage& into);
// The same for pixels [x0, x1) of rows [y0, y1) (clipped to the page; the first of them is
// the image's top left pixel).
void ConvertToLuminance(const Raster& raster, int x0, int y0, int x1, int y1, GreyImage& into);
// The raster prepared for reading on its own (a ReadingContext keeps the prepared page of
// the pages it reads). Raises as CheckReaderPage does.
GreyPage PrepareGreyPage(const Raster& raster);

// The view rotated clockwise by `degrees` about its centre into a new image large enough
// to hold all of it (outside filled white), with the map of its points back to the source.
struct RotatedImage {
    GreyImage image;
    double degrees = 0;
    ViewToPage toSource;
};
void RotateGreyInto(const GreyView& src, double degrees, RotatedImage& into);  // reuses into's memory

}  // namespace sv::vx

// The grey page the barcode readers work on: an 8-bit view of any raster (1-bit and
// colour pages converted once per page and shared by every reader of that page),
// owned grey copies, and rotated copies for reading skewed codes.
#pragma once

#include "platform/vexilon/Raster.h"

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
    // Paints the rectangle (clipped) white.
    void Blank(int left, int top, int right, int bottom);
    // Paints the convex quadrilateral (corners in order), grown by margin pixels, white.
    void BlankQuad(const double xs[4], const double ys[4], double margin);
    // Makes this image v with only the convex quadrilateral (corners in order), grown by
    // margin pixels, kept: everything outside it white.
    void AssignQuad(const GreyView& v, const double xs[4], const double ys[4], double margin);
};

// A page prepared for reading: black and white at 8 bits (grey and colour pages are
// thresholded against their surroundings once, for every reader of the page).
struct GreyPage {
    GreyView view;
    bool bilevel = false;
    std::shared_ptr<const void> keepAlive;  // the converted pixels when the raster was not 8-bit
    std::uint64_t serial = 0;  // PrepareGreyPage: a number of its own for every page converted
};

// Largest page the readers accept, in pixels.
inline constexpr long long kMaxReaderPixels = 160'000'000;

// The prepared page of a raster. Converting happens once: the last conversion is kept
// and reused while the same pixels are read again (by the next reader).
// Raises for an empty raster, an unknown depth or a page over kMaxReaderPixels.
GreyPage PrepareGreyPage(const Raster& raster);
// The page as ZXing-cpp reads it: an 8-bit page as it is, without a copy (the library
// thresholds it itself, so it is not thresholded twice), any other page as PrepareGreyPage
// gives it. The raster must outlive the page. Raises as PrepareGreyPage does.
GreyPage PrepareLibraryPage(const Raster& raster);

// The prepared page turned a quarter counter-clockwise (as GreyImage::AssignQuarterTurn
// turns it): made once for a page from PrepareGreyPage and shared by the readers of that
// page, made afresh for any other.
GreyPage QuarterTurned(const GreyPage& page);

// The view rotated clockwise by `degrees` about its centre into a new image large enough
// to hold all of it (outside filled white). Maps a point of the rotated image back to the
// source through RotatedToSource.
struct RotatedImage {
    GreyImage image;
    double degrees = 0;
    double cx = 0, cy = 0;      // source centre
    double rcx = 0, rcy = 0;    // rotated image centre
    void RotatedToSource(double x, double y, double& sx, double& sy) const;
};
RotatedImage RotateGrey(const GreyView& src, double degrees);
void RotateGreyInto(const GreyView& src, double degrees, RotatedImage& into);  // reuses into's memory

}  // namespace sv::vx

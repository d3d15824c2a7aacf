// What rendering a PDF page will cost the renderer, measured from its content before anything is
// rendered: the renderer cannot be stopped part way, so a page whose drawing would keep it busy
// far longer than any ordinary page of its size, or take more memory than a page may, is refused
// beforehand by what it draws, the same on every machine.
//
// The walk reads the page's content as the renderer does (its forms each time they are drawn,
// nested as deep as the renderer goes, its tiling patterns, Type 3 glyphs, soft masks and
// annotation appearances) and counts, in the device pixels of the resolution asked, the work of
// the rasteriser: operators carried out, path edges crossing the rasteriser's rows, painted
// areas, dashes made, glyphs rasterised and put on the page, image samples decoded and pixels
// scaled, shaded pixels and mesh patches, pattern cells drawn, transparency groups composed; each
// clipped to the page where the renderer clips. Each is weighed by what the renderer takes for it
// (a unit is about a nanosecond of it on the machine the weights were measured on); what decides
// is the sum against a limit set from the page's pixels. Beside it the walk finds what its images
// declare (their pixels and the arrays the renderer reads of them) and the bytes of operators read.
#pragma once

#include <qpdf/QPDFPageObjectHelper.hh>

#include <array>
#include <cstddef>
#include <string>

namespace sv::vx {

// The kinds of the renderer's work, each named in a refusal by what is counted of it.
enum class DrawingWork { Operators, PathEdges, Painting, Dashes, Glyphs, Images, Shading, PatternCells, Groups, Fonts };
inline constexpr std::size_t kDrawingWorkKinds = 10;

struct PdfDrawingLimits {
    double work = 0;              // units of the renderer's work the page may take
    double patternWork = 0;       // of it, on tiling pattern cells
    double memory = 0;            // bytes the renderer may hold at once for one thing drawn
    std::size_t contentBytes = 0; // bytes of operators held decoded
    double operators = 0;         // operators carried out, forms' counted each time drawn
    double imagePixels = 0;       // of every image drawn
    int arrayItems = 0;           // of an image's /Decode, /Filter or /DecodeParms array
    bool blackAndWhite = false;   // the page is rendered in black and white (PdfRendersInBlackAndWhite)
};

struct PdfDrawingCost {
    // The renderer's work: in all, for each kind, and how much of each kind was counted (the
    // operators, path edges crossing rows, pixels painted, dashes, glyphs, image samples,
    // pixels shaded or mesh parts filled, pattern cells, pixels composed, fonts set up).
    double work = 0;
    std::array<double, kDrawingWorkKinds> workOf{};
    std::array<double, kDrawingWorkKinds> countOf{};
    // The most memory one thing drawn takes the renderer (a path's edges, a glyph, an image
    // scaled, the transparency groups under way), and what it is.
    double memory = 0;
    std::string memoryWhat;
    bool memoryAtLeast = false;  // counted as far as past the limit: it would need more

    // What the images declare (see PdfPageImages.h), in their dictionaries or inside their data.
    double imagePixels = 0;      // of every image drawn
    double largestPixels = 0;    // of the largest one
    int largestWidth = 0, largestHeight = 0;
    std::string largestInside;   // the coding whose data declares it ("JBIG2"); empty: its dictionary
    int longestArray = 0;        // items of the longest /Decode, /Filter or /DecodeParms array
    std::string longestArrayKey; // its key ("/Decode")
    std::size_t contentBytes = 0;  // of operators read (each stream once)
    double fontProgramBytes = 0;   // of the font programs loaded, each time loaded
    double operators = 0;          // carried out

    // Whether a limit was passed, and whether the walk stopped before the end of the page (the
    // counts are then those up to there: the page holds more). Past the limit of the renderer's
    // work in all the walk goes on counting for a while, so that the counts are mostly whole.
    bool over = false;
    bool cut = false;
    bool workPassedFirst = false;  // the renderer's work passed its limit before any other limit
};

// The box of the page the renderer renders (its crop box within its media box, as the renderer
// reads them), in user space, its corners in order.
QPDFObjectHandle::Rectangle PdfRenderedBox(QPDFPageObjectHelper page);

// The page as the renderer makes it at the resolution: its pixels across and down (turned as the
// page is) and the matrix from user space to them (rows down from the top); empty when the page
// has no box.
struct PdfDeviceBox {
    double width = 0, height = 0;
    std::array<double, 6> base{};
};
PdfDeviceBox PdfPageDeviceBox(QPDFPageObjectHelper page, double xDpi, double yDpi);

// The depth, in bits per pixel, the renderer renders a page of so many pixels at: colour (24) when
// its own images stay within a second of filling and, with the raster, within a page's memory;
// else grey (8); else black and white (1), which every page within the pixel limit fits, so that
// a very large page is rendered at its resolution, where its barcodes read. A page rendered for
// reading only is never rendered in colour: the readers read a colour page as its luminance.
int PdfRenderBitsPerPixel(double pixels, bool forReading);
// Whether a page of so many pixels is rendered in black and white, for reading or not (pages past
// grey's room: from about an A1 at 300 dpi), where the renderer does some work far more slowly.
bool PdfRendersInBlackAndWhite(double pixels);

// The cost of rendering `page` at the resolution. The walk stops as soon as one of `limits` is
// passed, the renderer's work in all some way past it.
PdfDrawingCost MeasurePdfPageDrawing(QPDFPageObjectHelper page, double xDpi, double yDpi,
                                     const PdfDrawingLimits& limits);

}  // namespace sv::vx

// What each step of the renderer's work weighs in the measure of a PDF page's drawing
// (PdfDrawingCost.h): about a nanosecond of the renderer for each unit, measured with it rendering
// pages made to show one kind of work at a time, anti-aliased, at 300 dpi, side by side with a
// plain letter of text (bench/platform/vexilon/drawing_cost_bench.cpp). What matters is their
// proportion to each other and to the limit a page's pixels give (PdfPageImages.h).
#pragma once

#include <cstddef>

namespace sv::vx::drawing {

// The rasteriser samples each pixel row four times over when anti-aliasing.
inline constexpr double kRowsPerPixel = 4;

inline constexpr double kContentByte = 4;        // a byte of operators read
inline constexpr double kOperator = 120;         // an operator carried out
inline constexpr double kStateSave = 3200;       // the graphics state saved (q) and restored (Q)
inline constexpr double kClipCopy = 150;         // and each clipping path with it
inline constexpr double kSegment = 120;          // a line of a path made (curves flattened into lines)
inline constexpr double kCrossing = 25;          // a path's edge crossing a row of the rasteriser
inline constexpr double kPaint = 3500;           // a path filled or stroked: made ready for the rasteriser
inline constexpr double kPaintRow = 50;          // a row of pixels painted
inline constexpr double kPaintRowPixel = 0.03;   // and its buffer cleared for each pixel of the page's width
inline constexpr double kPaintPixel = 16;        // a pixel painted
// and more for a large area, up to kPaintLargePixel more for kPaintLargeArea pixels and beyond
// (a square of a few millimetres costs about as much a pixel as the whole page)
inline constexpr double kPaintLargePixel = 1;
inline constexpr double kPaintLargeArea = 4'000'000;
inline constexpr double kClipPixel = 0.15;       // and tested against a clipping path
inline constexpr double kClipRow = 25;           // a row painted tested against a clipping path
// In black and white a pixel painted under clipping paths takes the renderer far longer than in
// grey, more with each path: 30 page fills under 16 clipping paths take it 7.4 s against 1.3 s.
inline constexpr double kMonoClipPixel = 16;
inline constexpr double kMonoClipPathPixel = 5;  // for each clipping path
inline constexpr double kDash = 4000;            // a dash made and stroked
inline constexpr double kGlyphDash = 650;        // in a Type 3 glyph's procedure
inline constexpr double kGlyph = 250;            // a glyph placed
inline constexpr double kHiddenGlyph = 80;       // a glyph of invisible text
inline constexpr double kGlyphPixel = 19;        // a pixel of a glyph rasterised
inline constexpr double kGlyphBlitPixel = 1.5;   // a pixel of a glyph put on the page
inline constexpr double kFontSetup = 50000;      // a font at a size the renderer does not hold
inline constexpr double kFontLoad = 200000;      // a font's program loaded (none of its sizes held)
inline constexpr double kFontProgramByte = 44;   // and for each byte of the program inflated
inline constexpr double kFontMade = 5000;        // a font of a content's resources made as it is drawn
inline constexpr double kImageSample = 12;       // a sample of an image decoded
inline constexpr double kImagePixel = 12;        // a pixel of an image scaled
inline constexpr double kMaskedPixel = 50;       // and through its mask
inline constexpr double kSoftMaskPixel = 9;      // a pixel of the page's soft mask an image's mask is drawn into
inline constexpr double kCodedSample = 30;       // a sample decoded of JBIG2, progressive JPEG or CCITT data
inline constexpr double kJpxSample = 65;         // of JPEG 2000 data
inline constexpr double kShadePixel = 85;        // a pixel shaded
inline constexpr double kFunctionStep = 17;      // a step of a function run (a calculator's token, ...)
inline constexpr double kFunctionSetup = 20;     // a function read: each sample of a table, each token
inline constexpr double kMeshPart = 6000;        // a patch mesh's part filled
inline constexpr double kMeshTriangle = 22000;   // a triangle of a mesh filled, on the page or not
inline constexpr double kPatternCell = 8000;     // a tiling pattern's cell drawn anew
inline constexpr double kPatternTile = 400;      // a cell copied (drawn once, when its step is its size)
// In black and white, until the page has painted a fill or stroke of a plain colour on itself, the
// renderer draws every cell anew whatever its step, each in some milliseconds (a little more on a
// larger page), besides the cell's drawing: a letter filled with 2000 cells of 16 points takes it
// 6 s, where grey takes 0.4 s; once a plain fill is painted first, 0.1 s.
inline constexpr double kMonoPatternCell = 3'000'000;
inline constexpr double kMonoPatternCellPixel = 100;  // for each pixel of the page's width
inline constexpr double kGroupPixel = 30;        // a pixel of a transparency group or soft mask
inline constexpr double kAnnotation = 20000;     // an annotation's appearance set up
inline constexpr double kFormDrawn = 30000;      // a form drawn: its state set up, its stream read anew

// Bytes the renderer holds: for each crossing of a path's edge with a row, each dash, each pixel
// of a glyph, of an image scaled (for each colour component) and of a transparency group, and
// for each byte of a font program loaded (its bytes read, and a copy made of them).
inline constexpr double kCrossingBytes = 24;
inline constexpr double kProgramBytes = 2;
inline constexpr double kDashBytes = 160;
inline constexpr double kGlyphBytes = 2;
inline constexpr double kGroupBytes = 5;

// A glyph larger than this many pixels is rasterised each time it is drawn (the renderer keeps
// smaller ones: room for eight of a font's glyphs at that size within a page's memory).
inline constexpr double kKeptGlyphPixels = 1 << 20;
// A Type 3 glyph whose box is larger than this many pixels is drawn by its procedure each time
// (500 glyphs of 100 points whose box is 417 x 417 pixels take the renderer 500 times one).
inline constexpr double kKeptType3GlyphPixels = 100'000;
// Glyphs the renderer rasterises of a font at one size before all its codes in use are kept.
inline constexpr double kGlyphsOfAFont = 256;
// Fonts at a size the renderer keeps at once.
inline constexpr std::size_t kKeptFonts = 16;

}  // namespace sv::vx::drawing

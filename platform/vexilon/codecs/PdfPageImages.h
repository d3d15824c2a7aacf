// What a PDF page's drawing may take before it is rendered: the renderer cannot be stopped part
// way, so a page is refused beforehand, with its reason, when what it draws is beyond what a page
// of its size may draw (PdfDrawingCost.h): the images it declares (their pixels, the arrays the
// renderer reads of them), the bytes of its operators, the memory one thing it draws would take,
// and the renderer's work in all, against a limit set from the page's pixels with ample room for
// every ordinary page (letters, forms, tables, drawings, maps).
#pragma once

#include "platform/vexilon/VxError.h"
#include "platform/vexilon/drawing/PdfDrawingCost.h"
#include "platform/vexilon/drawing/PdfStreamData.h"

#include <qpdf/QPDFPageObjectHelper.hh>

#include <cstddef>
#include <string>

namespace sv::vx {

// Most pixels of all the images one page draws: as many as the largest page has.
inline constexpr double kMaxPageImagePixels = static_cast<double>(kMaxPagePixels);
// Most items of an image's /Decode, /Filter or /DecodeParms array: two numbers for each of at
// most 32 colour components.
inline constexpr int kMaxImageArrayItems = 64;
// Most bytes of drawing operators a page's content, forms, patterns, glyph procedures and
// annotations hold in all, decoded: a byte for each pixel of the page, at least 8 MB (a drawing
// of a hundred thousand lines takes a few) and at most 64 MB.
inline constexpr std::size_t kMinPageContentBytes = 8 << 20;
inline constexpr std::size_t kMaxPageContentBytes = 64 << 20;
std::size_t MaxContentBytes(double pixels);
// Most operators the renderer carries out for a page, forms counted each time they are drawn:
// about as many as 64 MB of the densest content holds.
inline constexpr double kMaxPageOperators = 32'000'000;
// The renderer's work a page may take (PdfDrawingCost.h) for each of its pixels, counted at no
// fewer than it has at kDrawingFloorDpi (a page rendered at a low resolution draws what it draws
// at any) nor than kDrawingFloorPixels: what `pdftoppm -r 300 -gray` takes for 25 plain letters
// of text for a letter page, a larger page in proportion (measured side by side with each kind of
// the renderer's work, bench/platform/vexilon/drawing_cost_bench.cpp). The dearest ordinary
// pages measured (drawings of tens of thousands of lines, A3 to A0) take up to four fifths of it.
inline constexpr double kDrawingWorkPerPixel = 560;
inline constexpr double kDrawingFloorDpi = 300;
inline constexpr double kDrawingFloorPixels = 4'000'000;
// Of it, what tiling patterns' cells may take: an ordinary page fills its areas with cells of a
// few millimetres, each drawn in a few microseconds.
inline constexpr double kPatternWorkPerPixel = 100;

// The limits of a page's drawing rendered at the resolution.
PdfDrawingLimits PdfDrawingLimitsOf(QPDFPageObjectHelper page, double xDpi, double yDpi);

// Raises, before the page is rendered at the resolution, when its drawing is beyond a page's:
// "PDF page N is too large to render: it draws an image of W x H pixels, more than 150000000:
// <path>" (or "an image whose JBIG2 data holds W x H pixels"), "... it draws 500000000 dashes,
// more than the renderer may do for a page of W x H pixels: <path>" (the page's count, or "more
// than" the count where the measure stopped), "... a glyph would need N MB, more than 500 MB:
// <path>", or names the array.
void CheckPdfPageDrawing(QPDFPageObjectHelper page, int filePage, double xDpi, double yDpi, const std::string& path);

}  // namespace sv::vx

// What a PDF page declares its renderer will have to read, found from its content without
// decoding its images or rendering it: the size of its content streams, the pixels of every image it draws (inline images and image objects,
// in its content and in the forms it draws, counted for each time a form is drawn; its
// patterns, Type 3 glyphs and annotation appearances once each), and the arrays of those
// images that the renderer reads. The renderer cannot be stopped part way: a page whose images
// would keep it busy for longer than a page may take is refused before it is rendered.
#pragma once

#include "platform/vexilon/VxError.h"

#include <qpdf/QPDFPageObjectHelper.hh>

#include <cstddef>
#include <string>

namespace sv::vx {

// Most pixels of all the images one page draws: as many as the largest page has.
inline constexpr double kMaxPageImagePixels = static_cast<double>(kMaxPagePixels);
// Most items of an image's /Decode, /Filter or /DecodeParms array: two numbers for each of at
// most 32 colour components.
inline constexpr int kMaxImageArrayItems = 64;

// Most bytes of drawing operators a page's rendering reads (its content streams decoded, its
// forms' counted each time they are drawn, its patterns', glyphs' and annotations'): the renderer
// takes from half a microsecond to more than one a byte (text drawn over and over), about a
// second for this many at the worst.
inline constexpr std::size_t kMaxPageContentBytes = 2 << 20;

// The decoded data of a stream, up to `cap` bytes: qpdf decodes a stream whole however large it
// turns out (a few kilobytes may inflate to gigabytes), here decoding stops at the cap (`out`
// then holds its first `cap` bytes).
enum class StreamData { Whole, OverCap, Undecodable };
StreamData DecodeStreamCapped(QPDFObjectHandle stream, std::size_t cap, std::string& out);
// The decoded size of a content stream or array of them, or cap + 1 once beyond `cap`; streams
// that do not decode count as empty (their parsing fails as it did).
std::size_t ContentBytesCapped(QPDFObjectHandle content, std::size_t cap);

struct PdfPageImageLoad {
    double pixels = 0;           // of every image drawn (stops counting once over the limit)
    double largestPixels = 0;    // of the largest one
    int largestWidth = 0, largestHeight = 0;
    int longestArray = 0;        // items of the longest /Decode, /Filter or /DecodeParms array
    std::string longestArrayKey; // its key ("/Decode")
    std::size_t contentBytes = 0;  // of drawing operators read (stops counting once over the limit)
};

// The images page draws, as far as needed to tell whether they stay within the limits.
PdfPageImageLoad MeasurePdfPageImages(QPDFPageObjectHelper page);

// Raises "PDF page N draws images of ... pixels, more than 150000000: <path>" (or names the
// array) when the page's images are beyond the limits.
void CheckPdfPageImages(QPDFPageObjectHelper page, int filePage, const std::string& path);

}  // namespace sv::vx

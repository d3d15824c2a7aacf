// Test pages with barcodes: symbols made by ZXing-cpp's writer or drawn here from their
// definitions (patch codes, Airline 2 of 5, Postnet/Planet, Royal Mail), placed at chosen
// spots, sizes and rotations on A4 pages at 200 or 300 dpi, 1-bit or 8-bit, with noise.
#pragma once

#include "platform/vexilon/barcodes/BarcodeHit.h"
#include "platform/vexilon/Raster.h"

#include <ZXing/BarcodeFormat.h>

#include <cstdint>
#include <string>
#include <vector>

namespace sv::vx::test {

// A symbol before placing: black boxes in its own units, origin top left, no quiet zone.
struct SymbolShape {
    double width = 0;   // units
    double height = 0;  // units
    struct Box {
        double x0, y0, x1, y1;
    };
    std::vector<Box> boxes;
};

// ZXing-made symbols; units are modules. barHeight is the height of 1-D bars in modules.
// Every byte of text is one character ("\xF1" is FNC1 in Code 128); binary makes 2-D
// symbols hold the bytes as they are.
SymbolShape ZxSymbol(ZXing::BarcodeFormat format, const std::string& text, int barHeight = 40, bool binary = false);
// Our own symbologies; units are modules (narrow elements) unless noted.
// A DataMatrix symbol of rows x columns modules (square or rectangular); raises when the text
// does not fit.
SymbolShape ZxDataMatrix(const std::string& text, int rows, int columns);
SymbolShape PatchSymbol(char patch, double dpi);               // units: pixels at dpi; bars upright
SymbolShape Airline25Symbol(const std::string& digits);         // wide elements 3 modules
SymbolShape PostnetSymbol(const std::string& digitsWithCheck, bool planet, double dpi);  // pixels
SymbolShape RoyalMailSymbol(const std::string& textWithCheck, double dpi);              // pixels

// A page being drawn, A4 unless given its size in pixels: 8-bit grey until Finish.
class PageCanvas {
public:
    PageCanvas(int dpi);
    PageCanvas(int dpi, int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }
    int Dpi() const { return dpi_; }
    // The 8-bit page, row after row of Width() pixels, to draw on.
    std::uint8_t* Pixels() { return grey_.data(); }
    // Draws the symbol with its centre at (cx, cy), `unit` pixels per unit, turned clockwise
    // by `degrees`, on white paper `quiet` units wide around it; returns the rectangle the
    // symbol covers on the page.
    BarcodeRect Place(const SymbolShape& s, double cx, double cy, double unit, double degrees = 0,
                      double quiet = 10);
    // Lines of letter-like marks (text a barcode reader must not take for a code).
    void AddTextClutter(unsigned seed, int top, int bottom);
    // Smooth shading with blobs, like a photo.
    void AddPhoto(unsigned seed, int left, int top, int right, int bottom);
    // Flips about `fraction` of the pixels to random grey levels.
    void AddNoise(unsigned seed, double fraction);
    // The page at 8 bits, or thresholded to 1 bit.
    Raster Finish(int bitsPerPixel) const;

private:
    int dpi_, width_, height_;
    std::vector<std::uint8_t> grey_;
};

// The Royal Mail check character of a value (rows and columns summed modulo 6).
char RoyalMailCheck(const std::string& text);
// Postnet/Planet check digit: makes the digit sum a multiple of 10.
char PostnetCheck(const std::string& digits);

}  // namespace sv::vx::test

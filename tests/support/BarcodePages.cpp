/*
 * Makes test pages with barcodes at known places. A symbol starts as a list of black boxes in its
 * own units, built either from a matrix of the ZXing library or from the bar tables below for
 * codes drawn here. PageCanvas holds a white page of grey bytes; Place scales and turns a symbol
 * onto it and returns where it landed, so a test can compare that with what a reader finds.
 * Clutter, photo and noise write over the same bytes, so the order of calls decides what covers
 * what. Finish turns the page into a Raster and leaves the canvas unchanged.
 */
#include "tests/support/BarcodePages.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>
#include <ZXing/MultiFormatWriter.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>

// The DataMatrix writer of the ZXing-cpp 1.4 library, whose header Debian's package leaves
// out: the generic writer picks the smallest symbol, square or not, and cannot be asked for
// a size. Declared as the library was built (its constructor sets every member).
namespace ZXing::DataMatrix {
enum class SymbolShape { NONE, SQUARE, RECTANGLE };
class Writer {
public:
    Writer();
    Writer& setMargin(int margin) {
        margin_ = margin;
        return *this;
    }
    Writer& setShapeHint(SymbolShape shape) {
        shape_ = shape;
        return *this;
    }
    Writer& setMinSize(int width, int height) {
        minWidth_ = width, minHeight_ = height;
        return *this;
    }
    Writer& setMaxSize(int width, int height) {
        maxWidth_ = width, maxHeight_ = height;
        return *this;
    }
    BitMatrix encode(const std::wstring& contents, int width, int height) const;

private:
    // The library's own code fills and reads these members, so their types and order must stay as
    // it was built. Adding, removing or moving one would make it work on the wrong memory.
    SymbolShape shape_;
    int margin_ = 1, minWidth_ = -1, minHeight_ = -1, maxWidth_ = -1, maxHeight_ = -1;
};
}  // namespace ZXing::DataMatrix

namespace sv::vx::test {

namespace {

constexpr double kPi = 3.14159265358979323846;

void AddBar(SymbolShape& s, double x0, double y0, double x1, double y1) { s.boxes.push_back({x0, y0, x1, y1}); }

// 2 of 5 digit patterns (1 = wide element), weights 1 2 4 7 and parity.
constexpr const char* kTwoOfFive[10] = {"00110", "10001", "01001", "11000", "00101",
                                        "10100", "01100", "00011", "10010", "01010"};

// 1 is a tall bar. Each digit has two, with weights 7 4 2 1 0, so 00110 is 2 + 1 = 3; the 0 is
// written as 7 + 4.
constexpr const char* kPostnetDigits[10] = {"11000", "00011", "00101", "00110", "01001",
                                            "01010", "01100", "10001", "10010", "10100"};

constexpr const char kRoyalMailTable[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
// Four bars, two of them extended. A character's place in the table gives two such patterns: place
// / 6 for the upper halves and place % 6 for the lower.
constexpr const char* kRoyalMailHalf[6] = {"0011", "0101", "0110", "1001", "1010", "1100"};

// Each byte is one character (Latin-1), so binary values and FNC1 (U+00F1) pass through.
std::wstring Latin1(const std::string& text) {
    std::wstring wide;
    // The byte is taken as unsigned so that 0xF1 becomes 241 and not a negative number where char
    // is signed.
    for (unsigned char c : text) wide.push_back(static_cast<wchar_t>(c));
    return wide;
}

// The boxes of a symbol the writer made.
SymbolShape ShapeOf(ZXing::BarcodeFormat format, const ZXing::BitMatrix& m, int barHeight) {
    SymbolShape s;
    // Linear codes carry the same bars in every row, so one row is read and stretched to
    // barHeight. Other formats are read row by row, each cell one unit high.
    const bool linear = m.height() <= 1 || format == ZXing::BarcodeFormat::Code128 ||
                        format == ZXing::BarcodeFormat::Code39 || format == ZXing::BarcodeFormat::Code93 ||
                        format == ZXing::BarcodeFormat::ITF || format == ZXing::BarcodeFormat::Codabar ||
                        format == ZXing::BarcodeFormat::EAN8 || format == ZXing::BarcodeFormat::EAN13 ||
                        format == ZXing::BarcodeFormat::UPCA || format == ZXing::BarcodeFormat::UPCE;
    const int rows = linear ? 1 : m.height();
    s.width = m.width();
    s.height = linear ? barHeight : rows;
    for (int y = 0; y < rows; ++y) {
        int x = 0;
        while (x < m.width()) {
            if (!m.get(x, y)) {
                ++x;
                continue;
            }
            // A run of black cells becomes one box: the row 1101 gives boxes from 0 to 2 and from
            // 3 to 4. The end is exclusive.
            int e = x;
            while (e < m.width() && m.get(e, y)) ++e;
            AddBar(s, x, linear ? 0 : y, e, linear ? barHeight : y + 1);
            x = e;
        }
    }
    return s;
}

}  // namespace

SymbolShape ZxSymbol(ZXing::BarcodeFormat format, const std::string& text, int barHeight, bool binary) {
    ZXing::MultiFormatWriter writer(format);
    // Without a margin the symbol's size is that of its bars, so the rectangle Place returns is
    // tight; the quiet zone is added there.
    writer.setMargin(0);
    if (binary) writer.setEncoding(ZXing::CharacterSet::BINARY);
    return ShapeOf(format, writer.encode(Latin1(text), 0, 0), barHeight);
}

SymbolShape ZxDataMatrix(const std::string& text, int rows, int columns) {
    ZXing::DataMatrix::Writer writer;
    // Equal least and greatest sizes leave the writer a single choice. Sizes are given as width
    // and height, hence columns before rows.
    writer.setMargin(0)
        .setShapeHint(rows == columns ? ZXing::DataMatrix::SymbolShape::SQUARE
                                      : ZXing::DataMatrix::SymbolShape::RECTANGLE)
        .setMinSize(columns, rows)
        .setMaxSize(columns, rows);
    const ZXing::BitMatrix m = writer.encode(Latin1(text), 0, 0);  // raises when the text does not fit
    if (m.width() != columns || m.height() != rows) throw std::invalid_argument("no DataMatrix of that size");
    return ShapeOf(ZXing::BarcodeFormat::DataMatrix, m, 0);
}

SymbolShape PatchSymbol(char patch, double dpi) {
    const std::string patterns = "1:1100 2:1001 3:1010 4:0110 6:0011 T:0101";
    // The colon keeps a patch name from matching a digit inside a pattern. For patch 2 the four
    // characters after "2:" are 1001: wide, narrow, narrow, wide.
    const auto at = patterns.find(std::string(1, patch) + ":");
    if (at == std::string::npos) throw std::invalid_argument("no such patch code");
    const std::string bars = patterns.substr(at + 2, 4);
    // Sizes are already pixels, so the symbol is placed with a unit of 1. At 200 dpi the bars are
    // 16 or 40 wide and 400 long, and with two wide bars in each pattern every patch is 160
    // across.
    const double narrow = 0.08 * dpi, wide = 0.2 * dpi, length = 2.0 * dpi;
    SymbolShape s;
    double x = 0;
    for (char b : bars) {
        const double w = b == '1' ? wide : narrow;
        AddBar(s, x, 0, x + w, length);
        x += w + narrow;
    }
    s.width = x - narrow;
    s.height = length;
    return s;
}

SymbolShape Airline25Symbol(const std::string& digits) {
    SymbolShape s;
    const double height = 40;
    double x = 0;
    // Only the bars carry data; the spaces are all one unit. A digit takes 9 units of bars and 5
    // of spaces, so n digits give a width of 14n + 9 once the last space is taken off.
    auto bar = [&](bool wide) {
        const double w = wide ? 3 : 1;
        AddBar(s, x, 0, x + w, height);
        x += w + 1;  // narrow space
    };
    bar(false);
    bar(false);
    for (char c : digits)
        for (const char* p = kTwoOfFive[c - '0']; *p; ++p) bar(*p == '1');
    bar(true);
    bar(false);
    s.width = x - 1;
    s.height = height;
    return s;
}

char PostnetCheck(const std::string& digits) {
    int sum = 0;
    for (char c : digits) sum += c - '0';
    // Brings the digit sum up to a multiple of ten: 12345 sums to 15 and gets 5. The outer
    // remainder turns 10 into 0 when the sum is one already.
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

SymbolShape PostnetSymbol(const std::string& digitsWithCheck, bool planet, double dpi) {
    const double pitch = dpi / 22.0, barWidth = 0.02 * dpi, tall = 0.125 * dpi, shortBar = 0.05 * dpi;
    SymbolShape s;
    double x = 0;
    auto bar = [&](bool isTall) {
        const double h = isTall ? tall : shortBar;
        // Tall and short bars stand on the same base line, as y grows downwards. Planet swaps tall
        // and short in the digits, but the frame bar at each end stays tall.
        AddBar(s, x, tall - h, x + barWidth, tall);
        x += pitch;
    };
    bar(true);
    for (char c : digitsWithCheck)
        for (const char* p = kPostnetDigits[c - '0']; *p; ++p) bar((*p == '1') != planet);
    bar(true);
    s.width = x - pitch + barWidth;
    s.height = tall;
    return s;
}

char RoyalMailCheck(const std::string& text) {
    int rows = 0, cols = 0;
    for (char c : text) {
        const int i = static_cast<int>(std::string(kRoyalMailTable).find(c));
        rows += i / 6 + 1;
        cols += i % 6 + 1;
    }
    // Rows and columns are counted from 1 and summed modulo 6, where 0 stands for the sixth;
    // adding 5 gives the index from 0. For AB the sums are 4 and 11, so r is 3 and c is 4, which
    // picks place 22, the letter M.
    const int r = (rows % 6 + 5) % 6, c = (cols % 6 + 5) % 6;
    return kRoyalMailTable[r * 6 + c];
}

SymbolShape RoyalMailSymbol(const std::string& textWithCheck, double dpi) {
    const double pitch = 0.04 * dpi, barWidth = 0.02 * dpi, full = 0.2 * dpi;
    const double third = full / 3;
    SymbolShape s;
    double x = 0;
    auto bar = [&](bool up, bool down) {
        // Every bar covers the middle third; up adds the top third and down the bottom one. The
        // letter A is place 10, row 1 (0101) and column 4 (1010), so its bars go down, up, down,
        // up.
        AddBar(s, x, up ? 0 : third, x + barWidth, down ? full : 2 * third);
        x += pitch;
    };
    bar(true, false);  // start
    for (char c : textWithCheck) {
        const int i = static_cast<int>(std::string(kRoyalMailTable).find(c));
        for (int b = 0; b < 4; ++b) bar(kRoyalMailHalf[i / 6][b] == '1', kRoyalMailHalf[i % 6][b] == '1');
    }
    bar(true, true);  // stop
    s.width = x - pitch + barWidth;
    s.height = full;
    return s;
}

// An A4 page in inches: 1654 x 2338 pixels at 200 dpi.
PageCanvas::PageCanvas(int dpi)
    : PageCanvas(dpi, static_cast<int>(std::lround(8.27 * dpi)), static_cast<int>(std::lround(11.69 * dpi))) {}

// The grey bytes are sized from width_ and height_, so the class must declare those two first.
PageCanvas::PageCanvas(int dpi, int width, int height)
    : dpi_(dpi), width_(width), height_(height), grey_(static_cast<std::size_t>(width_) * height_, 255) {}

BarcodeRect PageCanvas::Place(const SymbolShape& s, double cx, double cy, double unit, double degrees,
                              double quiet) {
    const int mw = static_cast<int>(std::lround(s.width * unit)), mh = static_cast<int>(std::lround(s.height * unit));
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(mw) * mh, 0);
    for (const auto& b : s.boxes) {
        // Each edge is rounded by itself, not the width, so boxes that share an edge still meet
        // without a gap or an overlap.
        const int x0 = static_cast<int>(std::lround(b.x0 * unit)), x1 = static_cast<int>(std::lround(b.x1 * unit));
        const int y0 = static_cast<int>(std::lround(b.y0 * unit)), y1 = static_cast<int>(std::lround(b.y1 * unit));
        for (int y = std::max(0, y0); y < std::min(mh, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(mw, x1); ++x) mask[static_cast<std::size_t>(y) * mw + x] = 1;
    }
    const double a = degrees * kPi / 180.0, c = std::cos(a), sn = std::sin(a);
    const double hw = mw / 2.0, hh = mh / 2.0;
    // Half the width and height of the upright rectangle around the turned symbol. Without a turn
    // they are hw and hh.
    const double ex = std::abs(hw * c) + std::abs(hh * sn), ey = std::abs(hw * sn) + std::abs(hh * c);
    const int left = static_cast<int>(std::floor(cx - ex)), right = static_cast<int>(std::ceil(cx + ex)) - 1;
    const int top = static_cast<int>(std::floor(cy - ey)), bottom = static_cast<int>(std::ceil(cy + ey)) - 1;
    const double q = quiet * unit, reach = q + std::max(ex, ey);
    // Goes through page pixels and looks each one up in the mask, not the other way round, so a
    // turned symbol has no holes. The limits keep a symbol that hangs over the edge inside the
    // page.
    for (int y = std::max(0, int(cy - reach)); y <= std::min(height_ - 1, int(cy + reach)); ++y)
        for (int x = std::max(0, int(cx - reach)); x <= std::min(width_ - 1, int(cx + reach)); ++x) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            const double u = dx * c + dy * sn + hw, v = -dx * sn + dy * c + hh;  // undo the clockwise turn
            // Pixels beyond the quiet zone keep what was drawn before; those inside it but off the
            // mask become white.
            if (u < -q || v < -q || u >= mw + q || v >= mh + q) continue;
            // Rounded down, not cut off: a u of -0.3 must become -1, since 0 would widen the first
            // bar into the quiet zone.
            const int iu = static_cast<int>(std::floor(u)), iv = static_cast<int>(std::floor(v));
            const bool black = iu >= 0 && iv >= 0 && iu < mw && iv < mh && mask[static_cast<std::size_t>(iv) * mw + iu];
            grey_[static_cast<std::size_t>(y) * width_ + x] = black ? 0 : 255;
        }
    // Right and bottom are the last pixels inside, without the quiet zone and not cut to the page.
    // An unturned symbol of 100 x 40 pixels at (200, 100) gives 150, 80, 249, 119.
    return {left, top, right, bottom};
}

void PageCanvas::AddTextClutter(unsigned seed, int top, int bottom) {
    std::mt19937 rng(seed);
    // At 200 dpi a letter is 12 x 20 with strokes of 2. The same seed repeats the same clutter.
    const int glyphH = dpi_ / 10, glyphW = dpi_ / 16, stroke = std::max(2, dpi_ / 100);
    for (int line = top; line + glyphH < bottom; line += glyphH * 2) {
        for (int x = dpi_ / 2; x + glyphW < width_ - dpi_ / 2; x += glyphW + glyphW / 3) {
            if (rng() % 7 == 0) {
                x += glyphW;  // word gap
                continue;
            }
            // A letter: a few strokes inside its cell.
            const unsigned shape = rng();
            auto fill = [&](int x0, int y0, int x1, int y1) {
                for (int y = y0; y < y1; ++y)
                    for (int xx = x0; xx < x1; ++xx) grey_[static_cast<std::size_t>(y) * width_ + xx] = 20;
            };
            // Each of the low six bits switches one stroke: 5 draws the left and the top one.
            // Their grey of 20 is dark enough to be black in a two-level page.
            if (shape & 1) fill(x, line, x + stroke, line + glyphH);
            if (shape & 2) fill(x + glyphW - stroke, line, x + glyphW, line + glyphH);
            if (shape & 4) fill(x, line, x + glyphW, line + stroke);
            if (shape & 8) fill(x, line + glyphH / 2, x + glyphW, line + glyphH / 2 + stroke);
            if (shape & 16) fill(x, line + glyphH - stroke, x + glyphW, line + glyphH);
            if (shape & 32) fill(x + glyphW / 2, line, x + glyphW / 2 + stroke, line + glyphH);
        }
    }
}

void PageCanvas::AddPhoto(unsigned seed, int left, int top, int right, int bottom) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> d(0, 1);
    struct Blob {
        double x, y, r, level;
    };
    std::vector<Blob> blobs;
    // The values in braces are drawn from left to right, so a seed keeps its blobs as long as this
    // order stays.
    for (int i = 0; i < 12; ++i)
        blobs.push_back({left + d(rng) * (right - left), top + d(rng) * (bottom - top), 30 + d(rng) * dpi_ / 2,
                         d(rng) * 200});
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            double v = 90 + 120.0 * (x - left) / std::max(1, right - left);
            for (const Blob& b : blobs) {
                const double r2 = ((x - b.x) * (x - b.x) + (y - b.y) * (y - b.y)) / (b.r * b.r);
                // r2 runs from 0 at the centre to 1 at the rim, so a blob fades into the
                // background. With v 150 and level 50, half way out gives 150 * 0.25 + 50 * 0.75 =
                // 75.
                if (r2 < 1) v = v * r2 + b.level * (1 - r2);
            }
            // Grain from -15 to 15. The 15.0 matters: the random number is unsigned, and
            // subtracting an integer would wrap below zero.
            v += (rng() % 31) - 15.0;
            grey_[static_cast<std::size_t>(y) * width_ + x] = static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
        }
}

void PageCanvas::AddNoise(unsigned seed, double fraction) {
    std::mt19937 rng(seed);
    const auto count = static_cast<std::size_t>(fraction * grey_.size());
    // A pixel may be hit twice, so the fraction is an upper limit on the share that changes.
    for (std::size_t i = 0; i < count; ++i) grey_[rng() % grey_.size()] = static_cast<std::uint8_t>(rng() % 256);
}

Raster PageCanvas::Finish(int bitsPerPixel) const {
    Raster r = Raster::Blank(width_, height_, bitsPerPixel, dpi_, dpi_);
    for (int y = 0; y < height_; ++y) {
        const std::uint8_t* src = grey_.data() + static_cast<std::size_t>(y) * width_;
        if (bitsPerPixel == 8) {
            std::copy(src, src + width_, r.Row(y));
        } else {
            // Grey 127 becomes black and 128 does not; pixels that are not dark stay as the blank
            // raster has them.
            for (int x = 0; x < width_; ++x)
                if (src[x] < 128) r.SetBlack1(x, y, true);
        }
    }
    return r;
}

}  // namespace sv::vx::test

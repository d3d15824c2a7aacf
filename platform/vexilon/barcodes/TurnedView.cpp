#include "platform/vexilon/barcodes/TurnedView.h"

#include "platform/vexilon/VxError.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace sv::vx {

namespace {

constexpr double kPi = 3.14159265358979323846;

int ViewSide(double side) {
    const double rounded = std::ceil(side);
    if (!(rounded <= INT_MAX))
        RaiseVxError("Barcode reading: the turned page (" + std::to_string(rounded) + " pixels wide) is too large to read");
    return static_cast<int>(rounded);
}

}  // namespace

TurnedView TurnedView::Rotated(int sourceWidth, int sourceHeight, double degrees) {
    const double a = degrees * kPi / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    TurnedView v;
    v.sourceWidth = sourceWidth;
    v.sourceHeight = sourceHeight;
    v.width = ViewSide(std::abs(sourceWidth * c) + std::abs(sourceHeight * s));
    v.height = ViewSide(std::abs(sourceWidth * s) + std::abs(sourceHeight * c));
    v.toSource = ViewToPage::Rotation(c, s, sourceWidth / 2.0, sourceHeight / 2.0, v.width / 2.0, v.height / 2.0);
    return v;
}

TurnedView TurnedView::QuarterTurned(int sourceWidth, int sourceHeight) {
    TurnedView v;
    v.sourceWidth = sourceWidth;
    v.sourceHeight = sourceHeight;
    v.width = sourceHeight;
    v.height = sourceWidth;
    v.toSource = ViewToPage::QuarterTurn(sourceHeight);
    return v;
}

namespace {

// Where row y of the view starts on the page and how it steps, in 16.16 fixed point: every
// window of the view walks the very pixels the whole view would.
struct RowWalk {
    long long startX, startY, stepX, stepY;
};

RowWalk WalkOf(const ViewToPage& toSource, int y) {
    const PagePoint start = toSource(0.5, y + 0.5);
    return {std::llround(start.x * 65536.0), std::llround(start.y * 65536.0), std::llround(toSource.xx * 65536.0),
            std::llround(toSource.yx * 65536.0)};
}

// The columns [lo, hi) of [x0, x1) whose pixels lie on a page of the given size.
void OnPage(const RowWalk& w, int width, int height, int x0, int x1, long long& lo, long long& hi) {
    lo = x0;
    hi = x1;
    InsideRange(w.startX, w.stepX, static_cast<long long>(width) << 16, lo, hi);
    InsideRange(w.startY, w.stepY, static_cast<long long>(height) << 16, lo, hi);
    lo = std::min<long long>(lo, x1);  // a row that misses the page entirely
    hi = std::max(lo, hi);
}

// Whitens the columns of [x0, x1) outside [lo, hi) in dst, which holds column x0 first
// (no row at all when x0 == x1).
void WhiteOffPage(std::uint8_t* dst, int x0, int x1, long long lo, long long hi) {
    if (lo > x0) std::memset(dst, 255, static_cast<std::size_t>(lo - x0));
    if (x1 > hi) std::memset(dst + (hi - x0), 255, static_cast<std::size_t>(x1 - hi));
}

}  // namespace

void TurnedView::PageColumns(int y, int& first, int& last) const {
    long long lo = 0, hi = 0;
    OnPage(WalkOf(toSource, y), sourceWidth, sourceHeight, 0, width, lo, hi);
    first = static_cast<int>(lo);
    last = static_cast<int>(hi);
}

void TurnedView::SampleRow(const GreyView& src, int y, int x0, int x1, std::uint8_t* dst) const {
    const RowWalk w = WalkOf(toSource, y);
    const long long stepX = w.stepX, stepY = w.stepY;
    long long lo = 0, hi = 0;
    OnPage(w, src.width, src.height, x0, x1, lo, hi);
    WhiteOffPage(dst, x0, x1, lo, hi);
    if (hi <= lo) return;
    const std::uint8_t* const data = src.data;
    const std::ptrdiff_t stride = src.stride;
    long long fx = w.startX + lo * stepX, fy = w.startY + lo * stepY;
    std::uint8_t* out = dst + (lo - x0);
    const long long n = hi - lo;
    if (stepX == 0) {  // down or up a column
        const std::uint8_t* column = data + (fx >> 16);
        for (long long i = 0; i < n; ++i, fy += stepY) out[i] = column[(fy >> 16) * stride];
        return;
    }
    for (long long i = 0; i < n; ++i, fx += stepX, fy += stepY) out[i] = data[(fy >> 16) * stride + (fx >> 16)];
}

void TurnedView::SampleRows(const GreyView& src, std::span<const RowToSample> rows) const {
    const RowWalk first = WalkOf(toSource, 0);
    if (first.stepY == 0) {  // each view row lies along one page row already
        for (const RowToSample& r : rows) SampleRow(src, r.y, r.x0, r.x1, r.dst);
        return;
    }
    // Where each view row has got to: its next pixel on the page and how many are left.
    struct Cursor {
        long long fx, fy, left;
        std::uint8_t* out;
    };
    std::vector<Cursor> cursors;
    cursors.reserve(rows.size());
    for (const RowToSample& r : rows) {
        const RowWalk w = WalkOf(toSource, r.y);
        long long lo = 0, hi = 0;
        OnPage(w, src.width, src.height, r.x0, r.x1, lo, hi);
        WhiteOffPage(r.dst, r.x0, r.x1, lo, hi);
        if (hi > lo) cursors.push_back({w.startX + lo * w.stepX, w.startY + lo * w.stepY, hi - lo, r.dst + (lo - r.x0)});
    }
    // The page is walked in blocks of rows that stay in the cache while every view row
    // takes its pixels in them, in one run each; the next block is fetched meanwhile.
    constexpr int kBlockRows = 32;
    const long long stepX = first.stepX, stepY = first.stepY;
    const bool down = stepY > 0;
    const std::ptrdiff_t stride = src.stride;
    const int blocks = (src.height + kBlockRows - 1) / kBlockRows;
    for (int k = 0; k < blocks && !cursors.empty(); ++k) {
        const int b = down ? k : blocks - 1 - k;
        const long long top = static_cast<long long>(b) * kBlockRows << 16;
        const long long bottom = static_cast<long long>(std::min(src.height, (b + 1) * kBlockRows)) << 16;
        const int next = down ? b + 1 : b - 1;
        if (next >= 0 && next < blocks)
            for (int y = next * kBlockRows; y < std::min(src.height, (next + 1) * kBlockRows); ++y)
                for (int x = 0; x < src.width; x += 64) __builtin_prefetch(src.data + y * stride + x);
        bool finished = false;
        for (Cursor& c : cursors) {
            if (c.fy < top || c.fy >= bottom) continue;  // not in this block (yet, or any more)
            // The pixels of this row that lie in the block: until fy leaves it.
            const long long room = down ? bottom - c.fy : c.fy - top + 1;
            const long long step = down ? stepY : -stepY;
            const long long n = std::min(c.left, (room + step - 1) / step);
            long long fx = c.fx, fy = c.fy;
            std::uint8_t* out = c.out;
            for (long long i = 0; i < n; ++i, fx += stepX, fy += stepY) out[i] = src.data[(fy >> 16) * stride + (fx >> 16)];
            c.fx = fx, c.fy = fy, c.out = out + n, c.left -= n;
            finished |= c.left == 0;
        }
        if (finished) std::erase_if(cursors, [](const Cursor& c) { return c.left == 0; });
    }
}

void TurnedView::SampleWindow(const GreyView& src, int x0, int y0, int x1, int y1, GreyImage& into) const {
    into.pixels.resize(ReaderImagePixels(x1 - x0, y1 - y0, "a window of the turned page", kMaxTurnedPixels));
    into.width = x1 - x0;
    into.height = y1 - y0;
    std::vector<RowToSample> rows;
    rows.reserve(static_cast<std::size_t>(y1 - y0));
    for (int y = y0; y < y1; ++y) rows.push_back({y, x0, x1, into.Row(y - y0)});
    SampleRows(src, rows);
}

ViewToPage TurnedView::WindowToSource(int x0, int y0) const {
    ViewToPage m = toSource;
    m.x0 += toSource.xx * x0 + toSource.xy * y0;
    m.y0 += toSource.yx * x0 + toSource.yy * y0;
    return m;
}

}  // namespace sv::vx

// The grey scratch images of the readers: blanking a found symbol's outline paints exactly
// the pixels whose centres lie inside the outline grown by the margin, and keeping an
// outline keeps exactly those.
#include "platform/vexilon/barcodes/ReaderPage.h"
#include "platform/vexilon/barcodes/TurnedView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

namespace sv::vx {
namespace {

// Pixel by pixel: a pixel of the outline's bounding box grown by margin is inside when no
// edge has its centre more than margin outside.
bool InsideGrown(const double xs[4], const double ys[4], double margin, int x, int y) {
    if (x < std::floor(*std::min_element(xs, xs + 4) - margin) ||
        x > std::ceil(*std::max_element(xs, xs + 4) + margin) ||
        y < std::floor(*std::min_element(ys, ys + 4) - margin) ||
        y > std::ceil(*std::max_element(ys, ys + 4) + margin))
        return false;
    double area = 0;
    for (int i = 0; i < 4; ++i) area += xs[i] * ys[(i + 1) % 4] - xs[(i + 1) % 4] * ys[i];
    const double sign = area < 0 ? -1 : 1;
    for (int i = 0; i < 4; ++i) {
        const double ex = xs[(i + 1) % 4] - xs[i], ey = ys[(i + 1) % 4] - ys[i];
        const double len = std::hypot(ex, ey);
        if (len == 0) continue;
        if (sign * (ex * (y + 0.5 - ys[i]) - ey * (x + 0.5 - xs[i])) / len < -margin - 1e-9) return false;
    }
    return true;
}

TEST(ReaderPage, BlankQuadPaintsTheGrownOutlineOnly) {
    struct Quad {
        const char* name;
        double xs[4], ys[4];
        double margin;
    } quads[] = {
        {"upright box", {10, 50, 50, 10}, {5, 5, 30, 30}, 3},
        {"counter-clockwise", {10, 10, 50, 50}, {5, 30, 30, 5}, 0},
        {"turned 30 degrees", {20, 60.3, 47.8, 7.5}, {10, 33.3, 55, 31.7}, 2.5},
        {"sliver", {5, 70, 70.5, 5.5}, {40, 40, 41, 41}, 1},
        {"partly off the image", {-20, 30, 30, -20}, {-10, -10, 12, 12}, 3},
        {"collapsed to a line", {10, 40, 40, 10}, {20, 20, 20, 20}, 2},
    };
    for (const Quad& q : quads) {
        SCOPED_TRACE(q.name);
        GreyImage g;
        g.width = 80;
        g.height = 64;
        g.pixels.assign(80 * 64, 0);
        g.BlankQuad(q.xs, q.ys, q.margin);
        // Keeping the quadrilateral of a dark image leaves dark exactly what blanking paints.
        const std::vector<std::uint8_t> dark(80 * 64, 7);
        GreyImage kept;
        kept.AssignQuad({dark.data(), 80, 64, 80}, q.xs, q.ys, q.margin);
        ASSERT_EQ(kept.pixels.size(), g.pixels.size());
        int mismatches = 0;
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x) {
                // Centres exactly on the grown edge may go either way.
                const bool inside = InsideGrown(q.xs, q.ys, q.margin, x, y);
                const bool clearlyInside = InsideGrown(q.xs, q.ys, q.margin - 1e-6, x, y);
                const std::size_t i = static_cast<std::size_t>(y) * 80 + x;
                const bool painted = g.pixels[i] == 255;
                if (painted != inside && inside == clearlyInside) ++mismatches;
                if (painted != (kept.pixels[i] == 7)) ++mismatches;
            }
        EXPECT_EQ(mismatches, 0);
    }
}

TEST(ReaderPage, DoubledImageRepeatsEachPixelTwoByTwo) {
    const std::vector<std::uint8_t> src = {1, 2, 3, 99, 4, 5, 6, 99};  // 3 x 2, stride 4
    GreyImage g;
    g.AssignDoubled({src.data(), 3, 2, 4});
    EXPECT_EQ(g.width, 6);
    EXPECT_EQ(g.height, 4);
    EXPECT_EQ(g.pixels, (std::vector<std::uint8_t>{1, 1, 2, 2, 3, 3, 1, 1, 2, 2, 3, 3,  //
                                                    4, 4, 5, 5, 6, 6, 4, 4, 5, 5, 6, 6}));
}

// The turned copy the readers read vertical codes in, for sizes with and without whole
// 8 x 8 blocks and strided sources.
TEST(ReaderPage, QuarterTurnMovesEveryPixel) {
    for (auto [w, h, stride] : {std::tuple{64, 48, 64}, std::tuple{67, 45, 70}, std::tuple{5, 13, 5},
                                std::tuple{1, 1, 1}, std::tuple{200, 9, 203}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        std::vector<std::uint8_t> src(static_cast<std::size_t>(stride) * h);
        for (std::size_t i = 0; i < src.size(); ++i) src[i] = static_cast<std::uint8_t>(i * 37 + i / 7);
        const GreyView v{src.data(), w, h, stride};
        GreyImage turned;
        turned.pixels.assign(3, 9);  // memory of an earlier page
        turned.AssignQuarterTurn(v);
        ASSERT_EQ(turned.width, h);
        ASSERT_EQ(turned.height, w);
        int wrong = 0;
        for (int y = 0; y < turned.height; ++y)
            for (int x = 0; x < turned.width; ++x)
                wrong += turned.pixels[static_cast<std::size_t>(y) * turned.width + x] != v.At(y, h - 1 - x);
        EXPECT_EQ(wrong, 0);
    }
}

// The turned views the 1-D readers sample row by row and window by window show the very
// pixels of the whole turned page: any window of one equals that part of the whole.
TEST(ReaderPage, TurnedViewWindowsShowTheWholeTurnedPage) {
    for (auto [w, h, stride] : {std::tuple{67, 45, 70}, std::tuple{200, 9, 203}, std::tuple{9, 150, 9}}) {
        std::vector<std::uint8_t> src(static_cast<std::size_t>(stride) * h);
        for (std::size_t i = 0; i < src.size(); ++i) src[i] = static_cast<std::uint8_t>(i * 37 + i / 7);
        const GreyView v{src.data(), w, h, stride};
        GreyImage quarter;
        quarter.AssignQuarterTurn(v);
        for (double degrees : {0.0, 45.0, -45.0}) {
            SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h) + " at " + std::to_string(degrees));
            RotatedImage rotated;
            RotateGreyInto(v, degrees, rotated);
            const bool quarterTurn = degrees == 0;  // the quarter turn stands in for 0 here
            const TurnedView tv = quarterTurn ? TurnedView::QuarterTurned(w, h) : TurnedView::Rotated(w, h, degrees);
            const GreyImage& whole = quarterTurn ? quarter : rotated.image;
            ASSERT_EQ(tv.width, whole.width);
            ASSERT_EQ(tv.height, whole.height);
            for (auto [x0, y0, x1, y1] : {std::tuple{0, 0, tv.width, tv.height}, std::tuple{3, 2, tv.width - 1, 7},
                                          std::tuple{tv.width / 2, 0, tv.width / 2 + 1, tv.height}}) {
                GreyImage window;
                tv.SampleWindow(v, x0, y0, x1, y1, window);
                int wrong = 0;
                for (int y = y0; y < y1; ++y)
                    for (int x = x0; x < x1; ++x)
                        wrong += window.View().At(x - x0, y - y0) != whole.View().At(x, y);
                EXPECT_EQ(wrong, 0) << x0 << "," << y0 << " - " << x1 << "," << y1;
                // Rows sampled together, each cut to its own columns, as one by one.
                std::vector<std::vector<std::uint8_t>> together, alone;
                std::vector<TurnedView::RowToSample> rows;
                for (int y = y0; y < y1; y += 2) {
                    const int from = x0 + (y % 3), to = std::max(from, x1 - (y % 5));
                    together.emplace_back(static_cast<std::size_t>(to - from), 7);
                    alone.emplace_back(static_cast<std::size_t>(to - from), 9);
                    tv.SampleRow(v, y, from, to, alone.back().data());
                }
                for (int y = y0, i = 0; y < y1; y += 2, ++i) {
                    const int from = x0 + (y % 3), to = std::max(from, x1 - (y % 5));
                    rows.push_back({y, from, to, together[static_cast<std::size_t>(i)].data()});
                }
                tv.SampleRows(v, rows);
                EXPECT_EQ(together, alone);
                // The window's map to the page is the whole view's, moved.
                const PagePoint a = tv.WindowToSource(x0, y0)(1.5, 2.5), b = tv.toSource(x0 + 1.5, y0 + 2.5);
                EXPECT_NEAR(a.x, b.x, 1e-9);
                EXPECT_NEAR(a.y, b.y, 1e-9);
            }
        }
    }
}

// A colour page's grey levels are made only around the symbols checked on them: a part of a
// page in luminance equals that part of the whole page's, for parts that begin and end
// inside a byte of a 1-bit row, reach past the page's edges or hold nothing.
TEST(ReaderPage, LuminanceOfAPartIsThatPartOfTheWhole) {
    for (int depth : {1, 8, 24}) {
        SCOPED_TRACE(std::to_string(depth) + " bits");
        Raster r = Raster::Blank(37, 5, depth);
        for (std::size_t i = 0; i < r.data.size(); ++i) r.data[i] = static_cast<std::uint8_t>(i * 73 + i / 5);
        GreyImage whole, part;
        ConvertToLuminance(r, whole);
        if (depth == 24) {
            // A colour pixel's luminance, weighed in 1024ths.
            int wrong = 0;
            for (int y = 0; y < 5; ++y)
                for (int x = 0; x < 37; ++x) {
                    const std::uint8_t* p = r.Row(y) + 3 * x;
                    wrong += whole.Row(y)[x] != (306 * p[0] + 601 * p[1] + 117 * p[2] + 512) / 1024;
                }
            EXPECT_EQ(wrong, 0);
        }
        for (auto [x0, y0, x1, y1] : {std::tuple{0, 0, 37, 5}, std::tuple{3, 1, 21, 4}, std::tuple{8, 0, 16, 5},
                                      std::tuple{5, 2, 7, 3}, std::tuple{30, 0, 37, 5}, std::tuple{-4, -2, 50, 9},
                                      std::tuple{10, 3, 10, 3}}) {
            SCOPED_TRACE(std::to_string(x0) + ", " + std::to_string(y0) + " to " + std::to_string(x1) + ", " +
                         std::to_string(y1));
            part.pixels.assign(5, 9);  // memory of an earlier part
            ConvertToLuminance(r, x0, y0, x1, y1, part);
            const int left = std::clamp(x0, 0, 37), top = std::clamp(y0, 0, 5);
            ASSERT_EQ(part.width, std::clamp(x1, left, 37) - left);
            ASSERT_EQ(part.height, std::clamp(y1, top, 5) - top);
            int wrong = 0;
            for (int y = 0; y < part.height; ++y)
                for (int x = 0; x < part.width; ++x) wrong += part.Row(y)[x] != whole.Row(top + y)[left + x];
            EXPECT_EQ(wrong, 0);
        }
    }
}

}  // namespace
}  // namespace sv::vx

// The map from the readers' views back to the page: every pixel of a turned, rotated or
// doubled view lies, through its map, on the page pixel it was taken from.
#include "platform/vexilon/barcodes/ReaderGeometry.h"
#include "platform/vexilon/barcodes/ReaderPage.h"
#include "platform/vexilon/barcodes/ViewToPage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace sv::vx {
namespace {

// A page whose pixels tell where they are (no two neighbours alike).
struct NumberedPage {
    int width, height;
    std::vector<std::uint8_t> pixels;
    NumberedPage(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) pixels[static_cast<std::size_t>(y) * w + x] = static_cast<std::uint8_t>(7 * x + 31 * y + 1);
    }
    GreyView View() const { return {pixels.data(), width, height, width}; }
};

// Pixels of the view whose centre, mapped to the page, does not land on a page pixel of
// the same value; pixels left white outside the page and centres within `edge` of a page
// pixel's border (where sampling may round either way) are passed over.
int Misplaced(const GreyImage& view, const ViewToPage& toPage, const NumberedPage& page, double edge = 0) {
    int wrong = 0, checked = 0;
    for (int y = 0; y < view.height; ++y)
        for (int x = 0; x < view.width; ++x) {
            const PagePoint p = toPage(x + 0.5, y + 0.5);
            const double fx = p.x - std::floor(p.x), fy = p.y - std::floor(p.y);
            if (fx < edge || fx > 1 - edge || fy < edge || fy > 1 - edge) continue;
            const int px = static_cast<int>(std::floor(p.x)), py = static_cast<int>(std::floor(p.y));
            const std::uint8_t got = view.pixels[static_cast<std::size_t>(y) * view.width + x];
            if (px < 0 || py < 0 || px >= page.width || py >= page.height) {
                wrong += got != 255;
                continue;
            }
            ++checked;
            wrong += got != page.pixels[static_cast<std::size_t>(py) * page.width + px];
        }
    EXPECT_GT(checked, page.width * page.height / 3);
    return wrong;
}

TEST(ViewToPage, QuarterTurnedViewLiesOnItsPage) {
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{37, 21}, {16, 40}, {8, 8}}) {
        const NumberedPage page(w, h);
        GreyImage turned;
        turned.AssignQuarterTurn(page.View());
        EXPECT_EQ(Misplaced(turned, ViewToPage::QuarterTurn(h), page), 0) << w << " x " << h;
    }
}

TEST(ViewToPage, RotatedViewLiesOnItsPage) {
    const NumberedPage page(61, 43);
    for (double degrees : {45.0, -45.0, 3.0, -30.0}) {
        RotatedImage rotated;
        RotateGreyInto(page.View(), degrees, rotated);
        EXPECT_EQ(Misplaced(rotated.image, rotated.toSource, page, 0.01), 0) << degrees;
    }
}

TEST(ViewToPage, DoubledWindowLiesOnItsPage) {
    const NumberedPage page(50, 30);
    const int left = 12, top = 7;
    const GreyView window{page.pixels.data() + top * page.width + left, 20, 15, page.width};
    GreyImage doubled;
    doubled.AssignDoubled(window);
    EXPECT_EQ(Misplaced(doubled, ViewToPage::Window(left, top, 2), page), 0);
}

// The map back from the page carries every point of a view to where it was: the views of
// the readers at any turn, window and scale.
TEST(ViewToPage, InverseLeadsBack) {
    const double c = std::cos(0.5), s = std::sin(0.5);
    const ViewToPage maps[] = {ViewToPage::Identity(), ViewToPage::QuarterTurn(40), ViewToPage::Window(12, 7, 2),
                               ViewToPage::Rotation(c, s, 30, 20, 25, 35), ViewToPage{c / 2, -s, 3, s / 2, c, -4}};
    for (const ViewToPage& m : maps) {
        const ViewToPage back = m.Inverse();
        for (const auto& [x, y] : std::vector<std::pair<double, double>>{{0, 0}, {13.5, -2}, {100, 77.25}}) {
            const PagePoint p = m(x, y), v = back(p.x, p.y);
            EXPECT_NEAR(v.x, x, 1e-9);
            EXPECT_NEAR(v.y, y, 1e-9);
        }
    }
}

// A window taken through a map that puts its pixels' centres on the page's lies on its page
// pixel for pixel; off the page it is white.
TEST(ViewToPage, MappedWindowLiesOnItsPage) {
    const NumberedPage page(37, 21);
    GreyImage mapped;
    mapped.AssignMapped(page.View(), ViewToPage::QuarterTurn(page.height), page.height, page.width);
    EXPECT_EQ(Misplaced(mapped, ViewToPage::QuarterTurn(page.height), page), 0);
    const ViewToPage beyond = ViewToPage::Window(-10, -5);
    mapped.AssignMapped(page.View(), beyond, 60, 40);
    EXPECT_EQ(Misplaced(mapped, beyond, page, 0.01), 0);
}

// Each pixel of a mapped window is the blend of the four page pixels around the point its
// centre maps to, weighed in 256ths of a pixel (white off the page), whatever the turn, the
// scale and the window's width, inside the page and across its edges: the pixels of a row
// blended together come out as those blended one by one.
TEST(ViewToPage, MappedWindowBlendsTheFourPixelsAroundEachPoint) {
    constexpr int kWidth = 301, kHeight = 203;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kWidth) * kHeight);
    std::uint32_t state = 12345;
    for (std::uint8_t& p : pixels) p = static_cast<std::uint8_t>((state = state * 1103515245u + 12345u) >> 24);
    const GreyView page{pixels.data(), kWidth, kHeight, kWidth};
    const auto expected = [&](const ViewToPage& m, int x, int y) {
        const long long sx = std::llround(m.xx * 65536.0), sy = std::llround(m.yx * 65536.0);
        const PagePoint p = m(0.5, y + 0.5);
        const long long fx = std::llround((p.x - 0.5) * 65536.0) + x * sx, fy = std::llround((p.y - 0.5) * 65536.0) + x * sy;
        const long long ix = fx >> 16, iy = fy >> 16;
        const auto at = [&](long long px, long long py) -> int {
            return px < 0 || py < 0 || px >= kWidth || py >= kHeight ? 255 : page.At(static_cast<int>(px), static_cast<int>(py));
        };
        const int ax = static_cast<int>((fx >> 8) & 0xFF), ay = static_cast<int>((fy >> 8) & 0xFF);
        const int top = at(ix, iy) * (256 - ax) + at(ix + 1, iy) * ax;
        const int bottom = at(ix, iy + 1) * (256 - ax) + at(ix + 1, iy + 1) * ax;
        return (top * (256 - ay) + bottom * ay + 32768) >> 16;
    };
    GreyImage mapped;
    for (const double degrees : {0.0, 7.3, 45.0, 90.0, 133.7, 181.0, 250.0, 359.2})
        for (const double scale : {1.0, 2.0, 0.7})
            for (const int width : {1, 3, 4, 57, 400}) {
                const double c = std::cos(degrees * 3.14159265358979 / 180), s = std::sin(degrees * 3.14159265358979 / 180);
                // About the page's middle, reaching past its edges when wide.
                const ViewToPage m = ViewToPage::Rotation(c / scale, s / scale, kWidth / 2.0 + 0.3, kHeight / 2.0 - 0.2,
                                                          width / 2.0, 20);
                const ViewToPage turned{m.xx, m.xy * scale, m.x0, m.yx, m.yy * scale, m.y0};
                mapped.AssignMapped(page, turned, width, 40);
                int wrong = 0;
                for (int y = 0; y < 40; ++y)
                    for (int x = 0; x < width; ++x) wrong += mapped.Row(y)[x] != expected(turned, x, y);
                EXPECT_EQ(wrong, 0) << degrees << " degrees, scale " << scale << ", " << width << " wide";
            }
}

// A box of a turned view's pixels names, on the page, the pixels they were taken from.
TEST(ViewToPage, BoxesOfATurnedViewMapToThePixelsTheyShow) {
    const int h = 40;
    const ViewBox inView{3, 5, 10, 6};
    const ViewBox onPage = Outline::Of(inView).Mapped(ViewToPage::QuarterTurn(h)).Bounds();
    EXPECT_EQ(onPage.x0, 5);
    EXPECT_EQ(onPage.x1, 6);
    EXPECT_EQ(onPage.y0, h - 1 - 10);
    EXPECT_EQ(onPage.y1, h - 1 - 3);
}

}  // namespace
}  // namespace sv::vx

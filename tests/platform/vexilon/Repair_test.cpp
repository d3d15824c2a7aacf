#include "tests/support/Fixtures.h"

#include "platform/vexilon/objects/Repair.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sv::vx {
namespace {

// An A4 page at 150 dpi, white, grey paper or colour.
Raster Paper(int bpp, std::uint8_t level = 255) {
    Raster r = Raster::Blank(1240, 1754, bpp, 150, 150);
    if (bpp == 8) std::fill(r.data.begin(), r.data.end(), level);
    return r;
}

void Ink(Raster& r, int x0, int y0, int w, int h) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            if (r.bitsPerPixel == 1) r.SetBlack1(x, y, true);
            else if (r.bitsPerPixel == 8) r.Row(y)[x] = 20;
            else for (int c = 0; c < 3; ++c) r.Row(y)[3 * x + c] = 20;
        }
}

TEST(BlankPage, NoiseHolesAndEdgesAreBlankContentIsNot) {
    struct Case {
        const char* name;
        int bpp;
        std::function<void(Raster&)> mark;
        bool blank;
    };
    auto salt = [](Raster& r) {  // 0.5% isolated dark pixels
        unsigned s = 7;
        for (int i = 0; i < r.width * r.height / 200; ++i) {
            s = s * 1103515245u + 12345u;
            const int x = static_cast<int>((s >> 8) % static_cast<unsigned>(r.width));
            s = s * 1103515245u + 12345u;
            const int y = static_cast<int>((s >> 8) % static_cast<unsigned>(r.height));
            Ink(r, x, y, 1, 1);
        }
    };
    auto holes = [](Raster& r) {  // two 6 mm punch holes 12 mm from the left edge, scanned black
        for (int cy : {r.height / 3, 2 * r.height / 3})
            for (int y = -18; y <= 18; ++y)
                for (int x = -18; x <= 18; ++x)
                    if (x * x + y * y <= 18 * 18) Ink(r, 71 + x, cy + y, 1, 1);
    };
    auto edges = [](Raster& r) { Ink(r, 0, 0, r.width, 20); Ink(r, r.width - 30, 0, 30, r.height); };
    auto line = [](Raster& r) { Ink(r, 300, 800, 200, 18); };  // a short word of text
    auto barcode = [](Raster& r) { for (int i = 0; i < 30; ++i) Ink(r, 300 + 8 * i, 300, 3 + i % 2, 90); };
    const Case cases[] = {
        {"white", 1, [](Raster&) {}, true},
        {"salt_noise_bw", 1, salt, true},
        {"salt_noise_grey", 8, salt, true},
        {"punch_holes", 1, holes, true},
        {"scanner_edges", 8, edges, true},
        {"holes_edges_noise", 24, [&](Raster& r) { holes(r); edges(r); salt(r); }, true},
        {"word", 1, line, false},
        {"word_grey", 8, line, false},
        {"word_with_noise", 24, [&](Raster& r) { salt(r); line(r); }, false},
        {"barcode", 1, barcode, false},
    };
    for (const Case& c : cases) {
        Raster r = Paper(c.bpp);
        c.mark(r);
        EXPECT_EQ(IsBlankRaster(r), c.blank) << c.name;
    }
}

TEST(BlankPage, TintedPaperAndSettings) {
    // Grey paper (level 170) is paper, not ink; text on it is ink.
    Raster tinted = Paper(8, 170);
    EXPECT_TRUE(IsBlankRaster(tinted));
    Ink(tinted, 300, 800, 200, 18);
    EXPECT_FALSE(IsBlankRaster(tinted));

    // A mark inside the default margin counts once the margin is made smaller.
    Raster r = Paper(1);
    Ink(r, 40, 800, 60, 30);
    EXPECT_TRUE(IsBlankRaster(r));
    EXPECT_FALSE(IsBlankRaster(r, {20, 0, 0, 0}));
    // More ink allowed: the word no longer makes the page non-blank.
    Raster word = Paper(1);
    Ink(word, 300, 800, 200, 18);
    EXPECT_TRUE(IsBlankRaster(word, {0, 0, 1000, 0}));
    // A page without resolution uses a proportional margin.
    Raster noDpi = Paper(1);
    noDpi.xDpi = noDpi.yDpi = 0;
    Ink(noDpi, 10, 10, 50, 50);
    EXPECT_TRUE(IsBlankRaster(noDpi));
}

TEST(BlankPage, RepairObjectNeedsAnImage) {
    Repair repair;
    EXPECT_THROW(repair.IsBlankPage(0, 0, 0, 0, 0), SvError);
    repair.Image = std::make_shared<ImageObject>();
    EXPECT_THROW(repair.IsBlankPage(0, 0, 0, 0, 0), SvError);
    repair.Image->SetRaster(Paper(1));
    EXPECT_TRUE(repair.IsBlankPage(0, 0, 0, 0, 0));
}

}  // namespace
}  // namespace sv::vx

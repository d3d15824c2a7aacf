// GIF pages: written by SavePageAs and read back through the component's own GIF
// reader, pixel by pixel.

#include "tests/support/Fixtures.h"

#include "foundation/SvError.h"
#include "platform/vexilon/codecs/GifEncoder.h"
#include "platform/vexilon/codecs/ImageFormat.h"
#include "platform/vexilon/codecs/PageAppend.h"
#include "platform/vexilon/codecs/PageLoader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <random>

namespace sv::vx::test {
namespace {

namespace fs = std::filesystem;

// R, G, B of a pixel of any depth, by the Raster conventions.
std::array<int, 3> PixelRgb(const Raster& r, int x, int y) {
    if (r.bitsPerPixel == 1) {
        const int v = r.Black1(x, y) ? 0 : 255;
        return {v, v, v};
    }
    if (r.bitsPerPixel == 8) {
        const int v = r.Row(y)[x];
        return {v, v, v};
    }
    const std::uint8_t* p = r.Row(y) + 3 * x;
    return {p[0], p[1], p[2]};
}

// The largest difference of one colour channel between the pages (-1 when their
// sizes differ).
int LargestChannelDifference(const Raster& a, const Raster& b) {
    if (a.width != b.width || a.height != b.height) return -1;
    int worst = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const auto pa = PixelRgb(a, x, y), pb = PixelRgb(b, x, y);
            for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(pa[c] - pb[c]));
        }
    }
    return worst;
}

Raster SaveAndReload(const TempDir& dir, const std::string& name, const Raster& page) {
    const std::string path = dir.File(name);
    SavePageAs(path, page, nullptr, {});
    EXPECT_EQ(DetectImageFormat(path), "GIF") << name;
    return LoadPage(path, 1).raster;
}

// Every byte from a fixed-seed generator: 1-bit pages get random bits, 8-bit pages
// random greys, 24-bit pages random colours (of `colours` different ones when > 0).
Raster Noise(int width, int height, int bitsPerPixel, unsigned seed, int colours = 0) {
    Raster r = Raster::Blank(width, height, bitsPerPixel);
    std::mt19937 gen(seed);
    std::vector<std::array<std::uint8_t, 3>> palette(static_cast<std::size_t>(colours));
    for (auto& c : palette)
        for (auto& v : c) v = static_cast<std::uint8_t>(gen());
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = r.Row(y);
        if (bitsPerPixel == 24 && colours > 0) {
            for (int x = 0; x < width; ++x) {
                // Every colour appears at least once, the rest at random.
                const long n = static_cast<long>(y) * width + x;
                const auto& c = palette[static_cast<std::size_t>(n < colours ? n : gen() % colours)];
                std::copy(c.begin(), c.end(), row + 3 * x);
            }
        } else {
            for (std::size_t i = 0; i < r.stride; ++i) row[i] = static_cast<std::uint8_t>(gen());
        }
        if (bitsPerPixel == 1 && width % 8) row[r.stride - 1] &= static_cast<std::uint8_t>(0xFF << (8 - width % 8));
    }
    return r;
}

TEST(WriterGif, PagesReadBackWithEveryPixel) {
    Raster uniform = Raster::Blank(600, 600, 8);
    std::fill(uniform.data.begin(), uniform.data.end(), 37);
    const struct Case {
        const char* name;
        Raster page;
    } cases[] = {
        {"pattern1.gif", MakePattern(77, 41, 1, 200, 6)},
        {"pattern8.GIF", MakePattern(77, 41, 8, 200, 6)},
        {"pattern24.gif", MakePattern(77, 41, 24, 200, 6)},
        {"dot1.gif", Noise(1, 1, 1, 1)},
        {"dot8.gif", Noise(1, 1, 8, 2)},
        {"dot24.gif", Noise(1, 1, 24, 3)},
        {"wide1.gif", Noise(65535, 2, 1, 4)},
        {"wide8.gif", Noise(5000, 1, 8, 5)},
        {"tall1.gif", Noise(1, 3000, 1, 6)},
        // Random data fills the code table again and again: every fill ends in a clear
        // code and a restart at the narrowest codes.
        {"noise8.gif", Noise(600, 600, 8, 7)},
        {"noise1.gif", Noise(600, 600, 1, 8)},
        // One long run: strings that grow by one pixel per code, each used right after
        // it is made.
        {"uniform8.gif", uniform},
        // Exactly as many colours as a GIF palette holds.
        {"colours256.gif", Noise(300, 200, 24, 9, 256)},
        {"colours3.gif", Noise(300, 200, 24, 10, 3)},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const Raster back = SaveAndReload(dir, c.name, c.page);
        ASSERT_EQ(back.width, c.page.width) << c.name;
        ASSERT_EQ(back.height, c.page.height) << c.name;
        EXPECT_EQ(LargestChannelDifference(back, c.page), 0) << c.name;
    }
}

TEST(WriterGif, PagesOfManyColoursTakeTheNearestCubeColour) {
    // A smooth gradient over every hue plus black and white corners.
    Raster page = Raster::Blank(256, 128, 24);
    for (int y = 0; y < page.height; ++y) {
        for (int x = 0; x < page.width; ++x) {
            std::uint8_t* p = page.Row(y) + 3 * x;
            p[0] = static_cast<std::uint8_t>(x);
            p[1] = static_cast<std::uint8_t>(2 * y);
            p[2] = static_cast<std::uint8_t>((x + 2 * y) / 2);
        }
    }
    std::fill(page.Row(0), page.Row(0) + 3, 0);
    std::fill(page.Row(page.height - 1) + 3 * (page.width - 1), page.Row(page.height - 1) + 3 * page.width, 255);
    TempDir dir;
    for (const Raster& p : {page, Noise(400, 300, 24, 11, 257)}) {
        const Raster back = SaveAndReload(dir, "many.gif", p);
        ASSERT_EQ(back.width, p.width);
        // The cube's steps are 51 (red, blue) and 42.5 (green): the nearest is at most half a step away.
        EXPECT_LE(LargestChannelDifference(back, p), 26);
        EXPECT_GT(LargestChannelDifference(back, p), 0);
    }
    const Raster back = SaveAndReload(dir, "gradient.gif", page);
    EXPECT_EQ(PixelRgb(back, 0, 0), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(PixelRgb(back, page.width - 1, page.height - 1), (std::array<int, 3>{255, 255, 255}));
}

TEST(WriterGif, PagesAGifCannotHoldFailAndLeaveTheOldFile) {
    TempDir dir;
    const std::string path = dir.File("keep.gif");
    SavePageAs(path, MakePattern(20, 10, 1), nullptr, {});
    const auto before = ReadBytes(path);

    Raster sixteenBit = MakePattern(20, 10, 8);
    sixteenBit.bitsPerPixel = 16;
    Raster cutShort = MakePattern(20, 10, 8);
    cutShort.data.resize(cutShort.data.size() - 1);
    for (const Raster& bad : {Raster::Blank(65536, 1, 1), Raster::Blank(1, 65536, 8), sixteenBit, cutShort}) {
        EXPECT_THROW(EncodeGif(bad), SvError) << bad.width << " x " << bad.height;
        EXPECT_THROW(SavePageAs(path, bad, nullptr, {}), SvError);
    }
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace sv::vx::test

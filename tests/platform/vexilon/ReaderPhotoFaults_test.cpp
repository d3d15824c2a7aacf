// Photos that misled the readers: a page of PDF417 symbols turned a quarter and seen in
// perspective (the library gave symbols whose far side it missed with two corners at one
// point, read as the symbol's reflection elsewhere on the page at the wrong turn), and a
// UPC-A whose left half is damaged (its right half read as a UPC-E in a 45-degree view).
// The photos are made here: perspective, soft focus, noise, uneven light and JPEG. Also a
// page whose quarter-turned PDF417 symbols the library placed at each other's reflection.
#include "tests/platform/vexilon/ReaderTestUtil.h"

#include "platform/vexilon/barcodes/ReaderGeometry.h"
#include "tests/support/PhotoPages.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

namespace sv::vx::test {
namespace {

// The homography taking the points (sx, sy)[i] to (dx, dy)[i], as 9 coefficients.
std::array<double, 9> Homography(const double sx[4], const double sy[4], const double dx[4], const double dy[4]) {
    double a[8][9] = {};
    for (int i = 0; i < 4; ++i) {
        double* r = a[2 * i];
        r[0] = sx[i], r[1] = sy[i], r[2] = 1, r[6] = -dx[i] * sx[i], r[7] = -dx[i] * sy[i], r[8] = dx[i];
        double* q = a[2 * i + 1];
        q[3] = sx[i], q[4] = sy[i], q[5] = 1, q[6] = -dy[i] * sx[i], q[7] = -dy[i] * sy[i], q[8] = dy[i];
    }
    for (int c = 0; c < 8; ++c) {
        int p = c;
        for (int r = c + 1; r < 8; ++r)
            if (std::abs(a[r][c]) > std::abs(a[p][c])) p = r;
        for (int k = 0; k < 9; ++k) std::swap(a[c][k], a[p][k]);
        for (int r = 0; r < 8; ++r) {
            if (r == c) continue;
            const double f = a[r][c] / a[c][c];
            for (int k = c; k < 9; ++k) a[r][k] -= f * a[c][k];
        }
    }
    std::array<double, 9> h{};
    for (int i = 0; i < 8; ++i) h[i] = a[i][8] / a[i][i];
    h[8] = 1;
    return h;
}

PagePoint Apply(const std::array<double, 9>& m, double x, double y) {
    const double z = m[6] * x + m[7] * y + m[8];
    return {(m[0] * x + m[1] * y + m[2]) / z, (m[3] * x + m[4] * y + m[5]) / z};
}

// An 8-bit page seen in perspective: its corners moved by offsets (x, y of each corner,
// clockwise from the top left). `toPhoto` receives the map of page points into the photo.
Raster Perspective(const Raster& page, const std::array<double, 8>& offsets, std::array<double, 9>& toPhoto) {
    const double w = page.width, h = page.height;
    const double sx[4] = {0, w, w, 0}, sy[4] = {0, 0, h, h};
    double dx[4], dy[4];
    for (int i = 0; i < 4; ++i) dx[i] = sx[i] + offsets[2 * i], dy[i] = sy[i] + offsets[2 * i + 1];
    toPhoto = Homography(sx, sy, dx, dy);
    const auto back = Homography(dx, dy, sx, sy);
    Raster out = Raster::Blank(page.width, page.height, 8);
    for (int y = 0; y < page.height; ++y) {
        std::uint8_t* row = out.Row(y);
        for (int x = 0; x < page.width; ++x) {
            const PagePoint p = Apply(back, x + 0.5, y + 0.5);
            const double u = p.x - 0.5, v = p.y - 0.5;
            const int iu = static_cast<int>(std::floor(u)), iv = static_cast<int>(std::floor(v));
            if (iu < 0 || iv < 0 || iu + 1 >= page.width || iv + 1 >= page.height) continue;
            const double fu = u - iu, fv = v - iv;
            const std::uint8_t* r0 = page.Row(iv) + iu;
            const std::uint8_t* r1 = page.Row(iv + 1) + iu;
            const double top = r0[0] * (1 - fu) + r0[1] * fu, bottom = r1[0] * (1 - fu) + r1[1] * fu;
            row[x] = static_cast<std::uint8_t>(top * (1 - fv) + bottom * fv + 0.5);
        }
    }
    return out;
}

// The rectangle of the page's rectangle r in the photo.
BarcodeRect InPhoto(const std::array<double, 9>& toPhoto, const BarcodeRect& r) {
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (double x : {double(r.left), r.right + 1.0})
        for (double y : {double(r.top), r.bottom + 1.0}) {
            const PagePoint p = Apply(toPhoto, x, y);
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        }
    return {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1) - 1, static_cast<int>(y1) - 1};
}

// Four PDF417 symbols turned a quarter clockwise, photographed in perspective. `placed`
// receives where each lies in the photo, in the order of their values "SYMBOL-0-<seed>" ...
Raster TurnedPdf417Photo(unsigned seed, std::vector<BarcodeRect>& placed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-1, 1);
    PageCanvas page(150);
    const double unit = 1.8 + 0.6 * (u(rng) + 1);
    const double xs[4] = {330, 910, 330, 910}, ys[4] = {420, 420, 1330, 1330};
    std::vector<BarcodeRect> onPage;
    for (int i = 0; i < 4; ++i)
        onPage.push_back(page.Place(ZxSymbol(ZXing::BarcodeFormat::PDF417, "SYMBOL-" + std::to_string(i) + "-" +
                                                                               std::to_string(seed)),
                                    xs[i] + 40 * u(rng), ys[i] + 40 * u(rng), unit, 90 + 4 * u(rng)));
    std::array<double, 8> offsets{};
    const double k = 75 * (u(rng) + 1);
    for (double& o : offsets) o = k * u(rng);
    const int blur = static_cast<int>((u(rng) + 1) * 0.8);
    PhotoLook look;
    look.seed = seed;
    look.jpegQuality = 20 + static_cast<int>(30 * (u(rng) + 1));
    look.noise = 4 + static_cast<int>(6 * (u(rng) + 1));
    std::array<double, 9> toPhoto{};
    Raster grey = Perspective(page.Finish(8), offsets, toPhoto);
    SoftFocus(grey, blur);
    placed.clear();
    for (const BarcodeRect& r : onPage) placed.push_back(InPhoto(toPhoto, r));
    return PhotoOf(grey, look);
}

// A UPC-A photographed close up (640 x 640 pixels, 150 dpi), slightly in perspective, with
// its left half damaged: whitened from a ragged edge towards the middle.
struct DamagedUpca {
    const char* value = "725272730706";
    double unit = 2.562;
    int barHeight = 84;    // modules
    double degrees = 5.718;
    double from = 0.466;   // where the whitening starts, as a fraction of the left half
    double reach = 0.259;  // how far it goes towards the middle
    std::array<double, 8> perspective{0.39, -2.59, 8.47, 9.62, 9.16, -1.94, 3.44, -11.21};  // corners moved
    unsigned seed = 1;     // the ragged edge, the sensor noise
    int quality = 78;      // JPEG
    int noise = 6;
};

Raster DamagedUpcaPhoto(const DamagedUpca& d, BarcodeRect& placed) {
    std::mt19937 rng(d.seed);
    std::uniform_real_distribution<double> u(-1, 1);
    PageCanvas page(150);
    const BarcodeRect at =
        page.Place(ZxSymbol(ZXing::BarcodeFormat::UPCA, d.value, d.barHeight), 600, 800, d.unit, d.degrees);
    Raster grey = page.Finish(8);
    const int mid = (at.left + at.right) / 2;
    const int start = at.left + static_cast<int>((mid - at.left) * d.from);
    for (int y = at.top; y <= at.bottom; ++y) {
        const int end = std::min(mid - 4, start + static_cast<int>((mid - start) * d.reach + 6 * u(rng)));
        for (int x = start; x < end; ++x) grey.Row(y)[x] = 255;
    }
    Raster crop = Raster::Blank(640, 640, 8);
    for (int y = 0; y < 640; ++y) std::copy_n(grey.Row(480 + y) + 280, 640, crop.Row(y));
    std::array<double, 9> toPhoto{};
    const Raster photo = Perspective(crop, d.perspective, toPhoto);
    placed = InPhoto(toPhoto, {at.left - 280, at.top - 480, at.right - 280, at.bottom - 480});
    PhotoLook look;
    look.seed = d.seed;
    look.jpegQuality = d.quality;
    look.noise = d.noise;
    return PhotoOf(photo, look);
}

// The centre of the found rectangle lies in the placed one.
::testing::AssertionResult CentreInside(const BarcodeRect& found, const BarcodeRect& placed) {
    const int cx = (found.left + found.right) / 2, cy = (found.top + found.bottom) / 2;
    if (cx >= placed.left && cx <= placed.right && cy >= placed.top && cy <= placed.bottom)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "found " << found.left << "," << found.top << "," << found.right << ","
                                         << found.bottom << " placed " << placed.left << "," << placed.top << ","
                                         << placed.right << "," << placed.bottom;
}

// The library missed the far side of some symbols: two corners at one point (seed 29: a
// symbol read twice, both times at the reflection of its place and turned the wrong way),
// or at another symbol's stop pattern (seed 65). Each symbol read stands once, where it
// is, reading at 90 degrees.
TEST(ReaderPhotoFaults, QuarterTurnedPdf417InPerspectiveStandsWhereItIs) {
    const struct {
        unsigned seed;
        std::vector<int> read;  // the symbols this photo gives
    } cases[] = {{29, {1, 2, 3}}, {65, {1, 3}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seed);
        std::vector<BarcodeRect> placed;
        const Raster photo = TurnedPdf417Photo(c.seed, placed);
        const auto hits = ReadPageBarcodes(Matrix(BarcodeReaderKind::Pdf417), photo);
        ASSERT_EQ(hits.size(), c.read.size());
        for (int i : c.read) {
            const std::string text = "SYMBOL-" + std::to_string(i) + "-" + std::to_string(c.seed);
            const auto hit = std::find_if(hits.begin(), hits.end(), [&](const BarcodeHit& h) { return h.text == text; });
            ASSERT_NE(hit, hits.end()) << text;
            EXPECT_EQ(hit->rotation, rot::k90) << text;
            EXPECT_TRUE(CentreInside(hit->rect, placed[static_cast<std::size_t>(i)])) << text;
        }
    }
}

// A PDF417 label cut off by the top edge of the page shows only nine pixel rows of its last
// row: enough for the library's search along the page's rows to take a start pattern there
// and search the page upside down too, too few rows for a symbol. Its quarter-turned search
// then turned the copy it had turned upside down, and gave each quarter-turned symbol at
// the point reflection of its place, reading the other way: here the other symbol's place.
// Each symbol stands once, where it is, reading as it is turned.
TEST(ReaderPhotoFaults, QuarterTurnedPdf417BesideACutOffLabelStandsWhereItIs) {
    for (int degrees : {90, 270}) {
        for (int bpp : {1, 8}) {
            SCOPED_TRACE(std::to_string(degrees) + " degrees, " + std::to_string(bpp) + " bpp");
            PageCanvas page(100);
            const double x = page.Width() * 0.3, y = page.Height() * 0.35;
            const BarcodeRect first =
                page.Place(ZxSymbol(ZXing::BarcodeFormat::PDF417, "FIRST SYMBOL"), x, y, 2, degrees);
            const BarcodeRect second = page.Place(ZxSymbol(ZXing::BarcodeFormat::PDF417, "SECOND SYMBOL"),
                                                  page.Width() - x, page.Height() - y, 2, degrees);
            const SymbolShape label = ZxSymbol(ZXing::BarcodeFormat::PDF417, "CUT OFF AT THE TOP EDGE");
            page.Place(label, page.Width() / 2.0, 9 - label.height, 2, 0, 0);
            const auto hits = ReadPageBarcodes(Matrix(BarcodeReaderKind::Pdf417), page.Finish(bpp));
            ASSERT_EQ(Texts(hits), (std::vector<std::string>{"FIRST SYMBOL", "SECOND SYMBOL"}));
            EXPECT_TRUE(RectNear(hits[0].rect, first, 2));
            EXPECT_TRUE(RectNear(hits[1].rect, second, 2));
            for (const BarcodeHit& h : hits) EXPECT_EQ(h.rotation, RotationFor(degrees)) << h.text;
        }
    }
}

// Two real symbols of one value, each at the point reflection of the other and turned half
// a turn from it, are two results.
TEST(ReaderPhotoFaults, ReflectedTwinSymbolsBothStay) {
    PageCanvas page(200);
    const BarcodeRect a = page.Place(ZxSymbol(ZXing::BarcodeFormat::PDF417, "TWIN"), 500, 700, 2, 90);
    const BarcodeRect b = page.Place(ZxSymbol(ZXing::BarcodeFormat::PDF417, "TWIN"), page.Width() - 500,
                                     page.Height() - 700, 2, 270);
    const auto hits = ReadPageBarcodes(Matrix(BarcodeReaderKind::Pdf417), page.Finish(1));
    ASSERT_EQ(Texts(hits), (std::vector<std::string>{"TWIN", "TWIN"}));
    EXPECT_TRUE(RectNear(hits[0].rect, a, 4));
    EXPECT_EQ(hits[0].rotation, rot::k90);
    EXPECT_TRUE(RectNear(hits[1].rect, b, 4));
    EXPECT_EQ(hits[1].rotation, rot::k270);
}

// A UPC-A whose left half is damaged is not read; a 45-degree view read its right half,
// with the middle guard taken for an end guard, as a UPC-E turned 270 degrees. The bars of
// the left half stand where that UPC-E would need its quiet zone. A real UPC-E turned 45
// degrees beside a UPC-A is read with it.
TEST(ReaderPhotoFaults, DamagedUpcaGivesNoUpcEFromItsRightHalf) {
    ReaderSettings s = OneD(sym::kUpcA | sym::kUpcE | sym::kEan13 | sym::kEan8, dir::kAnyAngle);
    s.autoDetect1D = true;
    BarcodeRect placed;
    EXPECT_EQ(Texts(ReadPageBarcodes(s, DamagedUpcaPhoto(DamagedUpca(), placed))), std::vector<std::string>{});

    PageCanvas page(200);
    page.Place(ZxSymbol(ZXing::BarcodeFormat::UPCA, "036000291452"), 500, 400, 3);
    page.Place(ZxSymbol(ZXing::BarcodeFormat::UPCE, "01234565"), 800, 900, 3, 45);
    const auto hits = ReadPageBarcodes(s, PhotoOf(page.Finish(8)));
    EXPECT_EQ(Texts(hits), (std::vector<std::string>{"036000291452", "01234565"}));
}

// Bars beside a 1-D symbol where its quiet zone should be: the right half of a UPC-A whose
// left half is partly gone has the rest of the left half's bars beside it; a UPC-E has white
// space there, also with a short supplement or a frame line a little further.
TEST(ReaderPhotoFaults, BarsBesideASymbolMarkAPieceOfAWiderOne) {
    constexpr double kUnit = 3;
    PageCanvas page(200);
    // Bars from x = 100 to 385 (95 modules), 120 pixels high; the left half (from 100 to
    // 238, before the middle guard) whitened from 130 to 200.
    const BarcodeRect upca = page.Place(ZxSymbol(ZXing::BarcodeFormat::UPCA, "036000291452"), 242.5, 160, kUnit);
    const BarcodeRect upce = page.Place(ZxSymbol(ZXing::BarcodeFormat::UPCE, "01234565"), 700, 160, kUnit);
    // A frame line 4 modules right of the UPC-E, as high as its bars.
    page.Place(SymbolShape{1, 40, {{0, 0, 1, 40}}}, upce.right + 1 + 4.5 * kUnit, 160, kUnit, 0, 0);
    Raster r = page.Finish(8);
    for (int y = upca.top; y <= upca.bottom; ++y)
        for (int x = upca.left + 30; x < upca.left + 100; ++x) r.Row(y)[x] = 255;
    const StridedView v{r.data.data(), r.width, r.height, 1, static_cast<int>(r.stride)};
    auto outline = [](double x0, double x1, const BarcodeRect& b) {
        return Outline::Of({static_cast<int>(x0), b.top, static_cast<int>(x1), b.bottom});
    };
    const int middle = upca.left + 46 * static_cast<int>(kUnit);  // the middle guard's first bar
    EXPECT_TRUE(BarsBeyondEnds(v, outline(middle, upca.right, upca), 6 * kUnit));
    EXPECT_FALSE(BarsBeyondEnds(v, outline(upce.left, upce.right, upce), 6 * kUnit));
    EXPECT_FALSE(BarsBeyondEnds(v, outline(upca.left, upca.right, upca), 6 * kUnit));
}

}  // namespace
}  // namespace sv::vx::test

// Public sample photos of the barcode library the readers are built on (its test/samples
// folder), read when SV_ZXING_SAMPLES names that folder and skipped otherwise: they are not
// part of this project. A photo of four PDF417 symbols side by side, turned a quarter, was
// read with symbols at the reflection of their places; a colour photo of an EAN-13 turned a
// half turn was read with two wrong digits that its check digit let through.
#include "tests/platform/vexilon/ReaderTestUtil.h"

#include "platform/vexilon/codecs/PageLoader.h"
#include "platform/vexilon/objects/RasterOps.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>

namespace sv::vx::test {
namespace {

// The sample file, or an empty path when the samples are not at hand.
std::string Sample(const std::string& relative) {
    const char* folder = std::getenv("SV_ZXING_SAMPLES");
    if (!folder || !*folder) return {};
    const std::filesystem::path path = std::filesystem::path(folder) / relative;
    return std::filesystem::exists(path) ? path.string() : std::string();
}

// The rectangle of a page width x height pixels as the page turned a quarter clockwise shows it.
BarcodeRect TurnedQuarter(const BarcodeRect& r, int height) {
    return {height - 1 - r.bottom, r.left, height - 1 - r.top, r.right};
}

// At each quarter turn of the photo, its four symbols stand once each, where the upright
// photo's symbols stand turned with it, reading as they are turned.
TEST(ReaderSamplePhotos, FourPdf417SymbolsAtEveryQuarterTurn) {
    const std::string path = Sample("pdf417-4/02-02.png");
    if (path.empty()) GTEST_SKIP() << "SV_ZXING_SAMPLES does not name the library's samples folder";
    Raster page = LoadPage(path, 1).raster;
    const auto upright = ReadPageBarcodes(Matrix(BarcodeReaderKind::Pdf417), page);
    ASSERT_EQ(upright.size(), 4u);
    std::vector<BarcodeRect> expected;
    for (const BarcodeHit& h : upright) expected.push_back(h.rect);
    for (int quarter = 1; quarter < 4; ++quarter) {
        SCOPED_TRACE(quarter * 90);
        for (BarcodeRect& r : expected) r = TurnedQuarter(r, page.height);
        page = RotateQuarter(page, 1);
        const auto hits = ReadPageBarcodes(Matrix(BarcodeReaderKind::Pdf417), page);
        ASSERT_EQ(hits.size(), 4u);
        std::set<std::string> texts;
        for (const BarcodeHit& h : hits) {
            texts.insert(h.text);
            EXPECT_EQ(h.rotation, quarter);
            const auto same = std::find_if(upright.begin(), upright.end(),
                                           [&](const BarcodeHit& u) { return u.text == h.text; });
            ASSERT_NE(same, upright.end());
            EXPECT_TRUE(RectNear(h.rect, expected[static_cast<std::size_t>(same - upright.begin())], 4));
        }
        EXPECT_EQ(texts.size(), 4u);
    }
}

// A close-up of an EAN-13 on a bottle, at its four quarter turns, in colour and in grey, as
// a 300-dpi scan would give it: wherever it is read, it is read with its printed value. A
// misread of its thresholded colour page (two digits wrong, which the check digit does not
// catch) kept the grey levels, which read it right, from being tried.
TEST(ReaderSamplePhotos, Ean13ReadRightOrNotAtAllAtEveryTurn) {
    const std::string path = Sample("ean13-1/35.png");
    if (path.empty()) GTEST_SKIP() << "SV_ZXING_SAMPLES does not name the library's samples folder";
    Raster colour = LoadPage(path, 1).raster;
    ASSERT_EQ(colour.bitsPerPixel, 24);
    colour.xDpi = colour.yDpi = 300;
    const std::string printed = "5030159003930";
    for (int quarter = 0; quarter < 4; ++quarter) {
        const Raster turned = quarter ? RotateQuarter(colour, quarter) : colour;
        for (const Raster& page : {turned, ToGrey(turned)}) {
            SCOPED_TRACE(std::to_string(quarter * 90) + " degrees, " + std::to_string(page.bitsPerPixel) + " bit");
            for (const std::string& text : Texts(ReadPageBarcodes(OneD(sym::kEan13, dir::kAnyAngle), page)))
                EXPECT_EQ(text, printed);
        }
    }
    // Grey, turned a half turn: read.
    EXPECT_EQ(Texts(ReadPageBarcodes(OneD(sym::kEan13, dir::kAnyAngle), ToGrey(RotateQuarter(colour, 2)))),
              std::vector<std::string>{printed});
}

}  // namespace
}  // namespace sv::vx::test

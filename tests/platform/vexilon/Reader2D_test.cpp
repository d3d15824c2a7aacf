// The DataMatrix, PDF417 and QR readers: symbols anywhere on the page (corners included),
// at every quarter turn, with text and binary values and the Encodings filter.
#include "platform/vexilon/barcodes/ReadingContext.h"
#include "tests/platform/vexilon/ReaderTestUtil.h"
#include "tests/support/PhotoPages.h"

namespace sv::vx::test {
namespace {

using ZXing::BarcodeFormat;

struct MatrixCase {
    const char* name;
    BarcodeReaderKind kind;
    BarcodeFormat format;
    std::int32_t type;
};

TEST(Reader2D, EverySymbologyAnywhereAtEveryQuarterTurn) {
    const MatrixCase cases[] = {
        {"QR", BarcodeReaderKind::Qr, BarcodeFormat::QRCode, sym::kQr},
        {"DataMatrix", BarcodeReaderKind::DataMatrix, BarcodeFormat::DataMatrix, sym::kDataMatrix},
        {"PDF417", BarcodeReaderKind::Pdf417, BarcodeFormat::PDF417, sym::kPdf417},
    };
    // Centre points as fractions of the page: near a corner, an edge and the middle.
    const double spots[][2] = {{0.12, 0.08}, {0.85, 0.9}, {0.5, 0.5}};
    int spot = 0;
    for (const MatrixCase& c : cases) {
        for (int degrees : {0, 90, 180, 270}) {
            for (int dpi : {200, 300}) {
                const auto& at = spots[spot++ % 3];
                const int bpp = dpi == 300 ? 1 : 8;
                SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(degrees) + " degrees, " +
                             std::to_string(dpi) + " dpi, spot " + std::to_string(at[0]) + "," + std::to_string(at[1]));
                PageCanvas page(dpi);
                const std::string value = std::string("Sortivo ") + c.name + " " + std::to_string(degrees);
                const double unit = dpi / 60.0;
                const BarcodeRect placed = page.Place(ZxSymbol(c.format, value), page.Width() * at[0],
                                                      page.Height() * at[1], unit, degrees);
                const auto hits = ReadPageBarcodes(Matrix(c.kind), page.Finish(bpp));
                ASSERT_EQ(hits.size(), 1u);
                EXPECT_EQ(hits[0].text, value);
                EXPECT_EQ(hits[0].data, value);
                EXPECT_EQ(hits[0].type, c.type);
                EXPECT_EQ(hits[0].encoding, enc::kText);
                EXPECT_TRUE(RectNear(hits[0].rect, placed, static_cast<int>(unit * 2 + 2)));
                EXPECT_NEAR(hits[0].moduleSize, unit, unit * 0.35);
            }
        }
    }
}

TEST(Reader2D, SeveralSymbolsIdenticalOnesIncluded) {
    PageCanvas page(300);
    const auto qr = ZxSymbol(BarcodeFormat::QRCode, "SAME");
    page.Place(qr, 500, 500, 5);
    page.Place(qr, 1900, 500, 5);
    page.Place(ZxSymbol(BarcodeFormat::QRCode, "OTHER"), 1200, 3000, 5);
    EXPECT_EQ(Texts(ReadPageBarcodes(Matrix(BarcodeReaderKind::Qr), page.Finish(1))),
              (std::vector<std::string>{"SAME", "SAME", "OTHER"}));

    PageCanvas dm(300);
    const auto sym = ZxSymbol(BarcodeFormat::DataMatrix, "DM1");
    for (double x : {300.0, 1240.0, 2200.0})
        for (double y : {250.0, 1750.0, 3300.0}) dm.Place(sym, x, y, 6);
    EXPECT_EQ(ReadPageBarcodes(Matrix(BarcodeReaderKind::DataMatrix), dm.Finish(1)).size(), 9u);
}

TEST(Reader2D, BinaryValuesKeepTheirBytesAndFollowEncodings) {
    const std::string bytes("\x01\x80\xFF\x00zq", 6);
    const SymbolShape shape = ZxSymbol(BarcodeFormat::QRCode, bytes, 0, true);
    PageCanvas page(300);
    page.Place(shape, 1200, 1200, 6);
    page.Place(ZxSymbol(BarcodeFormat::QRCode, "TEXT"), 1200, 2600, 6);
    const Raster r = page.Finish(8);

    ReaderSettings s = Matrix(BarcodeReaderKind::Qr);
    auto hits = ReadPageBarcodes(s, r);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].data, bytes);
    EXPECT_EQ(hits[0].encoding, enc::kBinary);
    s.encodings = enc::kText;
    EXPECT_EQ(Texts(ReadPageBarcodes(s, r)), std::vector<std::string>{"TEXT"});
    s.encodings = enc::kBinary;
    hits = ReadPageBarcodes(s, r);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].data, bytes);
}

// The matrix readers of a page share one library call for their formats once they have
// met on a page: the shared read must find what each reader finds alone, and twin symbols
// (matrix and linear ones on the same page) must not upset it.
TEST(Reader2D, MatrixReadersOfOnePageShareTheirReadAndFindTheSame) {
    PageCanvas canvas(300);
    const auto qr = ZxSymbol(BarcodeFormat::QRCode, "TWIN QR");
    const auto code128 = ZxSymbol(BarcodeFormat::Code128, "TWIN-128");
    canvas.Place(qr, 500, 600, 5);
    canvas.Place(qr, 1900, 600, 5);
    canvas.Place(code128, 700, 1500, 3);
    canvas.Place(code128, 1800, 1500, 3);
    canvas.Place(ZxSymbol(BarcodeFormat::DataMatrix, "ONE DM"), 600, 2500, 6);
    canvas.Place(ZxSymbol(BarcodeFormat::PDF417, "ONE PDF417"), 1600, 2400, 4);
    const ReaderSettings readers[] = {Matrix(BarcodeReaderKind::Qr), Matrix(BarcodeReaderKind::DataMatrix),
                                      Matrix(BarcodeReaderKind::Pdf417), OneD(sym::kCode128)};
    for (int bpp : {1, 8}) {
        // Alone: a fresh page for every reader.
        const Raster page = canvas.Finish(bpp);
        std::vector<std::vector<std::string>> alone;
        for (const ReaderSettings& r : readers) {
            const Raster fresh = page;
            alone.push_back(Texts(ReadPageBarcodes(r, fresh)));
        }
        EXPECT_EQ(alone[0], (std::vector<std::string>{"TWIN QR", "TWIN QR"}));
        EXPECT_EQ(alone[1], std::vector<std::string>{"ONE DM"});
        EXPECT_EQ(alone[2], std::vector<std::string>{"ONE PDF417"});
        EXPECT_EQ(alone[3], (std::vector<std::string>{"TWIN-128", "TWIN-128"}));
        // Together through one context, on pages after one where every reader ran, in
        // either order.
        ReadingContext context;
        for (int round = 0; round < 3; ++round) {
            const Raster shared = page;
            for (std::size_t k = 0; k < std::size(readers); ++k) {
                const std::size_t i = round == 1 ? std::size(readers) - 1 - k : k;
                EXPECT_EQ(Texts(ReadPageBarcodes(readers[i], shared, context)), alone[i]) << bpp << " round " << round;
            }
        }
    }
}

// DataMatrix symbols away from the page's middle are found through the dark shapes outlined
// like a symbol. Small symbols (modules of 2 px) next to dense text must still be read at
// every quarter turn.
TEST(Reader2D, SmallDataMatrixBesideTextIsFound) {
    for (int degrees : {0, 90, 180, 270}) {
        for (int bpp : {1, 8}) {
            SCOPED_TRACE(std::to_string(degrees) + " degrees, " + std::to_string(bpp) + " bpp");
            PageCanvas page(300);
            page.AddTextClutter(5, 200, 1200);
            page.Place(ZxSymbol(BarcodeFormat::DataMatrix, "SMALL"), 400, 1320, 2, degrees);
            page.Place(ZxSymbol(BarcodeFormat::DataMatrix, "BIGGER ONE"), 2000, 3000, 4, degrees);
            EXPECT_EQ(Texts(ReadPageBarcodes(Matrix(BarcodeReaderKind::DataMatrix), page.Finish(bpp))),
                      (std::vector<std::string>{"SMALL", "BIGGER ONE"}));
        }
    }
}

// A symbol turned by 45 degrees leaves empty corners in its bounding box: a small symbol
// standing in such a corner (away from the page's middle) is a symbol of its own, not a
// part of the one found already.
TEST(Reader2D, SmallDataMatrixInTheCornerOfATurnedOneIsFound) {
    for (int bpp : {1, 8}) {
        SCOPED_TRACE(std::to_string(bpp) + " bpp");
        PageCanvas page(300);
        const BarcodeRect big = page.Place(
            ZxSymbol(BarcodeFormat::DataMatrix, "A LARGER DATAMATRIX SYMBOL TURNED BY 45 DEGREES"), page.Width() / 2.0,
            page.Height() / 2.0, 6, 45, 2);
        page.Place(ZxSymbol(BarcodeFormat::DataMatrix, "CORNER"), big.left + 25, big.top + 25, 3, 0, 2);
        EXPECT_EQ(Texts(ReadPageBarcodes(Matrix(BarcodeReaderKind::DataMatrix), page.Finish(bpp))),
                  (std::vector<std::string>{"A LARGER DATAMATRIX SYMBOL TURNED BY 45 DEGREES", "CORNER"}));
    }
}

// A whole-page read of the library can lose a PDF417 symbol that lies below and to the
// right of a QR code: with QR codes in all four corners, a PDF417 symbol in the middle is
// found at every quarter turn, with its rectangle.
TEST(Reader2D, Pdf417AmongOtherMatrixSymbolsIsFound) {
    for (int degrees : {0, 90, 180, 270}) {
        for (int bpp : {1, 8}) {
            SCOPED_TRACE(std::to_string(degrees) + " degrees, " + std::to_string(bpp) + " bpp");
            PageCanvas page(300);
            const auto qr = ZxSymbol(BarcodeFormat::QRCode, "CORNER");
            for (auto [x, y] : {std::pair{400, 500}, {2080, 500}, {400, 3000}, {2080, 3000}}) page.Place(qr, x, y, 5);
            const BarcodeRect placed =
                page.Place(ZxSymbol(BarcodeFormat::PDF417, "PDF417 IN THE MIDDLE"), 1240, 1750, 4, degrees);
            const auto hits = ReadPageBarcodes(Matrix(BarcodeReaderKind::Pdf417), page.Finish(bpp));
            ASSERT_EQ(Texts(hits), std::vector<std::string>{"PDF417 IN THE MIDDLE"});
            EXPECT_TRUE(RectNear(hits[0].rect, placed, 10));
        }
    }
    // Two symbols side by side share a band of rows.
    PageCanvas page(300);
    page.Place(ZxSymbol(BarcodeFormat::QRCode, "ABOVE"), 300, 400, 5);
    page.Place(ZxSymbol(BarcodeFormat::PDF417, "LEFT"), 650, 2000, 3);
    page.Place(ZxSymbol(BarcodeFormat::PDF417, "RIGHT"), 1800, 2000, 3);
    EXPECT_EQ(Texts(ReadPageBarcodes(Matrix(BarcodeReaderKind::Pdf417), page.Finish(1))),
              (std::vector<std::string>{"LEFT", "RIGHT"}));
}

// Scanned pages are rarely straight: symbols skewed by a degree or two off each quarter turn,
// and by larger angles, with text close around them on every side (a quiet zone of two
// modules), small and large modules, 1-bit and 8-bit; their module size is still right.
TEST(Reader2D, SkewedDataMatrixInDenseTextIsFound) {
    struct Case {
        int dpi;
        double module;
        double angles[3];
    };
    const Case cases[] = {
        {200, 2, {1, 2, 3}},      {200, 3, {92, 181, 268}}, {200, 5, {8, 30, 45}},
        {300, 3, {2, 91, 182}},   {300, 4, {269, 15, 3}},   {300, 6, {1, 183, 272}},
    };
    int page = 0;
    for (const Case& c : cases) {
        for (int bpp : {1, 8}) {
            PageCanvas canvas(c.dpi);
            canvas.AddTextClutter(static_cast<unsigned>(++page), 100, canvas.Height() - 100);
            std::vector<std::string> want;
            for (int k = 0; k < 3; ++k) {
                const std::string value = "SKEW " + std::to_string(page) + "." + std::to_string(k);
                canvas.Place(ZxSymbol(BarcodeFormat::DataMatrix, value), canvas.Width() * (0.2 + 0.3 * k),
                             canvas.Height() * (0.15 + 0.3 * k), c.module, c.angles[k], 2);
                want.push_back(value);
            }
            SCOPED_TRACE(std::to_string(c.dpi) + " dpi, modules of " + std::to_string(c.module) + " px, " +
                         std::to_string(bpp) + " bpp");
            const auto hits = ReadPageBarcodes(Matrix(BarcodeReaderKind::DataMatrix), canvas.Finish(bpp));
            EXPECT_EQ(Texts(hits), want);
            // Measured along the symbol's own rows, whatever its skew.
            for (const auto& h : hits) EXPECT_NEAR(h.moduleSize, c.module, c.module * 0.3) << h.text;
        }
    }
}

// Rectangular symbols turned well off the page's rows, away from its middle and among text:
// each size at two angles, on a 1-bit page and on a soft 8-bit scan (modules of 5 px, whose
// edges, thresholded, step raggedly along a turned symbol's sides); value, place and module
// size as printed.
TEST(Reader2D, TurnedRectangularDataMatrixBesideTextIsFound) {
    struct Case {
        int rows, columns;
        double module;  // on the 1-bit page
        double angles[2];
    };
    const Case cases[] = {
        {8, 18, 3, {33, 207}},  {8, 32, 3.5, {45, 152}}, {12, 26, 4, {118, 301}},
        {12, 36, 3, {61, 236}}, {16, 36, 5, {139, 322}}, {16, 48, 3, {28, 225}},
    };
    for (int bpp : {1, 8}) {
        for (int k : {0, 1}) {
            PageCanvas canvas(300);
            canvas.AddTextClutter(static_cast<unsigned>(bpp * 10 + k), 100, canvas.Height() - 100);
            std::vector<std::string> want;
            std::vector<BarcodeRect> placed;
            for (std::size_t i = 0; i < std::size(cases); ++i) {
                const Case& c = cases[i];
                const std::string value = "D" + std::to_string(i) + std::to_string(k);
                placed.push_back(canvas.Place(ZxDataMatrix(value, c.rows, c.columns),
                                              canvas.Width() * (0.25 + 0.5 * (i % 2)),
                                              canvas.Height() * (0.12 + 0.15 * i), bpp == 1 ? c.module : 5,
                                              c.angles[k], 3));
                want.push_back(value);
            }
            Raster page = canvas.Finish(bpp);
            if (bpp == 8) SoftFocus(page, 1);
            SCOPED_TRACE(std::to_string(bpp) + " bpp, angles #" + std::to_string(k));
            const auto hits = ReadPageBarcodes(Matrix(BarcodeReaderKind::DataMatrix), page);
            ASSERT_EQ(Texts(hits), want);
            for (std::size_t i = 0; i < hits.size(); ++i) {
                const double module = bpp == 1 ? cases[i].module : 5;
                EXPECT_TRUE(RectNear(hits[i].rect, placed[i], 4)) << hits[i].text;
                EXPECT_NEAR(hits[i].moduleSize, module, module * 0.3) << hits[i].text;
            }
        }
    }
}

// A scanner's light blur of an 8-bit page: [1 2 1] / 4 along its rows and its columns.
void LightBlur(Raster& page) {
    std::vector<int> line;
    auto pass = [&](int count, int length, auto at) {
        for (int i = 0; i < count; ++i) {
            line.resize(static_cast<std::size_t>(length));
            for (int k = 0; k < length; ++k) line[k] = at(i, k);
            for (int k = 1; k + 1 < length; ++k)
                at(i, k) = static_cast<std::uint8_t>((line[k - 1] + 2 * line[k] + line[k + 1] + 2) / 4);
        }
    };
    pass(page.height, page.width, [&](int y, int x) -> std::uint8_t& { return page.Row(y)[x]; });
    pass(page.width, page.height, [&](int x, int y) -> std::uint8_t& { return page.Row(y)[x]; });
}

// Rectangular symbols of fine modules (2.5 px at 300 dpi) among text, each size at an angle
// where its finder's sides step by single pixels, read with their value and place: on a
// 1-bit page the long solid side of an 8-row symbol looks ragged a pixel inside its outline,
// and on a lightly blurred 8-bit scan the thresholded modules, turned upright, form a grid
// the library follows at one drawing size and not the other.
TEST(Reader2D, FineRectangularDataMatrixAtHardAnglesIsRead) {
    struct Case {
        int rows, columns;
        const char* value;
        int bpp;
        double degrees;
        unsigned text;  // the text around it
    };
    const Case cases[] = {
        {8, 18, "R8X18", 1, 39, 21},
        {8, 18, "R8X18", 8, 104, 22},
        {8, 32, "RECT-8X32", 1, 30, 28},
        {8, 32, "RECT-8X32", 8, 260, 29},
        {12, 26, "RECT 12 X 26 SYM", 8, 37, 36},
        {12, 36, "RECTANGLE OF 12 X 36 MOD", 8, 65, 43},
        {16, 36, "A RECTANGULAR SYMBOL: 16 X 36", 8, 38, 50},
        {16, 48, "THE LARGEST RECTANGULAR DATAMATRIX SYMBOL, 16 X 48", 8, 134, 57},
    };
    constexpr double kModule = 2.5;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + "x" + std::to_string(c.columns) + " at " +
                     std::to_string(c.degrees) + " degrees, " + std::to_string(c.bpp) + " bpp");
        PageCanvas canvas(300, 640, 640);
        canvas.AddTextClutter(c.text, 40, 600);
        const BarcodeRect placed =
            canvas.Place(ZxDataMatrix(c.value, c.rows, c.columns), 320.3, 320.2, kModule, c.degrees, 4);
        Raster page = canvas.Finish(c.bpp);
        if (c.bpp == 8) LightBlur(page);
        const auto hits = ReadPageBarcodes(Matrix(BarcodeReaderKind::DataMatrix), page);
        EXPECT_EQ(Texts(hits), std::vector<std::string>{c.value});
        if (hits.size() == 1) { EXPECT_TRUE(RectNear(hits[0].rect, placed, 4)); }
    }
}

}  // namespace
}  // namespace sv::vx::test

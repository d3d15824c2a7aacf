/*
 * Checks page operations at two levels. The first tests call the raster functions and the Tools
 * and AdvColor objects directly, on generated patterns whose sizes, pixels and angles are known
 * beforehand. The later ones go through the dispatch layer as a script would: a server object
 * makes images, tools and readers, which are then driven by method and property names. Objects
 * work on whatever is set as their Image and change it in place, so an operation's effect is read
 * back from the image itself, and calling one with no Image is expected to throw SvError.
 */
#include "tests/support/Fixtures.h"

#include "platform/automation/Dispatch.h"
#include "platform/vexilon/objects/AdvColor.h"
#include "platform/vexilon/objects/RasterOps.h"
#include "platform/vexilon/barcodes/ReaderSettings.h"
#include "platform/vexilon/objects/Repair.h"
#include "platform/vexilon/objects/Tools.h"
#include "platform/vexilon/objects/VexilonServer.h"
#include "tests/support/BarcodePages.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sv::vx {
namespace {

using automation::Variant;
using test::MakePattern;

// Takes the raster by value and moves it into the image, so a caller's own raster stays as it was
// unless it is moved in.
std::shared_ptr<ImageObject> ImageOf(Raster r) {
    auto img = std::make_shared<ImageObject>();
    img->SetRaster(std::move(r));
    return img;
}

// The sides are unequal, so a turn that forgot to swap width and height would show, and 37 is no
// multiple of 8, so 1-bit rows end inside a byte.
TEST(RasterOps, QuarterTurnsMovePixelsAndKeepDepth) {
    for (int bpp : {1, 8, 24}) {
        const Raster page = MakePattern(37, 21, bpp, 200, 3);
        const Raster once = RotateQuarter(page, 1);
        ASSERT_EQ(once.width, 21);
        ASSERT_EQ(once.height, 37);
        // Clockwise: the bottom-left pixel comes to the top-left.
        EXPECT_EQ(GreyAt(once, 0, 0), GreyAt(page, 0, 20)) << bpp;
        // A second corner is needed to tell a turn from a mirror image: page pixel (x, y) lands at
        // (20 - y, x), so the top-right (36, 0) comes to (20, 36).
        EXPECT_EQ(GreyAt(once, 20, 36), GreyAt(page, 36, 0)) << bpp;
        EXPECT_EQ(test::CountDifferentPixels(RotateQuarter(once, 3), page), 0) << bpp;
        EXPECT_EQ(test::CountDifferentPixels(RotateAngle(RotateAngle(page, 180), -180), page), 0) << bpp;
        EXPECT_EQ(test::CountDifferentPixels(RotateQuarter(RotateQuarter(page, 2), 2), page), 0) << bpp;
    }
}

// Horizontal lines of "text" skewed by an angle come back straight.
TEST(RasterOps, DeskewStraightensSkewedLines) {
    // Twelve bars, each 6 rows high and 40 rows apart, broken into 27 black pixels and a 9-pixel
    // gap, stand in for lines of words.
    Raster page = Raster::Blank(800, 600, 1, 100, 100);
    for (int line = 0; line < 12; ++line)
        for (int y = 60 + 40 * line; y < 66 + 40 * line; ++y)
            for (int x = 100; x < 700; ++x)
                if ((x / 9) % 4 != 3) page.SetBlack1(x, y, true);
    for (double angle : {-3.0, 1.5, 4.0}) {
        Tools tools;
        // Each angle starts again from the straight page, so errors of one turn don't add to the
        // next.
        tools.Image = ImageOf(RotateAngle(page, angle));
        EXPECT_NEAR(EstimateSkew(tools.Image->raster(), 5), angle, 0.15) << angle;
        // Deskew returns the turn it applied, not the skew it found, so the sign is opposite: a
        // page skewed by 1.5 gives about -1.5. The estimate after it reads the same image, which
        // Deskew has replaced.
        EXPECT_NEAR(tools.Deskew(5), -angle, 0.15) << angle;
        EXPECT_NEAR(EstimateSkew(tools.Image->raster(), 5), 0, 0.15) << angle;
    }
}

TEST(RasterOps, DespeckleRemovesOnlySmallSpecks) {
    Raster r = Raster::Blank(100, 60, 1);
    r.SetBlack1(10, 10, true);                       // 1 pixel
    r.SetBlack1(30, 10, true);
    r.SetBlack1(31, 11, true);                       // 2 pixels, diagonal
    // Both strokes are one pixel thin, so they survive only if a speck is judged by its whole
    // pixel count (20 and 30 against the limit of 4) and not by its width.
    for (int y = 30; y < 50; ++y) r.SetBlack1(50, y, true);  // a 20-pixel stroke
    for (int x = 60; x < 90; ++x) r.SetBlack1(x, 40, true);
    Despeckle(r, 4);
    EXPECT_FALSE(r.Black1(10, 10));
    EXPECT_FALSE(r.Black1(31, 11));
    for (int y = 30; y < 50; ++y) EXPECT_TRUE(r.Black1(50, y));
    for (int x = 60; x < 90; ++x) EXPECT_TRUE(r.Black1(x, 40));
    // Despeckle takes 1-bit rasters; an 8-bit one is refused with an error.
    Raster grey = Raster::Blank(10, 10, 8);
    EXPECT_THROW(Despeckle(grey, 4), SvError);
}

TEST(ToolsObject, OperationsChangeTheImageAndForgetItsOrigin) {
    test::TempDir dir;
    const std::string path = dir.File("p.tif");
    test::WriteTiff(path, {MakePattern(200, 100, 24, 200, 1)});
    auto img = std::make_shared<ImageObject>();
    img->OpenPage(path, 1);
    Tools tools;
    tools.Image = img;
    tools.Crop(10, 20, 100, 50);
    EXPECT_FALSE(img->Source());
    EXPECT_EQ(img->Width(), 100);
    EXPECT_EQ(img->Height(), 50);
    // Scale takes percentages for width and height: 100 x 50 becomes 200 x 25. The resolution
    // follows, 200 doubled to 400, so the page keeps its physical width.
    tools.Scale(200, 50);
    EXPECT_EQ(img->Width(), 200);
    EXPECT_EQ(img->Height(), 25);
    EXPECT_DOUBLE_EQ(img->XResolution(), 400);
    tools.Rotate(90);
    EXPECT_EQ(img->Width(), 25);
    tools.Threshold();
    EXPECT_EQ(img->BitsPerPixel(), 1);
    const Raster before = img->raster();
    tools.Invert();
    tools.Invert();
    EXPECT_EQ(test::CountDifferentPixels(img->raster(), before), 0);
    // By now the image is 25 x 200, so this rectangle lies wholly outside it and must be refused.
    EXPECT_THROW(tools.Crop(500, 500, 10, 10), SvError);

    AdvColor colour;
    colour.Image = ImageOf(MakePattern(50, 40, 24, 100, 2));
    colour.ConvertToGrey();
    EXPECT_EQ(colour.Image->BitsPerPixel(), 8);
    colour.BrightnessContrast(255, 0);
    // ASSERT stops at the first wrong byte, where EXPECT could report thousands.
    for (auto v : colour.Image->raster().data) ASSERT_EQ(v, 255);

    Tools empty;
    EXPECT_THROW(empty.Rotate(90), SvError);
}

// Scripts reach everything by name through the server.
TEST(ServerDispatch, ObjectsAreMadeAndCalledByName) {
    test::TempDir dir;
    const std::string path = dir.File("p.tif");
    test::WriteTiff(path, {MakePattern(120, 80, 1, 200, 1), MakePattern(120, 80, 1, 200, 2)});
    const Variant server(std::make_shared<VexilonServer>());
    const Variant image = automation::CallMethod(server, "CreateImage");
    automation::CallMethod(image, "PdfOptions", 0, 2, 300, kPdfNoLimit, kPdfNoLimit);
    automation::CallMethod(image, "OpenPage", path, 2);
    // The lower-case name is deliberate: "width" here and "Width" below must reach the same
    // property, as names are matched without regard to case.
    EXPECT_EQ(automation::CLng(automation::GetProperty(image, "width")), 120);
    EXPECT_EQ(automation::CLng(automation::GetProperty(image, "BitsPerPixel")), 1);
    const Variant copy = automation::CallMethod(image, "Duplicate");
    EXPECT_NE(copy.AsObject(), image.AsObject());
    EXPECT_NE(automation::CStr(automation::CallMethod(image, "RunCommand", "TiffInfoXml[" + path + "]")), "");

    const Variant repair = automation::CallMethod(server, "CreateRepair");
    automation::SetPropertyRef(repair, "Image", copy);
    EXPECT_FALSE(automation::CBool(automation::CallMethod(repair, "IsBlankPage", 0, 0, 0, 0, 0)));
    // The Image property accepts only an image object; another kind, here the repair object
    // itself, is an error.
    EXPECT_THROW(automation::SetPropertyRef(repair, "Image", repair), SvError);

    const Variant tools = automation::CallMethod(server, "CreateTools");
    automation::SetPropertyRef(tools, "Image", copy);
    automation::CallMethod(tools, "Rotate", 270);
    // The tools hold a reference to the copy, so its width becomes the old height of 80. The
    // original keeps 120, which shows that Duplicate doesn't share pixels.
    EXPECT_EQ(automation::CLng(automation::GetProperty(copy, "Width")), 80);
    EXPECT_EQ(automation::CLng(automation::GetProperty(image, "Width")), 120);
    EXPECT_THROW(automation::CallMethod(automation::CallMethod(server, "CreateAdvColor"), "Normalize"), SvError);
}

// Every reader the server makes keeps what a script sets, reads only its own kind of
// symbol from a page, and refuses cleanly to read without an image.
TEST(ServerDispatch, ReadersKeepSettingsAndReadTheirSymbols) {
    using ZXing::BarcodeFormat;
    // All four symbols share one page, so a reader that strayed beyond its own kind would find
    // more than one.
    test::PageCanvas canvas(300);
    canvas.Place(test::ZxSymbol(BarcodeFormat::Code128, "LINEAR-7"), 1240, 500, 3);
    canvas.Place(test::ZxSymbol(BarcodeFormat::DataMatrix, "MATRIX-7"), 600, 1750, 8);
    canvas.Place(test::ZxSymbol(BarcodeFormat::PDF417, "STACKED-7"), 1600, 2400, 4);
    canvas.Place(test::ZxSymbol(BarcodeFormat::QRCode, "QUICK-7"), 1900, 3200, 6);
    const Variant page(ImageOf(canvas.Finish(1)));

    struct Case {
        const char* factory;
        const char* className;
        std::int32_t type;
        const char* text;
    } cases[] = {
        {"CreateReader1D", "VxReader1D", sym::kCode128, "LINEAR-7"},
        {"CreateDataMatrixReader", "VxDataMatrixReader", sym::kDataMatrix, "MATRIX-7"},
        {"CreatePdf417Reader", "VxPdf417Reader", sym::kPdf417, "STACKED-7"},
        {"CreateQrReader", "VxQrReader", sym::kQr, "QUICK-7"},
    };
    const Variant server(std::make_shared<VexilonServer>());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factory);
        const Variant reader = automation::CallMethod(server, c.factory);
        EXPECT_EQ(reader.TypeName(), c.className);
        EXPECT_THROW(automation::CallMethod(reader, "FirstBarcode"), SvError);
        // Unlike FirstBarcode, NextBarcode doesn't throw without an image; it returns Nothing, the
        // same answer as at the end of the hits.
        EXPECT_TRUE(automation::CallMethod(reader, "NextBarcode").IsNothing());

        // The same Type goes to all four readers. The matrix and stacked readers must store it and
        // still find their own symbols below, so it doesn't turn them into Code 128 readers.
        automation::SetProperty(reader, "Type", Variant(std::int32_t{sym::kCode128}));
        automation::SetProperty(reader, "Encodings", Variant(std::int32_t{3}));
        automation::SetProperty(reader, "Directions", Variant(std::int32_t{dir::kBoth}));
        automation::SetProperty(reader, "Algorithm", Variant(std::int32_t{1024}));
        automation::SetProperty(reader, "ValidateOptChecksum", Variant(std::int32_t{65535}));
        automation::SetProperty(reader, "DiagFlags", Variant(std::int32_t{0x40}));
        EXPECT_EQ(automation::CLng(automation::GetProperty(reader, "Type")), sym::kCode128);
        EXPECT_EQ(automation::CLng(automation::GetProperty(reader, "Encodings")), 3);
        EXPECT_EQ(automation::CLng(automation::GetProperty(reader, "Directions")), dir::kBoth);
        EXPECT_EQ(automation::CLng(automation::GetProperty(reader, "Algorithm")), 1024);
        EXPECT_EQ(automation::CLng(automation::GetProperty(reader, "ValidateOptChecksum")), 65535);
        EXPECT_EQ(automation::CLng(automation::GetProperty(reader, "DiagFlags")), 0x40);

        automation::SetPropertyRef(reader, "Image", page);
        const Variant first = automation::CallMethod(reader, "FirstBarcode");
        ASSERT_FALSE(first.IsNothing());
        EXPECT_EQ(automation::CStr(automation::GetProperty(first, "Text")), c.text);
        EXPECT_EQ(automation::CLng(automation::GetProperty(first, "Type")), c.type);
        // Nothing after the first hit proves that the other three symbols weren't reported.
        EXPECT_TRUE(automation::CallMethod(reader, "NextBarcode").IsNothing());
    }
}

}  // namespace
}  // namespace sv::vx

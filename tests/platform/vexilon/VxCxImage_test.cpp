// The image file object: loading and describing pages, page counts, resampling,
// BMP saves, parameters and the PDF page appends with their ErrorText.

#include "tests/support/Fixtures.h"
#include "WriterSupport.h"

#include "foundation/SvError.h"
#include "platform/vexilon/codecs/ImageFormat.h"
#include "platform/vexilon/codecs/PageLoader.h"
#include "platform/vexilon/objects/VxCxImage.h"

#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>

namespace sv::vx::test {
namespace {

// Each container is loaded once and its page described by type, size and depth. Page numbers count
// from 1, and 0 also gives the first page: a.tif with page 0 answers 120 x 80, with page 2 it
// answers 90 x 70.
TEST(VxCxImage, LoadsPagesAndDescribesThem) {
    TempDir dir;
    TiffOptions g4;
    g4.compression = 4;
    // The two pages differ in size, so the width and height checked below tell which one was
    // loaded.
    WriteTiff(dir.File("a.tif"), {MakePattern(120, 80, 1, 200, 1), MakePattern(90, 70, 1, 200, 2)}, g4);
    WriteBytes(dir.File("b.jpg"), MakeJpeg(MakePattern(64, 32, 24, 100, 3)));
    WritePdf(dir.File("c.pdf"), {{PdfPage::Kind::ScannedImage, MakePattern(100, 50, 8, 100, 4), PdfPage::Encoding::Flate}});

    struct Case {
        std::string path;
        int page;
        int type, width, height, bpp;
    } cases[] = {{dir.File("a.tif"), 0, vxfile::kTiff, 120, 80, 1},
                 {dir.File("a.tif"), 2, vxfile::kTiff, 90, 70, 1},
                 {dir.File("b.jpg"), 1, vxfile::kJpeg, 64, 32, 24},
                 {dir.File("c.pdf"), 1, vxfile::kPdf, 100, 50, 8}};
    for (const Case& c : cases) {
        // A new object for each case keeps a description left by the case before from passing as
        // this one's.
        VxCxImage img;
        img.LoadPage(c.path, c.page);
        ASSERT_TRUE(img.IsValid()) << c.path << ": " << img.ErrorText();
        EXPECT_EQ(img.ErrorText(), "");
        EXPECT_EQ(img.GetFileType(), c.type) << c.path;
        EXPECT_EQ(img.ImageWidth(), c.width) << c.path;
        EXPECT_EQ(img.ImageHeight(), c.height) << c.path;
        EXPECT_EQ(img.BitsPerPixel(), c.bpp) << c.path;
    }
}

// Three ways to fail: content that is no image, a path that does not exist, and page 2 of a file
// holding one page. Each must throw and also leave its reason in ErrorText.
TEST(VxCxImage, FailedLoadLeavesAnInvalidObjectAndAText) {
    TempDir dir;
    WriteBytes(dir.File("notes.txt"), {'h', 'e', 'l', 'l', 'o'});
    TiffOptions g4;
    g4.compression = 4;
    WriteTiff(dir.File("a.tif"), {MakePattern(20, 20, 1)}, g4);
    for (const auto& [path, page] : std::vector<std::pair<std::string, int>>{
             {dir.File("notes.txt"), 0}, {dir.File("missing.tif"), 1}, {dir.File("a.tif"), 2}}) {
        VxCxImage img;
        // A good page goes in first, so the checks after the throw show that a failed load drops
        // the earlier page, with its file type and depth, instead of keeping it.
        img.LoadPage(dir.File("a.tif"), 1);
        EXPECT_THROW(img.LoadPage(path, page), SvError) << path;
        EXPECT_FALSE(img.IsValid()) << path;
        EXPECT_NE(img.ErrorText(), "") << path;
        EXPECT_EQ(img.GetFileType(), vxfile::kNone);
        EXPECT_EQ(img.BitsPerPixel(), 0);
    }
}

// PageCount works from a path alone, so no page is ever loaded into the object here.
TEST(VxCxImage, PageCounts) {
    TempDir dir;
    TiffOptions g4;
    g4.compression = 4;
    WriteTiff(dir.File("a.tif"), {MakePattern(20, 20, 1), MakePattern(20, 20, 1), MakePattern(20, 20, 1)}, g4);
    WritePdf(dir.File("vector.pdf"), {{PdfPage::Kind::Vector}, {PdfPage::Kind::Vector}});
    WriteBytes(dir.File("b.jpg"), MakeJpeg(MakePattern(16, 16, 8)));

    VxCxImage img;
    EXPECT_EQ(img.PageCount(dir.File("a.tif")), 3);
    EXPECT_EQ(img.PageCount(dir.File("b.jpg")), 1);
    EXPECT_EQ(img.PageCount(dir.File("vector.pdf")), 2);
    // While only scanned images count, a PDF without images has no pages.
    img.SetParam("PdfReadReadMode", "1");
    EXPECT_EQ(img.PageCount(dir.File("vector.pdf")), 0);
    // Zero pages is an answer and not a failure, so the text stays empty; the missing file below
    // throws and sets it.
    EXPECT_EQ(img.ErrorText(), "");
    EXPECT_THROW(img.PageCount(dir.File("missing.pdf")), SvError);
    EXPECT_NE(img.ErrorText(), "");
}

// The page shrinks by 4 in both directions, 40 x 20 to 10 x 5, and turns from 1 bit into 8-bit
// grey. Result column 0 stands for source columns 0 to 3, all black, and column 9 for 36 to 39,
// all white; the edge at column 20 is far from both, so exact values can be expected.
TEST(VxCxImage, ResampleAndSaveBmp) {
    TempDir dir;
    Raster page = Raster::Blank(40, 20, 1, 200, 200);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) page.SetBlack1(x, y, true);  // left half black
    TiffOptions g4;
    g4.compression = 4;
    WriteTiff(dir.File("a.tif"), {page}, g4);

    VxCxImage img;
    img.LoadPage(dir.File("a.tif"), 1);
    img.Resample(10, 5, 0);
    ASSERT_EQ(img.ErrorText(), "");
    EXPECT_EQ(img.ImageWidth(), 10);
    EXPECT_EQ(img.ImageHeight(), 5);
    EXPECT_EQ(img.BitsPerPixel(), 8);
    EXPECT_EQ(img.Page().Row(2)[0], 0);
    EXPECT_EQ(img.Page().Row(2)[9], 255);

    const std::string bmp = dir.File("thumb.bmp");
    img.SaveToFile(bmp, 1);
    ASSERT_EQ(img.ErrorText(), "");
    EXPECT_EQ(DetectImageFormat(bmp), "BMP");
    // BMP loses nothing, so the file read back must equal the resampled page still held by the
    // object.
    EXPECT_EQ(CountDifferentPixels(LoadPage(bmp, 1).raster, img.Page()), 0);

    // The object still holds a good page, so only the second argument, 7 instead of 1, can be what
    // is refused.
    EXPECT_THROW(img.SaveToFile(dir.File("x.bmp"), 7), SvError);
    EXPECT_NE(img.ErrorText(), "");
    // A width of 0 and a third argument of 1 are both refused by throwing.
    EXPECT_THROW(img.Resample(0, 5, 0), SvError);
    EXPECT_THROW(img.Resample(5, 5, 1), SvError);
    VxCxImage empty;
    EXPECT_THROW(empty.SaveToFile(dir.File("y.bmp"), 1), SvError);
    EXPECT_NE(empty.ErrorText(), "");
}

// Both pages are compared as held in memory, after one decoding, so JPEG loss cannot make them
// differ. The file type travels with the pixels.
TEST(VxCxImage, CopyImageTakesThePage) {
    TempDir dir;
    WriteBytes(dir.File("b.jpg"), MakeJpeg(MakePattern(30, 20, 24)));
    VxCxImage a, b;
    a.LoadPage(dir.File("b.jpg"), 1);
    b.CopyImage(a);
    EXPECT_TRUE(b.IsValid());
    EXPECT_EQ(b.GetFileType(), vxfile::kJpeg);
    EXPECT_EQ(CountDifferentPixels(a.Page(), b.Page()), 0);
}

// Unlike loading and saving, the setters do not throw on a bad value: the caller learns of it only
// from ErrorText, and the setting keeps its former value.
TEST(VxCxImage, Parameters) {
    VxCxImage img;
    for (const char* name : {"PdfReadReadMode", "PdfImageMinimizeBpp", "PdfImageMinImageWidth",
                             "PdfImageMinImageHeight", "PdfCreator", "PdfTitle", "PdfAuthor", "PdfSubject",
                             "PdfKeywords", "PdfAppendImagePages", "PdfAppendPdfPages"}) {
        EXPECT_TRUE(img.IsParam(name)) << name;
    }
    // Parameter names are matched with their case.
    EXPECT_FALSE(img.IsParam("pdfreadreadmode"));
    EXPECT_FALSE(img.IsParam("Nonsense"));

    // A negative minimum width is accepted and read back as the same text, while -1 is refused for
    // PdfImageMinimizeBpp below.
    img.SetParam("PdfImageMinImageWidth", "-98765");
    EXPECT_EQ(img.GetParam("PdfImageMinImageWidth"), "-98765");
    img.SetParam("PdfTitle", "");
    EXPECT_EQ(img.ErrorText(), "");
    img.SetParam("PdfAuthor", "Desk 4");
    EXPECT_EQ(img.GetParam("PdfAuthor"), "Desk 4");

    struct Bad {
        const char* name;
        const char* value;
    } bad[] = {{"PdfReadReadMode", "3"}, {"PdfReadReadMode", "x"}, {"PdfImageMinimizeBpp", "-1"},
               {"PdfImageMinImageHeight", "1e3"}, {"Nonsense", "1"}};
    for (const Bad& b : bad) {
        // Set anew each round, so that the first two cases, which aim at this same parameter, can
        // be seen to leave it at 2.
        img.SetParam("PdfReadReadMode", "2");
        img.SetParam(b.name, b.value);
        EXPECT_NE(img.ErrorText(), "") << b.name << "=" << b.value;
        EXPECT_EQ(img.GetParam("PdfReadReadMode"), "2");
    }
    img.GetParam("Nonsense");
    EXPECT_NE(img.ErrorText(), "");

    img.SetJpegQuality(0);
    EXPECT_NE(img.ErrorText(), "");
    img.SetJpegQuality(75);
    // A setter that succeeds also clears the text left by the failure before it.
    EXPECT_EQ(img.ErrorText(), "");
    EXPECT_EQ(img.Options().jpegQuality, 75);
    img.SetTiffComprBw(7);  // JPEG cannot hold black and white
    EXPECT_NE(img.ErrorText(), "");
    img.SetTiffComprBw(3);
    EXPECT_EQ(img.Options().tiffCompressionBw, 3);
    // Compression 4 is a fax coding for black and white only, so it is refused for colour.
    img.SetTiffComprColor(4);
    EXPECT_NE(img.ErrorText(), "");
    img.SetTiffComprColor(7);
    EXPECT_EQ(img.Options().tiffCompressionColor, 7);
}

// Setting these two parameters performs an append at once. The value holds the destination, then
// src, page (the first page taken) and pages (how many), each introduced by a question mark.
TEST(VxCxImage, PdfAppendParametersReportThroughErrorText) {
    TempDir dir;
    const std::string dst = dir.File("out.pdf"), tif = dir.File("s.tif"), pdf = dir.File("s.pdf");
    TiffOptions g4;
    g4.compression = 4;
    WriteTiff(tif, {MakePattern(50, 40, 1, 100, 1), MakePattern(50, 40, 1, 100, 2)}, g4);
    WritePdf(pdf, {PdfPage{}, PdfPage{}});

    VxCxImage img;
    // The title has to be set before the first append, which creates the document.
    img.SetParam("PdfTitle", "Batch 7");
    img.SetParam("PdfAppendImagePages", dst + "?src=" + tif + "?page=1?pages=2");
    EXPECT_EQ(img.ErrorText(), "");
    img.SetParam("PdfAppendPdfPages", dst + "?src=" + pdf + "?page=2?pages=1");
    EXPECT_EQ(img.ErrorText(), "");
    // Two pages came from the TIFF and one, page 2, from the PDF.
    EXPECT_EQ(img.PageCount(dst), 3);

    // The source has two pages, so page 3 does not exist; the count checked below shows the
    // destination was left at 3 pages.
    img.SetParam("PdfAppendPdfPages", dst + "?src=" + pdf + "?page=3?pages=1");
    EXPECT_NE(img.ErrorText(), "");
    img.SetParam("PdfAppendImagePages", "garbage");
    EXPECT_NE(img.ErrorText(), "");
    EXPECT_EQ(img.PageCount(dst), 3);
    // The successful PageCount has cleared the text of the failed append.
    EXPECT_EQ(img.ErrorText(), "");

    // The title is read by qpdf directly from the document's Info dictionary, and it has outlasted
    // the second append.
    QPDF q;
    q.processFile(dst.c_str());
    EXPECT_EQ(q.getTrailer().getKey("/Info").getKey("/Title").getUTF8Value(), "Batch 7");
}

}  // namespace
}  // namespace sv::vx::test

namespace sv::vx::test {
namespace {

using automation::Variant;

// The same object driven through automation, where methods and properties are looked up by name at
// run time and values travel as Variants.
TEST(VxCxImage, CalledByName) {
    TempDir dir;
    TiffOptions g4;
    g4.compression = 4;
    WriteTiff(dir.File("a.tif"), {MakePattern(40, 30, 1), MakePattern(40, 30, 1)}, g4);
    auto a = std::make_shared<VxCxImage>();
    auto b = std::make_shared<VxCxImage>();
    const Variant va(a), vb(b);

    // Method names match in any case, unlike the parameter names.
    EXPECT_EQ(automation::CLng(automation::CallMethod(va, "pagecount", dir.File("a.tif"))), 2);
    automation::CallMethod(va, "LoadPage", dir.File("a.tif"), 0);
    // The answer is 1, not the -1 that automation uses for True.
    EXPECT_EQ(automation::CLng(automation::CallMethod(va, "IsValid")), 1);
    EXPECT_EQ(automation::CLng(automation::GetProperty(va, "ImageWidth")), 40);
    EXPECT_EQ(automation::CLng(automation::GetProperty(va, "BitsPerPixel")), 1);
    automation::CallMethod(vb, "CopyImage", va);
    EXPECT_EQ(automation::CLng(automation::GetProperty(vb, "ImageHeight")), 30);
    EXPECT_TRUE(automation::CBool(automation::CallMethod(va, "IsParam", "PdfTitle")));
    // A refused value does not throw through this route either; it shows in ErrorText.
    automation::CallMethod(va, "SetParam", "PdfReadReadMode", "9");
    EXPECT_NE(automation::CStr(automation::GetProperty(va, "ErrorText")), "");
    EXPECT_EQ(a->GetTypeInfo().typeLib->Name(), "VxCxImageCOM");
    // CopyImage needs an image object, so a plain number raises an error.
    EXPECT_THROW(automation::CallMethod(vb, "CopyImage", Variant(5)), SvError);
}

}  // namespace
}  // namespace sv::vx::test

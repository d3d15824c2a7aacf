/*
 * Exercises ImageObject on small files written afresh for the tests: opening pages, duplicating,
 * PDF rendering options, information commands and saving. Commands go in as text of the form
 * Name[argument], with ?n after a path to choose a page, and their XML answers are parsed and
 * compared with known values or with the page opened by the same object. Two kinds of failure are
 * kept apart: a file or page that cannot be read gives an empty answer to a command, while a
 * malformed command or a failed open throws SvError.
 */
#include "tests/support/Fixtures.h"

#include "foundation/SvError.h"
#include "platform/vexilon/objects/ImageObject.h"

#include <QImage>
#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <tiffio.h>

#include <filesystem>
#include <functional>

namespace sv::vx {
namespace {

using test::MakePattern;
using test::TempDir;

// An empty answer has no document element and fails here, with the text in the message. The
// failure does not stop the test, so the caller goes on with an empty document.
pugi::xml_document Parse(const std::string& text) {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(text.c_str())) << text;
    return doc;
}

// The sizes, depths and resolutions differ between the files, so a value in a check can be traced
// to its source. The directory is declared first because the constructor builds the paths from it.
struct Files {
    TempDir dir;
    std::string tiff, pdf, jpeg;
    Files() {
        tiff = dir.File("three.tif");
        test::TiffOptions g4;
        g4.compression = COMPRESSION_CCITTFAX4;
        test::WriteTiff(tiff, {MakePattern(80, 60, 1, 300, 1), MakePattern(80, 60, 1, 300, 2),
                               MakePattern(80, 60, 1, 300, 3)}, g4);
        test::WriteTiff(dir.File("grey.tif"), {MakePattern(40, 30, 8, 150, 1)});
        pdf = dir.File("two.pdf");
        using test::PdfPage;
        // Page 1 is a bilevel scan with pixels of its own, page 2 is vector content that gets its
        // pixel size from rendering.
        test::WritePdf(pdf, {{PdfPage::Kind::ScannedImage, MakePattern(200, 100, 1, 100, 1), PdfPage::Encoding::G4},
                             {PdfPage::Kind::Vector}});
        jpeg = dir.File("one.jpg");
        test::WriteBytes(jpeg, test::MakeJpeg(MakePattern(64, 48, 24, 96, 1)));
    }
};

TEST(ImageObject, OpenDuplicateAndSizes) {
    Files f;
    ImageObject img;
    // An object without a page answers 0 instead of throwing.
    EXPECT_EQ(img.Width(), 0);
    img.OpenPage(f.tiff, 2);
    EXPECT_EQ(img.Width(), 80);
    EXPECT_EQ(img.Height(), 60);
    EXPECT_EQ(img.BitsPerPixel(), 1);
    EXPECT_DOUBLE_EQ(img.XResolution(), 300);
    ASSERT_TRUE(img.Source());
    EXPECT_EQ(img.Source()->pageNumber, 2);

    auto copy = img.Duplicate();
    // Asking for the writable raster is what cuts the copy's tie to the file. The pixel set here
    // is white in the pattern, so finding it still white in the original shows that the pixels are
    // not shared.
    copy->MutableRaster().SetBlack1(0, 0, true);
    EXPECT_FALSE(copy->Source());          // changed pixels no longer are the file's page
    EXPECT_TRUE(img.Source());
    EXPECT_FALSE(img.raster().Black1(0, 0));  // the copy is independent

    // A failed open keeps the page held before.
    EXPECT_THROW(img.OpenPage(f.tiff, 4), SvError);
    EXPECT_EQ(img.Source()->pageNumber, 2);
}

TEST(ImageObject, PdfOptionsDecideTheRenderingResolution) {
    Files f;
    ImageObject img;
    // The third argument is the rendering resolution. The options must be set before OpenPage, as
    // they act on the pages opened afterwards.
    img.PdfOptions(0, 2, 300, kPdfNoLimit, kPdfNoLimit);
    img.OpenPage(f.pdf, 1);
    // The scan is 200 pixels at 100 dpi, or 2 inches, which would be 600 pixels if rendered at 300
    // dpi.
    EXPECT_EQ(img.Width(), 200);  // the scanned image, not a 300 dpi rendering
    img.PdfOptions(0, 2, 150);
    img.OpenPage(f.pdf, 2);
    // The page is 595 points wide, at 72 points to the inch: 595 * 150 / 72 is about 1239.6, and
    // the tolerance of 1 allows rounding either way.
    EXPECT_NEAR(img.Width(), 595 * 150 / 72.0, 1);
}

TEST(ImageObject, TiffInfoXmlFileAndPageForms) {
    Files f;
    ImageObject img;
    // Without a page the answer describes the file as a whole.
    auto doc = Parse(img.RunCommand("TiffInfoXml[" + f.tiff + "]"));
    EXPECT_STREQ(doc.select_node("//pages").node().text().get(), "3");
    EXPECT_STREQ(doc.child("TiffInfo").child_value("format"), "TIFF");
    // Tests that the attribute is there, whatever its value.
    EXPECT_TRUE(doc.child("TiffInfo").attribute("index"));

    // With a page the answer has an image element for it, directly under the root and numbered
    // from 1.
    doc = Parse(img.RunCommand("TiffInfoXml[" + f.tiff + "?3]"));
    EXPECT_STREQ(doc.select_node("//image/@number").attribute().value(), "3");
    EXPECT_STREQ(doc.select_node("/*/image/BitsPerPixel").node().text().get(), "1");
    EXPECT_STREQ(doc.select_node("//image/Compression").node().text().get(), "CCITT G4");
    EXPECT_STREQ(doc.select_node("//image/XResolution").node().text().get(), "300");

    // An empty bpp means that no image element is expected, as for the PDF asked about without a
    // page. The count of pages stays that of the whole file in the page form too.
    struct Case {
        std::string argument, format, pages, bpp;
    } cases[] = {{f.dir.File("grey.tif") + "?1", "TIFF", "1", "8"},
                 {f.pdf, "PDF", "2", ""},
                 {f.pdf + "?1", "PDF", "2", "1"},
                 {f.pdf + "?2", "PDF", "2", "24"},
                 {f.jpeg + "?1", "JPEG", "1", "24"}};
    for (const Case& c : cases) {
        doc = Parse(img.RunCommand("TiffInfoXml[" + c.argument + "]"));
        EXPECT_EQ(doc.select_node("//format").node().text().as_string(), c.format) << c.argument;
        EXPECT_EQ(doc.select_node("//pages").node().text().as_string(), c.pages) << c.argument;
        // A node that was not found reads as an empty string, so a missing element compares equal
        // to an empty bpp.
        EXPECT_EQ(doc.select_node("/*/image/BitsPerPixel").node().text().as_string(), c.bpp) << c.argument;
    }
    // What the page form reports is what opening the page gives.
    img.OpenPage(f.pdf, 2);
    // The vector page has no pixel size of its own, so the command must work out the same
    // rendering size as OpenPage does.
    doc = Parse(img.RunCommand("TiffInfoXml[" + f.pdf + "?2]"));
    EXPECT_EQ(doc.select_node("//image/Width").node().text().as_int(), img.Width());
    EXPECT_EQ(doc.select_node("//image/Height").node().text().as_int(), img.Height());

    // No answer for what cannot be read: a missing file, a page out of range, page 0.
    EXPECT_EQ(img.RunCommand("TiffInfoXml[" + f.dir.File("none.tif") + "]"), "");
    EXPECT_EQ(img.RunCommand("TiffInfoXml[" + f.tiff + "?4]"), "");
    EXPECT_EQ(img.RunCommand("TiffInfoXml[" + f.tiff + "?0]"), "");
}

// The information commands answer the depth a page is stored in, which is what the listing
// filters pages by; the page opened for its pixels has the depth it decodes to (1, 8 or 24).
TEST(ImageObject, InfoCommandsAnswerTheStoredDepthPagesTheDecodedOne) {
    TempDir dir;
    const std::string path = dir.File("depths.tif");
    // The stored depth is bits per sample times samples: 8 * 4 = 32, 16 * 3 = 48. Decoding brings
    // palette and 16-bit grey pages to 8, and drops a fourth channel or converts separated colours
    // to reach 24.
    struct Case {
        test::TiffDepth stored;
        int storedDepth, decodedDepth;
    } cases[] = {
        {{1, 1, PHOTOMETRIC_MINISWHITE}, 1, 1},  {{4, 1, PHOTOMETRIC_PALETTE}, 4, 8},
        {{8, 1, PHOTOMETRIC_MINISBLACK}, 8, 8},  {{16, 1, PHOTOMETRIC_MINISBLACK}, 16, 8},
        {{8, 3, PHOTOMETRIC_RGB}, 24, 24},       {{8, 4, PHOTOMETRIC_RGB}, 32, 24},
        {{8, 4, PHOTOMETRIC_SEPARATED}, 32, 24}, {{16, 3, PHOTOMETRIC_RGB}, 48, 24},
    };
    std::vector<test::TiffDepth> pages;
    for (const Case& c : cases) pages.push_back(c.stored);
    test::WriteTiffOfDepths(path, 40, 24, pages);
    ImageObject img;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // All cases are pages of one file in the order of the table, so case i is page i + 1.
        const int page = static_cast<int>(i) + 1;
        const auto doc = Parse(img.RunCommand("TiffInfoXml[" + path + "?" + std::to_string(page) + "]"));
        EXPECT_EQ(doc.select_node("/*/image/BitsPerPixel").node().text().as_int(), cases[i].storedDepth) << page;
        img.OpenPage(path, page);
        EXPECT_EQ(img.BitsPerPixel(), cases[i].decodedDepth) << page;
    }
}

// PNG, BMP and GIF pages are described from their headers: the same facts as the decoded page.
TEST(ImageObject, InfoOfPngBmpGifMatchesTheDecodedPage) {
    TempDir dir;
    // Width and height differ, as do the two resolutions, so swapped axes would show.
    QImage grey(300, 200, QImage::Format_Grayscale8);
    grey.fill(128);
    grey.setDotsPerMeterX(11811);  // 300 dpi
    grey.setDotsPerMeterY(7874);   // 200 dpi
    QImage colour(120, 80, QImage::Format_RGB32);
    colour.fill(qRgb(200, 30, 30));
    colour.setDotsPerMeterX(3937);
    colour.setDotsPerMeterY(3937);
    const std::vector<std::string> files = {dir.File("grey.png"), dir.File("colour.png"), dir.File("grey.bmp"),
                                            dir.File("colour.bmp"), dir.File("indexed.gif")};
    ASSERT_TRUE(grey.save(QString::fromStdString(files[0])));
    ASSERT_TRUE(colour.save(QString::fromStdString(files[1])));
    ASSERT_TRUE(grey.save(QString::fromStdString(files[2])));
    ASSERT_TRUE(colour.save(QString::fromStdString(files[3])));
    // Qt reads GIF but does not write it, so this file is built by hand.
    test::WriteBytes(files[4], test::MakeGif(test::MakeIndexPattern(90, 70)));
    ImageObject img;
    for (const std::string& path : files) {
        const auto doc = Parse(img.RunCommand("TiffInfoXml[" + path + "?1]"));
        const pugi::xml_node image = doc.select_node("/*/image").node();
        img.OpenPage(path, 1);
        EXPECT_EQ(image.child("Width").text().as_int(), img.Width()) << path;
        EXPECT_EQ(image.child("Height").text().as_int(), img.Height()) << path;
        // The image formats hold dots per metre in whole numbers: 11811 * 0.0254 is 299.9994 dpi,
        // hence the tolerance.
        EXPECT_NEAR(image.child("XResolution").text().as_double(), img.XResolution(), 0.01) << path;
        EXPECT_NEAR(image.child("YResolution").text().as_double(), img.YResolution(), 0.01) << path;
        // Not compared with the decoded depth, because the stored one may differ.
        EXPECT_GT(image.child("BitsPerPixel").text().as_int(), 0) << path;
    }
}

TEST(ImageObject, OtherCommands) {
    Files f;
    ImageObject img;
    auto doc = Parse(img.RunCommand("HashInfoXml[" + f.jpeg + "]"));
    // An MD5 value is 16 bytes, written as 32 hex digits.
    EXPECT_EQ(std::string(doc.child("HashInfo").child_value("md5")).size(), 32u);
    EXPECT_EQ(doc.child("HashInfo").child("size").text().as_ullong(), std::filesystem::file_size(f.jpeg));
    EXPECT_EQ(img.RunCommand("HashInfoXml[" + f.dir.File("none") + "]"), "");
    // The Icl commands are known, so for a plain TIFF they give an empty answer; an unknown name
    // or a missing bracket below throws.
    EXPECT_EQ(img.RunCommand("IclInfoXml[" + f.tiff + "]"), "");
    EXPECT_EQ(img.RunCommand("IclItemInfoXml[" + f.tiff + "?item=1]"), "");
    EXPECT_EQ(img.RunCommand("IclImageInfoXml[" + f.tiff + "?image=1]"), "");
    EXPECT_THROW(img.RunCommand("Bogus[x]"), SvError);
    EXPECT_THROW(img.RunCommand("TiffInfoXml"), SvError);
}

TEST(ImageObject, SaveAndAppendNeedAPage) {
    Files f;
    ImageObject img;
    EXPECT_THROW(img.SaveAs(f.dir.File("out.tif")), SvError);
    EXPECT_THROW(img.AppendPage(f.dir.File("out.tif")), SvError);
    img.OpenPage(f.tiff, 1);
    // The first append creates the file, the second adds to it. The page written is the one held
    // at that moment.
    img.AppendPage(f.dir.File("out.tif"));
    img.OpenPage(f.jpeg, 1);
    img.AppendPage(f.dir.File("out.tif"));
    ImageObject check;
    check.OpenPage(f.dir.File("out.tif"), 2);
    // Width 64 is the JPEG's, so the second append followed the 80-pixel page and did not replace
    // it.
    EXPECT_EQ(check.Width(), 64);
}

}  // namespace
}  // namespace sv::vx

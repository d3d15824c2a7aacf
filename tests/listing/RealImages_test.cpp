// The lister with the imaging component's own image object over generated TIFF and PDF files.
#include "listing/VxItems.h"

#include "ListingFixture.h"
#include "listing/IImageInfo.h"
#include "tests/support/Fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Strings = std::vector<std::string>;
namespace vt = sv::vx::test;

namespace {

// Filters out 24-bit pages while file and page information is switched on, and checks that damaged
// files do not end the listing.
TEST(RealImages, ListOfATreeOfTiffAndPdfFiles) {
    vt::TempDir dir;
    // The stored depths are 1, 24 and 8. The filter drops page 2, and page 3 keeps its own number
    // instead of moving up.
    vt::WriteTiff(dir.File("a.tif"), {vt::MakePattern(64, 64, 1), vt::MakePattern(64, 64, 24), vt::MakePattern(64, 64, 8)});
    vt::PdfPage scanned;
    scanned.kind = vt::PdfPage::Kind::ScannedImage;
    scanned.image = vt::MakePattern(80, 80, 8, 100);
    // The first page holds an 8-bit scan and is listed with that depth. The second is a default
    // page without a scan, so it is rendered.
    vt::WritePdf(dir.File("b.pdf"), {scanned, vt::PdfPage{}});
    std::string junk = dir.File("c.tif");
    // Three bytes are too short for a TIFF header, so only the name makes this file look like an
    // image.
    vt::WriteBytes(junk, {'n', 'o', 't'});
    // A multi-page TIFF cut before its last directory: its page count is not known.
    vt::WriteTiff(dir.File("d.tif"), {vt::MakePattern(64, 64, 1, 300, 1), vt::MakePattern(64, 64, 1, 300, 2)});
    std::vector<std::uint8_t> cut = vt::ReadBytes(dir.File("d.tif"));
    cut.resize(cut.size() - 20);
    vt::WriteBytes(dir.File("d.tif"), cut);

    sv::VxItems lister;
    lister.ConfigureFromXml("<c><BppFilters>-24</BppFilters>"
                            "<InfoFlags FileInfo=\"1\" TiffInfo=\"1\" IclInfo=\"0\"/></c>");
    lister.BuildList(dir.path(), 1, 0, "");
    const pugi::xml_node session = lister.docRaw->document_element().child("session");
    const auto paths = sv::test::PathsOf(session, "//image", dir.path());
    EXPECT_EQ(paths, Strings({"/a.tif?image=1", "/a.tif?image=3", "/b.pdf?image=1"}));  // the rendered page is 24-bit

    const pugi::xml_node a = session.select_node("//file[contains(@path,'a.tif')]").node();
    // The attribute counts the pages in the file, not the listed ones: 3 here although two image
    // elements remain.
    EXPECT_STREQ(a.attribute("images").value(), "3");
    EXPECT_STREQ(a.child("TiffInfo").child_value("FileType"), "TIFF");
    EXPECT_FALSE(std::string(a.child("FileInfo").child_value("Modified")).empty());
    EXPECT_STREQ(a.child("FileInfo").child_value("Size"), std::to_string(vt::ReadBytes(dir.File("a.tif")).size()).c_str());
    // The first match in document order is page 1 of a.tif, the 1-bit pattern.
    EXPECT_STREQ(session.select_node("//image[1]/TiffImageInfo").node().child_value("BitsPerPixel"), "1");
    EXPECT_STREQ(session.select_node("//file[contains(@path,'b.pdf')]").node().attribute("images").value(), "2");
    const pugi::xml_node junkFile = session.select_node("//file[contains(@path,'c.tif')]").node();
    EXPECT_TRUE(junkFile);
    // A file whose pages cannot be counted keeps its element but has neither a page count nor
    // image children. The cut TIFF below is held to the same rule, so its readable first page is
    // not listed either.
    EXPECT_FALSE(junkFile.attribute("images"));
    EXPECT_FALSE(junkFile.child("image"));
    const pugi::xml_node cutFile = session.select_node("//file[contains(@path,'d.tif')]").node();
    EXPECT_TRUE(cutFile);
    EXPECT_FALSE(cutFile.attribute("images"));
    EXPECT_FALSE(cutFile.child("image"));
}

}  // namespace

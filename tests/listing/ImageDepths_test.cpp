// The lister's bit-depth classes over the imaging component's own image object: pages are
// filtered by the depth the file stores them in, so a page of another depth (4-bit palette,
// 16-bit grey, CMYK) is not listed once a class is cleared and the depth is read, although
// it opens as an 8 or 24-bit page.
#include "listing/VxItems.h"

#include "ListingFixture.h"
#include "listing/IImageInfo.h"
#include "tests/support/Fixtures.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <string>
#include <vector>

using Strings = std::vector<std::string>;
namespace vt = sv::vx::test;

namespace {

TEST(ImageDepths, PagesOfOtherStoredDepthsAreNotListedOnceTheDepthIsRead) {
    vt::TempDir dir;
    vt::WriteTiffOfDepths(dir.File("depths.tif"), 32, 16,
                          {{1, 1, PHOTOMETRIC_MINISWHITE},
                           {4, 1, PHOTOMETRIC_PALETTE},
                           {8, 1, PHOTOMETRIC_MINISBLACK},
                           {16, 1, PHOTOMETRIC_MINISBLACK},
                           {8, 3, PHOTOMETRIC_RGB},
                           {8, 4, PHOTOMETRIC_SEPARATED}});
    struct Case {
        const char* filters;
        bool tiffInfo;
        Strings listed;
    } cases[] = {
        // No class cleared and no page information: the depth is not read, every page is listed.
        {"", false,
         {"/depths.tif?image=1", "/depths.tif?image=2", "/depths.tif?image=3", "/depths.tif?image=4",
          "/depths.tif?image=5", "/depths.tif?image=6"}},
        {"", true, {"/depths.tif?image=1", "/depths.tif?image=3", "/depths.tif?image=5"}},
        {"-24", false, {"/depths.tif?image=1", "/depths.tif?image=3"}},
        {"-1", true, {"/depths.tif?image=3", "/depths.tif?image=5"}},
    };
    for (const Case& c : cases) {
        sv::VxItems lister;
        lister.ConfigureFromXml(std::string("<c><BppFilters>") + c.filters + "</BppFilters><InfoFlags TiffInfo=\"" +
                                (c.tiffInfo ? "1" : "0") + "\"/></c>");
        lister.BuildList(dir.path(), 1, 0, "");
        const pugi::xml_node session = lister.docRaw->document_element().child("session");
        EXPECT_EQ(sv::test::PathsOf(session, "//image", dir.path()), c.listed) << c.filters << " " << c.tiffInfo;
    }
}

}  // namespace

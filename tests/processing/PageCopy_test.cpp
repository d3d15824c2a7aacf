/*
 * Checks copying page ranges between image files, finding a file's format, and replacing a whole
 * file. The fixture writes a five-page TIFF and a one-page JPEG to a temporary folder, and the
 * tests copy from these and read the results back. CopyImagePages creates the destination or
 * appends to it, reports both formats through its reference arguments, and writes the new page
 * numbers into the XML nodes it is given. The last test stops a copy midway and checks that the
 * destination is unchanged.
 */
#include "processing/PageCopy.h"

#include "foundation/SvError.h"
#include "platform/vexilon/codecs/PageLoader.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"
#include "support/XmlAssertions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using sv::test::CaughtError;

class PageCopyTest : public ::testing::Test {
protected:
    PageCopyTest() {
        // The last argument differs for each page, so a pixel comparison can tell which source
        // page ended up where.
        for (int i = 0; i < 5; ++i) pages.push_back(sv::vx::test::MakePattern(100, 80, 1, 200, 40 + i));
        tiff = dir.path() + "/in.tif";
        sv::vx::test::WriteTiff(tiff, pages, sv::vx::test::TiffOptions{4});
        jpeg = dir.path() + "/in.jpg";
        sv::vx::test::WriteBytes(jpeg, sv::vx::test::MakeJpeg(sv::vx::test::MakePattern(100, 80, 8, 200, 7), 90));
        nodesDoc = sv::test::ParsedXml("<f><image/><image/><image/></f>");
        // These are handles into nodesDoc and do not own the elements, so the document has to live
        // as long as they are used.
        for (pugi::xml_node n : nodesDoc->document_element().children()) nodes.push_back(n);
    }

    // Reads back the numbers that CopyImagePages stored in the nodes, in node order.
    std::vector<int> DocPages() const {
        std::vector<int> numbers;
        for (const pugi::xml_node n : nodes) numbers.push_back(sv::DocPage(n));
        return numbers;
    }

    sv::test::TempDir dir;
    std::vector<sv::vx::Raster> pages;
    std::string tiff;
    std::string jpeg;
    sv::XmlDoc nodesDoc;
    std::vector<pugi::xml_node> nodes;
};

TEST_F(PageCopyTest, RangesAreAppendedAndNumbered) {
    for (const char* ext : {".tif", ".pdf"}) {
        const std::string dest = dir.path() + "/out/doc" + ext;
        std::string destFormat;
        std::string srcFormat;
        // Source pages 3 to 5 become pages 1 to 3 of the new document. The next call appends
        // source pages 1 and 2 as pages 4 and 5. That is why page 1 is compared with pages[2] and
        // page 5 with pages[1] below.
        sv::CopyImagePages(dest, destFormat, tiff, 3, 5, srcFormat, nodes);
        EXPECT_EQ(srcFormat, "TIFF");
        EXPECT_EQ(destFormat, std::string(ext) == ".tif" ? "TIFF" : "PDF");
        EXPECT_EQ(DocPages(), (std::vector<int>{1, 2, 3}));
        // Emptied so that the second call does not start with the format the first one left here.
        destFormat.clear();
        sv::CopyImagePages(dest, destFormat, tiff, 1, 2, srcFormat, {nodes[0], nodes[1]});
        EXPECT_EQ(sv::DocPage(nodes[0]), 4);
        EXPECT_EQ(sv::DocPage(nodes[1]), 5);
        EXPECT_EQ(sv::vx::PageCount(dest), 5);
        EXPECT_EQ(sv::vx::test::CountDifferentPixels(sv::vx::LoadPage(dest, 1).raster, pages[2]), 0) << ext;
        EXPECT_EQ(sv::vx::test::CountDifferentPixels(sv::vx::LoadPage(dest, 5).raster, pages[1]), 0) << ext;
    }
}

TEST_F(PageCopyTest, FormatsAndRefusals) {
    // With true the content of the file decides, so a missing file has no format and a TIFF named
    // .pdf is still TIFF. With false only the extension counts, in upper or lower case, and the
    // file need not exist.
    EXPECT_EQ(sv::GetImageFileFormat(tiff, true), "TIFF");
    EXPECT_EQ(sv::GetImageFileFormat(dir.path() + "/none.TIFF", false), "TIFF");
    EXPECT_EQ(sv::GetImageFileFormat(dir.path() + "/none.pdf", true), "");
    EXPECT_EQ(sv::GetImageFileFormat(dir.path() + "/none.xyz", false), "");
    const std::string fake = dir.path() + "/really-a-tiff.pdf";
    sv::vx::test::WriteBytes(fake, sv::vx::test::ReadBytes(tiff));
    EXPECT_EQ(sv::GetImageFileFormat(fake, true), "TIFF");
    // A name found on disk may hold a backslash; its pages are copied like any other file's.
    const std::string backslash = dir.path() + "/scan\\2024.tif";
    sv::vx::test::WriteBytes(backslash, sv::vx::test::ReadBytes(tiff));
    EXPECT_EQ(sv::GetImageFileFormat(backslash, true), "TIFF");
    {
        std::string destFormat, srcFormat;
        // The node list may be empty; the pages are then copied without being numbered anywhere.
        sv::CopyImagePages(dir.path() + "/from-backslash.tif", destFormat, backslash, 2, 3, srcFormat, {});
        EXPECT_EQ(sv::vx::PageCount(dir.path() + "/from-backslash.tif"), 2);
    }

    struct Case {
        std::string dest;
        std::string source;
        int first, last;
        std::string message;
    };
    const std::string missing = dir.path() + "/missing.tif";
    const Case cases[] = {
        {dir.path() + "/a.tif", missing, 1, 1, "Unsupported format of source file: " + missing},
        {dir.path() + "/a.xyz", tiff, 1, 1, "Unsupported extension of destination file: " + dir.path() + "/a.xyz"},
        {dir.path() + "/b.jpg", tiff, 1, 2,
         "All profiles except Rename require TIFF or PDF as Output format. Current format is: JPEG"},
    };
    for (const Case& c : cases) {
        std::string destFormat;
        std::string srcFormat;
        const sv::SvError e =
            CaughtError([&] { sv::CopyImagePages(c.dest, destFormat, c.source, c.first, c.last, srcFormat, {}); });
        EXPECT_EQ(e.source(), "CopyImagePages");
        EXPECT_EQ(e.description(), c.message);
    }

    // One JPEG page into a new JPEG file is a plain copy; a second time the file exists.
    const std::string dest = dir.path() + "/c.jpg";
    std::string destFormat;
    std::string srcFormat;
    sv::CopyImagePages(dest, destFormat, jpeg, 1, 1, srcFormat, {nodes[0]});
    // Compared byte for byte, since decoding and encoding a JPEG again could change it.
    EXPECT_EQ(sv::vx::test::ReadBytes(dest), sv::vx::test::ReadBytes(jpeg));
    EXPECT_EQ(sv::DocPage(nodes[0]), 1);
    EXPECT_THROW(sv::CopyImagePages(dest, destFormat, jpeg, 1, 1, srcFormat, {}), sv::SvError);

    // Any one page of a document goes into a new single-page file.
    const std::string png = dir.path() + "/p3.png";
    destFormat.clear();
    sv::CopyImagePages(png, destFormat, tiff, 3, 3, srcFormat, {nodes[1]});
    EXPECT_EQ(destFormat, "PNG");
    EXPECT_EQ(sv::vx::test::CountDifferentPixels(sv::vx::LoadPage(png, 1).raster, pages[2]), 0);
    // The number is the page's place in the new file, so source page 3 is stored as 1.
    EXPECT_EQ(sv::DocPage(nodes[1]), 1);
}

TEST_F(PageCopyTest, CopyFileOverReplacesOnlyWhenComplete) {
    const std::string target = dir.path() + "/deep/er/t.tif";
    // The folders deep/er do not exist before this call, so it has to create them.
    EXPECT_TRUE(sv::CopyFileOver(target, tiff));
    EXPECT_EQ(sv::vx::test::ReadBytes(target), sv::vx::test::ReadBytes(tiff));
    const sv::SvError missing = CaughtError([&] { sv::CopyFileOver(target, dir.path() + "/nope"); });
    EXPECT_EQ(missing.description(), "File to copy does not exists: " + dir.path() + "/nope");
    // The failed copy must leave the earlier target intact.
    EXPECT_EQ(sv::vx::test::ReadBytes(target), sv::vx::test::ReadBytes(tiff));
    // The name alone has 260 characters, so the path is over the limit however short the temporary
    // folder's path is.
    const std::string longPath = dir.path() + "/" + std::string(260, 'x');
    EXPECT_EQ(CaughtError([&] { sv::CopyFileOver(longPath, tiff); }).description(),
              "File path is longer than 259 characters: " + longPath);
}


// A stop hook that asks to stop once it has been asked a given number of times.
class StopAfter final : public sv::StopHook {
public:
    explicit StopAfter(int asks) : left_(asks) {}
    // Answers no as many times as given and yes from then on: with 1, the first call sees 1 and
    // returns false, the second sees 0 and returns true.
    bool StopRequested() const override { return left_-- <= 0; }

private:
    // Mutable because StopRequested is const but has to count its calls.
    mutable int left_;
};

TEST_F(PageCopyTest, AStopBetweenPagesLeavesTheDocumentAsItWas) {
    for (const char* ext : {".tif", ".pdf", ".png"}) {
        const std::string dest = dir.path() + "/stopped/doc" + ext;
        std::string destFormat;
        std::string srcFormat;
        const bool single = std::string(ext) == ".png";
        sv::CopyImagePages(dest, destFormat, tiff, 1, 1, srcFormat, {nodes[0]});
        const std::string before = sv::test::ReadText(dest);
        if (single) std::filesystem::remove(dest);  // a single-page format takes a new file only
        // Appending pages 2 to 5 gets one no before the stop, so the copy is under way when it
        // ends. A single-page copy is stopped at the first question.
        const StopAfter stop(single ? 0 : 1);
        sv::PageCopyOptions options{{}, {}, stop};
        destFormat.clear();
        EXPECT_THROW(sv::CopyImagePages(dest, destFormat, tiff, single ? 2 : 2, single ? 2 : 5, srcFormat, {}, options),
                     sv::SvError)
            << ext;
        if (single) {
            // The file was removed above, so an aborted copy must not leave a new one behind.
            EXPECT_FALSE(std::filesystem::exists(dest)) << ext;
        } else {
            EXPECT_EQ(sv::test::ReadText(dest), before) << ext;
        }
    }
}

}  // namespace

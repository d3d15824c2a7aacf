// Rename into a single-page image format (JPEG, PNG, BMP, GIF): a one-page input becomes its
// image; an input of more pages, or an existing image to append to, is refused in Rename's terms
// with one line on the page that named the document, and every page is kept once in an exception
// image of its own.
#include "DocumentsFixture.h"

#include "platform/vexilon/codecs/ImageFormat.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace rename_to_image {

using sv::test::DocumentsTest;
using sv::test::FilesIn;
using Docs = std::map<std::string, int>;
using Texts = std::vector<std::string>;

constexpr int kRename = 100;

TEST_F(DocumentsTest, RenameToAnImageFormatTakesOnePageInputsAndKeepsTheOthersPageByPage) {
    const struct {
        const char* ext;
        const char* format;
        bool samePixels;  // the written pages read back as the input's, pixel for pixel and bit for bit
    } formats[] = {{".png", "PNG", true}, {".bmp", "BMP", true}, {".gif", "GIF", false}, {".jpg", "JPEG", false}};
    for (const auto& f : formats) {
        SCOPED_TRACE(f.ext);
        std::filesystem::remove_all(out);
        std::filesystem::remove_all(exc);
        Profile(kRename);
        Set("Doc\\FileName", out + "|<BcValue1>|" + f.ext);
        MakeInput({{"one.tif", {"A"}}, {"five.tif", {"B", "", "", "", ""}}});
        Run();
        const std::string ext = f.ext;
        EXPECT_EQ(Documents(), (Docs{{"A" + ext, 1}}));
        EXPECT_EQ(FilesIn(out), (std::set<std::string>{"A" + ext}));
        EXPECT_EQ(FilesIn(exc), (std::set<std::string>{"five.P1-1" + ext, "five.P2-2" + ext, "five.P3-3" + ext,
                                                       "five.P4-4" + ext, "five.P5-5" + ext}));
        EXPECT_EQ(Exceptions(Page("five.tif", 1)),
                  Texts{std::string("A ") + f.format + " file holds one page: Rename to " + f.format +
                        " writes one-page documents only, and this one has 5 pages"});
        for (int n = 2; n <= 5; ++n) EXPECT_TRUE(Exceptions(Page("five.tif", n)).empty()) << "page " << n;
        if (f.samePixels) {
            ExpectBalance();
        } else {
            for (const auto& page : expected) EXPECT_EQ(Copies(page.first), 1) << page.first;
        }
    }
}

// A document that exists already: overwritten (203) it is replaced by the new page; appended to
// (100) an image cannot take it, and the page is kept as an exception; a unique name (101) is
// another image.
TEST_F(DocumentsTest, RenameToAnImageFormatOverAnExistingDocument) {
    Profile(kRename);
    Set("Doc\\FileName", out + "|<BcValue1>|.png");
    MakeInput({{"first.tif", {"A"}}});
    Run();
    ASSERT_EQ(Documents(), (Docs{{"A.png", 1}}));
    const std::string document = out + "/A.png";

    Set("Doc\\IfExists", "203");
    MakeInput({{"second.tif", {"A"}}});
    Run();
    EXPECT_EQ(Documents(), (Docs{{"A.png", 1}}));
    EXPECT_TRUE(Exceptions(Page("second.tif", 1)).empty());
    ExpectBalance();  // A.png now holds the second input's page
    const auto replaced = sv::vx::ReadImageFileBytes(document);

    Set("Doc\\IfExists", "100");
    MakeInput({{"third.tif", {"A"}}});
    Run();
    EXPECT_TRUE(Documents().empty());
    EXPECT_EQ(Exceptions(Page("third.tif", 1)),
              Texts{"A PNG file holds one page: Rename to PNG cannot append to " + document});
    EXPECT_EQ(Documents("docExcept"), (Docs{{"third.P1-1.png", 1}}));
    EXPECT_EQ(sv::vx::ReadImageFileBytes(document), replaced) << "the document is left as it was";
    ExpectBalance();

    Set("Doc\\IfExists", "101");
    MakeInput({{"fourth.tif", {"A"}}});
    Run();
    EXPECT_EQ(Documents(), (Docs{{"A._0001_.png", 1}}));
    ExpectBalance();
}

}  // namespace rename_to_image

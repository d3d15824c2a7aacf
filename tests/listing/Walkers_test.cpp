#include "listing/PageListSpec.h"

#include "ListingFixture.h"
#include "listing/PathNodes.h"
#include "listing/ListingContext.h"
#include "tests/support/PermissionBits.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

using sv::test::PathsOf;
using Strings = std::vector<std::string>;

namespace {

class WalkerTest : public ::testing::Test {
protected:
    void SetUp() override { context_.SetOwner(&owner_); }

    // Runs the lines one at a time, as the lister does, on a new list whose start element is
    // "session", from the defaults; the info flags are off unless a test turns them on.
    pugi::xml_node Walk(const std::string& spec) {
        sv::PageListSpec& s = tree_.Spec();
        tree_.Init("session");
        s.Init();
        s.bTiffInfo = tiffInfo_;
        s.bFileInfo = s.bIclInfo = s.bIclItemInfo = s.bIclImageInfo = false;
        s.bTimeInfo = timeInfo_;
        s.bCheck = check_;
        for (std::size_t from = 0; from <= spec.size();) {
            const auto end = spec.find("\r\n", from);
            if (!s.ParseSpecLine(spec.substr(from, end == std::string::npos ? end : end - from), tree_.start())) break;
            if (end == std::string::npos) break;
            from = end + 2;
        }
        tree_.Stat();
        return tree_.xDoc->document_element();
    }
    Strings Files(pugi::xml_node root) { return PathsOf(root, "//file", t_.root()); }
    Strings Images(pugi::xml_node root) { return PathsOf(root, "//image", t_.root()); }
    Strings Folders(pugi::xml_node root) { return PathsOf(root, "//folder", t_.root()); }

    sv::test::FakeImageHandle fake_;
    sv::test::TempTree t_;
    sv::test::FakeListOwner owner_;
    sv::ListingContext context_{fake_.shared()};
    sv::PathNodes tree_{context_};
    bool tiffInfo_ = false;
    bool timeInfo_ = false;
    bool check_ = false;
};

TEST_F(WalkerTest, IncludeAndExcludeMasks) {
    t_.Pages("a.tif", {1});
    t_.Pages("b.tiff", {1});
    t_.Pages("C.TIF", {1});
    t_.Pages("d.pdf", {1});
    t_.Pages("e", {1});
    t_.Pages(".hidden.tif", {1});
    struct Case {
        std::string lines;
        Strings files;
    } cases[] = {
        {"Incl=*.tif", {"/C.TIF", "/a.tif"}},
        {"Incl=*.tif;*.tiff", {"/C.TIF", "/a.tif", "/b.tiff"}},
        {"Incl=*.ti*", {"/C.TIF", "/a.tif", "/b.tiff"}},
        {"Incl=*.t?f;a.*", {"/C.TIF", "/a.tif"}},  // a file two masks match is listed once
        {"Incl=*", {"/e"}},                          // a mask without extension takes names without one
        {"", {"/C.TIF", "/a.tif", "/b.tiff", "/d.pdf", "/e"}},
        {"Incl=*.tif;*.pdf\r\nExcl=a*;*.PDF", {"/C.TIF"}},
        {"Incl=../*.tif", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Files(Walk(c.lines + "\r\nPath=" + t_.root())), c.files) << c.lines;
    }
}

TEST_F(WalkerTest, NamesDifferingByCaseAreDifferentFiles) {
    t_.Pages("A.tif", {1});
    t_.Pages("a.tif", {1});
    EXPECT_EQ(Files(Walk("Incl=*.tif;*.TIF\r\nPath=" + t_.root())), Strings({"/A.tif", "/a.tif"}));
}

TEST_F(WalkerTest, SkipsAndSubFolders) {
    t_.Pages("Tmp001.tif", {1});
    t_.Pages("page_B.TIF", {1});
    t_.Pages("keep.tif", {1});
    t_.Pages("TMPFILES/x.tif", {1});
    t_.Pages("sub/y.tif", {1});
    t_.Pages("sub/deeper/z.tif", {1});
    t_.Pages(".dot/w.tif", {1});
    const pugi::xml_node root = Walk("PrefixSkip=tmp\r\nSuffixSkip=_b.tif\r\nPath=" + t_.root() + "/");
    EXPECT_EQ(Files(root), Strings({"/keep.tif", "/sub/y.tif", "/sub/deeper/z.tif"}));
    // The folder keeps the written trailing separator; the files below it have a single one.
    EXPECT_EQ(Folders(root), Strings({"/", "/sub", "/sub/deeper"}));

    struct Case {
        std::string lines;
        Strings folders;
    } depth[] = {
        {"Levels=1", {""}},
        {"Levels=2", {"", "/sub"}},
        {"Levels=0", {"", "/sub", "/sub/deeper"}},
        {"Sub=0", {""}},
        {"Levels=-1", {""}},
    };
    for (const auto& c : depth) {
        EXPECT_EQ(Folders(Walk("PrefixSkip=tmp\r\n" + c.lines + "\r\nPath=" + t_.root())), c.folders) << c.lines;
    }
}

TEST_F(WalkerTest, TreeCountsAndDocumentOrder) {
    t_.Pages("f/a.tif", {1, 1, 1});
    t_.Pages("f/b.tif", {1, 1, 1});
    // A whole specification text starts from the defaults, the info flags included.
    tree_.Spec().bTiffInfo = false;
    tree_.Spec().bTimeInfo = true;
    tree_.Init("session");
    tree_.Spec().ParseSpec("Path=" + t_.Path("f") + "\r\nexit\r\nPath=" + t_.Path("f"), tree_.start());
    tree_.Stat();
    const pugi::xml_node root = tree_.xDoc->document_element();
    EXPECT_TRUE(root.select_node("//image/TiffImageInfo"));
    EXPECT_FALSE(root.select_node("//*[@TimeMS]"));
    EXPECT_EQ(tree_.nNodes, 10);
    EXPECT_EQ(tree_.nDirs, 1);
    EXPECT_EQ(tree_.nFiles, 2);
    EXPECT_EQ(tree_.nPages, 6);
    EXPECT_EQ(tree_.nLevels, 3);
    EXPECT_EQ(std::string(root.first_child().name()), "session");
    EXPECT_FALSE(root.first_child().attribute("path"));
    EXPECT_EQ(Images(root)[2], "/f/a.tif?image=3");
    EXPECT_EQ(std::string(root.select_node("//file").node().attribute("images").value()), "3");
    // Pages, then their file, then the folder are reported, as each is finished.
    EXPECT_EQ(owner_.seen.front(), "image " + t_.Path("f/a.tif") + "?image=1");
    EXPECT_EQ(owner_.seen[3], "file " + t_.Path("f/a.tif"));
    EXPECT_EQ(owner_.seen.back(), "folder " + t_.Path("f"));
    for (const char* line : {"Processing Files: ", "Processing Pages: ", "Processing IclItem: ", "Total ParseSpec: "}) {
        EXPECT_NE(context_.Log().find(line), std::string::npos) << line;
    }
}

TEST_F(WalkerTest, LimitsCoverTheWholeWalk) {
    t_.Pages("a/1.tif", {1, 1});
    t_.Pages("a/2.tif", {1, 1});
    t_.Pages("b/3.tif", {1, 1});
    t_.Pages("b/4.tif", {1, 1});
    t_.Pages("b/c/5.tif", {1, 1});
    t_.File("a/0unknown.tif", "not an image");
    const std::string path = "\r\nPath=" + t_.root();
    EXPECT_EQ(Files(Walk("MaxFiles=3" + path)), Strings({"/a/0unknown.tif", "/a/1.tif", "/a/2.tif", "/b/3.tif"}));
    EXPECT_EQ(tree_.nFiles, 3);  // the unknown file keeps its element but is no node
    EXPECT_EQ(Images(Walk("MaxPages=5" + path)),
              Strings({"/a/1.tif?image=1", "/a/1.tif?image=2", "/a/2.tif?image=1", "/a/2.tif?image=2",
                       "/b/3.tif?image=1"}));
    EXPECT_EQ(Folders(Walk("MaxDirs=2" + path)), Strings({"", "/a"}));
    // A stopped walk stays stopped for further Path= lines of the same run.
    Walk("MaxFiles=1" + path + path);
    EXPECT_EQ(tree_.nFiles, 1);
}

TEST_F(WalkerTest, PageListsAndBitDepthClasses) {
    t_.Pages("m.tif", {1, 24, 8, 4});
    const std::string path = "\r\nPath=" + t_.root();
    EXPECT_EQ(Images(Walk("Bpp=-24" + path)), Strings({"/m.tif?image=1", "/m.tif?image=3"}));
    EXPECT_EQ(Images(Walk("Pages=even" + path)), Strings({"/m.tif?image=2", "/m.tif?image=4"}));
    EXPECT_EQ(Images(Walk("Pages=last\r\nBpp=-1" + path)), Strings({}));
    // Without a class cleared no bit depth is asked: the 4-bit page is listed too.
    EXPECT_EQ(Images(Walk(path)).size(), 4u);
    EXPECT_EQ(fake_.image().asked.count("TiffInfoXml[" + t_.Path("m.tif") + "?4]"), 1u);
}

TEST_F(WalkerTest, FileLinesListAFileOrOnePage) {
    const std::string file = t_.Pages("m.tif", {1, 1, 1});
    pugi::xml_node root = Walk("File=" + file + "?3");
    EXPECT_EQ(PathsOf(root, "//root", ""), Strings({file + "?3"}));
    EXPECT_EQ(Images(root), Strings({"/m.tif?3?image=3"}));  // below the root, named by the whole value
    root = Walk("File=" + file);
    EXPECT_EQ(Files(root), Strings({"/m.tif"}));
    EXPECT_EQ(Images(root).size(), 3u);
    // "\" is read as "/".
    std::string windowsStyle = file;
    std::replace(windowsStyle.begin(), windowsStyle.end(), '/', '\\');
    EXPECT_EQ(Files(Walk("File=" + windowsStyle)), Strings({"/m.tif"}));
}

TEST_F(WalkerTest, StopAskedByTheOwnerEndsTheWalk) {
    t_.Pages("a.tif", {1, 1, 1});
    t_.Pages("b.tif", {1});
    t_.Pages("sub/c.tif", {1});
    owner_.stopAtPathEnd = "a.tif?image=2";
    const pugi::xml_node root = Walk("Path=" + t_.root());
    EXPECT_EQ(Images(root), Strings({"/a.tif?image=1", "/a.tif?image=2"}));
    EXPECT_EQ(Files(root), Strings({"/a.tif"}));
    EXPECT_EQ(Folders(root), Strings({""}));
    EXPECT_TRUE(context_.Aborted());
}

TEST_F(WalkerTest, FactsOfFilesAndPages) {
    tiffInfo_ = true;
    timeInfo_ = true;
    t_.Pages("a.tif", {1, 8});
    const pugi::xml_node root = Walk("Path=" + t_.root());
    const pugi::xml_node file = root.select_node("//file").node();
    EXPECT_STREQ(file.child("TiffInfo").child_value("FileType"), "TIFF");
    EXPECT_FALSE(file.child("TiffInfo").child("format"));
    EXPECT_FALSE(file.child("TiffInfo").attribute("index"));
    const pugi::xml_node info = root.select_node("//image[2]/TiffImageInfo").node();
    EXPECT_STREQ(info.attribute("image").value(), "2");
    EXPECT_STREQ(info.attribute("images").value(), "2");
    EXPECT_STREQ(info.child_value("Format"), "TIFF");
    EXPECT_STREQ(info.child_value("BitsPerPixel"), "8");
    for (const char* xpath : {"//folder", "//file", "//image"}) {
        EXPECT_TRUE(root.select_node(xpath).node().attribute("TimeMS")) << xpath;
    }
}

TEST_F(WalkerTest, IclItemsComeBeforeThePages) {
    check_ = true;
    t_.File("c.icl", "icl:3;pages:1,1,1,1,1,1");
    const pugi::xml_node root = Walk("Path=" + t_.root());
    const pugi::xml_node file = root.select_node("//file").node();
    EXPECT_STREQ(file.attribute("icl").value(), "1");
    EXPECT_STREQ(file.attribute("iclItems").value(), "3");
    EXPECT_STREQ(file.first_child().name(), "iclItem");
    const pugi::xml_node item = root.select_node("//iclItem[2]").node();
    EXPECT_EQ(std::string(item.attribute("path").value()), t_.Path("c.icl") + "?item=2");
    EXPECT_STREQ(item.attribute("front").value(), "3");
    EXPECT_STREQ(item.attribute("rear").value(), "4");
}

TEST_F(WalkerTest, LinkedFolderLeadingBackIsNotFollowed) {
    t_.Pages("a/x.tif", {1});
    std::filesystem::create_directory_symlink(t_.root(), t_.Path("a/loop"));
    EXPECT_EQ(Folders(Walk("Path=" + t_.root())), Strings({"", "/a"}));
}

// A file that cannot be opened is listed all the same, so the session that is to read it says
// why it could not (it was passed over in silence, and left in its folder for ever).
TEST_F(WalkerTest, AFileThatCannotBeOpenedIsListedAllTheSame) {
    const std::string locked = t_.Pages("a.tif", {1});
    ::chmod(locked.c_str(), 0);
    const sv::test::PermissionBitsHold hold;  // the bits hold for the superuser too
    if (!sv::test::PermissionDeniedToReaders(locked)) GTEST_SKIP() << "file permissions cannot be made to hold here";
    EXPECT_EQ(Files(Walk("Path=" + t_.root())), Strings({"/a.tif"}));
}

// A folder that cannot be read (neither read nor search permission, or names readable but not
// the entries) is named with the system's reason, so the session can say why its pages are not
// there; the walk goes on beside it. A folder the walk does not go into is not named.
TEST_F(WalkerTest, AFolderThatCannotBeReadIsNamedWithTheSystemsReason) {
    t_.Pages("a/x.tif", {1});
    t_.Pages("blind/y.tif", {1});
    t_.Pages("open/z.tif", {1});
    t_.Pages("shut/w.tif", {1});
    const sv::test::FolderMode blind(t_.Path("blind"), S_IRUSR);
    const sv::test::FolderMode shut(t_.Path("shut"), 0);
    const sv::test::PermissionBitsHold hold;  // the bits hold for the superuser too
    if (!sv::test::PermissionDeniedToReaders(t_.Path("shut"))) GTEST_SKIP() << "permissions cannot be made to hold here";
    const auto unread = [this] {
        Strings folders;
        for (const sv::UnreadFolder& folder : context_.UnreadFolders()) {
            folders.push_back(folder.path + ": " + folder.reason + (folder.modifiedNs != 0 ? "" : " (no stamp)"));
        }
        return folders;
    };

    EXPECT_EQ(Files(Walk("Path=" + t_.root())), Strings({"/a/x.tif", "/open/z.tif"}));
    EXPECT_EQ(unread(), Strings({t_.Path("blind") + ": Permission denied", t_.Path("shut") + ": Permission denied"}));

    context_.StartList();
    EXPECT_EQ(Files(Walk("Sub=0\r\nPath=" + t_.root())), Strings{});
    EXPECT_EQ(unread(), Strings{});

    context_.StartList();
    Walk("Path=" + t_.Path("shut"));
    EXPECT_EQ(unread(), Strings({t_.Path("shut") + ": Permission denied"}));
}

}  // namespace

/*
 * Drives the lister from configuration text to finished documents, over small fake files.
 * ConfigureFromXml fills the specification and the pairing rules, then BuildList writes the raw
 * list into docRaw and, when grouping is asked for, pairs its images into checks in docGroup. The
 * tests compare paths in both documents with the reports the owner received and the questions the
 * image object was asked. Several tests build twice with one lister, because stops, limits and
 * remembered answers must end with their build.
 */
#include "listing/VxItems.h"

#include "ListingFixture.h"
#include "foundation/SvError.h"
#include "listing/PageListSpec.h"
#include "listing/PathNodes.h"
#include "foundation/UtilXmlAPI.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

using sv::test::PathsOf;
using Strings = std::vector<std::string>;

namespace {

// A configuration as the session writes it, with extra elements.
std::string Config(const std::string& inner, bool sessionFlags = true) {
    std::string xml = "<VxItemsListConfig name=\"std\">" + inner;
    // With the flags at 0 the list holds just paths and page counts. Left out, the specification
    // keeps its defaults, under which several of these are on.
    if (sessionFlags) {
        xml += "<InfoFlags TiffInfo=\"0\" FileInfo=\"0\" IclInfo=\"0\" IclItemInfo=\"0\" IclImageInfo=\"0\" "
               "TimeInfo=\"0\"/>";
    }
    return xml + "</VxItemsListConfig>";
}

// The members are built in the order written and destroyed in reverse. lister_ has to come last:
// it is made from fake_, and it holds a pointer to owner_ that must stay valid as long as the
// lister lives.
class VxItemsTest : public ::testing::Test {
protected:
    // Looked up on every call, so a test that builds again reads the latest document and not a
    // node of the previous one.
    pugi::xml_node Raw() { return lister_.docRaw->document_element(); }
    pugi::xml_node Group() { return lister_.docGroup->document_element(); }
    // The specification belongs to the current tree, so it is fetched again after each
    // ConfigureFromXml instead of being kept in a reference.
    sv::PageListSpec& Spec() { return lister_.Tree()->Spec(); }

    sv::test::FakeImageHandle fake_;
    sv::test::TempTree t_;
    sv::test::FakeListOwner owner_;
    sv::VxItems lister_{fake_.shared()};
};

// Element names match in any case, repeated elements add up in document order, and an empty
// element adds nothing. One FrontRearMatch may hold both a name pair and the page rule:
// "front:back;1/2" sets cFronts and bPages12.
TEST_F(VxItemsTest, ConfigurationBecomesSpecificationLines) {
    lister_.ConfigureFromXml(Config(
        "<IncludeFiles>*.pdf</IncludeFiles><includefiles>*.tif;*.tiff</includefiles><IncludeFiles/>"
        "<ExcludeFiles>x*</ExcludeFiles><PageFilters>;1-2</PageFilters><BppFilters>-24</BppFilters>"
        "<FrontRearMatch>front:back;1/2</FrontRearMatch><MaxItems>12</MaxItems><MinAge>5</MinAge>"));
    EXPECT_EQ(Spec().cIncludes, Strings({"*.pdf", "*.tif", "*.tiff"}));
    EXPECT_EQ(Spec().cExcludes, Strings({"x*"}));
    EXPECT_EQ(Spec().cPagesFrom, std::vector<std::int32_t>({1}));
    EXPECT_FALSE(Spec().bColor);
    EXPECT_TRUE(lister_.Rules().bPages12);
    EXPECT_EQ(lister_.Rules().cFronts, Strings({"front"}));
    EXPECT_FALSE(Spec().bTiffInfo || Spec().bFileInfo || Spec().bIclInfo || Spec().bTimeInfo);

    // The level count includes the source folder itself, so 1 means no subfolders, while 0 means
    // no limit. A value that is not a number is passed over and an earlier good one stays, as in 2
    // followed by x.
    struct Case {
        std::string levels;
        bool sub;
        int maxLevels;
    } cases[] = {
        {"<SubDirLevels>0</SubDirLevels>", true, 0},
        {"<SubDirLevels>1</SubDirLevels>", false, 1},
        {"<SubDirLevels>3</SubDirLevels>", true, 3},
        {"<SubDirLevels>deep</SubDirLevels>", true, 0},
        {"<SubDirLevels>2</SubDirLevels><SubDirLevels>x</SubDirLevels>", true, 2},
        {"", true, 0},
    };
    for (const auto& c : cases) {
        // Each configuration starts from fresh defaults: "deep" yields 0 although the case before
        // it had set 3.
        lister_.ConfigureFromXml(Config(c.levels));
        EXPECT_EQ(Spec().bSub, c.sub) << c.levels;
        EXPECT_EQ(Spec().nMaxLevels, c.maxLevels) << c.levels;
    }
}

TEST_F(VxItemsTest, InfoFlagsAndConfigurationErrors) {
    // The nested element comes first in the document, so its TiffInfo "False" wins over the later
    // "1". Attributes that appear nowhere keep their defaults.
    lister_.ConfigureFromXml("<c><x><InfoFlags TimeInfo=\"TRUE\" TiffInfo=\"False\"/></x><InfoFlags TiffInfo=\"1\"/></c>");
    EXPECT_FALSE(Spec().bTiffInfo);  // the first attribute in document order
    EXPECT_TRUE(Spec().bTimeInfo);
    EXPECT_TRUE(Spec().bFileInfo && Spec().bIclInfo && Spec().bFolders);
    EXPECT_FALSE(Spec().bHashInfo);

    // Flag values must be recognised words or digits, and both large numbers lie outside the
    // signed 32-bit range, which ends at 2147483647. The last entry has no markup, so it is taken
    // as the path of a file, and that file does not exist.
    struct Case {
        std::string xml;
        int number;
    } errors[] = {
        {"<c><InfoFlags FileInfo=\"yes\"/></c>", 13},
        {"<c><SubDirLevels>3000000000</SubDirLevels></c>", 6},
        {"<c><MaxItems>-3000000000</MaxItems></c>", 6},
        {"<c><unclosed></c>", sv::err::kXmlParse},
        {t_.Path("missing.xml"), 1},
    };
    for (const auto& c : errors) {
        try {
            lister_.ConfigureFromXml(c.xml);
            // Records the failure and carries on, so the remaining cases still run.
            ADD_FAILURE() << "no error for " << c.xml;
        } catch (const sv::SvError& e) {
            EXPECT_EQ(e.number(), c.number) << c.xml;
        }
    }
    lister_.ConfigureFromXml("  ");  // a blank text changes nothing
    EXPECT_NE(lister_.Tree(), nullptr);
}

// A source that does not exist is not an error: the result is a dated document with an empty
// session.
TEST_F(VxItemsTest, MissingSourceGivesAnEmptySession) {
    lister_.ConfigureFromXml(Config(""));
    const std::string text = lister_.BuildList(t_.Path("nowhere"), 1, 0, "");
    // Without grouping both names point to one document, so the returned text is that of the raw
    // list.
    EXPECT_EQ(lister_.docGroup, lister_.docRaw);
    EXPECT_EQ(text, sv::XmlText(lister_.docRaw));
    EXPECT_FALSE(std::string(Raw().attribute("time").value()).empty());
    EXPECT_TRUE(Raw().child("session"));
    EXPECT_FALSE(Raw().child("session").first_child());
}

// Files come before subfolders, and they follow the order of the include patterns, so the PDF
// precedes the TIFF. The pattern *.tiff also takes b.TIFF, while notes.txt is left out by name
// although its content would pass as a page.
TEST_F(VxItemsTest, SessionListOfAFolderTree) {
    t_.Pages("in/a.tif", {1, 1});
    t_.Pages("in/sub/b.TIFF", {24});
    t_.Pages("in/c.pdf", {8});
    t_.File("in/notes.txt", "pages:1");
    lister_.ConfigureFromXml(Config("<SubDirLevels>0</SubDirLevels><IncludeFiles>*.pdf</IncludeFiles>"
                                    "<IncludeFiles>*.tif;*.tiff</IncludeFiles><ExcludeFiles/>"));
    lister_.SetCallback(&owner_);
    lister_.BuildList(t_.Path("in"), 1, 0, "");
    const pugi::xml_node session = Raw().child("session");
    EXPECT_EQ(PathsOf(session, "*", t_.root()), Strings({"/in"}));
    EXPECT_EQ(PathsOf(session, "folder/*", t_.root()), Strings({"/in/c.pdf", "/in/a.tif", "/in/sub"}));
    EXPECT_EQ(PathsOf(session, "//image", t_.root()),
              Strings({"/in/c.pdf?image=1", "/in/a.tif?image=1", "/in/a.tif?image=2", "/in/sub/b.TIFF?image=1"}));
    // With the session's flags the list holds paths and page counts only.
    EXPECT_EQ(session.select_nodes("descendant::*[not(self::folder or self::file or self::image)]").size(), 0u);
    EXPECT_STREQ(session.select_node("//file[2]").node().attribute("images").value(), "2");
    EXPECT_FALSE(Raw().attribute("status"));
    // Four images, three files and two folders, each reported once.
    EXPECT_EQ(owner_.seen.size(), 4u + 3u + 2u);
    EXPECT_EQ(lister_.Callback(), &owner_);
}

// The depth filter makes the lister ask about single pages, so both file and page questions are
// covered.
TEST_F(VxItemsTest, EachQuestionIsAskedOncePerListing) {
    t_.Pages("in/a.tif", {1, 24});
    t_.Pages("in/b.tif", {1});
    lister_.ConfigureFromXml(Config("<BppFilters>-24</BppFilters><FrontRearMatch>nomatch:x</FrontRearMatch>"));
    // The grouping finds no pair and lists the file's folder again: its facts are not asked again.
    lister_.BuildList(t_.Path("in/a.tif"), sv::kGroupChecks, 0, "");
    // The counts span the file's own list and the folder list that follows it. A 2 here would mean
    // that the memory of answers was lost between the two.
    for (const auto& [command, times] : fake_.image().asked) EXPECT_EQ(times, 1) << command;
    EXPECT_EQ(fake_.image().asked.count("TiffInfoXml[" + t_.Path("in/a.tif") + "?2]"), 1u);
    lister_.BuildList(t_.Path("in/a.tif"), sv::kGroupChecks, 0, "");
    EXPECT_EQ(fake_.image().asked["TiffInfoXml[" + t_.Path("in/a.tif") + "]"], 2);  // a new listing asks anew
}

// A semicolon separates entries in configuration values, and a question mark comes before a page
// number in listed paths. In a source path both are ordinary characters.
TEST_F(VxItemsTest, SourceIsOnePathWhateverItHolds) {
    t_.Pages("odd;name/a.tif", {1});
    const std::string question = t_.Pages("what?3", {1});
    lister_.ConfigureFromXml(Config(""));
    lister_.BuildList(t_.Path("odd;name"), 1, 0, "");
    EXPECT_EQ(PathsOf(Raw(), "//file", t_.root()), Strings({"/odd;name/a.tif"}));
    lister_.BuildList(question, 1, 0, "");
    EXPECT_EQ(PathsOf(Raw(), "//file", t_.root()), Strings({"/what?3"}));
    EXPECT_FALSE(Raw().select_node("//root"));
}

// The owner asks to stop at its first report, which is page 1 of a.tif, so neither page 2 nor
// b.tif is listed. Grouping was requested, so the group document must carry the status as well.
TEST_F(VxItemsTest, StopMarksBothDocuments) {
    t_.Pages("a.tif", {1, 1});
    t_.Pages("b.tif", {1, 1});
    owner_.stopAfter = 1;
    lister_.ConfigureFromXml(Config("<FrontRearMatch>1/2</FrontRearMatch>"));
    lister_.SetCallback(&owner_);
    lister_.BuildList(t_.root(), sv::kGroupChecks, 0, "");
    EXPECT_STREQ(Raw().attribute("status").value(), "AbortedByUser");
    EXPECT_STREQ(Group().attribute("status").value(), "AbortedByUser");
    EXPECT_EQ(PathsOf(Raw(), "//image", t_.root()), Strings({"/a.tif?image=1"}));
    // The next build starts afresh.
    owner_.stopAfter = 0;
    lister_.BuildList(t_.root(), 1, 0, "");
    EXPECT_FALSE(Raw().attribute("status"));
    EXPECT_EQ(PathsOf(Raw(), "//image", t_.root()).size(), 4u);
}

TEST_F(VxItemsTest, StopHookEndsTheBuildWithinAnItem) {
    t_.Pages("a.tif", {1, 1, 1});
    t_.Pages("b.tif", {1, 1});
    t_.Pages("sub/c.tif", {1});
    lister_.ConfigureFromXml(Config("<FrontRearMatch>1/2</FrontRearMatch>"));
    lister_.SetCallback(&owner_);
    // The hook reads the owner's count, which reaches 2 after the second image report. The third
    // page of a.tif, b.tif and the subfolder are therefore left out.
    const sv::test::StopAfterReports stopAfterTwo(owner_, 2);
    lister_.BuildList(t_.root(), sv::kGroupChecks, 0, "", stopAfterTwo);
    // The page being listed when the hook asked is the last one; its file and folder close.
    EXPECT_EQ(PathsOf(Raw(), "//image", t_.root()), Strings({"/a.tif?image=1", "/a.tif?image=2"}));
    EXPECT_EQ(PathsOf(Raw(), "//file", t_.root()), Strings({"/a.tif"}));
    EXPECT_STREQ(Raw().attribute("status").value(), "AbortedByUser");
    EXPECT_STREQ(Group().attribute("status").value(), "AbortedByUser");
    // Pages 1 and 2 of a.tif are both listed and would fit the 1/2 rule, but a stopped build makes
    // no checks.
    EXPECT_FALSE(Group().select_node("//check"));

    // A hook that asks at once lists nothing; the next build without one lists everything.
    owner_.seen.clear();
    // With a limit of 0 the hook says stop from its first question. The owner's list was emptied
    // above so that the check for no reports covers this build alone.
    const sv::test::StopAfterReports stopAtOnce(owner_, 0);
    lister_.BuildList(t_.root(), 1, 0, "", stopAtOnce);
    EXPECT_FALSE(Raw().select_node("//file"));
    EXPECT_STREQ(Raw().attribute("status").value(), "AbortedByUser");
    EXPECT_TRUE(owner_.seen.empty());
    lister_.BuildList(t_.root(), 1, 0, "");
    EXPECT_FALSE(Raw().attribute("status"));
    EXPECT_EQ(PathsOf(Raw(), "//image", t_.root()).size(), 6u);
}

// Both listers are configured before either one builds, so anything they shared would be
// overwritten by the second and show up in the results.
TEST_F(VxItemsTest, ListersShareNoState) {
    t_.Pages("a.tif", {1});
    sv::test::FakeImageHandle otherImage;
    sv::test::FakeListOwner otherOwner;
    sv::VxItems other(otherImage.shared());
    other.ConfigureFromXml(Config(""));
    other.SetCallback(&otherOwner);
    lister_.ConfigureFromXml(Config(""));
    lister_.SetCallback(&owner_);
    owner_.stopAfter = 1;
    lister_.BuildList(t_.root(), 1, 0, "");
    other.BuildList(t_.root(), 1, 0, "");
    // The first lister's owner and stop, its image object and its log stay its own.
    EXPECT_STREQ(Raw().attribute("status").value(), "AbortedByUser");
    EXPECT_FALSE(other.docRaw->document_element().attribute("status"));
    // The stop came with the only image, yet its file and folder were still closed and reported.
    // That is why the stopped lister and the free one tell their owners the same.
    EXPECT_EQ(otherOwner.seen, owner_.seen);  // image, file and folder, each told to its own owner
    EXPECT_EQ(otherImage.image().asked.count("TiffInfoXml[" + t_.Path("a.tif") + "]"), 1u);
    EXPECT_NE(&lister_.Context(), &other.Context());
}

TEST_F(VxItemsTest, LimitOfOneBuildDoesNotStopTheNext) {
    t_.Pages("a.tif", {1});
    t_.Pages("b.tif", {1});
    lister_.ConfigureFromXml(Config(""));
    // The limit goes straight into the current specification, after the configuration that would
    // have replaced it.
    Spec().ParseSpecLine("MaxFiles=1", nullptr);
    lister_.BuildList(t_.root(), 1, 0, "");
    // If the file count carried over from the first build, the limit of 1 would already be used up
    // and this list would be empty.
    lister_.BuildList(t_.root(), 1, 0, "");
    EXPECT_EQ(PathsOf(Raw(), "//file", t_.root()), Strings({"/a.tif"}));
}

TEST_F(VxItemsTest, BuildLogHoldsTheSteps) {
    lister_.ConfigureFromXml(Config(""));
    lister_.BuildList(t_.root(), 1, 0, "");
    const std::string log = lister_.Log();
    EXPECT_EQ(log.rfind("================ ", 0), 0u);
    std::size_t at = 0;
    for (const char* step : {"  BUILD: ", "  START: ", "  WRITE: ", "  CHECK: "}) {
        // Each search starts where the previous step was found, so the steps must appear in this
        // order and not just somewhere in the log.
        at = log.find(step, at);
        // Stops the test at the first missing step, since a failed search leaves no usable
        // position for the next one.
        ASSERT_NE(at, std::string::npos) << step;
    }
    EXPECT_NE(log.find(" mSec\r\n", at), std::string::npos);
}

// With the rule 1/2 the first page of a file is the front and the second its rear, so two files of
// two pages give two checks. Each check takes the path of its front image.
TEST_F(VxItemsTest, PageRuleMakesOneCheckPerFile) {
    t_.Pages("in/a.tif", {1, 1});
    t_.Pages("in/b.tif", {1, 1});
    lister_.ConfigureFromXml(Config("<FrontRearMatch>1/2</FrontRearMatch>"));
    lister_.SetCallback(&owner_);
    const std::string text = lister_.BuildList(t_.Path("in"), sv::kGroupChecks, 0, "");
    // When grouping is asked for, the returned text is the group document and not the raw list.
    EXPECT_EQ(text, sv::XmlText(lister_.docGroup));
    EXPECT_STREQ(Group().name(), "VxImageList");
    EXPECT_EQ(PathsOf(Group(), "file", t_.root()), Strings({"/in/a.tif", "/in/b.tif"}));
    EXPECT_EQ(PathsOf(Group(), "file/check[@type='imageItem']", t_.root()),
              Strings({"/in/a.tif?image=1", "/in/b.tif?image=1"}));
    EXPECT_EQ(PathsOf(Group(), "//check/image[@side='rear']", t_.root()),
              Strings({"/in/a.tif?image=2", "/in/b.tif?image=2"}));
    // Checks are reported to the owner as well, after the raw list, so the last report is the last
    // check.
    EXPECT_EQ(owner_.seen.back(), "check " + t_.Path("in/b.tif") + "?image=1");
    EXPECT_FALSE(std::string(Group().attribute("time").value()).empty());
}

// The rule swaps front for rear in the folder name, so scan_front finds scan_rear, and d.tif finds
// D.TIF in spite of its case. Pages pair by number, 1 with 1 and 2 with 2.
TEST_F(VxItemsTest, SiblingFoldersPairByNameRule) {
    t_.Pages("in/scan_front/d.tif", {1, 1});
    t_.Pages("in/scan_rear/D.TIF", {1, 1});
    lister_.ConfigureFromXml(Config("<FrontRearMatch>front:rear</FrontRearMatch>"));
    lister_.BuildList(t_.Path("in"), sv::kGroupChecks, 0, "");
    // Only the front folder's file is a front of a pair; both its checks share one file copy.
    EXPECT_EQ(PathsOf(Group(), "file", t_.root()), Strings({"/in/scan_front/d.tif"}));
    EXPECT_EQ(PathsOf(Group(), "file/check/image[@side='rear']", t_.root()),
              Strings({"/in/scan_rear/D.TIF?image=1", "/in/scan_rear/D.TIF?image=2"}));
}

TEST_F(VxItemsTest, SingleFileWithoutPairIsListedThroughItsFolder) {
    t_.Pages("in/x_front.tif", {1});
    t_.Pages("in/x_back.tif", {1});
    t_.Pages("in/y_front.tif", {1});
    t_.Pages("in/y_back.tif", {1});
    lister_.ConfigureFromXml(Config("<FrontRearMatch>front:back</FrontRearMatch>"));
    lister_.SetCallback(&owner_);
    // y_back.tif is a rear, so its own list holds no front to start a pair. The lister then lists
    // the whole folder, where both pairs are found, and keeps only the check that contains the
    // file asked for.
    lister_.BuildList(t_.Path("in/y_back.tif"), sv::kGroupChecks, 0, "");
    EXPECT_EQ(PathsOf(Raw(), "session/folder", t_.root()), Strings({"/in"}));  // the folder's list
    EXPECT_EQ(PathsOf(Group(), "//check", t_.root()), Strings({"/in/y_front.tif?image=1"}));
    // Only the first list is reported. The folder list and its check stay silent, and the owner is
    // in place again afterwards.
    EXPECT_EQ(owner_.seen, Strings({"image " + t_.Path("in/y_back.tif") + "?image=1",
                                    "file " + t_.Path("in/y_back.tif")}));
    EXPECT_EQ(lister_.Callback(), &owner_);
}

// Needs a file system that tells case apart; elsewhere the second write would replace the first
// file.
TEST_F(VxItemsTest, FilesDifferingByCaseStaySeparateInChecks) {
    t_.Pages("in/A.tif", {1, 1});
    t_.Pages("in/a.tif", {1, 1});
    lister_.ConfigureFromXml(Config("<FrontRearMatch>1/2</FrontRearMatch>"));
    lister_.BuildList(t_.Path("in"), sv::kGroupChecks, 0, "");
    // Each rear comes from the front's own file. Matching paths without regard to case would mix
    // the two.
    EXPECT_EQ(PathsOf(Group(), "file/check/image[@side='rear']", t_.root()),
              Strings({"/in/A.tif?image=2", "/in/a.tif?image=2"}));

    // A rear folder holding both spellings: the front pairs with the one spelled like it.
    t_.Pages("rf/x_front/d.tif", {1});
    t_.Pages("rf/x_rear/D.tif", {1});
    t_.Pages("rf/x_rear/d.tif", {1});
    // Both D.tif and d.tif could serve as the rear of d.tif. An exact match goes first, and other
    // spellings are accepted only when there is none, as in the folder test above.
    lister_.ConfigureFromXml(Config("<FrontRearMatch>front:rear</FrontRearMatch>"));
    lister_.BuildList(t_.Path("rf"), sv::kGroupChecks, 0, "");
    EXPECT_EQ(PathsOf(Group(), "file/check/image[@side='rear']", t_.root()), Strings({"/rf/x_rear/d.tif?image=1"}));
}

// The source path must match as a whole. Comparing only its beginning would let the .tiff pair in
// next to the .tif one.
TEST_F(VxItemsTest, SingleFileKeepsOnlyChecksOfThatFile) {
    for (const char* name : {"x_front.tif", "x_back.tif", "x_front.tiff", "x_back.tiff"}) {
        t_.Pages(std::string("in/") + name, {1});
    }
    lister_.ConfigureFromXml(Config("<FrontRearMatch>front:back</FrontRearMatch>"));
    lister_.BuildList(t_.Path("in/x_front.tif"), sv::kGroupChecks, 0, "");
    // x_front.tiff begins with the same text but is another file.
    EXPECT_EQ(PathsOf(Group(), "//check", t_.root()), Strings({"/in/x_front.tif?image=1"}));
}

// An ICL file names its own fronts and rears, so no pairing rule is configured. With two items
// over four pages, item 2 has front page 3 and rear page 4.
TEST_F(VxItemsTest, IclItemsBecomeChecks) {
    t_.File("c.icl", "icl:2;pages:1,1,1,1");
    lister_.ConfigureFromXml(Config(""));
    lister_.BuildList(t_.root(), sv::kGroupChecks, 0, "");
    EXPECT_EQ(PathsOf(Group(), "file/check[@type='iclItem']", t_.root()), Strings({"/c.icl?item=1", "/c.icl?item=2"}));
    EXPECT_EQ(PathsOf(Group(), "//check[2]/image", t_.root()), Strings({"/c.icl?image=3", "/c.icl?image=4"}));
    EXPECT_STREQ(Group().select_node("//check[2]/image[2]").node().attribute("side").value(), "rear");
}

}  // namespace

namespace {

// Refuses the files whose names end with a text, and remembers what it was shown.
class RefusingGate final : public sv::IFileGate {
public:
    bool TakeFile(const sv::ListedFile& file) override {
        // Stored before the decision, so refused files are remembered too and a test can tell
        // "refused" from "not offered".
        shown.push_back(file);
        // True lets the file in. Set refuse before use, because every path ends with an empty text
        // and would be turned away.
        return !file.path.ends_with(refuse);
    }
    std::string refuse;
    std::vector<sv::ListedFile> shown;
};

TEST_F(VxItemsTest, FilesChangedWithinTheMinimumAgeWaitUnopened) {
    t_.Pages("in/a.tif", {1});
    const std::string single = t_.Pages("b.tif", {1});
    lister_.ConfigureFromXml(Config("<MinAge>5</MinAge>"));
    EXPECT_EQ(Spec().dMinAgeMinutes, 5);
    const auto written = std::chrono::system_clock::now();
    auto now = written + std::chrono::minutes(4);
    lister_.Context().SetClock([&now] { return now; });

    // The age rule must hold for a file found in a folder and for one that is itself the source.
    // At 4 minutes it is younger than the limit of 5 and is left out with a log line; at 6 it is
    // listed.
    for (const std::string& source : {t_.Path("in"), single}) {
        now = written + std::chrono::minutes(4);
        lister_.BuildList(source, 1, 0, "");
        EXPECT_EQ(PathsOf(Raw(), "//file", t_.root()), Strings{}) << source;
        EXPECT_NE(lister_.Log().find("Left for a later pass (still changing): "), std::string::npos);
        now = written + std::chrono::minutes(6);
        lister_.BuildList(source, 1, 0, "");
        EXPECT_EQ(PathsOf(Raw(), "//file", t_.root()).size(), 1u) << source;
    }
    EXPECT_EQ(fake_.image().asked.size(), 4u);  // TiffInfoXml and IclInfoXml of the two files, once each

    // No age, or none that makes sense, leaves every file in.
    for (const char* age : {"0", "-3", "soon"}) {
        // Zero, a negative number and plain text all end as 0, which switches the wait off.
        lister_.ConfigureFromXml(Config(std::string("<MinAge>") + age + "</MinAge>"));
        EXPECT_EQ(Spec().dMinAgeMinutes, 0) << age;
    }
}

TEST_F(VxItemsTest, GateSeesEachFileBeforeItIsOpened) {
    const std::string a = t_.Pages("in/a.tif", {1});
    t_.Pages("in/sub/b.tif", {1, 1});
    RefusingGate gate;
    gate.refuse = "/b.tif";
    lister_.ConfigureFromXml(Config(""));
    // The gate is handed over as a plain pointer to a local object, so it must outlive the builds
    // that use it.
    lister_.Context().SetFileGate(&gate);
    lister_.BuildList(t_.Path("in"), 1, 0, "");
    EXPECT_EQ(PathsOf(Raw(), "//file", t_.root()), Strings({"/in/a.tif"}));
    // A refused file is not even asked for its page count, which shows that the gate decides
    // before the image object is involved.
    EXPECT_EQ(fake_.image().asked.count("TiffInfoXml[" + t_.Path("in/sub/b.tif") + "]"), 0u);
    // Both files were offered, including the refused one. The test ends here if not, because the
    // lines below read the first entry.
    ASSERT_EQ(gate.shown.size(), 2u);
    // The path is the one the file element carries; size and time are those of the file.
    EXPECT_EQ(gate.shown[0].path, sv::GetAttribute(Raw().select_node("//file").node(), "path"));
    EXPECT_EQ(gate.shown[0].path, a);
    EXPECT_EQ(gate.shown[0].size, static_cast<std::int64_t>(std::filesystem::file_size(a)));
    EXPECT_GT(gate.shown[0].modifiedNs, 0);
    // The two times may be equal for a file that was just written, so the comparison allows
    // equality.
    EXPECT_GE(gate.shown[0].changedNs, gate.shown[0].modifiedNs);

    // A file source is shown to the gate too.
    gate.shown.clear();
    // The refused source is offered once and leaves an empty list; the lister does not turn to the
    // rest of its folder.
    lister_.BuildList(t_.Path("in/sub/b.tif"), 1, 0, "");
    EXPECT_EQ(PathsOf(Raw(), "//file", t_.root()), Strings{});
    EXPECT_EQ(gate.shown.size(), 1u);
}

}  // namespace

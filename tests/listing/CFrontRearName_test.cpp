/*
 * Checks how the rear side of a scanned sheet is found for its front side. Rule texts read by
 * AddRule either swap a piece of the file name ("front:back") or pair pages of one file by number
 * ("1/2", "odd/even"). IsMatch tests two given paths, while FindRearCol and FindRear search a list
 * of pages for the partner of the page at a given position, counted from 1.
 */
#include "listing/CFrontRearName.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using sv::CFrontRearName;

namespace {

CFrontRearName Rules(const std::string& text) {
    CFrontRearName r;
    r.AddRule(text);
    return r;
}

TEST(CFrontRearName, NameRulesPairWithinOneFolder) {
    struct Case {
        const char* rule;
        const char* front;
        const char* rear;
        bool match;
    } cases[] = {
        {"front:back", "/in/scan_front.tif", "/in/scan_back.tif", true},
        {"front:back", "/in/SCAN_FRONT.TIF", "/in/scan_Back.tif", true},
        {"front:back", "/in/a/scan_front.tif", "/in/b/scan_back.tif", false},
        {"f:b", "/in/docf.tif", "/in/docb.tif", false},  // the extension's f is replaced too
        {"f:b", "/in/docf.tif", "/in/docb.tib", true},
        {":x", "/in/a.tif", "/in/xa.tif", false},        // an empty front text changes nothing
        {"a:b:c|noColon| front:back", "/in/front", "/in/back", false},
        {"_f:_r", "/in/fold_f", "/in/fold_r", true},     // folders pair by name too
        {"front:back", "/In/scan_front.tif", "/in/scan_back.tif", false},  // folders differing by case differ
        {"front:back", "/in/x?y=1/scan_front.tif", "/in/x?y=1/scan_back.tif", true},
        {"x:y", "/in/scan.tif", "/in/SCAN.tif", false},   // a rule that changes nothing pairs nothing
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Rules(c.rule).IsMatch(c.front, c.rear), c.match) << c.rule << " " << c.front << " " << c.rear;
    }
}

TEST(CFrontRearName, RuleTextsAreReadAsWritten) {
    // The text is split at "|" and name rules are kept in lower case. "a:b:c" and "plain" add
    // nothing, because a name rule has exactly one colon.
    CFrontRearName r = Rules("Front:Back|1/2| odd/even |a:b:c|plain");
    EXPECT_EQ(r.cFronts, std::vector<std::string>({"front"}));
    EXPECT_EQ(r.cRears, std::vector<std::string>({"back"}));
    EXPECT_TRUE(r.bPages12);
    EXPECT_FALSE(r.bOddEven);  // blanks belong to the rule
    r.AddRule("odd/even");
    EXPECT_TRUE(r.bOddEven);
    EXPECT_EQ(r.cFronts.size(), 1u);  // rules add up
}

class FindRearColTest : public ::testing::Test {
protected:
    // Files the same node in both lists, since FindRear takes plain nodes and FindRearCol takes
    // entries of path and node.
    void Add(const std::string& path) {
        pugi::xml_node image = doc_.append_child("image");
        image.append_attribute("path") = path.c_str();
        images_.push_back(image);
        pages_.emplace_back(path, image);
    }
    std::string RearOf(const CFrontRearName& r, int n) {
        // When no partner is found the node is empty, and pugixml then gives "" for its attribute.
        return r.FindRearCol(n, pages_).attribute("path").value();
    }

    // Owns the nodes; the two lists below hold only handles into it.
    pugi::xml_document doc_;
    std::vector<pugi::xml_node> images_;
    sv::PageEntries pages_;
};

TEST_F(FindRearColTest, PageRulesPairPagesOfOneFile) {
    for (int p = 1; p <= 4; ++p) Add("/in/a.tif?image=" + std::to_string(p));
    // Has the same page number as the partner of page 3 but belongs to another file, so it must
    // not be chosen.
    Add("/in/b.tif?image=4");
    const CFrontRearName oddEven = Rules("odd/even");
    EXPECT_EQ(RearOf(oddEven, 3), "/in/a.tif?image=4");
    // Page 2 is even and so no front side, although page 3 follows it.
    EXPECT_EQ(RearOf(oddEven, 2), "");
    EXPECT_EQ(RearOf(oddEven, 1), "/in/a.tif?image=2");
    const CFrontRearName first = Rules("1/2");
    EXPECT_EQ(RearOf(first, 1), "/in/a.tif?image=2");
    EXPECT_EQ(RearOf(first, 3), "");
}

TEST_F(FindRearColTest, FilesDifferingByCaseAreDifferentFiles) {
    for (const char* file : {"/in/A.tif", "/in/a.tif"}) {
        for (int p = 1; p <= 2; ++p) Add(file + std::string("?image=") + std::to_string(p));
    }
    const CFrontRearName first = Rules("1/2");
    EXPECT_EQ(RearOf(first, 1), "/in/A.tif?image=2");
    // The third entry is page 1 of a.tif, after the two pages of A.tif.
    EXPECT_EQ(RearOf(first, 3), "/in/a.tif?image=2");
}

TEST_F(FindRearColTest, FirstCandidateOfEitherRuleWins) {
    Add("/in/x_front.tif?image=1");
    Add("/in/x_front.tif?image=2");
    Add("/in/x_back.tif?image=1");
    const CFrontRearName both = Rules("front:back|1/2");
    // Both rules offer a partner; page 2 wins because it stands before x_back.tif in the list, not
    // because of the order of the rules.
    EXPECT_EQ(RearOf(both, 1), "/in/x_front.tif?image=2");
    EXPECT_EQ(RearOf(Rules("front:back"), 1), "/in/x_back.tif?image=1");
    EXPECT_EQ(RearOf(both, 9), "");
}

TEST_F(FindRearColTest, FindRearReplacesInTheWholePath) {
    Add("/in/front/a.tif?image=1");
    Add("/in/back/a.tif?image=1");
    const CFrontRearName r = Rules("front:back");
    // Wrapped in std::string so that the texts are compared and not two pointers.
    EXPECT_EQ(r.FindRear(1, images_).attribute("path").value(), std::string("/in/back/a.tif?image=1"));
    EXPECT_EQ(RearOf(r, 1), "");  // the folder-bound search does not cross folders
}

TEST(CFrontRearName, SplitPageRef) {
    std::string prefix;
    int page = 0;
    CFrontRearName::SplitPageRef("/in/a.tif?image=12", prefix, page);
    EXPECT_EQ(prefix, "/in/a.tif?");
    EXPECT_EQ(page, 12);
    CFrontRearName::SplitPageRef("/in/a.tif?image=x", prefix, page);
    // The variables are reused from call to call, so the 0 shows that the 12 from before is
    // overwritten when no number follows.
    EXPECT_EQ(page, 0);
    CFrontRearName::SplitPageRef("/in/a=3.tif", prefix, page);
    // Without a "?" there is no page part, and the prefix comes back empty, not as the whole path.
    EXPECT_EQ(prefix, "");
    EXPECT_EQ(page, 0);
    // Names may hold "?" and "=": the page part is the last "?" and what follows it.
    CFrontRearName::SplitPageRef("/in/x=2/what?.tif?image=7", prefix, page);
    EXPECT_EQ(prefix, "/in/x=2/what?.tif?");
    EXPECT_EQ(page, 7);
}

}  // namespace

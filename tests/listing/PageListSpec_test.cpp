/*
 * Checks how text lines of the form key=value change a PageListSpec. Lines are fed one after
 * another to the same object, so the cases show what adds up, what the last value replaces and
 * what an unusable value leaves alone. Page ranges are then applied with SelectPages to a file of
 * five pages.
 */
#include "listing/PageListSpec.h"

#include "ListingFixture.h"
#include "listing/ListingContext.h"
#include "listing/PathNodes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using sv::PageListSpec;
using Strings = std::vector<std::string>;
using Pages = std::vector<int>;

namespace {

// bSub starts as true, so a case that expects true shows either a line that was not recognised or
// one that switched it back on. An unknown value such as "maybe" keeps the earlier setting.
TEST(PageListSpec, LineSyntax) {
    struct Case {
        std::vector<std::string> lines;
        bool sub;
    } cases[] = {
        {{"Sub=0"}, false},
        {{"   Sub=0"}, false},         // blanks before the key
        {{"Sub= 0"}, true},            // a blank in the value: not recognised
        {{"Sub=0", "sub=YES"}, true},  // key and value without regard to case
        {{"#Sub=0"}, true},
        {{";Sub=0"}, true},
        {{"/Sub=0"}, true},
        {{" #Sub=0"}, true},           // no comment, but no key either
        {{"Sub=0", "Sub=maybe"}, false},
    };
    for (const auto& c : cases) {
        PageListSpec spec;
        for (const auto& line : c.lines) EXPECT_TRUE(spec.ParseSpecLine(line, nullptr));
        EXPECT_EQ(spec.bSub, c.sub) << c.lines.back();
    }
    PageListSpec spec;
    // False tells the caller to read no further lines. The word counts in any case and with text
    // after it.
    EXPECT_FALSE(spec.ParseSpecLine("ExIt", nullptr));
    EXPECT_FALSE(spec.ParseSpecLine("exit now", nullptr));
}

// Repeated keys append in the order given, and empty entries between semicolons are dropped.
TEST(PageListSpec, ListsAndSkipsAddUp) {
    PageListSpec spec;
    spec.ParseSpecLine("Incl=*.tif;;*.pdf", nullptr);
    spec.ParseSpecLine("incl=*.jpg", nullptr);
    EXPECT_EQ(spec.cIncludes, Strings({"*.tif", "*.pdf", "*.jpg"}));

    struct Case {
        std::vector<std::string> lines;
        Strings prefixes;
    } cases[] = {
        {{"PrefixSkip=a;clear;b"}, {"b"}},
        {{"PrefixSkip= ; ;"}, {}},
        {{"PrefixSkip=x", "PrefixSkip=Clear; y "}, {"x", "Clear", "y"}},
        {{"PrefixSkip=x", "PrefixSkip=empty"}, {}},
    };
    // In "a;clear;b" the word removes the entry gathered before it, so only b remains. The
    // capitalised "Clear" at the head of a list is stored like any other prefix.
    for (const auto& c : cases) {
        PageListSpec s;
        for (const auto& line : c.lines) s.ParseSpecLine(line, nullptr);
        EXPECT_EQ(s.cPrefixSkip, c.prefixes) << c.lines.back();
    }
}

// All three classes start switched on. A minus clears one, the plain name or number sets it, and
// entries work from left to right, so "-1;1" ends with black and white on. Naming one class does
// not clear the others.
TEST(PageListSpec, BitDepthClassesAndLimits) {
    struct BppCase {
        std::vector<std::string> lines;
        bool bw, gs, color;
    } bpp[] = {
        {{"Bpp=1"}, true, true, true},
        {{"Bpp=-bw"}, false, true, true},
        {{"Bpp=-1;1"}, true, true, true},
        {{"Bpp=-8;-COLOR"}, true, false, false},
        {{"Bpp=-gs", "Bpp=8"}, true, true, true},
    };
    for (const auto& c : bpp) {
        PageListSpec s;
        for (const auto& line : c.lines) s.ParseSpecLine(line, nullptr);
        EXPECT_EQ(std::vector<bool>({s.bBw, s.bGs, s.bColor}), std::vector<bool>({c.bw, c.gs, c.color}))
            << c.lines.back();
    }

    PageListSpec s;
    s.ParseSpecLine("MaxFiles=7", nullptr);
    // Text that is not a number leaves the limit at 7.
    s.ParseSpecLine("MaxFiles=abc", nullptr);
    EXPECT_EQ(s.nMaxFiles, 7);
    // The entries are taken in turn, so the star comes last and resets the 5 to 0.
    s.ParseSpecLine("MaxFiles=5;*", nullptr);
    EXPECT_EQ(s.nMaxFiles, 0);
    s.ParseSpecLine("Levels=2.5", nullptr);  // halves to the even neighbour
    EXPECT_EQ(s.nMaxLevels, 2);
    // The lone minus sets no lasting value, and 3.5 goes up to 4 where 2.5 went down to 2.
    s.ParseSpecLine("MaxDirs=-;3.5", nullptr);
    EXPECT_EQ(s.nMaxDirs, 4);
}

TEST(PageListSpec, PageListsSelectPagesOfAFivePageFile) {
    struct Case {
        const char* list;
        Pages pages;
    } cases[] = {
        {"last", {5}},
        {"odd", {1, 3, 5}},
        {"even;1", {1, 2, 4}},
        {"-2", {1, 2}},
        {"3-", {3, 4, 5}},
        {"2:4", {2, 3, 4}},
        {"2+4", {2, 3, 4}},
        {"1,3,5-7", {1, 3, 5}},
        {"5-3", {}},
        {"[1-3]", {1, 2, 3, 4, 5}},  // no items: pages 1 to 32000
        {"abc", {1, 2, 3, 4, 5}},    // nothing usable: no range, every page
        {"1-3 5", {1, 2, 3, 4, 5}},
        {"1", {1}},
        {"-", {1, 2, 3, 4, 5}},
    };
    for (const auto& c : cases) {
        PageListSpec spec;
        spec.ParseSpecLine(std::string("Pages=") + c.list, nullptr);
        std::vector<std::int32_t> selection;
        // An empty range list means no restriction, so the test itself fills in all five pages.
        // Otherwise SelectPages gets the page count and drops what lies beyond it: "1,3,5-7" gives
        // 1, 3 and 5. A backward range such as "5-3" is still a range and selects nothing.
        if (spec.cPagesFrom.empty()) {
            for (int p = 1; p <= 5; ++p) selection.push_back(p);
        } else {
            PageListSpec::SelectPages(selection, spec.cPagesFrom, spec.cPagesTo, 5);
        }
        EXPECT_EQ(Pages(selection.begin(), selection.end()), c.pages) << c.list;
    }
    PageListSpec spec;
    spec.ParseSpecLine("Pages=2", nullptr);
    spec.ParseSpecLine("Pages=", nullptr);  // an empty value keeps the ranges
    EXPECT_EQ(spec.cPagesFrom, std::vector<std::int32_t>({2}));
}

TEST(PageListSpec, PdfSizesAreStoredButNotApplied) {
    sv::test::FakeImageHandle fake;
    sv::ListingContext context(fake.shared());
    // The specification comes from a tree whose context holds the fake image, so options passed on
    // to the image object would appear in its pdfOptions.
    sv::PathNodes tree(context);
    PageListSpec& spec = tree.Spec();
    spec.ParseSpecLine("MinPdfWidth=500", nullptr);
    EXPECT_EQ(spec.dMinPdfWidth, 500);
    EXPECT_EQ(fake.image().pdfOptions.minImageWidth, sv::vx::kPdfNoLimit);
    EXPECT_EQ(fake.image().pdfOptions.dpi, 300);
}

}  // namespace

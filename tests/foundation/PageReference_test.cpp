/*
 * Checks the page references that add "?image=N" to a file path: making them, cutting the query
 * off and reading the page number. Because "?" may also occur in names, many cases test which one
 * starts the query.
 */
#include "foundation/PageReference.h"

#include "foundation/SvError.h"

#include <gtest/gtest.h>

namespace {

TEST(PageReference, StripPageQueryCutsAtTheQueryPart) {
    EXPECT_EQ(sv::StripPageQuery("/in/a.tif"), "/in/a.tif");
    EXPECT_EQ(sv::StripPageQuery("/in/a.tif?image=2"), "/in/a.tif");
    EXPECT_EQ(sv::StripPageQuery("/in/a.tif?item=2?x"), "/in/a.tif");
    // "?" is a legal character of Linux file and folder names.
    EXPECT_EQ(sv::StripPageQuery("/in/why?.tif?image=2"), "/in/why?.tif");
    EXPECT_EQ(sv::StripPageQuery("/in/q?=x/a.tif?image=2"), "/in/q?=x/a.tif");
    // No "=" follows this "?", so it stays part of the name.
    EXPECT_EQ(sv::StripPageQuery("/in/who?.tif"), "/in/who?.tif");
    EXPECT_EQ(sv::MakePageReference("/in/a.tif", 3), "/in/a.tif?image=3");
}

// Without an "image=" query the page is 0 and the text empty, while a query without a usable
// number means page 1. Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
TEST(PageReference, PageNumberTable) {
    struct Case {
        const char* path;
        int page;
        const char* text;
    } cases[] = {
        {"a.tif?image=3", 3, "3"},   {"a.tif?image=x", 1, "1"}, {"a.tif", 0, ""},
        {"a.tif?3", 0, ""},           {"a.tif?image= 7 ", 7, "7"}, {"a.tif?image=2.5", 2, "2"},
        {"a.tif?image=3.5", 4, "4"}, {"a.tif?image=40000", 40000, "40000"},
        {"/in/why?.tif?image=5", 5, "5"}, {"/in/why?image=.tif", 1, "1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sv::GetPageNumber(c.path), c.page) << c.path;
        EXPECT_EQ(sv::GetPageNumberText(c.path), c.text) << c.path;
    }
}

TEST(PageReference, NumberBeyondThirtyTwoBitsOverflows) {
    try {
        sv::GetPageNumber("a.tif?image=99999999999");
        FAIL() << "no error";
    } catch (const sv::SvError& e) {
        // 6 is the number of err::kOverflow; 99999999999 is above the 32-bit limit of 2147483647.
        EXPECT_EQ(e.number(), 6);
    }
}

}  // namespace

/*
 * Checks small independent helpers: whether a file's pages are all dealt with, which forbidden
 * character a path holds, how typed numbers are read and limited, and how long paths are shortened
 * for display. Each test passes plain values or a small XML document, and no state is shared
 * between them.
 */
#include "processing/ProcessingHelpers.h"

#include "foundation/SvError.h"
#include "support/XmlAssertions.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ProcessingHelpers, ResultsCoverImages) {
    // With false, each of the declared images needs Results or isBlank: file a passes and file b
    // does not. With true, the single Results in b is enough, but the lone blank page in d is not.
    // File c declares three images and lists two.
    const sv::XmlDoc doc = sv::test::ParsedXml(R"(<s>
      <file id="a" images="3"><image><Results/></image><image isBlank="true"/><image><Results/></image></file>
      <file id="b" images="3"><image><Results/></image><image/><image/></file>
      <file id="c" images="3"><image><Results/></image><image><Results/></image></file>
      <file id="d" images="2"><image/><image isBlank="true"/></file>
    </s>)");
    const auto file = [&](const char* id) { return doc->document_element().find_child_by_attribute("file", "id", id); };
    EXPECT_TRUE(sv::ResultsCoverImages(file("a"), false));
    EXPECT_TRUE(sv::ResultsCoverImages(file("a"), true));
    EXPECT_FALSE(sv::ResultsCoverImages(file("b"), false));
    EXPECT_TRUE(sv::ResultsCoverImages(file("b"), true));
    EXPECT_FALSE(sv::ResultsCoverImages(file("c"), false));  // a page that was never listed is not handled
    EXPECT_FALSE(sv::ResultsCoverImages(file("d"), true));
}

TEST(ProcessingHelpers, FindForbiddenChar) {
    EXPECT_EQ(sv::FindForbiddenChar("C:/a/b", "?:*|<>"), "");
    EXPECT_EQ(sv::FindForbiddenChar("C:/a:b", "?:*|<>"), ":");
    // The order of the forbidden list decides, not the order in the text: > comes first in a>b?c,
    // but ? is first in the list. The colon after a drive letter is accepted.
    EXPECT_EQ(sv::FindForbiddenChar("a>b?c", "?:*|<>"), "?");
    EXPECT_EQ(sv::FindForbiddenChar("a>b", ">?"), ">");
    EXPECT_EQ(sv::FindForbiddenChar("", "?"), "");
}

TEST(ProcessingHelpers, NumberTexts) {
    struct Case {
        const char* text;
        std::int32_t min, max;
        const char* result;
    };
    // Text without a number counts as 0 and is then raised to the minimum, while empty text stays
    // empty. Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
    const Case cases[] = {
        {"12ab", 1, 10, "10"}, {"abc", 1, 10, "1"},  {"", 1, 10, ""},        {"99999", 0, 10, "10"},
        {"5", 1, 10, "5"},     {"2.5", 0, 10, "2"},  {"3.5", 0, 10, "4"},     {"-", 3, 10, "3"},
        {"0", 3, 10, "3"},     {"99999999999", 0, 20, "20"},
    };
    for (const Case& c : cases) EXPECT_EQ(sv::ClampNumericText(c.text, c.min, c.max), c.result) << c.text;

    EXPECT_EQ(sv::TextToInteger(" 42 ", 7), 42);
    EXPECT_EQ(sv::TextToInteger("4.5", 7), 4);
    EXPECT_EQ(sv::TextToInteger("x", 7), 7);
    EXPECT_EQ(sv::TextToInteger("", 7), 7);
    // A number too large for the integer is an error here, whereas ClampNumericText limits it to
    // the maximum.
    EXPECT_EQ(sv::test::CaughtError([] { sv::TextToInteger("99999999999", 0); }).number(), 6);
}

TEST(ProcessingHelpers, ShortenPathForDisplay) {
    // Five parts: the third goes first, then the second, then the fourth.
    EXPECT_EQ(sv::ShortenPathForDisplay("aaaa/bbbb/cccc/dddd/eeee", 30), "aaaa/bbbb/cccc/dddd/eeee");
    EXPECT_EQ(sv::ShortenPathForDisplay("aaaa/bbbb/cccccc/dddd/eeee", 25), "aaaa/bbbb/.../dddd/eeee");
    // The result has to be shorter than the limit: replacing only the third part leaves exactly 23
    // characters, so the second goes too.
    EXPECT_EQ(sv::ShortenPathForDisplay("aaaa/bbbb/cccc/dddd/eeee", 23), "aaaa/.../.../dddd/eeee");
    // Still 21 characters, but the first and last parts are kept whatever the limit.
    EXPECT_EQ(sv::ShortenPathForDisplay("aaaa/bbbb/cccc/dddd/eeee", 20), "aaaa/.../.../.../eeee");
    EXPECT_EQ(sv::ShortenPathForDisplay("aaaa/bbbb/cccc/dddd/eeee", 5), "aaaa/.../.../.../eeee");
    EXPECT_EQ(sv::ShortenPathForDisplay("aaaaaaaa/bbbbbbbbb", 5), "aaaaaaaa/bbbbbbbbb");
    EXPECT_EQ(sv::ShortenPathForDisplay("/home/user/scans/2024/", 20), "/home/.../.../2024/");
    // The outer slashes make the first and last parts empty, so all four names may be replaced.
    EXPECT_EQ(sv::ShortenPathForDisplay("/home/user/scans/2024/", 12), "/.../.../.../.../");
}

}  // namespace

/*
 * Checks how CFmtStr splits a text of tag[value] items and how it finds, edits and lays them out
 * again. The tests load a text with SetStr or build one with Append, then read it by tag, by path
 * or item by item, or compare sBuf after an edit. The parsed items and the text in sBuf are
 * separate state: SetStr parses, while a direct write to sBuf leaves the items alone. Repeated
 * lookups share one cursor, so where a second argument of 1 is passed, the order of the calls
 * decides the result.
 */
#include "foundation/CFmtStr.h"

#include "foundation/SvError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sv {
namespace {

// An empty expected value covers both a missing tag and an empty item, because GetString answers
// "" to either.
struct LookupCase {
    std::string text;
    std::string tag;
    std::string expected;
};

// Brackets are matched by depth, so the value of A in A[x[1]y[2]]B[3] is x[1]y[2] and the inner x
// and y are not items of the outer text.
TEST(CFmtStrTest, GetStringTable) {
    const std::vector<LookupCase> cases = {
        {"Node[Doc\\FileName]title[Document file name]isVal[1]", "NODE", "Doc\\FileName"},
        {"Node[Doc\\FileName]title[Document file name]isVal[1]", "title", "Document file name"},
        {"A[x[1]y[2]]B[3]", "A", "x[1]y[2]"},
        {"A[x[1]y[2]]B[3]", "b", "3"},
        {"a[1] b[2]", "b", ""},          // the second tag is " b"
        {"a[1] b[2]", " b", ""},          // the lookup trims its tag, the stored one keeps the blank
        {"a[1", "a", "1"},                // the end of the text closes the value
        {"A[1]xyz", "A", "1"},
        {"A[1]xyz", "xyz", ""},
        {"a[]b[2]", "a", ""},
        {"a[  padded  ]", "a", "padded"},
        {"", "a", ""},
        {"t[a[b]c]", "t", "a[b]c"},
        {"Ä[umlaut]", "ä", "umlaut"},     // case folding beyond ASCII
    };
    for (const auto& c : cases) {
        // A fresh object for each case keeps the cursor and items of one text out of the next.
        CFmtStr f;
        f.SetStr(c.text);
        EXPECT_EQ(f.GetString(c.tag, 0), c.expected) << c.text << " / " << c.tag;
    }
}

// Only top-level items count: A[x[1]y[2]]B[3] holds two. An unclosed item counts, text without a
// bracket does not.
TEST(CFmtStrTest, ParsedItemCounts) {
    const std::vector<std::pair<std::string, int>> cases = {
        {"Node[Doc\\FileName]title[Document file name]isVal[1]", 3},
        {"A[x[1]y[2]]B[3]", 2},
        {"A[1]xyz", 1},
        {"a[1", 1},
        {"", 0},
        {"no brackets at all", 0},
    };
    for (const auto& [text, count] : cases) {
        CFmtStr f;
        f.SetStr(text);
        EXPECT_EQ(f.Count(), count) << text;
    }

    // No item limit: a text of 40,000 items keeps every one, the last included.
    std::string many;
    // 40,000 lies above 32,767, so a signed 16-bit count or index could not pass this.
    for (int i = 1; i <= 40000; ++i) many += "n[" + std::to_string(i) + "]";
    CFmtStr f;
    f.SetStr(many);
    EXPECT_EQ(f.Count(), 40000);
    sv::StringCollection values;
    f.GetCollection(values, "n");
    ASSERT_EQ(values.Count(), 40000);
    EXPECT_EQ(values.Item(40000), "40000");
}

// On an empty text each reader gives its neutral answer (0, "", false or the caller's default) and
// none of them throws.
TEST(CFmtStrTest, EmptyTextMissesEveryLookup) {
    CFmtStr f;
    f.SetStr("");
    EXPECT_EQ(f.Count(), 0);
    EXPECT_FALSE(f.IsPresent("a"));
    EXPECT_FALSE(f.IsPresent(""));
    EXPECT_EQ(f.GetString("a"), "");
    EXPECT_EQ(f.GetLong("a"), 0);
    EXPECT_EQ(f.GetFmtStr("a").Count(), 0);
    EXPECT_EQ(f.GetStringWithPath("a", "def"), "def");
    EXPECT_FALSE(f.IsPresentWithPath("a"));
    // Starts non-empty to show that a miss clears the tag and does not leave the old one standing.
    std::string tagOut = "stale";
    EXPECT_EQ(f.Iterate("", tagOut, 0), "");
    EXPECT_EQ(tagOut, "");
}

// IsPresent can tell an item with an empty value from a missing one, which GetString cannot.
TEST(CFmtStrTest, PresenceOfEmptyValueAndSpacedTag) {
    CFmtStr f;
    f.SetStr("a[]b[2]");
    EXPECT_TRUE(f.IsPresent("A"));
    EXPECT_FALSE(f.IsPresent("c"));
    f.SetStr("a[1] b[2]");
    EXPECT_FALSE(f.IsPresent("b"));
    // IsPresent takes the asked tag as it is, blank included, whereas GetString trims it and so
    // misses the same item.
    EXPECT_TRUE(f.IsPresent(" b"));
}

// A second argument of 0 starts again at the first match and 1 goes on to the next. Past the last
// match the answer is "", until a 0 starts over.
TEST(CFmtStrTest, RepeatedTagsContinueWithCursor) {
    CFmtStr f;
    f.SetStr("f[1]F[2]f[3]");
    EXPECT_EQ(f.GetString("f", 0), "1");
    EXPECT_EQ(f.GetString("f", 1), "2");
    EXPECT_EQ(f.GetString("f", 1), "3");
    EXPECT_EQ(f.GetString("f", 1), "");
    EXPECT_EQ(f.GetString("f", 0), "1");

    std::string tagOut;
    // An empty tag matches any item, and tagOut receives the tag as spelled in the text.
    EXPECT_EQ(f.Iterate("", tagOut, 0), "1");
    EXPECT_EQ(tagOut, "f");
    EXPECT_EQ(f.Iterate("", tagOut, 1), "2");
    EXPECT_EQ(tagOut, "F");
    f.Iterate("", tagOut, 1);
    EXPECT_EQ(f.Iterate("", tagOut, 1), "");
    EXPECT_EQ(tagOut, "");

    // The cursor counts matches of whatever tag is asked next, from the first item.
    f.SetStr("a[1]b[2]a[3]b[4]");
    EXPECT_EQ(f.GetString("a", 0), "1");
    // The lookup of a used up one match, so this asks for the second b, which is 4. The next call
    // then asks for a third a and finds none.
    EXPECT_EQ(f.GetString("b", 1), "4");
    EXPECT_EQ(f.GetString("a", 1), "");
    EXPECT_EQ(f.GetString("b", 0), "2");
    EXPECT_EQ(f.GetString("b", 1), "4");
}

TEST(CFmtStrTest, TrimAndNumbers) {
    CFmtStr f;
    f.SetStr("a[ x ]n[12]s[x]h[2.5]k[3.5]neg[-7]big[3000000000]");
    EXPECT_EQ(f.GetString("a"), "x");
    // The flag acts when a value is read, not when the text is parsed: the same items now give " x
    // " without another SetStr.
    f.bNoTrim = true;
    EXPECT_EQ(f.GetString("a"), " x ");
    EXPECT_EQ(f.GetLong("n"), 12);
    EXPECT_EQ(f.GetLong("s"), 0);
    EXPECT_EQ(f.GetLong("h"), 2);  // halves go to the even neighbour
    EXPECT_EQ(f.GetLong("k"), 4);
    EXPECT_EQ(f.GetLong("neg"), -7);
    EXPECT_EQ(f.GetLong("missing"), 0);

    // Only number texts convert; words a float parser would take are not numbers.
    const std::vector<std::pair<std::string, std::int32_t>> numbers = {
        {"nan", 0}, {"inf", 0}, {"-inf", 0}, {"infinity", 0}, {"1e3", 1000}, {".5", 0},
        {"1.5", 2}, {"-2.5", -2}, {" 8 ", 8}, {"+3", 3}, {"--3", 0}, {"3x", 0}, {"", 0},
    };
    for (const auto& [text, expected] : numbers) {
        CFmtStr g;
        g.Append("v", text, true);
        EXPECT_EQ(g.GetLong("v"), expected) << text;
    }
    // A text that is no number reads as 0, but a number beyond 2,147,483,647 must raise an error,
    // so that a caller never gets a wrapped value.
    try {
        f.GetLong("big");
        FAIL() << "no overflow raised";
    } catch (const SvError& e) {
        EXPECT_EQ(e.number(), 6);
        EXPECT_EQ(e.description(), "Overflow");
    }
}

// A path is cut at each bar, and its parts are trimmed and matched without regard to case. A|y
// reads A as x[1]y[2] and then finds y in that. A miss at any step, or a path with no names, gives
// the default.
TEST(CFmtStrTest, NestedPaths) {
    CFmtStr f;
    f.SetStr("A[x[1]y[2]]B[3]");
    EXPECT_EQ(f.GetStringWithPath("A|y", "def"), "2");
    EXPECT_EQ(f.GetStringWithPath(" a | Y ", "def"), "2");
    EXPECT_EQ(f.GetStringWithPath("A|z", "def"), "def");
    EXPECT_EQ(f.GetStringWithPath("C|x", "def"), "def");
    EXPECT_EQ(f.GetStringWithPath("||", "def"), "def");
    EXPECT_TRUE(f.IsPresentWithPath("A|x"));
    EXPECT_FALSE(f.IsPresentWithPath("A|z"));
    EXPECT_FALSE(f.IsPresentWithPath(""));

    CFmtStr inner = f.GetFmtStr("A");
    EXPECT_EQ(inner.Count(), 2);
    EXPECT_EQ(inner.GetString("x"), "1");
    EXPECT_EQ(f.GetFmtStr("missing").Count(), 0);
}

// Conversion turns square brackets in the value into round ones, so that the value cannot open
// nested items. A value ends at its first NUL, and an empty tag adds the bare text without
// brackets.
TEST(CFmtStrTest, AppendConvertsUnlessAskedNotTo) {
    struct Case {
        std::string tag;
        std::string val;
        bool noConv;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"t", "a[b]", false, "t[a(b)]"},
        {"t", "a[b]", true, "t[a[b]]"},
        {" t ", "  v  ", false, "t[v]"},
        {"t", std::string("ab\0cd", 5), false, "t[ab]"},
        {"", "loose", false, "loose"},
    };
    for (const auto& c : cases) {
        CFmtStr f;
        f.Append(c.tag, c.val, c.noConv);
        EXPECT_EQ(f.sBuf, c.expected) << c.tag << "/" << c.val;
    }
    CFmtStr f;
    f.SetStr("a[1]");
    f.Append("b", "2");
    EXPECT_EQ(f.sBuf, "a[1]b[2]");
    EXPECT_EQ(f.GetString("b"), "2");
}

// ReplaceS changes the value of every matching item and appends a new item only when there is
// none.
TEST(CFmtStrTest, ReplaceKeepsPlacesAndSpellings) {
    CFmtStr f;
    f.SetStr("Node[a]title[b]TITLE[c]");
    f.ReplaceS("title", "New");
    EXPECT_EQ(f.sBuf, "Node[a]title[New]TITLE[New]");

    f.SetStr("Node[a]");
    f.ReplaceS("title", "New");
    EXPECT_EQ(f.sBuf, "Node[a]title[New]");
    EXPECT_EQ(f.GetString("title"), "New");

    f.SetStr("junk a[1]b[2]tail");
    // The last argument keeps the brackets of the value. The words "junk a" survive because
    // together they are the tag of the first item.
    f.ReplaceS("b", "[x]", true);
    EXPECT_EQ(f.sBuf, "junk a[1]b[[x]]");  // tags lose their outer blanks only; text after the items goes
}

// The text is rebuilt from the items that are left, so the loose "tail" disappears along with both
// titles.
TEST(CFmtStrTest, DeleteRemovesEveryItemOfTheTag) {
    CFmtStr f;
    f.SetStr("title[a]Node[x]Title[b]tail");
    f.Delete("TITLE");
    EXPECT_EQ(f.sBuf, "Node[x]");
    EXPECT_FALSE(f.IsPresent("title"));
}

// The command text is itself a list of items, run from left to right. Adding does not replace:
// isVal[1] stays and isVal[0] follows it.
TEST(CFmtStrTest, ModifyAppliesCommandsUntilAnEmptyValue) {
    CFmtStr f;
    f.SetStr("Node[x]title[Old]isVal[1]");
    f.Modify("del[title]add[title[New file]isVal[0]]");
    EXPECT_EQ(f.sBuf, "Node[x]isVal[1]title[New file]isVal[0]");

    f.SetStr("a[1]b[2]");
    // The empty del ends the run, so del[b] is not reached and b stays.
    f.Modify("del[a]del[]del[b]");
    EXPECT_EQ(f.sBuf, "b[2]");

    f.SetStr("a[1]");
    // An unknown command is skipped without ending the run, and command names ignore case.
    f.Modify("other[a]ADD[c[3]]");
    EXPECT_EQ(f.sBuf, "a[1]c[3]");
}

// The collection is emptied before it is filled, and the result is the tag of the last item taken,
// in its own spelling.
TEST(CFmtStrTest, GetCollectionByTagAndOfAllItems) {
    CFmtStr f;
    f.SetStr("f[1]g[2]F[3]");
    StringCollection c;
    c.Add("stale");
    EXPECT_EQ(f.GetCollection(c, "f"), "F");
    ASSERT_EQ(c.Count(), 2);
    EXPECT_EQ(c.Item(1), "1");
    EXPECT_EQ(c.Item(2), "3");

    f.SetStr("a[1]b[2]");
    // An empty tag collects all items, each under its tag as a key that ignores case.
    EXPECT_EQ(f.GetCollection(c, ""), "b");
    ASSERT_EQ(c.Count(), 2);
    EXPECT_EQ(c.ItemByKey("B"), "2");

    // A repeated tag collides with the key of the earlier item.
    f.SetStr("a[1]b[2]A[3]");
    try {
        f.GetCollection(c, "");
        FAIL() << "duplicate key accepted";
    } catch (const SvError& e) {
        EXPECT_EQ(e.number(), 457);
    }
    // The items added before the collision remain, so after this error the caller holds a partly
    // filled collection.
    EXPECT_EQ(c.Count(), 2);

    f.SetStr("");
    EXPECT_EQ(f.GetCollection(c, "x"), "");
    EXPECT_EQ(c.Count(), 0);
}

TEST(CFmtStrTest, FormatLaysOutLeavesThenNestedItems) {
    CFmtStr f;
    f.SetStr("a[1]b[2]c[x[1]y[2]]d[4]");
    // The first argument is the line width: a[1]b[2] fills 8 characters, so d[4] wraps. The nested
    // c comes last although it stands before d. With width 0 the leaves do not wrap.
    EXPECT_EQ(f.FormatS(8, 0), "a[1]b[2]\r\nd[4]\r\nc[x[1]y[2]]");
    EXPECT_EQ(f.FormatS(0, 0), "a[1]b[2]d[4]\r\nc[x[1]y[2]]");
    // The second argument indents the lines after the first, and y is set under x, three columns
    // in.
    EXPECT_EQ(f.FormatS(6, 1), "a[1]\r\n b[2]\r\n d[4]\r\n c[x[1]\r\n   y[2]]");

    f.SetStr("long[value]");
    EXPECT_EQ(f.FormatS(4, 0), "\r\nlong[value]");  // a first leaf wider than the line starts after an empty one
}

TEST(CFmtStrTest, OtherBracketPairAndOddText) {
    CFmtStr f;
    // Set before SetStr, since the text is split with the pair in force at that time.
    f.sBracket = "<>";
    f.SetStr("a<1>b<x<2>>");
    EXPECT_EQ(f.GetString("a"), "1");
    EXPECT_EQ(f.GetString("b"), "x<2>");
    f.Append("c", "[v]");
    // Square brackets in a value are converted even when another pair delimits the items.
    EXPECT_EQ(f.sBuf, "a<1>b<x<2>>c<(v)>");

    CFmtStr g;
    g.SetStr("]]][[[");
    // No result is checked: unbalanced brackets just must not throw or hang.
    g.GetString("x");
    g.SetStr("a[1]]b[2]");
    // A surplus closing bracket becomes part of the next tag.
    EXPECT_EQ(g.GetString("]b"), "2");

    g.SetStr("a[1]");
    g.sBuf = "z[9]";  // direct assignment does not re-parse
    EXPECT_EQ(g.GetString("a"), "1");
    g.Init();
    EXPECT_EQ(g.Count(), 0);
    EXPECT_EQ(g.GetString("a"), "");
}

}  // namespace
}  // namespace sv

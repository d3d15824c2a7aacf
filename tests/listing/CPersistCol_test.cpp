/*
 * Checks how a text of unknown form is recognised and split into items. GetFormat picks XML,
 * brackets or a delimiter; ReadToXml turns a delimited text into a document with one element per
 * item, and ReadCollection appends the bare item texts to a list. SplitSpecList is a simpler split
 * that looks for no names.
 */
#include "listing/CPersistCol.h"

#include "foundation/SvError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using sv::CPersistCol;
using Strings = std::vector<std::string>;

namespace {

// "name=text" for each child of the root, in order; "<none>" when no document came back.
Strings Elements(const sv::XmlDoc& doc) {
    if (!doc) return {"<none>"};
    Strings out;
    for (pugi::xml_node child : doc->document_element().children()) {
        out.push_back(std::string(child.name()) + "=" + child.text().get());
    }
    return out;
}

// An item without a name becomes "i" and its position, a named one "j" and its name with blanks as
// underscores. Named items count too, so "a;x=1;b" ends with i3, while the empty part in "a;;b;"
// takes no number.
TEST(CPersistCol, DetectedListsBecomeItemElements) {
    struct Case {
        std::string text;
        Strings elements;
    } cases[] = {
        {"a;b;c", {"i1=a", "i2=b", "i3=c"}},
        {"a;;b;", {"i1=a", "i2=b"}},
        {"x=1;y=2", {"jx=1", "jy=2"}},
        {"a;x=1;b", {"i1=a", "jx=1", "i3=b"}},
        {"=5;b", {"i1==5", "i2=b"}},
        {"first name=Ann;b", {"jfirst_name=Ann", "i2=b"}},
        {"a=1\r\nb=2", {"ja=1", "jb=2"}},
        {"1,2;3", {"i1=1,2", "i2=3"}},
        {"1,2,3", {"i1=1", "i2=2", "i3=3"}},
        {"1\t2", {"i1=1", "i2=2"}},
        {"a", {"i1=a"}},
        {"k=v", {"jk=v"}},
        {"k=;b", {"i2=b"}},  // a name without value adds nothing but takes its number
        {"", {}},
        {"[1-3]", {"<none>"}},
        {"(a)", {"<none>"}},
        {"{x}", {"<none>"}},
        {"[a]]", {"i1=[a]]"}},
    };
    const CPersistCol col;
    for (const auto& c : cases) EXPECT_EQ(Elements(col.ReadToXml(c.text)), c.elements) << c.text;
}

TEST(CPersistCol, CollectionsTakeTheItemTextsAndAppend) {
    const CPersistCol col;
    Strings items = {"old"};
    EXPECT_FALSE(col.ReadCollection("x=1;y=2", items));
    // Names are dropped, and what the list held before stays in front.
    EXPECT_EQ(items, Strings({"old", "1", "2"}));

    Strings fromXml;
    col.ReadCollection("<r><a>one</a><b>two</b></r>", fromXml);
    EXPECT_EQ(fromXml, Strings({"one", "two"}));

    Strings none;
    // A text in brackets adds nothing, and neither does an empty one.
    col.ReadCollection("[1-3]", none);
    col.ReadCollection("", none);
    EXPECT_TRUE(none.empty());
}

TEST(CPersistCol, FormatDetectionOrder) {
    const CPersistCol col;
    int format = 0, indexed = 0;
    std::string delim;
    col.GetFormat("<r/>", format, delim, indexed);
    EXPECT_EQ(format, CPersistCol::kXml);
    EXPECT_EQ(indexed, 3);
    col.GetFormat("a\r\n[b]", format, delim, indexed);  // lines before brackets
    EXPECT_EQ(format, CPersistCol::kDelimited);
    EXPECT_EQ(delim, "\r\n");
    col.GetFormat("a\t[b]", format, delim, indexed);
    EXPECT_EQ(format, CPersistCol::kBrackets);
    col.GetFormat("a=1;b;c", format, delim, indexed);  // one "=" against two ";"
    EXPECT_EQ(indexed, 2);
    // A third ";" against the same single "=" tips the result from 2 to 1.
    col.GetFormat("a=1;b;c;d", format, delim, indexed);
    EXPECT_EQ(indexed, 1);
    col.GetFormat("a<b", format, delim, indexed);  // not XML: one item
    EXPECT_EQ(format, CPersistCol::kDelimited);
    EXPECT_EQ(delim, "");
    // Overlapping finds count: "aa" starts at positions 0 and 1 of "aaa".
    EXPECT_EQ(CPersistCol::CountSubstring("aaa", "aa"), 2);
}

TEST(CPersistCol, InvalidNamedElementRaises) {
    // The slash would end up in the element's name, where XML does not allow it.
    EXPECT_THROW(CPersistCol().ReadToXml("a/b=1;c=2"), sv::SvError);
}

TEST(CPersistCol, SpecListsNumberEveryItem) {
    // Empty parts are dropped, blanks are kept, and "x=1" stays one item.
    EXPECT_EQ(sv::SplitSpecList("*.tif;;x=1; b "), Strings({"*.tif", "x=1", " b "}));
}

}  // namespace

#include "reports/FieldList.h"

#include "ReportsFixture.h"

#include <gtest/gtest.h>

namespace sv::test {
namespace {

TEST_F(ReportsTest, FieldListsKeepOnlyKnownFieldsOfOfferedGroups) {
    const MacroList pages = FieldGroups(table, {"dip", "dpg"});
    const MacroList session = FieldGroups(table, {"ses", "fil", "inp", "bcp"});
    struct Case {
        const char* text;
        const MacroList* groups;
        const char* written;
    } cases[] = {
        {"dip#path dpg#dpage", &pages, " dip#path dpg#dpage"},
        {"  dip#path   dip#path ", &pages, " dip#path dip#path"},  // twice stays twice
        {"bcp#val dip#fid DIP#path dip dip#page#x", &pages, ""},   // not offered, not a member, case, shape
        {"dip##page", &pages, " dip#page"},                        // empty parts dropped
        {"fil#path inp#page bcp#val ses#sesid", &session, " fil#path inp#page bcp#val ses#sesid"},
        {"", &session, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WriteFieldList(ParseFieldList(c.text, *c.groups), *c.groups), c.written) << c.text;
    }
    const std::vector<FieldItem> items = ParseFieldList("dpg#dpage ses#sesid", pages);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].itemData, 101);
    EXPECT_EQ(items[0].text, "Document Page page number");
    EXPECT_EQ(ParseFieldList("ses#sesid", session)[0].text, "Session id");
    EXPECT_EQ(GroupFields(pages, 1).size(), table.Find("dpg")->macros.size());
    EXPECT_TRUE(GroupFields(pages, 2).empty());
}

}  // namespace
}  // namespace sv::test

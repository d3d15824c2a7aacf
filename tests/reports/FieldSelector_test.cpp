#include "reports/FieldSelector.h"

#include "ReportsFixture.h"

#include <gtest/gtest.h>

namespace sv::test {
namespace {

std::vector<std::string> Texts(const std::vector<FieldItem>& items) {
    std::vector<std::string> texts;
    for (const FieldItem& item : items) texts.push_back(item.text);
    return texts;
}

using Strings = std::vector<std::string>;

using FieldSelectorTest = ReportsTest;

TEST_F(FieldSelectorTest, AddsDeletesAndMovesFieldsInColumnOrder) {
    FieldSelector selector;
    selector.Init(FieldGroups(table, {"dip", "dpg"}), "dip#path dip#fid bcp#val dpg#dpage");
    EXPECT_EQ(selector.GroupTexts(), (Strings{table.Find("dip")->PopUp, table.Find("dpg")->PopUp}));
    EXPECT_EQ(selector.Group(), 0);
    ASSERT_EQ(Texts(selector.Selected()), (Strings{"Input Page full path", "Document Page page number"}));
    EXPECT_EQ(selector.Result(), " dip#path dpg#dpage") << "unknown and unoffered pieces drop out";

    // A chosen field is never offered; deleting it offers it again.
    const Strings available = Texts(selector.Available());
    EXPECT_EQ(std::count(available.begin(), available.end(), "Input Page full path"), 0);
    EXPECT_EQ(available.size() + 1, GroupFields(selector.Groups(), 0).size());

    // Add without a chosen selection appends, in the Available list's order.
    const std::string first = available[0];
    const std::string second = available[1];
    EXPECT_EQ(selector.Add({1, 0}, {}), (std::vector<int>{2, 3}));
    EXPECT_EQ(Texts(selector.Selected()),
              (Strings{"Input Page full path", "Document Page page number", first, second}));
    // Add with a selection inserts before its first item.
    const std::string third = selector.Available()[0].text;
    EXPECT_EQ(selector.Add({0}, {3, 1}), (std::vector<int>{1}));
    EXPECT_EQ(Texts(selector.Selected())[1], third);

    // Up and Down move a selected block past its neighbour; the edge item stays.
    selector.Delete({1, 2, 3});
    ASSERT_EQ(Texts(selector.Selected()), (Strings{"Input Page full path", second}));
    EXPECT_EQ(selector.Move({1}, false), (std::vector<int>{0}));
    EXPECT_EQ(Texts(selector.Selected()), (Strings{second, "Input Page full path"}));
    EXPECT_EQ(selector.Move({0}, false), (std::vector<int>{0}));
    EXPECT_EQ(selector.Move({0, 1}, true), (std::vector<int>{0, 1}));
    EXPECT_EQ(Texts(selector.Selected()), (Strings{second, "Input Page full path"}));

    selector.SetGroup(1);
    EXPECT_EQ(selector.Available().size(), GroupFields(selector.Groups(), 1).size());
    selector.SetGroup(7);
    EXPECT_EQ(selector.Group(), 1);

    selector.Delete({0, 1, 9});
    EXPECT_EQ(selector.Result(), "");
}

}  // namespace
}  // namespace sv::test

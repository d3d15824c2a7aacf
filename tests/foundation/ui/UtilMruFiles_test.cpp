/*
 * Checks the list of recently used files, from the plain list through its stored form to the menu
 * that shows it. MruList keeps entries numbered from 1 with the newest first; Save and Load carry
 * them through the settings store, and RefreshMruMenu copies them into items that AttachMruMenu
 * placed in the menu beforehand. Attaching therefore comes before any refresh.
 */
#include "foundation/MruList.h"
#include "foundation/ui/UtilMruFiles.h"

#include "foundation/MessageBox.h"
#include "foundation/UtilRegSettings.h"

#include "tests/support/MessageBoxCapture.h"
#include "tests/support/TempDir.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace sv {
namespace {

// Drops only the empty slots at the end, so a gap between entries would still show up in a
// comparison.
std::vector<std::string> Entries(const MruList& list) {
    std::vector<std::string> out;
    for (int i = 1; i <= MruList::Slots(); ++i) out.push_back(list.Entry(i));
    while (!out.empty() && out.back().empty()) out.pop_back();
    return out;
}

// Adds from the highest number down because each Add goes to the front: ListOf(3) adds 3, 2, 1 and
// so holds file 1 in entry 1 and file 3 in entry 3.
MruList ListOf(int count) {
    MruList list;
    for (int i = count; i >= 1; --i) list.Add("/p/" + std::to_string(i) + ".svp", 0);
    return list;
}

TEST(MruListTest, AddMovesToFrontAndDropsTheOldest) {
    MruList list = ListOf(10);
    EXPECT_EQ(list.Entry(1), "/p/1.svp");
    EXPECT_EQ(list.Entry(10), "/p/10.svp");
    // The list is full with ten entries, so each moves down one place: file 9 goes from entry 9 to
    // 10 and file 10 falls out.
    EXPECT_TRUE(list.Add("/p/11.svp", 0));
    EXPECT_EQ(list.Entry(1), "/p/11.svp");
    EXPECT_EQ(list.Entry(10), "/p/9.svp");

    MruList moved = ListOf(6);
    EXPECT_TRUE(moved.Add("/p/4.svp", 0));
    EXPECT_EQ(Entries(moved),
              (std::vector<std::string>{"/p/4.svp", "/p/1.svp", "/p/2.svp", "/p/3.svp", "/p/5.svp", "/p/6.svp"}));

    // The result false tells that the list did not change; the entry keeps its first spelling.
    EXPECT_FALSE(moved.Add("/P/4.SVP", 0));  // the first entry again, in other letter case
    EXPECT_EQ(moved.Entry(1), "/p/4.svp");

    EXPECT_TRUE(moved.Add("/p/4.svp", 3));  // with a page it is another entry
    EXPECT_EQ(moved.Entry(1), "/p/4.svp::3");
    EXPECT_EQ(moved.DisplayName(1), "4.svp::3");
}

// Removes the last entry, the first one under another letter case, one that is not there, and the
// only one.
TEST(MruListTest, RemoveClosesTheGap) {
    MruList list = ListOf(3);
    EXPECT_TRUE(list.Remove("/p/3.svp", 0));
    EXPECT_EQ(Entries(list), (std::vector<std::string>{"/p/1.svp", "/p/2.svp"}));
    list = ListOf(3);
    EXPECT_TRUE(list.Remove("/P/1.svp", 0));
    EXPECT_EQ(Entries(list), (std::vector<std::string>{"/p/2.svp", "/p/3.svp"}));
    EXPECT_FALSE(list.Remove("/p/9.svp", 0));
    list = ListOf(1);
    EXPECT_TRUE(list.Remove("/p/1.svp", 0));
    EXPECT_FALSE(list.HasEntries());
}

// A path of up to 30 characters is shown whole, one of 31 only by its file name. An ampersand in a
// name is doubled, since a single one would mark a shortcut key in the menu.
TEST(MruListTest, CaptionsShowShortPathsInFull) {
    const std::string path30 = "/aaaaaaaaaa/bbbbbbbbbb/ccc.svp";
    const std::string path31 = "/aaaaaaaaaa/bbbbbbbbbb/cccc.svp";
    ASSERT_EQ(path30.size(), 30u);
    EXPECT_EQ(MruList::Caption(1, path30), "&1  " + path30);
    EXPECT_EQ(MruList::Caption(10, path31), "&10  cccc.svp");
    EXPECT_EQ(MruList::Caption(2, "/p/R&D.svp"), "&2  /p/R&&D.svp");
    EXPECT_EQ(GetFileNameOnly("/a/b/c.svp"), "c.svp");
    EXPECT_EQ(GetFileNameOnly("c.svp"), "c.svp");
    EXPECT_EQ(GetFileNameOnly("a\\b.svp"), "b.svp");
}

TEST(MruListTest, StoredAsNumberedValues) {
    MruList list = ListOf(2);
    list.Save("MruStore");
    EXPECT_EQ(GetRegSetting("MruStore", kMruSection, "MRU 1", "<missing>"), "/p/1.svp");
    EXPECT_EQ(GetRegSetting("MruStore", kMruSection, "MRU 2", "<missing>"), "/p/2.svp");
    // Unused slots are written as empty text, not left out.
    EXPECT_EQ(GetRegSetting("MruStore", kMruSection, "MRU 10", "<missing>"), "");
    MruList loaded;
    loaded.Load("MruStore");
    EXPECT_EQ(Entries(loaded), Entries(list));

    // Without "MRU 1" the list is empty, whatever the other values hold.
    SaveRegSetting("MruGap", kMruSection, "MRU 2", "/p/x.svp");
    // The list still holds two entries from the load before, so this also shows that Load drops
    // the old ones.
    loaded.Load("MruGap");
    EXPECT_FALSE(loaded.HasEntries());
}

class MruMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The exit action has to exist first, as the file items are placed in front of it.
        exitAction_ = menu_.addAction("E&xit");
        AttachMruMenu(&menu_, exitAction_);
    }

    QAction* Item(const QString& name) { return menu_.findChild<QAction*>(name); }
    std::vector<bool> Visible() {
        std::vector<bool> v;
        for (int i = 1; i <= kMruMenuItems; ++i) v.push_back(Item(QString("mnuFileMruFileItem%1").arg(i))->isVisible());
        return v;
    }

    QMenu menu_;
    QAction* exitAction_ = nullptr;
};

TEST_F(MruMenuTest, ItemsFollowTheListAndStayAboveExit) {
    // The file items plus the separator and the exit action: 10 + 2 = 12.
    ASSERT_EQ(menu_.actions().size(), kMruMenuItems + 2);
    EXPECT_EQ(menu_.actions().back(), exitAction_);
    AttachMruMenu(&menu_, exitAction_);
    EXPECT_EQ(menu_.actions().size(), kMruMenuItems + 2) << "attached once";
    EXPECT_FALSE(Item("mnuFileSeparatorMru")->isVisible());

    MruList list;
    list.Add("/p/a.svp", 0);
    list.Add("/p/b.svp", 2);
    RefreshMruMenu(&menu_, list);
    EXPECT_EQ(Item("mnuFileMruFileItem1")->text(), "&1  /p/b.svp::2");
    EXPECT_EQ(Item("mnuFileMruFileItem2")->text(), "&2  /p/a.svp");
    // The item carries the number of its list entry, counted from 1.
    EXPECT_EQ(Item("mnuFileMruFileItem2")->data().toInt(), 2);
    EXPECT_EQ(Visible(), (std::vector<bool>{true, true, false, false, false, false, false, false, false, false}));
    EXPECT_TRUE(Item("mnuFileSeparatorMru")->isVisible());

    list.Clear();
    RefreshMruMenu(&menu_, list);
    EXPECT_EQ(Visible(), std::vector<bool>(10, false));
    EXPECT_FALSE(Item("mnuFileSeparatorMru")->isVisible());
}

}  // namespace
}  // namespace sv

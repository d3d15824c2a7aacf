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

std::vector<std::string> Entries(const MruList& list) {
    std::vector<std::string> out;
    for (int i = 1; i <= MruList::Slots(); ++i) out.push_back(list.Entry(i));
    while (!out.empty() && out.back().empty()) out.pop_back();
    return out;
}

MruList ListOf(int count) {
    MruList list;
    for (int i = count; i >= 1; --i) list.Add("/p/" + std::to_string(i) + ".svp", 0);
    return list;
}

TEST(MruListTest, AddMovesToFrontAndDropsTheOldest) {
    MruList list = ListOf(10);
    EXPECT_EQ(list.Entry(1), "/p/1.svp");
    EXPECT_EQ(list.Entry(10), "/p/10.svp");
    EXPECT_TRUE(list.Add("/p/11.svp", 0));
    EXPECT_EQ(list.Entry(1), "/p/11.svp");
    EXPECT_EQ(list.Entry(10), "/p/9.svp");

    MruList moved = ListOf(6);
    EXPECT_TRUE(moved.Add("/p/4.svp", 0));
    EXPECT_EQ(Entries(moved),
              (std::vector<std::string>{"/p/4.svp", "/p/1.svp", "/p/2.svp", "/p/3.svp", "/p/5.svp", "/p/6.svp"}));

    EXPECT_FALSE(moved.Add("/P/4.SVP", 0));  // the first entry again, in other letter case
    EXPECT_EQ(moved.Entry(1), "/p/4.svp");

    EXPECT_TRUE(moved.Add("/p/4.svp", 3));  // with a page it is another entry
    EXPECT_EQ(moved.Entry(1), "/p/4.svp::3");
    EXPECT_EQ(moved.DisplayName(1), "4.svp::3");
}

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
    EXPECT_EQ(GetRegSetting("MruStore", kMruSection, "MRU 10", "<missing>"), "");
    MruList loaded;
    loaded.Load("MruStore");
    EXPECT_EQ(Entries(loaded), Entries(list));

    // Without "MRU 1" the list is empty, whatever the other values hold.
    SaveRegSetting("MruGap", kMruSection, "MRU 2", "/p/x.svp");
    loaded.Load("MruGap");
    EXPECT_FALSE(loaded.HasEntries());
}

class MruMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        gRegAppName() = "MruMenuApp" + std::to_string(++counter_);
        gMruList().Clear();
        exitAction_ = menu_.addAction("E&xit");
        AttachMruMenu(&menu_, exitAction_);
    }
    void TearDown() override {
        gRegAppName() = kRegProductName;
    }

    QAction* Item(const QString& name) { return menu_.findChild<QAction*>(name); }
    std::vector<bool> Visible() {
        std::vector<bool> v;
        for (int i = 1; i <= kMruMenuItems; ++i) v.push_back(Item(QString("mnuFileMruFileItem%1").arg(i))->isVisible());
        return v;
    }
    std::string MakeFile(const std::string& name) {
        const std::string path = dir_.path() + "/" + name;
        std::ofstream(path) << "x";
        return path;
    }

    static inline int counter_ = 0;
    QMenu menu_;
    QAction* exitAction_ = nullptr;
    test::TempDir dir_;
    test::MessageBoxCapture boxes_;
};

TEST_F(MruMenuTest, ItemsFollowTheListAndStayAboveExit) {
    ASSERT_EQ(menu_.actions().size(), kMruMenuItems + 2);
    EXPECT_EQ(menu_.actions().back(), exitAction_);
    EXPECT_FALSE(Item("mnuFileSeparatorMru")->isVisible());

    AddMruFile(&menu_, "/p/a.svp", 0);
    AddMruFile(&menu_, "/p/b.svp", 2);
    EXPECT_EQ(Item("mnuFileMruFileItem1")->text(), "&1  /p/b.svp::2");
    EXPECT_EQ(Item("mnuFileMruFileItem2")->text(), "&2  /p/a.svp");
    EXPECT_EQ(Item("mnuFileMruFileItem2")->data().toInt(), 2);
    EXPECT_EQ(Visible(), (std::vector<bool>{true, true, false, false, false, false, false, false, false, false}));
    EXPECT_TRUE(Item("mnuFileSeparatorMru")->isVisible());
    EXPECT_EQ(GetRegSetting(gRegAppName(), kMruSection, "MRU 1", ""), "/p/b.svp::2");

    RemoveMruFile(&menu_, "/p/b.svp", 2);
    RemoveMruFile(&menu_, "/p/a.svp", 0);
    EXPECT_EQ(Visible(), std::vector<bool>(10, false));
    EXPECT_FALSE(Item("mnuFileSeparatorMru")->isVisible());
    EXPECT_EQ(GetRegSetting(gRegAppName(), kMruSection, "MRU 1", "<missing>"), "");
}

TEST_F(MruMenuTest, LoadShowsTheStoredList) {
    SaveRegSetting(gRegAppName(), kMruSection, "MRU 1", "/p/one.svp");
    SaveRegSetting(gRegAppName(), kMruSection, "MRU 2", "/p/two.svp");
    SyncMruMenu(&menu_, "Get");
    EXPECT_EQ(GetMruFile(&menu_, 2, false), "/p/two.svp");
    EXPECT_EQ(Visible()[1], true);
    EXPECT_EQ(Visible()[2], false);

    gMruList().Add("/p/three.svp", 0);
    SyncMruMenu(&menu_, "save");  // not "Save": loads again, dropping the unsaved entry
    EXPECT_EQ(GetMruFile(&menu_, 1, false), "/p/one.svp");
    gMruList().Add("/p/three.svp", 0);
    SyncMruMenu(&menu_, "Save");
    EXPECT_EQ(GetRegSetting(gRegAppName(), kMruSection, "MRU 3", ""), "/p/two.svp");
}

TEST_F(MruMenuTest, ChoosingAMissingProjectReportsAndDropsIt) {
    const std::string kept = MakeFile("kept.svp");
    const std::string gone = dir_.path() + "/gone.svp";
    AddMruFile(&menu_, kept, 0);
    AddMruFile(&menu_, gone, 4);

    EXPECT_EQ(GetMruFile(&menu_, 2, true), kept);
    EXPECT_TRUE(boxes_.Requests().empty());

    EXPECT_EQ(GetMruFile(&menu_, 1, true), "");
    ASSERT_EQ(boxes_.Requests().size(), 1u);
    EXPECT_EQ(boxes_.Requests()[0].text, "File '" + gone + "' does not exist or cannot be found.");
    EXPECT_EQ(boxes_.Requests()[0].icon, MsgIcon::Critical);
    EXPECT_EQ(boxes_.Requests()[0].title, kAppTitle);
    EXPECT_EQ(GetMruFile(&menu_, 1, false), kept);

    SyncMruMenu(&menu_, "Get");  // the next load no longer has it
    EXPECT_EQ(GetMruFile(&menu_, 1, false), kept);
    EXPECT_EQ(GetMruFile(&menu_, 2, false), "");

    // A folder is not a project file.
    AddMruFile(&menu_, dir_.path(), 0);
    EXPECT_EQ(GetMruFile(&menu_, 1, true), "");
    EXPECT_EQ(GetMruFile(&menu_, 5, true), "");  // an empty slot reports nothing
    EXPECT_EQ(boxes_.Requests().size(), 2u);
}

}  // namespace
}  // namespace sv

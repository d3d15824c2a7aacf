// The Imaging Scripts panel's view: the lists and buttons as the model keeps them, the marks the
// user makes reaching the model, and the Script Wizard's question and result.
#include "panels/ui/ScriptsPanelView.h"

#include "panels/oucScripts.h"
#include "tests/panels/ui/ViewTestSupport.h"
#include "tests/support/MessageBoxCapture.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TempDir.h"

#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace sv {
namespace {

// Works on script files in a temporary folder: the names found there fill the list lstA, and the
// chosen ones stand in lstS. Tests mark rows, press the buttons and compare both lists with the
// model's setting, a single text with the names in order, separated by spaces. The wizard is a
// callback that counts its runs and returns a prepared proposal, and message boxes are captured
// and answered by the test.
std::vector<std::string> Shown(const QListWidget* list) {
    std::vector<std::string> names;
    for (int row = 0; row < list->count(); ++row) names.push_back(list->item(row)->text().toStdString());
    return names;
}

class ScriptsPanelViewTest : public ::testing::Test {
protected:
    ScriptsPanelViewTest() {
        // The files are written before the model is made, so they are in place whenever it reads
        // the folder.
        for (const char* name : {"a.cbs", "b.cbs", "c.cbs"}) dir_.Write(std::string("Scripts/") + name, "x");
        model_ = std::make_unique<oucScripts>(scripts_, blank_);
        PanelViewServices services;
        // The proposal is read when the callback runs, so a test can change it between two
        // presses.
        services.findScripts = [this] {
            ++runs_;
            return proposal_;
        };
        view_ = std::make_unique<ScriptsPanelView>(*model_, services);
        view_->resize(600, 520);
        view_->show();
    }
    template <class W>
    W* Find(const char* name) {
        return test::FindIn<W>(*view_, name);
    }
    void Mark(const char* list, std::initializer_list<int> rows) {
        auto* widget = Find<QListWidget>(list);
        // Drops earlier marks, which would otherwise be added to the new ones. The rows must
        // exist, as item() returns null for any other.
        widget->clearSelection();
        for (int row : rows) widget->item(row)->setSelected(true);
    }
    void Press(const char* button) { Find<QToolButton>(button)->click(); }
    std::string Setting() const { return model_->Control("txtScript_").Text(); }

    // Declared first, because both folder paths below are initialized from it.
    test::TempDir dir_;
    std::string scripts_ = dir_.Folder("Scripts");
    std::string blank_ = dir_.Folder("BlankScripts");
    std::unique_ptr<oucScripts> model_;
    std::unique_ptr<ScriptsPanelView> view_;
    std::string proposal_;
    int runs_ = 0;
};

TEST_F(ScriptsPanelViewTest, ButtonsWorkOnTheMarkedEntriesInTheModelsOrder) {
    auto* available = Find<QListWidget>("lstA");
    auto* selected = Find<QListWidget>("lstS");
    EXPECT_EQ(Shown(selected), std::vector<std::string>{"No_Script"});
    EXPECT_EQ(Shown(available), (std::vector<std::string>{"a.cbs", "b.cbs", "c.cbs"}));
    EXPECT_FALSE(Find<QToolButton>("cmdAdd")->isEnabled());
    EXPECT_TRUE(Find<QWidget>("frameBlankPage")->isHidden());

    // Marks a.cbs and c.cbs. Add puts c before a, behind the No_Script already there, and takes
    // both out of the available list.
    Mark("lstA", {0, 2});
    ASSERT_TRUE(Find<QToolButton>("cmdAdd")->isEnabled());
    Press("cmdAdd");
    EXPECT_EQ(Shown(selected), (std::vector<std::string>{"No_Script", "c.cbs", "a.cbs"})) << "last marked first";
    EXPECT_EQ(Setting(), "No_Script c.cbs a.cbs");
    EXPECT_EQ(Shown(available), std::vector<std::string>{"b.cbs"});

    // Marks c.cbs and a.cbs, which move above No_Script together and keep their order.
    Mark("lstS", {1, 2});
    EXPECT_TRUE(Find<QToolButton>("cmdMoveUp")->isEnabled());
    Press("cmdMoveUp");
    EXPECT_EQ(Setting(), "c.cbs a.cbs No_Script");
    EXPECT_TRUE(selected->item(0)->isSelected() && selected->item(1)->isSelected()) << "moved entries stay marked";
    // Pressed again without new marks, relying on those kept from the first move. There is no room
    // left above, so c and a change places.
    Press("cmdMoveUp");
    EXPECT_EQ(Setting(), "a.cbs c.cbs No_Script") << "the two top entries marked swap";

    Mark("lstS", {0, 1, 2});
    Press("cmdDelete");
    // The list is empty now, but the setting is not: it falls back to No_Script.
    EXPECT_EQ(Setting(), "No_Script");
    EXPECT_TRUE(Shown(selected).empty());
    EXPECT_FALSE(Find<QToolButton>("cmdScriptsClear")->isEnabled());
}

TEST_F(ScriptsPanelViewTest, ARefusedNameShowsMarkedAndNeverReachesTheSetting) {
    test::MessageBoxCapture boxes;
    // The second name leads out of the script folder. It stays in the list, marked and red, while
    // the setting keeps only b.cbs and one message is raised.
    model_->Control("txtScript_").SetText("b.cbs ../x.cbs");
    model_->AfterLoad();
    view_->Refresh();
    auto* selected = Find<QListWidget>("lstS");
    ASSERT_EQ(Shown(selected), (std::vector<std::string>{"b.cbs", "../x.cbs"}));
    EXPECT_TRUE(selected->item(1)->isSelected());
    EXPECT_EQ(selected->item(1)->foreground().color(), QColor(Qt::red));
    EXPECT_EQ(Setting(), "b.cbs");
    EXPECT_EQ(boxes.Texts().size(), 1U);
    // Needs no click on a row first: the refused entry is already marked, so it is the one
    // removed.
    Press("cmdDelete");
    EXPECT_EQ(Shown(selected), std::vector<std::string>{"b.cbs"});
}

TEST_F(ScriptsPanelViewTest, TheWizardAsksRunsAndTakesTheConfirmedProposal) {
    test::MessageBoxCapture boxes;
    boxes.AnswerWith(MsgAnswer::Cancel);
    Find<QPushButton>("cmdFindScripts")->click();
    // Cancel ends the wizard at its question, before the callback runs.
    EXPECT_EQ(runs_, 0);
    ASSERT_EQ(boxes.Requests().size(), 1U);
    EXPECT_EQ(boxes.Requests()[0].title, "Find barcode reading script");
    EXPECT_NE(boxes.Requests()[0].text.find(scripts_), std::string::npos);

    boxes.AnswerWith(MsgAnswer::Ok);
    proposal_ = "";  // the user kept the selection
    Find<QPushButton>("cmdFindScripts")->click();
    // The callback did run this time, but an empty proposal leaves the setting as it was.
    EXPECT_EQ(runs_, 1);
    EXPECT_EQ(Setting(), "No_Script");
    proposal_ = "No_Script b.cbs ";
    Find<QPushButton>("cmdFindScripts")->click();
    // The space at the end of the proposal is gone from the setting.
    EXPECT_EQ(Setting(), "No_Script b.cbs");
    EXPECT_EQ(Shown(Find<QListWidget>("lstS")), (std::vector<std::string>{"No_Script", "b.cbs"}));
}

TEST(ScriptsPanelViewEmptyFolderTest, NoScriptsNoWizard) {
    test::TempDir dir;
    // No script file was written to either folder, and that alone must disable the wizard button.
    oucScripts model(dir.Folder("Scripts"), dir.Folder("BlankScripts"));
    ScriptsPanelView view(model, {});
    EXPECT_FALSE(test::FindIn<QPushButton>(view, "cmdFindScripts")->isEnabled());
}

TEST(ScreensTest, ScriptsPanel) {
    test::TempDir dir;
    for (const char* name : {"Despeckle.cbs", "Deskew.cbs", "Sharpen.cbs", "Threshold-120.cbs"}) {
        dir.Write(std::string("Scripts/") + name, "x");
    }
    oucScripts model(dir.Folder("Scripts"), dir.Folder("BlankScripts"));
    model.Control("txtScript_").SetText("No_Script Deskew.cbs");
    // Called before the view is made, so the view starts from the settled lists and needs no
    // Refresh.
    model.AfterLoad();
    ScriptsPanelView view(model, {});
    view.resize(600, 520);
    EXPECT_TRUE(test::SaveScreenshot(view, "scripts-panel"));
}

}  // namespace
}  // namespace sv

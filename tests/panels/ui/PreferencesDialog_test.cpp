// The Preferences window over its model: what the widgets set, OK storing, Cancel keeping the
// values for the run, the close box putting back the stored ones, and the digits-only delay.
#include "panels/ui/PreferencesDialog.h"

#include "panels/frmPreferences.h"
#include "tests/panels/ui/ViewTestSupport.h"
#include "tests/support/Screenshots.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace sv {
namespace {

// Takes one set of preferences through the three ways the dialog can end, in a single test whose
// steps build on each other. A second model loaded under the same application name reads the
// store, which tells stored values from those that live only in the first model.
constexpr const char* kApp = "PreferencesDialogTest";

TEST(PreferencesDialogTest, OkStoresCancelKeepsForTheRunCloseRestores) {
    frmPreferences model(kApp);
    model.Load();
    // A known stored state first.
    model.Control("txtMonitorAge_").SetText("5");
    model.Control("chkPromptSaveConfig").SetCheckState(kUnchecked);
    model.Ok();

    PreferencesDialog dialog(model);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Sortivo Preferences");
    auto* age = test::FindIn<QLineEdit>(dialog, "txtMonitorAge_");
    EXPECT_EQ(age->text(), "5");
    // With all text selected an accepted letter would replace the 5, so an unchanged box proves
    // the refusal.
    age->selectAll();
    QTest::keyClicks(age, "ab");
    EXPECT_EQ(age->text(), "5") << "letters are refused";
    QTest::keyClick(age, Qt::Key_Backspace);
    EXPECT_EQ(age->text(), "0") << "an emptied box shows 0";
    age->selectAll();
    QTest::keyClicks(age, "12");
    test::ClickButton(test::FindIn<QCheckBox>(dialog, "chkPromptSaveConfig"));
    test::Choose(test::FindIn<QComboBox>(dialog, "cmbBinData"), 2);
    dialog.accept();
    frmPreferences stored(kApp);
    stored.Load();
    EXPECT_EQ(stored.MonitorAge(), "12");
    EXPECT_TRUE(stored.PromptSaveConfig());
    // List index 2, chosen in the dialog, is stored as code 104.
    EXPECT_EQ(stored.BinDataCode(), 104);

    PreferencesDialog again(model);
    again.show();
    test::FindIn<QLineEdit>(again, "txtMonitorAge_")->setText("30");
    again.reject();
    EXPECT_EQ(model.MonitorAge(), "30") << "Cancel keeps the value for this run";
    // Loads again, so that the 12 comes from the store as it is after Cancel.
    stored.Load();
    EXPECT_EQ(stored.MonitorAge(), "12");

    PreferencesDialog closed(model);
    closed.show();
    // The model still holds 30 from the cancelled dialog, so the 12 expected next can only have
    // come from the store.
    closed.close();
    EXPECT_EQ(model.MonitorAge(), "12") << "the close box puts back the stored values";
}

TEST(ScreensTest, PreferencesDialog) {
    frmPreferences model(kApp);
    model.Load();
    PreferencesDialog dialog(model);
    EXPECT_TRUE(test::SaveScreenshot(dialog, "preferences"));
}

}  // namespace
}  // namespace sv

#include "panels/frmPreferences.h"

#include "foundation/UtilRegSettings.h"

#include <gtest/gtest.h>

namespace sv {
namespace {

constexpr const char* kApp = "PreferencesTest";

TEST(frmPreferencesTest, AFirstStartShowsTheDesignValuesAndOkStoresWhatCancelKeepsForTheRun) {
    frmPreferences first(kApp);
    first.Load();
    EXPECT_FALSE(first.PromptSaveConfig());
    EXPECT_EQ(first.MonitorAge(), "5");
    EXPECT_EQ(first.BinDataCode(), 0);
    EXPECT_EQ(first.Control("cmbBinData").SelectedItem()->text, "None");

    first.Control("txtMonitorAge_").SetText("abc");
    EXPECT_EQ(first.MonitorAge(), "0");
    first.Control("txtMonitorAge_").SetText("7");
    first.Control("cmbBinData").SetListIndex(2);
    first.Control("chkPromptPreserveFolder").SetCheckState(kChecked);
    first.Ok();
    frmPreferences second(kApp);
    second.Load();
    EXPECT_EQ(second.MonitorAge(), "7");
    EXPECT_EQ(second.BinDataCode(), 104);
    EXPECT_TRUE(second.PromptPreserveFolder());
    EXPECT_EQ(GetRegSetting(kApp, kRegConfigurationSection, "cmbBinData", ""), "2");

    second.Control("txtMonitorAge_").SetText("9");
    second.Cancel();
    EXPECT_EQ(second.MonitorAge(), "9");
    frmPreferences third(kApp);
    third.Load();
    EXPECT_EQ(third.MonitorAge(), "7");
}

}  // namespace
}  // namespace sv

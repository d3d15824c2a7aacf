#include "panels/frmPreferences.h"

#include "foundation/UtilRegSettings.h"
#include "platform/vexilon/PageBudget.h"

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

// The processor time a page may take while it is opened and read: stored in the settings, it
// raises the guard or turns it off (0); less than the design value is the design value, and a
// value that is no whole number of seconds leaves it.
TEST(frmPreferencesTest, ThePageTimeLimitRaisesTheGuardOrTurnsItOffButNeverLowersIt) {
    constexpr const char* kPageTimeApp = "PreferencesPageTimeTest";
    frmPreferences first(kPageTimeApp);
    first.Load();
    EXPECT_EQ(first.PageTimeLimit(), vx::kPageTimePreference);
    const struct {
        const char* stored;
        long long seconds;
    } cases[] = {{"120", 120}, {"0", 0}, {"10", vx::kPageTimePreference}, {"abc", -1}, {"-5", -1}, {"", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        SaveRegSetting(kPageTimeApp, kRegConfigurationSection, "txtPageTimeLimit_", EncodeSettingText(c.stored));
        frmPreferences stored(kPageTimeApp);
        stored.Load();
        EXPECT_EQ(stored.PageTimeLimit(), c.seconds);
        // A value that is not taken is said, with the value itself.
        EXPECT_EQ(stored.PageTimeLimitProblem(),
                  c.seconds >= 0 ? std::string()
                                 : "The page time limit preference (txtPageTimeLimit_) is no whole number of seconds: \"" +
                                       std::string(c.stored) + "\"; pages have the default of " +
                                       std::to_string(vx::kPageTimePreference) + " s");
    }
    first.Control("txtPageTimeLimit_").SetText("90");
    first.Ok();
    frmPreferences again(kPageTimeApp);
    again.Load();
    EXPECT_EQ(again.PageTimeLimit(), 90);
}

}  // namespace
}  // namespace sv

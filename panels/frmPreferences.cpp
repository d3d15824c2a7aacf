/*
 * Keeps the user's preferences in controls and moves them to and from the registry settings of one
 * application name. The constructor sets the design values, Load overwrites those for which a
 * usable value is stored, and Ok writes the present state back. The page time limit is kept as raw
 * text and interpreted when it is asked for, by PageTimeLimit for the number and by
 * PageTimeLimitProblem for the message.
 */
#include "panels/frmPreferences.h"

#include "foundation/UtilRegSettings.h"
#include "foundation/UtilXmlAPI.h"
#include "panels/PanelControls.h"
#include "platform/vexilon/PageBudget.h"

#include <algorithm>
#include <optional>
#include <string>

namespace sv {

frmPreferences::frmPreferences(std::string appName)
    : ControlContainer("frmPreferences"), appName_(appName.empty() ? ExecutableBaseName() : std::move(appName)) {
    AddCheckBox("chkPromptSaveConfig", "");
    AddCheckBox("chkPromptPreserveFolder", "");
    AddComboBox("cmbBinData", "", {"[0]None", "[103]Skip binary character", "[104]Replace with '?'", "[100]ASCII and Hex"});
    AddTextBox("txtMonitorAge_", "", "5");
    Control("txtMonitorAge_").OnChange([](ControlField& box) {
        if (!IsNumericText(box.Text())) box.SetText("0");
    });
    AddTextBox("txtPageTimeLimit_", "", std::to_string(vx::kPageTimePreference));
}

void frmPreferences::Load() {
    const auto stored = [this](const char* name) {
        // The default "\x01" marks a value that is not stored, which keeps it apart from a stored
        // empty text.
        return GetRegSetting(appName_, kRegConfigurationSection, name, "\x01");
    };
    for (const char* name : {"chkPromptSaveConfig", "chkPromptPreserveFolder"}) {
        const std::string value = stored(name);
        if (value == "0" || value == "1") Control(name).SetCheckState(value == "1" ? kChecked : kUnchecked);
    }
    double position = 0;
    ControlField& binData = Control("cmbBinData");
    // The list has four items, so positions 0 to 3 are taken and a stored "4" or "-1" leaves the
    // selection alone. The cast drops a fraction.
    if (IsNumericText(stored("cmbBinData"), &position) && position >= 0 && position < binData.Items().size()) {
        binData.SetListIndex(static_cast<std::int32_t>(position));
    }
    // Setting the text runs the box's listener, so a stored age that is not numeric ends up as
    // "0".
    if (const std::string text = stored("txtMonitorAge_"); text != "\x01") Control("txtMonitorAge_").SetText(DecodeSettingText(text));
    if (const std::string text = stored("txtPageTimeLimit_"); text != "\x01")
        Control("txtPageTimeLimit_").SetText(DecodeSettingText(text));
    SelectCombosDefaultInControls(*this);
}

void frmPreferences::Ok() {
    for (const char* name : {"chkPromptSaveConfig", "chkPromptPreserveFolder"}) {
        SaveRegSetting(appName_, kRegConfigurationSection, name, std::to_string(Control(name).CheckState()));
    }
    // Stores the position in the list, not the code: "Replace with '?'" is saved as 2, not 104.
    // Reordering the items would change what stored values mean.
    SaveRegSetting(appName_, kRegConfigurationSection, "cmbBinData", std::to_string(Control("cmbBinData").ListIndex()));
    SaveRegSetting(appName_, kRegConfigurationSection, "txtMonitorAge_", EncodeSettingText(MonitorAge()));
    SaveRegSetting(appName_, kRegConfigurationSection, "txtPageTimeLimit_",
                   EncodeSettingText(Control("txtPageTimeLimit_").Text()));
}

namespace {

// The whole number of seconds the text gives; nullopt for a text that is none.
std::optional<long long> WholeSeconds(const std::string& text) {
    // The limit of 12 digits keeps std::stoll within range. Signs, blanks and decimal points are
    // refused, so "-5" and "1.5" give nullopt.
    if (text.empty() || text.size() > 12 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::stoll(text);
}

}  // namespace

long long frmPreferences::PageTimeLimit() {
    // A value that is no whole number of seconds leaves the design value (PageTimeLimitProblem says so).
    const std::optional<long long> seconds = WholeSeconds(Control("txtPageTimeLimit_").Text());
    // -1 tells the caller that there is no usable number, which keeps it distinct from 0, the
    // limit turned off.
    if (!seconds) return -1;
    return *seconds == 0 ? 0 : std::max<long long>(*seconds, vx::kPageTimePreference);
}

std::string frmPreferences::PageTimeLimitProblem() const {
    const std::string& text = Control("txtPageTimeLimit_").Text();
    // Uses the same test as PageTimeLimit, so there is a message exactly when that method returns
    // -1.
    if (WholeSeconds(text)) return {};
    return "The page time limit preference (txtPageTimeLimit_) is no whole number of seconds: \"" + text +
           "\"; pages have the default of " + std::to_string(vx::kPageTimePreference) + " s";
}

std::int32_t frmPreferences::BinDataCode() const {
    return ComboItemData(Control("cmbBinData"), 0);
}

}  // namespace sv

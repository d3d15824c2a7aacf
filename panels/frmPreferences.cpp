#include "panels/frmPreferences.h"

#include "foundation/UtilRegSettings.h"
#include "foundation/UtilXmlAPI.h"
#include "panels/PanelControls.h"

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
}

void frmPreferences::Load() {
    const auto stored = [this](const char* name) {
        return GetRegSetting(appName_, kRegConfigurationSection, name, "\x01");
    };
    for (const char* name : {"chkPromptSaveConfig", "chkPromptPreserveFolder"}) {
        const std::string value = stored(name);
        if (value == "0" || value == "1") Control(name).SetCheckState(value == "1" ? kChecked : kUnchecked);
    }
    double position = 0;
    ControlField& binData = Control("cmbBinData");
    if (IsNumericText(stored("cmbBinData"), &position) && position >= 0 && position < binData.Items().size()) {
        binData.SetListIndex(static_cast<std::int32_t>(position));
    }
    if (const std::string text = stored("txtMonitorAge_"); text != "\x01") Control("txtMonitorAge_").SetText(DecodeSettingText(text));
    SelectCombosDefaultInControls(*this);
}

void frmPreferences::Ok() {
    for (const char* name : {"chkPromptSaveConfig", "chkPromptPreserveFolder"}) {
        SaveRegSetting(appName_, kRegConfigurationSection, name, std::to_string(Control(name).CheckState()));
    }
    SaveRegSetting(appName_, kRegConfigurationSection, "cmbBinData", std::to_string(Control("cmbBinData").ListIndex()));
    SaveRegSetting(appName_, kRegConfigurationSection, "txtMonitorAge_", EncodeSettingText(MonitorAge()));
}

std::int32_t frmPreferences::BinDataCode() const {
    return ComboItemData(Control("cmbBinData"), 0);
}

}  // namespace sv

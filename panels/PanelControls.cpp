/*
 * Reads and adjusts panel controls through their binding text, items and text, and builds a macro
 * list from the settings. A combo's default goes from its binding text to its selection, whose
 * code is then read with a fallback. The functions keep no state; what they change is in the
 * controls passed in.
 */
#include "panels/PanelControls.h"

#include "foundation/CFmtStr.h"
#include "foundation/UtilXmlAPI.h"
#include "processing/BarcodeNameMacros.h"
#include "processing/ProcessingHelpers.h"
#include "sessioncore/ProjectSettings.h"

namespace sv {

std::string GetTagValue(const ControlField& control, const std::string& tag) {
    CFmtStr items;
    items.SetStr(control.Tag());
    return items.GetString(tag);
}

void SelectCombosDefaultInControls(const ControlContainer& container) {
    for (ControlField* control : container.GetControls()) {
        if (control->Kind() != ControlKind::ComboBox || control->ListIndex() >= 0) continue;
        double position = 0;
        // A missing, non-numeric or negative default counts as 0; "2" selects the third item.
        if (!IsNumericText(GetTagValue(*control, "default"), &position) || position < 0) position = 0;
        const auto index = static_cast<std::int32_t>(position);
        // A position past the end leaves the combo unselected, so ComboItemData then returns its
        // def.
        if (static_cast<std::size_t>(index) < control->Items().size()) control->SetListIndex(index);
    }
}

std::int32_t ComboItemData(const ControlField& combo, std::int32_t def) {
    const ComboItem* item = combo.SelectedItem();
    return item != nullptr ? item->code : def;
}

bool ReplaceWithClamped(ControlField& box, std::int32_t min, std::int32_t max) {
    const std::string clamped = ClampNumericText(box.Text(), min, max);
    // SetText runs the change listeners again; one that calls back here with text already clamped
    // stops at this test.
    if (clamped == box.Text()) return false;
    box.SetText(clamped);
    return true;
}

std::string FolderTemplateMacroList(const clsXmlSettings& settings) {
    std::string list = "<$CL><$DD><OutputRoot><ProjFolder><$SD><$SEP><SessionID><InpFolder>";
    if (InputSettings::Load(settings).subfolders && InputSourceFolderExists(settings)) {
        list += "<InpRoot><InpSubFolder>";
    }
    return list;
}

}  // namespace sv

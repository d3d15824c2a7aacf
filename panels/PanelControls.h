// Small helpers the panel models share over their controls: the coded-combo convention (default
// item from the binding text's "default" item, the selected item's code), a binding text's items,
// and the clamping of number boxes.
// Like the controls they touch, they belong to the thread of the windows.
#pragma once

#include "foundation/clsXmlSettings.h"
#include "panels/ControlContainer.h"

#include <cstdint>
#include <string>

namespace sv {

// The value of the tag[value] item of the control's binding text, without surrounding blanks;
// empty when there is none.
std::string GetTagValue(const ControlField& control, const std::string& tag);

// Every combo box of the container's controls with no selection selects the item at its default
// position (the number of its "default" item, else 0) when its list is long enough.
void SelectCombosDefaultInControls(const ControlContainer& container);

// The code of the selected item, or def when nothing is selected.
std::int32_t ComboItemData(const ControlField& combo, std::int32_t def);

// The box's text replaced by its clamped form (ClampNumericText) when that differs; true when it
// was replaced (the box's change listeners have then run again with the clamped text).
bool ReplaceWithClamped(ControlField& box, std::int32_t min, std::int32_t max);

// The macros a folder template's editor offers: clear, default folder, output root, project folder,
// select folder, a separator, session id and input folder, and the input root and sub-folder when
// sub-folders are listed and a source is an existing folder.
std::string FolderTemplateMacroList(const clsXmlSettings& settings);

}  // namespace sv

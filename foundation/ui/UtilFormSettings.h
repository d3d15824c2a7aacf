// Whole-window persistence of user entries: every suitable control of a window is
// stored in or restored from the settings store by its object name (check boxes,
// combo boxes, option buttons, one- and multi-line text boxes named "..._", "dbcmb..." combos).
#pragma once

#include <string>

class QWidget;

namespace sv {

// Set once the main window has first been activated; from then on no window is
// centred by LoadFormSettings.
bool& gMainWindowActivated();

// Option buttons that stand in a control array carry their index in this dynamic
// property; their value is stored under the object name followed by the index.
inline constexpr const char* kControlIndexProperty = "index";

// Restores the controls of form (an empty application means the executable's name, an
// empty section "Configuration"); controls whose names begin with a non-empty exclusion
// prefix are skipped. A window with minimize and maximize buttons is centred on its screen
// when no position was ever stored and the main window was never activated.
void LoadFormSettings(QWidget* form, const std::string& appName = {}, const std::string& section = {},
                      const std::string& exclusionPrefix = {});

// Stores the controls of form and, for a window with minimize and maximize buttons that is
// not minimized, its position and size in pixels (WposLeft, WposTop, WposWidth, WposHeight).
void SaveFormSettings(QWidget* form, const std::string& appName = {}, const std::string& section = {},
                      const std::string& exclusionPrefix = {});

// One control: restored from its stored value (its current value when none is stored) or
// stored. Controls of other kinds are left alone. A stored value the control cannot take
// (an index outside a combo box's list) leaves it unchanged.
void LoadControlSetting(QWidget* control, const std::string& appName, const std::string& section);
void SaveControlSetting(QWidget* control, const std::string& appName, const std::string& section);

}  // namespace sv

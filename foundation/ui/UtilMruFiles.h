// The recent-projects entries of the File menu: the process-wide list, its menu items
// and its storage. The main window hands in its File menu; the items are inserted
// before a given action (the separator above Exit) and carry their slot in data().
#pragma once

#include "foundation/MruList.h"

#include <cstdint>
#include <string>

class QAction;
class QMenu;

namespace sv {

inline constexpr std::int32_t kMruMenuItems = 10;
inline constexpr const char* kMruItemName = "mnuFileMruFileItem";     // followed by the slot number
inline constexpr const char* kMruSeparatorName = "mnuFileSeparatorMru";

// The module's list, stored under gRegAppName().
MruList& gMruList();

// Creates the menu's recent-project items and their separator once, before `before`
// (at the end when null). Item i triggers with data() == i.
void AttachMruMenu(QMenu* menu, QAction* before = nullptr);

// "Save" (exactly) writes the list to the settings; any other action loads it into
// the slots and the menu.
void SyncMruMenu(QMenu* menu, const std::string& action);

// Puts the entry at the top, refreshes the menu and saves; nothing when it is already first.
void AddMruFile(QMenu* menu, const std::string& path, std::int32_t page);

// Takes the entry out, refreshes the menu and saves; nothing when it is not listed.
void RemoveMruFile(QMenu* menu, const std::string& path, std::int32_t page);

// The entry of a slot. With check set, a project file that is no longer a file is
// reported ("File '<path>' does not exist or cannot be found."), removed, and "" returned.
std::string GetMruFile(QMenu* menu, std::int32_t slot, bool check);

// Shows item i exactly when slot i holds an entry, with its caption; the separator when
// any slot does. A null menu or one without the items is left alone.
void RefreshMruMenu(QMenu* menu);

}  // namespace sv

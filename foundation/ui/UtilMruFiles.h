// The recent-projects entries of a File menu: items for the slots of a recent-projects list
// (the one the project work keeps and stores) and the separator below them. The main window
// hands in its File menu; the items are inserted before a given action and carry their slot in
// data().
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

// Creates the menu's recent-project items and their separator once, before `before`
// (at the end when null). Item i triggers with data() == i.
void AttachMruMenu(QMenu* menu, QAction* before = nullptr);

// Shows item i exactly when slot i of the list holds an entry, with its caption; the separator
// when any slot does. A null menu or one without the items is left alone.
void RefreshMruMenu(QMenu* menu, const MruList& list);

}  // namespace sv

// The program's own pictures of the toolbar buttons and the option tree, painted in code: one
// drawing per key, sharp at every size. Qt derives the look of a disabled button from them.
// The thread of the windows only (pictures need a GUI application).
#pragma once

#include <QIcon>

#include <string>
#include <vector>

namespace sv {

// The toolbar pictures by key ("Open", "Save", "Monitor", "Start", "Pause", "Cancel", "Documents",
// "Reports", "HelpY", "lt", "Previous", "Next"), the four tray pictures of a running session ("MagTL",
// "MagTR", "MagBR", "MagBL": a magnifying glass going round a page) and the option tree's ("Input",
// "Profile", "Barcodes", "Output", "Scripts", "Status"); a null icon for any other key.
QIcon ProgramIcon(const std::string& key);

// Every key ProgramIcon draws.
std::vector<std::string> ProgramIconKeys();

}  // namespace sv

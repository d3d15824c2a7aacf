// The folder picker: a modal folder dialog that starts at the nearest existing folder
// of a path, and the paths of the special folders. Dialogs run through RunFileDialog,
// so tests drive them without a display.
#pragma once

#include <string>

class QWidget;

namespace sv {

// The nearest existing folder of path, written back into path; "" when no level exists.
std::string ExistingFolderOf(std::string& path);

// Shows the folder dialog starting at start ("/" when empty), titled title ("Please choose
// a folder:" when empty); noNewFolder hides the means to create a folder. The chosen folder,
// or "" when the user cancels or picks something that is not a local folder, and at once when
// there is no display to show the dialog on.
std::string BrowseForFolder(QWidget* owner, const std::string& start, const std::string& title, bool noNewFolder);

// ExistingFolderOf on path (the caller's path becomes that folder), then BrowseForFolder there.
std::string GetFolderName(QWidget* owner, std::string& path, const std::string& title, bool noNewFolder);

// The path of a special folder by its shell number (documents 5, data folders 26, 28, 35); "".
std::string GetSpecialFolderPath(int csidl);

}  // namespace sv

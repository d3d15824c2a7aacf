// The open and save dialogs of the program shown with QFileDialog: the provider that
// the file-system helpers call, installed by the shell at start-up.
#pragma once

#include "foundation/UtilFileSystem.h"

#include <string>
#include <vector>

#include <QStringList>

namespace sv {

// Makes the open and save dialogs of UtilFileSystem show QFileDialog.
void InstallQtFileDialogProvider();

// The provider itself: shows the dialog the request describes and returns the chosen paths;
// none, at once, when there is no display to show it on.
std::vector<std::string> ShowQtFileDialog(const FileDialogRequest& request);

// Filter entries written "Text (*.txt)|*.txt|All Files (*.*)|*.*|" in the name-filter form of
// QFileDialog: "Text (*.txt)", "All Files (*)". Patterns separated by ";" become blank-separated,
// "*.*" becomes "*" (every file), and a description that ends with patterns in brackets
// ("Images (*.tif, *.jpg)") shows the filter's own patterns there instead. A leading "!" is
// dropped; a description without a pattern is dropped.
QStringList ToQtNameFilters(const std::string& filter);

}  // namespace sv

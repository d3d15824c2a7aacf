// Runs the program's modal file and folder dialogs. A test installs a hook that gets
// the dialog in place of its event loop (to pick files and accept or reject it), so no
// test ever waits for a user.
#pragma once

#include <functional>

class QFileDialog;

namespace sv {

using FileDialogHook = std::function<void(QFileDialog&)>;

// Installs the hook (empty: dialogs run modally); returns the previous one.
FileDialogHook SetFileDialogHook(FileDialogHook hook);

// exec() of the dialog, or the hook and the dialog's result when a hook is installed.
int RunFileDialog(QFileDialog& dialog);

}  // namespace sv

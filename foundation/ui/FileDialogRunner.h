// Runs the program's modal file and folder dialogs. A test installs a hook that gets
// the dialog in place of its event loop (to pick files and accept or reject it), so no
// test ever waits for a user. Without a display no dialog is shown: it counts as cancelled.
#pragma once

#include <functional>

class QFileDialog;

namespace sv {

using FileDialogHook = std::function<void(QFileDialog&)>;

// Installs the hook (empty: dialogs run modally); returns the previous one.
FileDialogHook SetFileDialogHook(FileDialogHook hook);

// True when a dialog can be run: a hook is installed, or a widget application runs on a
// display a user can see (not the offscreen or minimal platform).
bool CanRunFileDialogs();

// exec() of the dialog, the hook and the dialog's result when a hook is installed, or
// Rejected at once when no dialog can be run.
int RunFileDialog(QFileDialog& dialog);

}  // namespace sv

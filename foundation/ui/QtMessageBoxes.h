// Message boxes as QMessageBox: the handler the window layer installs so that the program's
// message boxes (foundation/MessageBox.h) show as dialogs while a window can be shown.
// The thread of the windows only.
#pragma once

#include "foundation/MessageBox.h"

#include <memory>

class QMessageBox;
class QWidget;

namespace sv {

// The dialog for a request, not yet shown: title, text, icon, buttons and the default button.
std::unique_ptr<QMessageBox> MakeQtMessageBox(const MessageBoxRequest& request, QWidget* parent = nullptr);

// Shows the dialog modally and gives the button pressed; closing it without a button gives
// Cancel or No where the box has one, else its default answer.
MsgAnswer ShowQtMessageBox(const MessageBoxRequest& request);

// Makes ShowMessageBox show QMessageBox (parent: the active window).
void InstallQtMessageBoxHandler();

}  // namespace sv

// Checks that every window of the program passes: it fits the smallest screen the program is
// made for, no control covers another when the window is as small as it can be, and its title
// (and the name a screen reader gives it) is words a user reads, not the name of a control, a form
// or a key of the program's own.
#pragma once

#include <QSize>

#include <string>
#include <vector>

class QWidget;

namespace sv::test {

// The smallest screen: 1024 by 768, less a window manager's title bar and a desktop panel.
inline constexpr QSize kSmallestWindowArea{1024, 768 - 64};

// The least size the window can be made: its own minimum or its layout's, whichever is larger.
QSize LeastSize(const QWidget& window);

// The window's object name, or its class name when it has none.
std::string WindowLabel(const QWidget& window);

// True when the text holds a word that is a name of the program's own rather than a word: a
// control's or form's name ("frmSV", "cmdDone", "txtName_"), a key ("PF_SepFilAltVal").
bool HoldsInternalName(const std::string& text);

// The controls (labels, buttons, boxes, lists) that cover part of another, "a / b" by object
// name, as the window is laid out now.
std::vector<std::string> OverlappingControls(const QWidget& window);

// What is wrong with the window ("needs 1122 x 341", "titled \"PF_SepFilAltVal\"", "at its least
// size lblX / txtY", ...); none when it passes. The window is made as small as it can be and then
// given its size back.
std::vector<std::string> WindowFaults(QWidget& window);

}  // namespace sv::test

// Windows kept on their screen: a window larger than its screen's available area is made as small
// as the area (never below its minimum size) and moved onto it, so that its buttons can be
// reached on a small screen. The thread of the windows only.
#pragma once

#include <QObject>

class QWidget;

namespace sv {

// Fits a window that is neither minimised nor maximised to its screen's available area
// (FittedWithinArea), with the frame a window manager has put around it; before that, with a frame
// as large as its owner window's.
void FitFormToScreen(QWidget* form);

// While it exists, every window of the application is fitted to its screen as it is shown (menus,
// lists and tool tips are left alone); one the program gave no size opens at the size it asks
// for, as far as the screen has room.
class WindowsKeptOnScreen final : public QObject {
public:
    WindowsKeptOnScreen();
    ~WindowsKeptOnScreen() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace sv

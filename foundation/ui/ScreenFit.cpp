#include "foundation/ui/ScreenFit.h"

#include "foundation/ScreenArea.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>

namespace sv {

void FitFormToScreen(QWidget* form) {
    if (form == nullptr || form->isMinimized() || form->isMaximized() || form->isFullScreen()) return;
    const QScreen* screen = form->screen() != nullptr ? form->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const QRect area = screen->availableGeometry();
    QRect frame = form->frameGeometry();
    QSize border = frame.size() - form->geometry().size();
    if (border.isNull() && form->parentWidget() != nullptr) {
        // Not framed yet (a window manager frames a window once it is shown): its owner's frame
        // says how much the frame will take.
        const QWidget* owner = form->parentWidget()->window();
        border = owner->frameGeometry().size() - owner->geometry().size();
        frame.setSize(frame.size() + border);
    }
    const QSize least = form->minimumSize() + border;
    const ScreenRect fitted = FittedWithinArea({area.x(), area.y(), area.width(), area.height()},
                                               {frame.x(), frame.y(), frame.width(), frame.height()}, least.width(),
                                               least.height());
    const QSize size(fitted.width - border.width(), fitted.height - border.height());
    if (size != form->size()) form->resize(size);
    if (fitted.x != frame.x() || fitted.y != frame.y()) form->move(fitted.x, fitted.y);
}

WindowsKeptOnScreen::WindowsKeptOnScreen() { qApp->installEventFilter(this); }

WindowsKeptOnScreen::~WindowsKeptOnScreen() {
    if (qApp != nullptr) qApp->removeEventFilter(this);
}

bool WindowsKeptOnScreen::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        const Qt::WindowType type = widget->windowType();
        if (widget->isWindow() && type != Qt::Popup && type != Qt::ToolTip && type != Qt::Desktop) {
            // A window the program gave no size of its own opens at the size it asks for where the
            // screen has room (the platform holds it to two thirds of the screen, squeezing it).
            if (!widget->testAttribute(Qt::WA_Resized)) widget->resize(widget->size().expandedTo(widget->sizeHint()));
            FitFormToScreen(widget);
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace sv

/*
 * Inspects a window for faults that a user would notice: too large for the screen, a title that is
 * a name from the code, or controls lying over each other. WindowFaults gathers these as readable
 * texts and uses the other functions for the measuring. It shrinks the window to its least size
 * before it looks for overlaps, because that is where controls are most likely to collide, and
 * gives the old size back afterwards. Overlaps are found by reducing each control to the rectangle
 * it really shows, in window coordinates, and comparing the rectangles in pairs.
 */
#include "tests/shell/ui/WindowWalk.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLayout>
#include <QRegularExpression>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace sv::test {

QSize LeastSize(const QWidget& window) {
    const QSize layout = window.layout() != nullptr ? window.layout()->totalMinimumSize() : window.minimumSizeHint();
    // Width and height are compared separately: a window minimum of 300 x 0 and a layout needing
    // 200 x 150 give 300 x 150.
    return window.minimumSize().expandedTo(layout);
}

std::string WindowLabel(const QWidget& window) {
    return window.objectName().isEmpty() ? window.metaObject()->className() : window.objectName().toStdString();
}

bool HoldsInternalName(const std::string& text) {
    // A word joined by an underscore, or a lower-case prefix run into a capital (camel case that
    // begins small, as control and form names do).
    static const QRegularExpression internal(QStringLiteral("\\w_\\w|\\w_(\\s|$)|(^|\\s)[a-z]+[A-Z]"));
    return internal.match(QString::fromStdString(text)).hasMatch();
}

std::vector<std::string> OverlappingControls(const QWidget& window) {
    std::vector<std::pair<const QWidget*, QRect>> controls;
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        const bool control = qobject_cast<const QLabel*>(widget) != nullptr ||
                             qobject_cast<const QAbstractButton*>(widget) != nullptr ||
                             qobject_cast<const QLineEdit*>(widget) != nullptr ||
                             qobject_cast<const QComboBox*>(widget) != nullptr ||
                             qobject_cast<const QAbstractScrollArea*>(widget) != nullptr;
        // Visibility is asked relative to the window, so a window that is not on screen can be
        // checked too. Controls of a separate child window are left out, as they do not share this
        // one's area.
        if (!control || !widget->isVisibleTo(&window) || widget->window() != &window) continue;
        // The parts of another control (a combo box's line edit, a table's header button).
        bool part = false;
        for (const QWidget* parent = widget->parentWidget(); parent != &window && parent != nullptr;
             parent = parent->parentWidget()) {
            part = part || qobject_cast<const QComboBox*>(parent) != nullptr ||
                   qobject_cast<const QAbstractScrollArea*>(parent) != nullptr ||
                   qobject_cast<const QAbstractButton*>(parent) != nullptr;
        }
        if (part) continue;
        QRect at(widget->mapTo(&window, QPoint()), widget->size());
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            // A label's text takes only part of the label where the layout gives it more room.
            const int width = std::min(at.width(), label->sizeHint().width());
            // A wrapped label grows taller as it narrows, so its height is asked for the width it
            // has. A label of 200 x 40 with a text of 50 x 16, left-aligned and centred
            // vertically, counts only as the 50 x 16 starting at y 12.
            const int height = label->wordWrap() ? label->heightForWidth(at.width()) : label->sizeHint().height();
            at = QStyle::alignedRect(label->layoutDirection(), label->alignment(),
                                     QSize(width, std::min(at.height(), height)), at);
        }
        // Seen through a scroll area: only the part its viewport shows.
        for (const QWidget* parent = widget->parentWidget(); parent != &window && parent != nullptr;
             parent = parent->parentWidget()) {
            // Clipping to every parent up to the window does this without looking for the
            // viewport. A control scrolled fully out of sight becomes empty and is dropped below.
            at &= QRect(parent->mapTo(&window, QPoint()), parent->size());
        }
        if (!at.isEmpty()) controls.emplace_back(widget, at);
    }
    std::vector<std::string> overlapping;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        // Starting after i compares each pair once and no control with itself. Rectangles that
        // only touch share no pixel and do not count.
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            if (controls[i].second.intersects(controls[j].second)) {
                overlapping.push_back(controls[i].first->objectName().toStdString() + " / " +
                                      controls[j].first->objectName().toStdString());
            }
        }
    }
    return overlapping;
}

std::vector<std::string> WindowFaults(QWidget& window) {
    std::vector<std::string> faults;
    const QSize least = LeastSize(window);
    if (least.width() > kSmallestWindowArea.width() || least.height() > kSmallestWindowArea.height()) {
        faults.push_back("needs " + std::to_string(least.width()) + " x " + std::to_string(least.height()));
    }
    const std::string title = window.windowTitle().toStdString();
    if (title.empty()) {
        faults.push_back("no title");
    } else if (HoldsInternalName(title)) {
        faults.push_back("titled \"" + title + "\"");
    }
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(const_cast<QWidget*>(&window));
    const std::string name = accessible != nullptr ? accessible->text(QAccessible::Name).toStdString() : std::string();
    // A window without an accessible interface has an empty name here and is reported like one
    // whose name is blank.
    if (name.empty() || HoldsInternalName(name)) faults.push_back("named \"" + name + "\" for a screen reader");
    const QSize size = window.size();
    window.resize(least);
    // A resize alone may leave the children where they were until the layout request is handled,
    // so the layout is applied now; otherwise the overlaps would be those of the old size.
    if (window.layout() != nullptr) window.layout()->activate();
    for (const std::string& pair : OverlappingControls(window)) faults.push_back("at its least size " + pair);
    window.resize(size);
    return faults;
}

}  // namespace sv::test

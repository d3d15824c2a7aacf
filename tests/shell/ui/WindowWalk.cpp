#include "tests/shell/ui/WindowWalk.h"

#include <QAccessible>
#include <QLayout>
#include <QRegularExpression>
#include <QWidget>

namespace sv::test {

QSize LeastSize(const QWidget& window) {
    const QSize layout = window.layout() != nullptr ? window.layout()->totalMinimumSize() : window.minimumSizeHint();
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

std::vector<std::string> WindowFaults(const QWidget& window) {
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
    if (name.empty() || HoldsInternalName(name)) faults.push_back("named \"" + name + "\" for a screen reader");
    return faults;
}

}  // namespace sv::test

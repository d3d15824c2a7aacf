/*
 * Makes the small styled widgets the views are built from, each created under the parent it is
 * given, which then owns it. Names become object names, so style sheets can select a single
 * widget.
 */
#include "panels/ui/PanelViewParts.h"

#include <QAbstractItemView>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace sv {

namespace {

// Kept as text because it is pasted into style sheets.
constexpr const char* kDarkBlue = "#000080";

}  // namespace

QGroupBox* PanelFrame(const char* name, const QString& title, QWidget* parent) {
    return StylePanelFrame(new QGroupBox(title, parent), name);
}

// The object name is set first, since the style sheet is built from it: "frmFile" gives the
// selector "QGroupBox#frmFile". The name must therefore be usable as a style sheet identifier,
// without spaces.
QGroupBox* StylePanelFrame(QGroupBox* frame, const char* name) {
    frame->setObjectName(QString::fromUtf8(name));
    // Only the title is bold: the controls inside keep the window's font.
    frame->setStyleSheet(QStringLiteral("QGroupBox#%1 { font-weight: bold; } QGroupBox#%1::title { color: %2; }")
                             .arg(frame->objectName(), QString::fromUtf8(kDarkBlue)));
    return frame;
}

QLabel* PanelTitle(const char* name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromUtf8(name));
    label->setStyleSheet(QStringLiteral("font-weight: bold; color: %1;").arg(QString::fromUtf8(kDarkBlue)));
    return label;
}

QLabel* Caption(const QString& text, QWidget* parent, QWidget* buddy) {
    auto* label = new QLabel(text, parent);
    // Without a buddy the label is plain text, as for a heading over a group of options.
    if (buddy == nullptr) return label;
    label->setBuddy(buddy);
    // A list is not named by its buddy label: it takes the caption's text itself.
    if (qobject_cast<QAbstractItemView*>(buddy) != nullptr) buddy->setAccessibleName(text);
    return label;
}

QLabel* Hint(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: #606060;"));
    label->setWordWrap(true);
    return label;
}

QToolButton* PictureButton(const char* name, QStyle::StandardPixmap picture, const QString& toolTip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromUtf8(name));
    // The picture comes from the parent's style, so parent must not be null here.
    button->setIcon(parent->style()->standardIcon(picture));
    button->setToolTip(toolTip);
    button->setAccessibleName(toolTip);
    return button;
}

QPushButton* TextButton(const char* name, const QString& text, QWidget* parent, const QString& toolTip) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromUtf8(name));
    // An empty tip is the default argument and leaves the button without one.
    if (!toolTip.isEmpty()) button->setToolTip(toolTip);
    return button;
}

}  // namespace sv

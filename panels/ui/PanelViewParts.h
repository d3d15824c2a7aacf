// Pieces every panel view is laid out with: the bold dark-blue frames and titles, captions,
// hint labels, small picture buttons and the Edit buttons of template boxes.
// The thread of the windows only.
#pragma once

#include <QStyle>
#include <QString>

class QGroupBox;
class QLabel;
class QPushButton;
class QToolButton;
class QWidget;

namespace sv {

// A frame with a bold dark-blue title.
QGroupBox* PanelFrame(const char* name, const QString& title, QWidget* parent);
// The look of PanelFrame given to a frame made elsewhere; returns it.
QGroupBox* StylePanelFrame(QGroupBox* frame, const char* name);
// A bold dark-blue label.
QLabel* PanelTitle(const char* name, const QString& text, QWidget* parent);
// A caption in front of a box; with a buddy, the box takes the caption's text as its name (what a
// screen reader says) and the caption's mnemonic.
QLabel* Caption(const QString& text, QWidget* parent, QWidget* buddy = nullptr);
// A grey hint beside a box.
QLabel* Hint(const QString& text, QWidget* parent);
// A small button showing one of the style's pictures, with a tool tip that is also its name.
QToolButton* PictureButton(const char* name, QStyle::StandardPixmap picture, const QString& toolTip, QWidget* parent);
QPushButton* TextButton(const char* name, const QString& text, QWidget* parent, const QString& toolTip = {});

}  // namespace sv

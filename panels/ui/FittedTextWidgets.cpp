#include "panels/ui/FittedTextWidgets.h"

#include "foundation/ui/UtilTextToPixels.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLayout>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>

#include <algorithm>

namespace sv {

namespace {

QString FitPath(const QString& path, const QFont& font, int width) {
    return QString::fromStdString(ElidePathToPixelWidth(path.toStdString(), font, width));
}

}  // namespace

PathLabel::PathLabel(QWidget* parent) : QLabel(parent) {
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setTextFormat(Qt::PlainText);
}

void PathLabel::SetPath(const QString& path) {
    path_ = path;
    Fit();
}

void PathLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    Fit();
}

void PathLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) Fit();
}

void PathLabel::Fit() {
    const QString shown = FitPath(path_, font(), contentsRect().width());
    if (shown != text()) setText(shown);
    setToolTip(shown == path_ ? QString() : path_);
}

PathComboBox::PathComboBox(QWidget* parent) : QComboBox(parent) {
    // The width comes from the layout, never from the items.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
}

QString PathComboBox::ShownText() const {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return option.currentText;
}

void PathComboBox::initStyleOption(QStyleOptionComboBox* option) const {
    QComboBox::initStyleOption(option);
    if (isEditable() || option->currentText.isEmpty()) return;
    // The label is drawn a pixel in from each side of the text field.
    const int width = style()->subControlRect(QStyle::CC_ComboBox, option, QStyle::SC_ComboBoxEditField, this).width() - 2;
    option->currentText = FitPath(option->currentText, font(), width);
}

FittedTitleFrame::FittedTitleFrame(QWidget* parent) : QGroupBox(parent) {}

void FittedTitleFrame::SetFullTitle(const QString& title) {
    fullTitle_ = title;
    setAccessibleName(title);
    Fit();
}

QSize FittedTitleFrame::minimumSizeHint() const {
    // The layout's minimum holds the frame's margins and the title's height.
    return layout() != nullptr ? layout()->totalMinimumSize() : QGroupBox::minimumSizeHint();
}

void FittedTitleFrame::resizeEvent(QResizeEvent* event) {
    QGroupBox::resizeEvent(event);
    Fit();
}

void FittedTitleFrame::changeEvent(QEvent* event) {
    QGroupBox::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) Fit();
}

void FittedTitleFrame::Fit() {
    ensurePolished();  // a style sheet may set the title's font
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    option.text = fullTitle_;
    const QRect whole = style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, this);
    // The title keeps the indent it has on the left on its right too.
    const int room = width() - 2 * std::max(whole.left(), 0);
    const int overflow = whole.width() - room;
    const QFontMetrics metrics(font());
    const QString shown =
        overflow <= 0 ? fullTitle_
                      : metrics.elidedText(fullTitle_, Qt::ElideRight, metrics.horizontalAdvance(fullTitle_) - overflow);
    if (shown != title()) setTitle(shown);
}

}  // namespace sv

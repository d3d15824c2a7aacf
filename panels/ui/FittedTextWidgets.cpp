#include "panels/ui/FittedTextWidgets.h"

#include "foundation/ui/UtilTextToPixels.h"

#include <QEvent>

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

}  // namespace sv

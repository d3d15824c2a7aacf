#include "foundation/ui/UtilTextToPixels.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QString>
#include <QWidget>

#include <cmath>

namespace sv {

std::int32_t TextWidthPixels(const std::string& text, const QFont& font) {
    return QFontMetrics(font).horizontalAdvance(QString::fromStdString(text));
}

std::string PadToPixelWidth(const std::string& text, const QFont& font, std::int32_t width) {
    const QFontMetrics metrics(font);
    QString padded = QString::fromStdString(text);
    int current = metrics.horizontalAdvance(padded);
    if (current >= width) return text;
    for (;;) {
        const int next = metrics.horizontalAdvance(padded + QLatin1Char(' '));
        // A blank that adds no width would never reach the width: stop there.
        if (next >= width || next <= current) break;
        padded += QLatin1Char(' ');
        current = next;
    }
    return padded.toStdString();
}

std::int32_t TwipsToPixels(std::int32_t twips, const QWidget* widget) {
    const QScreen* screen = widget != nullptr && widget->screen() != nullptr ? widget->screen()
                                                                           : QGuiApplication::primaryScreen();
    const double dpi = screen != nullptr ? screen->logicalDotsPerInch() : 96.0;
    return static_cast<std::int32_t>(std::lround(twips / 15.0 * dpi / 96.0));
}

}  // namespace sv

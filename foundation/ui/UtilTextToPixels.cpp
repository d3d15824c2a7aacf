#include "foundation/ui/UtilTextToPixels.h"

#include <QFont>
#include <QFontMetrics>
#include <QString>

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

}  // namespace sv

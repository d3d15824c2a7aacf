/*
 * Measures text with QFontMetrics and uses the measurements to pad a text or shorten a path to a
 * pixel width; also converts twips to pixels. The results hold only for the font or screen they
 * were computed with.
 */
#include "foundation/ui/UtilTextToPixels.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <algorithm>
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
        // Measures the whole text each time instead of adding up blank widths. With blanks 4
        // pixels wide, a text of 90 and a width of 100 grow to 94 and 98, and stop because 102 is
        // too wide.
        const int next = metrics.horizontalAdvance(padded + QLatin1Char(' '));
        // A blank that adds no width would never reach the width: stop there.
        if (next >= width || next <= current) break;
        padded += QLatin1Char(' ');
        current = next;
    }
    return padded.toStdString();
}

std::string ElidePathToPixelWidth(const std::string& path, const QFont& font, std::int32_t width) {
    const QFontMetrics metrics(font);
    const QString text = QString::fromStdString(path);
    if (metrics.horizontalAdvance(text) <= width) return path;
    const qsizetype slash = text.lastIndexOf(QLatin1Char('/'));
    // A path without a folder part before its last "/", or one that ends in "/", has no name to
    // protect and is cut from the left below.
    if (slash > 0 && slash + 1 < text.size()) {
        const QString name = text.mid(slash);  // with its "/"
        const QStringList folders = text.left(slash).split(QLatin1Char('/'));
        // Whole folders give way from the middle, those nearer the file kept longer; the first
        // stays, so an absolute path still begins with "/".
        for (qsizetype keep = folders.size() - 1; keep >= 1; --keep) {
            // For "/a/b/c/f.txt" the folders are "", "a", "b" and "c". Keeping 3 gives head 1 and
            // tail 2, so "/…/b/c/f.txt"; then come "/…/c/f.txt" and "/…/f.txt".
            const qsizetype head = std::max<qsizetype>(1, keep / 2);
            const qsizetype tail = keep - head;
            QStringList shown = folders.mid(0, head);
            QStringList after = folders.mid(folders.size() - tail, tail);
            // Folders a shorter form already gave up ("...") go into the one "…".
            while (shown.size() > 1 && shown.back() == QLatin1String("...")) shown.removeLast();
            while (!after.isEmpty() && after.front() == QLatin1String("...")) after.removeFirst();
            shown << QString(QChar(0x2026)) << after;
            const QString candidate = shown.join(QLatin1Char('/')) + name;
            if (metrics.horizontalAdvance(candidate) <= width) return candidate.toStdString();
        }
    }
    return metrics.elidedText(text, Qt::ElideLeft, width).toStdString();
}

std::int32_t TwipsToPixels(std::int32_t twips, const QWidget* widget) {
    const QScreen* screen = widget != nullptr && widget->screen() != nullptr ? widget->screen()
                                                                           : QGuiApplication::primaryScreen();
    const double dpi = screen != nullptr ? screen->logicalDotsPerInch() : 96.0;
    // Rounds to the nearest pixel, halves away from zero: 150 twips at 120 dots per inch are 12.5,
    // which gives 13.
    return static_cast<std::int32_t>(std::lround(twips / 15.0 * dpi / 96.0));
}

}  // namespace sv

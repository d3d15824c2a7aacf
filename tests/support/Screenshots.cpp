/*
 * Grabs a widget or takes a ready picture, checks that something was drawn and writes it as PNG if
 * a folder is named. The widget overload ends in the image overload, so both share the checks,
 * which run even when nothing is saved.
 */
#include "tests/support/Screenshots.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>

namespace sv::test {

bool OneColour(const QImage& image) {
    // Needs at least one pixel; SaveScreenshot rules out empty images before it calls this.
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != first) return false;
        }
    }
    return true;
}

std::string ScreenshotFolder() {
    const char* folder = std::getenv("SV_SCREENS_DIR");
    return folder != nullptr ? std::string(folder) : std::string();
}

bool SaveScreenshot(QWidget& widget, const std::string& name) {
    widget.ensurePolished();
    if (!widget.isVisible()) widget.show();
    // Delivers the pending show and layout events before the grab.
    QApplication::processEvents();
    return SaveScreenshot(widget.grab().toImage(), name);
}

bool SaveScreenshot(const QImage& image, const std::string& name) {
    if (image.isNull() || image.width() == 0 || image.height() == 0) {
        ADD_FAILURE() << "screenshot " << name << ": nothing was grabbed";
        return false;
    }
    if (OneColour(image)) {
        ADD_FAILURE() << "screenshot " << name << ": the picture is of one colour";
        return false;
    }
    const std::string folder = ScreenshotFolder();
    if (folder.empty()) return true;
    // Succeeds for an existing folder too; if it cannot be created, the save below reports it.
    QDir().mkpath(QString::fromStdString(folder));
    const QString path = QDir(QString::fromStdString(folder)).filePath(QString::fromStdString(name) + ".png");
    if (!image.save(path, "PNG")) {
        ADD_FAILURE() << "screenshot " << name << ": cannot write " << path.toStdString();
        return false;
    }
    return true;
}

}  // namespace sv::test

/*
 * Checks that the icon keys used by the toolbar and the tree lead to pictures with something drawn
 * on them, and puts the icons on one sheet for a screenshot. The first test works on a fixed list
 * of keys and counts pixels; the second goes through the keys that ProgramIconKeys reports.
 */
#include "foundation/ui/ProgramIcons.h"

#include "tests/support/Screenshots.h"

#include <QGridLayout>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

namespace sv {
namespace {

TEST(ProgramIconsTest, EveryToolbarAndTreeKeyHasAPicture) {
    for (const char* key : {"Open", "Save", "Monitor", "Start", "Pause", "Cancel", "Documents", "Reports", "HelpY", "lt",
                            "Input", "Profile", "Barcodes", "Output", "Scripts", "Status"}) {
        const QIcon icon = ProgramIcon(key);
        ASSERT_FALSE(icon.isNull()) << key;
        const QImage image = icon.pixmap(32, 32).toImage();
        // An icon can be non-null and still blank, so the pixels that are not fully transparent
        // are counted. More than 40 are required, out of 1024 at 32 by 32.
        int drawn = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) drawn += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
        }
        EXPECT_GT(drawn, 40) << key << " draws next to nothing";
    }
    // An unknown key gives a null icon, not a replacement picture.
    EXPECT_TRUE(ProgramIcon("NoSuchKey").isNull());
}

// Every picture, enabled and disabled, at the toolbar's size and the tree's.
TEST(ScreensTest, ProgramIcons) {
    QWidget sheet;
    auto* grid = new QGridLayout(&sheet);
    int column = 0;
    // A column for each key, with the enabled icon, the disabled one, the small one and the key
    // name from top to bottom.
    for (const std::string& key : ProgramIconKeys()) {
        auto* big = new QToolButton(&sheet);
        big->setIcon(ProgramIcon(key));
        big->setIconSize(QSize(32, 32));
        big->setAutoRaise(true);
        auto* gray = new QToolButton(&sheet);
        gray->setIcon(ProgramIcon(key));
        gray->setIconSize(QSize(32, 32));
        gray->setAutoRaise(true);
        // Qt derives the grey look from the same icon when the button is disabled.
        gray->setEnabled(false);
        auto* small = new QLabel(&sheet);
        small->setPixmap(ProgramIcon(key).pixmap(16, 16));
        small->setAlignment(Qt::AlignCenter);
        auto* name = new QLabel(QString::fromStdString(key), &sheet);
        name->setAlignment(Qt::AlignCenter);
        grid->addWidget(big, 0, column);
        grid->addWidget(gray, 1, column);
        grid->addWidget(small, 2, column);
        grid->addWidget(name, 3, column);
        ++column;
    }
    EXPECT_TRUE(test::SaveScreenshot(sheet, "icons"));
}

}  // namespace
}  // namespace sv

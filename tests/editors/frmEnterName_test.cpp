// The name prompt offscreen: its caption and label follow the kind of name, OK returns the typed
// text, Cancel and the close box return nothing, and an answer never carries over to the next
// showing; and its picture for `make screens`.
#include "editors/frmEnterName.h"

#include "tests/support/Screenshots.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace sv {
namespace {

class EnterNameTest : public ::testing::Test {
protected:
    EnterNameTest() {
        prompt = EnterNamePrompt(dialog, [this](QDialog& shown) {
            shown.show();
            if (whileShown) whileShown();
            if (shown.isVisible()) shown.hide();
            return shown.result();
        });
    }

    frmEnterName dialog;
    std::function<void()> whileShown;
    NamePrompt prompt;
};

TEST_F(EnterNameTest, CaptionAndLabelNameTheKindAndTheBoxHoldsThePreset) {
    std::string caption;
    std::string label;
    std::string text;
    whileShown = [&] {
        caption = dialog.windowTitle().toStdString();
        label = dialog.Label1().text().toStdString();
        text = dialog.txtName().text().toStdString();
        dialog.CancelButton().click();
    };
    EXPECT_EQ(prompt("Report", "Session Logs_1"), std::nullopt);
    EXPECT_EQ(caption, "Enter Report Name");
    EXPECT_EQ(label, "Report Name");
    EXPECT_EQ(text, "Session Logs_1");

    EXPECT_EQ(prompt("Field", ""), std::nullopt);
    EXPECT_EQ(caption, "Enter Field Name");
    EXPECT_EQ(label, "Field Name");
}

TEST_F(EnterNameTest, OkAnswersWithTheTypedTextAndOnlyForItsOwnShowing) {
    whileShown = [&] {
        dialog.txtName().selectAll();
        QTest::keyClicks(&dialog.txtName(), " Daily ");
        dialog.OKButton().click();
    };
    EXPECT_EQ(prompt("Report", "Session Report"), " Daily ");  // the caller trims

    // Each way out but OK is a cancel, even right after an OK.
    const std::function<void()> ways[] = {
        [&] { dialog.CancelButton().click(); },
        [&] { dialog.close(); },
        [&] { QTest::keyClick(&dialog.txtName(), Qt::Key_Escape); },
        [] {},  // left open: the caller's modal loop ended some other way
    };
    for (const auto& way : ways) {
        whileShown = [&] {
            QTest::keyClicks(&dialog.txtName(), "x");
            way();
        };
        EXPECT_EQ(prompt("Report", "Daily"), std::nullopt);
        EXPECT_FALSE(dialog.bOk);
    }

    whileShown = [&] { QTest::keyClick(&dialog.txtName(), Qt::Key_Return); };  // OK is the default
    EXPECT_EQ(prompt("Report", "Weekly"), "Weekly");
}

using ScreensEnterNameTest = EnterNameTest;

TEST_F(ScreensEnterNameTest, NamePromptForAReport) {
    whileShown = [&] {
        dialog.txtName().deselect();
        EXPECT_TRUE(test::SaveScreenshot(dialog, "name-prompt-report"));
    };
    prompt("Report", "Session Logs_1");
}

}  // namespace
}  // namespace sv

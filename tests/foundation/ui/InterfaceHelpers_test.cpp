/*
 * Checks the small helpers that dialogs and windows share: error and question boxes, coded combo
 * items, toolbar buttons, sizes and positions, box colours and the picker for image files. Most
 * tests build a bare widget, call one helper and read the widget back. Message boxes are caught by
 * MessageBoxCapture and file dialogs by a provider, so no test waits for a user. The pending
 * error, the file dialog provider and the dialog owner are global state; the tests clear or
 * restore them, or check that the helper did.
 */
#include "foundation/ui/InterfaceHelpers.h"
#include "foundation/ui/QtMessageBoxes.h"
#include "foundation/ui/UtilTextToPixels.h"

#include "foundation/SvError.h"
#include "foundation/UtilFileSystem.h"
#include "foundation/UtilStrings.h"

#include "tests/support/MessageBoxCapture.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TempDir.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolBar>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace sv {
namespace {

TEST(ShowErrorMessageTest, ShowsThePendingErrorOnceAndClearsIt) {
    test::MessageBoxCapture boxes;
    // The pending error is global, so one left by an earlier test would otherwise show up here.
    ClearPendingError();
    ShowErrorMessage("Copying failed");
    EXPECT_TRUE(boxes.Texts().empty()) << "no pending error, no box, even with a text";

    // The box has the caller's text first, then the source of the error, then its description, a
    // line for each. Without a text it begins with the source. The error numbers do not appear.
    SetPendingError(SvError(70, "CopyFile", "Permission denied"));
    ShowErrorMessage("Copying failed");
    SetPendingError(SvError(5, "Dialog", "bad call"));
    ShowErrorMessage();
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"Copying failed\nError from CopyFile\nPermission denied\n",
                                                       "Error from Dialog\nbad call\n"}));
    // Showing the error uses it up, which is why the third call below adds no box and the count
    // stays at 2.
    EXPECT_FALSE(PendingError().has_value());
    ShowErrorMessage("again");
    EXPECT_EQ(boxes.Texts().size(), 2u);
}

TEST(ShowOpenFailedTest, SaysWhetherThePathIsGoneOrTheDesktopCouldNotOpenIt) {
    test::TempDir dir;
    const std::string file = dir.File("results.xml");
    ASSERT_TRUE(StringToFile(file, "<r/>", false));
    const struct {
        std::string path;
        const char* why;
    } cases[] = {
        {file, "The desktop has no program to open it with"},
        {dir.path(), "The desktop has no program to open it with"},
        {dir.File("gone.xml"), "It does not exist (any more)."},
    };
    for (const auto& c : cases) {
        // A new capture for each case, so that request 0 is the box of this case. rfind with
        // position 0 asks whether the text starts with the given words.
        test::MessageBoxCapture boxes;
        ShowOpenFailed(c.path);
        ASSERT_EQ(boxes.Requests().size(), 1u);
        EXPECT_EQ(boxes.Requests()[0].text.rfind("Could not open " + c.path + "\n", 0), 0u) << boxes.Requests()[0].text;
        EXPECT_NE(boxes.Requests()[0].text.find(c.why), std::string::npos) << boxes.Requests()[0].text;
        EXPECT_EQ(boxes.Requests()[0].icon, MsgIcon::Warning);
    }
}

TEST(SelectComboByCodeTest, SelectsThePositionAndConvertsCodedItems) {
    // An item "[102]Per barcode" becomes the text "Per barcode" with 102 as its data, and an item
    // without a code stays as it is. In the second row an item is already selected, so position 1
    // is ignored while the texts are still converted. In the third row position 3 lies beyond the
    // last index 2, and nothing changes. An empty textsAfter marks a row that must throw.
    const struct {
        QStringList items;
        int selectedBefore;
        int position;
        int selectedAfter;
        QStringList textsAfter;
        std::int32_t codeAfter;  // data of the selected item; -1: no data
    } cases[] = {
        {{"[101]Single folder", "[102]Per barcode", "plain"}, -1, 1, 1, {"Single folder", "Per barcode", "plain"}, 102},
        {{"[101]Single folder", "[102]Per barcode"}, 0, 1, 0, {"Single folder", "Per barcode"}, 101},  // kept
        {{"[1]a", "[2]b", "[3]c"}, -1, 3, -1, {"[1]a", "[2]b", "[3]c"}, -1},  // too short: untouched
        {{"[-7]minus", "[x]y]z"}, -1, 0, 0, {}, 0},                           // bad code below
    };
    for (const auto& c : cases) {
        QComboBox combo;
        combo.addItems(c.items);
        // Adding items to an empty combo box selects the first one, so even -1 has to be set
        // explicitly.
        combo.setCurrentIndex(c.selectedBefore);
        if (c.textsAfter.isEmpty()) {
            EXPECT_THROW(SelectComboByCode(combo, c.position), SvError) << c.items.join(",").toStdString();
            continue;
        }
        SelectComboByCode(combo, c.position);
        EXPECT_EQ(combo.currentIndex(), c.selectedAfter);
        QStringList texts;
        for (int i = 0; i < combo.count(); ++i) texts << combo.itemText(i);
        EXPECT_EQ(texts, c.textsAfter);
        if (c.codeAfter >= 0) {
            // -5 is the fallback for a combo box without a usable item and differs from the codes
            // in the table, so getting it back by mistake would be noticed.
            EXPECT_EQ(ComboItemData(combo, -5), c.codeAfter);
        }
        SelectComboByCode(combo, c.position);  // converted items stay as they are
        EXPECT_EQ(combo.itemText(0), c.textsAfter.front());
    }
    QComboBox empty;
    // Nothing is selected in an empty combo box, so the fallback comes back.
    EXPECT_EQ(ComboItemData(empty, -5), -5);
}

TEST(AddToolbarButtonTest, SeparatorsPlaceholdersAndButtons) {
    QToolBar toolbar;
    QIcon open = QApplication::style()->standardIcon(QStyle::SP_DialogOpenButton);
    // Only the key Open has a picture; other keys get a null icon.
    const ToolbarImages images = [&](const std::string& key) { return key == "Open" ? open : QIcon(); };
    // For a placeholder the caption argument is its width in twips: 200 twips are about 13 pixels
    // at 96 dpi. For a button the same argument is the text, and the one before it is the tooltip.
    QAction* placeholder = AddToolbarButton(toolbar, tbrPlaceholder, "pl", "", "200", "", images);
    QAction* button = AddToolbarButton(toolbar, tbrDefault, "Open", "Open Project", "Open", "Open", images);
    QAction* separator = AddToolbarButton(toolbar, tbrSeparator, "", "", "", "", images);
    QAction* documents = AddToolbarButton(toolbar, tbrButtonGroup, "Documents", "Documents", "Documents", "", images);
    QAction* reports = AddToolbarButton(toolbar, tbrButtonGroup, "Reports", "Reports", "Reports", "", images);

    EXPECT_EQ(placeholder->objectName(), "pl");
    EXPECT_EQ(toolbar.widgetForAction(placeholder)->width(), TwipsToPixels(200, &toolbar));
    EXPECT_EQ(button->objectName(), "Open");
    EXPECT_EQ(button->text(), "Open");
    EXPECT_EQ(button->toolTip(), "Open Project");
    EXPECT_FALSE(button->icon().isNull());
    EXPECT_TRUE(separator->isSeparator());
    EXPECT_TRUE(separator->objectName().isEmpty());
    for (QAction* a : {placeholder, button, separator, documents, reports}) {
        EXPECT_TRUE(a->isVisible() && a->isEnabled());
    }
    // Both are triggered in turn. Being in one exclusive group, the second takes the check mark
    // from the first.
    documents->trigger();
    reports->trigger();
    EXPECT_TRUE(reports->isChecked());
    EXPECT_FALSE(documents->isChecked()) << "the goal buttons are one group";
}

TEST(TwipsToPixelsTest, FifteenTwipsArePixelAtNinetySixDpi) {
    QWidget widget;
    // 1500 twips divided by 15 are 100 pixels at 96 dpi; a screen with 120 dpi scales that by 1.25
    // to 125. Without a screen the scale is 1.
    const double scale = widget.screen() != nullptr ? widget.screen()->logicalDotsPerInch() / 96.0 : 1.0;
    EXPECT_EQ(TwipsToPixels(1500, &widget), static_cast<int>(std::lround(100 * scale)));
    EXPECT_EQ(TwipsToPixels(0, &widget), 0);
}

TEST(CenterFormTest, NormalWindowsOnlyAreCentred) {
    QWidget form;
    form.resize(300, 200);
    form.move(0, 0);
    CenterForm(&form);
    const QRect screen = form.screen()->geometry();
    // Two pixels of tolerance leave room for whole-number centres of the frame and the screen.
    EXPECT_NEAR(form.frameGeometry().center().x(), screen.center().x(), 2);
    EXPECT_NEAR(form.frameGeometry().center().y(), screen.center().y(), 2);

    QWidget maximised;
    maximised.move(5, 6);
    // The state alone is enough, the window need not be shown. Moving a maximised window would
    // change the place it returns to.
    maximised.setWindowState(Qt::WindowMaximized);
    const QPoint before = maximised.pos();
    CenterForm(&maximised);
    EXPECT_EQ(maximised.pos(), before);
    // A null window is accepted and ignored.
    CenterForm(nullptr);
}

TEST(ColourHelpersTest, BoxesThatCannotBeEditedShowTheButtonFace) {
    const QColor face = QApplication::palette().color(QPalette::Button);
    const QColor window = QApplication::palette().color(QPalette::Base);
    // If the two colours were equal, the checks below would pass whatever the helpers did.
    ASSERT_NE(face, window);
    QLineEdit box;
    SetTextBoxColorByEnabled(box);
    EXPECT_EQ(box.palette().color(QPalette::Base), window);
    box.setEnabled(false);
    SetTextBoxColorByEnabled(box);
    // Asks for the disabled group by name, since that is the group a disabled box is painted with.
    EXPECT_EQ(box.palette().color(QPalette::Disabled, QPalette::Base), face);
    box.setEnabled(true);
    SetControlColorByEnabled(box);
    EXPECT_EQ(box.palette().color(QPalette::Base), window);
    // A read-only box is still enabled, so its colour is checked in the current group, not in the
    // disabled one.
    box.setReadOnly(true);
    SetTextBoxColorByLocked(box);
    EXPECT_EQ(box.palette().color(QPalette::Base), face);
    box.setReadOnly(false);
    SetTextBoxColorByLocked(box);
    EXPECT_EQ(box.palette().color(QPalette::Base), window);
}

class BrowseForImageFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Stands in front of the real dialog: it keeps the request for the checks, then throws or
        // returns the prepared answer. It captures the fixture, so TearDown has to take it out
        // before the fixture is gone.
        previous_ = SetFileDialogProvider([this](const FileDialogRequest& r) -> std::vector<std::string> {
            seen_ = r;
            ++shown_;
            if (fail_) throw std::runtime_error("no dialog");
            return answer_;
        });
    }
    void TearDown() override { SetFileDialogProvider(previous_); }

    test::TempDir dir_;
    // The latest request, overwritten by the next dialog.
    FileDialogRequest seen_;
    int shown_ = 0;
    bool fail_ = false;
    // What the user chooses; empty means cancelled.
    std::vector<std::string> answer_;
    FileDialogProvider previous_;
};

TEST_F(BrowseForImageFileTest, StartsAtThePathOrTheNearestFolder) {
    const std::string file = dir_.Write("scans/page.tif", "x");
    const std::string folder = dir_.path() + "/scans";
    // An existing file gives its folder and its name. A folder gives itself and no name. For
    // scans/missing/deeper.tif the search goes up to scans, and the name is dropped. An empty path
    // starts in the documents folder.
    const struct {
        std::string path;
        std::string folder;
        std::string name;
    } cases[] = {
        {file, folder, "page.tif"},
        {folder, folder, ""},
        {folder + "/missing/deeper.tif", folder, ""},
        {"", GetMyDocumentsFolder(), ""},
    };
    for (const auto& c : cases) {
        answer_ = {};
        EXPECT_EQ(BrowseForImageFile(c.path), "") << "cancelled";
        EXPECT_EQ(seen_.folder, c.folder) << c.path;
        EXPECT_EQ(seen_.fileName, c.name) << c.path;
        EXPECT_FALSE(seen_.save);
        EXPECT_FALSE(seen_.multiSelect);
    }
    // These are the defaults for a call that gives just a path; the call below passes its own
    // filter and title.
    EXPECT_EQ(seen_.title, "Enter File Name");
    EXPECT_EQ(seen_.filter, "Image Files (*.tif, *.jpg, *.bmp, *.pdf)|*.tif;*.jpg;*.bmp;*.pdf|All Files (*.*)|*.*|");

    QWidget owner;
    // The owner is taken for the next dialog and then reset, so the global pointer is not left on
    // a widget that ends with this test.
    gDialogOwner() = &owner;
    answer_ = {file};
    EXPECT_EQ(BrowseForImageFile(file, "Text (*.txt)|*.txt|", "Pick"), file);
    EXPECT_EQ(seen_.owner, &owner);
    EXPECT_EQ(gDialogOwner(), nullptr) << "the owner serves one dialog";
    EXPECT_EQ(seen_.title, "Pick");
    EXPECT_EQ(seen_.filter, "Text (*.txt)|*.txt|");
}

TEST_F(BrowseForImageFileTest, AFailureIsShownAsFod) {
    test::MessageBoxCapture boxes;
    // The exception from the provider does not leave the function. It is shown in a box with FOD
    // as the first line, the pending error is cleared, and the caller gets an empty path as after
    // a cancel.
    fail_ = true;
    EXPECT_EQ(BrowseForImageFile(dir_.path()), "");
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0].rfind("FOD\nError from ", 0), 0u) << boxes.Texts()[0];
    EXPECT_FALSE(PendingError().has_value());
}

// One question for the tests below, so the checks and the screenshot describe the same box.
MessageBoxRequest RemoveAllQuestion() {
    MessageBoxRequest request;
    request.text = "Do you want to remove all entries?";
    request.buttons = MsgButtons::YesNo;
    request.icon = MsgIcon::Question;
    request.defaultAnswer = MsgAnswer::No;
    return request;
}

TEST(QtMessageBoxTest, TheBoxHasTheRequestsButtonsAndDefault) {
    const MessageBoxRequest request = RemoveAllQuestion();
    const auto box = MakeQtMessageBox(request);
    EXPECT_EQ(box->windowTitle(), "Sortivo");
    EXPECT_EQ(box->text().toStdString(), request.text);
    EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
    EXPECT_EQ(box->icon(), QMessageBox::Question);
    EXPECT_EQ(box->detailedText(), "");

    MessageBoxRequest listed = request;
    // The details go to the part of the box that opens on request, and the main text stays short.
    listed.details = "/out/a.pdf\n/out/b.pdf";
    EXPECT_EQ(MakeQtMessageBox(listed)->detailedText().toStdString(), listed.details) << "the list on request";
}

TEST(ScreensTest, MessageBox) {
    const auto box = MakeQtMessageBox(RemoveAllQuestion());
    EXPECT_TRUE(test::SaveScreenshot(*box, "message-box"));
}

// The shots are the same on every machine: on an X display the desktop of the user's session
// (GNOME, KDE) would give the windows its own look, GNOME's with No before Yes.
TEST(ScreensTest, TheWindowsHaveNoDesktopsLook) {
    const auto box = MakeQtMessageBox(RemoveAllQuestion());
    // The order of the buttons is the trait that is checked: this layout puts Yes before No.
    EXPECT_EQ(box->style()->styleHint(QStyle::SH_DialogButtonLayout, nullptr, box.get()),
              QDialogButtonBox::WinLayout);
}

}  // namespace
}  // namespace sv

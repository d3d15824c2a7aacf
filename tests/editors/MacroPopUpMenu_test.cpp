/*
 * Drives the macro pop-up menu with real Qt widgets, which need a QApplication to exist first.
 * InitMacroMenu ties the menu to a box and tells whether the caret is outside a token,
 * AddMacroMenuItem fills it, ShowMacroMenu opens it, and a triggered item reaches onCommand with
 * that box. The last test checks the order in which the file name editor's hooks run.
 */
#include "editors/MacroPopUpMenu.h"

#include "foundation/clsXmlSettings.h"
#include "processing/MacroContext.h"
#include "processing/clsMacros.h"

#include "tests/support/MessageBoxCapture.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace sv {
namespace {

class MacroPopUpMenuTest : public ::testing::Test {
protected:
    MacroPopUpMenuTest() : menu_(&owner_, macros_) {
        macros_.Add("$PREP", "Preset report", "", "");
        macros_.Add("InpFile", "Input file name", "", "");
        macros_.Add("*BcValue1", "Primary barcode value", "", "");
        box_.setParent(&owner_);
        box_.setText("Inv-<BcValue1>-<InpFile>");
    }

    std::vector<std::pair<std::string, std::string>> Items() const {
        std::vector<std::pair<std::string, std::string>> items;
        for (QAction* item : menu_.Items()) {
            items.emplace_back(item->text().toStdString(), MacroPopUpMenu::Command(*item));
        }
        return items;
    }

    QWidget owner_;
    // A member that also has owner_ as its parent. Declared after owner_, it is destroyed first
    // and leaves its parent, which would otherwise try to delete it.
    QLineEdit box_;
    MacroContext context_;
    clsXmlSettings settings_;
    clsMacros macros_{context_, settings_};
    MacroPopUpMenu menu_;
};

TEST_F(MacroPopUpMenuTest, ItemsCarryTheirCommands) {
    EXPECT_TRUE(menu_.InitMacroMenu(box_));
    EXPECT_EQ(menu_.PopUpTextBox(), &box_);
    // InitMacroMenu leaves one spare item; each add fills it and appends another, so three adds
    // give four. An empty caption falls back to the catalogue's description, and a parameter
    // follows the command after a colon.
    menu_.AddMacroMenuItem("$PREP", "Standard report", "PSTD");
    menu_.AddMacroMenuItem("InpFile", "", "");
    menu_.AddMacroMenuItem("BcValue1", "", "x");
    using Shown = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(Items(), (Shown{{"Standard report", "<$PREP>:PSTD"},
                              {"Input file name", "<InpFile>"},
                              {"Primary barcode value", "*<BcValue1>:x"},
                              {"", ""}}))
        << "the spare item waits for the next one";

    test::MessageBoxCapture boxes;
    menu_.AddMacroMenuItem("NoSuchMacro", "x", "");
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Invalid macro: NoSuchMacro"});
    EXPECT_EQ(menu_.Items().size(), 4u);

    // Showing removes the spare, 4 to 3, and returns while the menu is still open, so the test can
    // look at it.
    menu_.ShowMacroMenu(true);
    EXPECT_EQ(menu_.Items().size(), 3u);
    EXPECT_TRUE(menu_.Menu().isVisible());
    EXPECT_FALSE(gPopUpBusy());
    menu_.Menu().hide();

    // Preparing again keeps only the first item.
    EXPECT_TRUE(menu_.InitMacroMenu(box_));
    EXPECT_EQ(menu_.Items().size(), 1u);
}

TEST_F(MacroPopUpMenuTest, AClickHandsTheCommandAndTheBoxToTheHandler) {
    std::vector<std::pair<std::string, QLineEdit*>> ran;
    menu_.onCommand = [&](const std::string& command, QLineEdit* box) { ran.emplace_back(command, box); };
    menu_.InitMacroMenu(box_);
    menu_.AddMacroMenuItem("InpFile", "", "");
    menu_.ShowMacroMenu(true);
    menu_.Items()[0]->trigger();
    ASSERT_EQ(ran.size(), 1u);
    EXPECT_EQ(ran[0].first, "<InpFile>");
    EXPECT_EQ(ran[0].second, &box_);
    menu_.Menu().hide();
}

TEST(MacroPopUpMenuLifetimeTest, EitherTheOwnerOrTheMenuObjectMayGoFirst) {
    MacroContext context;
    clsXmlSettings settings;
    clsMacros macros(context, settings);
    {
        auto owner = std::make_unique<QWidget>();
        MacroPopUpMenu menu(owner.get(), macros);
        // Deleting a QWidget deletes its children, so the menu object's destructor then runs with
        // its owner gone. Nothing is compared; getting through the block is the check.
        owner.reset();  // the window closes first
    }
    QWidget owner;
    QPointer<QMenu> left;
    {
        MacroPopUpMenu menu(&owner, macros);
        left = &menu.Menu();
    }
    EXPECT_TRUE(left.isNull()) << "no menu is left whose items call a gone object";
}

TEST_F(MacroPopUpMenuTest, PreparingTellsWhetherTheCaretIsOutsideEveryToken) {
    box_.setText("Inv-<BcValue1>-x");  // the token spans 4..14
    // A selection is inside when either end falls within the token: 0..4 stops at its edge, 0..5
    // cuts into it. The pair 16, 2 selects backwards with length -14 and covers the token.
    const struct {
        int start, end;
        bool outside;
    } cases[] = {
        {0, 0, true},   {4, 4, true},   {5, 5, false},  {13, 13, false}, {14, 14, true},
        {0, 4, true},   {0, 5, false},  {14, 16, true}, {13, 16, false}, {16, 2, true},  // the whole token
    };
    for (const auto& c : cases) {
        box_.setSelection(c.start, c.end - c.start);
        if (c.start == c.end) box_.setCursorPosition(c.start);
        EXPECT_EQ(menu_.InitMacroMenu(box_), c.outside) << c.start << ".." << c.end;
    }
    // Positions count the box's characters, not bytes.
    box_.setText(QString::fromUtf8("\xc3\xa9\xc3\xa9<a>"));
    // The two accented letters take two bytes each, so the < is at character 2 but byte 4. Caret 3
    // is inside by characters and would look outside by bytes.
    box_.setCursorPosition(3);
    EXPECT_FALSE(menu_.InitMacroMenu(box_));
    box_.setCursorPosition(2);
    EXPECT_TRUE(menu_.InitMacroMenu(box_));
}

TEST(ShowFileNameEditorTest, SavesShowsAndGivesTheMenusBack) {
    std::vector<std::string> steps;
    FileNameEditorHooks hooks;
    ShowFileNameEditor(hooks);  // no hooks: nothing happens
    // Hooks may be left unset, so each has to be tested before it is called.
    hooks.saveConfigLocal = [&] { steps.push_back("save"); };
    hooks.showEditor = [&] { steps.push_back("editor"); };
    hooks.afterEditor = [&] { steps.push_back("menus"); };
    ShowFileNameEditor(hooks);
    EXPECT_EQ(steps, (std::vector<std::string>{"save", "editor", "menus"}));
}

}  // namespace
}  // namespace sv

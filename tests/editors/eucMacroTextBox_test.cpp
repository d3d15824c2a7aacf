/*
 * Drives the macro template box as a user would, with key presses, mouse clicks, the clipboard and
 * its pop-up menu, and compares the template with its readable form. A menu click goes through the
 * connected commands to the box, which may open a file, folder or list dialog; hooks answer those
 * dialogs, so no test waits for input. Later tests bind boxes to panel fields and follow edits
 * both ways, into the project document and back from a loaded field. Counting listeners shows that
 * boxes built and destroyed over one field leave nothing behind.
 */
#include "editors/eucMacroTextBox.h"

#include "editors/MacroPopUpMenu.h"
#include "editors/QtPopUpCommands.h"
#include "foundation/UtilFileSystem.h"
#include "foundation/UtilStrings.h"
#include "foundation/UtilXmlAPI.h"
#include "foundation/ui/FileDialogRunner.h"
#include "foundation/ui/QtFileDialogs.h"
#include "foundation/ui/frmFileSelector.h"
#include "panels/ControlBinder.h"
#include "panels/ControlContainer.h"
#include "panels/ProjectDocument.h"
#include "processing/MacroCatalogue.h"
#include "foundation/clsXmlSettings.h"
#include "processing/MacroContext.h"
#include "processing/clsMacros.h"

#include "tests/support/MessageBoxCapture.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TempDir.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace sv {
namespace {

// A window with a pop-up menu whose clicks run the commands, as the main window has it.
class MacroTextBoxTest : public ::testing::Test {
protected:
    // menu_ takes the window and the macro table, and commands_ takes the table, so both have to
    // be declared after them. The lambda is only stored here and runs once a list dialog is
    // opened.
    MacroTextBoxTest()
        : menu_(&window_, macros_), commands_(macros_, QtPopUpServices([this](QDialog& d) { return RunList(d); })) {
        BuildMacroTable(macros_);
        ConnectMacroCommands(menu_, commands_);
        new QVBoxLayout(&window_);
        previousProvider_ = SetFileDialogProvider(&ShowQtFileDialog);
    }

    // The hook and the provider are global. Hooks set by the tests capture local variables by
    // reference, so one left in place would point at dead objects when the next dialog opens.
    ~MacroTextBoxTest() override {
        SetFileDialogHook({});
        SetFileDialogProvider(previousProvider_);
    }

    // The window is the parent and owns the box, so the returned reference stays valid for the
    // whole test. Init2 comes last because it decides from the list, and from any text, which
    // parts of the box are shown.
    eucMacroTextBox& AddBox(const std::string& caption, const std::string& list) {
        auto* box = new eucMacroTextBox(macros_, &window_);
        window_.layout()->addWidget(box);
        box->SetPopUpMenu(&menu_);
        box->SetName(caption);
        box->cList = list;
        box->Init2();
        return *box;
    }

    // The file list dialog: the test's entries are added and OK is pressed.
    int RunList(QDialog& dialog) {
        // The cast is to a reference, so any other kind of dialog throws here and the test does
        // not pass by accident.
        auto& list = dynamic_cast<frmFileSelector&>(dialog);
        for (const std::string& entry : listEntries_) list.AddS(entry);
        // The dialog keeps its own flag for OK, which is set here along with the accepted result.
        list.bOk = true;
        return QDialog::Accepted;
    }

    // Sends real key events, so each character meets the box's key filter; setText would go round
    // it.
    static void Type(QLineEdit& box, const char* keys) { QTest::keyClicks(&box, QString::fromUtf8(keys)); }

    QWidget window_;
    MacroContext context_;
    clsXmlSettings settings_;
    clsMacros macros_{context_, settings_};
    MacroPopUpMenu menu_;
    MacroPopUpCommands commands_;
    std::vector<std::string> listEntries_;
    FileDialogProvider previousProvider_;
    test::MessageBoxCapture boxes_;  // no box ever waits for a user
};

TEST_F(MacroTextBoxTest, TypedCharactersFollowTheBoxKind) {
    const struct {
        const char* caption;
        const char* typed;
        const char* result;
    } cases[] = {
        {"File", "ab?c:d\\e/f*g|h", "abcdefgh"},
        {"Folder", "C:/scans\\in?", "C/scans\\in"},  // no drive letters: ":" is refused everywhere
        {"Extension", ".t:i/f", ".tif"},
        {"File", "<InpFile>", "InpFile"},              // macros come through the menu, not the keys
        {"Pattern", "a?b<c", "a?b<c"},                 // a box without rules
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption + std::string(" ") + c.typed);
        // A fresh box for each case, since the caption fixes the rules and the text has to start
        // out empty.
        eucMacroTextBox& box = AddBox(c.caption, "<$CL>");
        Type(box.txtCode(), c.typed);
        EXPECT_EQ(box.text(), c.result);
        // A refused key must not move the caret, so after the last key it stands right behind the
        // characters that were accepted.
        EXPECT_EQ(box.txtCode().cursorPosition(), box.txtCode().text().size());
    }
    eucMacroTextBox& box = AddBox("File", "<$CL>");
    box.setText("ab");
    box.txtCode().setCursorPosition(1);
    Type(box.txtCode(), "?");
    EXPECT_EQ(box.text(), "ab");
    EXPECT_EQ(box.txtCode().cursorPosition(), 1) << "a refused key leaves the caret too";
}

TEST_F(MacroTextBoxTest, DeleteAndBackspaceKeepTokensWhole) {
    eucMacroTextBox& box = AddBox("File", "<$CL>");
    QLineEdit& code = box.txtCode();
    box.setText("a<InpFile>b");
    code.setCursorPosition(1);
    QTest::keyClick(&code, Qt::Key_Delete);
    EXPECT_EQ(box.text(), "a<InpFile>b");
    code.setCursorPosition(10);
    QTest::keyClick(&code, Qt::Key_Backspace);
    EXPECT_EQ(box.text(), "a<InpFile>b");
    // Position 11 is behind the "b", outside the token, so the key works as usual. The Delete at
    // position 0 further down likewise takes only the "a".
    code.setCursorPosition(11);
    QTest::keyClick(&code, Qt::Key_Backspace);
    EXPECT_EQ(box.text(), "a<InpFile>");
    code.setCursorPosition(0);
    QTest::keyClick(&code, Qt::Key_Delete);
    EXPECT_EQ(box.text(), "<InpFile>");
    // The rule protects a token from being cut in part. This selection covers all nine characters
    // of <InpFile>, so removing it leaves no broken piece.
    code.setSelection(0, 9);  // a whole token selected goes at once
    QTest::keyClick(&code, Qt::Key_Backspace);
    EXPECT_EQ(box.text(), "");
}

TEST_F(MacroTextBoxTest, ChangesAreCleanedAndShownReadable) {
    eucMacroTextBox& box = AddBox("File", "<$CL>");
    int changes = 0;
    box.onChange = [&] { ++changes; };
    box.setText(" <SessionID> ");
    EXPECT_EQ(box.text(), "<SessionID>");
    EXPECT_EQ(box.txtRead().text().toStdString(), "<Session Id>");
    // The cleaned text has 11 characters, so the caret is at its end and not at a position counted
    // with the blanks that were removed.
    EXPECT_EQ(box.txtCode().cursorPosition(), 11);
    // Cleaning rewrites the text inside the same edit, yet the listener hears of one change and
    // not two.
    EXPECT_EQ(changes, 1);

    QApplication::clipboard()->setText("<NoSuchMacro>x");
    box.setText("");
    // The insert filter passes the unknown token whole, and the clean-up that follows drops it,
    // leaving only the "x".
    QTest::keyClick(&box.txtCode(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box.text(), "x");
    // Here the filter does the work: "?", the line break and ":" go, and the known token stays.
    // Shift+Insert is a second way to paste and must be filtered just like Ctrl+V.
    QApplication::clipboard()->setText("?<InpBaseName>\n:y");
    QTest::keyClick(&box.txtCode(), Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(box.text(), "x<InpBaseName>y");
    EXPECT_EQ(box.txtRead().text().toStdString(), "x<Input base name>y");

    // Words can be typed; the template never keeps blanks at its ends.
    box.setText("");
    // The leading blank goes at once, but a trailing one stays in the code box while typing. If it
    // were cut immediately, the blank between "My" and "Scans" could never be entered. The
    // readable form is trimmed already, and FinishTyping trims the code.
    Type(box.txtCode(), " My Scans ");
    EXPECT_EQ(box.text(), "My Scans ");
    EXPECT_EQ(box.txtRead().text().toStdString(), "My Scans");
    box.FinishTyping();
    EXPECT_EQ(box.text(), "My Scans");
}

TEST_F(MacroTextBoxTest, AClickInsideATokenSelectsItAndDisablesTheListButton) {
    eucMacroTextBox& box = AddBox("File", "<$CL><SessionID>");
    // Mouse positions are meaningful only once the window is shown and laid out.
    window_.show();
    box.setText("ab<InpFile>");
    QLineEdit& code = box.txtCode();
    // The point of the box where the caret goes to position 5 (inside the token).
    const int y = code.height() / 2;
    // Character widths depend on the font, so the point is searched pixel by pixel. The token
    // spans 2 to 11, which puts position 5 well inside it; if the search runs off the box, the
    // assertion below stops the test.
    int x = 0;
    while (x < code.width() && code.cursorPositionAt(QPoint(x, y)) < 5) ++x;
    ASSERT_LT(x, code.width());
    QTest::mouseClick(&code, Qt::LeftButton, {}, QPoint(x, y));
    EXPECT_EQ(code.selectedText().toStdString(), "<InpFile>");
    EXPECT_FALSE(box.cmdList().isEnabled());
    // The click left the token selected, so the key replaces all of it and "ab" is followed by
    // "z".
    Type(code, "z");
    EXPECT_EQ(box.text(), "abz") << "typing replaces the whole token";
    // A click near the right edge lands behind the text, outside any token, and that enables the
    // list button again.
    QTest::mouseClick(&code, Qt::LeftButton, {}, QPoint(code.width() - 4, y));
    EXPECT_TRUE(box.cmdList().isEnabled());
    // Ctrl-click does nothing more than a click.
    box.setText("<BcValue1:s1,3>");
    QTest::mouseClick(&code, Qt::LeftButton, Qt::ControlModifier, QPoint(x, y));
    EXPECT_EQ(box.text(), "<BcValue1:s1,3>");
}

TEST_F(MacroTextBoxTest, PartsShownAndLockedByListAndTemplate) {
    // The window is not shown in this test, so isVisible would be false for every part.
    // isVisibleTo asks whether a part would appear along with the window.
    eucMacroTextBox& empty = AddBox("Folder", "");
    EXPECT_FALSE(empty.txtCode().isVisibleTo(&window_));
    EXPECT_FALSE(empty.txtRead().isVisibleTo(&window_));
    EXPECT_FALSE(empty.cmdList().isVisibleTo(&window_));

    eucMacroTextBox& shown = AddBox("Folder", "");
    shown.setText("<OutputRoot>/x");
    // AddBox already ran Init2 while the text was empty. It has to run again now for the box to
    // notice that there is a template to show, though with no list it may not be edited.
    shown.Init2();
    EXPECT_TRUE(shown.txtCode().isVisibleTo(&window_));
    EXPECT_TRUE(shown.txtCode().isReadOnly());
    EXPECT_TRUE(shown.txtRead().isReadOnly());
    EXPECT_FALSE(shown.cmdList().isVisibleTo(&window_));
    // A locked box is set apart by its background, so only the difference from the normal colour
    // is checked.
    EXPECT_NE(shown.txtCode().palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));

    eucMacroTextBox& edited = AddBox("Folder", "<$CL><OutputRoot>");
    EXPECT_TRUE(edited.txtCode().isVisibleTo(&window_));
    EXPECT_FALSE(edited.txtCode().isReadOnly());
    EXPECT_TRUE(edited.cmdList().isVisibleTo(&window_));
    // The box has no text at this point, so the macro can only have been found in the list.
    EXPECT_TRUE(edited.IsMacroPresent("<OutputRoot>"));
    EXPECT_FALSE(edited.IsMacroPresent("<SessionID>"));
    edited.Init();
    EXPECT_TRUE(edited.cList.empty());
    EXPECT_TRUE(edited.text().empty());
}

TEST_F(MacroTextBoxTest, TheListButtonOffersTheListAndItsItemsRunOnTheBox) {
    // Seven entries give five items: <$IF> and <Bogus> produce none, and <$SEP> becomes a
    // separator that still takes up an index.
    eucMacroTextBox& box = AddBox("Folder", "<$CL><$IF><OutputRoot><$SD><$SEP><SessionID><Bogus>");
    window_.show();
    box.setText("/in/");
    QTest::mouseClick(&box.cmdList(), Qt::LeftButton);
    ASSERT_TRUE(menu_.Menu().isVisible());
    std::vector<std::string> shown;
    for (QAction* item : menu_.Items()) {
        shown.push_back(item->isSeparator() ? "-" : item->text().toStdString() + " = " + MacroPopUpMenu::Command(*item));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Clear = <$CL>", "Output root * = *<OutputRoot>",
                                               "Select Folder = <$SD>", "-", "Session Id  = <SessionID>"}))
        << "a command no window does yet and an unknown token give no item";
    // Index 4 is Session Id, counting the separator at 3. Its command has no star, so the token is
    // inserted at the caret behind "/in/".
    menu_.Items()[4]->trigger();
    EXPECT_EQ(box.text(), "/in/<SessionID>");
    // The star in front of this item's command makes it replace the whole text, where a plain
    // token would be inserted.
    menu_.Items()[1]->trigger();
    EXPECT_EQ(box.text(), "<OutputRoot>");
    menu_.Menu().hide();
}

TEST_F(MacroTextBoxTest, FileAndFolderDialogsByTheBindingItems) {
    test::TempDir dir;
    const std::string chosen = dir.path() + "/day.csv";
    // Starts as the opposite of the first expected mode, so AcceptSave below also proves that the
    // hook was called.
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    QStringList filters;
    QString suffix;
    SetFileDialogHook([&](QFileDialog& dialog) {
        mode = dialog.acceptMode();
        filters = dialog.nameFilters();
        suffix = dialog.defaultSuffix();
        dialog.selectFile(QString::fromStdString(chosen));
        // accept is protected in QFileDialog but public in QDialog, hence the call through the
        // base class.
        static_cast<QDialog&>(dialog).accept();
    });
    eucMacroTextBox& save = AddBox("File", "<$SF>");
    // The binding items shape the dialog: filesave makes it a save dialog with the given patterns
    // and an added entry for all files, and defext sets the suffix.
    save.SetBindingText("filesave[*.csv;*.txt]defext[csv]");
    save.ProcPopUpItem("<$SF>");
    EXPECT_EQ(mode, QFileDialog::AcceptSave);
    EXPECT_TRUE(filters.join("|").contains("*.csv *.txt")) << filters.join("|").toStdString();
    EXPECT_TRUE(filters.join("|").contains("(*)")) << "all files too";
    EXPECT_EQ(suffix.toStdString(), "csv");
    EXPECT_EQ(save.text(), chosen);

    StringToFile(chosen, "x", false);  // an open dialog takes existing files only
    eucMacroTextBox& open = AddBox("File", "<$SF>");
    // Without filesave the same command opens an existing file, and filefilters is taken as given,
    // with no entry for all files added.
    open.SetBindingText("filefilters[Scans|*.tif|]filetitle[Sample]");
    open.ProcPopUpItem("<$SF>");
    EXPECT_EQ(mode, QFileDialog::AcceptOpen);
    EXPECT_EQ(filters.join("|").toStdString(), "Scans (*.tif)");
    EXPECT_EQ(open.text(), chosen);

    std::filesystem::create_directory(dir.path() + "/out");
    SetFileDialogHook([&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Output folder");
        dialog.selectFile(QString::fromStdString(dir.path() + "/out"));
        static_cast<QDialog&>(dialog).accept();
    });
    eucMacroTextBox& folder = AddBox("Folder", "<$SD>");
    folder.SetBindingText("dirtitle[Output folder]");
    folder.ProcPopUpItem("<$SD>");
    // The dialog returns the folder without a closing slash. The box adds one, so that a file name
    // can follow directly.
    EXPECT_EQ(folder.text(), dir.path() + "/out/");
    EXPECT_TRUE(boxes_.Texts().empty());
}

TEST_F(MacroTextBoxTest, FileListDialogFillsTheBox) {
    test::TempDir dir;
    const std::string file = dir.path() + "/a.tif";
    StringToFile(file, "x", false);
    listEntries_ = {file, dir.path()};
    eucMacroTextBox& box = AddBox("Sources", "<$SM>");
    box.ProcPopUpItem("<$SM>");
    // Each entry is put in quotes and a blank separates them, so paths with blanks stay whole.
    // Files and folders are treated alike.
    EXPECT_EQ(box.text(), "\"" + file + "\" \"" + dir.path() + "\"");
}

TEST_F(MacroTextBoxTest, BoxesBoundToAProjectWriteItsSettings) {
    ControlContainer panel("oucTest");
    ControlField& folderField = panel.AddTextBox("txtFolder_", "Node[Test\\Folder]dirtitle[Folder]");
    ControlField& fileField = panel.AddTextBox("txtFile_", "Node[Test\\File]");
    // The third argument is the field's initial text; binding copies it into the box, as the check
    // after the Bind calls shows.
    ControlField& extField = panel.AddTextBox("txtExt_", "Node[Test\\Ext]", ".tif");
    eucMacroTextBox& folder = AddBox("Folder", "<$CL><$DD><OutputRoot><SessionID>");
    eucMacroTextBox& file = AddBox("File", "<$CL><SessionID><InpBaseName>");
    eucMacroTextBox& ext = AddBox("Extension", "<$CL><InpExt>");
    folder.Bind(folderField);
    file.Bind(fileField);
    ext.Bind(extField);
    EXPECT_EQ(ext.text(), ".tif");

    // The template is looked up when the menu item runs, so setting it after the commands were
    // built is early enough.
    commands_.defaultFolderTemplate = "<OutputRoot>/Docs/";
    folder.ProcPopUpItem("<$DD>");
    // The "?" is refused on the way in, so the macro chosen next lands directly behind "Scan-".
    Type(file.txtCode(), "Scan?-");
    file.ProcPopUpItem("<InpBaseName>");
    ext.ProcPopUpItem("*<InpExt>");

    XmlDoc doc = NewProjectDocument();
    // Only the panel is saved here, and the boxes are not asked for anything. The values can be
    // right only if each edit had already reached its bound field.
    SaveSettingsToDoc(panel, doc, kProjectRootPath);
    const auto value = [&](const char* path) {
        return GetXmlValue(doc->document_element(), std::string("Root/Test/") + path, "?");
    };
    EXPECT_EQ(value("Folder"), "<OutputRoot>/Docs/");
    EXPECT_EQ(value("File"), "Scan-<InpBaseName>");
    EXPECT_EQ(value("Ext"), "<InpExt>");

    // A loaded project shows in the boxes, cleaned as typed text would be.
    fileField.SetText(" <Bogus><SessionID> ");
    // The box cleans what the field hands it and writes the result back, so the field loses the
    // blanks and the unknown token as well.
    EXPECT_EQ(file.text(), "<SessionID>");
    EXPECT_EQ(fileField.Text(), "<SessionID>");
}

// A panel's template box is built again each time its panel is shown, over the same field.
TEST_F(MacroTextBoxTest, ABoxBuiltAgainOverAFieldLeavesOneListenerAndTheLiveBoxSeesEachEditOnce) {
    ControlContainer panel("oucTest");
    ControlField& field = panel.AddTextBox("txtFile_", "Node[Test\\File]", "<SessionID>");
    ControlField& other = panel.AddTextBox("txtExt_", "Node[Test\\Ext]", ".tif");
    // A field may have listeners before any box is bound to it, so the later counts are taken
    // relative to this one.
    const std::size_t own = field.ChangeListenerCount();

    for (int i = 0; i < 5; ++i) {
        // The box goes at the end of each round and must take its listener along; a listener left
        // behind would be called on a destroyed box at the next edit.
        eucMacroTextBox gone(macros_);
        gone.Bind(field);
    }
    EXPECT_EQ(field.ChangeListenerCount(), own);

    auto shown = std::make_unique<eucMacroTextBox>(macros_);
    shown->Bind(field);
    // The same again while another box stays alive on the field: each one that goes may remove
    // only its own listener, never that of the live box.
    for (int i = 0; i < 5; ++i) {
        eucMacroTextBox gone(macros_);
        gone.Bind(field);
    }
    EXPECT_EQ(field.ChangeListenerCount(), own + 1);

    int changes = 0;
    shown->onChange = [&changes] { ++changes; };
    field.SetText("<InpBaseName>");
    EXPECT_EQ(shown->text(), "<InpBaseName>");
    // One edit gives one change. A leftover or doubled listener would push the count above 1.
    EXPECT_EQ(changes, 1);

    // Bound to another field, the box lets the first go: its edits no longer reach the box.
    shown->Bind(other);
    EXPECT_EQ(field.ChangeListenerCount(), own);
    // An absolute count: this field had no listeners of its own, so the one found is the box that
    // just moved over.
    EXPECT_EQ(other.ChangeListenerCount(), 1u);
    field.SetText("<SessionID>");
    EXPECT_EQ(shown->text(), ".tif");

    shown.reset();
    EXPECT_EQ(other.ChangeListenerCount(), 0u);
}

// The shots run again on a real X server (`make screens`).
using ScreensTest = MacroTextBoxTest;

// The alias gives this test its own suite name, so the screenshots can be selected separately
// while sharing the fixture.
TEST_F(ScreensTest, MacroTextBoxesAndTheirMenu) {
    // The height is only a starting value; the layout's minimum size makes the window taller as
    // boxes are added.
    window_.resize(520, 10);
    eucMacroTextBox& folder = AddBox("Folder", "<$CL><$DD><OutputRoot><ProjFolder><$SD><$SEP><SessionID><InpFolder>");
    folder.setText("<OutputRoot>/Sorted/<SessionID>/");
    eucMacroTextBox& file = AddBox("File", "<$CL><$DF><SessionID><ProjName><InpBaseName><InpPage>");
    file.setText("Invoice <InpBaseName>-p<InpPage>");
    window_.show();
    EXPECT_TRUE(test::SaveScreenshot(folder, "macro-text-box-folder"));
    EXPECT_TRUE(test::SaveScreenshot(file, "macro-text-box-file"));
    // Position 0 lies before the first token and not inside one, so the list button is enabled for
    // the click that follows.
    folder.txtCode().setCursorPosition(0);
    QTest::mouseClick(&folder.cmdList(), Qt::LeftButton);
    ASSERT_TRUE(menu_.Menu().isVisible());
    EXPECT_TRUE(test::SaveScreenshot(menu_.Menu(), "macro-pop-up-menu"));
    menu_.Menu().hide();
}

}  // namespace
}  // namespace sv

/*
 * Drives a real main window over a loaded form model and checks what a user would see: button
 * states, menu order, tree, panels, titles, message boxes and the files handed to the desktop.
 * Each test makes its window with Window(), acts by clicks, menu triggers or calls on form_, and
 * reads the result from the window, the model or the settings. The window's modal dialogs are
 * answered by a test's own runModal, which returns at once where an executed dialog would wait for
 * a user. The model outlives the window, so a test can reset window_ and make a second one over
 * the same state.
 */
#include "shell/ui/MainWindow.h"

#include "engine/RunContext.h"
#include "foundation/MruList.h"
#include "foundation/ui/UtilMruFiles.h"
#include "foundation/UtilRegSettings.h"
#include "foundation/UtilStrings.h"
#include "foundation/UtilXmlAPI.h"
#include "foundation/ui/FileDialogRunner.h"
#include "foundation/ui/QtFileDialogs.h"
#include "panels/frmPreferences.h"
#include "panels/OptionPanelCatalogue.h"
#include "panels/oucStatus.h"
#include "panels/ui/StatusPanelView.h"
#include "processing/MacroCatalogue.h"
#include "processing/SourceList.h"
#include "processing/clsMacros.h"
#include "reports/DesktopOpener.h"
#include "reports/ExceptionsDump.h"
#include "reports/SessionReport.h"
#include "reports/ui/ReportsPanelView.h"
#include "reports/ui/frmSessionsMgr.h"
#include "shell/ReportsSettingsPanel.h"
#include "sessioncore/DataFolders.h"
#include "sessioncore/RunState.h"
#include "shell/MainForm.h"

#include "tests/reports/StoredSessions.h"
#include "tests/shell/ui/MainWindowFixture.h"
#include "tests/support/MessageBoxCapture.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TempDir.h"

#include <QAccessible>
#include <QAction>
#include <QDialog>
#include <QImage>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace sv {
namespace {

// Answers the request for the last results file with the path a test has set. It is registered by
// plain pointer in the run context's engine services, so the test that uses it takes the pointer
// out again before this object goes.
class FixedResults : public IReportServices {
public:
    std::string FindLastResultsFile() override { return path; }
    std::string path;
};

using test::MainWindowTest;

// The window is not shown here: the states come from its construction alone, with the Documents
// goal on and no session running.
TEST_F(MainWindowTest, ToolbarButtonsAtStart) {
    MainWindow& window = Window();
    const struct {
        const char* key;
        const char* caption;
        const char* tooltip;
        bool enabled;
        bool command;  // on the command toolbar
    } cases[] = {
        {"pl", "", "", false, false},
        {"Open", "Open", "Open Configuration", true, false},
        {"Save", "Save", "Save Configuration", true, false},
        {"Documents", "Documents", "Document Processing Profiles", true, true},
        {"Reports", "Reports", "Barcode Reading Profile", true, true},
        {"prfSep6", "", "", true, true},
        {"Monitor", "Monitor", "Monitor Input Folders", true, true},
        {"Start", "Start", "Start Processing", true, true},
        {"Pause", "Pause", "Pause Monitoring", false, true},
        {"Cancel", "Stop", "Cancel Processing", false, true},
    };
    // The rows with an empty caption, "pl" and "prfSep6", have their enabled state and their
    // toolbar checked but not text, tool tip or icon. ToolbarButton must still find them by key,
    // else the test stops at that row.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        QAction* button = window.ToolbarButton(c.key);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->isEnabled(), c.enabled);
        if (*c.caption != '\0') {
            EXPECT_EQ(button->text().toStdString(), c.caption);
            EXPECT_EQ(button->toolTip().toStdString(), c.tooltip);
            EXPECT_FALSE(button->icon().isNull());
        }
        QToolBar& bar = c.command ? window.CommandToolbar() : window.MainToolbar();
        EXPECT_TRUE(bar.actions().contains(button));
    }
    EXPECT_TRUE(window.ToolbarButton("Documents")->isChecked());
    EXPECT_FALSE(window.ToolbarButton("Reports")->isChecked());
    // Two blanks follow the program's name while no project is loaded; a loaded one adds its file
    // name in brackets after them.
    EXPECT_EQ(window.windowTitle().toStdString(), "Sortivo  ");
}

// A menu's entries in order: captions, "-" for a separator line, and the recent-project items
// (shown or not) as one "<recent projects>".
std::vector<std::string> MenuEntries(QMenu& menu) {
    std::vector<std::string> entries;
    // The action list also holds hidden entries, which is why recent-project slots count here even
    // when they are empty.
    for (QAction* entry : menu.actions()) {
        const std::string name = entry->objectName().toStdString();
        // A search for the prefix that may start at position 0 alone: it is a "begins with" test,
        // true for the numbered names of all recent-project slots.
        if (name.rfind(kMruItemName, 0) == 0) {
            // Neighbouring slots fold into one marker: separator, slot 1, slot 2, separator gives
            // "-", "<recent projects>", "-". Slots parted by another entry would give two markers,
            // so a slot in the wrong place shows in the comparison.
            if (entries.empty() || entries.back() != "<recent projects>") entries.push_back("<recent projects>");
        } else {
            entries.push_back(entry->isSeparator() ? "-" : entry->text().toStdString());
        }
    }
    return entries;
}

TEST_F(MainWindowTest, TheMenusHoldTheirEntriesInOrder) {
    MainWindow& window = Window();
    using Entries = std::vector<std::string>;
    // Whole lists are compared, so a lost, added or moved entry fails alike. The parentheses round
    // the braced list keep the macro from splitting it at its commas.
    EXPECT_EQ(MenuEntries(window.FileMenu()),
              (Entries{"Open Project", "Save Project", "-", "Preferences...", "Default Configuration (current panel)",
                       "Default Configuration (all)", "-", "<recent projects>", "-", "Exit"}));
    EXPECT_EQ(MenuEntries(window.SessionsMenu()),
              (Entries{"Sessions Manager", "-", "Last Session XML Results", "Last Session Exceptions",
                       "Last Session File List"}));
    EXPECT_EQ(MenuEntries(window.HelpMenu()), (Entries{"Content", "Support Request", "About..."}));
}

// The position is read before the window is shown, when no window manager can have moved it. The
// expected point is worked out from the screen's own area and the window's frame size, so the test
// does not depend on one screen size.
TEST_F(MainWindowTest, TheWindowOpensCentredWithinItsScreensArea) {
    MainWindow& window = Window();
    const ScreenRect area = AvailableArea(*window.screen());
    const QSize size = window.frameGeometry().size();
    const ScreenPoint at = MainWindowPosition(area, size.width(), size.height());
    EXPECT_EQ(window.pos(), QPoint(at.x, at.y));
}

TEST_F(MainWindowTest, EveryActivationClearsTheDumpBox) {
    form_.controls.Control("chkDumpIntermediate").SetCheckState(kChecked);
    // Proves that the box reaches the saved document as 1 before there is a window. Without this
    // the 0 below could come from a box that was never set.
    ASSERT_EQ(GetXmlValue(form_.project.SaveConfigToDoc()->document_element(), "Root/Main/DumpIntermidiate", "?"), "1");
    MainWindow& window = Window();
    window.show();
    EXPECT_EQ(GetXmlValue(form_.project.SaveConfigToDoc()->document_element(), "Root/Main/DumpIntermidiate", "?"), "0");

    // Set to 1 again while the window is up (a project loaded), it is cleared at the next activation.
    form_.controls.Control("chkDumpIntermediate").SetCheckState(kChecked);
    // A window that is already visible takes no notice of show(), so it has to be hidden first for
    // the second activation to happen.
    window.hide();
    window.show();
    EXPECT_EQ(form_.controls.Control("chkDumpIntermediate").CheckState(), kUnchecked);
}

// Plays a session through the model's own calls in their order, DoExecInit, Stop, DoExecEnd, and
// watches the window follow. Nothing is processed, as the fixture's session runner does no more
// than count its calls.
TEST_F(MainWindowTest, ButtonsAndMenusFollowTheSession) {
    MainWindow& window = Window();
    window.show();
    form_.commands.DoExecInit();
    for (const char* key : {"Open", "Save", "Documents", "Reports", "Monitor", "Start"}) {
        EXPECT_FALSE(window.ToolbarButton(key)->isEnabled()) << key;
    }
    EXPECT_TRUE(window.ToolbarButton("Cancel")->isEnabled());
    EXPECT_FALSE(window.FileMenu().menuAction()->isEnabled());
    EXPECT_FALSE(window.SessionsMenu().menuAction()->isEnabled());
    EXPECT_TRUE(window.HelpMenu().menuAction()->isEnabled());
    EXPECT_FALSE(window.OptionTree().isEnabled());
    EXPECT_EQ(form_.forms.Current()->Key, kStatusPanelKey) << "a session shows the Status panel";
    EXPECT_NE(dynamic_cast<StatusPanelView*>(window.CurrentPanelView()), nullptr);

    // Stop takes away the Cancel button at once, while the session is still winding down; the
    // other buttons, the tree and the menus are looked at after DoExecEnd, which gives them back.
    form_.commands.Stop();
    EXPECT_FALSE(window.ToolbarButton("Cancel")->isEnabled());
    form_.commands.DoExecEnd();
    for (const char* key : {"Open", "Save", "Documents", "Reports", "Start"}) {
        EXPECT_TRUE(window.ToolbarButton(key)->isEnabled()) << key;
    }
    EXPECT_TRUE(window.OptionTree().isEnabled());
    EXPECT_TRUE(window.FileMenu().menuAction()->isEnabled());
}

TEST_F(MainWindowTest, TheTreeFollowsTheGoalAndTheConfigureOnlyMode) {
    MainWindow& window = Window();
    window.show();
    using Texts = std::vector<std::string>;
    EXPECT_EQ(TreeTexts(), (Texts{"Input", "Profile", "Barcodes", "Output", "Reports", "Imaging Scripts", "Status"}));
    EXPECT_EQ(window.PanelCaption(), "Input");

    // Profile is chosen first because it is the panel that the Reports tree lacks: changing the
    // goal must then move the user to a panel that is there, Input, and not leave the hidden one
    // current.
    window.SetForm(kProfilePanelKey);
    window.ToolbarClick("Reports");
    EXPECT_TRUE(window.ToolbarButton("Reports")->isChecked());
    EXPECT_FALSE(window.ToolbarButton("Documents")->isChecked());
    EXPECT_EQ(TreeTexts(), (Texts{"Input", "Barcodes", "Output", "Reports", "Imaging Scripts", "Status"}));
    EXPECT_EQ(form_.forms.Current()->Key, kInputPanelKey) << "the Profile panel is not in this tree";
    // The goal is stored in the project settings as well as shown: the Reports button writes 104
    // here, the Documents button 105.
    EXPECT_EQ(settings_.GetInteger("Main\\Profile", 0), 104);

    // The opposite case: Output is in both trees, so the change of goal keeps it current, and the
    // tree grows from six entries back to seven.
    window.SetForm(kOutputPanelKey);
    window.ToolbarClick("Documents");
    EXPECT_EQ(form_.forms.Current()->Key, kOutputPanelKey) << "the Output panel stays";
    EXPECT_EQ(TreeTexts().size(), 7u);

    // The current panel belongs to the model and stays when the window goes. The next window thus
    // starts from Status, which its tree does not offer, and has to fall back to Input.
    window.SetForm(kStatusPanelKey);
    // The old window must go before the new one is built. Assigning over it would construct the
    // second first and destroy the first after, and the end of a window clears callbacks in the
    // shared model, such as askName, that the new one has just set.
    window_.reset();
    MainWindow& configOnly = Window(true);
    configOnly.show();
    EXPECT_EQ(TreeTexts(), (Texts{"Input", "Profile", "Barcodes", "Output", "Reports", "Imaging Scripts"}));
    EXPECT_EQ(configOnly.PanelCaption(), "Input") << "the Status panel is not offered here";
    EXPECT_FALSE(configOnly.SessionsMenu().menuAction()->isVisible());
    for (const char* key : {"Monitor", "Pause", "Start", "Cancel"}) {
        EXPECT_FALSE(configOnly.ToolbarButton(key)->isVisible()) << key;
    }
    EXPECT_TRUE(configOnly.ToolbarButton("Open")->isVisible());
}

TEST_F(MainWindowTest, ATreeClickShowsThePanelAndSavesTheOneLeft) {
    MainWindow& window = Window();
    window.show();
    ASSERT_NE(form_.InputSource(), nullptr);
    // Changes the Input panel without saving it, so that the text can reach the project document
    // only by way of the panel being left.
    form_.InputSource()->SetSourceText("\"/scans/in\" ");
    QTreeWidget& tree = window.OptionTree();
    QTreeWidgetItem* output = Node("Output");
    ASSERT_NE(output, nullptr);
    // Item views take mouse events on their viewport, and visualItemRect gives its rectangle in
    // the viewport's coordinates; a click sent to the tree itself would miss the item.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(output).center());
    EXPECT_EQ(form_.forms.Current()->Key, kOutputPanelKey);
    EXPECT_EQ(window.PanelCaption(), "Output");
    ASSERT_NE(window.CurrentPanelView(), nullptr);
    EXPECT_EQ(tree.currentItem(), output);
    // The comparison includes the quotes and the trailing blank: the source text has to be stored
    // exactly as the panel holds it.
    EXPECT_EQ(GetXmlValue(form_.context.configDoc->document_element(), "Root/Input/Source", "?"), "\"/scans/in\" ")
        << "the Input panel was saved into the project document when it was left";
    EXPECT_EQ(window.CurrentPanelView()->objectName().toStdString(), "oucOutputView");
}

TEST_F(MainWindowTest, TheOptionPanelsShowTheirViewsAndTheFileMenuThePreferences) {
    MainWindow& window = Window();
    window.show();
    // The first element spells out std::pair so that the type of the list can be deduced; the
    // plain braces after it are converted to that type.
    for (const auto& [key, view] : {std::pair{kInputPanelKey, "oucInputView"}, {kOutputPanelKey, "oucOutputView"},
                                    {"oProfile", "oucProfileView"}, {"oBarcodeScripts", "oucScriptsView"},
                                    {kReportsPanelKey, "oucReportsView"}}) {
        window.SetForm(key);
        ASSERT_NE(window.CurrentPanelView(), nullptr) << key;
        EXPECT_EQ(window.CurrentPanelView()->objectName().toStdString(), view);
        EXPECT_FALSE(window.CurrentPanelView()->findChildren<QWidget*>().isEmpty()) << view << " has its controls";
    }
    std::string shown;
    // Takes the title and returns 0, the result of a rejected dialog, so the preferences are left
    // as by Cancel.
    window.runModal = [&](QDialog& dialog) {
        shown = dialog.windowTitle().toStdString();
        return 0;
    };
    ASSERT_NE(window.MenuEntry("mnuFilePreferences"), nullptr);
    window.MenuEntry("mnuFilePreferences")->trigger();
    EXPECT_EQ(shown, "Sortivo Preferences");
}

TEST_F(MainWindowTest, ThePanelsAskNamesThroughTheWindowsPrompt) {
    // The model has no prompt of its own: askName is empty until a window sets it, and code that
    // runs without a window has to test it before a call.
    EXPECT_FALSE(form_.panelServices.askName);
    MainWindow& window = Window();
    ASSERT_TRUE(form_.panelServices.askName);
    std::string caption;
    // Plays the user who accepts the suggested name. The click on OK closes the dialog with its
    // accepted result, and that result must be returned, since a 0 here would read as a cancelled
    // prompt.
    window.runModal = [&](QDialog& dialog) {
        dialog.show();
        caption = dialog.windowTitle().toStdString();
        window.EnterName().OKButton().click();
        return dialog.result();
    };
    // The first argument goes into the title, "Field" giving "Enter Field Name"; the second is the
    // suggestion, which comes back unchanged because nothing was typed.
    EXPECT_EQ(form_.panelServices.askName("Field", "Invoice"), "Invoice");
    EXPECT_EQ(caption, "Enter Field Name");
    // The callback works through the window, so it has to be emptied when the window is destroyed;
    // otherwise a later call from a panel would reach a window that is gone.
    window_.reset();
    EXPECT_FALSE(form_.panelServices.askName) << "no prompt outlives the window";
}

TEST_F(MainWindowTest, ThePopUpMenusReportCommandsReachTheReportsPanel) {
    MainWindow& window = Window();
    window.show();
    window.SetForm(kReportsPanelKey);
    // Answers the name prompt with OK, so the new report keeps the name suggested for it, which is
    // the "Session Report" expected below.
    window.runModal = [&](QDialog& dialog) {
        dialog.show();
        window.EnterName().OKButton().click();
        return dialog.result();
    };
    window.PopUpCommands().Services().newReport("<$RSES>");
    auto* panel = form_.PanelOf<ReportsSettingsPanel>(kReportsPanelKey);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Model().CurrentReport(), "Session Report");
    auto* view = dynamic_cast<ReportsPanelView*>(window.CurrentPanelView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->lstA().count(), 1);

    // The cast to a reference throws when the shown report is of another kind, which fails the
    // test here and not at a later use of a null pointer.
    auto& runner = dynamic_cast<SessionReport&>(*panel->Model().Shown());
    // Starts from a single field, so that the preset is seen to replace the list and not to add to
    // it or find it already right.
    runner.fields = "fil#path";
    window.PopUpCommands().Services().presetReport("PSTD");
    // One preset has to arrive in three places: the report object, the panel's stored text and the
    // combo box of the editor. The string holds six field codes, hence the count of 6 in the box.
    EXPECT_EQ(runner.fields, "fil#path inp#page inp#bccnt bcp#val bcp#type bcp#fmt");
    EXPECT_NE(panel->Control("txtReports_").Text().find("bcp#fmt"), std::string::npos) << "stored at once";
    EXPECT_EQ(view->findChild<QComboBox*>("cmbFields")->count(), 6) << "the editor shows it";
}

TEST_F(MainWindowTest, CaptionWithProjectAndModifiedMark) {
    MainWindow& window = Window();
    window.show();
    EXPECT_EQ(window.windowTitle().toStdString(), "Sortivo  ");
    // Makes the present settings the saved state of a named project. The title then shows the file
    // name without its folder and without a mark, as nothing differs from that state yet.
    form_.project.SetProjectSnapshot(form_.project.SaveConfigToDoc(), "/jobs/invoices.svp");
    EXPECT_EQ(window.windowTitle().toStdString(), "Sortivo  [invoices.svp]");
    form_.InputSource()->SetSourceText("\"/elsewhere\" ");
    // The tick is called by hand, so the test need not wait for a timer; the title is read after
    // it, when the edit above has been noticed and the mark added.
    form_.commands.Timer1Tick();
    EXPECT_EQ(window.windowTitle().toStdString(), "Sortivo  [invoices.svp] *");
}

TEST_F(MainWindowTest, MinimisingHidesOnlyWhenTheTrayCanBringTheWindowBack) {
    MainWindow& window = Window();
    window.show();
    // Replaces the question whether the desktop has a tray, so both answers can be tested on a
    // machine of either kind.
    window.trayAvailable = [] { return false; };
    window.ShowTrayIcon();
    window.showMinimized();
    // The change to the minimised state reaches the window as an event; visibility is meaningful
    // only after it has been handled.
    QApplication::processEvents();
    EXPECT_TRUE(window.isVisible()) << "no tray: the window minimises normally";
    EXPECT_FALSE(window.TrayIconShown());

    // The window has to leave the minimised state first, or the second showMinimized would change
    // nothing and the hiding would not be tried.
    window.RestoreWindows();
    window.trayAvailable = [] { return true; };
    // The wish for an icon given by ShowTrayIcon above outlasts the time without a tray: once a
    // tray is there the icon counts as shown, with no second request from the test.
    EXPECT_TRUE(window.TrayIconShown());
    window.showMinimized();
    QApplication::processEvents();
    EXPECT_FALSE(window.isVisible()) << "in the tray";
    // Bringing the window back takes two things, making it visible and ending the minimised state,
    // so both are checked.
    window.MenuEntry("mPopRestore")->trigger();
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isMinimized());
    window.HideTrayIcon();
    EXPECT_FALSE(window.TrayIconShown());
}

TEST_F(MainWindowTest, ClosingDuringASessionIsRefusedAndEndsTheProgramAfterIt) {
    MainWindow& window = Window();
    window.show();
    // Set directly, as the flag is all that closing has to look at. The refused close is
    // remembered in gExitAfterSession, so the user's wish to leave is carried out later and not
    // lost.
    run_.gSessionActive() = true;
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(run_.gExitAfterSession());
    run_.gSessionActive() = false;
    run_.gExitAfterSession() = false;
}

TEST_F(MainWindowTest, ClosingAModifiedProjectAsksInABoxAndAnAttachedClientKeepsTheWindow) {
    test::TempDir dir;
    const std::string project = dir.path() + "/invoices.svp";
    MainWindow& window = Window();
    window.show();
    int ended = 0;
    // Counts the calls that would end the program and lets the test process go on.
    form_.commands.hooks.programEnds = [&] { ++ended; };
    // Saving first gives the project a file and a clean state; the edit and the tick that follow
    // then make it modified, which the ASSERT confirms before closing is tried.
    form_.project.SaveProject(project);
    form_.InputSource()->SetSourceText("\"/elsewhere\" ");
    form_.commands.Timer1Tick();
    ASSERT_TRUE(form_.project.GetModified());
    // The question depends on this preference, so it is switched on here and not taken from the
    // stored settings.
    form_.preferences.Control("chkPromptSaveConfig").SetCheckState(kChecked);

    // The file's text before the close. It must differ afterwards, which shows that Yes wrote the
    // changed source and did not merely shut the box.
    const std::string saved = FileToString(project);
    form_.commands.automationMode = true;  // a client holds the automation object
    boxes_.AnswerWith(MsgAnswer::Yes);
    EXPECT_FALSE(window.close());
    ASSERT_EQ(boxes_.Requests().size(), 1u);
    EXPECT_EQ(boxes_.Requests()[0].text, "Project for invoices.svp has been modified\nDo you want to save modified project?");
    EXPECT_EQ(boxes_.Requests()[0].buttons, MsgButtons::YesNo);
    EXPECT_NE(FileToString(project), saved) << "Yes saved the project";
    EXPECT_EQ(ended, 0) << "the window stays while the client is attached";

    // With the client gone the same call goes through, and the count moves from 0 to 1: the
    // attached client was what held the window.
    form_.commands.automationMode = false;
    EXPECT_TRUE(window.close());
    EXPECT_EQ(ended, 1);
}

TEST_F(MainWindowTest, SessionsMenuWithoutAResultsFile) {
    MainWindow& window = Window();
    // Called as the opening of the menu would do, since the entries are enabled or disabled at
    // that moment and not when the window is made.
    window.SessionsMenuOpening();
    for (const char* name : {"mnuViewLog0", "mnuViewLog1", "mnuViewFileList"}) {
        EXPECT_FALSE(window.MenuEntry(name)->isEnabled()) << name;
    }
    // Even when triggered, the entry must hand nothing to the desktop while there is no results
    // file.
    window.MenuEntry("mnuViewLog0")->trigger();
    EXPECT_TRUE(opener_.opened.empty());
}

TEST_F(MainWindowTest, TheSessionsManagerLoadsTheChosenSessionsProject) {
    test::StoredSession stored;
    stored.outputRoot = "/srv/scans/stored-out";
    // Written into the program's own sessions folder, not a temporary one, because the manager
    // lists that folder. The file is removed at the end; left there, it would add a row to a later
    // count.
    const std::string path = test::WriteStoredSession(GetSessionsFolder(), stored);
    MainWindow& window = Window();
    ASSERT_NE(window.MenuEntry("mnuSessionsMgr"), nullptr);
    EXPECT_EQ(window.MenuEntry("mnuSessionsMgr")->text().toStdString(), "Sessions Manager");

    // Done loads nothing.
    window.runModal = [&](QDialog& dialog) {
        // The dialog given to runModal must be the window's own sessions manager, and its single
        // row is the session stored above.
        EXPECT_EQ(&dialog, window.SessionsWindow());
        EXPECT_EQ(window.SessionsWindow()->grd().rowCount(), 1);
        return 0;
    };
    window.MenuEntry("mnuSessionsMgr")->trigger();
    EXPECT_NE(settings_.GetString("Output\\Root"), "/srv/scans/stored-out");

    window.runModal = [&](QDialog&) {
        // Load is triggered while the dialog counts as open, as a user would do it. The result
        // returned is 0 in both rounds, so the load comes from the menu entry and not from the way
        // the dialog closes.
        window.SessionsWindow()->MenuEntry("mnuLoad")->trigger();
        return 0;
    };
    window.MenuEntry("mnuSessionsMgr")->trigger();
    EXPECT_EQ(settings_.GetString("Output\\Root"), "/srv/scans/stored-out");
    std::filesystem::remove(path);
}

TEST_F(MainWindowTest, WhatTheDesktopCouldNotOpenIsNamedInABox) {
    test::TempDir dir;
    FixedResults results;
    results.path = dir.File("session.xml");
    ASSERT_TRUE(StringToFile(results.path, "<SortivoResults/>", false));
    // Has to be set before SessionsMenuOpening, which asks for the results file to decide whether
    // the entries are enabled.
    run_.gEngineServices().reports = &results;
    MainWindow& window = Window();
    window.SessionsMenuOpening();
    ASSERT_TRUE(window.MenuEntry("mnuViewLog0")->isEnabled());

    window.MenuEntry("mnuViewLog0")->trigger();
    EXPECT_EQ(opener_.opened, std::vector<std::string>{results.path});
    EXPECT_TRUE(boxes_.Requests().empty()) << "opened: no box";

    // The recorder still notes the path but now answers false; that answer is what turns into the
    // warning box, which names the file so the user can open it by other means.
    opener_.succeeds = false;
    window.MenuEntry("mnuViewLog0")->trigger();
    ASSERT_EQ(boxes_.Requests().size(), 1u);
    EXPECT_EQ(boxes_.Requests()[0].text, "Could not open " + results.path +
                                             "\nThe desktop has no program to open it with (is xdg-open installed?).");
    EXPECT_EQ(boxes_.Requests()[0].icon, MsgIcon::Warning);
    // The service is a local of this test and goes before run_ does, so the pointer to it is taken
    // out here.
    run_.gEngineServices().reports = nullptr;
}

TEST_F(MainWindowTest, SavingAndOpeningProjectsFillTheRecentProjectsOfTheFileMenu) {
    test::TempDir dir;
    const std::string first = dir.File("first.svp");
    const std::string second = dir.File("second.svp");
    // Writes an empty list over the stored one, as entries left by an earlier run would shift the
    // slots counted below.
    MruList().Save(gRegAppName());
    form_.project.LoadConfig("");  // the stored list, empty
    MainWindow& window = Window();
    window.show();
    // Gives an empty string for a hidden slot, so a leftover text in an unused slot does not count
    // as an entry.
    const auto caption = [&](int slot) {
        QAction* item = window.MenuEntry("mnuFileMruFileItem" + std::to_string(slot));
        return item->isVisible() ? item->text().toStdString() : std::string();
    };
    // Reads the list back through a fresh object: what is compared is what was stored, not what
    // the menu holds in memory.
    const auto stored = [] {
        MruList list;
        list.Load(gRegAppName());
        return std::vector<std::string>{list.Entry(1), list.Entry(2), list.Entry(3)};
    };
    std::string answer;
    // Installs the Qt dialogs and a hook that answers them. Both are global settings, so the
    // former ones are kept for putting back.
    const FileDialogProvider previousProvider = SetFileDialogProvider(&ShowQtFileDialog);
    const FileDialogHook previous = SetFileDialogHook([&answer](QFileDialog& dialog) {
        dialog.selectFile(QString::fromStdString(answer));
        // QDialog declares accept() public while QFileDialog has it protected, hence the cast; the
        // call is virtual and still runs the file dialog's own version.
        static_cast<QDialog&>(dialog).accept();
    });
    EXPECT_EQ(caption(1), "");
    EXPECT_FALSE(window.MenuEntry("mnuFileSeparatorMru")->isVisible());

    // The hook reads the answer by reference, so a new value serves the next dialog. The newest
    // save comes first: after first and then second, slot 1 holds second and slot 2 holds first.
    for (const std::string& path : {first, second}) {
        answer = path;
        window.MenuEntry("mnuFileSaveConig")->trigger();
    }
    EXPECT_EQ(caption(1), MruList::Caption(1, second));
    EXPECT_EQ(caption(2), MruList::Caption(2, first));
    EXPECT_EQ(caption(3), "");
    EXPECT_TRUE(window.MenuEntry("mnuFileSeparatorMru")->isVisible());
    EXPECT_EQ(stored(), (std::vector<std::string>{second, first, ""}));

    window.MenuEntry("mnuFileMruFileItem2")->trigger();  // opens the first again
    // Opening a project that is already listed moves it to the front and adds no duplicate:
    // second, first becomes first, second.
    EXPECT_EQ(form_.project.GetConfigFileName(), first);
    EXPECT_EQ(caption(1), MruList::Caption(1, first));
    EXPECT_EQ(caption(2), MruList::Caption(2, second));
    EXPECT_EQ(stored(), (std::vector<std::string>{first, second, ""}));

    // A project that is gone is reported and leaves the list.
    std::filesystem::remove(second);
    // Slot 2 now holds the deleted file. The attempt gives one box and takes the entry out of both
    // the menu and the stored list, leaving first alone.
    window.MenuEntry("mnuFileMruFileItem2")->trigger();
    ASSERT_EQ(boxes_.Requests().size(), 1u);
    EXPECT_EQ(boxes_.Requests()[0].text, kMissingProjectFile + second);
    EXPECT_EQ(caption(2), "");
    EXPECT_EQ(stored(), (std::vector<std::string>{first, "", ""}));
    // The hook refers to a local string of this test, so it must not stay installed after the test
    // returns.
    SetFileDialogHook(previous);
    SetFileDialogProvider(previousProvider);
}

TEST_F(MainWindowTest, PanelHelpShowsThePanelsTopic) {
    MainWindow& window = Window();
    window.show();
    window.SetForm(kStatusPanelKey);
    // The topic follows the current panel, which is why Status is selected first and then looked
    // for in the title of the help window.
    window.PanelHelp();
    ASSERT_NE(window.Help().Window(), nullptr);
    EXPECT_TRUE(window.Help().Window()->isVisible());
    EXPECT_NE(window.Help().Window()->windowTitle().toStdString().find("Status"), std::string::npos)
        << window.Help().Window()->windowTitle().toStdString();
    window.Help().CloseAll();
}

TEST_F(MainWindowTest, UnderAModalDialogTheIdleTimerStillServesThePipeAndTheQueuedStart) {
    MainWindow& window = Window();
    window.show();
    // The ticks counted are the test's own: the window's 200 ms timer would add its own while
    // the queued start lets events run, as it does on a loaded machine.
    for (QTimer* timer : window.findChildren<QTimer*>()) {
        if (timer->interval() == 200) timer->stop();
    }
    int polls = 0;
    form_.commands.hooks.pollStatusPipe = [&] { ++polls; };
    // Declared after the window's making and local to the test, the dialog is destroyed before its
    // parent, which would otherwise try to delete an object on the stack.
    QDialog dialog(&window);
    dialog.setModal(true);
    // Shown and not executed: the dialog becomes the active modal one, yet the test keeps control
    // and can call the ticks itself.
    dialog.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);

    run_.gState() = SVState::startProcessing;  // SV.Process queued a start
    // One tick under the dialog: the pipe is polled once and the queued start runs, which builds
    // one source list. A refresh for the panels as well would have made that count 2.
    window.IdleTick();
    EXPECT_EQ(polls, 1);
    EXPECT_EQ(session_.sessions, 1) << "the queued start ran";
    EXPECT_EQ(session_.sourceLists, 1) << "only the start's own source list: the panels are left alone";

    dialog.hide();
    // The start is used up by now, so the growth of sourceLists from 1 to 2 comes from the
    // ordinary refresh that the dialog held back.
    window.IdleTick();
    EXPECT_EQ(polls, 2);
    EXPECT_EQ(session_.sourceLists, 2) << "without the dialog the source list is refreshed again";
}

TEST_F(MainWindowTest, ViewAllOpensTheSessionsExceptions) {
    MainWindow& window = Window();
    window.show();
    // The exception's text is in the session document, while the status below carries just a
    // count; both name the session S2.
    run_.SessionDoc() = OpenXml(
        R"(<SortivoResults><session sessionId="S2"><Exception source="Sortivo">Stopped</Exception></session></SortivoResults>)",
        true);
    window.SetForm(kStatusPanelKey);
    // The panel's view must exist before this update, as the count of 1 is what enables its
    // button.
    form_.PanelOf<oucStatus>(kStatusPanelKey)->UpdateStatus(OpenXml(R"(<Status SessionId="S2" ExceptionsCount="1"/>)", true));
    auto* viewAll = window.CurrentPanelView()->findChild<QPushButton*>("cmdViewExceptions");
    ASSERT_NE(viewAll, nullptr);
    ASSERT_TRUE(viewAll->isEnabled());
    QTest::mouseClick(viewAll, Qt::LeftButton);
    // The button writes the exceptions to a text file and gives that file to the desktop, so the
    // path and then the contents are checked.
    ASSERT_EQ(opener_.opened, std::vector<std::string>{ExceptionsDumpPath()});
    EXPECT_NE(FileToString(ExceptionsDumpPath()).find("EXCEPTION: Stopped"), std::string::npos);
    EXPECT_TRUE(boxes_.Requests().empty());
    window_.reset();
    EXPECT_FALSE(form_.panelServices.showExceptions) << "nothing outlives the window";
}

TEST_F(MainWindowTest, ALongCurrentFileNeverWidensTheWindow) {
    MainWindow& window = Window();
    window.show();
    window.SetForm(kStatusPanelKey);
    // Lets the layout settle, so the width kept for the comparison is the final one with the
    // Status panel shown.
    QApplication::processEvents();
    const int width = window.width();
    std::string longPath = "/mnt/scans";
    // Eight folders of 45 characters, with the 10 before them and the 155 of the file name, make a
    // path of 525 characters, far wider than the label could show whole.
    for (int i = 0; i < 8; ++i) longPath += "/received-from-the-north-east-branch-office-" + std::to_string(i);
    longPath += "/" + std::string(150, 'x') + ".tif";
    run_.SessionDoc() = OpenXml("<SortivoResults/>", true);  // a session is running
    form_.PanelOf<oucStatus>(kStatusPanelKey)
        ->UpdateStatus(OpenXml("<Status SessionId=\"S\" Path=\"" + longPath + "\" Page=\"1\"/>", true));
    QApplication::processEvents();
    auto* current = window.CurrentPanelView()->findChild<QLabel*>("lblCF");
    ASSERT_NE(current, nullptr);
    EXPECT_FALSE(current->text().isEmpty());
    // Both halves are needed: the label must hold some text, and less than the 525 characters
    // given, so that the equal width below is not owed to an empty label.
    EXPECT_LT(current->text().size(), static_cast<int>(longPath.size())) << "shortened";
    EXPECT_EQ(window.width(), width);
}

TEST_F(MainWindowTest, TheGoalButtonsToggleActionChangesTheGoalAsAClickDoes) {
    MainWindow& window = Window();
    window.show();
    const auto toggle = [&](const char* key) {
        // The accessible interface belongs to the tool button on the bar, not to the action, so
        // the button is looked up first. An ASSERT in this lambda leaves the lambda alone; the
        // checks after the call then fail as well.
        QWidget* button = window.CommandToolbar().widgetForAction(window.ToolbarButton(key));
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(accessible, nullptr);
        ASSERT_NE(accessible->actionInterface(), nullptr);
        ASSERT_TRUE(accessible->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
        accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    };
    toggle("Reports");
    EXPECT_EQ(settings_.GetInteger("Main\\Profile", 0), 104);
    EXPECT_TRUE(window.ToolbarButton("Reports")->isChecked());
    EXPECT_FALSE(window.ToolbarButton("Documents")->isChecked());
    EXPECT_EQ(TreeTexts().size(), 6u) << "the tree of Barcode Reporting";

    // Exactly one goal is in force, so a second toggle must not release the button, as it would
    // for an ordinary checkable one.
    toggle("Reports");  // the pressed goal stays pressed
    EXPECT_EQ(settings_.GetInteger("Main\\Profile", 0), 104);
    EXPECT_TRUE(window.ToolbarButton("Reports")->isChecked());

    toggle("Documents");
    EXPECT_EQ(settings_.GetInteger("Main\\Profile", 0), 105);
    EXPECT_TRUE(window.ToolbarButton("Documents")->isChecked());
    EXPECT_FALSE(window.ToolbarButton("Reports")->isChecked());
}

// The shots run again on a real X server (`make screens`).
using ScreensTest = MainWindowTest;

TEST_F(ScreensTest, MainWindowInBothGoalsAndConfigureOnly) {
    MainWindow& window = Window();
    window.show();
    EXPECT_TRUE(test::SaveScreenshot(window, "main-window-documents"));
    window.ToolbarClick("Reports");
    window.SetForm(kStatusPanelKey);
    EXPECT_TRUE(test::SaveScreenshot(window, "main-window-reports-status"));
    // The first window is ended before the next is made, as both would work on the same model.
    window_.reset();
    MainWindow& configOnly = Window(true);
    configOnly.show();
    EXPECT_TRUE(test::SaveScreenshot(configOnly, "main-window-configure-only"));
}

// Every panel of both goals, shown in turn on the screen the shots run on (`xvfb-run -s '-screen 0
// 1024x768x24'` for a small one): none widens the window past the screen's available area, and
// the window stays on it whole. A shot of each goal's widest panel is named after the screen.
TEST_F(ScreensTest, EveryPanelKeepsTheWindowWithinTheScreen) {
    MainWindow& window = Window();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The available area leaves out what the desktop keeps for its bars. With the limit of 700
    // below, a screen 768 high still runs the test when bars take up to 68 of its pixels.
    const QRect area = window.screen()->availableGeometry();
    // The window's own size is 900 by 640: the smallest common screen holds it.
    if (area.width() < 1024 || area.height() < 700) GTEST_SKIP() << "a screen smaller than 1024x768";
    const QString screen = QString("%1x%2").arg(window.screen()->geometry().width()).arg(window.screen()->geometry().height());
    for (const int goal : {0, 1}) {
        window.ToolbarClick(goal == 0 ? "Documents" : "Reports");
        for (const char* key : {kInputPanelKey, kProfilePanelKey, kBarcodeDocsPanelKey, kBarcodeReadPanelKey,
                                kOutputPanelKey, kReportsPanelKey, kScriptsPanelKey, kStatusPanelKey}) {
            window.SetForm(key);
            QApplication::processEvents();
            // A panel the goal does not offer may leave no view to measure, so such a key is
            // passed over.
            if (window.CurrentPanelView() == nullptr) continue;
            SCOPED_TRACE(std::string(key) + " on " + screen.toStdString());
            EXPECT_LE(window.width(), area.width());
            // The frame the window manager adds is not there under a bare X server: the window is
            // its frame.
            EXPECT_TRUE(area.contains(window.geometry())) << window.x() << "," << window.y() << " " << window.width()
                                                          << "x" << window.height();
            // One shot for each goal: Profile stands for Documents and Output for Reports.
            if ((goal == 0 && std::string(key) == kProfilePanelKey) || (goal == 1 && std::string(key) == kOutputPanelKey)) {
                EXPECT_TRUE(test::SaveScreenshot(window, ("main-window-" + QString(key) + "-" + screen).toStdString()));
            }
        }
    }
}

TEST_F(ScreensTest, MainWindowCentredOnTheScreen) {
    MainWindow& window = Window();
    window.show();
    QApplication::processEvents();
    QScreen* screen = window.screen();
    // Centred for the size it had before it was shown; its layout may have grown it by a few pixels.
    const QSize size = window.frameGeometry().size();
    const ScreenPoint at = MainWindowPosition(AvailableArea(*screen), size.width(), size.height());
    const QPoint centred(at.x, at.y);
    // The allowance is the sum of both distances. A window that grew by 6 in width and 4 in height
    // has its centred place shifted by 3 and 2, together 5, which is within the 8.
    EXPECT_LE((window.pos() - centred).manhattanLength(), 8) << window.x() << "," << window.y();
    // The screen shows the window once the X server has mapped it and the window has painted,
    // which a loaded machine may take longer to do than one round of events.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QImage shot;
    // The condition assigns each grab to shot, so the image that ends the wait is the one saved. A
    // screen of one colour has nothing drawn yet; the wait gives up after ten seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !test::OneColour(shot = screen->grabWindow(0).toImage()); }, 10000))
        << "the screen never showed the window";
    EXPECT_TRUE(test::SaveScreenshot(shot, "main-window-centred"));
}

TEST_F(ScreensTest, StatusPanelWithALongCurrentFile) {
    MainWindow& window = Window();
    window.show();
    window.SetForm(kStatusPanelKey);
    std::string longPath = "/mnt/scans";
    // Builds a path of 485 characters to show how the panel shortens a long file name among
    // otherwise ordinary values.
    for (int i = 0; i < 8; ++i) longPath += "/received-from-the-north-east-branch-office-" + std::to_string(i);
    longPath += "/invoice-batch-2026-12-15-scanner-07-operator-lisa-" + std::string(60, 'x') + ".tif";
    run_.SessionDoc() = OpenXml("<SortivoResults/>", true);  // a session is running
    form_.PanelOf<oucStatus>(kStatusPanelKey)
        ->UpdateStatus(OpenXml("<Status SessionId=\"2026-12-15_21-40-00\" Pass=\"1\" Phase=\"READING BARCODES\" "
                               "InputFileCount=\"1\" InputPageCount=\"12\" Path=\"" + longPath + "\" Page=\"7\"/>",
                               true));
    EXPECT_TRUE(test::SaveScreenshot(window, "status-panel-long-current-file"));
}

}  // namespace
}  // namespace sv

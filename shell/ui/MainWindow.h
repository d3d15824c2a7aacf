// The main window, a view of the main window's model (MainForm): the two toolbars whose buttons
// show the session commands' states, the File, Sessions and Help menus, the option tree with the
// panel frame (which scrolls the panel in a window lower or narrower than the panel) and its caption, the panel help button, the tray icon, the idle timer, and the
// window's minimise, restore and close. The model decides every state; the window shows it and
// hands the user's clicks to it. A file the desktop could not open is named in a box. The window owns the macro pop-up menu and its commands, the
// help display and the file list dialog of the Sessions menu.
// The thread of the windows only.
#pragma once

#include "editors/FileNameEditor.h"
#include "editors/MacroPopUpCommands.h"
#include "editors/MacroPopUpMenu.h"
#include "editors/frmEnterName.h"
#include "reports/ui/frmSessionsMgr.h"
#include "foundation/ui/HelpDisplay.h"
#include "shell/WindowPlacement.h"
#include "shell/ui/PanelViews.h"
#include "support/frmAbout.h"
#include "support/frmRequestSupport.h"

#include <QMainWindow>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QSize>

#include <functional>
#include <map>
#include <memory>
#include <string>

class QAction;
class QDialog;
class QLabel;
class QMenu;
class QStackedWidget;
class QSystemTrayIcon;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace sv {

class IDesktopOpener;
class MainForm;
class clsMacros;
class oucStatus;

// The screen's area a window may take (without the desktop's panels), in the placement's terms.
ScreenRect AvailableArea(const QScreen& screen);

class MainWindow : public QMainWindow {
public:
    // The model, the macro table of the template boxes and the desktop opener of the Sessions menu
    // must outlive the window. The window connects the model's hooks and builds its toolbars.
    MainWindow(MainForm& form, clsMacros& macros, IDesktopOpener& opener, PanelViewRegistry views = DefaultPanelViews(),
               QWidget* parent = nullptr);
    ~MainWindow() override;

    // ---- Toolbars and menus ----
    // The toolbar button of a key ("Open", "Start", "Cancel", ...); nullptr when there is none.
    QAction* ToolbarButton(const std::string& key) const;
    QToolBar& MainToolbar() const { return *tlbMain_; }
    QToolBar& CommandToolbar() const { return *tlbMainCmd_; }
    QMenu& FileMenu() const { return *mnuFile_; }
    QMenu& SessionsMenu() const { return *mnuView_; }
    QMenu& HelpMenu() const { return *mnuHelp_; }
    // A menu entry by its object name ("mnuViewLog0", "mnuFileExit", ...); nullptr when none.
    QAction* MenuEntry(const std::string& name) const;
    // A toolbar click by the button's key.
    void ToolbarClick(const std::string& key);
    // The Sessions menu's entries enabled as its opening finds the last results file.
    void SessionsMenuOpening();

    // ---- Option tree and panels ----
    // The tree for the goal now in the settings; the current panel shown again (or Input).
    void BuildOptionsTree();
    // Shows the panel of the key (the one left is saved); nothing while the window is hidden.
    void SetForm(const std::string& key);
    QTreeWidget& OptionTree() const { return *treeDialog_; }
    // The caption above the panel frame, and the view of the panel shown (null when none).
    std::string PanelCaption() const;
    QWidget* CurrentPanelView() const;
    // The panel help button's click: the help topic of the panel shown.
    void PanelHelp();

    // ---- Tray and window ----
    // The tray icon opens with the window's icon (at most one icon); SetTrayPicture shows one of
    // the animation's pictures while an icon is shown, and TrayPicture names the one shown.
    void ShowTrayIcon();
    void HideTrayIcon();
    bool TrayIconShown() const;
    void SetTrayPicture(const std::string& picture);
    const std::string& TrayPicture() const { return trayPicture_; }
    // Whether the desktop shows tray icons; by default the platform's answer.
    std::function<bool()> trayAvailable;
    // One tick of the idle timer (Timer1), which runs it every 200 ms.
    void IdleTick();
    // Brings the window back from the tray or from minimised, in front.
    void RestoreWindows();
    // The goal combo's item selected and the option tree renewed ("Documents": 0, "Reports": 1).
    void SelectGoal(int item);

    // Runs the window's own modal dialogs (the Sessions menu's file list, the preferences); empty: exec().
    std::function<int(QDialog&)> runModal;

    MacroPopUpMenu& PopUpMenu() { return popUpMenu_; }
    MacroPopUpCommands& PopUpCommands() { return popUpCommands_; }
    // The name prompt the panels ask for a report's or a field's name (shown through runModal).
    frmEnterName& EnterName() { return *enterName_; }
    // The name-template editor of the template boxes' Edit buttons.
    FileNameEditor& NameEditor() { return *nameEditor_; }
    HelpDisplay& Help() { return help_; }
    // The Help menu's windows: the support request for the last results file, and the About box.
    // Each is made on first use and kept; null until then. ShowSupportRequestFor serves a chosen
    // session's results file (the sessions manager's Support Request).
    void ShowSupportRequest();
    void ShowSupportRequestFor(const std::string& resultsFile);
    // The sessions manager, shown modally; the project its "Load Project and Exit" chose is loaded.
    void ShowSessionsManager();
    // The sessions manager window once opened; nullptr before.
    frmSessionsMgr* SessionsWindow() const { return sessions_; }
    void ShowAbout();
    frmRequestSupport* SupportWindow() const { return support_.get(); }
    frmAbout* AboutBox() const { return about_.get(); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Once the window manager has framed the window, the frame is kept within the screen too.
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Every activation (shown, or made the active window again).
    void Activate();
    void LoadToolbars();
    void BuildMenus();
    void BuildCentre();
    void ConnectModel();
    void ConnectNameEditor();
    void ConnectReportCommands();
    void DisconnectStatusPanel();
    void ApplyConfigureOnlyMode();
    // Shrinks the window to its screen's available area where it is larger, then centres it.
    void CenterMainWindow();
    // Shrinks the window to its screen's available area where it is larger and moves it up or
    // left as far as it must to lie within that area (FitFormToScreen).
    void KeepWithinScreen();
    void UpdateGoalButtons();
    void RefreshRecentProjects();
    void OpenProject();
    void SaveProject();
    void OpenRecentProject(int slot);
    void ShowLastResults(int index);
    void ShowLastSessionFileList();
    void ShowPreferences();
    void FormsEnable(bool enable);
    QTreeWidgetItem* TreeNode(const std::string& key) const;

    MainForm& form_;
    IDesktopOpener& desktop_;                 // the desktop itself (the sessions manager names failures)
    std::unique_ptr<IDesktopOpener> opener_;  // the desktop opener; a failure shows a box
    PanelViewRegistry views_;
    MacroPopUpMenu popUpMenu_;
    MacroPopUpCommands popUpCommands_;
    HelpDisplay help_;
    std::unique_ptr<FileNameEditor> nameEditor_;
    std::unique_ptr<frmRequestSupport> support_;
    frmSessionsMgr* sessions_ = nullptr;      // a child of the window
    ResultsFileProjects storedProjects_;
    std::unique_ptr<frmAbout> about_;
    frmEnterName* enterName_ = nullptr;  // the name prompt of the panels
    MacroPopUpMenu* previousPopUpMenu_ = nullptr;
    HelpDisplay* previousHelp_ = nullptr;

    QToolBar* tlbMain_ = nullptr;
    QToolBar* tlbMainCmd_ = nullptr;
    QMenu* mnuFile_ = nullptr;
    QMenu* mnuView_ = nullptr;
    QMenu* mnuHelp_ = nullptr;
    QMenu* mPopupSys_ = nullptr;
    std::map<std::string, QAction*> buttons_;
    std::map<std::string, QAction*> entries_;
    QTreeWidget* treeDialog_ = nullptr;
    QLabel* lblDialog_ = nullptr;
    QStackedWidget* frameDialog_ = nullptr;
    QToolButton* cmdPanelHelp_ = nullptr;
    std::map<const void*, QWidget*> panelViews_;  // panel model -> its view
    QSystemTrayIcon* tray_ = nullptr;
    std::string trayPicture_;  // the picture the tray icon shows
    QTimer* timer1_ = nullptr;
    bool awaitingFrame_ = false;  // placed before the window manager framed it (its frame was unknown)
    oucStatus* status_ = nullptr;  // the Status panel fed while the window exists; null in -uc
    bool activated_ = false;
};

}  // namespace sv

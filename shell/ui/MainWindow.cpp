/*
 * Builds the main window around the MainForm model and keeps the two in step. Clicks on buttons,
 * menu entries and tree items call the model's commands and project; changes come back through the
 * hooks set in ConnectModel, which update buttons, caption, option tree and tray icon. One panel
 * view shows at a time, made when first needed and then kept. The constructor builds toolbars,
 * menus and centre before it connects the hooks that reach into them, and the destructor takes the
 * model's links back, so the model must outlive the window.
 */
#include "shell/ui/MainWindow.h"

#include "editors/QtPopUpCommands.h"
#include "foundation/MessageBox.h"
#include "foundation/SvError.h"
#include "foundation/InstallSettings.h"
#include "foundation/UtilFileSystem.h"
#include "foundation/UtilStrings.h"
#include "foundation/UtilXmlAPI.h"
#include "foundation/ui/InterfaceHelpers.h"
#include "foundation/ui/ScreenFit.h"
#include "foundation/ui/frmFileSelector.h"
#include "foundation/ui/ProgramIcons.h"
#include "foundation/ui/UtilMruFiles.h"
#include "panels/ControlBinder.h"
#include "panels/OptionPanelCatalogue.h"
#include "panels/frmPreferences.h"
#include "panels/ui/PreferencesDialog.h"
#include "panels/oucStatus.h"
#include "processing/ProcessingMode.h"
#include "reports/ExceptionsDump.h"
#include "reports/ResultFiles.h"
#include "reports/ui/ReportingOpener.h"
#include "sessioncore/DataFolders.h"
#include "engine/RunContext.h"
#include "sessioncore/RunState.h"
#include "shell/MainForm.h"
#include "shell/ReportsSettingsPanel.h"
#include "shell/SessionCommands.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMoveEvent>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace sv {

namespace {

constexpr int kIdleTimerMs = 200;
constexpr const char* kTrayTitle = "Sortivo";
// The window's icon, which the tray icon opens with: the first picture of the tray's animation.
constexpr const char* kTrayRestPicture = "MagTL";

// One toolbar button of the window, in the order they are added.
struct ButtonRow {
    bool command;  // on the command toolbar
    std::int32_t style;
    // Names the button in buttons_ and picks the action in ToolbarClick. Keys must differ: a
    // second row with the same key would take the first one's place in the map.
    const char* key;
    const char* caption;
    const char* image;  // the picture key, or a placeholder's width in twips
    const char* tooltip;
};

// Code finds a button by its key, not its caption: the button captioned "Stop" has the key
// "Cancel". The key lists below and the buttons_.at calls depend on these rows, as at() throws for
// a key that is not here.
constexpr ButtonRow kButtons[] = {
    {false, tbrPlaceholder, "pl", "", "200", ""},
    {false, tbrDefault, "Open", "Open", "Open", "Open Configuration"},
    {false, tbrDefault, "Save", "Save", "Save", "Save Configuration"},
    {true, tbrButtonGroup, "Documents", "Documents", "Documents", "Document Processing Profiles"},
    {true, tbrButtonGroup, "Reports", "Reports", "Reports", "Barcode Reading Profile"},
    {true, tbrPlaceholder, "prfSep6", "", "400", ""},
    {true, tbrDefault, "Monitor", "Monitor", "Monitor", "Monitor Input Folders"},
    {true, tbrDefault, "Start", "Start", "Start", "Start Processing"},
    {true, tbrDefault, "Pause", "Pause", "Pause", "Pause Monitoring"},
    {true, tbrDefault, "Cancel", "Stop", "Cancel", "Cancel Processing"},
};

// The buttons and menus a session disables (the session commands have their own states).
constexpr const char* kIdleButtons[] = {"Open", "Save", "Documents", "Reports"};
// The buttons the configure-only mode hides.
constexpr const char* kRunButtons[] = {"Monitor", "Pause", "Start", "Cancel"};

// The dynamic property under which SetForm notes on each view the key of the panel it belongs to.
constexpr const char* kKeyProperty = "panelKey";

}  // namespace

MainWindow::MainWindow(MainForm& form, clsMacros& macros, IDesktopOpener& opener, PanelViewRegistry views,
                       QWidget* parent)
    : QMainWindow(parent),
      form_(form),
      desktop_(opener),
      opener_(std::make_unique<ReportingOpener>(opener)),
      views_(std::move(views)),
      popUpMenu_(this, macros),
      popUpCommands_(macros, QtPopUpServices()),
      help_(this) {
    setObjectName(QStringLiteral("frmSV"));
    setWindowIcon(ProgramIcon(kTrayRestPicture));
    // Kept as a replaceable function, asked again each time by TrayIconShown, because a tray can
    // come and go while the program runs.
    trayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    popUpCommands_.Services().formsEnable = [this](bool enable) { FormsEnable(enable); };
    ConnectMacroCommands(popUpMenu_, popUpCommands_);
    views_.services = WindowPanelViewServices(popUpMenu_, popUpCommands_, [this] { form_.project.SaveConfig(false); });
    // The script test run is a session of its own: the Status panel shows it and Stop ends it.
    views_.services.findScripts = [this] { return form_.run.gSession().FindScripts(); };
    ConnectNameEditor();
    enterName_ = new frmEnterName(this);
    // The dialog is a child of the window and is used again for each question. runModal, when set,
    // runs a dialog in place of its own exec; it is looked up at each call, so it may be set after
    // construction.
    form_.panelServices.askName = EnterNamePrompt(*enterName_, [this](QDialog& dialog) {
        return runModal ? runModal(dialog) : dialog.exec();
    });
    views_.services.rebuildProject = [this] { form_.project.SaveConfigLocal(); };
    // The Status panel's "View All": the session's exceptions in the desktop's text viewer.
    form_.panelServices.showExceptions = [this](const XmlDoc& doc) {
        // The error ends here as a message box, so that it does not travel on into whatever called
        // the hook.
        try {
            ShowExceptions(doc, *opener_);
        } catch (...) {
            SetPendingError(CurrentErrorAsSvError());
            ShowErrorMessage("View All");
        }
    };
    ConnectReportCommands();
    // The earlier holders are remembered and put back by the destructor, so windows that overlap
    // in time must be destroyed in the reverse order of their making.
    previousPopUpMenu_ = SetMacroPopUpMenu(&popUpMenu_);
    previousHelp_ = SetHelpDisplay(&help_);

    // The order matters from here on: the configure-only mode hides buttons and a menu that must
    // exist, the caption reaches the title through a hook set in ConnectModel, the tray icon takes
    // its menu from BuildMenus, and centring needs the size given in BuildCentre.
    LoadToolbars();
    BuildMenus();
    BuildCentre();
    ConnectModel();
    ApplyConfigureOnlyMode();
    RefreshRecentProjects();
    UpdateGoalButtons();
    form_.commands.UpdateCaption();
    ShowTrayIcon();
    CenterMainWindow();

    // Started last, so the first tick finds the window complete.
    timer1_ = new QTimer(this);
    timer1_->setInterval(kIdleTimerMs);
    connect(timer1_, &QTimer::timeout, this, [this] { IdleTick(); });
    timer1_->start();
}

MainWindow::~MainWindow() {
    // The functions cleared here and the hooks below hold this window's address, and the model
    // lives on. The project's pointer goes before nameEditor_ is destroyed, so it does not point
    // at an editor that is gone.
    form_.project.nameEditor = nullptr;
    form_.panelServices.askName = nullptr;
    form_.panelServices.showExceptions = nullptr;
    nameEditor_.reset();
    // No tick may reach the commands while the window is being taken apart.
    timer1_->stop();
    DisconnectStatusPanel();
    HideTrayIcon();
    SetMacroPopUpMenu(previousPopUpMenu_);
    SetHelpDisplay(previousHelp_);
    // Cleared after the status panel and the tray icon have been released; from here on the model
    // has no way back into this window.
    form_.commands.hooks = {};
    form_.project.hooks = {};
}

void MainWindow::ConnectNameEditor() {
    nameEditor_ = std::make_unique<FileNameEditor>(form_.run, form_.run.Settings(), this, popUpCommands_,
                                                   [this] { form_.project.SaveConfigLocal(); });
    nameEditor_->saveConfig = [this] { form_.project.SaveConfig(false); };
    FileNameEditorModel& model = nameEditor_->Model();
    // Read through a function so that the editor sees the flag as it is at the moment of asking,
    // not as it was when the window was made.
    model.loadingConfig = [this] { return form_.context.loadingConfig; };
    // While the program is in automation mode the editor's window refuses to close.
    nameEditor_->Window().closeRefused = [this] { return form_.commands.automationMode; };
    // The sample data of a project loaded before the window, then of every load and rebuild.
    form_.project.AttachNameEditor(&model.SampleControls());
    views_.services.editTemplate = [this](const TemplateEditRequest& request) { nameEditor_->Edit(request); };
}

// The pop-up commands of the Reports panel: a new report of the command's type ("<$RLOG>") and
// the preset of the report shown ("<$PREP>:PSTD"); the panel's view shows the change.
void MainWindow::ConnectReportCommands() {
    // Shared course of both report commands: change the panel's model, store the report shown,
    // commit the panel, then have its view reload, in that order, so the view reads what was
    // committed.
    const auto apply = [this](const std::function<bool(ReportsPanelModel&)>& command) {
        auto* panel = form_.PanelOf<ReportsSettingsPanel>(kReportsPanelKey);
        // Without a Reports panel, or when the command reports no change, nothing is stored,
        // committed or reloaded.
        if (panel == nullptr || !command(panel->Model())) return;
        panel->Model().StoreShownReport();
        panel->Commit();
        if (panel->onReload) panel->onReload();
    };
    // The helper is captured by copy because it is local to this method, while the service is
    // called later. The inner lambda may hold a reference, since it runs before the call returns.
    popUpCommands_.Services().newReport = [apply](const std::string& command) {
        apply([&command](ReportsPanelModel& model) { return !model.NewReport(command).empty(); });
    };
    popUpCommands_.Services().presetReport = [apply](const std::string& id) {
        apply([&id](ReportsPanelModel& model) { return model.PresetReport(id); });
    };
}

// ---- Toolbars and menus ----

void MainWindow::LoadToolbars() {
    tlbMain_ = addToolBar(QStringLiteral("Main"));
    tlbMain_->setObjectName(QStringLiteral("tlbMain"));
    tlbMainCmd_ = addToolBar(QStringLiteral("Commands"));
    tlbMainCmd_->setObjectName(QStringLiteral("tlbMainCmd"));
    for (QToolBar* bar : {tlbMain_, tlbMainCmd_}) {
        bar->setMovable(false);
        bar->setIconSize(QSize(32, 32));
        bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    }
    for (const ButtonRow& row : kButtons) {
        QToolBar& bar = row.command ? *tlbMainCmd_ : *tlbMain_;
        QAction* button =
            AddToolbarButton(bar, row.style, row.key, row.tooltip, row.image, row.caption, &ProgramIcon);
        // Placeholders are entered too, so that the configure-only mode can hide a gap and "pl"
        // can be disabled below.
        buttons_[row.key] = button;
        connect(button, &QAction::triggered, this, [this, key = std::string(row.key)] { ToolbarClick(key); });
    }
    // Pause and Stop have nothing to act on until a session runs; the commandChanged hook changes
    // their state later.
    for (const char* key : {"pl", "Pause", "Cancel"}) buttons_.at(key)->setEnabled(false);
    // A goal button pressed without a click (an assistive tool's Toggle action) changes the goal
    // as a click does, and the pressed goal stays pressed.
    for (const auto& [key, item] : {std::pair{"Documents", 0}, std::pair{"Reports", 1}}) {
        connect(buttons_.at(key), &QAction::toggled, this, [this, item = item](bool checked) {
            // The goal is read again at each toggle. This ends the echo from UpdateGoalButtons: it
            // checks only the button of the current goal and unchecks the other, and neither case
            // passes the tests below. A click that has already changed the goal here finds it
            // equal when ToolbarClick follows.
            const int goal = form_.controls.Control("cmbMode").ListIndex();
            if (checked && goal != item) {
                SelectGoal(item);
            } else if (!checked && goal == item) {
                // The current goal's button was released; it is pressed again, so that one goal
                // stays marked.
                UpdateGoalButtons();
            }
        });
    }
    // Set after every button exists and has its handlers and its first state.
    form_.commands.toolbarsLoaded = true;
}

// Null for an unknown key, where buttons_.at would throw; for callers whose key may have no
// button.
QAction* MainWindow::ToolbarButton(const std::string& key) const {
    const auto it = buttons_.find(key);
    return it == buttons_.end() ? nullptr : it->second;
}

QAction* MainWindow::MenuEntry(const std::string& name) const {
    const auto it = entries_.find(name);
    return it == entries_.end() ? nullptr : it->second;
}

// A key without a branch, such as a placeholder's, does nothing.
void MainWindow::ToolbarClick(const std::string& key) {
    SessionCommands& commands = form_.commands;
    if (key == "Open") {
        OpenProject();
    } else if (key == "Save") {
        SaveProject();
    } else if (key == "Documents") {
        SelectGoal(0);
    } else if (key == "Reports") {
        SelectGoal(1);
    } else if (key == "Monitor") {
        commands.Monitor();
    } else if (key == "Start") {
        commands.Start();
    } else if (key == "Cancel") {
        commands.StopButton();
    } else if (key == "Pause") {
        commands.Pause();
    }
}

void MainWindow::BuildMenus() {
    // Files each entry under its object name, which MenuEntry and the enabling code look up, and
    // returns it so that Exit can mark the place of the recent projects.
    const auto add = [this](QMenu* menu, const char* name, const char* caption, auto handler) {
        QAction* entry = menu->addAction(QString::fromUtf8(caption));
        entry->setObjectName(QString::fromUtf8(name));
        entries_[name] = entry;
        connect(entry, &QAction::triggered, this, handler);
        return entry;
    };
    mnuFile_ = menuBar()->addMenu(QStringLiteral("&File"));
    mnuFile_->setObjectName(QStringLiteral("mnuFile"));
    add(mnuFile_, "mnuFileLoadConfig", "Open Project", [this] { OpenProject(); });
    add(mnuFile_, "mnuFileSaveConig", "Save Project", [this] { SaveProject(); });
    mnuFile_->addSeparator();
    add(mnuFile_, "mnuFilePreferences", "Preferences...", [this] { ShowPreferences(); });
    add(mnuFile_, "mnuFileDefaultConfig0", "Default Configuration (current panel)",
        [this] { form_.project.DefaultConfiguration(false); });
    add(mnuFile_, "mnuFileDefaultConfig1", "Default Configuration (all)",
        [this] { form_.project.DefaultConfiguration(true); });
    mnuFile_->addSeparator();
    QAction* exit = add(mnuFile_, "mnuFileExit", "Exit", [this] { close(); });
    // The recent projects between the separator and Exit, with a separator of their own.
    AttachMruMenu(mnuFile_, exit);
    // Picks the recent-project entries out of the whole menu by their name prefix. Their separator
    // is filed too but gets no handler. The slot comes from the entry's data and stays with it,
    // while RefreshRecentProjects refreshes the menu from the list.
    for (QAction* entry : mnuFile_->actions()) {
        const std::string name = entry->objectName().toStdString();
        if (name.rfind(kMruItemName, 0) != 0 && name != kMruSeparatorName) continue;
        entries_[name] = entry;
        if (entry->isSeparator()) continue;
        connect(entry, &QAction::triggered, this, [this, slot = entry->data().toInt()] { OpenRecentProject(slot); });
    }
    // The commands below work on the values now in the panels.
    connect(mnuFile_, &QMenu::aboutToShow, this, [this] { form_.project.SaveConfigLocal(); });

    mnuView_ = menuBar()->addMenu(QStringLiteral("&Sessions"));
    mnuView_->setObjectName(QStringLiteral("mnuView"));
    add(mnuView_, "mnuSessionsMgr", "Sessions Manager", [this] { ShowSessionsManager(); });
    mnuView_->addSeparator();
    add(mnuView_, "mnuViewLog0", "Last Session XML Results", [this] { ShowLastResults(0); });
    add(mnuView_, "mnuViewLog1", "Last Session Exceptions", [this] { ShowLastResults(1); });
    add(mnuView_, "mnuViewFileList", "Last Session File List", [this] { ShowLastSessionFileList(); });
    connect(mnuView_, &QMenu::aboutToShow, this, [this] { SessionsMenuOpening(); });

    mnuHelp_ = menuBar()->addMenu(QStringLiteral("&Help"));
    mnuHelp_->setObjectName(QStringLiteral("mnuHelp"));
    add(mnuHelp_, "mnuHelpContent", "Content", [this] { help_.ShowContents(); });
    add(mnuHelp_, "mnuSupportRequest", "Support Request", [this] { ShowSupportRequest(); });
    add(mnuHelp_, "mnuHelpAbout", "About...", [this] { ShowAbout(); });
    connect(mnuHelp_, &QMenu::aboutToShow, this, [this] { form_.project.SaveConfigLocal(); });

    // Belongs to no menu bar; ShowTrayIcon hands it to the tray icon as its context menu.
    mPopupSys_ = new QMenu(QStringLiteral("&SysTray"), this);
    mPopupSys_->setObjectName(QStringLiteral("mPopupSys"));
    add(mPopupSys_, "mPopRestore", "&Restore", [this] { RestoreWindows(); });
    add(mPopupSys_, "mPopExit", "&Exit", [this] { close(); });
}

void MainWindow::SessionsMenuOpening() {
    // The idle timer rests while the panels are stored and the last results are looked for, and
    // starts again only if it was running before. The null test covers a call before the
    // constructor has made the timer.
    const bool timerWasActive = timer1_ != nullptr && timer1_->isActive();
    if (timerWasActive) timer1_->stop();
    form_.project.SaveConfigLocal();
    // The three entries all work on the last results file, so one search settles them together.
    const bool found = !FindResultsSafe(form_.run).empty();
    for (const char* name : {"mnuViewLog0", "mnuViewLog1", "mnuViewFileList"}) entries_.at(name)->setEnabled(found);
    if (timerWasActive) timer1_->start();
}

void MainWindow::RefreshRecentProjects() { RefreshMruMenu(mnuFile_, form_.recentProjects); }

// ---- Option tree and panels ----

void MainWindow::BuildCentre() {
    auto* centre = new QWidget(this);
    auto* row = new QHBoxLayout(centre);
    treeDialog_ = new QTreeWidget(centre);
    treeDialog_->setObjectName(QStringLiteral("treeDialog"));
    treeDialog_->setHeaderHidden(true);
    treeDialog_->setRootIsDecorated(false);
    treeDialog_->setIconSize(QSize(24, 24));
    treeDialog_->setFixedWidth(170);
    connect(treeDialog_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        SetForm(item->data(0, Qt::UserRole).toString().toStdString());
    });
    // Activation covers the keyboard, where no click is sent. When one action sends both signals,
    // the second SetForm finds the same panel and its view already made.
    connect(treeDialog_, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        SetForm(item->data(0, Qt::UserRole).toString().toStdString());
    });
    row->addWidget(treeDialog_);

    auto* panelSide = new QVBoxLayout;
    auto* captionRow = new QHBoxLayout;
    lblDialog_ = new QLabel(centre);
    lblDialog_->setObjectName(QStringLiteral("lblDialog"));
    QFont bold = lblDialog_->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.25);
    lblDialog_->setFont(bold);
    captionRow->addWidget(lblDialog_, 1);
    cmdPanelHelp_ = new QToolButton(centre);
    cmdPanelHelp_->setObjectName(QStringLiteral("cmdPanelHelp"));
    cmdPanelHelp_->setIcon(ProgramIcon("HelpY"));
    cmdPanelHelp_->setIconSize(QSize(24, 24));
    cmdPanelHelp_->setToolTip(QStringLiteral("Panel  Help"));
    cmdPanelHelp_->setAccessibleName(cmdPanelHelp_->toolTip());
    connect(cmdPanelHelp_, &QToolButton::clicked, this, [this] { PanelHelp(); });
    captionRow->addWidget(cmdPanelHelp_);
    panelSide->addLayout(captionRow);
    // A window smaller than the panel (a low screen) scrolls the panel instead of cutting it.
    auto* panelScroll = new QScrollArea(centre);
    panelScroll->setObjectName(QStringLiteral("scrPanel"));
    panelScroll->setWidgetResizable(true);
    panelScroll->setFrameShape(QFrame::NoFrame);
    frameDialog_ = new QStackedWidget(panelScroll);
    frameDialog_->setObjectName(QStringLiteral("frameDialog"));
    // Page 0 stays empty for good: SetForm turns to it when there is no panel, and
    // CurrentPanelView takes index 0 to mean none.
    frameDialog_->addWidget(new QWidget(frameDialog_));  // no panel shown
    panelScroll->setWidget(frameDialog_);
    panelSide->addWidget(panelScroll, 1);
    row->addLayout(panelSide, 1);
    setCentralWidget(centre);
    resize(900, 640);
}

ScreenRect AvailableArea(const QScreen& screen) {
    // Qt leaves out the space the desktop keeps for its bars, where the system tells it. The
    // corner need not be 0,0 on a second screen, so it is passed on with the size.
    const QRect area = screen.availableGeometry();
    return {area.x(), area.y(), area.width(), area.height()};
}

void MainWindow::CenterMainWindow() {
    // A minimised or maximised window is placed by the system; moving it would disturb that state.
    if (isMinimized() || isMaximized()) return;
    const QScreen* shown = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    if (shown == nullptr) return;
    // Fitted first, because the position below is worked out from the size the window ends up
    // with.
    FitFormToScreen(this);
    const QSize size = frameGeometry().size();
    const ScreenPoint at = MainWindowPosition(AvailableArea(*shown), size.width(), size.height());
    move(at.x, at.y);
    // Placed by its size without a title bar: the frame a window manager adds may reach below.
    awaitingFrame_ = frameGeometry() == geometry();
}

void MainWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    // Acts once, at the first move of the visible window whose outer size differs from its inner
    // one. The flag is cleared first, because fitting may move the window and bring this method
    // back in.
    if (awaitingFrame_ && isVisible() && frameGeometry() != geometry()) {
        awaitingFrame_ = false;
        KeepWithinScreen();
    }
}

void MainWindow::KeepWithinScreen() { FitFormToScreen(this); }

void MainWindow::BuildOptionsTree() {
    // Document processing is the goal while no settings document is loaded; otherwise the goal
    // follows from the processing mode in the settings.
    ProcessingGoal goal = ProcessingGoal::DocumentProcessing;
    const clsXmlSettings& settings = form_.run.Settings();
    if (settings.doc) goal = GoalOfProcessingMode(GetProcessingMode(settings));
    const std::vector<OptionTreeNode> nodes = OptionTreeNodes(goal, form_.commands.configOnlyMode);
    {
        // Clearing and refilling the tree must not send its signals, which could change the panel
        // half way. The block ends with the braces, before a panel is chosen.
        const QSignalBlocker block(treeDialog_);
        treeDialog_->clear();
        for (const OptionTreeNode& node : nodes) {
            const clsOptionForms* entry = form_.forms.GetOptionsCls(std::string(node.key));
            if (entry == nullptr) continue;  // a panel this run did not create
            auto* item = new QTreeWidgetItem(treeDialog_);
            item->setText(0, QString::fromStdString(entry->Name));
            item->setIcon(0, ProgramIcon(std::string(node.imageKey)));
            // The key travels with the item; the click handlers and TreeNode read it back from
            // this role.
            item->setData(0, Qt::UserRole, QString::fromStdString(entry->Key));
        }
    }
    const clsOptionForms* current = form_.forms.Current();
    // The panel shown now stays the choice where the new goal still offers it. With no current
    // panel an empty key goes in, and the check below falls back to the input panel if the result
    // is not in the tree.
    std::string key = OptionTreeKey(current != nullptr ? current->Key : std::string(), goal);
    // A panel the tree does not offer here (the Status panel in the configure-only mode) is left.
    if (std::none_of(nodes.begin(), nodes.end(), [&](const OptionTreeNode& node) { return node.key == key; })) {
        key = kInputPanelKey;
    }
    SetForm(key);
}

QTreeWidgetItem* MainWindow::TreeNode(const std::string& key) const {
    for (int i = 0; i < treeDialog_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = treeDialog_->topLevelItem(i);
        if (item->data(0, Qt::UserRole).toString().toStdString() == key) return item;
    }
    return nullptr;
}

void MainWindow::SetForm(const std::string& key) {
    // A hidden window changes no panel. Activate, which runs when the window is shown, builds the
    // tree the first time and so chooses the panel then.
    if (!isVisible()) return;
    clsOptionForms* entry = form_.forms.SetForm(key);
    // No such entry, or one without a panel behind it: the caption is emptied and the empty page
    // shown.
    if (entry == nullptr || entry->uc == nullptr) {
        lblDialog_->clear();
        frameDialog_->setCurrentIndex(0);
        return;
    }
    // A reference into the cache, so the view made below is stored by the assignment itself. Each
    // panel gets one view, which the stack keeps as a page and shows again later.
    QWidget*& view = panelViews_[entry->uc];
    if (view == nullptr) {
        view = views_.MakeView(*entry->uc, frameDialog_);
        view->setProperty(kKeyProperty, QString::fromStdString(entry->Key));
        frameDialog_->addWidget(view);
    }
    // The frame asks for the room of the panel shown, not of the largest panel shown before:
    // the panel scrolls only where it is itself larger than the window.
    for (int i = 0; i < frameDialog_->count(); ++i) {
        QWidget* page = frameDialog_->widget(i);
        page->setSizePolicy(page == view ? QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred)
                                         : QSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored));
    }
    frameDialog_->setCurrentWidget(view);
    lblDialog_->setText(QString::fromStdString(entry->Name));
    // The frame takes the panel's room now, not at a later event; a window grown past its
    // screen's edge is moved back onto it.
    frameDialog_->updateGeometry();
    // Without this the layout would settle only at a later event, and KeepWithinScreen would
    // measure the old size.
    if (layout() != nullptr) layout()->activate();
    KeepWithinScreen();
    const QSignalBlocker block(treeDialog_);
    // Marks the panel in the tree, also when the change did not come from the tree; signals are
    // blocked so that this does not count as a choice by the user. TreeNode gives null for a panel
    // the tree does not list, and then no item is current.
    treeDialog_->setCurrentItem(TreeNode(entry->Key));
}

std::string MainWindow::PanelCaption() const { return lblDialog_->text().toStdString(); }

QWidget* MainWindow::CurrentPanelView() const {
    return frameDialog_->currentIndex() == 0 ? nullptr : frameDialog_->currentWidget();
}

void MainWindow::PanelHelp() {
    const clsOptionForms* current = form_.forms.Current();
    // The help topic is the panel's own context number; with no panel shown the button does
    // nothing.
    if (current != nullptr && current->uc != nullptr) ShowHelpTopic(current->uc->HelpContextNmb());
}

void MainWindow::SelectGoal(int item) {
    ControlField& goal = form_.controls.Control("cmbMode");
    // Choosing the present goal again changes nothing in the model, but the click may have
    // released its button, so the buttons are set afresh.
    if (goal.ListIndex() == item) {
        UpdateGoalButtons();
        return;
    }
    // The field is set before the commands are told, because the goalChanged hook rebuilds the
    // tree and reads the field again for the buttons.
    goal.SetListIndex(item);
    form_.commands.GoalChanged();
}

void MainWindow::UpdateGoalButtons() {
    // The buttons only mirror the field: 0 presses Documents, 1 presses Reports, and any other
    // index releases both.
    const int goal = form_.controls.Control("cmbMode").ListIndex();
    buttons_.at("Documents")->setChecked(goal == 0);
    buttons_.at("Reports")->setChecked(goal == 1);
}

// ---- The model's hooks ----

void MainWindow::ConnectModel() {
    SessionCommandHooks& hooks = form_.commands.hooks;
    hooks.commandChanged = [this](SessionCommand command, bool enabled) {
        // A command whose key has no button is passed over instead of throwing.
        if (QAction* button = ToolbarButton(ToolbarKey(command))) button->setEnabled(enabled);
    };
    hooks.idleControlsChanged = [this](bool enabled) {
        // Switches the buttons of kIdleButtons and the File and Sessions menus; Help stays open to
        // the user during a session.
        for (const char* key : kIdleButtons) buttons_.at(key)->setEnabled(enabled);
        mnuFile_->menuAction()->setEnabled(enabled);
        mnuView_->menuAction()->setEnabled(enabled);
    };
    hooks.optionTreeChanged = [this](bool enabled) { treeDialog_->setEnabled(enabled); };
    hooks.windowVisible = [this] { return isVisible(); };
    hooks.modalDialogOpen = [] { return QApplication::activeModalWidget() != nullptr; };
    hooks.showStatusPanel = [this] { SetForm(kStatusPanelKey); };
    hooks.captionChanged = [this](const std::string& caption) { setWindowTitle(QString::fromStdString(caption)); };
    hooks.goalChanged = [this] {
        BuildOptionsTree();
        UpdateGoalButtons();
    };
    hooks.showWindow = [this](bool show) {
        if (show) {
            RestoreWindows();
        } else {
            hide();
        }
    };
    hooks.showTrayIcon = [this] { ShowTrayIcon(); };
    hooks.hideTrayIcon = [this] { HideTrayIcon(); };
    hooks.setTrayPicture = [this](const std::string& picture) { SetTrayPicture(picture); };
    hooks.askSaveModified = [](const std::string& question) { return AskYesNo(question); };
    ProjectConfigHooks& project = form_.project.hooks;
    // The document handed in is not used: BuildOptionsTree takes the goal from the run's settings.
    project.buildOptionsTree = [this](const XmlDoc&) {
        BuildOptionsTree();
        UpdateGoalButtons();
    };
    project.recentProjectsChanged = [this] { RefreshRecentProjects(); };
    project.captionChanged = [this] { form_.commands.UpdateCaption(); };

    // The Status panel shows the engine's status and answers the listing while the window exists.
    status_ = form_.PanelOf<oucStatus>(kStatusPanelKey);
    // A run may have no Status panel; nothing is then lent to the engine, and
    // DisconnectStatusPanel has nothing to take back.
    if (status_ != nullptr) {
        form_.run.gEngineServices().statusPanel = status_;
        form_.run.gSessionHooks().listOwner = status_;
    }
}

void MainWindow::DisconnectStatusPanel() {
    if (status_ == nullptr) return;
    // Each pointer is cleared only while it still names this window's panel, so one set by someone
    // else since then stays. Clearing status_ makes a second call harmless.
    if (form_.run.gEngineServices().statusPanel == status_) form_.run.gEngineServices().statusPanel = nullptr;
    if (form_.run.gSessionHooks().listOwner == status_) form_.run.gSessionHooks().listOwner = nullptr;
    status_ = nullptr;
}

void MainWindow::ApplyConfigureOnlyMode() {
    if (!form_.commands.configOnlyMode) return;
    mnuView_->menuAction()->setVisible(false);
    // Hidden, not removed: the buttons stay in buttons_, so the hooks and at() still find them.
    for (const char* key : kRunButtons) buttons_.at(key)->setVisible(false);
    ToolbarButton("prfSep6")->setVisible(false);
}

void MainWindow::FormsEnable(bool enable) { setEnabled(enable); }

void MainWindow::IdleTick() { form_.commands.Timer1Tick(); }

// ---- File and Sessions menus ----

void MainWindow::OpenProject() {
    std::string start = form_.project.GetConfigFileName();
    // With no project open, the dialog starts from the most recent one; entries count from 1.
    if (start.empty()) start = form_.recentProjects.Entry(1);
    gDialogOwner() = this;
    // The window takes no input while the dialog is open, so no other command can start underneath
    // it.
    FormsEnable(false);
    const std::string path = OpenFileDialogForExt(start, "*.svp;*.svr.xml", true, false);
    FormsEnable(true);
    // An empty path means that no file was chosen; the project in hand stays as it is.
    if (path.empty()) return;
    if (!form_.project.LoadConfigFromFile(path, form_.preferences.PromptPreserveFolder())) ShowMessage(form_.run.gLastError());
}

void MainWindow::SaveProject() {
    std::string start = form_.project.GetConfigFileName();
    const std::string lower = ToLowerAscii(start);
    // The length test comes first, because compare would otherwise start before the beginning of a
    // short name. "/r/a.svr.xml" ends in ".xml", so the dialog does not offer to write over it;
    // with "/p/b.svp" as the latest project it starts at "*.svp" in /p, and with no recent project
    // it starts from an empty name.
    if (start.empty() || (lower.size() >= 4 && lower.compare(lower.size() - 4, 4, ".xml") == 0)) {
        // A results document was opened: start in the folder of the most recent project.
        const std::string recent = form_.recentProjects.Entry(1);
        start = recent.empty() ? std::string() : AddBackslash(GetParentFolderName(recent)) + "*.svp";
    }
    gDialogOwner() = this;
    FormsEnable(false);
    const std::string path = SaveFileDialogForExt(start, "*.svp", "svp", true);
    FormsEnable(true);
    if (path.empty()) return;
    // A failed save is shown under the command's name and the window stays usable; the window was
    // enabled again before this point.
    try {
        form_.project.SaveProject(path);
    } catch (...) {
        SetPendingError(CurrentErrorAsSvError());
        ShowErrorMessage("Save Project");
    }
}

void MainWindow::OpenRecentProject(int slot) {
    // Stop being available is the sign of a running session, whose project must not be replaced
    // under it.
    if (form_.commands.StopEnabled()) return;  // not during a session
    const std::string path = form_.recentProjects.Entry(slot);
    if (path.empty()) return;
    if (!form_.project.LoadConfigFromFile(path, form_.preferences.PromptPreserveFolder())) ShowMessage(form_.run.gLastError());
}

void MainWindow::ShowLastResults(int index) {
    const std::string path = FindResultsSafe(form_.run);
    // Only a results file the data folders answer, and only a regular file, is handed on.
    if (path.empty() || !IsExistingFile(path)) return;
    // Index 0, the "XML Results" entry, opens the file itself; the other entry shows only the
    // exceptions found in it.
    if (index == 0) {
        opener_->Open(path);
    } else {
        ShowResultFileExceptions(path, *opener_);
    }
}

void MainWindow::ShowSessionsManager() {
    if (form_.commands.StopEnabled()) return;  // not during a session
    // Made at the first call and kept. The window is its Qt parent and deletes it, so the pointer
    // needs no release; Init prepares it again for each showing.
    if (sessions_ == nullptr) {
        sessions_ = new frmSessionsMgr(desktop_, storedProjects_, GetSessionsFolder(), this);
        sessions_->runModal = [this](QDialog& dialog) { return runModal ? runModal(dialog) : dialog.exec(); };
        sessions_->supportRequest = [this](const std::string& path) { ShowSupportRequestFor(path); };
    }
    sessions_->Init();
    if (runModal) {
        runModal(*sessions_);
    } else {
        sessions_->exec();
    }
    // The dialog only notes which project to load. Loading waits until it has closed; an empty
    // path means that none was chosen.
    const std::string path = sessions_->sLoadConfig();
    if (path.empty()) return;
    if (!form_.project.LoadConfigFromFile(path, form_.preferences.PromptPreserveFolder())) ShowMessage(form_.run.gLastError());
}

void MainWindow::ShowSupportRequest() { ShowSupportRequestFor(FindResultsSafe(form_.run)); }

void MainWindow::ShowSupportRequestFor(const std::string& resultsFile) {
    // Also made once and kept. A unique_ptr and a Qt parent go together here: members are
    // destroyed before the base class deletes its children, and a destroyed child leaves its
    // parent's list.
    if (!support_) {
        SupportWindowServices services;
        services.runModal = [this](QDialog& dialog) { return runModal ? runModal(dialog) : dialog.exec(); };
        services.filesMenu = [this](QLineEdit& anchor, const std::vector<std::pair<std::string, std::string>>& items) {
            // The menu is built anew at each call: tied to the given field, then filled item by
            // item, then shown.
            popUpMenu_.InitMacroMenu(anchor);
            for (const auto& [caption, parameter] : items) popUpMenu_.AddMacroMenuItem("$SUPT", caption, parameter);
            popUpMenu_.ShowMacroMenu(true);
        };
        support_ = std::make_unique<frmRequestSupport>(InstalledSupportEnvironment(), std::move(services), this);
        popUpCommands_.Services().submitFiles = [this](const std::string& parameter) {
            // The service stays set for as long as the window lives, so it checks that there is
            // still a support window to hand the files to.
            if (support_) support_->SubmitFiles(parameter);
        };
    }
    support_->Init(resultsFile);
    if (runModal) {
        runModal(*support_);
    } else {
        support_->exec();
    }
}

void MainWindow::ShowAbout() {
    // The install settings are read for the first showing only; the box keeps that address
    // afterwards.
    if (!about_) about_ = std::make_unique<frmAbout>(LoadInstallSettings().webSiteAddress, this);
    if (runModal) {
        runModal(*about_);
    } else {
        about_->exec();
    }
}

void MainWindow::ShowPreferences() {
    // Made afresh each time, unlike the other dialogs, so it starts from the present preferences
    // and keeps nothing between showings.
    PreferencesDialog dialog(form_.preferences, this);
    if (runModal) {
        runModal(dialog);
    } else {
        dialog.exec();
    }
}

void MainWindow::ShowLastSessionFileList() {
    const std::string path = FindResultsSafe(form_.run);
    if (path.empty()) return;
    std::vector<std::string> files;
    // The list is read completely before its window opens; a results file that cannot be read ends
    // in an error box and no empty list appears.
    try {
        files = GetSessionOutputFiles(OpenXml(path, true), 0, true);
    } catch (...) {
        SetPendingError(CurrentErrorAsSvError());
        ShowErrorMessage("Last Session File List");
        return;
    }
    ShowFileList(this, files, [this](const std::string& target) { opener_->Open(target); }, runModal);
}

// ---- Tray and window ----

void MainWindow::ShowTrayIcon() {
    // Showing it again would also put the resting picture back in the middle of an animation.
    if (tray_ != nullptr && tray_->isVisible()) return;  // one icon at most
    // The icon object is made once; HideTrayIcon only hides it, so its menu and handler survive
    // until the next showing.
    if (tray_ == nullptr) {
        tray_ = new QSystemTrayIcon(this);
        tray_->setObjectName(QStringLiteral("clsSysTray1"));
        tray_->setToolTip(QString::fromUtf8(kTrayTitle));
        tray_->setContextMenu(mPopupSys_);
        connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            // A click or double click brings the window back; other reasons, such as the one for
            // the context menu, are left to Qt.
            if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) RestoreWindows();
        });
    }
    // The icon opens with the window's own picture.
    tray_->setIcon(windowIcon());
    trayPicture_ = kTrayRestPicture;
    tray_->show();
}

void MainWindow::HideTrayIcon() {
    if (tray_ != nullptr) tray_->hide();
}

void MainWindow::SetTrayPicture(const std::string& picture) {
    if (tray_ == nullptr || !tray_->isVisible()) return;  // no icon shown: nothing changes
    tray_->setIcon(ProgramIcon(picture));
    trayPicture_ = picture;
}

// Qt can count the icon as visible although the desktop has no tray, so the tray itself is asked
// for too.
bool MainWindow::TrayIconShown() const { return tray_ != nullptr && tray_->isVisible() && trayAvailable(); }

void MainWindow::RestoreWindows() {
    // Only the minimised flag is taken away, so a window that was maximised before comes back
    // maximised.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

// The base class handles the event first; the window already counts as visible here, which SetForm
// requires.
void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    Activate();
}

// Runs at each showing and each time the window becomes the active one, so everything in it must
// bear repeating; the option tree is built only once.
void MainWindow::Activate() {
    form_.Activate();
    form_.commands.UpdateCaption();
    UpdateGoalButtons();
    if (!activated_) {
        // Set before the tree is built, so that an activation arriving during the build does not
        // start a second one.
        activated_ = true;
        BuildOptionsTree();
    }
    // A window without a current panel opens on the input panel.
    if (form_.forms.Current() == nullptr) SetForm(kInputPanelKey);
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) Activate();
    // Minimised, the window goes to the tray, but only when the tray icon can bring it back.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && TrayIconShown()) {
        // Hidden from the event loop, once the state change has been dealt with, rather than
        // inside its own handler. With this window as the timer's context, the call is dropped if
        // the window is destroyed first.
        QTimer::singleShot(0, this, [this] { hide(); });
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The title bar, File > Exit and the tray's Exit all arrive here through close(). The commands
    // decide: when they answer false, the event is ignored and the window stays open.
    if (form_.commands.Close()) {
        event->accept();
    } else {
        event->ignore();
    }
}

}  // namespace sv

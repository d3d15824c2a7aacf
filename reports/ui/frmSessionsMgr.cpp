/*
 * Shows the session grid kept by the SessionsManager model and turns clicks, menu entries and
 * selections into calls on that model. State runs in a circle: the user's selection goes to the
 * model through SelectionChanged, the model works out which menus apply, and Refresh copies cells,
 * selection and menu states back to the widgets. Model row 0 holds the captions, so grid row r is
 * model row r + 1 throughout. Init must run before showing, since the constructor leaves the grid
 * empty.
 */
#include "reports/ui/frmSessionsMgr.h"

#include "foundation/UtilFileSystem.h"
#include "foundation/ui/InterfaceHelpers.h"
#include "foundation/ui/ScreenFit.h"
#include "foundation/ui/UtilTextToPixels.h"
#include "foundation/ui/frmFileSelector.h"
#include "reports/ui/ReportingOpener.h"
#include "shell/ProjectFiles.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace sv {

namespace {

// The window's size when it first opens; it shrinks to fit a smaller screen.
constexpr int kWidthTwips = 14265;
constexpr int kHeightTwips = 4350;

}  // namespace

// The results file is opened first only to see that it holds a project element; one that cannot be
// opened or holds none gives null without LoadProjectFile being tried.
XmlDoc ResultsFileProjects::LoadStoredProject(const std::string& resultsPath) {
    const XmlDoc results = OpenXml(resultsPath, false, 0.0);
    if (!results || !SelectSingleNode(*results, "//project").node()) return nullptr;
    XmlDoc project;
    return LoadProjectFile(project, resultsPath) ? project : nullptr;
}

// The model keeps working through *opener_, so opener_ has to be declared before model_ in the
// class: members are built in that order and destroyed in reverse.
frmSessionsMgr::frmSessionsMgr(IDesktopOpener& opener, IStoredProjects& projects, std::string sessionsFolder,
                               QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      opener_(std::make_unique<ReportingOpener>(opener)),
      model_(std::make_unique<SessionsManager>(*opener_, projects, std::move(sessionsFolder))),
      grd_(new QTableWidget(this)),
      cmdDone_(new QPushButton(QStringLiteral("Done"), this)) {
    setObjectName(QStringLiteral("frmSessionsMgr"));
    setWindowTitle(QStringLiteral("Sortivo Sessions Manager"));
    grd_->setObjectName(QStringLiteral("grd"));
    grd_->setColumnCount(kSessionsColumns);
    grd_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // SelectionChanged reads only the first selected range, which is enough because a contiguous
    // selection has no second one.
    grd_->setSelectionMode(QAbstractItemView::ContiguousSelection);
    grd_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grd_->verticalHeader()->hide();
    // The column count must be set before this, as hiding a column that does not exist yet has no
    // effect. Refresh still fills the hidden cells.
    grd_->setColumnHidden(kColPath, true);
    grd_->horizontalHeader()->setSectionsClickable(true);
    cmdDone_->setObjectName(QStringLiteral("cmdDone"));
    cmdDone_->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    // Needs the layout made just above, because the menu bar is attached to it.
    BuildMenus();
    layout->addWidget(grd_, 1);
    auto* bottom = new QHBoxLayout;
    auto* hints = new QVBoxLayout;
    hints->addWidget(new QLabel(QStringLiteral("Click colum header to sort"), this));
    hints->addWidget(new QLabel(QStringLiteral("Click and drag mouse to select multiple rows"), this));
    bottom->addLayout(hints);
    bottom->addStretch(1);
    bottom->addWidget(cmdDone_);
    layout->addLayout(bottom);

    resize(TwipsToPixels(kWidthTwips, this), TwipsToPixels(kHeightTwips, this));

    connect(cmdDone_, &QPushButton::clicked, this, [this] { close(); });
    connect(grd_, &QTableWidget::itemSelectionChanged, this, [this] { SelectionChanged(); });
    connect(grd_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) { HeaderClicked(column); });
}

frmSessionsMgr::~frmSessionsMgr() = default;

// An unknown name gives null here, while ShowMenus looks its names up with at(), which throws.
QAction* frmSessionsMgr::MenuEntry(const std::string& name) const {
    const auto it = entries_.find(name);
    return it == entries_.end() ? nullptr : it->second;
}

void frmSessionsMgr::BuildMenus() {
    auto* bar = new QMenuBar(this);
    layout()->setMenuBar(bar);
    // Makes one entry, connects it and files it in entries_ under its object name. ShowMenus finds
    // the entries by the same strings, so a name changed here must be changed there too.
    const auto add = [this](QMenu* menu, const char* name, const char* text, const QKeySequence& key, auto handler) {
        QAction* action = menu->addAction(QString::fromUtf8(text));
        action->setObjectName(QString::fromUtf8(name));
        if (!key.isEmpty()) action->setShortcut(key);
        connect(action, &QAction::triggered, this, handler);
        addAction(action);  // the shortcut works while the menu is closed
        entries_[name] = action;
    };
    mnuEdit_ = bar->addMenu(QStringLiteral("&Edit"));
    add(mnuEdit_, "mnuEditDelete", "Delete Sessions", QKeySequence(Qt::Key_Delete), [this] {
        model_->DeleteSessions();
        // The grid still shows the rows from before the deletion until it is filled again.
        Refresh();
    });
    add(mnuEdit_, "mnuLoad", "Load Project and Exit", QKeySequence(), [this] {
        model_->LoadProjectAndExit();
        // An empty sLoadConfig means no project was chosen, and the window then stays open.
        if (!model_->sLoadConfig.empty()) accept();
    });
    mnuView_ = bar->addMenu(QStringLiteral("&View"));
    add(mnuView_, "mnuViewResultXml", "XML Results", QKeySequence(Qt::CTRL | Qt::Key_X), [this] {
        // Only a regular file is handed to the desktop, as the main window's last session entries do.
        if (IsExistingFile(model_->SelectedPath())) model_->ViewResultXml();
    });
    add(mnuView_, "mnuViewExeptions", "Exceptions", QKeySequence(Qt::CTRL | Qt::Key_E), [this] {
        if (IsExistingFile(model_->SelectedPath())) model_->ViewExceptions();
    });
    add(mnuView_, "mnuViewFileList", "File List", QKeySequence(Qt::CTRL | Qt::Key_F), [this] { FileList(); });
    mnuHelp_ = bar->addMenu(QStringLiteral("&Help"));
    add(mnuHelp_, "mnSupport", "Support Request", QKeySequence(Qt::CTRL | Qt::Key_S), [this] {
        const std::string path = model_->SelectedPath();
        // Calling an empty std::function would throw, so the entry does nothing until a handler is
        // set.
        if (!path.empty() && supportRequest) supportRequest(path);
    });
}

void frmSessionsMgr::Init() {
    // The size is settled before Refresh, which shares out the column widths from it.
    FitFormToScreen(this);
    model_->Init();
    Refresh();
}

int frmSessionsMgr::GridWidth() const {
    if (grd_->isVisible()) return grd_->viewport()->width();
    // Not laid out on the screen yet: the window's inner width, less a vertical scroll bar.
    const QMargins margins = layout()->contentsMargins();
    // For example, a width of 900 with margins of 9, a frame of 1 and a scroll bar of 16 leaves
    // 900 - 18 - 2 - 16 = 864.
    return width() - margins.left() - margins.right() - 2 * grd_->frameWidth() -
           style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grd_);
}

void frmSessionsMgr::Refresh() {
    // Without a guard, clearSelection below would reach SelectionChanged, which would set the
    // model's selection to (0, 0) before it is read back.
    filling_ = true;
    const QSignalBlocker block(grd_);
    // The caption row is not counted, and a model without any rows gives 0 instead of -1.
    const int rows = std::max(0, model_->Rows() - 1);
    grd_->setRowCount(rows);
    for (int c = 0; c < kSessionsColumns; ++c) {
        grd_->setHorizontalHeaderItem(c, new QTableWidgetItem(QString::fromStdString(model_->Cell(0, c))));
    }
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < kSessionsColumns; ++c) {
            auto* item = new QTableWidgetItem(QString::fromStdString(model_->Cell(r + 1, c)));
            if (c >= 5) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The grid takes ownership of the item and deletes the one it replaces.
            grd_->setItem(r, c, item);
        }
    }
    // Each column as wide as its caption and cells, and the width the grid has left shared among
    // the columns in their proportions; a grid narrower than its columns scrolls across them.
    std::vector<int> needed(kSessionsColumns, 0);
    int total = 0;
    double shares = 0;
    for (int c = 1; c < kSessionsColumns; ++c) {
        grd_->resizeColumnToContents(c);
        needed[c] = grd_->columnWidth(c);
        total += needed[c];
        shares += SessionsColumns()[c].width;
    }
    // With 800 pixels for columns that need 600, 200 are spare, and a column with 3 of 10 shares
    // grows by 60. Fractions are cut off, so a few pixels may stay unused. Columns that need more
    // than the grid has get 0 extra and keep their needed width.
    const int spare = std::max(0, GridWidth() - total);
    for (int c = 1; c < kSessionsColumns; ++c) {
        grd_->setColumnWidth(c, needed[c] + static_cast<int>(spare * SessionsColumns()[c].width / shares));
    }
    grd_->clearSelection();
    // Row may lie below RowSel or above it, depending on which end is current. Row 5 with RowSel 3
    // selects grid rows 2 to 4 and makes grid row 4 current.
    const int first = std::min(model_->Row(), model_->RowSel());
    const int last = std::max(model_->Row(), model_->RowSel());
    // Row 0 stands for no selection, so nothing is marked then.
    if (first >= 1) {
        // NoUpdate moves the current cell without touching the selection; SelectionChanged later
        // uses the current row to tell the two ends apart.
        grd_->setCurrentCell(model_->Row() - 1, 1, QItemSelectionModel::NoUpdate);
        grd_->setRangeSelected(QTableWidgetSelectionRange(first - 1, 0, last - 1, kSessionsColumns - 1), true);
    }
    filling_ = false;
    // Called directly because SelectionChanged, which otherwise updates the menus, was held back
    // during the filling.
    ShowMenus();
}

// A disabled action also ignores its shortcut, so these states govern the keys as well as the
// menus. The Edit menu stays open to use when either of its two entries is.
void frmSessionsMgr::ShowMenus() {
    const SessionsMenus& menus = model_->Menus();
    mnuEdit_->menuAction()->setEnabled(menus.edit || menus.deleteSessions);
    mnuView_->menuAction()->setEnabled(menus.view);
    mnuHelp_->menuAction()->setEnabled(menus.help);
    entries_.at("mnuEditDelete")->setEnabled(menus.deleteSessions);
    entries_.at("mnuLoad")->setEnabled(menus.edit);
    entries_.at("mnuLoad")->setVisible(menus.loadVisible);
    entries_.at("mnuViewResultXml")->setEnabled(menus.view);
    entries_.at("mnuViewExeptions")->setEnabled(menus.exceptions);
    entries_.at("mnuViewFileList")->setEnabled(menus.view);
    entries_.at("mnSupport")->setEnabled(menus.help);
}

void frmSessionsMgr::SelectionChanged() {
    if (filling_) return;
    const QList<QTableWidgetSelectionRange> ranges = grd_->selectedRanges();
    if (ranges.isEmpty()) {
        model_->Select(0, 0);
    } else {
        const int current = grd_->currentRow();
        const int top = ranges.front().topRow() + 1;
        const int bottom = ranges.front().bottomRow() + 1;
        // The current row is one end of the range; the other end is the selection end.
        const int row = current + 1 == bottom ? bottom : top;
        // Grid rows 2 to 4 give top 3 and bottom 5. With grid row 4 current the model gets (5, 3),
        // with grid row 2 current (3, 5); a single row gives the same number twice.
        model_->Select(row, row == top ? bottom : top);
    }
    ShowMenus();
}

// Row 0 tells the model that the caption row was clicked. The grid does not sort by itself, so its
// rows keep matching the model's, and Refresh shows the new order.
void frmSessionsMgr::HeaderClicked(int column) {
    model_->GridMouseUp(0, column);
    Refresh();
}

// Uses the same regular-file check as the other View entries; a target picked in the list is
// opened through the reporting opener.
void frmSessionsMgr::FileList() {
    if (!IsExistingFile(model_->SelectedPath())) return;
    const std::vector<std::string> files = model_->FileList();
    ShowFileList(this, files, [this](const std::string& target) { opener_->Open(target); }, runModal);
}

// The Done button calls close(), so it passes through here like the title bar's close button, and
// the model is told before the dialog handles the event.
void frmSessionsMgr::closeEvent(QCloseEvent* event) {
    model_->Done();
    QDialog::closeEvent(event);
}

}  // namespace sv

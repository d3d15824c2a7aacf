/*
 * A dialog that collects files and folders in a list, or, with bShowFileMode set, shows a fixed
 * list whose entries can be opened. The entries live in list_, and the list widget only mirrors
 * them: each action changes list_ and then calls Refresh, so that row numbers can serve as entry
 * indexes. In show mode the two add buttons become open buttons, enabled according to the
 * selection. The mode is applied when the dialog is shown, so it has to be set before that.
 */
#include "foundation/ui/frmFileSelector.h"

#include "foundation/PathLists.h"
#include "foundation/UtilFileSystem.h"
#include "foundation/ui/HelpDisplay.h"
#include "foundation/ui/HelpTopics.h"
#include "foundation/ui/InterfaceHelpers.h"
#include "foundation/ui/UtilGetFolderName.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <utility>

namespace sv {

namespace {

QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption) {
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(QString::fromUtf8(name));
    // Push buttons in a dialog are auto-default, so Enter would press whichever had the focus;
    // switched off, Enter is left to the OK button, the explicit default.
    button->setAutoDefault(false);
    return button;
}

}  // namespace

frmFileSelector::frmFileSelector(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmFileSelector"));
    setWindowTitle(QStringLiteral("Select File\\Folder"));
    // The default way to open an entry, through the desktop's own program for it; a caller may
    // replace the function, as ShowFileList does.
    openPath = [](const std::string& path) {
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)))) ShowOpenFailed(path);
    };

    auto* selected = new QLabel(QStringLiteral("Selected"), this);
    lstS_ = new QListWidget(this);
    lstS_->setObjectName(QStringLiteral("lstS"));
    lstS_->setToolTip(QStringLiteral("Selected Files"));
    lstS_->setAccessibleName(selected->text());  // a list is not named by a buddy label
    lstS_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstS_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    lstS_->setMinimumSize(460, 240);
    lblItems_ = new QLabel(this);
    lblItems_->setObjectName(QStringLiteral("lblItems"));

    cmdAddFiles_ = MakeButton(this, "cmdAddFiles", "Add Files");
    cmdAddFolder_ = MakeButton(this, "cmdAddFolder", "Add Folder");
    cmdPaste_ = MakeButton(this, "cmdPaste", "Paste");
    cmdDelete_ = MakeButton(this, "cmdDelete", "Remove");
    cmdRemoveAll_ = MakeButton(this, "cmdRemoveAll", "Remove All");
    okButton_ = MakeButton(this, "OKButton", "OK");
    okButton_->setDefault(true);
    cancelButton_ = MakeButton(this, "CancelButton", "Cancel");
    cmdHelp_ = new QToolButton(this);
    cmdHelp_->setObjectName(QStringLiteral("cmdHelp"));
    cmdHelp_->setToolTip(QStringLiteral("Dialog Box Help"));
    cmdHelp_->setText(QStringLiteral("?"));

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {cmdAddFiles_, cmdAddFolder_, cmdPaste_, cmdDelete_, cmdRemoveAll_}) buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(okButton_);
    buttons->addWidget(cancelButton_);
    auto* help = new QHBoxLayout;
    help->addStretch(1);
    help->addWidget(cmdHelp_);
    buttons->addLayout(help);

    auto* grid = new QGridLayout(this);
    grid->addWidget(selected, 0, 0);
    // Shares the grid cell with the "Selected" label: the caption stands at the left and the item
    // count at the right.
    grid->addWidget(lblItems_, 0, 0, Qt::AlignRight);
    grid->addWidget(lstS_, 1, 0);
    grid->addLayout(buttons, 1, 1);

    connect(cmdAddFiles_, &QPushButton::clicked, this, [this] { AddFilesClicked(); });
    connect(cmdAddFolder_, &QPushButton::clicked, this, [this] { AddFolderClicked(); });
    connect(cmdPaste_, &QPushButton::clicked, this, [this] { PasteClicked(); });
    connect(cmdDelete_, &QPushButton::clicked, this, [this] { RemoveClicked(); });
    connect(cmdRemoveAll_, &QPushButton::clicked, this, [this] { RemoveAllClicked(); });
    connect(okButton_, &QPushButton::clicked, this, [this] {
        // Set before accept() ends the modal loop, so the caller finds it true on return;
        // cancelling leaves the false that showEvent put there.
        bOk = true;
        accept();
    });
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdHelp_, &QToolButton::clicked, this, [] { ShowHelpTopic(kHelpFileSelector); });
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, [] { ShowHelpTopic(kHelpFileSelector); });
    connect(lstS_, &QListWidget::itemSelectionChanged, this, [this] { SelectionChanged(); });
    // A double click acts only in show mode, where AddFilesClicked opens the entry; while files
    // are being collected it must not bring up the file dialog.
    connect(lstS_, &QListWidget::itemDoubleClicked, this, [this] {
        if (!bShowFileMode) return;
        SelectionChanged();
        if (list_.CanOpen(Selected())) AddFilesClicked();
    });
    // Gives the item count its first text while the list is still empty.
    Refresh();
}

void frmFileSelector::Add(const std::vector<std::string>& paths) {
    list_.Add(paths);
    Refresh();
}

void frmFileSelector::AddString(const std::string& text) {
    list_.AddString(text);
    Refresh();
}

void frmFileSelector::AddS(const std::string& entry) {
    list_.AddS(entry);
    Refresh();
}

void frmFileSelector::Clear() {
    list_.Clear();
    Refresh();
}

// Serves both modes: opens the one selected entry in show mode, otherwise asks for files and adds
// them.
void frmFileSelector::AddFilesClicked() {
    const std::vector<int> selected = Selected();
    if (bShowFileMode) {
        // Opens nothing unless exactly one row is selected, which also keeps front() valid.
        if (selected.size() == 1) Open(FileSelectorList::OpenFileTarget(list_.Entries()[selected.front()]));
        return;
    }
    // Set before the call because OpenFileDialogForExt takes no owner argument.
    gDialogOwner() = this;
    // The filter that matches every file is passed on as an empty extension.
    const std::string ext = fileFilter == "*.*" ? std::string() : fileFilter;
    const std::string chosen = OpenFileDialogForExt(list_.LastFile(), ext, true, true);
    // The dialog hands back its choice as one string, which has to be split into separate paths
    // before adding.
    list_.AddFiles(SplitFileList(chosen));
    Refresh();
}

void frmFileSelector::AddFolderClicked() {
    const std::vector<int> selected = Selected();
    if (bShowFileMode) {
        if (selected.size() == 1) Open(FileSelectorList::OpenFolderTarget(list_.Entries()[selected.front()]));
        return;
    }
    // A copy, because GetFolderName writes the nearest existing folder back into its argument.
    std::string start = list_.LastFolder();
    list_.AddFolder(GetFolderName(this, start, "Select Folder", false));
    Refresh();
}

void frmFileSelector::PasteClicked() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr) return;
    list_.Paste(clipboard->text().toStdString());
    Refresh();
}

void frmFileSelector::RemoveClicked() {
    const std::vector<int> selected = Selected();
    if (selected.empty()) return;
    // Takes all rows in one call, since removing them one at a time would shift the indexes of
    // those that follow.
    list_.Remove(selected);
    Refresh();
}

void frmFileSelector::RemoveAllClicked() {
    if (list_.RemoveAll()) Refresh();
}

// Applies the mode to the buttons at each showing, so one dialog object can be shown again in the
// other mode.
void frmFileSelector::showEvent(QShowEvent* event) {
    cmdAddFiles_->setText(bShowFileMode ? QStringLiteral("Open File") : QStringLiteral("Add Files"));
    cmdAddFolder_->setText(bShowFileMode ? QStringLiteral("Open Folder") : QStringLiteral("Add Folder"));
    for (QPushButton* b : {cmdPaste_, cmdDelete_, cmdRemoveAll_, cancelButton_}) b->setVisible(!bShowFileMode);
    if (bShowFileMode) {
        SelectionChanged();
    } else {
        // Undoes the disabling that SelectionChanged may have done during an earlier showing in
        // show mode.
        for (QPushButton* b : {cmdAddFiles_, cmdAddFolder_, cmdPaste_, cmdDelete_, cmdRemoveAll_, cancelButton_}) {
            b->setEnabled(true);
        }
    }
    // Clears the result of an earlier showing, so that closing the dialog without OK does not
    // report the old success.
    bOk = false;
    QDialog::showEvent(event);
}

// Brings the list widget and the item count into line with list_; every change of the entries has
// to end here.
void frmFileSelector::Refresh() {
    const std::vector<std::string>& entries = list_.Entries();
    // Compares row by row and rebuilds only on a difference, because clear() would also lose the
    // user's selection and scroll position.
    bool same = lstS_->count() == static_cast<int>(entries.size());
    for (int i = 0; same && i < lstS_->count(); ++i) same = lstS_->item(i)->text().toStdString() == entries[i];
    if (!same) {
        lstS_->clear();
        for (const std::string& entry : entries) lstS_->addItem(QString::fromStdString(entry));
    }
    lblItems_->setText(QString::fromStdString(list_.ItemsText()));
    // A rebuild may have dropped the selection, so the open buttons are judged anew.
    if (bShowFileMode) SelectionChanged();
}

// Collects the selected rows in ascending order, whatever order the user clicked them in.
std::vector<int> frmFileSelector::Selected() const {
    std::vector<int> rows;
    for (int i = 0; i < lstS_->count(); ++i) {
        if (lstS_->item(i)->isSelected()) rows.push_back(i);
    }
    return rows;
}

void frmFileSelector::SelectionChanged() {
    if (!bShowFileMode) return;
    const bool canOpen = list_.CanOpen(Selected());
    cmdAddFiles_->setEnabled(canOpen);
    cmdAddFolder_->setEnabled(canOpen);
}

// Does nothing for an entry without a target, or when the caller supplied an empty function.
void frmFileSelector::Open(const std::string& target) {
    if (!target.empty() && openPath) openPath(target);
}

// Shows the files in show mode and returns once the dialog is closed. The dialog is a local
// object, so runModal, which takes the place of exec() when given, must not return or keep a
// reference beyond the dialog's closing; its result is ignored.
void ShowFileList(QWidget* owner, const std::vector<std::string>& files,
                  std::function<void(const std::string& path)> open, const std::function<int(QDialog&)>& runModal) {
    frmFileSelector dialog(owner);
    dialog.Add(files);
    // Set after adding but before showing: showEvent then turns the buttons into open buttons and
    // sets their state.
    dialog.bShowFileMode = true;
    dialog.openPath = std::move(open);
    if (runModal) {
        runModal(dialog);
    } else {
        dialog.exec();
    }
}

}  // namespace sv

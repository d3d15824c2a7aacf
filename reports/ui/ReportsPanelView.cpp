/*
 * Shows the panel model's report definitions as a checkable list and hosts the editor of the
 * current one. A user action goes to the model first; if it takes effect, Changed commits the
 * panel and Rebuild draws the view again from the model, whereas a changed check mark is only
 * committed. The rebuilding_ flag keeps the list handlers from treating the view's own updates as
 * user input. The serial of the shown runner decides whether the existing editor is refreshed or
 * replaced.
 */
#include "reports/ui/ReportsPanelView.h"

#include "panels/ui/FittedTextWidgets.h"
#include "panels/ui/PanelViewParts.h"
#include "reports/ui/frmFieldsSelector.h"
#include "shell/ReportsSettingsPanel.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace sv {

// In the initializer list cmdRucHelp_ takes frmRUC_ as its parent, so frmRUC_ must stay declared
// before it in the class. The pointers put into services_ refer to objects reached through the
// panel, which is one reason the panel has to outlive the view.
ReportsPanelView::ReportsPanelView(ReportsSettingsPanel& panel, PanelViewServices services, QWidget* parent)
    : QWidget(parent),
      panel_(panel),
      lblError_(new QLabel(this)),
      cmdStartEmpty_(TextButton("cmdStartEmpty", "Start an Empty List", this)),
      lstA_(new QListWidget(this)),
      cmdNew_(TextButton("cmdNew", "Add", this)),
      cmdDelete_(TextButton("cmdDeleteReport", "Remove", this)),
      cmdRename_(TextButton("cmdRename_0", "Rename", this)),
      cmdDuplicate_(TextButton("cmdRename_1", "Duplicate", this)),
      frmRUC_(new FittedTitleFrame(this)),
      cmdRucHelp_(PictureButton("cmdRucHelp", QStyle::SP_MessageBoxQuestion, "Exception Help", frmRUC_)),
      selector_(new frmFieldsSelector(this)) {
    setObjectName(QStringLiteral("oucReportsView"));
    services_.panel = std::move(services);
    services_.macros = &panel_.Model().Macros();
    services_.settings = &panel_.Services().Settings();
    services_.fieldsSelector = selector_;
    // A function rather than a stored text, so editors get the name that is current when they ask.
    services_.reportName = [this] { return panel_.Model().CurrentReport(); };
    // The selector gets a copy: replacing services_.panel.showHelp later changes the frame's help
    // button, which reads it at the click, but not the selector's help.
    selector_->showHelp = services_.panel.showHelp;

    StylePanelFrame(frmRUC_, "frmRUC");
    lblError_->setObjectName(QStringLiteral("lblError"));
    lblError_->setStyleSheet(QStringLiteral("color: #C00000;"));
    lblError_->setWordWrap(true);
    lstA_->setObjectName(QStringLiteral("lstA"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Caption("Available reports.  Check to activate.", this, lstA_));
    auto* error = new QHBoxLayout;
    error->addWidget(lblError_, 1);
    error->addWidget(cmdStartEmpty_);
    layout->addLayout(error);
    auto* listRow = new QHBoxLayout;
    listRow->addWidget(lstA_, 1);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {cmdNew_, cmdDelete_, cmdRename_, cmdDuplicate_}) buttons->addWidget(button);
    buttons->addStretch(1);
    listRow->addLayout(buttons);
    layout->addLayout(listRow, 1);
    auto* frame = new QVBoxLayout(frmRUC_);
    auto* helpRow = new QHBoxLayout;
    helpRow->addStretch(1);
    helpRow->addWidget(cmdRucHelp_);
    frame->addLayout(helpRow);
    layout->addWidget(frmRUC_, 2);

    connect(cmdNew_, &QPushButton::clicked, this, [this] { Add(); });
    connect(cmdDelete_, &QPushButton::clicked, this, [this] { Remove(); });
    connect(cmdRename_, &QPushButton::clicked, this, [this] { Rename(0); });
    connect(cmdDuplicate_, &QPushButton::clicked, this, [this] { Rename(1); });
    connect(cmdStartEmpty_, &QPushButton::clicked, this, [this] { StartEmpty(); });
    connect(cmdRucHelp_, &QToolButton::clicked, this, [this] {
        if (panel_.Model().Shown() != nullptr && services_.panel.showHelp) {
            services_.panel.showHelp(panel_.Model().Shown()->HelpContextNmb());
        }
    });
    connect(lstA_, &QListWidget::currentRowChanged, this, [this] { CurrentChanged(); });
    connect(lstA_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) { ItemChanged(item); });
    // The panel calls back into this view when it reloads; the first Rebuild fills the widgets,
    // which are empty until then.
    panel_.onReload = [this] { Rebuild(); };
    Rebuild();
}

// The panel outlives the view, so a callback left in place would call into a destroyed object.
ReportsPanelView::~ReportsPanelView() { panel_.onReload = nullptr; }

std::string ReportsPanelView::CurrentName() const {
    const QListWidgetItem* item = lstA_->currentItem();
    return item != nullptr ? item->text().toStdString() : std::string();
}

// A nested call returns at once. The list's signals are blocked while it is refilled, since
// clearing it, setting check marks and choosing the current row would otherwise look like user
// actions.
void ReportsPanelView::Rebuild() {
    if (rebuilding_) return;
    rebuilding_ = true;
    ReportsPanelModel& model = panel_.Model();
    const std::string error = model.LoadError();
    lblError_->setText(QString::fromStdString(error));
    lblError_->setVisible(!error.empty());
    cmdStartEmpty_->setVisible(!error.empty());
    {
        const QSignalBlocker block(lstA_);
        lstA_->clear();
        // Stays -1 when no entry bears the current name, and setCurrentRow(-1) then leaves the
        // list without a current row. An item created with the list as parent is appended, so its
        // row is count() - 1: the second entry gets 1.
        int current = -1;
        for (const ReportListItem& entry : model.Items()) {
            auto* item = new QListWidgetItem(QString::fromStdString(entry.name), lstA_);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(entry.checked ? Qt::Checked : Qt::Unchecked);
            if (entry.name == model.CurrentReport()) current = lstA_->count() - 1;
        }
        lstA_->setCurrentRow(current);
    }
    cmdNew_->setEnabled(model.CanEdit());
    const bool itemCommands = model.ItemCommandsEnabled(lstA_->currentItem() != nullptr);
    for (QPushButton* button : {cmdDelete_, cmdRename_, cmdDuplicate_}) button->setEnabled(itemCommands);
    frmRUC_->setVisible(lstA_->count() > 0);
    ShowEditor();
    rebuilding_ = false;
}

// With an unchanged serial the editor is kept and only refreshed, so the widget the user is
// working in survives a Rebuild. With a new serial the old editor is deleted and one for the new
// runner is made. editorSerial_ starts at the largest 64-bit value, so that the first call does
// not take the missing editor for a current one.
void ReportsPanelView::ShowEditor() {
    ReportRunner* shown = panel_.Model().Shown();
    frmRUC_->SetFullTitle(QString::fromStdString(panel_.Model().FrameCaption()));
    cmdRucHelp_->setEnabled(shown != nullptr);
    if (editorSerial_ == panel_.Model().ShownSerial()) {
        if (editor_ != nullptr) editor_->Refresh();
        return;
    }
    editorSerial_ = panel_.Model().ShownSerial();
    delete editor_;
    editor_ = shown != nullptr ? MakeReportEditor(*shown, services_, frmRUC_) : nullptr;
    // Index 0 puts the editor above the help button's row. The cast relies on the QVBoxLayout that
    // the constructor gave the frame.
    if (editor_ != nullptr) static_cast<QVBoxLayout*>(frmRUC_->layout())->insertWidget(0, editor_);
}

void ReportsPanelView::Changed() {
    panel_.Commit();
    Rebuild();
}

void ReportsPanelView::CurrentChanged() {
    if (rebuilding_) return;
    panel_.Model().ShowReport(CurrentName());
    Changed();
}

// When the model refuses, the mark is reversed with signals blocked, as setCheckState would
// otherwise call this handler again. When it accepts, the list already shows the new state, so a
// commit is enough.
void ReportsPanelView::ItemChanged(QListWidgetItem* item) {
    if (rebuilding_ || item == nullptr) return;
    const bool checked = item->checkState() == Qt::Checked;
    if (!panel_.Model().SetChecked(item->text().toStdString(), checked)) {
        // Refused: the box goes back to the report's state.
        const QSignalBlocker block(lstA_);
        item->setCheckState(checked ? Qt::Unchecked : Qt::Checked);
        return;
    }
    panel_.Commit();
}

// Each menu entry pairs a type's default name with its command, the type in angle brackets. An
// empty command or an empty name from NewReport adds nothing. The configuration is saved in either
// case, and after Changed, so that a new report has been committed by then.
void ReportsPanelView::Add() {
    std::vector<MenuChoice> items;
    for (const std::string& type : panel_.Model().AddTypes()) {
        items.emplace_back(panel_.Model().DefaultName(type), "<" + type + ">");
    }
    const std::string command = ChooseFromMenu(services_, *cmdNew_, items);
    if (!command.empty() && !panel_.Model().NewReport(command).empty()) Changed();
    if (services_.panel.saveConfig) services_.panel.saveConfig();
}

// Index 0 renames the current report and any other index duplicates it. An empty result means
// nothing was done, and the view is left as it is.
void ReportsPanelView::Rename(int index) {
    const std::string name = CurrentName();
    if (name.empty()) return;
    const std::string renamed = index == 0 ? panel_.Model().Rename(name) : panel_.Model().Duplicate(name);
    if (!renamed.empty()) Changed();
}

// The list is read after the removal, so its first entry is a remaining report, and that one is
// shown next. When the last report was removed there is none to show, but the change is still
// committed.
void ReportsPanelView::Remove() {
    const std::string name = CurrentName();
    if (name.empty() || !panel_.Model().Remove(name)) return;
    const std::vector<ReportListItem> items = panel_.Model().Items();
    if (!items.empty()) panel_.Model().ShowReport(items.front().name);
    Changed();
}

void ReportsPanelView::StartEmpty() {
    if (panel_.Model().StartEmptyList()) Changed();
}

}  // namespace sv

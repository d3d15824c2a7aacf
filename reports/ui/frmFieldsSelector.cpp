/*
 * Lets the user move fields between an available and a selected list and put the selected ones in
 * order. Init must run before the window is shown: it loads the model and fills the group box and
 * both lists. Each button hands the selected row numbers to the model, and Fill draws both lists
 * again with the rows the model returns selected. OK stores the model's result in strOut and sets
 * bOk, which the caller reads after the window closes.
 */
#include "reports/ui/frmFieldsSelector.h"

#include "panels/ui/PanelViewParts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace sv {

namespace {

// The rows come out in ascending order, whatever order the user clicked them in.
std::vector<int> SelectedRows(const QListWidget& list) {
    std::vector<int> rows;
    for (int i = 0; i < list.count(); ++i) {
        if (list.item(i)->isSelected()) rows.push_back(i);
    }
    return rows;
}

// Extended selection allows several fields to be added, deleted or moved in one step, which is why
// the handlers work with lists of rows.
QListWidget* FieldList(const char* name, QWidget* parent) {
    auto* list = new QListWidget(parent);
    list->setObjectName(QString::fromUtf8(name));
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setMinimumSize(220, 260);
    return list;
}

}  // namespace

// The child widgets are created in the initializer list with this dialog as parent, so Qt deletes
// them along with it.
frmFieldsSelector::frmFieldsSelector(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      cmbGroup_(new QComboBox(this)),
      lstA_(FieldList("lstA", this)),
      lstS_(FieldList("lstS", this)),
      cmdAdd_(PictureButton("cmdAdd", QStyle::SP_ArrowRight, "Add", this)),
      cmdDelete_(PictureButton("cmdDelete", QStyle::SP_ArrowLeft, "Delete", this)),
      cmdUp_(PictureButton("cmdMove_0", QStyle::SP_ArrowUp, "Up", this)),
      cmdDown_(PictureButton("cmdMove_1", QStyle::SP_ArrowDown, "Down", this)),
      okButton_(TextButton("OKButton", "OK", this)),
      cancelButton_(TextButton("CancelButton", "Cancel", this)) {
    setObjectName(QStringLiteral("frmFieldsSelector"));
    setWindowTitle(QStringLiteral("Field Selector"));
    setModal(true);
    cmbGroup_->setObjectName(QStringLiteral("cmbGroup"));
    okButton_->setDefault(true);
    QToolButton* help = PictureButton("cmdHelp", QStyle::SP_MessageBoxQuestion, "Dialog Box Help", this);

    auto* grid = new QGridLayout;
    grid->addWidget(Caption("Group:", this, cmbGroup_), 0, 0);
    grid->addWidget(cmbGroup_, 1, 0);
    grid->addWidget(Caption("Available", this, lstA_), 2, 0);
    grid->addWidget(Caption("Selected", this, lstS_), 2, 2);
    grid->addWidget(lstA_, 3, 0);
    auto* middle = new QVBoxLayout;
    middle->addStretch(1);
    middle->addWidget(cmdAdd_);
    middle->addWidget(cmdDelete_);
    middle->addStretch(1);
    grid->addLayout(middle, 3, 1);
    grid->addWidget(lstS_, 3, 2);
    auto* moves = new QVBoxLayout;
    moves->addStretch(1);
    moves->addWidget(cmdUp_);
    moves->addWidget(cmdDown_);
    moves->addStretch(1);
    grid->addLayout(moves, 3, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(help);
    buttons->addStretch(1);
    buttons->addWidget(okButton_);
    buttons->addWidget(cancelButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // The window keeps the size its layout asks for and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The activated signal comes only from a choice by the user, not from setCurrentIndex in Init.
    // Fill clears both lists, so the rows selected in lstS_ are read beforehand and passed in to
    // be selected again.
    connect(cmbGroup_, &QComboBox::activated, this, [this](int index) {
        model_.SetGroup(index);
        Fill(SelectedRows(*lstS_));
    });
    connect(lstA_, &QListWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    connect(lstS_, &QListWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    // A double click acts on the whole selection, as the Add button does, not just on the item
    // clicked.
    connect(lstA_, &QListWidget::itemDoubleClicked, this, [this] { Add(); });
    connect(lstS_, &QListWidget::itemDoubleClicked, this, [this] { Delete(); });
    connect(cmdAdd_, &QToolButton::clicked, this, [this] { Add(); });
    connect(cmdDelete_, &QToolButton::clicked, this, [this] { Delete(); });
    connect(cmdUp_, &QToolButton::clicked, this, [this] { Move(false); });
    connect(cmdDown_, &QToolButton::clicked, this, [this] { Move(true); });
    connect(help, &QToolButton::clicked, this, [this] { Help(); });
    // The results are set before accept, because accept ends the modal showing and the caller may
    // read them right after it.
    connect(okButton_, &QPushButton::clicked, this, [this] {
        bOk = true;
        strOut = model_.Result();
        accept();
    });
    connect(cancelButton_, &QPushButton::clicked, this, [this] { reject(); });
}

// strOut starts as the list passed in, so after Cancel it still holds the unedited list. No rows
// are selected at first.
void frmFieldsSelector::Init(MacroList groups, const std::string& fieldList) {
    strOut = fieldList;
    model_.Init(std::move(groups), fieldList);
    const QSignalBlocker block(cmbGroup_);
    cmbGroup_->clear();
    for (const std::string& text : model_.GroupTexts()) cmbGroup_->addItem(QString::fromStdString(text));
    cmbGroup_->setCurrentIndex(model_.Group());
    Fill({});
}

// The dialog object can be shown many times; clearing bOk here keeps an earlier OK from counting
// for a showing that ends in Cancel.
void frmFieldsSelector::showEvent(QShowEvent* event) {
    bOk = false;
    UpdateButtons();
    QDialog::showEvent(event);
}

// F1 is consumed here. Other keys go on to QDialog, which gives Enter and Escape their usual
// effect.
void frmFieldsSelector::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        Help();
        return;
    }
    QDialog::keyPressEvent(event);
}

// While filling_ is set, selection signals do not update the buttons; one update follows at the
// end. Rows outside the list are skipped: with {1, 2} and two selected fields, row 1 is selected
// and 2 is ignored.
void frmFieldsSelector::Fill(const std::vector<int>& selectedRows) {
    filling_ = true;
    lstA_->clear();
    for (const FieldItem& item : model_.Available()) lstA_->addItem(QString::fromStdString(item.text));
    lstS_->clear();
    for (const FieldItem& item : model_.Selected()) lstS_->addItem(QString::fromStdString(item.text));
    for (int row : selectedRows) {
        if (row >= 0 && row < lstS_->count()) lstS_->item(row)->setSelected(true);
    }
    if (!selectedRows.empty() && selectedRows.front() < lstS_->count()) {
        // NoUpdate moves only the current row, for the keyboard and scrolling. Without it, setting
        // the current row would replace the multiple selection just restored.
        lstS_->setCurrentRow(selectedRows.front(), QItemSelectionModel::NoUpdate);
    }
    filling_ = false;
    UpdateButtons();
}

void frmFieldsSelector::UpdateButtons() {
    if (filling_) return;
    const bool available = lstA_->count() > 0 && !lstA_->selectedItems().isEmpty();
    const bool selected = lstS_->count() > 0 && !lstS_->selectedItems().isEmpty();
    cmdAdd_->setEnabled(available);
    cmdDelete_->setEnabled(selected);
    cmdUp_->setEnabled(selected);
    cmdDown_->setEnabled(selected);
}

// The row numbers can go straight to the model because Fill lists the fields in the model's order.
// The rows selected in lstS_ are passed along too, and the model returns the rows to select
// afterwards.
void frmFieldsSelector::Add() {
    const std::vector<int> rows = SelectedRows(*lstA_);
    if (rows.empty()) return;
    Fill(model_.Add(rows, SelectedRows(*lstS_)));
}

void frmFieldsSelector::Delete() {
    const std::vector<int> rows = SelectedRows(*lstS_);
    if (rows.empty()) return;
    Fill(model_.Delete(rows));
}

// Moves the selected fields up when down is false. The returned rows keep them selected, so
// repeated clicks move the same fields further.
void frmFieldsSelector::Move(bool down) {
    const std::vector<int> rows = SelectedRows(*lstS_);
    if (rows.empty()) return;
    Fill(model_.Move(rows, down));
}

// Does nothing when no help function has been set.
void frmFieldsSelector::Help() {
    if (showHelp) showHelp(helpContextNmb);
}

}  // namespace sv

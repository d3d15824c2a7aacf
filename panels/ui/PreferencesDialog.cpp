/*
 * Shows the preferences in a fixed-size dialog and turns each way of leaving it into one call on
 * the model: Ok, Cancel or Load. The buttons and the close box all end in accept() or reject();
 * closing_ tells reject() which of its two cases it has.
 */
#include "panels/ui/PreferencesDialog.h"

#include "panels/PanelControls.h"
#include "panels/frmPreferences.h"
#include "panels/ui/FieldBinder.h"
#include "panels/ui/PanelViewParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace sv {

PreferencesDialog::PreferencesDialog(frmPreferences& model, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      model_(model),
      binder_(new FieldBinder(model, this)) {
    setObjectName(QStringLiteral("frmPreferences"));
    setWindowTitle(QStringLiteral("Sortivo Preferences"));
    // Runs on the model before the binder makes the combo below.
    SelectCombosDefaultInControls(model_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(binder_->Check("chkPromptSaveConfig", "Prompt to save modified project on exit", this));
    layout->addWidget(binder_->Check("chkPromptPreserveFolder", "Prompt to preserve Folders on loading new project", this));
    auto* grid = new QGridLayout;
    QComboBox* binData = binder_->Combo("cmbBinData", this);
    QLabel* binLabel = Caption("Readable binary barcode format in XML Result:", this, binData);
    binData->setToolTip(QStringLiteral("Readable date in 'text' attribute of Barcode element"));
    grid->addWidget(binLabel, 0, 0);
    grid->addWidget(binData, 0, 1);
    QLineEdit* age = binder_->Text("txtMonitorAge_", this);
    grid->addWidget(Caption("Monitor processing delay after scanning (min)", this, age), 1, 0);
    // The pattern also matches empty text, so the box can be cleared while typing.
    age->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), age));
    age->setMaximumWidth(80);
    grid->addWidget(age, 1, 1, Qt::AlignLeft);
    layout->addLayout(grid);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // accept and reject are virtual, so these connections reach the overrides below.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void PreferencesDialog::accept() {
    model_.Ok();
    QDialog::accept();
}

// Escape also arrives here, with closing_ false, and so counts as Cancel.
void PreferencesDialog::reject() {
    if (closing_) {
        model_.Load();
    } else {
        model_.Cancel();
    }
    QDialog::reject();
}

void PreferencesDialog::closeEvent(QCloseEvent* event) {
    // QDialog::closeEvent calls reject() on a visible dialog, so the flag must be up during that
    // call. It is lowered afterwards, or a later Cancel in the same dialog would load the stored
    // values.
    closing_ = true;
    QDialog::closeEvent(event);
    closing_ = false;
}

}  // namespace sv

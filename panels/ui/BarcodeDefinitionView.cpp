/*
 * Lays out the editor of one barcode definition: a row with the two combos, and below it the
 * filter view and the field names view across the full width. The combos are bound to the model
 * through the binder, while the two nested views work on sub-models of their own. Refresh
 * therefore has to reach all three.
 */
#include "panels/ui/BarcodeDefinitionView.h"

#include "panels/eucBarcodeValid.h"
#include "panels/ui/BarcodeFieldNamesView.h"
#include "panels/ui/BarcodeValidationView.h"
#include "panels/ui/FieldBinder.h"
#include "panels/ui/PanelViewParts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

namespace sv {

BarcodeDefinitionView::BarcodeDefinitionView(eucBarcodeValid& model, PanelViewServices services, QWidget* parent)
    : QWidget(parent), binder_(new FieldBinder(model, this)) {
    setObjectName(QStringLiteral("eucBarcodeValidView"));
    auto* grid = new QGridLayout(this);
    QComboBox* type = binder_->Combo("cmbBarcodeType", this);
    grid->addWidget(Caption("Type:", this, type), 0, 0);
    type->setMinimumWidth(260);
    grid->addWidget(type, 0, 1);
    QComboBox* orientation = binder_->Combo("cmbOrientation", this);
    grid->addWidget(Caption("Orientation:", this, orientation), 0, 2);
    grid->addWidget(orientation, 0, 3);
    // The empty fifth column takes the spare width, which keeps the combos together at the left.
    grid->setColumnStretch(4, 1);
    validation_ = new BarcodeValidationView(model.ValidationCtrl(), std::move(services), this);
    grid->addWidget(validation_, 1, 0, 1, 5);
    names_ = new BarcodeFieldNamesView(model.NamesCtrl(), this);
    grid->addWidget(names_, 2, 0, 1, 5);
    binder_->Refresh();
}

void BarcodeDefinitionView::Refresh() {
    binder_->Refresh();
    validation_->Refresh();
    names_->Refresh();
}

}  // namespace sv

/*
 * Builds the editor from two nested editors and two combo boxes and gathers their changes into one
 * listener list. Type and orientation changes pass through Update, while filter changes notify the
 * listeners directly.
 */
#include "panels/eucBarcodeValid.h"

#include "panels/BarcodeTypes.h"
#include "panels/PanelControls.h"

namespace sv {

eucBarcodeValid::eucBarcodeValid(PanelServices& services) : ControlContainer("eucBarcodeValid") {
    names_ = &AddEditor("eucBcNameCombo1", "", std::make_unique<eucBcNameCombo>(services));
    validation_ = &AddEditor("eucBcValidation1", "", std::make_unique<eucBcValidation>());
    cmbBarcodeType_ = &AddComboBox("cmbBarcodeType", "Node[Type]", BarcodeTypeComboItems(false));
    cmbOrientation_ = &AddComboBox("cmbOrientation", "Node[Orientation]", OrientationComboItems());
    cmbBarcodeType_->SetKeptItems({{kBarcodeTypeNone, std::string(kBarcodeTypeNoneText)}});
    validation_->OnChanged([this] { changed_.Notify(); });
    cmbBarcodeType_->OnChange([this](ControlField&) { Update(); });
    cmbOrientation_->OnChange([this](ControlField&) { Update(); });
}

// An nType of 2 puts "NONE" in the list; 1 leaves it out, as the constructor does. Both selections
// are reset, so stored values have to be loaded afterwards.
void eucBarcodeValid::FillComboType(std::int32_t nType) {
    cmbBarcodeType_->SetItems(BarcodeTypeComboItems(nType != 1));
    cmbOrientation_->SetItems(OrientationComboItems());
    SelectCombosDefaultInControls(*this);
}

void eucBarcodeValid::Update() {
    cmbOrientation_->SetEnabled(true);
    changed_.Notify();
}

}  // namespace sv

/*
 * Lets the user choose how a barcode value is checked and shows the boxes which that choice needs.
 * Edits of the list and the two pattern boxes go straight to Update, while the length boxes pass
 * through ClampLength first. Update sets the visibility and then calls the registered listeners.
 */
#include "panels/eucBcValidation.h"

#include "panels/BarcodeValidation.h"
#include "panels/PanelControls.h"

namespace sv {

eucBcValidation::eucBcValidation() : ControlContainer("eucBcValidation") {
    AddOther("Label5");
    cmbBcLength_ = &AddComboBox("cmbBcLength", "Node[Validation]",
                                {"[100]None", "[101]Length In Range:", "[103]Starts with Pattern", "[102]Pattern Match"});
    lblFrom_ = &AddOther("lblFrom");
    txtBcLngMin_ = &AddTextBox("txtBcLngMin_", "Node[MinBcLength]", "0");
    lblTo_ = &AddOther("lblTo");
    txtBcLngMax_ = &AddTextBox("txtBcLngMax_", "Node[MaxBcLength]", "0");
    lblPattern_ = &AddOther("lblPattern");
    txtBcMatch_ = &AddTextBox("txtBcMatch_", "Node[Pattern]");
    cmdList_ = &AddOther("cmdList");
    txtBcStart_ = &AddTextBox("txtBcStart_", "Node[StartWith]");
    SelectCombosDefaultInControls(*this);

    cmbBcLength_->OnChange([this](ControlField&) { Update(); });
    txtBcMatch_->OnChange([this](ControlField&) { Update(); });
    txtBcStart_->OnChange([this](ControlField&) { Update(); });
    txtBcLngMin_->OnChange([this](ControlField& box) { ClampLength(box); });
    txtBcLngMax_->OnChange([this](ControlField& box) { ClampLength(box); });
    // No listener can be registered yet, so this call just sets the first visibility.
    Update();
}

// With the limits 0 to 999, 1200 becomes 999 and Update runs for the 999, not for the 1200.
void eucBcValidation::ClampLength(ControlField& box) {
    // A replaced text comes back here, and that call refreshes.
    if (!ReplaceWithClamped(box, kMinBarcodeLengthLimit, kMaxBarcodeLengthLimit)) Update();
}

void eucBcValidation::Update() {
    // The codes in brackets in the list are cast to the enum, so the two must keep the same
    // numbers.
    const auto filter = static_cast<BarcodeValidation>(ComboItemData(*cmbBcLength_, 0));
    const bool length = filter == BarcodeValidation::Length;
    for (ControlField* field : {txtBcLngMin_, txtBcLngMax_, lblFrom_, lblTo_}) field->SetVisible(length);
    lblPattern_->SetVisible(filter == BarcodeValidation::Pattern || filter == BarcodeValidation::StartWith);
    txtBcMatch_->SetVisible(filter == BarcodeValidation::Pattern);
    cmdList_->SetVisible(filter == BarcodeValidation::Pattern);
    txtBcStart_->SetVisible(filter == BarcodeValidation::StartWith);
    // Runs last, so that listeners find the visibility already matching the filter.
    for (std::size_t i = 0; i < changed_.size(); ++i) changed_[i]();
}

}  // namespace sv

/*
 * Edits the rule by which one field is taken out of a barcode value. The constructor builds the
 * bound boxes and the type list, records their starting values and only then attaches the
 * listeners, so its own set-up raises no change. After that, an edit to a number or to the
 * delimiter is first brought into its permitted form, a change of type first switches the visible
 * row, and both end in RaiseChanged, which calls the registered listeners.
 */
#include "panels/eucBcName.h"

#include "panels/BcNamesDocument.h"
#include "panels/PanelControls.h"
#include "processing/SettingsDocs.h"
#include "processing/MacroText.h"


namespace sv {

eucBcName::eucBcName() : ControlContainer("eucBcName") {
    // The bound boxes in the order a NameEntry holds its values.
    AddTextBox("txtID_", "Node[NameID]");
    AddTextBox("txtXPath_", "Node[XPath]");
    AddTextBox("txtPrefix_", "Node[Prefix]");
    AddTextBox("txtSuffix_", "Node[Suffix]");
    ControlField& digits = AddTextBox("txtUniqueNameLength_", "Node[UniqueLength]", "4");
    ControlField& section = AddTextBox("txtDelimSection_", "Node[DelimSect]", "1");
    ControlField& delimiter = AddTextBox("txtDelimeter_", "Node[Delimeter]", "|");
    txtStart_ = &AddTextBox("txtStart_", "Node[SubStart]", "1");
    txtLength_ = &AddTextBox("txtLength_", "Node[SubLng]", "0");
    cmbType_ = &AddComboBox("cmbType", "Node[Type]",
                            {"[101]All barcode data", "[102]Barcode substring", "[103]Delimited field", "[104]Index on presence"});
    // Inside a definition the type of the barcode owns the shared key Type.
    cmbType_->SetYieldsSetting(true);
    AddOther("lblType");
    for (const char* row : {"frmSubstring", "frmDelimeterd", "frmPresence", "frmPrefix", "frmXPath"}) AddOther(row);
    SelectCombosDefaultInControls(*this);
    cmbType_->SetListIndex(0);
    Update();
    // Taken once the defaults are in place, because eucBcNameCombo::Add stores this document as
    // the values of a new field.
    docInit_ = CreateSettingsDoc(*this, kNameTemplateRoot, kNameEntry);

    cmbType_->OnChange([this](ControlField&) {
        Update();
        RaiseChanged();
    });
    delimiter.OnChange([this](ControlField& box) {
        // Counts in UTF-8 characters, so a multi-byte delimiter is not cut apart. "ab" is replaced
        // by "a"; the listener then runs again with "a" and raises the change once.
        const std::string first = Utf8Mid(box.Text(), 0, 1);
        if (first != box.Text()) {
            box.SetText(first);
            return;
        }
        RaiseChanged();
    });
    section.OnChange([this](ControlField& box) { BoxChanged(box, 1, 999); });
    txtStart_->OnChange([this](ControlField& box) { BoxChanged(box, 0, 30000); });
    txtLength_->OnChange([this](ControlField& box) { BoxChanged(box, 0, 30000); });
    digits.OnChange([this](ControlField& box) { BoxChanged(box, 1, 10); });
    for (const char* name : {"txtID_", "txtXPath_", "txtPrefix_", "txtSuffix_"}) {
        Control(name).OnChange([this](ControlField&) { RaiseChanged(); });
    }
}

// For txtDelimSection_, with limits 1 to 999, 1200 becomes 999.
void eucBcName::BoxChanged(ControlField& box, std::int32_t min, std::int32_t max) {
    // A replaced text comes back here, and that call raises the change.
    if (!ReplaceWithClamped(box, min, max)) RaiseChanged();
}

void eucBcName::RaiseChanged() {
    if (raising_) return;
    raising_ = true;
    try {
        for (std::size_t i = 0; i < changed_.size(); ++i) changed_[i]();
    } catch (...) {
        // Without this reset, one throwing listener would leave the flag set and silence every
        // later edit.
        raising_ = false;
        throw;
    }
    raising_ = false;
}

void eucBcName::Update() {
    const std::int32_t type = ComboItemData(*cmbType_, 0);
    const struct {
        const char* row;
        std::int32_t type;
    } rows[] = {{"frmSubstring", 102}, {"frmDelimeterd", 103}, {"frmPresence", 104}, {"frmPrefix", 105}, {"frmXPath", 106}};
    // Type 102 shows frmSubstring and hides the other rows; 101 matches no row, so all are hidden.
    for (const auto& row : rows) Control(row.row).SetVisible(type == row.type);
}

void eucBcName::SetID(const std::string& newId) {
    Control("txtID_").SetText(newId);
}

void eucBcName::FromTheFirst() {
    txtStart_->SetText("1");
}

void eucBcName::ToTheLast() {
    txtLength_->SetText("0");
}

}  // namespace sv

/*
 * One table pairs each diagnostic box with its reader flag; the constructor walks it to create the
 * boxes and Configure walks it to turn checked boxes into flags, so a new diagnostic takes one new
 * row.
 */
#include "panels/oucBarcodeFlags.h"

namespace sv {

namespace {

const struct {
    const char* control;
    std::int32_t flag;
} kDiagnosticBoxes[] = {
    {"DisVal", vx::kDiagNoValidation},
    {"RawData", vx::kDiagRawData},
    {"EnbSymIdent", vx::kDiagSymbologyId},
};

constexpr const char* kDeveloperControls[] = {"frmDevRead", "frmDevDiag", "chkAssembleMacros", "lblMaxDMErrors",
                                              "txtMaxDMErrors"};

}  // namespace

oucBarcodeFlags::oucBarcodeFlags() : OptionPanel("oucBarcodeFlags", "oBarcodeFlags", "Barcode Flags", 192, 0) {
    AddOther("frmDiagnostic");
    for (const auto& box : kDiagnosticBoxes) AddCheckBox(box.control, "");
    AddOther("frmDevRead");
    AddOther("frmDevDiag");
    AddCheckBox("chkAssembleMacros", "");
    AddOther("lblMaxDMErrors");
    AddTextBox("txtMaxDMErrors", "");
}

void oucBarcodeFlags::AfterLoad() {
    // The lookup result is used without a test, so each name in the list must be one the
    // constructor adds.
    for (const char* name : kDeveloperControls) FindControl(name)->SetVisible(false);
    FindControl("txtMaxDMErrors")->SetText("0");
    for (ControlField* control : GetControls()) {
        if (control->Kind() == ControlKind::CheckBox) control->SetCheckState(kUnchecked);
    }
}

void oucBarcodeFlags::Configure(vx::ReaderSettings* reader) const {
    if (reader == nullptr) return;
    for (const auto& box : kDiagnosticBoxes) {
        // Flags are only added: one already set in the reader stays set when its box is clear.
        if (FindControl(box.control)->CheckState() == kChecked) reader->diagFlags |= box.flag;
    }
}

}  // namespace sv

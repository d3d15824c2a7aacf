/*
 * Presents three stored codes as option buttons and a check box, and translates between the two
 * forms. The combos are bound to the project, and a change in one runs SettingsToOptions; a click
 * on a button runs EnableRule and then OptionsToSettings, which writes the codes back to the
 * combos. Each direction sets controls whose handlers would start the other, so both return while
 * either of their flags is up. EnableRule has a flag of its own and can still run during a
 * translation.
 */
#include "panels/oucProfile.h"

#include "panels/PanelControls.h"
#include "panels/PostProcessing.h"
#include "processing/TemplateValidation.h"
#include "processing/clsMacros.h"


namespace sv {

namespace {

// Sets the flag for the lifetime of the scope.
class Busy {
public:
    explicit Busy(bool& flag) : flag_(flag) { flag_ = true; }
    // Lowers the flag whatever it was before, so a caller must test it first; a nested Busy on the
    // same flag would lower it too early.
    ~Busy() { flag_ = false; }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    bool& flag_;
};

}  // namespace

oucProfile::oucProfile(PanelServices& services)
    : OptionPanel("oucProfile", "oProfile", "Profile", 0x8000, 51), services_(services) {
    AddComboBox("cmbMode", "Node[Doc\\Profile]", {"[100]Rename", "[101]Separate", "[102]SeparateCont", "[103]Assemble"});
    AddComboBox("cmbFilingMode", "Node[Doc\\FileMode]",
                {"[101]Single folder", "[102]Multiple folders", "[103]Multiple folders (ID page)"});
    AddComboBox("cmbSecondaryBc", "Node[Doc\\SecondaryBc]",
                {"[101]is not in use", "[102]as second barcode on Primary barcode page",
                 "[103]as alternative to Primary barcode on the same page",
                 "[104]as Folder ID on different page than Primary barcode"});
    AddOther("frmUse");
    // The buttons of an array share one name and differ by index; the first starts chosen, which
    // matches the 0 that SelectedIndex returns when none is.
    for (std::int32_t i = 0; i < 3; ++i) AddOptionButton("optProfile", i, "", i == 0);
    AddCheckBox("chkSeparate", "", kChecked);
    AddOther("cmdIllustrate");
    AddOther("frmFolderBc");
    for (std::int32_t i = 0; i < 2; ++i) AddOptionButton("optFolderBc", i, "", i == 0);
    AddOther("frmBarcode");
    for (std::int32_t i = 0; i < 2; ++i) AddOptionButton("optBarcodes", i, "", i == 0);
    for (std::int32_t i = 0; i < 3; ++i) AddOptionButton("optSecond", i, "", i == 0);

    for (const char* combo : {"cmbMode", "cmbFilingMode", "cmbSecondaryBc"}) {
        Control(combo).OnChange([this](ControlField&) { SettingsToOptions(); });
    }
    for (ControlField* control : GetControls()) {
        if (control->Kind() != ControlKind::OptionButton && control->Name() != "chkSeparate") continue;
        control->OnChange([this](ControlField& clicked) {
            // A button cleared by its array's choice is no click of its own.
            if (clicked.Kind() == ControlKind::OptionButton && !clicked.OptionValue()) return;
            EnableRule();
            OptionsToSettings();
        });
    }
    SelectCombosDefaultInControls(*this);
    SettingsToOptions();
    EnableRule();
}

void oucProfile::AfterLoad() {
    EnableRule();
}

void oucProfile::ProcessResults(RunState& runState, const PreparedInputs& prepared) {
    PostProcessInputFiles(runState, prepared);
}

std::int32_t oucProfile::Code(const char* combo) const {
    return ComboItemData(Control(combo), 0);
}

void oucProfile::SelectCode(const char* combo, std::int32_t code) {
    ControlField& field = Control(combo);
    // A code that no item has leaves the selection as it was.
    for (std::size_t i = 0; i < field.Items().size(); ++i) {
        if (field.Items()[i].code == code) field.SetListIndex(static_cast<std::int32_t>(i));
    }
}

std::int32_t oucProfile::SelectedIndex(const char* buttons) const {
    for (const ControlField* control : GetControls()) {
        if (control->Name() == buttons && control->OptionValue()) return control->Index();
    }
    return 0;
}

void oucProfile::OptionsToSettings() {
    // The clicks that settings to options causes are its own echo, not the user's choice.
    if (inOptionsToSettings_ || inSettingsToOptions_) return;
    const Busy busy(inOptionsToSettings_);
    // Two barcodes with the third role chosen give 102 + 2 = 104; with one barcode the role is
    // ignored and the code is 101.
    const std::int32_t secondary = SelectedIndex("optBarcodes") == 0 ? 101 : 102 + SelectedIndex("optSecond");
    SelectCode("cmbSecondaryBc", secondary);
    const std::int32_t profile = SelectedIndex("optProfile");
    const bool startsWithBarcode = Control("chkSeparate").CheckState() == kChecked;
    // The check box splits the middle profile: checked gives 101, cleared gives 102. The other two
    // profiles ignore it.
    SelectCode("cmbMode", profile == 0 ? 100 : profile == 1 ? (startsWithBarcode ? 101 : 102) : 103);
    // A folder ID barcode settles the filing mode as 103, whatever optFolderBc says.
    SelectCode("cmbFilingMode", secondary == 104 ? 103 : SelectedIndex("optFolderBc") == 0 ? 101 : 102);
}

void oucProfile::SettingsToOptions() {
    if (inOptionsToSettings_ || inSettingsToOptions_) return;
    const Busy busy(inSettingsToOptions_);
    // Codes without a case leave their buttons as they are.
    switch (Code("cmbMode")) {
        case 100: Control("optProfile", 0).SetOptionValue(true); break;
        case 101:
            Control("optProfile", 1).SetOptionValue(true);
            Control("chkSeparate").SetCheckState(kChecked);
            break;
        case 102:
            Control("optProfile", 1).SetOptionValue(true);
            Control("chkSeparate").SetCheckState(kUnchecked);
            break;
        case 103: Control("optProfile", 2).SetOptionValue(true); break;
        default: break;
    }
    switch (Code("cmbFilingMode")) {
        case 101: Control("optFolderBc", 0).SetOptionValue(true); break;
        case 102: Control("optFolderBc", 1).SetOptionValue(true); break;
        case 103:
            Control("optFolderBc", 1).SetOptionValue(true);
            // Has to come before the secondary code is read below, so that the role buttons
            // follow. The combo's handler returns at once here because the flag is up.
            SelectCode("cmbSecondaryBc", 104);
            break;
        default: break;
    }
    const std::int32_t secondary = Code("cmbSecondaryBc");
    if (secondary == 101) {
        Control("optBarcodes", 0).SetOptionValue(true);
    } else if (secondary >= 102 && secondary <= 104) {
        Control("optBarcodes", 1).SetOptionValue(true);
        Control("optSecond", secondary - 102).SetOptionValue(true);
    }
}

void oucProfile::EnableRule() {
    if (inEnableRule_) return;
    const Busy busy(inEnableRule_);
    const bool two = SelectedIndex("optBarcodes") == 1;
    // Done before the folder ID test, which looks at the enabled state: with one barcode in use
    // the third role can still be marked, but being disabled it does not lock the folder buttons.
    for (std::int32_t i = 0; i < 3; ++i) Control("optSecond", i).SetEnabled(two);
    Control("chkSeparate").SetEnabled(SelectedIndex("optProfile") == 1);
    const ControlField& folderId = Control("optSecond", 2);
    const bool folderIdRole = folderId.OptionValue() && folderId.Enabled();
    for (std::int32_t i = 0; i < 2; ++i) Control("optFolderBc", i).SetEnabled(!folderIdRole);
    // During a load the document is left as it is, not rebuilt from the controls.
    if (!services_.Loading()) services_.UpdateConfigDoc();
}

}  // namespace sv

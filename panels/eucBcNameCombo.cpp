#include "panels/eucBcNameCombo.h"

#include "foundation/MessageBox.h"
#include "foundation/SvError.h"
#include "foundation/UtilStrings.h"
#include "panels/BcNamesDocument.h"
#include "panels/FieldTemplateUses.h"
#include "panels/PanelControls.h"
#include "processing/SettingsDocs.h"
#include "panels/OptionPanelCatalogue.h"
#include "panels/clsOptionForms.h"
#include "processing/BarcodeNameMacros.h"
#include "reports/SvReports.h"

#include <algorithm>

namespace sv {

namespace {

std::string Macro(std::int32_t index, const std::string& name) {
    std::string macro = "<";
    macro.append(GetBarcodeNameMacro(index, name)).append(">");
    return macro;
}

// Every occurrence of find in text replaced by replacement (exact comparison).
std::string ReplaceEvery(std::string text, const std::string& find, const std::string& replacement) {
    for (std::size_t at = text.find(find); at != std::string::npos; at = text.find(find, at + replacement.size())) {
        text.replace(at, find.size(), replacement);
    }
    return text;
}

}  // namespace

eucBcNameCombo::eucBcNameCombo(PanelServices& services)
    : ControlContainer("eucBcNameCombo"), services_(services) {
    AddOther("Label1");
    cmbName_ = &AddComboBox("cmbName", "", {});
    AddOther("cmdNew");
    cmdRename_ = &AddOther("cmdRename");
    cmdDelete_ = &AddOther("cmdDeleteReport");
    fieldEditor_ = &AddEditor("eucBcName1", "", std::make_unique<eucBcName>());
    txtSelected_ = &AddTextBox("txtSelected_", "Node[Names\\Selected]");
    txtReports_ = &AddTextBox("txtReports_", "Node[Names\\Reports1]");

    fieldEditor_->OnChanged([this] { SaveFieldEditor(); });
    cmbName_->OnChange([this](ControlField&) { SelectionChanged(); });
    Update();
}

XmlDoc eucBcNameCombo::ReadDoc() const {
    return ReadBcNames(txtReports_->Text());
}

void eucBcNameCombo::WriteDoc(const XmlDoc& doc) {
    txtReports_->SetText(WriteBcNames(doc));
}

void eucBcNameCombo::SaveFieldEditor() {
    // Nothing to store under while no field is shown (a field being shown loads the editor).
    if (services_.Loading() || currentName_.empty()) return;
    const XmlDoc doc = ReadDoc();
    if (!doc) return;
    StoreNameEntry(doc, currentName_, CreateSettingsDoc(*fieldEditor_, kNameTemplateRoot, kNameEntry));
    WriteDoc(doc);
}

void eucBcNameCombo::ShowField(const std::string& name) {
    const XmlDoc doc = ReadDoc();
    if (name.empty() || !doc) return;
    fieldEditorVisible_ = false;
    const pugi::xml_node entry = FindNameEntry(doc, name);
    if (!entry) return;
    OpenSettingsDoc(*fieldEditor_, XmlText(WrapNameEntry(entry)), kNameEntry);
    fieldEditorVisible_ = true;
    currentName_ = name;
}

std::string eucBcNameCombo::SelectedName() const {
    const ComboItem* item = cmbName_->SelectedItem();
    return item != nullptr ? item->text : std::string();
}

void eucBcNameCombo::SelectionChanged() {
    if (inSelection_) return;
    inSelection_ = true;
    try {
        txtSelected_->SetText("");
        if (const XmlDoc doc = ReadDoc(); doc && FindNameEntry(doc, currentName_)) SaveFieldEditor();
        currentName_.clear();
        ShowField(SelectedName());
    } catch (...) {
        inSelection_ = false;
        throw;
    }
    inSelection_ = false;
}

void eucBcNameCombo::UpdateLstA() {
    cmbName_->SetItemTexts(names_);
}

void eucBcNameCombo::Refresh() {
    if (inRefresh_) return;
    inRefresh_ = true;
    names_ = NameEntryNames(ReadDoc());
    UpdateLstA();
    inRefresh_ = false;
    Update();
}

void eucBcNameCombo::Update() {
    if (!cmbName_->Items().empty()) {
        cmbName_->SetVisible(true);
        cmdRename_->SetEnabled(true);
        cmdDelete_->SetEnabled(true);
        if (cmbName_->ListIndex() >= 0) {
            ShowField(SelectedName());
        } else {
            cmbName_->SetListIndex(0);
        }
    } else {
        fieldEditorVisible_ = false;
        cmbName_->SetVisible(false);
        cmdRename_->SetEnabled(false);
        cmdDelete_->SetEnabled(false);
    }
}

void eucBcNameCombo::AfterLoad() {
    Refresh();
    if (cmbName_->Items().empty()) {
        fieldEditorVisible_ = false;
        return;
    }
    cmbName_->SetListIndex(-1);
    cmbName_->SetListIndex(0);
}

void eucBcNameCombo::SelectName(const std::string& name) {
    const std::vector<ComboItem>& items = cmbName_->Items();
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].text == name) {
            if (cmbName_->ListIndex() == static_cast<std::int32_t>(i)) {
                SelectionChanged();
            } else {
                cmbName_->SetListIndex(static_cast<std::int32_t>(i));
            }
            return;
        }
    }
}

std::string eucBcNameCombo::AskName(const std::string& preset, bool checkExisting, const std::string& renamed) {
    while (true) {
        const std::optional<std::string> typed = services_.askName ? services_.askName("Field", preset) : std::nullopt;
        if (!typed) return {};
        const std::string name = TrimBlanks(*typed);
        if (const std::string problem = CheckFieldName(name); !problem.empty()) {
            ShowMessage(problem);
            continue;
        }
        // A name another field has (letter case ignored, as macro names are: the second field's
        // macro would never be offered) replaces that field once the user says so.
        bool used = false;
        if (!renamed.empty() || checkExisting) {
            const std::vector<std::string> names = NameEntryNames(ReadDoc());
            used = name != renamed && std::any_of(names.begin(), names.end(), [&](const std::string& other) {
                       return other != renamed && EqualsNoCase(other, name);
                   });
        }
        if (used && !AskYesNo("Name Entry '" + name + "' is already defined.\r\nDo you want to replace it?")) continue;
        return name;
    }
}

void eucBcNameCombo::Add() {
    XmlDoc doc = ReadDoc();
    // A stored document that does not parse gives no fields; a new field starts a new document.
    if (!doc) doc = ReadBcNames("");
    const std::size_t count = cmbName_->Items().size();
    std::string proposal;
    for (std::size_t k = 1;; ++k) {
        proposal = kNewFieldPrefix + std::to_string(count + k);
        if (!FindNameEntry(doc, proposal)) break;
    }
    const std::string name = AskName(proposal, true);
    if (name.empty()) {
        SelectName(currentName_);
        return;
    }
    // The field shown has every edit stored already; leaving it keeps its values from being written
    // over the new entry when that replaces it.
    currentName_.clear();
    DeleteNameEntriesAnyCase(doc, name);
    StoreNameEntry(doc, name, fieldEditor_->docInit());
    WriteDoc(doc);
    Refresh();
    SelectName(name);
    fieldEditor_->SetID(std::to_string(services_.newNameId ? services_.newNameId() : NewNameID()));
    SaveFieldEditor();
}

void eucBcNameCombo::Rename() {
    const XmlDoc doc = ReadDoc();
    const std::string oldName = SelectedName();
    const pugi::xml_node entry = FindNameEntry(doc, oldName);
    if (!entry) return;
    const std::string newName = AskName(oldName, false, oldName);
    if (newName.empty() || newName == oldName) return;
    pugi::xml_node copy = entry.parent().insert_copy_before(entry, entry);
    copy.attribute("name").set_value(newName.c_str());
    entry.parent().remove_child(entry);
    DeleteNameEntriesAnyCase(doc, newName, copy);  // the fields the user chose to replace
    WriteDoc(doc);
    if (currentName_ == oldName) currentName_ = newName;
    Refresh();
    SelectName(newName);
    RewriteOutputTemplate(oldName, newName);
    RewriteReportTemplates(oldName, newName);
}

void eucBcNameCombo::RewriteOutputTemplate(const std::string& oldName, const std::string& newName) {
    if (services_.forms == nullptr) return;
    const clsOptionForms* output = services_.forms->GetOptionsCls(kOutputPanelKey);
    ControlField* box = output != nullptr && output->uc != nullptr ? output->uc->FindControl(kOutputTemplateBox) : nullptr;
    if (box == nullptr || box->Kind() != ControlKind::TextBox) return;
    // The box, not the settings: those are rebuilt only when a panel is opened, so a second rename
    // in a row would write the template as it was before the first one.
    box->SetText(ReplaceEvery(box->Text(), Macro(nBcIndex, oldName), Macro(nBcIndex, newName)));
}

void eucBcNameCombo::RewriteReportTemplates(const std::string& oldName, const std::string& newName) {
    if (services_.forms == nullptr) return;
    const clsOptionForms* entry = services_.forms->GetOptionsCls(kReportsPanelKey);
    OptionPanel* panel = entry != nullptr ? entry->uc : nullptr;
    ControlField* box = panel != nullptr ? panel->FindControl(kReportsDefinitionsBox) : nullptr;
    if (box == nullptr || box->Kind() != ControlKind::TextBox) return;
    // The report being edited is stored into the box first, so its pending edits are rewritten too.
    panel->BeforeSave();
    SvReports reports;
    reports.reportsText = box->Text();
    const std::string oldMacro = Macro(nBcIndex, oldName);
    const std::string newMacro = Macro(nBcIndex, newName);
    try {
        if (!reports.RewriteTexts([&](const std::string& text) { return ReplaceEvery(text, oldMacro, newMacro); })) return;
    } catch (const SvError&) {
        return;  // definitions that do not parse stay as they are until the user replaces them
    }
    box->SetText(reports.reportsText);
}

void eucBcNameCombo::Delete() {
    const std::string name = SelectedName();
    if (name.empty()) return;
    const XmlDoc doc = ReadDoc();
    if (!doc) return;
    // A field a template still names would leave that macro without a value: ask first.
    services_.UpdateConfigDoc();
    const std::vector<std::string> uses = TemplatesNamingMacro(services_.Settings(), GetBarcodeNameMacro(nBcIndex, name));
    if (!uses.empty()) {
        std::string text = "The field '" + name + "' is still used in ";
        for (std::size_t i = 0; i < uses.size(); ++i) text += (i == 0 ? "" : i + 1 == uses.size() ? " and " : ", ") + uses[i];
        text += ".\r\nThose templates are left as they are. Do you want to delete the field?";
        if (!AskYesNo(text)) return;
    }
    DeleteNameEntries(doc, name);
    WriteDoc(doc);
    if (currentName_ == name) currentName_.clear();
    Refresh();
    txtSelected_->SetText("");
}

}  // namespace sv

/*
 * Makes a container's fields, keeps them and finds them again. The makers pass through Add, which
 * puts the owning pointer in fields_ and a plain one in controls_, so both hold the same fields in
 * creation order. A control with a value then gets it through the field's own setter, under the
 * same checks as later values, and the resulting ValueText is recorded as its default.
 */
#include "panels/ControlContainer.h"

#include "panels/ControlBinder.h"

#include <stdexcept>

namespace sv {

ControlContainer::ControlContainer(std::string className) : className_(std::move(className)) {}

ControlContainer::~ControlContainer() = default;

void ControlContainer::SaveSettingsToDoc(const XmlDoc& doc, const std::string& rootPath) {
    // The sv:: is needed: the bare name would find this member, which takes no container.
    sv::SaveSettingsToDoc(*this, doc, rootPath);
}

bool ControlContainer::LoadSettingsFromDoc(const XmlDoc& doc, const std::string& rootPath) {
    return sv::LoadSettingsFromDoc(*this, doc, rootPath);
}

ControlField* ControlContainer::FindControl(std::string_view name, std::int32_t index) const {
    for (ControlField* field : controls_) {
        // Index -1 matches any index, so an option array asked for by name alone gives its
        // first-made button.
        if (field->Name() == name && (index == -1 || field->Index() == index)) return field;
    }
    return nullptr;
}

ControlField& ControlContainer::Control(std::string_view name, std::int32_t index) const {
    ControlField* field = FindControl(name, index);
    if (field == nullptr) throw std::logic_error(className_ + " has no control " + std::string(name));
    return *field;
}

ControlField& ControlContainer::Add(ControlKind kind, std::string name, std::string tag, std::int32_t index) {
    // The constructor is private to the field and its friend, this class, so std::make_unique
    // could not call it.
    fields_.push_back(std::unique_ptr<ControlField>(new ControlField(*this, kind, std::move(name), std::move(tag), index)));
    controls_.push_back(fields_.back().get());
    return *fields_.back();
}

ControlField& ControlContainer::AddCheckBox(std::string name, std::string tag, std::int32_t state) {
    ControlField& field = Add(ControlKind::CheckBox, std::move(name), std::move(tag), -1);
    field.SetCheckState(state);
    field.defaultText_ = field.ValueText();
    return field;
}

ControlField& ControlContainer::AddComboBox(std::string name, std::string tag,
                                            const std::vector<std::string>& designItems, std::int32_t selected) {
    ControlField& field = Add(ControlKind::ComboBox, std::move(name), std::move(tag), -1);
    field.SetItems(designItems);
    // An empty list accepts only -1; the default position 0 would raise.
    field.SetListIndex(designItems.empty() ? -1 : selected);
    field.defaultText_ = field.ValueText();
    return field;
}

ControlField& ControlContainer::AddOptionButton(std::string name, std::int32_t index, std::string tag, bool selected) {
    ControlField& field = Add(ControlKind::OptionButton, std::move(name), std::move(tag), index);
    // The button is already in controls_, so making it selected clears an earlier selected button
    // of the same name.
    field.SetOptionValue(selected);
    field.defaultText_ = field.ValueText();
    return field;
}

ControlField& ControlContainer::AddTextBox(std::string name, std::string tag, std::string text) {
    ControlField& field = Add(ControlKind::TextBox, std::move(name), std::move(tag), -1);
    field.SetText(text);
    field.defaultText_ = field.ValueText();
    return field;
}

ControlField& ControlContainer::AddOther(std::string name, std::string tag) {
    return Add(ControlKind::Other, std::move(name), std::move(tag), -1);
}

void ControlContainer::AdoptEditor(std::string name, std::string tag, std::unique_ptr<ControlContainer> editor) {
    ControlField& field = Add(ControlKind::EmbeddedEditor, std::move(name), std::move(tag), -1);
    // Taken before the move below, which leaves editor null; editors_ then owns the container this
    // pointer refers to.
    field.editor_ = editor.get();
    editors_.push_back(std::move(editor));
}

}  // namespace sv

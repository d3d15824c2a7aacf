/*
 * Holds the value of one control, whatever its kind, and tells listeners when it changes. The
 * accessors of a kind's value first call Require, which raises on a field of another kind. The
 * value setters then follow one order: refuse a value out of range, return when nothing would
 * change, store, notify. Listeners therefore see the new value already in place, and a refused
 * value leaves the old one untouched.
 */
#include "panels/ControlField.h"

#include "foundation/SvError.h"
#include "panels/ControlContainer.h"

#include <charconv>

namespace sv {

namespace {

[[noreturn]] void RaiseInvalidValue() {
    RaiseError(kErrInvalidPropertyValue, kAppErrorSource, "Invalid property value");
}

}  // namespace

// Cuts at the first "]": for "[101]Single folder" close is 4, the number is the 3 characters from
// position 1, and the text starts at 5. A later "]" stays in the text.
ComboItem ParseComboItem(std::string_view item) {
    const std::size_t close = item.find(']');
    if (item.empty() || item.front() != '[' || close == std::string_view::npos) return {0, std::string(item)};
    const std::string_view number = item.substr(1, close - 1);
    std::int32_t code = 0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), code);
    // The brackets must hold one whole number that fits 32 bits. "[12a]x" stops before the "a",
    // "[]x" has no digits and "[99999999999]x" overflows, so each keeps its full text with code 0.
    if (ec != std::errc() || end != number.data() + number.size() || number.empty()) return {0, std::string(item)};
    return {code, std::string(item.substr(close + 1))};
}

ControlField::ControlField(ControlContainer& owner, ControlKind kind, std::string name, std::string tag,
                           std::int32_t index)
    : owner_(&owner), kind_(kind), name_(std::move(name)), tag_(std::move(tag)), index_(index) {}

void ControlField::Require(ControlKind kind) const {
    if (kind_ != kind) {
        RaiseError(kErrNotSupported, kAppErrorSource, "Object doesn't support this property or method: " + name_);
    }
}

void ControlField::Changed() { listeners_.Notify(); }

// A field is neither copied nor moved, so its listeners may hold on to it.
void ControlField::OnChange(Listener listener) {
    listeners_.Add([this, listener = std::move(listener)] { listener(*this); });
}

ChangeListeners::Subscription ControlField::SubscribeChange(Listener listener) {
    return listeners_.Subscribe([this, listener = std::move(listener)] { listener(*this); });
}

std::int32_t ControlField::CheckState() const {
    Require(ControlKind::CheckBox);
    return checkState_;
}

void ControlField::SetCheckState(std::int32_t state) {
    Require(ControlKind::CheckBox);
    if (state < kUnchecked || state > kGrayed) RaiseInvalidValue();
    // Setting the present value ends here, so a listener that sets it again does not start another
    // round of notifications.
    if (state == checkState_) return;
    checkState_ = state;
    Changed();
}

const std::vector<ComboItem>& ControlField::Items() const {
    Require(ControlKind::ComboBox);
    return items_;
}

void ControlField::SetItems(const std::vector<std::string>& designItems) {
    Require(ControlKind::ComboBox);
    items_.clear();
    items_.reserve(designItems.size());
    for (const std::string& item : designItems) items_.push_back(ParseComboItem(item));
    // The old position would point into a list that is gone, and SelectedItem indexes items_
    // without a further check.
    listIndex_ = -1;
}

void ControlField::SetItemTexts(const std::vector<std::string>& texts) {
    Require(ControlKind::ComboBox);
    items_.clear();
    for (const std::string& text : texts) items_.push_back({0, text});
    listIndex_ = -1;
}

void ControlField::AddItem(ComboItem item) {
    Require(ControlKind::ComboBox);
    items_.push_back(std::move(item));
}

std::int32_t ControlField::ListIndex() const {
    Require(ControlKind::ComboBox);
    return listIndex_;
}

void ControlField::SetListIndex(std::int32_t index) {
    Require(ControlKind::ComboBox);
    // With 3 items, -1 to 2 pass. The size is cast to signed because comparing -1 with an unsigned
    // size would turn it into a huge number and refuse it.
    if (index < -1 || index >= static_cast<std::int32_t>(items_.size())) RaiseInvalidValue();
    if (index == listIndex_) return;
    listIndex_ = index;
    Changed();
}

const ComboItem* ControlField::SelectedItem() const {
    Require(ControlKind::ComboBox);
    return listIndex_ >= 0 ? &items_[static_cast<std::size_t>(listIndex_)] : nullptr;
}

bool ControlField::OptionValue() const {
    Require(ControlKind::OptionButton);
    return optionValue_;
}

void ControlField::SetOptionValue(bool selected) {
    Require(ControlKind::OptionButton);
    if (selected == optionValue_) return;
    optionValue_ = selected;
    // Only selecting touches the siblings; clearing a button can leave its array with none
    // selected. When B replaces A, B is stored first, then A is cleared and A's listeners run,
    // then B's, so A's listeners already find B selected. A listener must not add controls to this
    // container, because the loop walks its live vector.
    if (selected) {
        for (ControlField* other : owner_->GetControls()) {
            if (other != this && other->kind_ == ControlKind::OptionButton && other->name_ == name_ &&
                other->optionValue_) {
                other->optionValue_ = false;
                other->Changed();
            }
        }
    }
    Changed();
}

const std::string& ControlField::Text() const {
    Require(ControlKind::TextBox);
    return text_;
}

void ControlField::SetText(const std::string& text) {
    Require(ControlKind::TextBox);
    if (text == text_) return;
    text_ = text;
    Changed();
}

std::string ControlField::ValueText() const {
    switch (kind_) {
        case ControlKind::CheckBox: return std::to_string(checkState_);
        case ControlKind::ComboBox:
            // The code is given, not the position: with codes 101 and 102, position 1 gives "102".
            return listIndex_ >= 0 ? std::to_string(items_[static_cast<std::size_t>(listIndex_)].code) : "";
        case ControlKind::OptionButton: return optionValue_ ? "True" : "False";
        case ControlKind::TextBox: return text_;
        case ControlKind::EmbeddedEditor:
        case ControlKind::Other: break;
    }
    return {};
}

}  // namespace sv

/*
 * Moves values between the controls of a form and an XML settings tree. A control's tag names the
 * path of its setting, and the control's kind decides how the value is read, checked and written.
 * Loading and saving walk the controls one by one and descend into embedded editors with the same
 * functions. The helpers report bad values and paths by throwing, and the two per-control
 * functions catch that, so one bad setting does not stop the walk. The text formats written by the
 * save side must stay in step with what the load side recognises.
 */
#include "panels/ControlBinder.h"

#include "foundation/SvError.h"
#include "foundation/UtilRadix64.h"
#include "foundation/XmlDomChecks.h"
#include "foundation/clsDictionary.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace sv {

namespace {

// Prefix of a text stored in radix 64. LoadControlValue cuts off a fixed 3 characters, so a mark
// of another length needs a change there too.
constexpr std::string_view kEncodedMark = "@@@";
constexpr std::string_view kXmlDeclarationStart = "<?xml";
constexpr const char* kDscrAttribute = "dscr";
constexpr std::int32_t kErrTypeMismatch = err::kTypeMismatch;

// Tag paths separate their steps with backslashes, XPath with slashes: "Barcode\Code39" becomes
// "Barcode/Code39".
std::string ToXPath(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// The elements of a backslash path below node, made where missing; names are checked first so a
// bad step makes nothing.
pugi::xml_node EnsurePathSteps(pugi::xml_node node, const std::string& path) {
    xml::RequireNode(node);
    const std::vector<std::string> steps = SplitToCollection(path, "\\", "/", true);
    if (steps.empty()) RaiseError(err::kInvalidCall, kAppErrorSource, "Invalid procedure call or argument: empty path");
    for (const std::string& step : steps) xml::CheckXmlName(step);
    pugi::xml_node current = node;
    for (const std::string& step : steps) {
        // An existing child is reused, the first one when several share the name, so saving twice
        // writes to the same element.
        pugi::xml_node next = current.child(step.c_str());
        current = next ? next : xml::AppendElement(current, step);
    }
    return current;
}

// Removes all children, nested elements included, and keeps the attributes. An empty value leaves
// the element without a text node.
void SetElementText(pugi::xml_node element, const std::string& value) {
    while (pugi::xml_node child = element.first_child()) element.remove_child(child);
    if (!value.empty()) element.append_child(pugi::node_pcdata).set_value(value.c_str());
}

std::int32_t CheckStateOfText(const std::string& text) {
    double value = 0;
    if (!IsNumericText(text, &value)) RaiseError(kErrTypeMismatch, kAppErrorSource, "Type mismatch");
    // The range is checked after rounding. Under the default rounding mode halves go to the even
    // number, so "0.5" becomes 0 and "1.5" becomes 2.
    const double rounded = std::nearbyint(value);
    if (rounded < kUnchecked || rounded > kGrayed) {
        RaiseError(kErrInvalidPropertyValue, kAppErrorSource, "Invalid property value");
    }
    return static_cast<std::int32_t>(rounded);
}

// The words are tested first because they are not numeric. Any number other than 0 means set, so
// "-1" does too.
bool OptionValueOfText(const std::string& text) {
    const std::string lower = ToLowerText(text);
    if (lower == "true") return true;
    if (lower == "false") return false;
    double value = 0;
    if (!IsNumericText(text, &value)) RaiseError(kErrTypeMismatch, kAppErrorSource, "Type mismatch");
    return value != 0;
}

// Text boxes take part in loading and saving only when their name ends in an underscore; the
// others are skipped even if their tag has a path.
bool IsBoundTextBox(const ControlField& control) {
    return control.Kind() == ControlKind::TextBox && control.Name().ends_with('_');
}

std::string OptionPath(const std::string& path, const ControlField& control) {
    // A button outside a control array has no index to store under.
    if (control.Index() < 0) RaiseStandardError(err::kNotAnArray);
    // The index is joined without a separator: path "Mode" with index 2 gives "Mode2", so each
    // button of an array has a setting of its own.
    return path + std::to_string(control.Index());
}

void LoadComboValue(ControlField& combo, pugi::xml_node node, const std::string& path) {
    const ComboItem* selected = combo.SelectedItem();
    if (selected == nullptr) return;
    // The selected item's code is the default, so a missing setting selects the current code
    // again. A list without a selection has returned already and loads nothing.
    const std::string text = ReadNodeText(node, path, std::to_string(selected->code));
    double code = 0;
    if (text.empty() || !IsNumericText(text, &code)) return;
    const std::vector<ComboItem>& items = combo.Items();
    bool found = false;
    // The loop runs on after a match, so of several items with the same code the last one ends up
    // selected.
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].code == code) {
            combo.SetListIndex(static_cast<std::int32_t>(i));
            found = true;
        }
    }
    if (found) return;
    // A code absent from the list may still belong to a kept item, which is then added and
    // selected. The index used is that of the last item, so this relies on AddItem appending. A
    // code found in neither place leaves the selection as it was.
    for (const ComboItem& kept : combo.KeptItems()) {
        if (kept.code == code) {
            combo.AddItem(kept);
            combo.SetListIndex(static_cast<std::int32_t>(combo.Items().size()) - 1);
            return;
        }
    }
}

// A field that yields its setting writes nothing where the setting's element exists already.
bool LeavesSettingToOther(const ControlField& control, pugi::xml_node node, const std::string& path) {
    // An element with empty text counts as existing too.
    return control.YieldsSetting() && SelectSingleNode(node, ToXPath(path)).node().type() == pugi::node_element;
}

void SaveTextValue(pugi::xml_node node, const std::string& path, const std::string& text) {
    // A text that is itself an XML document is stored readably: its declaration, up to the first
    // closing bracket, as text, then a copy of its root element. ReadNodeText joins the two again.
    // If it does not parse, it is stored like any other text.
    if (text.starts_with(kXmlDeclarationStart)) {
        if (const XmlDoc embedded = OpenXml(text, false); embedded && embedded->document_element()) {
            pugi::xml_node element = WriteNodeText(node, path, text.substr(0, text.find('>') + 1));
            element.append_copy(embedded->document_element());
            return;
        }
    }
    WriteNodeText(node, path, TextSurvivesAsElementText(text) ? text : std::string(kEncodedMark) + Radix64Encode(text));
}

}  // namespace

// The tag "Node[Barcode\Code39]" gives "Barcode\Code39". The first closing bracket ends the path,
// so a path cannot contain one. No item, an unclosed item and an empty one all give "", which
// callers take as not bound.
std::string GetTagNodePath(const ControlField& control) {
    constexpr std::string_view kNodeItem = "Node[";
    const std::string& tag = control.Tag();
    const std::size_t start = tag.find(kNodeItem);
    if (start == std::string::npos) return {};
    const std::size_t from = start + kNodeItem.size();
    const std::size_t end = tag.find(']', from);
    if (end == std::string::npos) return {};
    return tag.substr(from, end - from);
}

std::string ReadNodeText(pugi::xml_node node, const std::string& path, const std::string& def) {
    const pugi::xpath_node found = SelectSingleNode(node, ToXPath(path));
    // The default stands in for a missing node only; an element that exists but is empty yields
    // "".
    if (!found) return def;
    const pugi::xml_node element = found.node();
    if (element.type() == pugi::node_element) {
        const pugi::xml_node first = element.first_child();
        const auto children = std::distance(element.children().begin(), element.children().end());
        // Exactly two children, the first a text with an XML declaration, is the shape
        // SaveTextValue gives to an embedded document.
        if (children == 2 && first.type() == pugi::node_pcdata &&
            std::string_view(first.value()).starts_with(kXmlDeclarationStart)) {
            return first.value() + XmlText(first.next_sibling());
        }
    }
    return NodeTextContent(found);
}

pugi::xml_node WriteNodeText(pugi::xml_node node, const std::string& path, const std::string& value,
                             const std::string& dscr) {
    pugi::xml_node element = EnsurePathSteps(node, path);
    SetElementText(element, value);
    // An empty description leaves an existing dscr attribute as it is.
    if (!dscr.empty()) SetAttribute(element, kDscrAttribute, dscr);
    return element;
}

bool TextSurvivesAsElementText(const std::string& text) {
    // Such a text must be encoded even if it is plain ASCII, or loading would take it for an
    // encoded one and decode it.
    if (text.starts_with(kEncodedMark)) return false;
    const std::size_t first = text.find_first_not_of(' ');
    // Outer spaces and line breaks are kept out of the comparison, so they alone do not cause
    // encoding.
    std::string core;
    if (first != std::string::npos) core = text.substr(first, text.find_last_not_of(' ') - first + 1);
    std::erase_if(core, [](char c) { return c == '\r' || c == '\n'; });
    for (const char c : core) {
        const auto code = static_cast<unsigned char>(c);
        // Bytes of 128 and above, and control characters that XML 1.0 does not allow.
        if (code >= 128 || (code < 32 && c != '\t')) return false;
    }
    // A real round trip through writer and parser decides the rest: whatever they would alter
    // shows up as a difference, and the text is then encoded.
    const XmlDoc scratch = NewXmlDocument("t");
    SetElementText(scratch->document_element(), core);
    const XmlDoc reloaded = OpenXml(XmlText(scratch), false);
    return reloaded && NodeTextContent(pugi::xpath_node(reloaded->document_element())) == core;
}

void LoadControlValue(ControlField& control, pugi::xml_node node) {
    try {
        const std::string path = GetTagNodePath(control);
        switch (control.Kind()) {
            case ControlKind::EmbeddedEditor:
                // Without a path the editor shares its parent's node. With one it loads only if
                // that element exists; otherwise its controls keep their values.
                if (path.empty()) {
                    LoadControls(*control.Editor(), node);
                } else if (const pugi::xml_node child = SelectSingleNode(node, ToXPath(path)).node();
                           child.type() == pugi::node_element) {
                    LoadControls(*control.Editor(), child);
                }
                return;
            case ControlKind::CheckBox:
                if (path.empty()) return;
                // The control's own value is the default, so a missing setting leaves the box
                // unchanged.
                control.SetCheckState(CheckStateOfText(ReadNodeText(node, path, control.ValueText())));
                return;
            case ControlKind::ComboBox:
                if (!path.empty()) LoadComboValue(control, node, path);
                return;
            case ControlKind::OptionButton:
                if (path.empty()) return;
                control.SetOptionValue(OptionValueOfText(ReadNodeText(node, OptionPath(path, control), control.ValueText())));
                return;
            case ControlKind::TextBox: {
                if (path.empty() || !IsBoundTextBox(control)) return;
                // For an optional setting a missing element means an empty text; other boxes keep
                // what they show.
                const std::string kept = control.OptionalSetting() ? std::string() : control.Text();
                // The default is encoded so that it passes the decoding below unchanged, even when
                // the kept text itself begins with the mark.
                const std::string text = ReadNodeText(node, path, std::string(kEncodedMark) + Radix64Encode(kept));
                control.SetText(text.starts_with(kEncodedMark) ? Radix64Decode(std::string_view(text).substr(3)) : text);
                return;
            }
            case ControlKind::Other: return;
        }
    } catch (const std::exception&) {
        // One control that cannot take its setting keeps its value; the walk goes on.
    }
}

void SaveControlValue(ControlField& control, pugi::xml_node node) {
    try {
        const std::string path = GetTagNodePath(control);
        switch (control.Kind()) {
            case ControlKind::EmbeddedEditor:
                // Unlike loading, saving creates the editor's element when it is missing, even if
                // no control inside then writes anything.
                SaveControls(*control.Editor(), path.empty() ? node : EnsurePathSteps(node, path));
                return;
            case ControlKind::CheckBox:
                if (!path.empty() && !LeavesSettingToOther(control, node, path)) WriteNodeText(node, path, control.ValueText());
                return;
            case ControlKind::ComboBox:
                if (const ComboItem* item = control.SelectedItem();
                    item != nullptr && !path.empty() && !LeavesSettingToOther(control, node, path)) {
                    // The code is what loading reads back; the item text goes along as the dscr
                    // attribute.
                    WriteNodeText(node, path, std::to_string(item->code), item->text);
                }
                return;
            case ControlKind::OptionButton:
                if (!path.empty()) WriteNodeText(node, OptionPath(path, control), control.ValueText());
                return;
            case ControlKind::TextBox:
                if (!path.empty() && IsBoundTextBox(control) && !LeavesSettingToOther(control, node, path) &&
                    !(control.OptionalSetting() && control.Text().empty())) {
                    SaveTextValue(node, path, control.Text());
                }
                return;
            case ControlKind::Other: return;
        }
    } catch (const std::exception&) {
        // A control whose setting cannot be written writes nothing; the walk goes on.
    }
}

void LoadControls(ControlContainer& container, pugi::xml_node node) {
    for (ControlField* control : container.GetControls()) LoadControlValue(*control, node);
}

// Order matters: of two controls with the same path the later write stands, and a yielding control
// gives way only to an element that exists when its turn comes.
void SaveControls(ControlContainer& container, pugi::xml_node node) {
    for (ControlField* control : container.GetControls()) SaveControlValue(*control, node);
}

// True means that the element was found, not that each control took its value. The root path goes
// to XPath as it is, so unlike a tag path it needs slashes.
bool LoadSettingsFromDoc(ControlContainer& container, const XmlDoc& doc, const std::string& rootPath) {
    if (!doc) return false;
    const pugi::xml_node root = doc->document_element();
    if (!root) return false;
    const pugi::xml_node element = SelectSingleNode(root, rootPath).node();
    if (element.type() != pugi::node_element) return false;
    LoadControls(container, element);
    return true;
}

void SaveSettingsToDoc(ControlContainer& container, const XmlDoc& doc, const std::string& rootPath) {
    if (!doc) return;
    const pugi::xml_node root = doc->document_element();
    if (!root) return;
    // This step runs outside the per-control catch, so an exception from EnsureElementPath reaches
    // the caller.
    SaveControls(container, EnsureElementPath(root, rootPath, false));
}

}  // namespace sv

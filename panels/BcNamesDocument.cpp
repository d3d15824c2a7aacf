/*
 * Turns the stored one-line text of field names into an XML document and back, and edits the
 * entries in between. Reading yields a document that the find, store and delete steps change in
 * place; writing leaves it untouched and sorts into a fresh copy. Most steps accept a null or
 * rootless document and then do nothing or return an empty result, so a failed read can be passed
 * on.
 */
#include "panels/BcNamesDocument.h"

#include "foundation/UtilStrings.h"

#include <algorithm>

namespace sv {

namespace {

constexpr const char* kNameAttribute = "name";

}  // namespace

XmlDoc ReadBcNames(const std::string& text) {
    const std::string trimmed = TrimBlanks(text);
    if (trimmed.empty()) return NewXmlDocument(kBcNamesRoot, kXmlEncoding);
    // Only a text is parsed: OpenXml would take anything else for a file path.
    if (!trimmed.starts_with("<")) return nullptr;
    XmlDoc doc = OpenXml(trimmed, false, 0);
    // A parse that gives no root element counts as a failure, so a non-null result has a root.
    return doc && doc->document_element() ? doc : nullptr;
}

std::string WriteBcNames(const XmlDoc& doc) {
    if (!doc || !doc->document_element()) return {};
    XmlDoc sorted = NewXmlDocument(doc->document_element().name(), kXmlEncoding);
    pugi::xml_node root = sorted->document_element();
    // An insertion sort over copies. The strict comparison keeps equal names in their old order:
    // "b", "A", "a" come out as "A", "a", "b". Children of the root other than NameEntry are not
    // carried over.
    for (pugi::xml_node entry : doc->document_element().children(kNameEntry)) {
        const std::string lower = ToLowerText(entry.attribute(kNameAttribute).value());
        pugi::xml_node before;
        for (pugi::xml_node placed : root.children(kNameEntry)) {
            if (ToLowerText(placed.attribute(kNameAttribute).value()) > lower) {
                before = placed;
                break;
            }
        }
        if (before) {
            root.insert_copy_before(entry, before);
        } else {
            root.append_copy(entry);
        }
    }
    std::string text = XmlText(sorted);
    std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
    return text;
}

// A missing name attribute reads as "", so an empty name finds the first unnamed entry.
pugi::xml_node FindNameEntry(const XmlDoc& doc, const std::string& name) {
    if (!doc || !doc->document_element()) return {};
    for (pugi::xml_node entry : doc->document_element().children(kNameEntry)) {
        if (name == entry.attribute(kNameAttribute).value()) return entry;
    }
    return {};
}

// The search restarts from the root after each removal because the removed handle can no longer be
// used to move on.
void DeleteNameEntries(const XmlDoc& doc, const std::string& name) {
    while (pugi::xml_node entry = FindNameEntry(doc, name)) entry.parent().remove_child(entry);
}

void DeleteNameEntriesAnyCase(const XmlDoc& doc, const std::string& name, pugi::xml_node keep) {
    if (!doc || !doc->document_element()) return;
    for (pugi::xml_node entry = doc->document_element().child(kNameEntry); entry;) {
        // Taken before the removal, which would cut the entry off from its siblings.
        const pugi::xml_node next = entry.next_sibling(kNameEntry);
        // keep is compared as a node, not by name, so an entry just renamed can survive while its
        // namesakes go.
        if (entry != keep && EqualsNoCase(entry.attribute(kNameAttribute).value(), name)) entry.parent().remove_child(entry);
        entry = next;
    }
}

void StoreNameEntry(const XmlDoc& doc, const std::string& name, const XmlDoc& nameTemplate) {
    // Deleting comes first, before the checks, so that an unusable template still removes the old
    // entries and the new copy is not removed with them.
    DeleteNameEntries(doc, name);
    if (name.empty() || !doc || !doc->document_element() || !nameTemplate || !nameTemplate->document_element()) return;
    const pugi::xml_node entry = nameTemplate->document_element().child(kNameEntry);
    if (!entry) return;
    pugi::xml_node copy = doc->document_element().append_copy(entry);
    // Setting a value on a missing attribute does nothing in pugixml, so the attribute has to
    // exist first.
    if (!copy.attribute(kNameAttribute)) copy.append_attribute(kNameAttribute);
    copy.attribute(kNameAttribute).set_value(name.c_str());
}

// Duplicate names are listed as often as they occur.
std::vector<std::string> NameEntryNames(const XmlDoc& doc) {
    std::vector<std::string> names;
    if (!doc || !doc->document_element()) return names;
    for (pugi::xml_node entry : doc->document_element().children(kNameEntry)) {
        const std::string name = entry.attribute(kNameAttribute).value();
        if (!name.empty()) names.push_back(name);
    }
    return names;
}

// The entry is copied deeply, so edits to the wrapper leave the source alone. An empty handle
// gives a template without an entry, which StoreNameEntry treats as a plain delete.
XmlDoc WrapNameEntry(pugi::xml_node entry) {
    XmlDoc wrapped = NewXmlDocument(kNameTemplateRoot, kXmlEncoding);
    if (entry) wrapped->document_element().append_copy(entry);
    return wrapped;
}

std::string CheckFieldName(const std::string& name) {
    // Blanks are trimmed for this test alone; a name with outer blanks passes and is not changed.
    if (TrimBlanks(name).empty()) return "Name can not be empty";
    if (name.find_first_of(kForbiddenFieldNameChars) != std::string::npos) {
        return "Name can not contain any of the characters < > :";
    }
    return {};
}

}  // namespace sv

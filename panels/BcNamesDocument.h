// The BcNames document of one barcode definition: its user-defined fields as NameEntry elements
// (attribute name, children NameID ... Type), ordered by lower-cased name, stored as one line of
// XML text in the definition's Names\Reports1 setting. These are the document steps of the field
// names editor: read, write in order, find, delete and store under a name. Names are compared by
// value (exactly), never through an XPath built from the name.
// Documents belong to their caller; nothing here keeps state.
#pragma once

#include "foundation/UtilXmlAPI.h"

#include <string>
#include <vector>

namespace sv {

inline constexpr const char* kBcNamesRoot = "BcNames";
inline constexpr const char* kNameEntry = "NameEntry";
inline constexpr const char* kNameTemplateRoot = "NameTemplate";

// Characters a field name may not hold: they would end or split the field's macro.
inline constexpr std::string_view kForbiddenFieldNameChars = "<>:";

// The document of a stored text: a new empty BcNames document for an empty (or blank) text, the
// parsed document for XML text, nullptr for a text that does not parse or is no XML text.
XmlDoc ReadBcNames(const std::string& text);

// The stored text: the entries copied into a new document under a root of the same name, each in
// front of the first entry whose lower-cased name is greater (stable), the text without CR and LF.
std::string WriteBcNames(const XmlDoc& doc);

// The first NameEntry child of the root whose name equals the name exactly; empty when none.
pugi::xml_node FindNameEntry(const XmlDoc& doc, const std::string& name);

// Removes every NameEntry of the name.
void DeleteNameEntries(const XmlDoc& doc, const std::string& name);

// Removes every NameEntry whose name equals the name with letter case ignored (the entries whose
// field macro it would take over), except keep.
void DeleteNameEntriesAnyCase(const XmlDoc& doc, const std::string& name, pugi::xml_node keep = {});

// Replaces the entries of the name by a copy of the NameEntry of a NameTemplate document, named
// name. An empty name or a template without an entry only deletes.
void StoreNameEntry(const XmlDoc& doc, const std::string& name, const XmlDoc& nameTemplate);

// The non-empty names of the entries in document order.
std::vector<std::string> NameEntryNames(const XmlDoc& doc);

// A NameTemplate document holding a copy of the entry.
XmlDoc WrapNameEntry(pugi::xml_node entry);

// Why a field name cannot be used ("" when it can): empty, or holding one of "<", ">", ":".
std::string CheckFieldName(const std::string& name);

}  // namespace sv

// Checks shared by the XML helpers: the errors of the document layer, valid XML names, and
// appending elements so that a document never gets a second root element.
#pragma once

#include <pugixml.hpp>

#include <string>
#include <string_view>

namespace sv::xml {

// Raises SvError(err::kXmlDom, "XmlDom", description).
[[noreturn]] void RaiseDomError(const std::string& description);

// Raises SvError(err::kObjectNotSet, "XmlDom", ...) when the node is empty.
void RequireNode(pugi::xml_node node);

// Raises err::kXmlDom unless the name is a valid XML name (a letter, "_", ":" or a non-ASCII
// character first; then also digits, "-" and ".").
void CheckXmlName(std::string_view name);

// Raises err::kXmlDom unless an element can be appended to parent: an element, or a document
// that has no root element yet (err::kObjectNotSet for an empty parent).
void CheckCanHoldElement(pugi::xml_node parent);

// Appends a new element named name as the last child of parent (an element, or a document that
// has no root element yet); raises err::kXmlDom otherwise or for an invalid name.
pugi::xml_node AppendElement(pugi::xml_node parent, const std::string& name);

}  // namespace sv::xml

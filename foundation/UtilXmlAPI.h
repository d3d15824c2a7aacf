// The one road by which Sortivo creates, loads, saves and edits XML documents: free functions
// over pugixml that select nodes by XPath and read or write values with defaults, so callers never
// handle a missing node themselves. Files are ISO-8859-1 on disk (or what their declaration
// names); text in memory is UTF-8. Failures raise sv::SvError.
#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sv {

// A document, shared by reference and released when its last holder lets go. Nodes
// (pugi::xml_node) are handles into a document: keep the XmlDoc alive while using them.
using XmlDoc = std::shared_ptr<pugi::xml_document>;

// The encoding every document of the program is declared with.
inline constexpr const char* kXmlEncoding = "ISO-8859-1";

// Errors of the document layer itself (an XPath that does not parse, an invalid name, a node that
// cannot take the operation) are err::kXmlDom with source "XmlDom"; a node that was required but
// not given is err::kObjectNotSet with the same source.
inline constexpr const char* kXmlDomSource = "XmlDom";

// ---- Creating, loading, saving ----

// A new document with the declaration <?xml version='1.0' encoding='<encoding>'?> and an empty
// root element. An invalid root name raises err::kXmlDom.
XmlDoc NewXmlDocument(const std::string& root, const std::string& encoding = kXmlEncoding);

// Loads a file (source is a path) or parses a text (source begins with "<"). A source of blanks
// gives nullptr, never an error. A file that does not parse is loaded again, letting events run,
// until it parses or retrySeconds have passed. On failure nullptr; with raise set, error 1 "XML file
// does not exits: <path>" for a missing file or 4002 with the parser's reason, line, column and
// source line, both with source "OpenXml".
XmlDoc OpenXml(const std::string& source, bool raise = false, double retrySeconds = 5.0);

// Loads a file once, as OpenXml does. On failure nullptr, and `problem` says why in one line for
// an error line: the parser's reason and the line and character where it stopped ("Start-end tags
// mismatch at line 2, char 9"), or why the file could not be read.
XmlDoc LoadXmlFile(const std::string& path, std::string& problem);

// Writes the document to the path in the encoding its declaration names (ISO-8859-1 for the
// program's documents; UTF-8 without a declaration), creating the folder first (a failure there
// is raised). The old file is replaced only by a complete new one: the bytes go to a temporary
// file in the same folder that is then renamed over the target. A failed write is retried,
// letting events run, for up to retrySeconds; false when no attempt succeeded.
// With `error` given, it gets the system's error of the last attempt (0 when it was written).
bool SaveXml(const XmlDoc& doc, const std::string& path, double retrySeconds = 10.0, int* error = nullptr);

// The serialised text of a document (declaration included, unindented) as UTF-8 text, whatever
// its declaration names; of a node, its own XML (an element with its tag, attributes and content).
// To write it to a file, turn it into the bytes its declaration names with xml::XmlFileBytes
// (foundation/XmlEncoding.h), as SaveXml does; SaveXml itself writes indented.
std::string XmlText(const XmlDoc& doc);
std::string XmlText(pugi::xml_node node);

// ---- Selecting ----

// The first node or attribute the XPath selects below the node (empty when none, or when the
// node is empty). An XPath that does not parse, or gives no node set, raises err::kXmlDom.
pugi::xpath_node SelectSingleNode(pugi::xml_node node, const std::string& xpath);
// Every node or attribute the XPath selects, in document order.
pugi::xpath_node_set SelectNodes(pugi::xml_node node, const std::string& xpath);

// The text content of a node: for an element or document the text of all its descendants joined,
// for an attribute its value, for a text, comment or instruction its own text.
std::string NodeTextContent(const pugi::xpath_node& node);

// ---- Reading ----

// The value of the first element or attribute selected: an element gives its typed value (the
// decoded bytes for the data types bin.base64 and bin.hex, else its text content), an attribute its
// value. Nothing selected, or a node of another kind: the default. An empty node gives "".
std::string GetXmlValue(pugi::xml_node node, const std::string& xpath, const std::string& def = "");

// The text content of the first node selected, without leading and trailing blanks; the default
// (unchanged) when nothing is selected. An empty node raises err::kObjectNotSet.
std::string GetXmlTextTrimmed(pugi::xml_node node, const std::string& xpath, const std::string& def = "");

// The value of the node's first text child (CDATA sections and elements are passed over); the
// default for an empty node or when there is no text child.
std::string GetNodeText(pugi::xml_node node, const std::string& def = "");

// The value of the node's attribute of that exact name; the default when it has none.
// An empty node raises err::kObjectNotSet.
std::string GetAttribute(pugi::xml_node node, const std::string& name, const std::string& def = "");

// The attribute's value as a number; the default when the attribute is missing. A value that is
// not numeric (see IsNumericText) raises 0x80040003 "Non-numeric value for '<name>' is '<value>'".
double GetAttributeNumber(pugi::xml_node node, const std::string& name, double def = 0.0);

// Whether a setting text means yes: "1", "yes" or "true" in any letter case (not trimmed).
bool IsTrueText(std::string_view value);

// Whether a text is a number: optional blanks around it, an optional sign, digits with an optional
// decimal separator ("." or that of the process locale) and an optional exponent. The number goes
// to *value when given.
bool IsNumericText(std::string_view text, double* value = nullptr);

// ---- Writing ----

// Sets the attribute unless the value is empty (then an existing attribute keeps its value and
// no attribute is returned). Only elements take attributes; others raise err::kXmlDom.
pugi::xml_attribute SetAttribute(pugi::xml_node node, const std::string& name, const std::string& value);

// Sets the attribute on the first element the path selects, creating the missing elements of the
// path first; nothing at all for an empty value. Returns the element.
pugi::xml_node SetAttributeAtPath(pugi::xml_node node, const std::string& path, const std::string& name,
                                  const std::string& value);

// Walks a "/"-separated element path below the node (empty steps ignored): each step is the first
// element it selects, or a new element when there is none; with create set every step makes a
// new element. Returns the last element; an empty node for a path without steps.
pugi::xml_node EnsureElementPath(pugi::xml_node node, const std::string& path, bool create);

// Adds the whole path as new elements and puts the value as text into the last one; nothing for an
// empty value; the value "X" makes an element with empty text.
pugi::xml_node AddTextElement(pugi::xml_node parent, const std::string& path, const std::string& value);

// Element values of the MSXML data types "bin.base64" and "bin.hex": the element gets the
// attribute dt:dt (namespace urn:schemas-microsoft-com:datatypes) and the coded bytes as text, so
// GetXmlValue gives the bytes back. GetNodeTypedValue: the decoded bytes for those types, the text
// content otherwise.
void SetBinBase64Value(pugi::xml_node element, std::string_view bytes);
void SetBinHexValue(pugi::xml_node element, std::string_view bytes);
std::string GetNodeTypedValue(pugi::xml_node node);

// ---- Removing and copying ----

// Remove every node the XPath selects below the node, which must be its direct children
// (otherwise err::kXmlDom is raised when the first other one is reached). DeleteNodes returns "".
std::string DeleteNodes(pugi::xml_node node, const std::string& xpath);
void RemoveNodes(pugi::xml_node node, const std::string& xpath);

// Remove the attribute of that name; a missing one is no error.
void RemoveAttribute(pugi::xml_node node, const std::string& name);
void RemoveAttributeIfPresent(pugi::xml_node node, const std::string& name);

// Append to the target a copy of every node (CopyNode: of the first node) the XPath selects below
// the source, with all descendants when deep is set, else the node with its attributes only.
// CopyNode returns the copy, or an empty node when nothing is selected.
void CopyNodes(pugi::xml_node target, pugi::xml_node source, const std::string& xpath, bool deep);
pugi::xml_node CopyNode(pugi::xml_node target, pugi::xml_node source, const std::string& xpath, bool deep);

// Copies the source's attribute of that name, or every attribute for an empty name, into the target
// (replacing attributes of the same name); true when at least one was copied.
bool CopyAttributes(pugi::xml_node target, pugi::xml_node source, const std::string& name);

// ---- Text utility ----

// Replaces every character of others by the separator, cuts the text at every separator, trims each
// piece of blanks when trim is set and drops the empty pieces.
std::vector<std::string> SplitToCollection(std::string_view text, std::string_view separator,
                                           std::string_view others = "", bool trim = false);

}  // namespace sv

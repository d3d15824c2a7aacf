// The binder: moves the values of bound controls between their containers and the project
// document (or any settings document of the same form). Each control names its setting in the
// Node[path] item of its binding text; the path is relative to the element its container is
// bound to. Check boxes store their state, combo boxes the code of the chosen item (with its text
// in attribute dscr), option buttons "True"/"False" under the path followed by their index, and
// text boxes whose names end with "_" their text: as an embedded XML document, as "@@@" and the
// Radix64 of its bytes, or as it is. Building a document from the same values always gives the
// same document.
// Free functions without state; the containers and documents they are given belong to the caller
// and must not be used from another thread meanwhile.
#pragma once

#include "foundation/UtilXmlAPI.h"
#include "panels/ControlContainer.h"

#include <string>

namespace sv {

// Sets the container's bound controls from the element at rootPath (an XPath below the document
// element, "Root" for a project). False when the document is missing, has no document element or
// has no element at rootPath; nothing is changed then.
bool LoadSettingsFromDoc(ControlContainer& container, const XmlDoc& doc, const std::string& rootPath);

// Writes the container's bound controls below the element at rootPath, which is created when
// missing. Nothing happens when the document or its document element is missing.
void SaveSettingsToDoc(ControlContainer& container, const XmlDoc& doc, const std::string& rootPath);

// Visit the container's controls in their order with the element their paths are relative to.
void LoadControls(ControlContainer& container, pugi::xml_node node);
void SaveControls(ControlContainer& container, pugi::xml_node node);

// Load or store one control. Any error (a value the control cannot take, a path that is no
// element name) is swallowed: the control keeps its value, or writes nothing.
void LoadControlValue(ControlField& control, pugi::xml_node node);
void SaveControlValue(ControlField& control, pugi::xml_node node);

// The text between the first "Node[" (exact letter case) of the binding text and the next "]";
// empty when there is none.
std::string GetTagNodePath(const ControlField& control);

// The text of the element at the backslash path below node (an XPath once "\" is read as "/");
// def when there is none. An element holding an embedded document (a text beginning "<?xml" and
// one element, nothing else) gives that text followed by the element's XML.
std::string ReadNodeText(pugi::xml_node node, const std::string& path, const std::string& def);

// Walks the backslash path from node (steps trimmed, empty steps skipped), taking the existing
// child element of each name or making it, and sets the last element's text to value (replacing
// all it held); a non-empty dscr is set as its attribute "dscr". Returns that element. A step
// that is no valid element name raises before anything is made.
pugi::xml_node WriteNodeText(pugi::xml_node node, const std::string& path, const std::string& value,
                             const std::string& dscr = {});

// Whether a text box text can be stored as it is. The text must not begin with "@@@" (the mark of
// the encoded form, so a stored plain text is never read back as Radix64); with the blanks at its
// ends and every CR and LF taken out, it must hold no byte of 128 or above and no control
// character XML does not allow, and come back unchanged as an element's text from a saved and
// reloaded document.
bool TextSurvivesAsElementText(const std::string& text);

}  // namespace sv

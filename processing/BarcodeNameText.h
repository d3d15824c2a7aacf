// Barcode values in folder and document names: the barcodes of a page by reader role, a barcode
// value turned into text fit for a file name for the time of one expansion, and a template
// expanded with the two barcodes of a page.
// A name text never leads outside the folder its template names: a value whose text begins with
// "/" (or "\"), or holds a ".." or an empty part between separators, is refused. A "/" inside a
// value still makes sub-folders below the template's folder ("A/12").
// Works on the documents, table and settings it is given; one thread at a time.
#pragma once

#include "foundation/UtilXmlAPI.h"
#include "sessioncore/ProjectSettings.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sv {

class clsMacros;

// The characters a name cannot hold: "?:*|<>" and the control characters (codes 1 to 31 and 127;
// a line feed in a barcode value would otherwise become part of a file name).
inline constexpr std::string_view kForbiddenNameChars =
    "?:*|<>\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10\x11\x12\x13\x14\x15\x16"
    "\x17\x18\x19\x1a\x1b\x1c\x1d\x1e\x1f\x7f";

// The text as a message shows it: each control character written "<" + two hex digits + ">".
std::string ShowControlChars(std::string_view text);

// True when a name text, "\" read as "/", begins with "/" or holds a ".." or empty part: it would
// lead outside the folder of its template.
bool LeavesTemplateFolder(std::string text);

// The `Barcode` elements at any depth below the page whose `id` is the role ("primary" or
// "secondary"), in document order, only the first of each distinct text.
std::vector<pugi::xml_node> FindBarcodesById(pugi::xml_node page, const std::string& role);

// The text with every occurrence of each character of the set, taken in the set's order,
// replaced by the replacement.
std::string ReplaceEachChar(std::string_view text, std::string_view charSet, std::string_view replacement);

// A barcode element prepared for one name expansion.
struct NameText {
    pugi::xml_node element;  // to put into the macro context; empty when the value cannot be used
    std::string formerText;  // the element's text before, to be put back after the expansion
    std::string message;     // why the value cannot be used; "" when it can
    bool changed = false;    // the element's text was replaced by its name text
};

// The element's text made fit for a name, by the output's invalidChr: a plain value keeps its text
// when it holds no forbidden character; a binary value that is UTF-16 text with a byte-order mark
// becomes that text; otherwise Skip drops every forbidden character (and, of a binary value, every
// byte that is no text), Replace puts invalidChrReplace in their place, and any other code refuses
// the value ("Binary characters in barcode value", "Invalid file name character in barcode
// value: " and the character as ShowControlChars writes it). A name text leading outside the template's folder is refused
// ("Barcode value leads outside the document folder: " and the text). An empty element gives
// an empty result.
NameText BarcodeValueToNameText(pugi::xml_node barcode, const OutputSettings& output);

// Puts a prepared element's former text back (nothing when it was not changed).
void RestoreNameText(const NameText& prepared);

// The template expanded through the table with the two barcodes (each may be empty) in the
// table's context as gNodeBarcode1 and gNodeBarcode2 and documentGroups as gFileIndex; "" and
// the message when a value cannot be used. The barcode elements hold their own texts again
// afterwards, also when the expansion raises (an unknown macro).
struct DocumentPath {
    std::string path;
    std::string message;
};
DocumentPath BuildDocumentPath(clsMacros& table, std::string_view nameTemplate, pugi::xml_node barcode1,
                               pugi::xml_node barcode2, std::int32_t documentGroups);

}  // namespace sv

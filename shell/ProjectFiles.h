// Project files (".svp") and the working configuration "$Config.svp": the project document's text
// scrambled with the project key. Reading also accepts a plain XML project and a stored results
// document, whose `project` element holds the Base64 of the scrambled project text.
// Free functions without state; safe from any thread as long as their documents are not shared.
#pragma once

#include "foundation/UtilXmlAPI.h"

#include <string>
#include <string_view>

namespace sv {

// Writes EncodeProjectText(doc) to the path. The old file stays as it was until the new one is
// complete. False for an empty path; a file that cannot be written raises its file error.
bool SaveProjectFile(const XmlDoc& doc, const std::string& path);

// The bytes as text, one character per byte: the program's text is its bytes.
std::string BytesToText(std::string_view bytes);

// Loads the project held by the file into doc. True when doc now holds a document with a root
// element; false (doc unchanged) for a missing or unreadable file, a scrambled text that does not
// unscramble to XML, XML that does not parse, or a results document whose project does not.
bool LoadProjectFile(XmlDoc& doc, const std::string& path);

}  // namespace sv

/*
 * Converts project documents to and from file contents, choosing the reader by how the file
 * begins.
 */
#include "shell/ProjectFiles.h"

#include "foundation/UtilStrings.h"
#include "panels/ProjectDocument.h"

namespace sv {

namespace {

constexpr std::string_view kXmlStart = "<?xml";

}  // namespace

bool SaveProjectFile(const XmlDoc& doc, const std::string& path) {
    return StringToFile(path, EncodeProjectText(doc), false);
}

std::string BytesToText(std::string_view bytes) {
    return std::string(bytes);
}

bool LoadProjectFile(XmlDoc& doc, const std::string& path) {
    const std::string fileText = FileToString(path);
    XmlDoc loaded;
    // Only a file whose very first characters are "<?xml" takes the XML branch; anything else, an
    // empty text included, goes to the decoder.
    if (!fileText.starts_with(kXmlStart)) {
        loaded = DecodeProjectText(fileText);
    } else {
        // A plain XML file is read as a file, in the encoding its declaration names.
        const XmlDoc fileDoc = OpenXml(path, false, 0.0);
        if (!fileDoc) return false;
        const pugi::xml_node project = SelectSingleNode(*fileDoc, "//project").node();
        loaded = project ? StoredProject(project) : fileDoc;
    }
    if (!loaded || !loaded->document_element()) return false;
    // Assigned last, so each failure above leaves the caller's document untouched.
    doc = loaded;
    return true;
}

}  // namespace sv

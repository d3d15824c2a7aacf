#include "shell/ProjectFiles.h"

#include "foundation/ScrambleKeys.h"
#include "foundation/UtilRadix64.h"
#include "foundation/UtilStrings.h"
#include "foundation/XmlEncoding.h"
#include "panels/ProjectDocument.h"

namespace sv {

namespace {

constexpr std::string_view kXmlStart = "<?xml";
constexpr std::string_view kProjectEnd = "</Sortivo>";

// An unscrambled project text as UTF-8: the bytes its declaration names (a project written as
// ASCII with references reads the same either way).
std::string ProjectTextAsUtf8(const std::string& bytes) {
    switch (xml::DetectFileEncoding(bytes)) {
        case xml::XmlByteEncoding::Latin1: return xml::Latin1ToUtf8(bytes);
        case xml::XmlByteEncoding::Utf8: return bytes.starts_with("\xEF\xBB\xBF") ? bytes.substr(3) : bytes;
        case xml::XmlByteEncoding::Other: break;
    }
    return {};
}

// The project text kept in a results document: the unscrambled Base64 bytes of its project
// element, cut after the project's end and the one character that follows it.
std::string StoredProjectText(pugi::xml_node project) {
    std::string text = ScrambleLines(BytesToText(GetNodeTypedValue(project)), ProjectScrambleKey());
    if (text.starts_with(kXmlStart)) {
        const std::size_t end = text.find(kProjectEnd);
        if (end != std::string::npos) text.resize(std::min(text.size(), end + kProjectEnd.size() + 1));
    }
    return text;
}

XmlDoc ParseProjectText(const std::string& bytes) {
    const std::string text = ProjectTextAsUtf8(bytes);
    // Only a text that is XML is parsed: any other would be taken for a file name.
    if (!text.starts_with('<')) return nullptr;
    return OpenXml(text, false);
}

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
    if (!fileText.starts_with(kXmlStart)) {
        loaded = ParseProjectText(ScrambleLines(fileText, ProjectScrambleKey()));
    } else {
        // A plain XML file is read as a file, in the encoding its declaration names.
        const XmlDoc fileDoc = OpenXml(path, false, 0.0);
        if (!fileDoc) return false;
        const pugi::xml_node project = SelectSingleNode(*fileDoc, "//project").node();
        loaded = project ? ParseProjectText(StoredProjectText(project)) : fileDoc;
    }
    if (!loaded || !loaded->document_element()) return false;
    doc = loaded;
    return true;
}

}  // namespace sv

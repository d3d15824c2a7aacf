#include "panels/ProjectDocument.h"

#include "foundation/ScrambleKeys.h"
#include "foundation/UtilRadix64.h"
#include "foundation/XmlEncoding.h"

#include <algorithm>
#include <string_view>

namespace sv {

namespace {

constexpr std::string_view kProjectXmlStart = "<?xml";
constexpr std::string_view kStoredProjectEnd = "</Sortivo>";

// An unscrambled project text as UTF-8: the bytes its declaration names (a project written as
// ASCII with references reads the same either way).
std::string ProjectBytesAsUtf8(const std::string& bytes) {
    switch (xml::DetectFileEncoding(bytes)) {
        case xml::XmlByteEncoding::Latin1: return xml::Latin1ToUtf8(bytes);
        case xml::XmlByteEncoding::Utf8: return bytes.starts_with("\xEF\xBB\xBF") ? bytes.substr(3) : bytes;
        case xml::XmlByteEncoding::Other: break;
    }
    return {};
}

XmlDoc ParseProjectBytes(const std::string& bytes) {
    const std::string text = ProjectBytesAsUtf8(bytes);
    // Only a text that is XML is parsed: any other would be taken for a file name.
    if (!text.starts_with('<')) return nullptr;
    return OpenXml(text, false);
}

}  // namespace

XmlDoc NewProjectDocument() {
    return NewXmlDocument(kProjectRootElement, kXmlEncoding);
}

std::string EncodeProjectText(const XmlDoc& doc) {
    // The scrambler turns ASCII into bytes of 128 and above only; other bytes could turn into CR
    // or LF and break the lines the scrambler restarts its key on. Only U+FFFE and U+FFFF, which
    // no reference may name, stay UTF-8 (none of their bytes scrambles to CR or LF with the
    // default key).
    return ScrambleLines(xml::EncodeXmlBytes(XmlText(doc), 0x7F), ProjectScrambleKey());
}

XmlDoc DecodeProjectText(const std::string& scrambled) {
    return ParseProjectBytes(ScrambleLines(scrambled, ProjectScrambleKey()));
}

XmlDoc StoredProject(pugi::xml_node project) {
    if (!project) return nullptr;
    // The unscrambled Base64 bytes, cut after the project's end and the one character that
    // follows it.
    std::string text = ScrambleLines(GetNodeTypedValue(project), ProjectScrambleKey());
    if (text.starts_with(kProjectXmlStart)) {
        const std::size_t end = text.find(kStoredProjectEnd);
        if (end != std::string::npos) text.resize(std::min(text.size(), end + kStoredProjectEnd.size() + 1));
    }
    return ParseProjectBytes(text);
}

}  // namespace sv

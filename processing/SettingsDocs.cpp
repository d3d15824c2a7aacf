/*
 * Moves the controls of a container to and from a small XML document, and rewrites the default
 * item inside a text box's binding text. The container does the transfer itself; the code here
 * makes or parses the document and picks the element.
 */
#include "processing/SettingsDocs.h"

#include "foundation/UtilRadix64.h"
#include "foundation/UtilStrings.h"

namespace sv {

XmlDoc CreateSettingsDoc(ISettingsContainer& container, const std::string& rootName, const std::string& rootPath) {
    XmlDoc doc = NewXmlDocument(rootName);
    container.SaveSettingsToDoc(doc, rootPath);
    return doc;
}

XmlDoc OpenSettingsDoc(ISettingsContainer& container, const std::string& text, const std::string& rootPath) {
    const std::string xml = text.starts_with("<?xml") ? text : Radix64Decode(text);
    // A decoded text that is no XML would otherwise be read as a file path.
    XmlDoc doc = OpenXml(xml.starts_with("<") ? xml : "<" + xml, true, 0.0);
    // Without that element the controls keep their values, and the caller still gets the document.
    if (SelectSingleNode(doc->document_element(), rootPath).node()) container.LoadSettingsFromDoc(doc, rootPath);
    return doc;
}

std::string TagWithDefault(const std::string& tag, const std::string& defaultText) {
    std::string out = tag;
    const std::size_t at = out.find("default[");
    if (at != std::string::npos) {
        const std::size_t close = out.find(']', at);
        // An item with no closing bracket is taken to the end of the text. With default "7",
        // "A;default[5]" becomes "A;default[7]".
        const std::string item = out.substr(at, close == std::string::npos ? std::string::npos : close - at + 1);
        out = RemoveAll(out, item);
    }
    return out + "default[" + defaultText + "]";
}

void SetTextBoxDefault(std::string& boxText, std::string& boxTag, const std::string& text,
                       const std::string& defaultText) {
    boxText = text;
    boxTag = TagWithDefault(boxTag, defaultText.empty() ? text : defaultText);
}

}  // namespace sv

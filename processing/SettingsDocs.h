// The small settings documents through which a report definition or a barcode field name travels
// ("ReportTemplate" with its "Report", "NameTemplate" with its "NameEntry"), as XML text or as the
// Radix64 form of that text, and the default a text box keeps in its binding text.
// The container is the model that holds the bound controls (a panel, a report control, an
// editor); it is used on its own thread.
#pragma once

#include "foundation/UtilXmlAPI.h"

#include <string>

namespace sv {

// The bound controls of a container as the binder moves them; the panels implement it over
// their controls.
class ISettingsContainer {
public:
    virtual ~ISettingsContainer() = default;
    // Writes the controls below the element at rootPath (below the document element), making
    // it when missing.
    virtual void SaveSettingsToDoc(const XmlDoc& doc, const std::string& rootPath) = 0;
    // Loads the controls from the element at rootPath; false when there is none.
    virtual bool LoadSettingsFromDoc(const XmlDoc& doc, const std::string& rootPath) = 0;
};

// A new document with the root element rootName holding the container's controls at rootPath.
XmlDoc CreateSettingsDoc(ISettingsContainer& container, const std::string& rootName, const std::string& rootPath);

// The document of a text that begins "<?xml", or of the Radix64 form of one; the container's
// controls are loaded from its element at rootPath when it has one. A text that does not parse
// raises the XML error (4002, source "OpenXml").
XmlDoc OpenSettingsDoc(ISettingsContainer& container, const std::string& text, const std::string& rootPath);

// The binding text with its "default[...]" item replaced (every copy of it) by
// "default[" + defaultText + "]" at the end.
std::string TagWithDefault(const std::string& tag, const std::string& defaultText);

// A text box's text set and its default recorded in its binding text: the default given, or the
// text itself when that is empty.
void SetTextBoxDefault(std::string& boxText, std::string& boxTag, const std::string& text,
                       const std::string& defaultText);

}  // namespace sv

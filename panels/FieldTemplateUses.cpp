#include "panels/FieldTemplateUses.h"

#include "foundation/UtilRegSettings.h"
#include "foundation/UtilStrings.h"
#include "foundation/UtilXmlAPI.h"
#include "sessioncore/ProjectSettings.h"

namespace sv {

namespace {

bool Holds(const std::string& text, const std::string& lowerMacro) {
    return ToLowerText(text).find(lowerMacro) != std::string::npos;
}

// Whether any element text below the node (stored texts decoded) holds the macro.
bool AnyTextHolds(pugi::xml_node node, const std::string& lowerMacro) {
    for (pugi::xml_node child : node.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            if (Holds(DecodeSettingText(child.value()), lowerMacro)) return true;
        } else if (child.type() == pugi::node_element && AnyTextHolds(child, lowerMacro)) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::vector<std::string> TemplatesNamingMacro(const clsXmlSettings& settings, const std::string& macro) {
    const std::string lowerMacro = ToLowerText("<" + macro + ">");
    std::vector<std::string> uses;
    if (Holds(OutputSettings::Load(settings).fileName, lowerMacro)) uses.emplace_back("the document name");
    const std::string definitions = TrimBlanks(ReportsSettings::Load(settings).definitions);
    const XmlDoc reports = definitions.starts_with("<") ? OpenXml(definitions, false, 0) : nullptr;
    if (reports && reports->document_element()) {
        for (pugi::xml_node report : reports->document_element().children("Report")) {
            if (AnyTextHolds(report, lowerMacro)) {
                uses.push_back("the report '" + std::string(report.attribute("name").value()) + "'");
            }
        }
    }
    return uses;
}

}  // namespace sv

/*
 * Searches the document name and then the report definitions for a macro in its bracketed form,
 * and lists the places found as phrases.
 */
#include "panels/FieldTemplateUses.h"

#include "foundation/SvError.h"
#include "foundation/UtilStrings.h"
#include "reports/SvReports.h"
#include "sessioncore/ProjectSettings.h"

namespace sv {

std::vector<std::string> TemplatesNamingMacro(const clsXmlSettings& settings, const std::string& macro) {
    // The brackets are part of the search, so macro "Name" looks for "<name>" and does not match
    // "<NameList>".
    const std::string lowerMacro = ToLowerText("<" + macro + ">");
    const auto holds = [&lowerMacro](const std::string& text) {
        return ToLowerText(text).find(lowerMacro) != std::string::npos;
    };
    std::vector<std::string> uses;
    if (holds(OutputSettings::Load(settings).fileName)) uses.emplace_back("the document name");
    std::vector<std::string> reports;
    try {
        // A failure here leaves reports empty, while a document name already found is still
        // returned.
        reports = SvReports::FromSettings(ReportsSettings::Load(settings)).DefinitionsWithText(holds);
    } catch (const SvError&) {
        // Definitions that do not parse name nothing a session could read.
    }
    for (const std::string& name : reports) uses.push_back("the report '" + name + "'");
    return uses;
}

}  // namespace sv

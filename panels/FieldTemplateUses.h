// Which name templates of a project still name a macro: the document name (Doc\FileName) and each
// report definition that holds it in one of its values. The field names editor asks before it
// deletes a field that is still named; the templates are the user's to change.
// The report texts are read as the report definitions read them (reports/SvReports.h). Pure
// functions over a settings reader: safe wherever the reader is.
#pragma once

#include "foundation/clsXmlSettings.h"

#include <string>
#include <vector>

namespace sv {

// "the document name", then "the report '<name>'" per report in stored order, for the templates
// holding "<macro>" (letter case ignored, as macro names are). A macro is given without brackets.
std::vector<std::string> TemplatesNamingMacro(const clsXmlSettings& settings, const std::string& macro);

}  // namespace sv

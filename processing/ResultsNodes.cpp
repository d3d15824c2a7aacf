/*
 * Looks up the report entry of a written file by its path and appends one only when none matches,
 * so repeated calls for a path share one entry.
 */
#include "processing/ResultsNodes.h"

#include "foundation/SvError.h"

namespace sv {

pugi::xml_node GetReportNode(const XmlDoc& doc, const std::string& name, const std::string& type,
                             const std::string& path, const std::string& ref) {
    pugi::xml_node session = GetSessionNode(doc);
    // Checked first because appending to a null node would quietly yield another null node.
    if (!session) RaiseError(err::kObjectNotSet, kXmlDomSource, "No results document");
    for (pugi::xml_node report : session.children("report")) {
        if (path == report.attribute("path").value()) return report;
    }
    pugi::xml_node report = session.append_child("report");
    SetAttribute(report, "type", type);
    SetAttribute(report, "name", name);
    SetAttribute(report, "path", path);
    SetAttribute(report, "ref", ref);
    return report;
}

}  // namespace sv

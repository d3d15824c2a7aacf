// The two elements of a session results document that every writer of it looks up: the
// `session` element and the `report` element that registers a written file. Use a document from
// one thread at a time.
#pragma once

#include "foundation/UtilXmlAPI.h"

#include <string>

namespace sv {

// The first `session` child of the document element, appended (empty) when there is none.
pugi::xml_node GetSessionNode(const XmlDoc& doc);

// The first `report` child of the session element whose `path` equals path exactly (returned as
// it is); otherwise a new one appended with `type`, `name`, `path` and `ref` in this order (empty
// values are not written).
pugi::xml_node GetReportNode(const XmlDoc& doc, const std::string& name, const std::string& type,
                             const std::string& path, const std::string& ref);

}  // namespace sv

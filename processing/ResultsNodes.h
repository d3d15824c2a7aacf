// The `report` element of a session results document that registers a written file (the
// `session` element itself is GetSessionNode of sessioncore/SessionResults.h). Use a document
// from one thread at a time.
#pragma once

#include "sessioncore/SessionResults.h"
#include "foundation/UtilXmlAPI.h"

#include <string>

namespace sv {

// The first `report` child of the session element whose `path` equals path exactly (returned as
// it is); otherwise a new one appended with `type`, `name`, `path` and `ref` in this order (empty
// values are not written). A null document raises error 91 (source "XmlDom").
pugi::xml_node GetReportNode(const XmlDoc& doc, const std::string& name, const std::string& type,
                             const std::string& path, const std::string& ref);

}  // namespace sv

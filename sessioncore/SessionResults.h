// The session results document: root `SortivoResults` with one `session` element, which every
// session, the input lister's list and the name editor's sample document carry. The run state's
// SessionDoc() is the results document of the current session.
//
// Threads: the user-interface thread only.
#pragma once

#include "foundation/UtilXmlAPI.h"

#include <string>

namespace sv {

class RunState;

inline constexpr const char* kResultsRoot = "SortivoResults";
inline constexpr const char* kSessionElement = "session";
inline constexpr const char* kProducer = "Sortivo";

// The `session` child of the document's root element; a new one is appended to the root when
// it has none. An empty node for a null document or one without a root element.
pugi::xml_node GetSessionNode(const XmlDoc& doc);

// Writes the `session` attributes sessionId, producer, ver, date, project, modif, profile and
// computer, in this order (an empty value leaves an existing attribute as it is), and returns
// the `session` element; an empty node for a null document.
pugi::xml_node WriteSessionHeader(RunState& runState, const XmlDoc& doc);

}  // namespace sv

// The session results document: root `SortivoResults` with one `session` element, which every
// session, the input lister's list and the name editor's sample document carry. SessionDoc()
// is the results document of the current session (replaced at each session start); every
// phase of every subsystem writes into it.
//
// Threads: the user-interface thread only.
#pragma once

#include "foundation/UtilXmlAPI.h"

#include <string>

namespace sv {

inline constexpr const char* kResultsRoot = "SortivoResults";
inline constexpr const char* kSessionElement = "session";
inline constexpr const char* kProducer = "Sortivo";

// The results document of the current session (gSession.SessionDoc); null before the first
// session. The session run replaces it at each session start.
XmlDoc& SessionDoc();

// The `session` child of the document's root element; a new one is appended to the root when
// it has none. An empty node for a null document or one without a root element.
pugi::xml_node GetSessionNode(const XmlDoc& doc);

// Writes the `session` attributes sessionId, producer, ver, date, project, modif, profile and
// computer, in this order (an empty value leaves an existing attribute as it is), and returns
// the `session` element; an empty node for a null document.
pugi::xml_node WriteSessionHeader(const XmlDoc& doc);

}  // namespace sv

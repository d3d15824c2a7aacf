/*
 * Finds or creates the `session` element of a results document and stamps it with facts about the
 * run and the program. WriteSessionHeader gets its element through GetSessionNode, so a second
 * call on the same document updates that element and adds no other.
 */
#include "sessioncore/SessionResults.h"

#include "sessioncore/EngineServices.h"
#include "sessioncore/NumberFormat.h"
#include "sessioncore/RunState.h"
#include "foundation/UtilFileSystem.h"
#include "foundation/UtilVersion.h"
#include "foundation/XmlDomChecks.h"

namespace sv {

pugi::xml_node GetSessionNode(const XmlDoc& doc) {
    if (!doc) return {};
    pugi::xml_node root = doc->document_element();
    if (!root) return {};
    pugi::xml_node session = root.child(kSessionElement);
    return session ? session : xml::AppendElement(root, kSessionElement);
}

namespace {

std::string ProfileText(RunState& runState) {
    // Reporting mode wins over the project's profile; otherwise both settings go out as numbers,
    // so 2 and 1 give "2 - 1".
    if (runState.IsReportingMode()) return "Barcode Reporting";
    const ProfileSettings& profile = runState.Project().profile;
    return std::to_string(static_cast<std::int32_t>(profile.profile)) + " - " +
           std::to_string(static_cast<std::int32_t>(profile.fileMode));
}

}  // namespace

pugi::xml_node WriteSessionHeader(RunState& runState, const XmlDoc& doc) {
    if (!doc) return {};
    pugi::xml_node session = GetSessionNode(doc);
    // There may be no main window; project and modif then get empty texts.
    IMainWindow* window = runState.gEngineServices().mainWindow;
    SetAttribute(session, "sessionId", runState.gSessionId());
    SetAttribute(session, "producer", kProducer);
    SetAttribute(session, "ver", GetFileVersionString(std::string()));
    SetAttribute(session, "date", NowGeneralDateText());
    SetAttribute(session, "project", window != nullptr ? window->GetConfigFileName() : "");
    SetAttribute(session, "modif", window != nullptr && window->GetModified() ? "1" : "");
    SetAttribute(session, "profile", ProfileText(runState));
    SetAttribute(session, "computer", GetComputerNameText());
    return session;
}

}  // namespace sv

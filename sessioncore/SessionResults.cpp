#include "sessioncore/SessionResults.h"

#include "sessioncore/EngineServices.h"
#include "sessioncore/NumberFormat.h"
#include "sessioncore/RunState.h"
#include "foundation/UtilFileSystem.h"
#include "foundation/UtilVersion.h"
#include "foundation/XmlDomChecks.h"
#include "foundation/clsXmlSettings.h"

namespace sv {

XmlDoc& SessionDoc() {
    static XmlDoc doc;
    return doc;
}

pugi::xml_node GetSessionNode(const XmlDoc& doc) {
    if (!doc) return {};
    pugi::xml_node root = doc->document_element();
    if (!root) return {};
    pugi::xml_node session = root.child(kSessionElement);
    return session ? session : xml::AppendElement(root, kSessionElement);
}

namespace {

std::string ProfileText() {
    if (IsReportingMode()) return "Barcode Reporting";
    return gSettings().GetString("Doc\\Profile", "") + " - " + gSettings().GetString("Doc\\FileMode", "");
}

}  // namespace

pugi::xml_node WriteSessionHeader(const XmlDoc& doc) {
    if (!doc) return {};
    pugi::xml_node session = GetSessionNode(doc);
    IMainWindow* window = gEngineServices().mainWindow;
    SetAttribute(session, "sessionId", gSessionId());
    SetAttribute(session, "producer", kProducer);
    SetAttribute(session, "ver", GetFileVersionString(std::string()));
    SetAttribute(session, "date", NowGeneralDateText());
    SetAttribute(session, "project", window != nullptr ? window->GetConfigFileName() : "");
    SetAttribute(session, "modif", window != nullptr && window->GetModified() ? "1" : "");
    SetAttribute(session, "profile", ProfileText());
    SetAttribute(session, "computer", GetComputerNameText());
    return session;
}

}  // namespace sv

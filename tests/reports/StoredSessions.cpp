/*
 * Builds results files of past sessions for tests and reads back the project stored in them.
 * StoredSessionXml turns a StoredSession into XML text, WriteStoredSession saves that text under a
 * folder, and StoreSessionWithOutputs also creates the output files that the session names.
 * StoredProjectReader goes the other way, from a results file to the project document inside it.
 * Writer and reader share the project key and the Sortivo root element, so a change to how the
 * project is stored has to be made on both sides.
 */
#include "StoredSessions.h"

#include "foundation/ScrambleKeys.h"
#include "foundation/UtilFileSystem.h"
#include "foundation/UtilRadix64.h"
#include "foundation/UtilXmlAPI.h"
#include "foundation/XmlEncoding.h"
#include "support/TempDir.h"

namespace sv::test {

namespace {

// A new child element with the attributes, in their order.
pugi::xml_node AddElement(pugi::xml_node parent, const char* name,
                          std::initializer_list<std::pair<const char*, std::string>> attributes) {
    pugi::xml_node element = parent.append_child(name);
    for (const auto& [attribute, value] : attributes) SetAttribute(element, attribute, value);
    return element;
}

// The project as the session log stores it: its XML text scrambled with the project key.
void AddStoredProject(pugi::xml_node session, const StoredSession& s) {
    const XmlDoc project = NewXmlDocument("Sortivo");
    pugi::xml_node output = EnsureElementPath(project->document_element(), "Root/Output", false);
    AddTextElement(output, "Root", s.outputRoot);
    AddTextElement(output, "ExceptionFolder", s.exceptionFolder);
    // The text is encoded first and scrambled last. The reader applies the same ScrambleLines call
    // with the same key to get the text back.
    const std::string scrambled = ScrambleLines(xml::EncodeXmlBytes(XmlText(project), 0x7F), ProjectScrambleKey());
    // The zero byte is added after scrambling, so it isn't part of the project text.
    // LoadStoredProject drops it by cutting everything behind the closing root tag.
    SetBinBase64Value(session.append_child("project"), scrambled + std::string(1, '\0'));
}

void AddInputFile(pugi::xml_node session, int index) {
    const std::string path = "/scans/in/batch" + std::to_string(index) + ".tif";
    pugi::xml_node file =
        AddElement(session, "file", {{"path", path}, {"pass", "1"}, {"images", "2"}, {"modif", "2026-12-14  09:00:00.000"}});
    // The page count has to match the images attribute of the file element above.
    for (int page = 1; page <= 2; ++page) {
        pugi::xml_node image =
            AddElement(file, "image", {{"path", path + "?image=" + std::to_string(page)}, {"bcCount", "1"}});
        pugi::xml_node results = AddElement(image, "Results",
                                            {{"type", "Barcode"}, {"time", "14.12.2026 10:00:01"}, {"id", "5f1c"},
                                             {"count", "1"}, {"TimeMS", "12.50"}});
        pugi::xml_node barcode = AddElement(results, "Barcode",
                                            {{"id", "primary"}, {"index", "1"}, {"type", "Code128"}, {"length", "6"},
                                             {"format", "Ascii"}});
        // Values differ across files and pages: file 2, page 1 gives INV201.
        barcode.text().set(("INV" + std::to_string(100 * index + page)).c_str());
    }
}

// Output documents and exception documents with their one page, or registered reports, with
// the attributes in the order their writers give them.
void AddRecords(pugi::xml_node session, const char* element, const std::vector<std::string>& paths) {
    // As a string_view the kind is compared by its characters; comparing the plain pointers with
    // == would test addresses.
    const std::string_view kind = element;
    for (const std::string& path : paths) {
        if (kind == "report") {
            AddElement(session, element, {{"type", "SessionReport"}, {"name", "Session"}, {"path", path}});
            continue;
        }
        pugi::xml_node record = AddElement(session, element, {{"path", path}, {"images", "1"}, {"pass", "1"}});
        // The source is the first page of input file 1 whatever the path, so it matches an input
        // page only if the session has at least one input file.
        AddElement(record, kind == "document" ? "page" : "pageExcept",
                   {{"path", path + "?image=1"}, {"source", "/scans/in/batch1.tif?image=1"}});
    }
}

}  // namespace

std::string StoredSessionXml(const StoredSession& s) {
    const XmlDoc doc = NewXmlDocument("SortivoResults");
    pugi::xml_node session = AddElement(doc->document_element(), "session",
                                        {{"sessionId", s.sessionId}, {"producer", "Sortivo"}, {"ver", "0.1.0"},
                                         {"date", "14.12.2026 10:00:00"}, {"project", "/home/op/jobs/Invoices.svp"},
                                         {"profile", "2 - 101"}, {"computer", s.computer}, {"pass", "1"}});
    AddElement(session, "TestDefinition", {{"id", "5f1c"}, {"type", "Reader1D"}});
    for (int i = 1; i <= s.inputFiles; ++i) AddInputFile(session, i);
    for (const std::string& text : s.sessionExceptions) {
        AddElement(session, "Exception", {{"source", "Sortivo"}}).text().set(text.c_str());
    }
    AddRecords(session, "document", s.documents);
    AddRecords(session, "docExcept", s.exceptionDocs);
    AddRecords(session, "report", s.reports);
    // With an empty root there is no project element, even if an exception folder is set, and
    // LoadStoredProject then returns null for the file.
    if (!s.outputRoot.empty()) AddStoredProject(session, s);
    return XmlText(doc);
}

std::string WriteStoredSession(const std::string& folder, const StoredSession& session, const std::string& fileName) {
    // With the default id and computer the name becomes 2026-12-14_10-00-00.scanhost.svr.xml.
    const std::string name =
        fileName.empty() ? session.sessionId + "." + session.computer + ".svr.xml" : fileName;
    const std::string path = AddBackslash(folder) + name;
    CreateFolderPath(folder, false);
    WriteText(path, StoredSessionXml(session));
    return path;
}

void MakeFiles(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        CreateFolderPath(GetParentFolderName(path), false);
        // Each file's text includes its own path, so files at different paths differ in content.
        WriteText(path, "pages of " + path);
    }
}

std::string StoreSessionWithOutputs(const std::string& folder, const std::string& outputParent, const std::string& id,
                                    int inputFiles, std::vector<std::string> exceptions) {
    StoredSession s;
    s.sessionId = id;
    s.inputFiles = inputFiles;
    s.sessionExceptions = std::move(exceptions);
    // The root keeps the placeholder, while the paths below carry the real id. For parent /t and
    // id A, the root is /t/<SessionID> and the document is /t/A/Output/doc.pdf. The parent is
    // expected without a trailing slash, since one is added here.
    s.outputRoot = outputParent + "/<SessionID>";
    s.documents = {outputParent + "/" + id + "/Output/doc.pdf"};
    s.reports = {outputParent + "/" + id + "/Reports/session.csv"};
    MakeFiles({s.documents[0], s.reports[0]});
    return WriteStoredSession(folder, s);
}

// Returns null if the results don't open, hold no project element, or unscramble to text without
// the closing root tag.
XmlDoc StoredProjectReader::LoadStoredProject(const std::string& resultsPath) {
    const XmlDoc results = OpenXml(resultsPath);
    if (!results) return nullptr;
    // This selects the project element; the session's project attribute, which holds a path, is
    // not matched.
    const pugi::xml_node project = SelectSingleNode(results->document_element(), "//project").node();
    if (!project) return nullptr;
    std::string text = ScrambleLines(GetNodeTypedValue(project), ProjectScrambleKey());
    const std::size_t end = text.find("</Sortivo>");
    if (end == std::string::npos) return nullptr;
    // 10 is the length of the closing tag </Sortivo>, so the tag stays and what follows it goes.
    text.resize(end + 10);
    return OpenXml(text);
}

}  // namespace sv::test

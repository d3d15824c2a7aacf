#include "reports/SessionLogReport.h"
#include "sessioncore/JournaledFiles.h"
#include "sessioncore/SessionJournal.h"

#include "sessioncore/ExceptionRecords.h"
#include "sessioncore/LastingProblems.h"
#include "sessioncore/SessionResults.h"
#include "foundation/ErrorCatalogue.h"
#include "foundation/SvError.h"
#include "foundation/UtilFileSystem.h"
#include "foundation/XmlEncoding.h"
#include "processing/OutputFolders.h"
#include "processing/ResultsNodes.h"
#include "processing/clsMacros.h"
#include "platform/vexilon/codecs/FolderWriteLock.h"

#include <cstring>

namespace sv {

namespace {

constexpr const char* kSource = "SessionLog";

// The folder must name a folder below the file-system root: an empty folder or the root itself
// would put the log at "/$Session.svr.xml".
std::string CheckedLogFolder(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (folder.empty()) RaiseError(err::kGeneral, kSource, "The log folder of the session log is empty");
    if (folder == "/") RaiseError(err::kGeneral, kSource, "The log folder of the session log is the file-system root");
    return folder + "/";
}

// The existing log file with this session's current state at its end. A session is its id and
// its computer; a later pass replaces the state its earlier pass merged. A first pass replaces
// nothing: a session of that id and computer in the file is another program's (two users of one
// computer whose sessions started in the same second).
XmlDoc MergedLog(const XmlDoc& doc, const std::string& path, const std::string& pass) {
    std::string problem;
    XmlDoc file = LoadXmlFile(path, problem);
    if (!file) RaiseError(err::kGeneral, kSource, "Session log could not be appended to: " + path + " (" + problem + ")");
    const pugi::xml_node session = GetSessionNode(doc);
    const std::string sessionId = GetAttribute(session, "sessionId", "");
    const std::string computer = GetAttribute(session, "computer", "");
    for (const pugi::xpath_node& found : SelectNodes(file->document_element(), "//session")) {
        if (pass == "1") break;
        if (sessionId == found.node().attribute("sessionId").value() &&
            computer == found.node().attribute("computer").value()) {
            found.node().parent().remove_child(found.node());
            break;
        }
    }
    for (pugi::xml_node child : doc->document_element().children()) {
        if (child.type() == pugi::node_element) file->document_element().append_copy(child);
    }
    return file;
}

}  // namespace

std::string SessionLogReport::DefaultLogFolder() { return GetOutputRootTemplate(); }

SessionLogReport::SessionLogReport() : logFolder(DefaultLogFolder()) {}

void SessionLogReport::LoadSettings(pugi::xml_node report) {
    logFolder = ReadReportSetting(report, "Output\\LogFolder", logFolder);
    ifExists = ReadReportInteger(report, "Output\\IfExists", ifExists);
}

void SessionLogReport::SaveSettings(pugi::xml_node report) const {
    WriteReportText(report, "Output\\LogFolder", logFolder);
    WriteReportCombo(report, "Output\\IfExists", ifExists, ReportIfExistsItems());
}

std::string SessionLogReport::ValidateReport(const std::string& /*reportName*/, clsMacros& /*table*/) { return ""; }

void SessionLogReport::ProcessResults(const XmlDoc& doc, const std::string& reportName, ReportRun& run) {
    MacroWalk walk(run.table.Context(), doc);
    std::size_t logs = 0;
    // Written at every pass of a monitoring session: a log that cannot be written is a lasting
    // problem, said as it begins, changes, every hour and ends, not at every pass.
    const std::string subject = "session log report " + reportName;
    for (pugi::xml_node session : doc->document_element().children("session")) {
        try {
            WriteLog(doc, session, reportName, ReportStep(reportName, logs++), run);
            EndLastingProblem(run.state, subject);
        } catch (const std::exception&) {
            AddLastingException(run.state, session, subject, kSource, CurrentErrorAsSvError(kSource).description());
        }
    }
}

void SessionLogReport::WriteLog(const XmlDoc& doc, pugi::xml_node session, const std::string& reportName,
                                const std::string& step, ReportRun& run) const {
    run.table.Context().Walk().gNodeSession = session;
    clsReport folderTemplate;
    folderTemplate.pathMacro = logFolder;
    const std::string folder = CheckedLogFolder(ExpandReportPath(folderTemplate, run.table));
    const std::string pass = GetAttribute(GetSessionNode(doc), "pass", "");
    std::string earlier;
    if (pass != "1") {
        for (const pugi::xpath_node& found : SelectNodes(doc->document_element(), "//report")) {
            if (reportName == found.node().attribute("name").value()) {
                earlier = found.node().attribute("path").value();
                break;
            }
        }
    }
    const std::string ref = folder + kSessionLogFileName;
    SessionJournal* journal = run.state.Journal();
    if (const SessionJournal::DoneStep* done = journal ? journal->DoneStepOf(step) : nullptr) {
        if (done->path == ref && !done->created && ifExists == kReportIfExistsAppend) return;  // merged into
        GetReportNode(doc, reportName, kSource, done->path, ref);
        return;
    }
    const JournalUnit unit(journal, step);
    // Writers of other programs keep out of the folder from the look at what the folder holds to
    // the end of the write: a merge of theirs in between would be lost, and two programs would
    // choose one unique name.
    CreateFolderPath(folder, false);
    const vx::FolderWriteLock lock(ref);
    std::string target = ref;
    XmlDoc content = doc;
    bool merged = false;
    if (IsExistingFile(ref)) {
        switch (ifExists) {
            case kReportIfExistsException:
                if (pass == "1") AddException(run.state, session, kSource, "Log file already exists: " + ref);
                return;
            case kReportIfExistsAppend:
                content = MergedLog(doc, ref, pass);
                merged = true;
                break;
            case kReportIfExistsUnique:
                target = earlier.empty() ? UniqueFileName(ref) : earlier;
                break;
            default:
                break;
        }
    }
    // With a journal, the write is noted before it begins and right before its rename (an undo
    // leaves a log that another program merged its session into since).
    if (journal) {
        if (const int error = WriteJournaledFile(journal, target, xml::XmlFileBytes(XmlText(content))); error != 0)
            RaiseError(err::kGeneral, kSource,
                       "Session log could not be written: " + target + " (" + std::strerror(error) + ")");
    } else if (!SaveXml(content, target, run.write.xmlRetrySeconds)) {
        RaiseError(err::kGeneral, kSource, "Session log could not be written: " + target);
    }
    // A log merged into holds other sessions too: it is not this session's output (one written
    // new in an earlier pass stays registered).
    if (!merged) GetReportNode(doc, reportName, kSource, target, ref);
}

}  // namespace sv

// The session log and the stored sessions: the results document with its project, written whole
// at the end of every pass.
#include "engine/clsSession.h"
#include "engine/RunContext.h"
#include "engine/SessionIdClaim.h"

#include "sessioncore/DataFolders.h"
#include "sessioncore/ExceptionRecords.h"
#include "sessioncore/LastingProblems.h"
#include "sessioncore/SessionJournal.h"
#include "sessioncore/RunState.h"
#include "sessioncore/SessionResults.h"
#include "foundation/ReplacingFile.h"
#include "foundation/SvError.h"
#include "foundation/UtilFileSystem.h"
#include "foundation/XmlEncoding.h"
#include "foundation/clsXmlSettings.h"
#include "panels/PostProcessing.h"
#include "panels/ProjectDocument.h"
#include "platform/vexilon/codecs/FolderWriteLock.h"

#include <array>
#include <cstring>
#include <vector>

namespace sv {

namespace {

constexpr const char* kLogSource = "DoLogging";
constexpr const char* kLineBreak = "\r\n";

// Elements a reader of the log looks for, each put on a line of its own (with its indent).
struct LogBreak {
    const char* start;
    const char* indent;
};
constexpr std::array<LogBreak, 10> kLogBreaks{{
    {"<folder", ""},
    {"<session", ""},
    {"<file", ""},
    {"<image", "  "},
    {"<Results", "    "},
    {"<Barcode", "      "},
    {"<TestDefinition", ""},
    {"<property", "  "},
    {"<report", ""},
    {"<project", ""},
}};

std::string WithLineBreaks(const std::string& xml) {
    std::string out;
    out.reserve(xml.size() + xml.size() / 8);
    for (std::size_t i = 0; i < xml.size(); ++i) {
        if (xml[i] == '<') {
            for (const LogBreak& b : kLogBreaks) {
                if (xml.compare(i, std::strlen(b.start), b.start) == 0) {
                    out += kLineBreak;
                    out += b.indent;
                    break;
                }
            }
        }
        out += xml[i];
    }
    return out;
}

// The declaration names ISO-8859-1 once (the serialised text already names its encoding) and
// says nothing of standalone.
std::string FixDeclaration(std::string text) {
    const std::size_t end = text.find("?>");
    if (end == std::string::npos) return text;
    if (text.compare(0, 5, "<?xml") == 0 && text.substr(0, end).find("encoding=") == std::string::npos)
        text.insert(end, " encoding='ISO-8859-1' ");
    for (const char* standalone : {" standalone=\"yes\"", " standalone='yes'"}) {
        const std::size_t at = text.find(standalone);
        if (at != std::string::npos && at < text.find("?>")) {
            text.erase(at, std::strlen(standalone));
            break;
        }
    }
    return text;
}

constexpr const char* kStoredSessionFailure = "The session log cannot be written: ";
constexpr const char* kResultsFileFailure = "Results file cannot be written: ";

// Writes the file whole while writers of other programs keep out of its folder (a -r results
// file may stand in a folder that other programs write into). With a journal, the write is
// recorded first, and how it left the file after. A failure raises, its text beginning with
// `failure`.
void WriteWhole(const std::string& path, const std::string& bytes, SessionJournal* journal, const char* failure) {
    CreateFolderPath(GetParentFolderName(path), false);
    const vx::FolderWriteLock lock(path);
    if (journal) journal->BeforeWrite(path);
    if (const int error = ReplaceFileContent(path, bytes); error != 0)
        RaiseError(err::kGeneral, kLogSource, failure + path + " (" + std::strerror(error) + ")");
    if (journal) journal->AfterWrite(path);
}

// The -r results file of the command line; "" when none.
std::string ResultsFile(RunContext& run) {
    const auto& hook = run.gSessionHooks().resultFileOption;
    return hook ? hook() : std::string();
}

// The files the session log is written to: its stored session, and the -r results file.
std::vector<std::string> LogFiles(RunContext& run, const std::string& stored) {
    std::vector<std::string> files{stored};
    if (std::string resultsFile = ResultsFile(run); !resultsFile.empty()) files.push_back(std::move(resultsFile));
    return files;
}

}  // namespace

std::string SessionLogText(const XmlDoc& doc) { return FixDeclaration(WithLineBreaks(XmlText(doc))); }

void clsSession::DoLogging(const XmlDoc& doc, std::int32_t phase) { WriteLog(doc, phase, nullptr); }

void clsSession::StoreResults(const XmlDoc& doc, std::int32_t phase) { WriteLog(doc, phase, run_.Journal()); }

bool clsSession::Logs(std::int32_t phase) const {
    return phase == EExecPhase::eepAll || (phase & EExecPhase::eepLogging) != 0 || run_.gScriptTestMode();
}

std::string clsSession::LogBytes(const XmlDoc& doc) {
    for (const pugi::xpath_node& old : doc->select_nodes("//project")) old.node().parent().remove_child(old.node());
    pugi::xml_node session = GetSessionNode(doc);
    if (const XmlDoc& project = run_.Settings().doc) {
        std::string bytes = EncodeProjectText(project);
        bytes.push_back('\0');
        SetBinBase64Value(session.append_child("project"), bytes);
    }
    return xml::XmlFileBytes(SessionLogText(doc));
}

void clsSession::WriteLog(const XmlDoc& doc, std::int32_t phase, SessionJournal* journal) {
    if (!doc || !Logs(phase)) return;
    // The -r results file is a copy of what is stored: one that cannot be written is said (in the
    // stored session too), and the pass, its documents and its stored session go on as they
    // would without it. A monitoring run writes it at every pass: its failure is a lasting problem.
    if (const std::string copy = ResultsFile(run_); !copy.empty()) {
        const std::string subject = "results file " + copy;
        const std::string bytes = LogBytes(doc);
        try {
            try {
                WriteWhole(copy, bytes, journal, kResultsFileFailure);
            } catch (...) {
                // Written as a pass without its journal writes it (its old content not kept): a
                // copy that fails says the same at every pass.
                if (!journal) throw;
                WriteWhole(copy, bytes, nullptr, kResultsFileFailure);
            }
            EndLastingProblem(run_, subject);
        } catch (...) {
            // The line names the file, whatever step of its write failed (its folder, its turn).
            std::string text = CurrentErrorAsSvError(kLogSource).description();
            if (!text.starts_with(kResultsFileFailure)) text = kResultsFileFailure + copy + ": " + text;
            AddLastingException(run_, GetSessionNode(doc), subject, kLogSource, text);
        }
    }
    WriteWhole(SessionLogFile(doc), LogBytes(doc), journal, kStoredSessionFailure);
}

void clsSession::NotePlan(const XmlDoc& doc, std::int32_t phase, const DocumentsPlan& plan) {
    SessionJournal* journal = run_.Journal();
    const std::int32_t writingSteps = EExecPhase::eepProcDocs | EExecPhase::eepProcReports | EExecPhase::eepPostProc;
    if (!journal || !doc || (phase != EExecPhase::eepAll && (phase & writingSteps) == 0)) return;
    const pugi::xml_node session = GetSessionNode(doc);
    const std::string pass = session.attribute("pass").value();
    bool files = false;
    for (const pugi::xpath_node& file : session.select_nodes(".//file"))
        files = files || pass == file.node().attribute("pass").value();
    if (!files) return;
    SessionJournal::Plan next;
    next.sessionId = run_.gSessionId();
    next.phase = phase;
    next.text = DocumentsPlanText(plan);
    // The results as the store would write them now (a repair takes the project from them); the
    // steps still see the document as it was (a project element only when an earlier pass's log
    // left one).
    const bool hadProject = !doc->select_nodes("//project").empty();
    next.results = LogBytes(doc);
    if (!hadProject) {
        for (const pugi::xpath_node& added : doc->select_nodes("//project")) added.node().parent().remove_child(added.node());
    }
    if (Logs(phase)) next.resultFiles = LogFiles(run_, SessionLogFile(doc));
    journal->SetPlan(std::move(next));
}

std::string clsSession::SessionLogFile(const XmlDoc& doc) const {
    pugi::xml_node session = GetSessionNode(doc);
    return GetSessionsFolder() +
           StoredSessionFileName(GetAttribute(session, "sessionId", ""), GetAttribute(session, "computer", ""));
}

void clsSession::DoLoggingToFolder(const XmlDoc& doc, const std::string& sLogPath, bool bErr) {
    try {
        if (!CreateFolderPath(sLogPath, false)) return;
    } catch (...) {
        return;
    }
    const std::string path = AddBackslash(sLogPath) + "$Session.svr.xml";
    bool saved = false;
    try {
        saved = SaveXml(doc, path);
    } catch (...) {
        saved = false;
    }
    if (!saved && bErr) RaiseError(err::kGeneral, kAppErrorSource, "Permission denied to write Results File: " + path);
}

}  // namespace sv

#include "engine/SessionResume.h"

#include "engine/RunContext.h"
#include "engine/clsSession.h"
#include "foundation/UtilStrings.h"
#include "foundation/clsXmlSettings.h"
#include "panels/ProjectDocument.h"
#include "processing/MacroCatalogue.h"
#include "sessioncore/ExceptionRecords.h"
#include "sessioncore/SessionResults.h"

#include <sstream>
#include <string_view>

namespace sv {

namespace {

std::string Count(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The input files of the pass that post-processing moved and deleted.
void CountPostProcessed(const XmlDoc& doc, std::size_t& moved, std::size_t& deleted) {
    const pugi::xml_node session = GetSessionNode(doc);
    const std::string pass = session.attribute("pass").value();
    for (const pugi::xpath_node& file : session.select_nodes(".//file")) {
        if (pass != file.node().attribute("pass").value()) continue;
        for (const pugi::xml_node proc : file.node().children("Proc")) {
            const std::string type = proc.attribute("type").value();
            if (type == "Move") ++moved;
            if (type == "Delete") ++deleted;
        }
    }
}

}  // namespace

std::vector<std::string> ErrorLinesOfThePass(const XmlDoc& doc) {
    const pugi::xml_node session = GetSessionNode(doc);
    const std::string pass = session.attribute("pass").value();
    std::vector<std::string> lines;
    for (const pugi::xpath_node& file : session.select_nodes(".//file")) {
        if (pass != file.node().attribute("pass").value()) continue;
        for (const pugi::xpath_node& found : file.node().select_nodes("descendant-or-self::*/Exception"))
            lines.push_back(ExceptionLine(found.node().parent(), found.node().text().get()));
    }
    return lines;
}

std::string FinishFromPlan(std::unique_ptr<SessionJournal>& journal, std::vector<std::string>& said,
                           const StopHook& stop) {
    const JournalContents found = journal->Found();
    const XmlDoc doc = OpenXml(journal->KeptResultsPath(), false, 0.0);
    if (!doc || !GetSessionNode(doc)) return "the results kept with its plan cannot be read";
    clsXmlSettings settings;
    settings.doc = StoredProject(GetSessionNode(doc).child("project"));
    if (!settings.doc) return "its project is not kept with its plan";

    RunContext run(settings);
    BuildMacroTable(run.gMacros());
    run.LoadProject();
    run.gRunControl().SetStopEnabled(true);  // a run, active until the pass is finished
    run.gSessionId() = found.planSessionId;
    run.SessionDoc() = doc;
    const std::string resultsFile = found.resultFiles.size() > 1 ? found.resultFiles[1] : std::string();
    run.gSessionHooks().resultFileOption = [resultsFile] { return resultsFile; };

    const std::string name = journal->Name();
    const std::vector<std::string> unfinished = journal->SettleBegunWrites();
    const std::size_t writtenBefore = journal->DoneSteps("document ");
    const std::vector<std::string> recorded = ErrorLinesOfThePass(doc);
    run.gJournal() = std::move(journal);
    run.gSession().FinishPass(found.planPhase, found.planText, stop);
    journal = std::move(run.gJournal());
    if (journal->Left()) {
        said.push_back("Session " + name + " ended part-way through its last pass; finishing it from its plan was "
                       "stopped, and the next start goes on with it");
        return {};
    }

    std::size_t documents = 0, moved = 0, deleted = 0;
    const pugi::xml_node session = GetSessionNode(doc);
    for (const pugi::xml_node document : session.children("document"))
        documents += std::string_view(document.attribute("pass").value()) == session.attribute("pass").value() ? 1 : 0;
    const std::size_t written = documents > writtenBefore ? documents - writtenBefore : 0;
    CountPostProcessed(doc, moved, deleted);
    if (run.gFatalError().empty()) {
        said.push_back("Session " + name + " ended part-way through its last pass: the pass is finished from its plan (" +
                       Count(written, "document written now", "documents written now") + ", " +
                       Count(moved, "input file moved", "input files moved") + ", " +
                       Count(deleted, "input file deleted", "input files deleted") + ")");
    } else {
        said.push_back("Session " + name + " ended part-way through its last pass, which could not be finished from its "
                       "plan: " + run.gFatalError());
    }
    for (const std::string& line : unfinished) said.push_back("Session " + name + ": " + line);
    for (const std::string& line : recorded) said.push_back("Session " + name + ": " + line);
    // What the pass's steps recorded while they were finished. A line of the killed session as a
    // whole ends with " in session", which the session that says it adds again.
    constexpr std::string_view kOfTheSession = " in session";
    std::istringstream lines(run.gCmdErrors());
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.ends_with(kOfTheSession)) line.resize(line.size() - kOfTheSession.size());
        if (!line.empty()) said.push_back("Session " + name + ": " + line);
    }
    return {};
}

}  // namespace sv

#include "engine/SessionRepair.h"

#include "engine/SessionIdClaim.h"
#include "engine/SessionResume.h"
#include "engine/clsSession.h"
#include "foundation/ReplacingFile.h"
#include "foundation/SvError.h"
#include "foundation/XmlEncoding.h"
#include "sessioncore/SessionResults.h"
#include "panels/PostProcessing.h"
#include "sessioncore/SessionJournal.h"
#include "foundation/UtilFileSystem.h"
#include "foundation/UtilStrings.h"
#include "platform/vexilon/codecs/FolderWriteLock.h"

#include <filesystem>
#include <map>
#include <memory>
#include <set>

namespace sv {

namespace {

std::string Plural(int count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

std::string LeftAsTheyAre(const UndoOutcome& outcome) {
    std::string text;
    if (outcome.takenOut > 0) {
        text += ", " + Plural(outcome.takenOut, "file", "files") + " that another program wrote since with the pass's "
                "pages taken out";
    }
    if (outcome.left == 0) return text;
    return text + ", " + Plural(outcome.left, "file", "files") + " left as " + (outcome.left == 1 ? "it is" : "they are") +
           " because another program wrote " + (outcome.left == 1 ? "it" : "them") + " since";
}

namespace {

void RollBack(SessionJournal& journal, std::vector<std::string>& said, const std::string& why = {}) {
    const UndoOutcome outcome = journal.RollBack();
    const std::string when = why.empty() ? " ended before its documents were begun: " : " ended part-way and " + why + ": ";
    // An undo that left every file it found (another program wrote them since) undid nothing.
    const bool nothingUndone =
        outcome.restored == 0 && outcome.removed == 0 && outcome.takenOut == 0 && outcome.left > 0;
    said.push_back("Session " + journal.Name() + when +
                   (nothingUndone ? "nothing its last pass wrote is undone (" + LeftAsTheyAre(outcome).substr(2)
                                  : "what its last pass wrote is undone (" +
                                        Plural(outcome.restored, "file restored", "files restored") + ", " +
                                        Plural(outcome.removed, "file removed", "files removed") +
                                        LeftAsTheyAre(outcome)) +
                   "); its input files are processed again");
    for (const std::string& failure : outcome.failures) said.push_back("Session " + journal.Name() + ": " + failure);
}

// The session's stored results were written at the commit, before any input was moved or
// deleted: what post-processing did (before the end and in the repair) is recorded in them as
// the pass records it. `moves` holds the target of each input moved.
void RecordPostProcessingInStoredResults(const std::string& stored, const JournalContents& found,
                                         const std::set<std::string>& finished,
                                         const std::map<std::string, std::string>& moves,
                                         std::vector<std::string>& failures) {
    const XmlDoc doc = OpenXml(stored, false, 0);
    const pugi::xml_node session = GetSessionNode(doc);
    if (!session) return;
    const std::string pass = session.attribute("pass").value();
    std::map<std::string, pugi::xml_node> files;
    for (const pugi::xpath_node& node : session.select_nodes(".//file")) {
        if (pass == node.node().attribute("pass").value()) files.emplace(node.node().attribute("path").value(), node.node());
    }
    bool changed = false;
    for (const JournalInput& input : found.inputs) {
        const auto file = files.find(input.path);
        if (file == files.end() || finished.count(input.path) == 0) continue;
        const auto target = moves.find(input.path);
        if (input.action == JournalInput::Action::Move && target == moves.end()) continue;  // not known where
        RecordPostProcessing(file->second, input, input.action == JournalInput::Action::Move ? target->second : "");
        changed = true;
    }
    if (changed && ReplaceFileContent(stored, xml::XmlFileBytes(SessionLogText(doc))) != 0)
        failures.push_back("The stored session " + stored + " could not be written: what its post-processing did "
                           "is not recorded in it");
}

// Finishes the post-processing of a committed pass (`found`); `what` begins the sentence that
// sums it up.
void RollForward(SessionJournal& journal, const JournalContents& found, const std::string& storedFile,
                 const std::string& what, std::vector<std::string>& said) {
    int moved = 0, deleted = 0;
    std::vector<std::string> failures;
    std::set<std::string> finished = found.done;
    std::map<std::string, std::string> moves = found.moving;
    for (const JournalInput& input : found.inputs) {
        if (found.done.count(input.path) != 0) continue;
        const auto started = found.moving.find(input.path);
        try {
            std::string target;
            const FinishedInput result = FinishInputPostProcessing(
                input, found.sessionId, started == found.moving.end() ? std::string() : started->second, journal,
                &target);
            if (result == FinishedInput::Moved) ++moved;
            if (result == FinishedInput::Deleted) ++deleted;
            if (!target.empty()) moves[input.path] = target;
            finished.insert(input.path);
        } catch (const std::exception&) {
            failures.push_back("Session " + journal.Name() + ": " + CurrentErrorAsSvError().description());
        }
    }
    RecordPostProcessingInStoredResults(storedFile, found, finished, moves, failures);
    std::vector<std::string> recorded;
    if (const XmlDoc stored = OpenXml(storedFile, false, 0)) recorded = ErrorLinesOfThePass(stored);
    // What writes the end cut short left beside the pass's files (a report being written).
    for (const std::string& failure : RemoveTempsOfCutWrites(journal.Writes()))
        failures.push_back("Session " + journal.Name() + ": " + failure);
    journal.EndPass();
    said.push_back("Session " + journal.Name() + what + " (" + Plural(moved, "input file moved", "input files moved") +
                   ", " + Plural(deleted, "input file deleted", "input files deleted") + ")");
    for (const std::string& line : recorded) said.push_back("Session " + journal.Name() + ": " + line);
    said.insert(said.end(), failures.begin(), failures.end());
}

}  // namespace

std::vector<std::string> RepairInterruptedSessions(const std::string& journalFolder, const std::string& sessionsFolder,
                                                   const JournalStepHook& hook, const StopHook& stop) {
    std::vector<std::string> said;
    std::error_code error;
    std::vector<std::filesystem::path> journals;
    for (const auto& entry : std::filesystem::directory_iterator(journalFolder, error)) journals.push_back(entry.path());
    for (const std::filesystem::path& path : journals) {
        if (stop.StopRequested()) break;
        const std::string name = path.filename().string();
        const bool passing = name.rfind(".svj.", 0) == 0;  // a journal being made when its program died
        if (!passing && path.extension() != ".svj") continue;
        std::unique_ptr<SessionJournal> journal = SessionJournal::TakeStale(path.string());
        if (!journal || passing) continue;  // held by a running program; or gone with the passing one
        journal->SetStepHook(hook);
        const std::string stored = sessionsFolder + journal->Name() + ".svr.xml";
        if (journal->Committed()) {
            RollForward(*journal, journal->Found(), stored,
                        " ended while its input files were post-processed: its documents are complete and its "
                        "post-processing is finished",
                        said);
        } else if (journal->Planned()) {
            // A pass is finished from its plan; one whose plan cannot be used is undone.
            const std::string why = FinishFromPlan(journal, said, stop);
            if (!why.empty()) RollBack(*journal, said, why);
        } else if (journal->HasWrites()) {
            RollBack(*journal, said);
        }
        ReleaseUnusedClaim(sessionsFolder + journal->Name() + ".svr.xml");
    }
    RemoveStaleClaims(sessionsFolder, journalFolder);
    return said;
}

}  // namespace sv

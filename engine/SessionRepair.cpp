#include "engine/SessionRepair.h"

#include "engine/SessionIdClaim.h"
#include "foundation/SvError.h"
#include "panels/PostProcessing.h"
#include "sessioncore/SessionJournal.h"

#include <filesystem>
#include <memory>

namespace sv {

namespace {

std::string Plural(int count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

void RollBack(SessionJournal& journal, std::vector<std::string>& said) {
    const UndoOutcome outcome = journal.RollBack();
    said.push_back("Session " + journal.Name() +
                   " ended before its documents were complete: what its last pass wrote is undone (" +
                   Plural(outcome.restored, "file restored", "files restored") + ", " +
                   Plural(outcome.removed, "file removed", "files removed") +
                   "); its input files are processed again");
    for (const std::string& failure : outcome.failures) said.push_back("Session " + journal.Name() + ": " + failure);
}

void RollForward(SessionJournal& journal, std::vector<std::string>& said) {
    const JournalContents found = journal.Found();
    int moved = 0, deleted = 0;
    std::vector<std::string> failures;
    for (const JournalInput& input : found.inputs) {
        if (found.done.count(input.path) != 0) continue;
        const auto started = found.moving.find(input.path);
        try {
            const FinishedInput result = FinishInputPostProcessing(
                input, found.sessionId, started == found.moving.end() ? std::string() : started->second, journal);
            if (result == FinishedInput::Moved) ++moved;
            if (result == FinishedInput::Deleted) ++deleted;
        } catch (const std::exception&) {
            failures.push_back("Session " + journal.Name() + ": " + CurrentErrorAsSvError().description());
        }
    }
    journal.EndPass();
    said.push_back("Session " + journal.Name() +
                   " ended while its input files were post-processed: its documents are complete and its "
                   "post-processing is finished (" +
                   Plural(moved, "input file moved", "input files moved") + ", " +
                   Plural(deleted, "input file deleted", "input files deleted") + ")");
    said.insert(said.end(), failures.begin(), failures.end());
}

}  // namespace

std::vector<std::string> RepairInterruptedSessions(const std::string& journalFolder, const std::string& sessionsFolder) {
    std::vector<std::string> said;
    std::error_code error;
    std::vector<std::filesystem::path> journals;
    for (const auto& entry : std::filesystem::directory_iterator(journalFolder, error)) journals.push_back(entry.path());
    for (const std::filesystem::path& path : journals) {
        const std::string name = path.filename().string();
        const bool passing = name.rfind(".svj.", 0) == 0;  // a journal being made when its program died
        if (!passing && path.extension() != ".svj") continue;
        std::unique_ptr<SessionJournal> journal = SessionJournal::TakeStale(path.string());
        if (!journal || passing) continue;  // held by a running program; or gone with the passing one
        if (journal->Committed()) RollForward(*journal, said);
        else if (journal->HasWrites()) RollBack(*journal, said);
        ReleaseUnusedClaim(sessionsFolder + journal->Name() + ".svr.xml");
    }
    RemoveStaleClaims(sessionsFolder, journalFolder);
    return said;
}

}  // namespace sv

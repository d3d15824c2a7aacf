// A session's journal: the file "<name>.svj" in the data folder's Journal/ folder, which the
// session holds (an exclusive lock the kernel lets go of when the process ends, however it
// ends) from its start to its end, and into which each pass writes, synced, before each step:
//   - before the first write of its writing steps (documents, reports, post-processing, its
//     results), the pass's plan: what its documents phase is to write, the steps it runs, the
//     files its results go to, with the results as they then stand kept beside the journal;
//   - before an output, exception or report file is created, grown or replaced: the step of the
//     plan it carries out and how to undo it; after the write, how it left the file;
//   - the commit, once every document and report of the pass is written and the results are
//     stored, with the input files still to post-process;
//   - each input as its move starts and as it is moved or deleted.
// The pass's end empties it. A start that finds a journal no running program holds repairs
// what it says (SessionRepair): a pass with its plan is finished from it (the steps whose writes
// took effect are not made again), a committed pass's post-processing is finished, a pass that
// wrote before its plan (input exception copies) is undone. A journal is also the mark that its
// session is running, for its claimed id (SessionIdClaim).
//
// Threads: the thread that runs the session.
#pragma once

#include "sessioncore/JournalFormat.h"
#include "sessioncore/JournalUndo.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace sv {

// Called after each record is on the disk, with the record's kind ("plan", "created", "grown",
// "replaced", "copied", "written", "unwritten", "failed", "effect", "undone", "commit", "moving",
// "done") and before the commit once the results are stored ("stored"). Tests end the process here to stand for a kill.
using JournalStepHook = std::function<void(std::string_view step)>;

// Raised by a writing step of a journaled pass that a stop ends part-way: what it wrote is in the
// journal, and the rest is left to the start that finishes the pass (SessionJournal::Leave).
class PassStopped : public std::runtime_error {
public:
    PassStopped() : std::runtime_error("The pass was stopped while it wrote") {}
};

class SessionJournal {
public:
    // The folder of the journals: GetAppDataFolder() + "Journal/".
    static std::string Folder();

    // Makes and holds the journal `name` + ".svj" in `folder` (created when missing): null when a
    // journal of that name exists (another session's). Raises when the folder cannot take it.
    static std::unique_ptr<SessionJournal> Create(const std::string& folder, const std::string& name);
    // Holds a journal that no running program holds, with what it says: null when a program
    // holds it or it is gone.
    static std::unique_ptr<SessionJournal> TakeStale(const std::string& path);
    // True when the journal at the path is held by a running program (this one included).
    static bool IsHeld(const std::string& path);

    ~SessionJournal();  // removes the journal (unless left) and lets go of it
    SessionJournal(const SessionJournal&) = delete;
    SessionJournal& operator=(const SessionJournal&) = delete;

    const std::string& Path() const { return path_; }
    // The name: the stored session's file name without ".svr.xml".
    const std::string& Name() const { return name_; }
    // What the journal held when taken (TakeStale); empty for a new one.
    const JournalContents& Found() const { return found_; }

    void SetStepHook(JournalStepHook hook) { hook_ = std::move(hook); }
    // Stores the pass's results (the session log); run by Commit before the commit is written.
    void SetStoreResults(std::function<void()> store) { store_ = std::move(store); }

    // The plan of the pass (see JournalContents): recorded, with `results` kept beside the
    // journal, right before the next write the journal is told of; never when the pass writes
    // nothing. Replaces a plan not recorded yet.
    struct Plan {
        std::string sessionId;
        std::int32_t phase = 0;
        std::string text;                      // what the documents phase is to write
        std::string results;                   // the bytes of the results as they stand
        std::vector<std::string> resultFiles;  // the files the results go to
    };
    void SetPlan(Plan plan) { pendingPlan_ = std::move(plan); }
    // The pass's plan is recorded (for a journal taken stale: it was).
    bool Planned() const { return planned_; }
    // Where the plan's results are kept: the journal's path + ".results".
    std::string KeptResultsPath() const { return path_ + ".results"; }

    // The step of the plan that the writes from now on carry out ("" for none).
    void SetUnit(std::string unit) { unit_ = std::move(unit); }

    // Before the file is written whole or created: "created", or, for an existing file, its old
    // content is kept under a second name first ("replaced"; a copy's length and digest are
    // recorded too). Raises when that fails (the file is then not to be written).
    // With afterFollows the writer calls AfterWrite right before its last step (see there).
    void BeforeWrite(const std::string& path, bool afterFollows = false);
    // Before pages are written after the old end of the existing file and linked in by the
    // bytes at linkOffset ("grown").
    void BeforeGrow(const std::string& path, std::uint64_t oldLength, std::uint64_t linkOffset, std::size_t linkSize,
                    bool afterFollows = false);

    // How the write that BeforeWrite or BeforeGrow announced leaves the file ("written"), while
    // the writer still keeps other programs from it: the identity of `finalFile`, the file that
    // is `path` once the write is done ("" for path itself), recorded right before the write's
    // last step, and the pages the file held before the write (-1: not known). An undo leaves the
    // file alone once another program has written it since; with afterFollows, also when the pass
    // ended before this record.
    void AfterWrite(const std::string& path, const std::string& finalFile = {}, std::int64_t pagesBefore = -1);
    // The write of the path that AfterWrite told of failed in its last step after all (a rename
    // or a link refused, a sync that failed): the file is as before it ("unwritten"). The undo of
    // a later write of the file then knows the file as this one found it, not as another
    // program's.
    void LastStepFailed(const std::string& path);

    // A repair that finishes the pass found (TakeStale) from its plan: decides which writes of the
    // plan's steps that the pass began took effect, records that, and clears away what those
    // that did not left (their temporary files, backups and pages not linked in), so that their
    // steps are made again. A sentence for each file that could not be cleared.
    std::vector<std::string> SettleBegunWrites();
    // After SettleBegunWrites: the write of the step that took effect before the repair, or null.
    struct DoneStep {
        std::string path;
        std::int64_t pagesBefore = -1;
        bool created = false;  // the write made the file
    };
    const DoneStep* DoneStepOf(const std::string& unit) const;
    // SettleBegunWrites ran: the journal's pass is being finished by a repair.
    bool Finishing() const { return finishing_; }
    // After SettleBegunWrites: how many steps whose name begins with the prefix took effect.
    std::size_t DoneSteps(std::string_view prefix) const;
    // A step of the plan that failed (its write, when it began one, left the file as it was): the
    // page its failure is recorded on, and why. Such a step is not made again by a repair.
    struct FailedStep {
        std::string page;
        std::string why;
    };
    void StepFailed(const std::string& unit, const std::string& page, const std::string& why);
    // After SettleBegunWrites: the failure of the step before the repair, or null.
    const FailedStep* FailedStepOf(const std::string& unit) const;

    // Takes back writes of the pass (by their index in Writes()) whose pages are not to stay in
    // its files: the undo is recorded (synced) first, so that a repair finishes it, then carried
    // out as RollBack undoes a pass's writes; the writes taken back of a file must be its last
    // ones. No later undo, repair or commit counts them, and their steps are no longer done
    // (DoneStepOf). Raises when the record fails (nothing is then undone).
    UndoOutcome TakeBack(const std::vector<std::size_t>& writes);

    // The pass has written something / has been committed.
    bool HasWrites() const { return !writes_.empty(); }
    const std::vector<JournalWrite>& Writes() const { return writes_; }
    bool Committed() const { return committed_; }

    // The commit: stores the results (unless resultsStored), then records the commit with the
    // inputs to post-process. Raises when either fails (the pass is then not committed).
    void Commit(const std::string& sessionId, const std::vector<JournalInput>& inputs, bool resultsStored = false);
    // Before an input's move (its target) and after it is moved or deleted.
    void BeforeMove(const std::string& input, const std::string& target);
    void Done(const std::string& input);

    // The end of a committed pass, or of a pass that wrote nothing: the backups go, the journal
    // is emptied.
    void EndPass();
    // Undoes the writes of a pass that is not committed and empties the journal.
    UndoOutcome RollBack();

    // A stop ended the pass's writing steps part-way: its plan is recorded (when the pass had one
    // not recorded yet) and the journal is left as it stands, as a killed program's would be, so
    // that the next start finishes the pass from it (SessionRepair.h) once this one lets go of it
    // (its end leaves the file). False, and the pass ended as one that wrote nothing, when it had
    // neither a plan nor a write. No further record is to be made.
    bool Leave();
    bool Left() const { return left_; }

private:
    SessionJournal(int fd, std::string path, std::string name);
    void Append(const std::string& lines, std::string_view step);
    void RecordPlan();
    void Record(JournalWrite write, std::string_view step);
    void Empty();
    // The writes not taken back.
    std::vector<JournalWrite> LiveWrites() const;

    int fd_ = -1;
    std::string path_;
    std::string name_;
    std::string backupMark_;  // the name, the process and a random number: BackupName's journal name
    JournalContents found_;
    std::vector<JournalWrite> writes_;
    bool committed_ = false;
    std::optional<Plan> pendingPlan_;
    bool planned_ = false;
    std::string unit_;
    std::map<std::string, DoneStep> doneSteps_;  // after SettleBegunWrites
    std::map<std::string, FailedStep> failedSteps_;
    bool finishing_ = false;
    bool left_ = false;
    JournalStepHook hook_;
    std::function<void()> store_;
};

// The step of the plan that the writes within its scope carry out (SessionJournal::SetUnit); with
// a null journal, nothing.
class JournalUnit {
public:
    JournalUnit(SessionJournal* journal, std::string unit) : journal_(journal) {
        if (journal_) journal_->SetUnit(std::move(unit));
    }
    ~JournalUnit() {
        if (journal_) journal_->SetUnit({});
    }
    JournalUnit(const JournalUnit&) = delete;
    JournalUnit& operator=(const JournalUnit&) = delete;

private:
    SessionJournal* journal_;
};

}  // namespace sv

// A session's journal: the file "<name>.svj" in the data folder's Journal/ folder, which the
// session holds (an exclusive lock the kernel lets go of when the process ends, however it
// ends) from its start to its end, and into which each pass writes, synced, before each step:
//   - before an output, exception or report file is created, grown or replaced: how to undo it;
//     after a document is written, how the write left it;
//   - once every document is written, the results as they then are and the inputs to
//     post-process (a repair finishes such a pass where undoing it would leave pages twice);
//   - the commit, once every document and report of the pass is written and the results are
//     stored, with the input files still to post-process;
//   - each input as its move starts and as it is moved or deleted.
// The pass's end empties it. A start that finds a journal no running program holds repairs
// what it says (SessionRepair): a pass without its commit is undone, a committed pass's
// post-processing is finished. A journal is also the mark that its session is running, for its
// claimed id (SessionIdClaim).
//
// Threads: the thread that runs the session.
#pragma once

#include "sessioncore/JournalFormat.h"
#include "sessioncore/JournalUndo.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sv {

// Called after each record is on the disk, with the record's kind ("created", "grown",
// "replaced", "copied", "written", "commit", "moving", "done") and before the commit once the results are stored
// ("stored"), and "documents" once every document is written. Tests end the process here to stand
// for a kill.
using JournalStepHook = std::function<void(std::string_view step)>;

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

    ~SessionJournal();  // removes the journal and lets go of it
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

    // Before the file is written whole or created: "created", or, for an existing file, its old
    // content is kept under a second name first ("replaced"; where it is kept as a copy, the
    // copy's length and digest are recorded too). Raises when that fails (the file is then not to
    // be written).
    // With afterFollows the writer calls AfterWrite once the write is done (see there).
    void BeforeWrite(const std::string& path, bool afterFollows = false);
    // Before pages are written after the old end of the existing file and linked in by the
    // bytes at linkOffset ("grown").
    void BeforeGrow(const std::string& path, std::uint64_t oldLength, std::uint64_t linkOffset, std::size_t linkSize,
                    bool afterFollows = false);

    // How the write that BeforeWrite or BeforeGrow announced leaves the file ("written"), while
    // the writer still keeps other programs from it: the identity of `finalFile`, the file that
    // is `path` once the write is done ("" for path itself), recorded right before the write's
    // last step. An undo leaves the file alone once another program has written it since; with
    // afterFollows, also when the pass ended before this record.
    void AfterWrite(const std::string& path, const std::string& finalFile = {});

    // The documents phase has written every document of the pass: the results as they are then
    // (`results`, the bytes of the stored session) are kept beside the journal, and recorded
    // with the files they go to and the inputs the pass is to post-process, so that a repair
    // can finish the pass where undoing it would leave pages twice ("documents"). Raises when
    // that fails.
    void DocumentsWritten(const std::string& sessionId, const std::vector<JournalInput>& planned,
                          std::string_view results, const std::vector<std::string>& resultFiles);
    // Where DocumentsWritten keeps the results: the journal's path + ".results".
    std::string KeptResultsPath() const { return path_ + ".results"; }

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

private:
    SessionJournal(int fd, std::string path, std::string name);
    void Append(const std::string& lines, std::string_view step);
    void Record(JournalWrite write, std::string_view step);
    void Empty();

    int fd_ = -1;
    std::string path_;
    std::string name_;
    std::string backupMark_;  // the name, the process and a random number: BackupName's journal name
    JournalContents found_;
    std::vector<JournalWrite> writes_;
    bool committed_ = false;
    JournalStepHook hook_;
    std::function<void()> store_;
};

}  // namespace sv

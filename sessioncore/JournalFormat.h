// The records of a session's journal: the plan of a pass, what it wrote (which step of the plan
// each write carries out, how to undo it, how it left the file), the commit with the input files
// still to post-process, and the progress of that post-processing. A journal is a
// text file of one record a line, each line its own checksum first, so a line cut short or
// damaged (a write that a power cut interrupted) ends what is read, and a commit counts only
// when its line and every line before it are whole. Plain values; no state of their own.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sv {

// A file the pass is about to write, and what undoes it.
struct JournalWrite {
    enum class Kind {
        Created,   // the file did not exist: undone by removing it
        Grown,     // written after its old end in place: cut back to oldLength, linkBytes laid back at linkOffset
        Replaced,  // replaced whole: the old file was kept as `backup` (a second name of it, or a copy)
    };
    Kind kind = Kind::Created;
    std::string path;
    std::uint64_t oldLength = 0;
    std::uint64_t linkOffset = 0;
    std::string linkBytes;
    std::string backup;
    // The file as the write left it (FileIdentity, JournalUndo.h); "" when the pass ended before
    // that was recorded. afterFollows: the writer records it (it keeps other programs from the
    // file until then), so a write without it ended before it was complete.
    std::string after;
    bool afterFollows = false;
    // The step of the pass's plan that the write carries out ("" for a write outside the plan): a
    // repair that finishes the pass does not make again a step whose write took effect.
    std::string unit;
    // The pages the file held before the write (recorded with `after`); -1 when not known.
    std::int64_t pagesBefore = -1;
    // Replaced, where the backup is a copy (a file system without second names): the old
    // content's length and MD5 digest, "<length>:<digest>" (ContentSum, JournalUndo.h).
    std::string oldContent;
    // Taken back by the pass itself (SessionJournal::TakeBack): its undo was recorded before it
    // began, so a repair finishes it; no undo, repair or commit counts the write any more.
    bool undone = false;
};

// The step of the plan that places the copy of an input the pass moves ("input <path>"), and the
// input of such a step (none for another step).
std::string InputCopyStep(const std::string& input);
std::optional<std::string> InputOfCopyStep(const std::string& unit);

// The step of the plan that writes a report's `output`-th file ("report <name> <output>"), and
// whether a step is one of those.
std::string ReportStep(const std::string& report, std::size_t output);
bool IsReportStep(const std::string& unit);

// An input file the committed pass still has to move or delete.
struct JournalInput {
    enum class Action { Delete, Move };
    Action action = Action::Delete;
    std::string path;
    std::string folder;  // Move: the folder it goes to
    std::string modif;   // the last write of the file the pass read ("" when not known)
    // Move: where its copy was placed before the commit ("" when the move is still to be made);
    // recorded as the target its move was started to.
    std::string target;
};

// What a journal holds, as far as its lines are whole.
struct JournalContents {
    std::vector<JournalWrite> writes;  // in the order they were made
    bool committed = false;
    std::string sessionId;             // of the commit
    std::vector<JournalInput> inputs;  // of the commit
    std::map<std::string, std::string> moving;  // input -> the target its move was started to
    std::set<std::string> done;                 // inputs moved or deleted
    std::size_t wholeLength = 0;                // the bytes of the whole lines read
    // The plan of the pass, recorded before the first write of its writing steps (documents,
    // reports, post-processing, its results), so that a repair finishes the pass from it: the
    // session, the steps the pass runs (its phase), what its documents phase is to write (its
    // own text), and the files its results go to. The results as they stood then are kept
    // beside the journal.
    bool planned = false;
    std::string planSessionId;
    std::int32_t planPhase = 0;
    std::string planText;
    std::vector<std::string> resultFiles;
    // What a repair found of the writes of the plan's steps that the pass had begun, by their
    // index in `writes`: true for one that took effect.
    std::map<std::size_t, bool> effects;
    // The plan's steps that failed, with the page the failure is recorded on and why.
    std::map<std::string, std::pair<std::string, std::string>> failedSteps;
};

// The line of a record (fields joined by blanks, each encoded, the checksum first, "\n" last).
std::string JournalLine(const std::vector<std::string>& fields);

std::string JournalWriteLine(const JournalWrite& write);
// The inputs and the commit, then the targets of the moves whose copies are placed, in one piece
// (written at once, so a commit never stands alone).
std::string JournalCommitLines(const std::string& sessionId, const std::vector<JournalInput>& inputs);
// The file as a write of the pass left it (the last write of that path before the line), with the
// pages it held before that write (-1: not known).
std::string JournalWrittenLine(const std::string& path, const std::string& identity, std::int64_t pagesBefore = -1);
// The old content of the file the last write of that path replaces, kept as a copy.
std::string JournalCopiedLine(const std::string& path, const std::string& oldContent);
// The plan: the files of the results, then the record itself, in one piece.
std::string JournalPlanLines(const std::string& sessionId, std::int32_t phase, const std::string& planText,
                             const std::vector<std::string>& resultFiles);
// Whether the write of that index took effect, as a repair found it.
std::string JournalEffectLine(std::size_t write, bool tookEffect);
// The write of that index is taken back by the pass.
std::string JournalUndoneLine(std::size_t write);
// The last write of the path, whose writer recorded how it would leave the file, failed in its
// last step: the file is as before it.
std::string JournalUnwrittenLine(const std::string& path);
// A step of the plan that failed: the page its failure is recorded on, and why.
std::string JournalFailedLine(const std::string& unit, const std::string& page, const std::string& why);
std::string JournalMovingLine(const std::string& input, const std::string& target);
std::string JournalDoneLine(const std::string& input);

// Reads the text of a journal up to its first line that is not whole.
JournalContents ParseJournal(std::string_view text);

}  // namespace sv

// The records of a session's journal: what a pass wrote and how to undo it, the commit with the
// input files still to post-process, and the progress of that post-processing. A journal is a
// text file of one record a line, each line its own checksum first, so a line cut short or
// damaged (a write that a power cut interrupted) ends what is read, and a commit counts only
// when its line and every line before it are whole. Plain values; no state of their own.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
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
    // Replaced, where the backup is a copy (a file system without second names): the old
    // content's length and MD5 digest, "<length>:<digest>" (ContentSum, JournalUndo.h).
    std::string oldContent;
};

// An input file the committed pass still has to move or delete.
struct JournalInput {
    enum class Action { Delete, Move };
    Action action = Action::Delete;
    std::string path;
    std::string folder;  // Move: the folder it goes to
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
    // Every document of the pass was written (the documents phase ended); what the pass then
    // had to post-process, and the files its results go to (their content kept beside the
    // journal), so that a repair can finish the pass instead of undoing it.
    bool documentsWritten = false;
    std::string documentsSessionId;
    std::vector<JournalInput> planned;
    std::vector<std::string> resultFiles;
};

// The line of a record (fields joined by blanks, each encoded, the checksum first, "\n" last).
std::string JournalLine(const std::vector<std::string>& fields);

std::string JournalWriteLine(const JournalWrite& write);
// The inputs and the commit, in one piece (written at once, so a commit never stands alone).
std::string JournalCommitLines(const std::string& sessionId, const std::vector<JournalInput>& inputs);
// The file as a write of the pass left it (the last write of that path before the line).
std::string JournalWrittenLine(const std::string& path, const std::string& identity);
// The old content of the file the last write of that path replaces, kept as a copy.
std::string JournalCopiedLine(const std::string& path, const std::string& oldContent);
// The end of the documents phase: the inputs to post-process, the files of the results, then
// the record itself, in one piece.
std::string JournalDocumentsLines(const std::string& sessionId, const std::vector<JournalInput>& planned,
                                  const std::vector<std::string>& resultFiles);
std::string JournalMovingLine(const std::string& input, const std::string& target);
std::string JournalDoneLine(const std::string& input);

// Reads the text of a journal up to its first line that is not whole.
JournalContents ParseJournal(std::string_view text);

}  // namespace sv

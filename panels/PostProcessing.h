// Post-processing of input files after a pass: every input file of the pass whose pages have all
// been dealt with is moved to the processed folder or deleted, as Output\PostProc says, with a
// Proc element under its file element; each failure is an exception (source "PostProcessing") of
// that file only. An input is never lost: a damaged file (see InputFileUnread) is kept and
// reported whatever the bad-file setting says, once (a problem the listing or the reading
// recorded already is not said again); in the document modes a file is moved or deleted only
// when each of its pages is in a written output or exception document of the session (or was
// dropped by a setting: a blank page or an ID page the project removes); in Barcode Reporting,
// where no document holds the pages, a file is moved once every page was read and never deleted.
// A file written again since the pass listed it is kept: it holds what the pass did not read.
// A file's pages are either all in written documents and the file moved or deleted, or the file
// stays: so the work is done in two steps with the pass's commit between them. Before it (once
// the documents are written, before the reports), each move's copy is placed in its folder
// (InputMove.h) as a step of the pass's plan, and a file whose copy cannot be made, that was
// written again since the pass read it or that cannot be removed from its folder stays, its
// pages to be taken back out of the documents (KeptInputs.h); after it, the inputs are removed.
// A taken name gets a free one and nothing is overwritten. Proc records what happened.
// Runs to its end on the thread that owns the results document and the macro table.
#pragma once

#include "foundation/StopHook.h"
#include "foundation/UtilXmlAPI.h"
#include "sessioncore/JournalFormat.h"
#include "sessioncore/ProjectSettings.h"

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace sv {

class clsMacros;
class RunState;
class SessionJournal;

inline constexpr const char* kPostProcessingSource = "PostProcessing";

// The inputs of the pass to move or delete once it is committed (for a move, JournalInput::target
// is where its copy was placed), and those that stay for a reason found here, with the reason
// ("Input file is kept: " goes before it).
struct PreparedInputs {
    std::vector<std::pair<pugi::xml_node, JournalInput>> inputs;
    std::map<pugi::xml_node, std::string> staying;
    // The pass's results are stored as the commit is to find them (it does not store them again).
    bool resultsStored = false;

    // The files kept after all (their pages taken back) leave the inputs.
    void Keep(const std::set<pugi::xml_node>& kept);
};

// The first step, with the settings and macro context of the table (the input file becomes the
// context's file for its target folder): finds the inputs to move or delete (each input kept for
// a page not written, a problem of its reading... gets its exception) and places each move's
// copy, told to the session journal (RunState::Journal) as the write of the step "input <path>"
// of the pass's plan; a step a repair finds done is not made again. Nothing is said of the inputs
// that stay: the take back says it with what it takes out. A stop the hook asks for before a copy
// raises PassStopped (with a journal: the rest is left to the next start).
PreparedInputs PrepareInputFiles(RunState& runState, const XmlDoc& results, clsMacros& table,
                                 const StopHook& stop = NeverStop());

// The inputs to move or delete written again since the pass read them, each with why it stays
// (as `staying` says it).
std::map<pugi::xml_node, std::string> InputsChangedSincePrepared(const PreparedInputs& prepared);

// The second step: with a session journal the pass is committed with the inputs (raising when
// that fails, before any input is touched); then each input is removed, and each end recorded.
void PostProcessInputFiles(RunState& runState, const PreparedInputs& prepared);

// Says the inputs that stay (each once, on its file), for a pass whose pages are not taken back.
void SayStayingInputs(RunState& runState, const PreparedInputs& prepared);

// What finishing an input's post-processing after a restart did.
enum class FinishedInput { Nothing, Moved, Deleted };

// Records under the file element of results stored before post-processing what it did with the
// input: a Proc element "Move" (with the target) or "Delete", as the pass itself records it.
// Nothing when the file already has one.
void RecordPostProcessing(pugi::xml_node file, const JournalInput& input, const std::string& target);

// Finishes the post-processing of an input of a committed pass whose session ended part-way:
// a file still there is deleted, or moved into its folder (to the target its move had started
// to, startedTarget, when that is "" or still free or holds only the start of a copy; else to
// a free name, the session id in it when taken), the journal told as in a pass. A file no longer
// there was moved or deleted already. Raises when a move fails or the file was written again
// since the pass read it (the input then stays). *movedTo
// (when given) becomes the target of a move made here.
FinishedInput FinishInputPostProcessing(const JournalInput& input, const std::string& sessionId,
                                        const std::string& startedTarget, SessionJournal& journal,
                                        std::string* movedTo = nullptr);

// Whether the listing or the reading recorded a problem of the file, on its element or on one of
// its pages: the file is kept, and that record says why.
bool ReadingProblemSaid(pugi::xml_node file);

// Why the input file is damaged and is never moved or deleted ("" when it is not): the listing or
// the reading recorded an exception on the file element, its page count is unknown or zero, no
// page of it was listed (the reason then names what is wrong with the file, which is opened once
// more to find it), or a page has a read error (an exception and no results).
std::string InputFileUnread(pugi::xml_node file);

// Why the file may not be moved or deleted yet ("" when it may): the first page of the file that
// no written output or exception document of the session holds and no setting dropped.
std::string PageNotInOutput(pugi::xml_node file, const OutputSettings& output);

}  // namespace sv

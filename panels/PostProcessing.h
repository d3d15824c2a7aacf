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
// A move renames the file where it can, else copies it, checks the copy's size and then deletes
// the input; a taken name gets a free one and nothing is overwritten. Proc records what happened.
// Runs to its end on the thread that owns the results document and the macro table.
#pragma once

#include "foundation/UtilXmlAPI.h"
#include "sessioncore/JournalFormat.h"
#include "sessioncore/ProjectSettings.h"

#include <string>
#include <vector>

namespace sv {

class clsMacros;
class RunState;
class SessionJournal;

inline constexpr const char* kPostProcessingSource = "PostProcessing";

// The post-processing of the current pass of the results document, with the settings and macro
// context of the table (the input file becomes the context's file for its target folder). The
// inputs to move or delete are found first; with a session journal (RunState::Journal) the pass
// is then committed with them (raising when that fails, before any input is touched), and each
// move and its end are recorded.
void PostProcessInputFiles(RunState& runState, const XmlDoc& results, clsMacros& table);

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

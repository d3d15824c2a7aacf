// What a session start repairs before it runs: the passes of sessions that ended part-way
// (killed, power lost) and left a journal that no running program holds. A pass that recorded
// its plan is finished from it (SessionResume): what it wrote stays where it is, the rest is
// written, its post-processing done, its results stored. A committed pass has its
// post-processing finished. A pass that wrote before its plan (its input exception copies), or
// whose plan cannot be used, is undone (each file it created removed, each file it grew cut back,
// each file it replaced given its old content back; no input was touched yet, so its pages are
// processed again). Then the empty claims of sessions no running program holds are removed.
// Journals and claims of running programs, this one's included, are never touched.
#pragma once

#include "foundation/StopHook.h"
#include "sessioncore/JournalUndo.h"
#include "sessioncore/SessionJournal.h"

#include <string>
#include <vector>

namespace sv {

// Repairs as above; a sentence for each session repaired and for each file that could not be.
// `hook` is given each journal repaired (SessionJournal::SetStepHook). A stop the stop hook asks
// for ends the repair between two writes: the pass being finished is left as it then stands for
// the next start, and no further journal is taken up.
std::vector<std::string> RepairInterruptedSessions(const std::string& journalFolder, const std::string& sessionsFolder,
                                                   const JournalStepHook& hook = {},
                                                   const StopHook& stop = NeverStop());

// ", N files left as they are because another program wrote them since" for an undo that left
// files, "" otherwise: the end of the sentences that sum an undo up.
std::string LeftAsTheyAre(const UndoOutcome& outcome);

}  // namespace sv

// Finishing the pass of a session that ended part-way (killed, power lost) from the plan its
// journal recorded: in a run context of its own, with the session's project as its kept results
// hold it and those results as they stood at the plan, the pass's writing steps run as the pass
// would have run them. A step whose write took effect is not made again, so what the pass wrote
// stays where it is (also the pages another program appended after it); the rest of its
// documents are written, its reports, its post-processing and its results as the pass would have
// made them, and the journal's pass is committed.
#pragma once

#include "foundation/StopHook.h"
#include "foundation/UtilXmlAPI.h"
#include "sessioncore/SessionJournal.h"

#include <memory>
#include <string>
#include <vector>

namespace sv {

// Finishes the pass of the journal (taken stale, with its plan); a sentence for the session and
// one for each problem go to `said`. "" when the pass was taken up; else why its plan cannot be
// used (nothing was changed: the caller undoes the pass).
// A stop the hook asks for ends it between two writes and leaves the journal as it then stands.
std::string FinishFromPlan(std::unique_ptr<SessionJournal>& journal, std::vector<std::string>& said,
                           const StopHook& stop = NeverStop());

// The error lines of the exceptions the last pass of the results recorded on its input files (a
// page that could not be read, one without the barcode a document begins with). A killed program
// said them nowhere (or in an error file that a start deletes): its repair says them.
std::vector<std::string> ErrorLinesOfThePass(const XmlDoc& doc);

}  // namespace sv

// What one writing of a pass's reports left behind: their files, which the session journal knows
// as the writes of the steps "report ...", and what they said in the results and in the run's
// error lines (their exceptions, their report elements). When the documents change after the
// reports were written (the pages of an input written again meanwhile are taken back out of
// them), the reports are taken back whole, to be written again over the documents as they now
// stand; what the first writing said goes with its files, so that nothing is said twice.
// Threads: the pass's thread.
#pragma once

#include "foundation/UtilXmlAPI.h"

#include <cstddef>
#include <set>
#include <vector>

namespace sv {

class RunState;
class SessionJournal;

class ReportsRecord {
public:
    // Notes the results and the error lines as they stand before the reports are written.
    ReportsRecord(RunState& runState, const XmlDoc& doc);

    // After the reports were written: notes what they added.
    void Written();
    // Takes back the reports' files (their writes of the pass) and what they added to the
    // results and the error lines; a sentence for each file the undo could not restore is
    // recorded on the session. Lines already handed on as they were said (a monitoring run's
    // error file) stay there.
    void TakeBack(SessionJournal& journal);

private:
    std::set<pugi::xml_node> Said() const;

    RunState& runState_;
    XmlDoc doc_;
    std::set<pugi::xml_node> before_;
    std::vector<pugi::xml_node> added_;
    std::size_t errorsBefore_ = 0;
    std::size_t errorsAfter_ = 0;
};

}  // namespace sv

/*
 * Finds what one writing of the reports added by comparing two snapshots, each a set of XML nodes
 * and the length of the error text. The constructor takes the first, Written the second, and
 * TakeBack removes the difference and undoes the files through the journal. TakeBack works from
 * what Written noted, so the calls belong in that order.
 */
#include "engine/ReportsRecord.h"

#include "engine/clsSession.h"
#include "sessioncore/ExceptionRecords.h"
#include "sessioncore/RunState.h"
#include "sessioncore/SessionResults.h"
#include "sessioncore/SessionJournal.h"

#include <string_view>

namespace sv {

namespace {

constexpr std::string_view kLineBreak = "\r\n";

}  // namespace

// before_ is filled by Said, which reads doc_, so doc_ must stay declared ahead of it.
ReportsRecord::ReportsRecord(RunState& runState, const XmlDoc& doc)
    : runState_(runState), doc_(doc), before_(Said()), errorsBefore_(runState.gCmdErrors().size()) {}

// The exceptions anywhere in the results and the session's report elements.
std::set<pugi::xml_node> ReportsRecord::Said() const {
    std::set<pugi::xml_node> said;
    for (const pugi::xpath_node& found : doc_->select_nodes("//Exception")) said.insert(found.node());
    for (const pugi::xml_node report : GetSessionNode(doc_).children("report")) said.insert(report);
    return said;
}

void ReportsRecord::Written() {
    added_.clear();
    for (const pugi::xml_node node : Said())
        if (before_.count(node) == 0) added_.push_back(node);
    errorsAfter_ = runState_.gCmdErrors().size();
}

void ReportsRecord::TakeBack(SessionJournal& journal) {
    std::vector<std::size_t> writes;
    const std::vector<JournalWrite>& all = journal.Writes();
    for (std::size_t w = 0; w < all.size(); ++w)
        if (!all[w].undone && IsReportStep(all[w].unit)) writes.push_back(w);
    const UndoOutcome outcome = journal.TakeBack(writes);
    for (const pugi::xml_node node : added_) node.parent().remove_child(node);
    added_.clear();
    std::string& errors = runState_.gCmdErrors();
    // With offsets 10 and 25 and a text now 40 long, characters 10 to 24 go and later lines stay;
    // a text shorter than 25 is left alone.
    if (errorsAfter_ > errorsBefore_ && errors.size() >= errorsAfter_) {
        errors.erase(errorsBefore_, errorsAfter_ - errorsBefore_);
        // The lines said since then follow the ones before, one line break between.
        if (errorsBefore_ == 0 && errors.rfind(kLineBreak, 0) == 0) errors.erase(0, kLineBreak.size());
    }
    // Empties the range, so a second call cuts nothing more.
    errorsAfter_ = errorsBefore_;
    for (const std::string& failure : outcome.failures)
        AddException(runState_, GetSessionNode(doc_), exsrc::kSessionJournal,
                     "Taking back the reports to write them again: " + failure);
}

}  // namespace sv

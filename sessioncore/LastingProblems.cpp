/*
 * Keeps one entry per subject so that a problem that goes on is not reported at each pass.
 * Recording asks Holds first and adds the exception only when it returns true; ending takes the
 * stored line from Passes and reports it once.
 */
#include "sessioncore/LastingProblems.h"

#include "sessioncore/ExceptionRecords.h"
#include "sessioncore/RunState.h"

namespace sv {

std::chrono::steady_clock::time_point LastingProblems::Now() const {
    return clock_ ? clock_() : std::chrono::steady_clock::now();
}

bool LastingProblems::Holds(const std::string& subject, const std::string& text, const std::string& line) {
    const auto now = Now();
    const auto found = held_.find(subject);
    // A suppressed call leaves the time untouched, so the hour runs from the last report: said at
    // 10:00, it is due at 11:00 however often it was checked between.
    if (found != held_.end() && found->second.text == text && now - found->second.said < kRepeatAfter) return false;
    held_[subject] = Held{text, line, now};
    return true;
}

std::string LastingProblems::Passes(const std::string& subject) {
    const auto found = held_.find(subject);
    if (found == held_.end()) return {};
    // Taken before the erase destroys the entry.
    std::string line = std::move(found->second.line);
    held_.erase(found);
    return line;
}

std::string EndedProblemLine(const std::string& line) { return "No longer so: " + line; }

bool AddLastingException(RunState& run, pugi::xml_node node, const std::string& subject, const std::string& source,
                         const std::string& text) {
    if (!run.gLastingProblems().Holds(subject, text, ExceptionLine(node, text))) return false;
    AddException(run, node, source, text);
    return true;
}

void EndLastingProblem(RunState& run, const std::string& subject) {
    const std::string line = run.gLastingProblems().Passes(subject);
    if (!line.empty()) run.AddCommandLineError(EndedProblemLine(line));
}

}  // namespace sv

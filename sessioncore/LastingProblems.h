// Problems that hold from pass to pass of a session rather than happen once: an input source that
// is gone, a script that cannot be loaded, a results file that cannot be written. A monitoring
// session checks them at every pass, about once a second; each is said when it begins, when what
// is wrong changes, once an hour while it lasts, and when it ends, never once a pass. It also
// knows the input files a later pass takes up again after a problem of a pass (TakingAgain), whose
// problems were said already.
//
// Threads: the thread that runs the session.
#pragma once

#include "foundation/UtilXmlAPI.h"
#include "sessioncore/InputFileProblems.h"

#include <chrono>
#include <functional>
#include <map>
#include <string>

namespace sv {

class RunState;

class LastingProblems {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // How long a problem that lasts goes unsaid.
    static constexpr std::chrono::hours kRepeatAfter{1};

    // The clock the hour is measured on; empty: the system's steady clock.
    void SetClock(Clock clock) { clock_ = std::move(clock); }
    // Forgets every problem (a new session says what holds again).
    void Clear() {
        held_.clear();
        takenAgain_.clear();
    }

    // The problem of the subject (a source, a script, a file) holds now as the text says, in the
    // error line given: true when it is to be said (it begins, its text changed, or it was said
    // an hour ago or more).
    bool Holds(const std::string& subject, const std::string& text, const std::string& line);
    // The subject was found well: the line its problem was said with when one held (it ends
    // now), else "".
    std::string Passes(const std::string& subject);

    // An input file the session takes up again, kept before for a problem of a pass (`why`, which
    // may have ended): a problem of a file is said once, so what the pass records of it for the
    // same reason, or as its consequence (KeptForRecord Nothing), is recorded but not said again.
    void TakingAgain(const std::string& path, KeptFor why) { takenAgain_[path] = why; }
    void DoneTakingAgain(const std::string& path) { takenAgain_.erase(path); }
    bool SaidAlready(const std::string& path, KeptFor record) const {
        const auto it = takenAgain_.find(path);
        return it != takenAgain_.end() && (record == it->second || record == KeptFor::Nothing);
    }

private:
    struct Held {
        std::string text;
        std::string line;
        std::chrono::steady_clock::time_point said;
    };
    std::chrono::steady_clock::time_point Now() const;

    Clock clock_;
    std::map<std::string, Held> held_;
    std::map<std::string, KeptFor> takenAgain_;
};

// The text of the line that says the problem of that line has ended.
std::string EndedProblemLine(const std::string& line);

// The lasting problem of the subject holds: recorded under the node as AddException records it
// (its element, its error line and its event) when it is to be said; true when it was.
bool AddLastingException(RunState& run, pugi::xml_node node, const std::string& subject, const std::string& source,
                         const std::string& text);
// The subject was found well: a problem of it that was said has ended, which its line says (a line
// of the command-line error text; no exception is recorded).
void EndLastingProblem(RunState& run, const std::string& subject);

}  // namespace sv

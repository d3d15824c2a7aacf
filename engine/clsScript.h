// The script host: one enhancement script in its own VBScript engine, with the imaging
// component's shared objects and the page processor ("Proc") as named objects, and a named
// procedure of the script run on demand. The page processor loads one host per list entry and
// runs its "Enhance" on every page copy. Every call into the script (loading it, one run of a
// procedure) is limited in time: a script that runs longer ends with error 18.
//
// Threads: a host is used by one thread (the one reading the pages); only its stop hook's flag
// may be set from another thread.
#pragma once

#include "foundation/StopHook.h"
#include "platform/automation/Dispatch.h"

#include <cstdint>
#include <memory>
#include <string>

namespace sv::vbs {
class ScriptControl;
}

namespace sv {

class RunState;

// The error number of a script that does not compile or whose procedure is missing.
inline constexpr std::int32_t kScriptError = 4001;
// The procedure the page processor runs on every page copy.
inline constexpr const char* kEnhanceProcedure = "Enhance";

class clsScript {
public:
    // run: the session whose imaging objects the script gets and whose fatal error it sets (it
    // must outlive the script).
    explicit clsScript(RunState& run);
    ~clsScript();
    clsScript(const clsScript&) = delete;
    clsScript& operator=(const clsScript&) = delete;

    // The path of the script file; empty for the read without script, which is never loaded.
    std::string fileName;
    // Tallies and the chosen mark of the script-set optimiser; the host never sets them.
    std::int32_t rsltCount = 0;
    double timeAccum = 0;
    std::int32_t bcCount = 0;
    bool bSelected = false;
    // Its procedures keep something from one page for the next (ScriptKeepsPageState): the
    // pages are then read in one process.
    bool keepsPageState = false;
    // The script text it was loaded with; the reading workers load the same text.
    std::string sourceText;

    // The script engine, made on first use.
    vbs::ScriptControl& oScript();

    // The file name part of fileName ("" for an empty one).
    std::string shortName() const;

    // Adds script text to the engine; error 4001 with ScriptErrorText when it does not compile
    // (or its script-level statements fail).
    void AddScriptText(const std::string& s);
    static void AddScriptTextX(vbs::ScriptControl& sc, const std::string& s, bool bGlb);

    // True when the engine has a procedure of exactly this name (letter case included).
    bool IsCalidProc(const std::string& procName);

    // Runs the procedure without arguments; true when it ran to its end. A missing procedure
    // raises error 4001 (and becomes the fatal error) only when bError is set; a failing run sets
    // the fatal error for runtime errors 13 and 500 and raises 4001 only when bError is set.
    bool ExecScript(const std::string& procName, bool bError);
    bool ExecScriptX(vbs::ScriptControl& sc, const std::string& procName, bool bError, bool bGlb);

    // Sets up the engine: VBScript, the per-call time limit, the named objects; "Proc" is `proc`
    // (the page processor the script serves). Returns false. An earlier fatal error is kept.
    bool InitScript(automation::DispatchPtr proc);

    // Milliseconds each call may take (Scripts\\TimeLimit of the project unless set); applies from the next call.
    void SetTimeLimit(std::int32_t ms);
    std::int32_t TimeLimit() const { return timeLimitMs_; }
    // The Stop button of the run; a stop ends a running script with error 18. Must outlive the host.
    void SetStopHook(const StopHook& stop);
    // The clock the time limit is measured on (tests inject one).
    void SetClock(DeadlineStopHook::Clock clock);

    // After ExecScript: the script error text of the failed run ("" when it ran to its end), and
    // whether it ended because it ran out of time (not because the run was stopped).
    const std::string& LastErrorText() const { return lastErrorText_; }
    bool TimedOut() const { return timedOut_; }

    // "Script error N at line:col=L:C  Dscr: D" and, when the engine has the failing source text,
    // CR LF "Text: " and that text; "" when the engine reports no error.
    static std::string ScriptErrorText(const vbs::ScriptControl& sc);

private:
    bool SetupScriptEngine(vbs::ScriptControl& sc, const automation::DispatchPtr& proc);

    RunState& run_;
    std::unique_ptr<vbs::ScriptControl> engine_;
    std::int32_t timeLimitMs_;
    const StopHook* stop_ = &NeverStop();
    std::string lastErrorText_;
    bool timedOut_ = false;
};

}  // namespace sv

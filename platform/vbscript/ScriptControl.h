// The host's handle on one VBScript engine, shaped like the script control the host was
// written against: language, safe subset, time-out, Reset, AddObject, AddCode, the modules
// with their procedures, Run, and the last error with its line, column and source text.
// Threads: a script control is used from one thread at a time (the one running its
// scripts); only the stop hook's flag may be set from another thread (see StopHook.h).
#pragma once

#include "foundation/StopHook.h"
#include "platform/automation/Dispatch.h"
#include "platform/vbscript/Engine.h"

#include <memory>
#include <string>
#include <vector>

namespace sv::vbs {

// The last error of AddCode or Run. Line is 1-based and Column 0-based within the line;
// Text is the failing source line, given for compile errors only.
struct ScriptControlError {
    std::int32_t Number = 0;
    std::string Source;
    std::string Description;
    int Line = 0;
    int Column = 0;
    std::string Text;
    void Clear() { *this = ScriptControlError{}; }
};

struct ScriptProcedure {
    std::string Name;   // as written in the script
    int NumArgs = 0;
    bool HasReturnValue = false;
};

// All code added to the engine is in one module, "Global".
struct ScriptModule {
    std::string Name;
    std::vector<ScriptProcedure> Procedures;
};

class ScriptControl {
public:
    static constexpr int kNoTimeout = -1;
    static constexpr const char* kGlobalModule = "Global";

    ScriptControl();

    // Only "VBScript" (any letter case) is known; another name raises error 5.
    const std::string& Language() const { return language_; }
    void SetLanguage(const std::string& language);
    // Accepted for the host's sake: scripts can create no outside objects either way.
    bool UseSafeSubset() const { return safeSubset_; }
    void SetUseSafeSubset(bool on) { safeSubset_ = on; }
    // Milliseconds each AddCode or Run may take before the script is stopped: it ends with
    // error 18 and a description that names the time-out. kNoTimeout lets it run to its end.
    int Timeout() const { return timeout_; }
    void SetTimeout(int ms) { timeout_ = ms; }
    // The run-active test of the work the scripts run in (the Stop button, a service's stop):
    // once it asks to stop, a running script ends with error 18 "User interrupt occurred"
    // before its next loop iteration or procedure call. The hook must outlive the control.
    void SetStopHook(const StopHook& hook) { stopHook_ = &hook; }
    // The clock the time-out is measured on (tests inject one).
    void SetClock(DeadlineStopHook::Clock clock) { clock_ = std::move(clock); }

    // Drops all code, script-level variables and named objects.
    void Reset();
    // Makes `object` reachable from scripts as `name`; with addMembers its members are
    // global names too. Error 457 when the name is taken.
    void AddObject(const std::string& name, const automation::DispatchPtr& object, bool addMembers = false);
    // Compiles the code and runs its script-level statements. On failure the details are
    // kept in Error() and an SvError with the same number, source and description is thrown.
    void AddCode(const std::string& code);
    std::vector<ScriptModule> Modules() const;
    // Runs a procedure (name in any letter case) with arguments passed by reference; error 35
    // when there is none of that name. Errors as for AddCode.
    automation::Variant Run(const std::string& procedure, std::vector<automation::Variant>& args);
    automation::Variant Run(const std::string& procedure) {
        std::vector<automation::Variant> none;
        return Run(procedure, none);
    }

    const ScriptControlError& Error() const { return error_; }
    void ClearError() { error_.Clear(); }

    // Where MsgBox goes; by default to the application's message boxes.
    void SetMsgBoxHandler(MsgBoxHandler handler);

private:
    // The hook one AddCode or Run is stopped by: the stop hook, with the time-out when set.
    class RunStop;
    [[noreturn]] void Fail(const ScriptError& e, const RunStop* stop = nullptr);

    std::unique_ptr<Engine> engine_;
    std::string language_ = "VBScript";
    bool safeSubset_ = false;
    int timeout_ = kNoTimeout;
    const StopHook* stopHook_ = &NeverStop();
    DeadlineStopHook::Clock clock_ = [] { return std::chrono::steady_clock::now(); };
    ScriptControlError error_;
    MsgBoxHandler msgBox_;
};

// MsgBox through sv::ShowMessageBox: VBScript's button and icon codes in, its answer out.
int ShowScriptMessageBox(const std::string& prompt, int buttons, const std::string& title);

}  // namespace sv::vbs

/*
 * Puts one Engine behind the host's calls and turns its ScriptError into a recorded last error
 * plus a thrown SvError. AddCode and Run share one path: clear error_, build a RunStop, hand its
 * hook to the engine, and on a ScriptError go through Fail, which stores the details before
 * raising. MsgBox calls are translated to the application's message box and back.
 */
#include "platform/vbscript/ScriptControl.h"

#include "foundation/MessageBox.h"
#include "foundation/SvError.h"
#include "platform/vbscript/Lexer.h"

#include <memory>

namespace sv::vbs {

class ScriptControl::RunStop {
public:
    // A time-out of 0 still makes a deadline; a negative one makes none. Each AddCode or Run
    // builds its own RunStop, so the time-out counts per call.
    explicit RunStop(const ScriptControl& sc) : outer_(*sc.stopHook_), timeout_(sc.timeout_) {
        if (timeout_ >= 0)
            deadline_ = std::make_unique<DeadlineStopHook>(std::chrono::milliseconds(timeout_), outer_, sc.clock_);
    }
    const StopHook& Hook() const { return deadline_ ? static_cast<const StopHook&>(*deadline_) : outer_; }
    // The description of an interrupt: the time-out's when the deadline has passed.
    std::string Describe(const ScriptError& e) const {
        // The time-out text needs error 18, a passed deadline and no stop request from the outer
        // hook, so a user's stop wins when both apply. A division by zero raised after the
        // deadline keeps its own message.
        if (e.number != err::kUserInterrupt || !deadline_ || !deadline_->TimedOut() || outer_.StopRequested())
            return e.Message();
        return "Script time-out: the script ran longer than " + std::to_string(timeout_) + " ms and was stopped";
    }

private:
    const StopHook& outer_;
    int timeout_;
    std::unique_ptr<DeadlineStopHook> deadline_;
};

ScriptControl::ScriptControl() : engine_(std::make_unique<Engine>()), msgBox_(ShowScriptMessageBox) {
    engine_->SetMsgBoxHandler(msgBox_);
}

void ScriptControl::SetLanguage(const std::string& language) {
    if (ToLower(language) != "vbscript") RaiseStandardError(err::kInvalidCall, "ScriptControl");
    // Stored in one spelling, so "VBSCRIPT" reads back as "VBScript".
    language_ = "VBScript";
}

void ScriptControl::Reset() {
    engine_->Reset();
    error_.Clear();
}

void ScriptControl::AddObject(const std::string& name, const automation::DispatchPtr& object, bool addMembers) {
    try {
        engine_->AddObject(name, object, addMembers);
    } catch (const ScriptError& e) {
        Fail(e);
    }
}

void ScriptControl::AddCode(const std::string& code) {
    error_.Clear();
    // Declared outside the try block because the catch handler needs it to word the error.
    const RunStop stop(*this);
    try {
        engine_->AddCode(code, stop.Hook());
    } catch (const ScriptError& e) {
        Fail(e, &stop);
    }
}

std::vector<ScriptModule> ScriptControl::Modules() const {
    ScriptModule global{kGlobalModule, {}};
    for (const ProcDef* p : engine_->Procedures())
        global.Procedures.push_back({p->name, static_cast<int>(p->params.size()), p->isFunction});
    return {std::move(global)};
}

automation::Variant ScriptControl::Run(const std::string& procedure, std::vector<automation::Variant>& args) {
    error_.Clear();
    const RunStop stop(*this);
    try {
        std::optional<automation::Variant> result = engine_->Run(procedure, args, stop.Hook());
        // An empty result means there is no such procedure; throwing inside the try sends it
        // through Fail like a script's own error.
        if (!result) ThrowRuntimeError(err::kSubNotDefined, procedure);
        return std::move(*result);
    } catch (const ScriptError& e) {
        Fail(e, &stop);
    }
}

void ScriptControl::SetMsgBoxHandler(MsgBoxHandler handler) {
    // An empty handler brings back the default, so msgBox_ stays callable.
    msgBox_ = handler ? std::move(handler) : MsgBoxHandler(ShowScriptMessageBox);
    engine_->SetMsgBoxHandler(msgBox_);
}

void ScriptControl::Fail(const ScriptError& e, const RunStop* stop) {
    error_.Number = e.number;
    error_.Source = e.source;
    error_.Description = stop ? stop->Describe(e) : e.Message();
    error_.Line = e.line;
    error_.Column = e.column;
    error_.Text = e.text;
    // error_ is complete by now, so a host that catches the exception can read Error().
    RaiseError(error_.Number, error_.Source, error_.Description);
}

int ShowScriptMessageBox(const std::string& prompt, int buttons, const std::string& title) {
    MessageBoxRequest r;
    r.text = prompt;
    r.title = title;
    // For 36 (32 + 4) the low three bits give 4, Yes/No, and the mask 0x70 below gives 32, the
    // question icon.
    switch (buttons & 7) {
        case 1: r.buttons = MsgButtons::OkCancel; break;
        case 3: r.buttons = MsgButtons::YesNoCancel; break;
        case 4: r.buttons = MsgButtons::YesNo; break;
        default: r.buttons = MsgButtons::Ok; break;
    }
    switch (buttons & 0x70) {
        case 16: r.icon = MsgIcon::Critical; break;
        case 32: r.icon = MsgIcon::Question; break;
        case 48: r.icon = MsgIcon::Warning; break;
        case 64: r.icon = MsgIcon::Information; break;
        default: r.icon = MsgIcon::None; break;
    }
    // Adding 256 picks the second button: 292 (256 + 32 + 4) makes No the default answer.
    const bool second = (buttons & 0x300) == 256;
    switch (r.buttons) {
        case MsgButtons::Ok: r.defaultAnswer = MsgAnswer::Ok; break;
        case MsgButtons::OkCancel: r.defaultAnswer = second ? MsgAnswer::Cancel : MsgAnswer::Ok; break;
        default: r.defaultAnswer = second ? MsgAnswer::No : MsgAnswer::Yes; break;
    }
    switch (ShowMessageBox(r)) {
        case MsgAnswer::Ok: return 1;
        case MsgAnswer::Cancel: return 2;
        case MsgAnswer::Yes: return 6;
        case MsgAnswer::No: return 7;
    }
    return 1;
}

}  // namespace sv::vbs

/*
 * Hosts one script in a VBScript engine and turns the engine's failures into error text, error
 * 4001 or the session's fatal error. InitScript resets the engine and registers the named objects,
 * so it comes before AddScriptText, and ExecScript then runs a procedure of the loaded text. The
 * time limit and stop hook are kept in the host as well as in the engine, so they can be set
 * before the engine exists.
 */
#include "engine/clsScript.h"

#include "engine/ScriptLibrary.h"
#include "engine/clsProcBarcode.h"
#include "sessioncore/RunState.h"
#include "sessioncore/SdkObjects.h"
#include "foundation/SvError.h"
#include "foundation/UtilFileSystem.h"
#include "platform/vbscript/ScriptControl.h"
#include "platform/vexilon/objects/AdvColor.h"
#include "platform/vexilon/objects/ImageObject.h"
#include "platform/vexilon/objects/ReaderObject.h"
#include "platform/vexilon/objects/Repair.h"
#include "platform/vexilon/objects/Tools.h"
#include "platform/vexilon/objects/VexilonServer.h"

#include <filesystem>

namespace sv {

namespace {

constexpr const char* kSource = "clsScript";
constexpr std::int32_t kTypeMismatch = 13;
constexpr std::int32_t kVariableUndefined = 500;
constexpr std::int32_t kUserInterrupt = 18;
constexpr std::int32_t kObjectRequired = 424;

// Names are compared letter for letter although VBScript itself ignores case: a procedure listed
// as "enhance" does not count as "Enhance".
bool HasProcedure(const vbs::ScriptControl& sc, const std::string& procName) {
    for (const vbs::ScriptModule& module : sc.Modules())
        for (const vbs::ScriptProcedure& proc : module.Procedures)
            if (proc.Name == procName) return true;
    return false;
}

}  // namespace

clsScript::clsScript(RunState& run) : run_(run), timeLimitMs_(run.Project().reading.scriptTimeLimitMs) {}
clsScript::~clsScript() = default;

vbs::ScriptControl& clsScript::oScript() {
    if (!engine_) {
        engine_ = std::make_unique<vbs::ScriptControl>();
        engine_->SetTimeout(timeLimitMs_);
        engine_->SetStopHook(*stop_);
    }
    return *engine_;
}

// The path is brought to forward slashes first, so that "Scripts\a.vbs" gives "a.vbs" even where a
// backslash is no path separator.
std::string clsScript::shortName() const {
    if (fileName.empty()) return "";
    return std::filesystem::path(ToSlashPath(fileName)).filename().string();
}

void clsScript::AddScriptText(const std::string& s) { AddScriptTextX(oScript(), s, true); }

void clsScript::AddScriptTextX(vbs::ScriptControl& sc, const std::string& s, bool) {
    try {
        sc.AddCode(s);
    } catch (const SvError&) {
        if (sc.Error().Number != 0) RaiseError(kScriptError, sc.Error().Source, ScriptErrorText(sc));
    }
}

bool clsScript::IsCalidProc(const std::string& procName) { return HasProcedure(oScript(), procName); }

bool clsScript::ExecScript(const std::string& procName, bool bError) {
    vbs::ScriptControl& sc = oScript();
    // Without this, an error left by an earlier call would be reported as the failure of this run.
    sc.ClearError();
    const auto noteFailure = [&] {
        lastErrorText_ = ScriptErrorText(sc);
        // Error 18 ends both a run out of time and a stopped one; only the hook tells them apart,
        // and a requested stop wins.
        timedOut_ = sc.Error().Number == kUserInterrupt && !stop_->StopRequested();
    };
    lastErrorText_.clear();
    timedOut_ = false;
    bool ran = false;
    try {
        ran = ExecScriptX(sc, procName, bError, true);
    } catch (...) {
        // Noted before the error travels on, so LastErrorText and TimedOut also hold for a caller
        // that catches it.
        noteFailure();
        throw;
    }
    // A missing procedure with bError unset leaves no engine error, so the noted text is empty
    // although the result is false.
    if (!ran) noteFailure();
    return ran;
}

bool clsScript::ExecScriptX(vbs::ScriptControl& sc, const std::string& procName, bool bError, bool) {
    if (!HasProcedure(sc, procName)) {
        if (bError) {
            const std::string text = "Procedure: '" + procName + "' is not defined in script";
            run_.gFatalError() = text;
            RaiseError(kScriptError, kSource, text);
        }
        return false;
    }
    try {
        sc.Run(procName);
        return true;
    } catch (const SvError&) {
        const vbs::ScriptControlError& e = sc.Error();
        if (e.Number == 0) return false;
        const std::string text = ScriptErrorText(sc);
        // These two become fatal even when bError is unset, and a fatal error ends the session's
        // pass loop; division by zero (11) would only return false.
        if (e.Number == kTypeMismatch || e.Number == kVariableUndefined) run_.gFatalError() = text;
        if (bError) RaiseError(kScriptError, e.Source, text);
        return false;
    }
}

bool clsScript::InitScript(automation::DispatchPtr proc) {
    return SetupScriptEngine(oScript(), proc);
}

bool clsScript::SetupScriptEngine(vbs::ScriptControl& sc, const automation::DispatchPtr& proc) {
    sc.SetUseSafeSubset(false);
    sc.SetTimeout(timeLimitMs_);
    sc.SetLanguage("vbscript");
    sc.Reset();
    const SdkObjects& sdk = run_.gSdkObjects();
    if (!sdk.server) RaiseError(kObjectRequired, kSource, "The imaging component's server (VxServer) is not available");
    sc.AddObject("VxServer", sdk.server);
    if (sdk.image) sc.AddObject("Image", sdk.image);
    // The fatal error of an earlier step stays: setting up a script must not hide it.
    sc.AddObject("Proc", proc);
    // An object the session lacks is left out, so setup succeeds and only a script that uses its
    // name is affected.
    const auto add = [&sc](const char* name, const automation::DispatchPtr& object) {
        if (object) sc.AddObject(name, object);
    };
    add("Repair", sdk.repair);
    add("Tools", sdk.tools);
    add("AdvColor", sdk.color);
    add("Reader1D", sdk.reader1D);
    add("DataMatrix", sdk.dataMatrix);
    add("PDF417", sdk.pdf417);
    add("QR", sdk.qr);
    // Failures are raised, so this result says nothing about success.
    return false;
}

void clsScript::SetTimeLimit(std::int32_t ms) {
    // Zero or a negative limit selects the default rather than no limit.
    timeLimitMs_ = ms > 0 ? ms : kDefaultScriptTimeLimitMs;
    if (engine_) engine_->SetTimeout(timeLimitMs_);
}

void clsScript::SetStopHook(const StopHook& stop) {
    stop_ = &stop;
    if (engine_) engine_->SetStopHook(stop);
}

// The clock is not kept in the host, so this call makes the engine if there is none yet.
void clsScript::SetClock(DeadlineStopHook::Clock clock) { oScript().SetClock(std::move(clock)); }

std::string clsScript::ScriptErrorText(const vbs::ScriptControl& sc) {
    const vbs::ScriptControlError& e = sc.Error();
    if (e.Number == 0) return "";
    std::string text = "Script error " + std::to_string(e.Number) + " at line:col=" + std::to_string(e.Line) + ":" +
                       std::to_string(e.Column) + "  Dscr: " + e.Description;
    if (!e.Text.empty()) text += "\r\nText: " + e.Text;
    return text;
}

}  // namespace sv

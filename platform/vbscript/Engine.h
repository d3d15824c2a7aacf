// The VBScript interpreter: holds the script-level variables, procedures and named objects
// of one script engine, compiles added code once (names resolved to slots) and runs
// procedures by walking the compiled tree. The script control (ScriptControl.h) is the
// host-facing interface on top of it.
// Threads: an engine and everything it holds (Rnd's sequence, the locale) belong to one
// thread at a time; separate engines share nothing that changes and may run in parallel.
#pragma once

#include "foundation/StopHook.h"
#include "platform/automation/Dispatch.h"
#include "platform/automation/VbDate.h"
#include "platform/vbscript/Ast.h"
#include "platform/vbscript/Builtins.h"
#include "platform/vbscript/ErrObject.h"
#include "platform/vbscript/ScriptError.h"
#include "platform/vbscript/ScriptObject.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace sv::vbs {

using automation::CompareOp;
using automation::DispatchPtr;

// MsgBox(prompt, buttons, title) as the host shows it; returns VBScript's answer code.
using MsgBoxHandler = std::function<int(const std::string& prompt, int buttons, const std::string& title)>;

// A run whose stop hook asks to stop ends with err::kUserInterrupt ("User interrupt
// occurred"). On Error Resume Next does not catch it, so the run ends.

// The state of Rnd and Randomize: VBScript's sequence belongs to its engine. Rnd(0)
// repeats the last number, which is the seed's fraction of 2^24.
struct RndState {
    std::uint32_t seed = 0x50000;
};

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Adds a named object; with addMembers its members are reachable as global names too.
    // Error 457 when the name is already in use.
    void AddObject(const std::string& name, const DispatchPtr& object, bool addMembers);
    // Compiles the code and runs its script-level statements. Throws ScriptError.
    // `stop` is asked at every loop iteration and procedure call while the code runs.
    void AddCode(const std::string& code, const StopHook& stop = NeverStop());
    // Runs a procedure (name in any letter case, as VBScript calls it): nullopt when there is
    // none of that name. Arguments are passed by reference into `args`. `stop` as for AddCode.
    std::optional<Variant> Run(const std::string& name, std::vector<Variant>& args,
                               const StopHook& stop = NeverStop());
    // Looks a procedure up ignoring letter case, as a script call does.
    const ProcDef* FindProcedure(const std::string& name) const;
    // Every procedure in the order it was added.
    std::vector<const ProcDef*> Procedures() const;
    // Drops code, variables and named objects.
    void Reset();

    // A member of a script class's object called by name (a host or another script
    // object): public members only; an empty name is the default member.
    Variant InvokeMember(ScriptObject& object, std::string_view name, automation::InvokeKind kind,
                         std::vector<Variant>& args);
    // Runs the object's Class_Terminate; its errors go no further.
    void Terminate(ScriptObject& object) noexcept;
    // True while a script runs (AddCode, Run, or a host's call of a script object).
    bool Running() const { return stackFloor_ != nullptr; }

    ErrObject& Err() { return *err_; }
    DispatchPtr ErrValue() const { return err_; }
    void SetMsgBoxHandler(MsgBoxHandler handler) { msgBox_ = std::move(handler); }
    int ShowMsgBox(const std::string& prompt, int buttons, const std::string& title);
    RndState& Rnd() { return rnd_; }
    // The locale a script set with SetLocale; 0 until it sets one (the process locale's).
    std::int32_t Lcid() const { return lcid_; }
    // Sets the script's locale and the conventions its conversions, formats and date reading
    // follow from then on while the engine runs (0 and null: the process locale's again).
    void SetLocale(std::int32_t lcid, const automation::RegionalConventions* conventions) {
        lcid_ = lcid;
        conventions_ = conventions;
    }

    // Native stack left unused by scripts: a call or expression that would go deeper fails
    // with "Out of stack space" (which On Error Resume Next catches) instead of overflowing
    // the thread's stack.
    static constexpr std::size_t kStackReserve = 512 * 1024;
    // Stack a script may use when the thread's stack bounds cannot be read.
    static constexpr std::size_t kStackFallback = 1024 * 1024;

private:
    enum class Flow { Normal, ExitFor, ExitDo, ExitProc };
    enum class GlobalKind { Variable, Constant, Procedure, Object };
    struct Global {
        std::string name;
        Variant value;
        GlobalKind kind = GlobalKind::Variable;
        const ProcDef* proc = nullptr;
    };
    struct Frame {
        const ProcDef* proc = nullptr;
        ScriptObject* self = nullptr;  // the object a class's procedure runs for
        bool optionExplicit = false;
        bool resumeNext = false;
        std::vector<Variant> own;
        std::vector<Variant*> slots;
        std::vector<Variant> with;
    };
    // Sets the stack floor while the outermost script call runs, and the stop hook and the
    // script's locale while any call runs (a host object may call back into the engine).
    struct RunGuard {
        Engine& engine;
        bool outer;
        const StopHook* savedStop;
        automation::RegionalScope locale;
        RunGuard(Engine& e, const StopHook& stop)
            : engine(e), outer(e.stackFloor_ == nullptr), savedStop(e.stop_), locale(&e.conventions_) {
            if (outer) {
                engine.stackFloor_ = engine.StackFloor();
                engine.interrupted_ = false;
            }
            engine.stop_ = &stop;
        }
        ~RunGuard() {
            if (outer) engine.stackFloor_ = nullptr;
            engine.stop_ = savedStop;
        }
    };
    // The lowest address script calls may reach on this thread's stack. The thread's stack
    // bounds are read once and kept while calls run on the same stack.
    const char* StackFloor();
    void CheckStack() const {
        if (stackFloor_ && static_cast<const char*>(__builtin_frame_address(0)) < stackFloor_)
            ThrowRuntimeError(err::kOutOfStack);
    }
    // Ends the run with err::kUserInterrupt when the stop hook asks.
    void CheckStop() {
        if (stop_->StopRequested()) Interrupt();
    }
    [[noreturn]] void Interrupt();

    // Compilation (EngineResolve.cpp).
    // Declares, resolves and keeps the code, then runs its script-level statements.
    void RunProgram(std::unique_ptr<Program> program);
    void Declare(Program& program);
    void Resolve(Program& program);
    void ResolveName(NameExpr& n, ProcDef* proc, bool optionExplicit);
    void ResolveProc(ProcDef& proc, bool optionExplicit);
    int FindGlobal(const std::string& lower) const;
    int AddGlobal(const std::string& name, GlobalKind kind);

    // Statements (EngineExec.cpp).
    Flow ExecBlock(const Block& block, Frame& f);
    Flow Exec(const Stmt& s, Frame& f);
    void Assign(const AssignStmt& s, Frame& f);
    // Where an element assignment `c = value` writes: the array (or object) that the last
    // subscripts of `c` index, with those subscripts in `args`. Arrays nested in arrays are
    // reached in place; a value that is no variable is copied into `holder`, and then
    // `inVariable`, when given, is set false.
    Variant* ElementContainer(const CallExpr& c, Frame& f, Variant& holder, std::vector<Variant>& args,
                              bool* inVariable = nullptr);
    void ExecDim(const DimStmt& s, Frame& f);
    void ExecReDim(const ReDimStmt& s, Frame& f);
    Flow ExecFor(const ForStmt& s, Frame& f);
    Flow ExecForEach(const ForEachStmt& s, Frame& f);
    // Called from the handler of an error in a loop's start (the current exception).
    Flow EnterFailedLoop(const Stmt& s, const Block& body, Frame& f, std::int32_t atNext);
    Flow ExecDo(const DoStmt& s, Frame& f);
    Flow ExecSelect(const SelectStmt& s, Frame& f);
    // Runs a block header's evaluation; under On Error Resume Next its error is recorded and
    // false returned (the caller goes on as VBScript resumes there), else it propagates.
    bool ResumedHeader(const Stmt& s, Frame& f, const std::function<void()>& header);
    bool Condition(const Expr& e, Frame& f);
    // An If test; under On Error Resume Next a failing test enters its branch, as in VBScript.
    bool IfCondition(const Expr& e, const Stmt& s, Frame& f);
    // Records an error under On Error Resume Next, or throws it.
    void Resume(const ScriptError& e, const Frame& f);
    ScriptError Locate(std::exception_ptr error, const Stmt& s);

    // Expressions (EngineEval.cpp).
    Variant Eval(const Expr& e, Frame& f);
    Variant EvalName(const NameExpr& n, Frame& f);
    // New ClassName: an object of a script's class or of the built-in RegExp; error 506 else.
    Variant NewObject(const NewExpr& n);
    Variant EvalCall(const CallExpr& c, Frame& f);
    Variant EvalMember(const MemberExpr& m, Frame& f);
    Variant EvalBinary(const BinaryExpr& b, Frame& f);
    // VBScript's comparison of two operands' values; for a string against a number, whether
    // each side is a variable, a literal or a computed value decides how they compare. A null
    // `le` is a value the statement holds (Select Case's subject).
    Variant Comparison(CompareOp op, const Variant& l, const Variant& r, const Expr* le, const Expr& re);
    // A variable or an element of one, as opposed to a literal or an expression's result.
    bool IsVariable(const Expr& e) const;
    const Variant& Operand(const Expr& e, Frame& f, Variant& scratch);
    Variant WithObject(Frame& f, const Expr& at);
    Variant MemberObject(const MemberExpr& m, Frame& f);
    Variant IndexValue(const Variant& v, std::vector<Variant>& args, const std::string& name);
    std::vector<Variant> EvalArgs(const std::vector<ExprPtr>& args, Frame& f);
    // Where an argument passed by reference lives: a variable, or an element of an array
    // that a variable holds (that array pinned in `pins` until the call ends). Null for any
    // other argument, whose value is then in `value`, evaluated once.
    Variant* ByRefArgument(const Expr& e, Frame& f, Variant& value, automation::ArrayPins& pins);
    Variant InvokeWithRefs(automation::DispatchObject& obj, const std::string& name,
                           automation::InvokeKind kind, const std::vector<ExprPtr>& argExprs, Frame& f);
    Variant CallBuiltin(const Builtin& b, const std::vector<ExprPtr>& args, Frame& f, const std::string& name);
    Variant CallProc(const ProcDef& p, const std::vector<ExprPtr>& args, Frame& f, ScriptObject* self = nullptr);
    Variant CallProcRefs(const ProcDef& p, std::vector<Variant*>& args, ScriptObject* self = nullptr);

    // Code made while scripts run (EngineDynamic.cpp): Eval, Execute, ExecuteGlobal, GetRef.
    Variant CallScoped(Scoped what, std::vector<Variant>& args, Frame& f);
    // Binds the names of Eval's or Execute's code as if written in the caller's procedure.
    void ResolveInFrame(Program& program, const Frame& f);

public:
    // Calls a procedure GetRef gave, arguments by reference.
    Variant CallRef(const ProcDef& p, std::vector<Variant>& args);

private:
    // Classes (EngineClass.cpp). Names bound to Bind::Member are members of the class of
    // the running procedure, reached through the frame's object.
    const ClassMember& MemberOf(const NameExpr& n) const;
    // The value of a member named inside its class; `called` when written with parentheses,
    // which index a field's value as a variable's.
    Variant MemberValue(const NameExpr& n, const std::vector<ExprPtr>& args, Frame& f, bool called = false);
    void AssignMember(const NameExpr& n, Variant value, bool isSet, Frame& f);
    Variant* MemberField(const NameExpr& n, Frame& f);
    Variant MeValue(const Frame& f) const;
    // Where a name is stored, or null when it is no variable (a procedure, a built-in).
    Variant* VarRef(const NameExpr& n, Frame& f);
    Variant* VarRefForWrite(const NameExpr& n, Frame& f);
    void BindDynamic(const NameExpr& n, Frame& f);
    std::vector<std::int32_t> Subscripts(std::vector<Variant>& args);

    std::deque<Global> globals_;
    std::unordered_map<std::string, int> globalIndex_;
    std::vector<std::pair<std::string, DispatchPtr>> memberObjects_;  // added with their members
    std::vector<std::unique_ptr<Program>> programs_;
    std::unordered_map<std::string, std::shared_ptr<const ClassDef>> classes_;  // by lower-case name
    std::shared_ptr<EngineLink> link_;
    std::vector<const ProcDef*> procOrder_;
    std::shared_ptr<ErrObject> err_;
    MsgBoxHandler msgBox_;
    const char* stackFloor_ = nullptr;
    const char* knownStackLow_ = nullptr;  // bounds of the stack the last run started on
    const char* knownStackHigh_ = nullptr;
    const StopHook* stop_ = &NeverStop();
    bool interrupted_ = false;  // the run is ending on a stop request
    RndState rnd_;
    std::int32_t lcid_ = 0;
    const automation::RegionalConventions* conventions_ = nullptr;
};

}  // namespace sv::vbs

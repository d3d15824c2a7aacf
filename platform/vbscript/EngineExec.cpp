// Statement execution: assignments, declarations, control flow, With, and the error
// handling of On Error Resume Next (an error ends the statement, is recorded in Err and
// the next statement follows) or, without it, the error located at its statement.
#include "platform/vbscript/Engine.h"

#include "foundation/SvError.h"

#include <new>

namespace sv::vbs {

using namespace automation;

ScriptError Engine::Locate(std::exception_ptr error, const Stmt& s) {
    try {
        std::rethrow_exception(error);
    } catch (ScriptError& e) {
        if (!e.located()) {
            e.line = s.line;
            e.column = s.column;
        }
        return e;
    } catch (const SvError& e) {
        // An error of a host object (or of a value's conversion), in VBScript's numbers.
        const std::int32_t number = ScriptErrorNumber(e.number());
        std::string source = e.source().empty() ? std::string(kRuntimeSource) : e.source();
        std::string description = e.description().empty() || number != e.number() ? ErrorDescription(number)
                                                                                   : e.description();
        return ScriptError(number, source, description, s.line, s.column);
    } catch (const std::bad_alloc&) {
        return ScriptError(err::kOutOfMemory, kRuntimeSource, ErrorDescription(err::kOutOfMemory), s.line, s.column);
    } catch (const std::exception& e) {
        return ScriptError(err::kInternal, kRuntimeSource, ErrorDescription(err::kInternal) + ": " + e.what(), s.line, s.column);
    }
}

Engine::Flow Engine::ExecBlock(const Block& block, Frame& f) {
    for (const StmtPtr& s : block) {
        Flow flow;
        try {
            flow = Exec(*s, f);
        } catch (...) {
            Resume(Locate(std::current_exception(), *s), f);
            flow = Flow::Normal;
        }
        if (flow != Flow::Normal) return flow;
    }
    return Flow::Normal;
}

void Engine::Interrupt() {
    interrupted_ = true;
    throw ScriptError(err::kUserInterrupt, kRuntimeSource, ErrorDescription(err::kUserInterrupt));
}

void Engine::Resume(const ScriptError& e, const Frame& f) {
    // "Out of stack space" is caught like any error: the stack check leaves room below it
    // for the handler and for the statements after, whose calls fail the same way.
    if (!f.resumeNext || interrupted_) throw e;
    err_->number = e.number;
    err_->source = e.source;
    err_->description = e.description;
    err_->helpFile = e.helpFile;
    err_->helpContext = e.helpContext;
}

bool Engine::IfCondition(const Expr& e, const Stmt& s, Frame& f) {
    try {
        return Condition(e, f);
    } catch (...) {
        if (!f.resumeNext) throw;
        // Execution resumes at the statement after the test, which is the branch's first.
        Resume(Locate(std::current_exception(), s), f);
        return true;
    }
}

bool Engine::Condition(const Expr& e, Frame& f) {
    Variant v = Eval(e, f);
    if (v.IsNull()) return false;
    if (const bool* b = std::get_if<bool>(&v.storage())) return *b;
    return CBool(v);
}

namespace {

// The conversion functions, which give a value and cannot stand as a statement: such a
// statement fails with error 458 once the conversion itself has run (its own error first).
bool IsConversion(const Builtin& b) {
    static constexpr std::string_view kNames[] = {"CBool", "CByte", "CCur", "CDate", "CDbl", "CInt", "CLng", "CSng", "CStr"};
    for (std::string_view name : kNames)
        if (name == b.name) return true;
    return false;
}

}  // namespace

Engine::Flow Engine::Exec(const Stmt& s, Frame& f) {
    switch (s.kind) {
        case StmtKind::Assign: Assign(static_cast<const AssignStmt&>(s), f); return Flow::Normal;
        case StmtKind::Call: {
            const Expr& call = *static_cast<const CallStmt&>(s).call;
            if (call.kind == ExprKind::Call) {
                const auto& c = static_cast<const CallExpr&>(call);
                // A variable used as a statement calls the default member of the object it
                // holds (a GetRef, an object of a class); VBScript refuses to "call" any other
                // value. Inside a function its own name calls it.
                if (c.target->kind == ExprKind::Name && c.args.empty()) {
                    const auto& n = static_cast<const NameExpr&>(*c.target);
                    if (n.bind == Bind::Dynamic) BindDynamic(n, f);
                    const bool isVar = !n.selfProc && (IsVariable(n) || (n.bind == Bind::Global &&
                                                                         globals_[n.index].kind == GlobalKind::Constant));
                    if (isVar) {
                        const Variant* value = VarRef(n, f);
                        DispatchPtr obj = value && value->IsObject() ? value->AsObject() : nullptr;
                        if (!obj) ThrowRuntimeError(err::kTypeMismatch, n.name);
                        InvokeWithRefs(*obj, "", InvokeKind::Method, c.args, f);
                        return Flow::Normal;
                    }
                }
                if (c.target->kind == ExprKind::Name) {
                    const auto& n = static_cast<const NameExpr&>(*c.target);
                    if (n.bind == Bind::Builtin && IsConversion(*n.builtin)) {
                        Eval(call, f);
                        ThrowRuntimeError(458, n.name);
                    }
                }
            }
            Eval(call, f);
            return Flow::Normal;
        }
        case StmtKind::Dim: ExecDim(static_cast<const DimStmt&>(s), f); return Flow::Normal;
        case StmtKind::ReDim: ExecReDim(static_cast<const ReDimStmt&>(s), f); return Flow::Normal;
        case StmtKind::If: {
            const auto& st = static_cast<const IfStmt&>(s);
            for (const auto& [cond, body] : st.branches)
                if (IfCondition(*cond, s, f)) return ExecBlock(body, f);
            return ExecBlock(st.elseBlock, f);
        }
        case StmtKind::Select: return ExecSelect(static_cast<const SelectStmt&>(s), f);
        case StmtKind::For: return ExecFor(static_cast<const ForStmt&>(s), f);
        case StmtKind::ForEach: return ExecForEach(static_cast<const ForEachStmt&>(s), f);
        case StmtKind::Do: return ExecDo(static_cast<const DoStmt&>(s), f);
        case StmtKind::With: {
            const auto& st = static_cast<const WithStmt&>(s);
            Variant object;
            try {
                object = Eval(*st.object, f);
                if (!object.IsObject()) ThrowRuntimeError(err::kObjectRequired);
            } catch (...) {
                // Under On Error Resume Next the body runs, its members reaching no object.
                if (!f.resumeNext) throw;
                Resume(Locate(std::current_exception(), s), f);
                object = Variant::Nothing();
            }
            f.with.push_back(std::move(object));
            struct Pop {
                std::vector<Variant>& with;
                ~Pop() { with.pop_back(); }
            } pop{f.with};
            return ExecBlock(st.body, f);
        }
        case StmtKind::Exit:
            switch (static_cast<const ExitStmt&>(s).what) {
                case ExitWhat::For: return Flow::ExitFor;
                case ExitWhat::Do: return Flow::ExitDo;
                default: return Flow::ExitProc;
            }
        case StmtKind::OnError:
            f.resumeNext = static_cast<const OnErrorStmt&>(s).resumeNext;
            err_->Clear();
            return Flow::Normal;
        case StmtKind::Erase: {
            Variant* ref = VarRefForWrite(*static_cast<const EraseStmt&>(s).var, f);
            if (!ref->IsArray()) ThrowRuntimeError(err::kTypeMismatch, static_cast<const EraseStmt&>(s).var->name);
            ref->ArrayForWrite().Erase();
            return Flow::Normal;
        }
        case StmtKind::Nop: return Flow::Normal;
    }
    return Flow::Normal;
}

void Engine::Assign(const AssignStmt& s, Frame& f) {
    Variant value = Eval(*s.value, f);
    if (s.isSet && !value.IsObject()) ThrowRuntimeError(err::kObjectRequired);
    // Without Set a variable or array element takes an object's value (its default member);
    // an object's property gets the object itself and its setter decides.
    auto letValue = [&]() {
        if (!s.isSet && value.IsObject()) value = ValueOf(value);
    };
    const InvokeKind put = s.isSet ? InvokeKind::PropertySet : InvokeKind::PropertyLet;
    const Expr& t = *s.target;
    if (t.kind == ExprKind::Name) {
        const auto& n = static_cast<const NameExpr&>(t);
        if (n.bind == Bind::Dynamic) BindDynamic(n, f);
        if (n.bind == Bind::Member) {
            AssignMember(n, std::move(value), s.isSet, f);
            return;
        }
        if (n.bind == Bind::ObjectMember) {  // a property of an object added with its members
            std::vector<Variant> args{std::move(value)};
            memberObjects_[n.index].second->Invoke(n.name, put, args);
            return;
        }
        letValue();
        *VarRefForWrite(n, f) = std::move(value);
        return;
    }
    if (t.kind == ExprKind::Member) {
        const auto& m = static_cast<const MemberExpr&>(t);
        Variant obj = MemberObject(m, f);
        std::vector<Variant> args{std::move(value)};
        obj.AsObject()->Invoke(m.name, put, args);
        return;
    }
    if (t.kind != ExprKind::Call) ThrowRuntimeError(err::kIllegalAssign);
    const auto& c = static_cast<const CallExpr&>(t);
    if (c.target->kind == ExprKind::Member) {
        std::vector<Variant> args = EvalArgs(c.args, f);
        const auto& m = static_cast<const MemberExpr&>(*c.target);
        Variant obj = MemberObject(m, f);
        args.push_back(std::move(value));
        obj.AsObject()->Invoke(m.name, put, args);
        return;
    }
    Variant holder;
    std::vector<Variant> args;
    Variant* ref = ElementContainer(c, f, holder, args);
    const std::string name =
        c.target->kind == ExprKind::Name ? static_cast<const NameExpr&>(*c.target).name : std::string();
    if (ref->IsArray()) {
        letValue();
        std::vector<std::int32_t> subs = Subscripts(args);
        CheckArrayNesting(value, 1);
        ref->ArrayForWrite().At(subs) = std::move(value);
    } else if (ref->IsObject()) {
        if (!ref->AsObject()) ThrowRuntimeError(err::kObjectNotSet, name);
        DispatchPtr obj = ref->AsObject();
        args.push_back(std::move(value));
        obj->Invoke("", put, args);
    } else {
        ThrowRuntimeError(err::kTypeMismatch, name);
    }
}

Variant* Engine::ElementContainer(const CallExpr& c, Frame& f, Variant& holder, std::vector<Variant>& args,
                                  bool* inVariable) {
    // The chain of subscripts down to its root: a(i)(j) is Call(Call(a, i), j).
    std::vector<const CallExpr*> chain{&c};
    while (chain.back()->target->kind == ExprKind::Call)
        chain.push_back(static_cast<const CallExpr*>(chain.back()->target.get()));
    Variant* ref = nullptr;
    const Expr& root = *chain.back()->target;
    if (root.kind == ExprKind::Name) {
        const auto& n = static_cast<const NameExpr&>(root);
        ref = VarRef(n, f);
        if (!ref && n.bind == Bind::Global && globals_[n.index].kind == GlobalKind::Object) {
            holder = globals_[n.index].value;
            ref = &holder;
        }
        if (!ref && chain.size() == 1) ThrowRuntimeError(err::kIllegalAssign, n.name);
    }
    if (inVariable) *inVariable = ref != nullptr && ref != &holder;
    if (!ref) {
        // A function's result or a member: its value is indexed further, as a copy.
        if (chain.size() == 1) {
            holder = Eval(root, f);
        } else {
            holder = Eval(*chain.back(), f);
            chain.pop_back();
        }
        ref = &holder;
    }
    // Every subscript is evaluated before any element is reached, so a subscript that
    // changes the arrays cannot leave a reference dangling.
    std::vector<std::vector<Variant>> subscripts(chain.size());
    for (std::size_t i = chain.size(); i-- > 0;) subscripts[i] = EvalArgs(chain[i]->args, f);
    // Arrays inside arrays are written in place; an object on the way gives its default
    // member's value.
    for (std::size_t i = chain.size(); i-- > 1;) {
        if (ref->IsArray()) {
            std::vector<std::int32_t> subs = Subscripts(subscripts[i]);
            ref = &ref->ArrayForWrite().At(subs);
        } else {
            holder = IndexValue(*ref, subscripts[i], std::string());
            ref = &holder;
            if (inVariable) *inVariable = false;
        }
    }
    args = std::move(subscripts[0]);
    return ref;
}

// Bounds 0..upper of each dimension; absurd sizes fail before the array is made.
std::vector<ArrayBound> CheckedBounds(std::vector<std::int32_t> uppers) {
    std::vector<ArrayBound> bounds;
    std::uint64_t count = 1;
    for (std::int32_t upper : uppers) {
        if (upper < -1) ThrowRuntimeError(err::kSubscriptOutOfRange);
        const std::uint64_t n = static_cast<std::uint64_t>(std::int64_t{upper} + 1);
        count = n == 0 || count == 0 ? 0 : std::min(count * n, std::uint64_t{1} << 40);
        bounds.push_back({0, upper + 1});
    }
    CheckAllocation(count, sizeof(Variant));
    return bounds;
}

void Engine::ExecDim(const DimStmt& s, Frame& f) {
    for (const DimItem& item : s.items) {
        if (!item.isArray) continue;
        std::vector<std::int32_t> uppers;
        for (const ExprPtr& b : item.bounds) uppers.push_back(CLng(Eval(*b, f)));
        *VarRef(*item.var, f) = Variant(std::make_shared<SafeArray>(CheckedBounds(std::move(uppers)), !item.bounds.empty()));
    }
}

void Engine::ExecReDim(const ReDimStmt& s, Frame& f) {
    for (const DimItem& item : s.items) {
        std::vector<std::int32_t> uppers;
        for (const ExprPtr& b : item.bounds) uppers.push_back(CLng(Eval(*b, f)));
        std::vector<ArrayBound> bounds = CheckedBounds(std::move(uppers));
        Variant* ref = VarRefForWrite(*item.var, f);
        if (ref->IsArray()) ref->ArrayForWrite().Redim(std::move(bounds), s.preserve);
        else *ref = Variant(std::make_shared<SafeArray>(std::move(bounds), false));
    }
}

// Under On Error Resume Next an error in the tested value runs no Case (nor Case Else) and the
// statement after End Select follows; one in a Case's values enters that Case, as in VBScript.
Engine::Flow Engine::ExecSelect(const SelectStmt& s, Frame& f) {
    Variant subject;
    if (!ResumedHeader(s, f, [&] { subject = Eval(*s.subject, f); })) return Flow::Normal;
    // The subject is a value held for the Cases; a variable stays one.
    const Expr* subjectExpr = IsVariable(*s.subject) ? s.subject.get() : nullptr;
    for (const SelectStmt::Case& c : s.cases) {
        for (const ExprPtr& e : c.values) {
            bool match = false;
            if (!ResumedHeader(s, f, [&] {
                    Variant eq = Comparison(CompareOp::Eq, subject, Eval(*e, f), subjectExpr, *e);
                    match = !eq.IsNull() && CBool(eq);
                }))
                match = true;
            if (match) return ExecBlock(c.body, f);
        }
    }
    return ExecBlock(s.elseBlock, f);
}

namespace {

bool IsInteger(const Variant& v) { return std::holds_alternative<std::int16_t>(v.storage()); }

// Integer or Long.
bool IsWhole(const Variant& v) { return IsInteger(v) || std::holds_alternative<std::int32_t>(v.storage()); }

std::int64_t WholeOf(const Variant& v) { return IsInteger(v) ? v.AsInteger() : v.AsLong(); }

// A For bound as a number: text is read as a number, Empty and Booleans as Integers.
Variant LoopNumber(const Variant& raw) {
    Variant v = ValueOf(raw);
    switch (v.Type()) {
        case VarType::Empty: return Variant(std::int16_t{0});
        case VarType::Boolean: return Variant(static_cast<std::int16_t>(v.AsBool() ? -1 : 0));
        case VarType::String: return Variant(CDbl(v));
        case VarType::Null: ThrowRuntimeError(err::kInvalidUseOfNull);
        case VarType::Object: case VarType::Array: case VarType::Error: ThrowRuntimeError(err::kTypeMismatch);
        default: return v;
    }
}

}  // namespace

// Under On Error Resume Next a loop whose start fails goes on with its body's first
// statement, as VBScript does: the body runs once, and its Next then fails with atNext
// (0: ends the loop quietly).
Engine::Flow Engine::EnterFailedLoop(const Stmt& s, const Block& body, Frame& f, std::int32_t atNext) {
    if (!f.resumeNext) throw;
    Resume(Locate(std::current_exception(), s), f);
    Flow flow = ExecBlock(body, f);
    if (flow == Flow::ExitFor) return Flow::Normal;
    if (flow != Flow::Normal) return flow;
    if (atNext != 0) Resume(ScriptError(atNext, kRuntimeSource, ErrorDescription(atNext), s.line, s.column), f);
    return Flow::Normal;
}

Engine::Flow Engine::ExecFor(const ForStmt& s, Frame& f) {
    Variant from, to, step;
    try {
        from = LoopNumber(Eval(*s.from, f));
        to = LoopNumber(Eval(*s.to, f));
        step = s.step ? LoopNumber(Eval(*s.step, f)) : Variant(std::int16_t{1});
    } catch (...) {
        return EnterFailedLoop(s, s.body, f, err::kForNotInit);
    }
    Variant* counter = VarRefForWrite(*s.var, f);
    *counter = from;
    if (IsWhole(from) && IsWhole(to) && IsWhole(step)) {
        // Whole-number loop without Variant arithmetic; the counter keeps VB's subtype.
        const bool small = IsInteger(from) && IsInteger(to) && IsInteger(step);
        const std::int64_t end = WholeOf(to), inc = WholeOf(step);
        while (true) {
            CheckStop();
            counter = VarRefForWrite(*s.var, f);
            if (!IsWhole(*counter)) break;
            std::int64_t i = WholeOf(*counter);
            if (inc >= 0 ? i > end : i < end) return Flow::Normal;
            Flow flow = ExecBlock(s.body, f);
            if (flow == Flow::ExitFor) return Flow::Normal;
            if (flow != Flow::Normal) return flow;
            counter = VarRefForWrite(*s.var, f);
            if (!IsWhole(*counter)) {
                *counter = Add(*counter, step);
                break;
            }
            std::int64_t next = WholeOf(*counter) + inc;
            if (small && next >= -32768 && next <= 32767) *counter = Variant(static_cast<std::int16_t>(next));
            else if (next >= INT32_MIN && next <= INT32_MAX) *counter = Variant(static_cast<std::int32_t>(next));
            else ThrowRuntimeError(err::kOverflow);
        }
    }
    const bool up = Compare(step, Variant(std::int16_t{0})) != Ordering::Less;
    while (true) {
        CheckStop();
        counter = VarRefForWrite(*s.var, f);
        Ordering o = Compare(*counter, to);
        if (up ? o == Ordering::Greater : o == Ordering::Less) return Flow::Normal;
        Flow flow = ExecBlock(s.body, f);
        if (flow == Flow::ExitFor) return Flow::Normal;
        if (flow != Flow::Normal) return flow;
        counter = VarRefForWrite(*s.var, f);
        *counter = Add(*counter, step);
    }
}

namespace {

// The elements For Each walks: an array's in memory order, or a collection's items.
std::vector<Variant> ForEachItems(const Variant& coll) {
    if (coll.IsArray()) {
        if (coll.AsArray().Dimensions() == 0) return {};
        return coll.AsArray().Elements();
    }
    if (!coll.IsObject() || !coll.AsObject()) ThrowRuntimeError(err::kNotCollection);
    try {
        return coll.AsObject()->EnumerateItems();
    } catch (const SvError& e) {
        if (e.number() == err::kNoSuchMember) ThrowRuntimeError(err::kNotCollection);
        throw;
    }
}

}  // namespace

// Under On Error Resume Next a For Each whose collection fails runs its body once, its
// variable untouched, as VBScript goes on with the statement after the failing line; its
// Next then ends the loop.
Engine::Flow Engine::ExecForEach(const ForEachStmt& s, Frame& f) {
    std::vector<Variant> items;
    try {
        items = ForEachItems(Eval(*s.collection, f));
    } catch (...) {
        return EnterFailedLoop(s, s.body, f, 0);
    }
    for (Variant& item : items) {
        CheckStop();
        *VarRefForWrite(*s.var, f) = std::move(item);
        Flow flow = ExecBlock(s.body, f);
        if (flow == Flow::ExitFor) return Flow::Normal;
        if (flow != Flow::Normal) return flow;
    }
    // A loop that runs to its end leaves its variable Empty.
    *VarRefForWrite(*s.var, f) = Variant();
    return Flow::Normal;
}

// Under On Error Resume Next a failing test at the top enters the body and one at Loop
// leaves the loop: the statement after the failing line runs, as in VBScript.
Engine::Flow Engine::ExecDo(const DoStmt& s, Frame& f) {
    auto test = [&]() {
        bool go = true;
        if (s.cond && !ResumedHeader(s, f, [&] { go = Condition(*s.cond, f) != s.until; })) return !s.testAtEnd;
        return go;
    };
    while (true) {
        CheckStop();
        if (!s.testAtEnd && !test()) return Flow::Normal;
        Flow flow = ExecBlock(s.body, f);
        if (flow == Flow::ExitDo && !s.isWhileWend) return Flow::Normal;
        if (flow != Flow::Normal) return flow;
        if (s.testAtEnd && !test()) return Flow::Normal;
    }
}

bool Engine::ResumedHeader(const Stmt& s, Frame& f, const std::function<void()>& header) {
    try {
        header();
        return true;
    } catch (...) {
        if (!f.resumeNext) throw;
        Resume(Locate(std::current_exception(), s), f);
        return false;
    }
}

}  // namespace sv::vbs

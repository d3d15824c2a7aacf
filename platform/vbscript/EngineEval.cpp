// Expression evaluation: names, calls of procedures, built-ins and object members, array
// elements and VBScript's operators on Variants.
#include "platform/vbscript/Engine.h"

#include <cstdint>
#include <pthread.h>
#include <optional>

namespace sv::vbs {

using namespace automation;

namespace {

// Stands in for the argument list of a name written without parentheses, so EvalName can share
// CallProc, CallBuiltin and MemberValue with EvalCall. A procedure with parameters named this way
// fails CallProc's count check.
const std::vector<ExprPtr> kNoArgs;

// A literal marked as negated does not count, so Comparison treats a text against it as it would a
// text against a computed number.
bool IsNumericLiteral(const Expr& e) {
    if (e.kind != ExprKind::Literal) return false;
    const auto& literal = static_cast<const LiteralExpr&>(e);
    return literal.numeric && !literal.negated;
}

}  // namespace

// Works from the address of its own frame, on a stack that grows downwards. The cached bounds are
// reused only while that address lies strictly between them, so a run on another thread's stack
// reads its own.
const char* Engine::StackFloor() {
    const char* here = static_cast<const char*>(__builtin_frame_address(0));
    // Reading a thread's stack bounds is slow (the main thread's come from the process's
    // memory map): a run on the stack of the last one reuses them.
    if (!(knownStackLow_ && here > knownStackLow_ && here < knownStackHigh_)) {
        // Cleared before the read, so a failure leaves null bounds: this run takes the fallback
        // and the next one tries again, instead of measuring against a different stack.
        knownStackLow_ = knownStackHigh_ = nullptr;
        pthread_attr_t attr;
        if (pthread_getattr_np(pthread_self(), &attr) == 0) {
            void* low = nullptr;
            std::size_t size = 0;
            int rc = pthread_attr_getstack(&attr, &low, &size);
            // Destroyed before rc is looked at, so the attributes are released whether or not the
            // bounds could be read.
            pthread_attr_destroy(&attr);
            if (rc == 0 && low) {
                knownStackLow_ = static_cast<const char*>(low);
                knownStackHigh_ = knownStackLow_ + size;
            }
        }
    }
    // Needs more than 1 MiB (twice the 512 KiB reserve) below this frame, so that at least 512 KiB
    // remain for scripts above the floor. With 8 MiB free, scripts may use about 7.5 MiB.
    if (knownStackLow_ && here > knownStackLow_ && static_cast<std::size_t>(here - knownStackLow_) > 2 * kStackReserve)
        return knownStackLow_ + kStackReserve;
    return here - kStackFallback;
}

// Walks the tree recursively and returns the value by copy. Nested calls and binary operators
// check the native stack before they go deeper, so a very deep expression ends in a script error;
// CallProcRefs checks again for each procedure entered.
Variant Engine::Eval(const Expr& e, Frame& f) {
    switch (e.kind) {
        case ExprKind::Literal: return static_cast<const LiteralExpr&>(e).value;
        case ExprKind::Name: return EvalName(static_cast<const NameExpr&>(e), f);
        case ExprKind::Member: return EvalMember(static_cast<const MemberExpr&>(e), f);
        case ExprKind::Call: CheckStack(); return EvalCall(static_cast<const CallExpr&>(e), f);
        case ExprKind::Unary: {
            const auto& u = static_cast<const UnaryExpr&>(e);
            Variant v = Eval(*u.operand, f);
            if (u.op == Op::Neg) return Negate(v);
            // Without the replacement Not would see Empty itself; with it, Not Empty is Not 0,
            // which is -1 as a Long.
            return Not(v.IsEmpty() ? Variant(std::int32_t{0}) : v);  // Not Empty is a Long
        }
        case ExprKind::Binary: CheckStack(); return EvalBinary(static_cast<const BinaryExpr&>(e), f);
        case ExprKind::Paren: return Eval(*static_cast<const ParenExpr&>(e).inner, f);
        case ExprKind::New: return NewObject(static_cast<const NewExpr&>(e));
    }
    ThrowRuntimeError(err::kInternal);
}

Variant Engine::EvalName(const NameExpr& n, Frame& f) {
    switch (n.bind) {
        // A slot may point at the caller's variable (a ByRef parameter) and is read the same way.
        // In a function, slot 0 is the result so far: its bare name reads that value, while the
        // name with parentheses calls it again in EvalCall.
        case Bind::Local: return *f.slots[n.index];
        case Bind::Global: {
            Global& g = globals_[n.index];
            if (g.kind == GlobalKind::Procedure) return CallProc(*g.proc, kNoArgs, f);
            return g.value;
        }
        case Bind::Builtin: return CallBuiltin(*n.builtin, kNoArgs, f, n.name);
        case Bind::ObjectMember: {
            // The pointer is copied so that the object lives through the call even if the call
            // changes memberObjects_.
            DispatchPtr obj = memberObjects_[n.index].second;
            std::vector<Variant> none;
            return obj->Invoke(n.name, InvokeKind::PropertyGet, none);
        }
        case Bind::Member: return MemberValue(n, kNoArgs, f);
        case Bind::Me: return MeValue(f);
        // The second call relies on BindDynamic having replaced the Dynamic binding; left as it
        // was, this would recurse without end.
        case Bind::Dynamic: BindDynamic(n, f); return EvalName(n, f);
    }
    ThrowRuntimeError(err::kInternal);
}

// Null is an ordinary answer, not an error: ByRefArgument then evaluates the expression into a
// temporary, while VarRefForWrite raises an illegal assignment.
Variant* Engine::VarRef(const NameExpr& n, Frame& f) {
    switch (n.bind) {
        case Bind::Local: return f.slots[n.index];
        case Bind::Global: {
            Global& g = globals_[n.index];
            // Script-level constants, procedures and named objects all give null, so a script
            // cannot write to them through a reference.
            return g.kind == GlobalKind::Variable ? &g.value : nullptr;
        }
        case Bind::Member: return MemberField(n, f);
        case Bind::Dynamic: BindDynamic(n, f); return VarRef(n, f);
        default: return nullptr;
    }
}

Variant* Engine::VarRefForWrite(const NameExpr& n, Frame& f) {
    // A local constant has a slot like any variable and VarRef would hand it out, so it must be
    // refused before that.
    if (n.bind == Bind::Local && f.proc && f.proc->localIsConst[n.index]) ThrowRuntimeError(err::kIllegalAssign, n.name);
    Variant* ref = VarRef(n, f);
    if (!ref) ThrowRuntimeError(err::kIllegalAssign, n.name);
    return ref;
}

// Evaluates from left to right. An omitted argument keeps its place as Missing: f(1, , 3) gives
// three values, the second one Missing, so counts and positions stay right.
std::vector<Variant> Engine::EvalArgs(const std::vector<ExprPtr>& args, Frame& f) {
    std::vector<Variant> out;
    out.reserve(args.size());
    for (const ExprPtr& a : args) out.push_back(a ? Eval(*a, f) : Variant::Missing());
    return out;
}

// All subscripts are converted before the array is touched, so one that CLng rejects raises its
// error first.
std::vector<std::int32_t> Engine::Subscripts(std::vector<Variant>& args) {
    std::vector<std::int32_t> subs;
    subs.reserve(args.size());
    for (const Variant& a : args) subs.push_back(CLng(a));
    return subs;
}

// Gives a copy of an array element or the result of an object's default member. Writing to the
// returned value does not change the array; assignments and ByRef arguments go through
// ElementContainer instead.
Variant Engine::IndexValue(const Variant& v, std::vector<Variant>& args, const std::string& name) {
    if (v.IsArray()) {
        std::vector<std::int32_t> subs = Subscripts(args);
        return v.AsArray().At(subs);
    }
    if (v.IsObject()) {
        // EvalCall sends variables holding a live object elsewhere, so a variable that is Nothing
        // arrives here and gets an error with its name.
        if (!v.AsObject()) ThrowRuntimeError(err::kObjectNotSet, name);
        // The value may be the script's own variable, which the called member could reassign; this
        // copy keeps the object alive until Invoke returns.
        DispatchPtr keep = v.AsObject();
        return keep->Invoke("", InvokeKind::Method, args);
    }
    // Parentheses after a variable that holds no array index nothing: a type mismatch.
    ThrowRuntimeError(err::kTypeMismatch, name);
}

namespace {

// The object a variable holds, when calling the variable calls the object's default member
// (its arguments then go by reference, as to any call).
DispatchPtr DefaultCallee(const Variant& v) { return v.IsObject() ? v.AsObject() : nullptr; }

}  // namespace

// Parentheses can mean a call, an array index or an object's default member, and the target's
// binding and current value decide which. Calls get the argument expressions, so that variables
// can go by reference; indexing gets evaluated values.
Variant Engine::EvalCall(const CallExpr& c, Frame& f) {
    const Expr& t = *c.target;
    if (t.kind == ExprKind::Name) {
        const auto& n = static_cast<const NameExpr&>(t);
        // Bound before the switch, so that the switch sees the name's real binding.
        if (n.bind == Bind::Dynamic) BindDynamic(n, f);
        switch (n.bind) {
            case Bind::Local: {
                // Inside Function Fact, Fact(n - 1) must call the function again and not index its
                // result variable. Passing f.self keeps a class's function on the same object.
                if (n.selfProc) return CallProc(*n.selfProc, c.args, f, f.self);
                // The object is looked for before the arguments are evaluated, because its default
                // member takes them by reference. Arrays, plain values and Nothing go on to
                // IndexValue.
                if (DispatchPtr obj = DefaultCallee(*f.slots[n.index])) return InvokeWithRefs(*obj, "", InvokeKind::Method, c.args, f);
                std::vector<Variant> args = EvalArgs(c.args, f);
                return IndexValue(*f.slots[n.index], args, n.name);
            }
            case Bind::Global: {
                Global& g = globals_[n.index];
                if (g.kind == GlobalKind::Procedure) return CallProc(*g.proc, c.args, f);
                if (DispatchPtr obj = DefaultCallee(g.value)) return InvokeWithRefs(*obj, "", InvokeKind::Method, c.args, f);
                std::vector<Variant> args = EvalArgs(c.args, f);
                return IndexValue(g.value, args, n.name);
            }
            case Bind::Builtin: return CallBuiltin(*n.builtin, c.args, f, n.name);
            case Bind::ObjectMember: {
                DispatchPtr obj = memberObjects_[n.index].second;
                return InvokeWithRefs(*obj, n.name, InvokeKind::Method, c.args, f);
            }
            // The true flag makes empty parentheses count: for a field holding a plain number, x
            // gives the number but x() is a type mismatch.
            case Bind::Member: return MemberValue(n, c.args, f, true);
            // Me followed by parentheses leaves the switch and reaches the general path at the
            // end, where the object is evaluated and its default member invoked.
            case Bind::Me:
            case Bind::Dynamic: break;
        }
    }
    if (t.kind == ExprKind::Member) {
        const auto& m = static_cast<const MemberExpr&>(t);
        Variant obj = MemberObject(m, f);
        // obj.Items(i) where Items takes no arguments indexes the value it gives.
        const MemberInfo* member = obj.AsObject()->GetTypeInfo().Find(m.name, InvokeKind::PropertyGet);
        // Only a property without parameters is read first, and only when there is something to
        // index. With empty parentheses, or a member that takes arguments, the call goes through
        // InvokeWithRefs. The property is read before the index arguments are evaluated.
        if (member && member->kind == InvokeKind::PropertyGet && member->paramCount == 0 && !c.args.empty()) {
            std::vector<Variant> none;
            Variant value = obj.AsObject()->Invoke(m.name, InvokeKind::PropertyGet, none);
            std::vector<Variant> args = EvalArgs(c.args, f);
            return IndexValue(value, args, m.name);
        }
        return InvokeWithRefs(*obj.AsObject(), m.name, InvokeKind::Method, c.args, f);
    }
    // Any other target, such as the inner call in f(1)(2), is evaluated to a value first and then
    // indexed.
    Variant v = Eval(t, f);
    std::vector<Variant> args = EvalArgs(c.args, f);
    return IndexValue(v, args, std::string());
}

Variant Engine::WithObject(Frame& f, const Expr&) {
    // The stack of With objects belongs to the frame, so a procedure called from inside a With
    // block does not see its caller's object, and a leading dot there raises this error.
    if (f.with.empty()) ThrowRuntimeError(err::kInvalidReference);
    return f.with.back();
}

// The object whose member is accessed: error 424 for a value or Nothing.
Variant Engine::MemberObject(const MemberExpr& m, Frame& f) {
    // A member expression without an object is one written with a leading dot, which takes the
    // innermost With object.
    Variant obj = m.object ? Eval(*m.object, f) : WithObject(f, m);
    if (!obj.IsObject() || !obj.AsObject()) {
        std::string name;
        // Only a plain name can be given in the error; for a computed object the text stays empty.
        if (m.object && m.object->kind == ExprKind::Name) name = static_cast<const NameExpr&>(*m.object).name;
        ThrowRuntimeError(err::kObjectRequired, name);
    }
    return obj;
}

// Reads a member written without parentheses. For a script class's object, InvokeMember falls back
// to a method when there is no Property Get, so obj.Run written as a value still runs the method.
Variant Engine::EvalMember(const MemberExpr& m, Frame& f) {
    Variant obj = MemberObject(m, f);
    std::vector<Variant> none;
    return obj.AsObject()->Invoke(m.name, InvokeKind::PropertyGet, none);
}

Variant* Engine::ByRefArgument(const Expr& e, Frame& f, Variant& value, ArrayPins& pins) {
    if (e.kind == ExprKind::Name) {
        // A null result means the name is no variable; control then reaches the evaluation at the
        // end, and the caller passes a temporary.
        if (Variant* ref = VarRef(static_cast<const NameExpr&>(e), f)) return ref;
    } else if (e.kind == ExprKind::Call) {
        // An element of an array variable: a(i), or w(i)(j) of arrays inside arrays. The root
        // must be a variable (not a function, nor the running function's own name).
        const auto& c = static_cast<const CallExpr&>(e);
        // The tree for w(i)(j) is a call whose target is the call w(i), so following the targets
        // leads down to w.
        const Expr* root = c.target.get();
        while (root->kind == ExprKind::Call) root = static_cast<const CallExpr*>(root)->target.get();
        if (root->kind == ExprKind::Name) {
            const auto& n = static_cast<const NameExpr&>(*root);
            // Within a function, its own name with parentheses is a recursive call, so it must not
            // be taken for an array in the result slot.
            Variant* var = n.selfProc ? nullptr : VarRef(n, f);
            if (var && var->IsArray()) {
                Variant holder;
                std::vector<Variant> subscripts;
                bool inVariable = false;
                // This evaluates the subscripts. From here on the expression must not go through
                // Eval as well, or a subscript such as Next() would run twice.
                Variant* container = ElementContainer(c, f, holder, subscripts, &inVariable);
                if (inVariable && container->IsArray()) return &pins.Element(*container, Subscripts(subscripts));
                // Reached when the element is not in a variable's array, for instance when the
                // last parentheses index an object stored in the array. The subscripts already
                // evaluated are used again.
                value = IndexValue(*container, subscripts, n.name);
                return nullptr;
            }
        }
    }
    value = Eval(e, f);
    return nullptr;
}

// Passes by reference through copies: the object works on args, and changed values are stored in
// the script's variables after the call. CallProc differs in handing over the variables'
// addresses.
Variant Engine::InvokeWithRefs(DispatchObject& obj, const std::string& name, InvokeKind kind,
                               const std::vector<ExprPtr>& argExprs, Frame& f) {
    std::vector<Variant> args;
    args.reserve(argExprs.size());
    std::vector<Variant*> refs(argExprs.size(), nullptr);
    // Must outlive the copying back below, since refs may point at elements of the arrays it pins.
    ArrayPins pins;
    for (std::size_t i = 0; i < argExprs.size(); ++i) {
        const Expr* e = argExprs[i].get();
        if (!e) {
            args.push_back(Variant::Missing());
            continue;
        }
        Variant value;
        refs[i] = ByRefArgument(*e, f, value, pins);
        args.push_back(refs[i] ? *refs[i] : std::move(value));
    }
    Variant result = obj.Invoke(name, kind, args);
    // Bounded by both sizes because the callee may shorten args, as InvokeMember does for an
    // indexed assignment. An error thrown by Invoke skips this loop, so the variables keep their
    // values.
    for (std::size_t i = 0; i < refs.size() && i < args.size(); ++i)
        if (refs[i] && !(args[i] == *refs[i])) *refs[i] = args[i];
    return result;
}

Variant Engine::CallBuiltin(const Builtin& b, const std::vector<ExprPtr>& argExprs, Frame& f,
                            const std::string& name) {
    // An entry with neither a function nor a scoped action is a constant. Empty parentheses after
    // it are accepted; an argument is a type mismatch.
    if (!b.fn && b.scoped == Scoped::None) {
        if (!argExprs.empty()) ThrowRuntimeError(err::kTypeMismatch, name);
        return b.constant;
    }
    int n = static_cast<int>(argExprs.size());
    // Omitted arguments count too, because they hold a place in the list.
    if (n < b.minArgs || n > b.maxArgs) ThrowRuntimeError(err::kWrongArgCount, name);
    std::vector<Variant> args = EvalArgs(argExprs, f);
    // Eval and Execute need the caller's frame to bind names to its variables; other built-ins get
    // only the engine and the argument values.
    if (b.scoped != Scoped::None) return CallScoped(b.scoped, args, f);
    return b.fn(*this, args);
}

// Evaluates the arguments in the caller's frame and hands CallProcRefs one pointer for each
// parameter, aimed at a variable, an array element or a temporary.
Variant Engine::CallProc(const ProcDef& p, const std::vector<ExprPtr>& argExprs, Frame& f, ScriptObject* self) {
    if (argExprs.size() != p.params.size()) ThrowRuntimeError(err::kWrongArgCount, p.name);
    // Sized in full at once: refs takes addresses inside it, and growing it later would leave them
    // dangling.
    std::vector<Variant> temps(argExprs.size());
    std::vector<Variant*> refs(argExprs.size(), nullptr);
    ArrayPins pins;
    for (std::size_t i = 0; i < argExprs.size(); ++i) {
        const Expr* e = argExprs[i].get();
        // A script's procedure has no Missing value for an omitted argument, unlike a call to an
        // object.
        if (!e) ThrowRuntimeError(err::kWrongArgCount, p.name);
        if (p.params[i].byRef) refs[i] = ByRefArgument(*e, f, temps[i], pins);
        else temps[i] = Eval(*e, f);
        // Covers ByVal parameters and ByRef ones whose argument is no variable; the procedure may
        // then change the temporary without any effect on the caller.
        if (!refs[i]) refs[i] = &temps[i];
    }
    return CallProcRefs(p, refs, self);
}

// The common end of every script procedure call. It does not compare counts, so args must already
// hold a valid pointer for each parameter. Slot 0 is the function's result, slots 1 onwards are
// the parameters, and the other locals follow.
Variant Engine::CallProcRefs(const ProcDef& p, std::vector<Variant*>& args, ScriptObject* self) {
    CheckStack();
    // Asked at each call, so that endless recursion can be interrupted even when it contains no
    // loop.
    CheckStop();
    // The object stays while its procedure runs, even if the script lets it go meanwhile.
    const DispatchPtr keep = self ? self->weak_from_this().lock() : nullptr;
    Frame f;
    f.proc = &p;
    f.self = self;
    const std::size_t n = p.localNames.size();
    // Must have its final size before slots takes addresses into it; a later resize would
    // invalidate them.
    f.own.resize(n);
    f.slots.resize(n);
    for (std::size_t i = 0; i < n; ++i) f.slots[i] = &f.own[i];
    for (std::size_t i = 0; i < p.params.size(); ++i) {
        // For Sub S(a, ByVal b), slot 1 is redirected to the caller's variable while own[2] gets a
        // copy, so only changes to a reach the caller.
        if (p.params[i].byRef) f.slots[i + 1] = args[i];
        else f.own[i + 1] = *args[i];
    }
    for (const auto& [slot, value] : p.constInits) f.own[slot] = value;
    ExecBlock(p.body, f);
    // A Sub gives Empty. A function that never assigns its name also gives Empty, the initial
    // value of slot 0.
    return p.isFunction ? std::move(f.own[0]) : Variant();
}

namespace {

// Both operands Integer or Long: the value of each and whether both are Integer.
bool WholePair(const Variant& l, const Variant& r, std::int64_t& a, std::int64_t& b, bool& small) {
    const auto* li = std::get_if<std::int16_t>(&l.storage());
    const auto* ll = li ? nullptr : std::get_if<std::int32_t>(&l.storage());
    if (!li && !ll) return false;
    const auto* ri = std::get_if<std::int16_t>(&r.storage());
    const auto* rl = ri ? nullptr : std::get_if<std::int32_t>(&r.storage());
    if (!ri && !rl) return false;
    // Widened to 64 bits, so that the sum, difference or product of two Longs cannot overflow
    // before WholeResult checks its range.
    a = li ? *li : *ll;
    b = ri ? *ri : *rl;
    small = li && ri;
    return true;
}

// Integer results that fit stay Integer (or Long); nullopt sends the operation down the
// general path, which promotes or raises as VB does.
std::optional<Variant> WholeResult(std::int64_t v, bool small) {
    // 32767 + 1 no longer fits an Integer and becomes the Long 32768. 2147483647 + 1 fits neither,
    // so nullopt leaves it to the general Add.
    if (small && v >= INT16_MIN && v <= INT16_MAX) return Variant(static_cast<std::int16_t>(v));
    if (v >= INT32_MIN && v <= INT32_MAX) return Variant(static_cast<std::int32_t>(v));
    return std::nullopt;
}

// A shortcut for the commonest arithmetic and comparisons. An empty result is no error: EvalBinary
// then runs the full operator.
std::optional<Variant> FastWhole(Op op, const Variant& l, const Variant& r) {
    std::int64_t a, b;
    bool small;
    if (!WholePair(l, r, a, b, small)) return std::nullopt;
    switch (op) {
        case Op::Add: return WholeResult(a + b, small);
        case Op::Sub: return WholeResult(a - b, small);
        case Op::Mul: return WholeResult(a * b, small);
        // A zero divisor is left to the general Mod, which also keeps C++ from dividing by zero.
        // The remainder takes the sign of the left operand: -7 Mod 3 is -1.
        case Op::Mod: return b == 0 ? std::nullopt : WholeResult(a % b, small);
        case Op::IntDiv: return b == 0 ? std::nullopt : WholeResult(a / b, small);
        case Op::Eq: return Variant(a == b);
        case Op::Ne: return Variant(a != b);
        case Op::Lt: return Variant(a < b);
        case Op::Gt: return Variant(a > b);
        case Op::Le: return Variant(a <= b);
        case Op::Ge: return Variant(a >= b);
        default: return std::nullopt;
    }
}

}  // namespace

// The operand's value without copying it when it is a variable.
const Variant& Engine::Operand(const Expr& e, Frame& f, Variant& scratch) {
    // The result refers either to the variable itself or to scratch, so the caller must keep
    // scratch alive for as long as it uses the result.
    if (e.kind == ExprKind::Name) {
        const auto& n = static_cast<const NameExpr&>(e);
        if (n.bind == Bind::Local) return *f.slots[n.index];
        if (n.bind == Bind::Global && globals_[n.index].kind == GlobalKind::Variable) return globals_[n.index].value;
    }
    scratch = Eval(e, f);
    return scratch;
}

bool Engine::IsVariable(const Expr& e) const {
    const Expr* x = &e;
    if (x->kind == ExprKind::Call) x = static_cast<const CallExpr&>(e).target.get();  // an array element
    // A name in its own parentheses is a different kind of node, so (x) counts as a computed
    // value.
    if (x->kind != ExprKind::Name) return false;
    const auto& n = static_cast<const NameExpr&>(*x);
    // Inside a class only a field is a variable; a property or method gives a computed value.
    if (n.bind == Bind::Member) return n.memberOf->members[static_cast<std::size_t>(n.index)].field >= 0;
    return n.bind == Bind::Local || (n.bind == Bind::Global && globals_[n.index].kind == GlobalKind::Variable);
}

namespace {

// Numbers, Booleans and dates: the values VBScript compares as numbers.
bool IsNumberLike(const Variant& v) { return v.IsNumber() || v.Type() == VarType::Boolean || v.Type() == VarType::Date; }

}  // namespace

Variant Engine::Comparison(CompareOp op, const Variant& l, const Variant& r, const Expr* le, const Expr& re) {
    Variant lv, rv;
    // Objects are compared by their default values, which lv and rv keep alive for the references.
    const Variant& x = l.IsObject() ? (lv = ValueOf(l)) : l;
    const Variant& y = r.IsObject() ? (rv = ValueOf(r)) : r;
    const bool xs = x.IsString(), ys = y.IsString();
    // Past this line exactly one side is a string and the other is a number, Boolean or date. Two
    // strings, two non-strings, or a string against Empty or Null need no further rules.
    if (xs == ys || !IsNumberLike(xs ? y : x)) return CompareValues(op, x, y);
    // A string and a number; each side is a variable, a literal or a computed value. Two
    // variables, and two computed values, compare by their subtypes: the number is the
    // smaller. Text against a number literal is read as a number, and so is a text variable
    // against a computed number when the text is one (else the number is the smaller);
    // otherwise the number is compared as text.
    const Expr* stringSide = xs ? le : &re;
    // Either side may be the null subject of a Select Case; the tests below then treat it as a
    // computed value.
    const Expr* numberSide = xs ? &re : le;
    const bool stringVar = stringSide && IsVariable(*stringSide);
    const bool numberVar = numberSide && IsVariable(*numberSide);
    if (stringVar && numberVar) return CompareValues(op, x, y);
    const bool numberLiteral = !numberVar && numberSide && IsNumericLiteral(*numberSide);
    // With s = "10", s > n + 0 compares 10 with the number; with s = "abc" the text is not numeric
    // and the number ranks lower.
    if (stringVar && !numberLiteral) return CompareValues(op, x, y, CompareMode::Binary, IsNumeric(xs ? x : y));
    if (stringVar || numberLiteral) return CompareValues(op, x, y, CompareMode::Binary, true);
    const bool stringLiteral = stringSide && stringSide->kind == ExprKind::Literal;
    if (!numberVar && !stringLiteral) return CompareValues(op, x, y);
    // What remains is a number variable against text that is no variable, or a computed number
    // against a text literal. With n = 10, n < "9" is True, since "10" sorts before "9". The
    // operands keep their sides because the operator has a direction.
    return xs ? CompareValues(op, x, Variant(CStr(y))) : CompareValues(op, Variant(CStr(x)), y);
}

namespace {

// VBScript's logic operators take Empty as a Long 0.
const Variant& LogicOperand(const Variant& v, Variant& scratch) {
    if (!v.IsEmpty()) return v;
    scratch = Variant(std::int32_t{0});
    return scratch;
}

// The default case is Imp, so a new logic operator needs a case of its own here as well as in
// EvalBinary.
Variant Logic(Op op, const Variant& lIn, const Variant& rIn) {
    Variant ls, rs;
    const Variant& l = LogicOperand(lIn, ls);
    const Variant& r = LogicOperand(rIn, rs);
    switch (op) {
        case Op::And: return And(l, r);
        case Op::Or: return Or(l, r);
        case Op::Xor: return Xor(l, r);
        case Op::Eqv: return Eqv(l, r);
        default: {
            // x Imp Null is Not x, unless Not x has no bit set: then the result is unknown.
            if (ValueOf(r).IsNull() && !ValueOf(l).IsNull()) {
                // 5 Imp Null is Not 5, which is -6. True Imp Null gives Not -1, which is 0, and
                // therefore Null.
                Variant n = Not(l);
                return CDbl(n) == 0 ? Variant::Null() : n;
            }
            return Imp(l, r);
        }
    }
}

}  // namespace

// Both operands are evaluated, left first, before the operator is looked at, so And and Or do not
// short-circuit: the right side runs, and can fail, even when the left already decides the result.
Variant Engine::EvalBinary(const BinaryExpr& b, Frame& f) {
    Variant ls, rs;
    const Variant& l = Operand(*b.lhs, f, ls);
    const Variant& r = Operand(*b.rhs, f, rs);
    if (std::optional<Variant> fast = FastWhole(b.op, l, r)) return std::move(*fast);
    // Passes the expressions along with the values, because a string against a number compares
    // differently for variables, literals and computed values.
    auto compare = [&](CompareOp op) { return Comparison(op, l, r, b.lhs.get(), *b.rhs); };
    switch (b.op) {
        case Op::Add: return Add(l, r);
        case Op::Sub: return Subtract(l, r);
        case Op::Mul: return Multiply(l, r);
        case Op::Div: return Divide(l, r);
        case Op::IntDiv: return IntDivide(l, r);
        case Op::Mod: return Mod(l, r);
        case Op::Pow: return Power(l, r);
        case Op::Concat: return Concat(l, r);
        case Op::Eq: return compare(CompareOp::Eq);
        case Op::Ne: return compare(CompareOp::Ne);
        case Op::Lt: return compare(CompareOp::Lt);
        case Op::Gt: return compare(CompareOp::Gt);
        case Op::Le: return compare(CompareOp::Le);
        case Op::Ge: return compare(CompareOp::Ge);
        case Op::And:
        case Op::Or:
        case Op::Xor:
        case Op::Eqv:
        case Op::Imp: return Logic(b.op, l, r);
        case Op::Is:
            // Nothing is an object value with a null pointer, so x Is Nothing passes this test; a
            // number or Empty does not. Two objects are equal only when they are the same one.
            if (!l.IsObject() || !r.IsObject()) ThrowRuntimeError(err::kObjectRequired);
            return Variant(l.AsObject() == r.AsObject());
        // The unary operators are handled in Eval; a binary node carrying one ends in the internal
        // error below.
        case Op::Neg:
        case Op::Not: break;
    }
    ThrowRuntimeError(err::kInternal);
}

}  // namespace sv::vbs

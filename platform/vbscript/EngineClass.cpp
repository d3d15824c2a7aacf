// The classes scripts define: New, the members of an object called from inside its class
// (names bound to the class's members, Me) and from outside (by name, public ones only),
// Class_Initialize and Class_Terminate.
#include "platform/vbscript/Engine.h"

#include "platform/vbscript/Lexer.h"
#include "platform/vbscript/RegExp.h"

namespace sv::vbs {

using namespace automation;

Variant Engine::NewObject(const NewExpr& n) {
    const std::string lower = ToLower(n.className);
    // The language's RegExp comes first: a script's class of that name does not hide it.
    if (lower == "regexp") return Variant(std::make_shared<RegExpObject>());
    auto it = classes_.find(lower);
    if (it == classes_.end()) ThrowRuntimeError(err::kClassNotDefined, n.className);
    const ClassDef& cls = *it->second;
    auto object = std::make_shared<ScriptObject>(it->second, link_);
    for (std::size_t i = 0; i < cls.fields.size(); ++i) {
        const FieldDecl& fd = cls.fields[i];
        if (fd.isArray) object->fields[i] = Variant(std::make_shared<SafeArray>(CheckedBounds(fd.bounds), !fd.bounds.empty()));
    }
    if (cls.initialize) {
        std::vector<Variant*> none;
        CallProcRefs(*cls.initialize, none, object.get());
    }
    return Variant(DispatchPtr(std::move(object)));
}

void Engine::Terminate(ScriptObject& object) noexcept {
    try {
        RunGuard guard(*this, *stop_);
        std::vector<Variant*> none;
        CallProcRefs(*object.Class().terminate, none, &object);
    } catch (...) {
        // An error in Class_Terminate ends it; the object goes all the same.
    }
}

Variant Engine::InvokeMember(ScriptObject& object, std::string_view name, InvokeKind kind, std::vector<Variant>& args) {
    const ClassDef& cls = object.Class();
    const ClassMember* m = nullptr;
    if (name.empty()) {
        if (cls.defaultMember >= 0) m = &cls.members[static_cast<std::size_t>(cls.defaultMember)];
    } else {
        m = cls.Find(ToLower(name));
    }
    if (!m || !m->isPublic) ThrowRuntimeError(err::kNoSuchMember, std::string(name));
    const bool put = kind == InvokeKind::PropertyLet || kind == InvokeKind::PropertySet;
    if (m->field >= 0) {
        Variant& field = object.fields[static_cast<std::size_t>(m->field)];
        if (!put) {
            if (args.empty()) return field;
            Variant keep = field;
            return IndexValue(keep, args, m->name);
        }
        Variant value = args.back();
        if (kind == InvokeKind::PropertyLet && value.IsObject()) value = ValueOf(value);
        if (args.size() == 1) {
            CheckArrayNesting(value);
            field = std::move(value);
            return Variant();
        }
        args.pop_back();
        if (!field.IsArray()) ThrowRuntimeError(err::kTypeMismatch, m->name);
        std::vector<std::int32_t> subs = Subscripts(args);
        CheckArrayNesting(value, 1);
        field.ArrayForWrite().At(subs) = std::move(value);
        return Variant();
    }
    const ProcDef* p = nullptr;
    if (kind == InvokeKind::PropertySet) p = m->set;
    else if (kind == InvokeKind::PropertyLet) p = m->let;
    else p = m->get ? m->get : m->method;
    if (!p && kind == InvokeKind::Method) p = m->method;
    // A member without a procedure for this use (a method or a property without Let given a
    // value, a property without Get read) is as good as missing; a wrong count is the call's fault.
    if (!p || p->isPrivate) ThrowRuntimeError(err::kNoSuchMember, m->name);
    if (args.size() != p->params.size()) ThrowRuntimeError(err::kWrongArgCount, m->name);
    RunGuard guard(*this, *stop_);
    std::vector<Variant*> refs;
    refs.reserve(args.size());
    for (Variant& a : args) refs.push_back(&a);
    return CallProcRefs(*p, refs, &object);
}

const ClassMember& Engine::MemberOf(const NameExpr& n) const {
    return n.memberOf->members[static_cast<std::size_t>(n.index)];
}

Variant* Engine::MemberField(const NameExpr& n, Frame& f) {
    const ClassMember& m = MemberOf(n);
    if (m.field < 0 || !f.self) return nullptr;
    return &f.self->fields[static_cast<std::size_t>(m.field)];
}

Variant Engine::MemberValue(const NameExpr& n, const std::vector<ExprPtr>& argExprs, Frame& f, bool called) {
    const ClassMember& m = MemberOf(n);
    if (m.field >= 0) {
        Variant value = *MemberField(n, f);
        if (argExprs.empty() && !called) return value;
        std::vector<Variant> args = EvalArgs(argExprs, f);
        return IndexValue(value, args, n.name);
    }
    const ProcDef* p = m.get ? m.get : m.method;
    if (!p) ThrowRuntimeError(err::kWrongArgCount, n.name);
    return CallProc(*p, argExprs, f, f.self);
}

void Engine::AssignMember(const NameExpr& n, Variant value, bool isSet, Frame& f) {
    const ClassMember& m = MemberOf(n);
    if (Variant* field = MemberField(n, f)) {
        if (!isSet && value.IsObject()) value = ValueOf(value);
        *field = std::move(value);
        return;
    }
    const ProcDef* p = isSet ? m.set : m.let;
    if (!p || p->params.size() != 1) ThrowRuntimeError(err::kIllegalAssign, n.name);
    std::vector<Variant*> refs{&value};
    CallProcRefs(*p, refs, f.self);
}

Variant Engine::MeValue(const Frame& f) const {
    // During Class_Terminate the object is going and can no longer be handed out.
    if (!f.self) return Variant::Nothing();
    DispatchPtr me = f.self->weak_from_this().lock();
    return me ? Variant(std::move(me)) : Variant::Nothing();
}

}  // namespace sv::vbs

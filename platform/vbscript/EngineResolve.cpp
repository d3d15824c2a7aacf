// Engine set-up and compilation: named objects, script-level declarations, binding every
// name of new code to a local slot, a script-level slot or a built-in, and running the
// code's script-level statements.
#include "platform/vbscript/Engine.h"

#include "platform/vbscript/Lexer.h"
#include "platform/vbscript/Parser.h"

namespace sv::vbs {

// The link is shared and points back at this engine. The destructor and Reset null that pointer,
// so a holder of the link can tell that its engine is gone.
Engine::Engine() : link_(std::make_shared<EngineLink>(this)), err_(std::make_shared<ErrObject>()) {}

// Objects of the scripts' classes that outlive the engine's code run no Class_Terminate.
Engine::~Engine() { link_->engine = nullptr; }

// The old link is cut first and a new one made, so objects that are released or live on below find
// no engine behind their link. The programs go last, because globals_ and procOrder_ hold bare
// pointers to the procedures they own.
void Engine::Reset() {
    link_->engine = nullptr;
    link_ = std::make_shared<EngineLink>(this);
    classes_.clear();
    globals_.clear();
    globalIndex_.clear();
    memberObjects_.clear();
    procOrder_.clear();
    programs_.clear();
    err_->Clear();
}

// Expects a name already in lower case; -1 means there is no such script-level name.
int Engine::FindGlobal(const std::string& lower) const {
    auto it = globalIndex_.find(lower);
    return it == globalIndex_.end() ? -1 : it->second;
}

// Slots are only appended until Reset, so an index stored in a bound name stays valid. The name
// must not exist yet: a second slot would take over the index entry while names bound earlier kept
// using the first.
int Engine::AddGlobal(const std::string& name, GlobalKind kind) {
    int index = static_cast<int>(globals_.size());
    globals_.push_back(Global{name, Variant(), kind, nullptr});
    globalIndex_[ToLower(name)] = index;
    return index;
}

void Engine::AddObject(const std::string& name, const DispatchPtr& object, bool addMembers) {
    if (name.empty() || FindGlobal(ToLower(name)) >= 0) ThrowRuntimeError(err::kDuplicateKey);
    int index = AddGlobal(name, GlobalKind::Object);
    globals_[index].value = Variant(object);
    // BindDynamic searches this list in the order of adding, so the first object that has a member
    // wins.
    if (addMembers) memberObjects_.emplace_back(name, object);
}

// Parsing comes before the guard and before any declaration, so code that fails to parse leaves
// the script-level names as they were.
void Engine::AddCode(const std::string& code, const StopHook& stop) {
    std::unique_ptr<Program> program = ParseProgram(code, stop);
    RunGuard guard(*this, stop);
    RunProgram(std::move(program));
}

// All declarations come before any binding, so a statement can call a procedure defined further
// down.
void Engine::RunProgram(std::unique_ptr<Program> program) {
    Declare(*program);
    Resolve(*program);
    Program& p = *program;
    // Stored before the run, so the procedures stay alive even when a statement throws. The
    // reference p stays good because only the pointer moves.
    programs_.push_back(std::move(program));
    Frame f;
    f.optionExplicit = p.optionExplicit;
    ExecBlock(p.body, f);
}

void Engine::Declare(Program& program) {
    for (const GlobalDecl& d : program.globals) {
        int index = FindGlobal(ToLower(d.name));
        if (index >= 0 && globals_[index].kind == GlobalKind::Object)
            ThrowCompileError(err::kNameRedefined, d.line, d.column, SourceLine(program.source, d.line));
        // A name declared again keeps its slot and value: after x = 5, a later Dim x still leaves
        // 5.
        if (index < 0) index = AddGlobal(d.name, GlobalKind::Variable);
        if (d.isConst) {
            globals_[index].kind = GlobalKind::Constant;
            globals_[index].value = d.value;
        }
    }
    for (const auto& cls : program.classes) {
        int index = FindGlobal(cls->lower);
        if (index >= 0 && globals_[index].kind == GlobalKind::Object)
            ThrowCompileError(err::kNameRedefined, cls->line, 0, SourceLine(program.source, cls->line));
        // Classes live in their own map and take no script-level slot; a later class of the same
        // name replaces the entry.
        classes_[cls->lower] = cls;
    }
    for (const auto& proc : program.procs) {
        int index = FindGlobal(proc->lower);
        if (index >= 0 && globals_[index].kind == GlobalKind::Object)
            ThrowCompileError(err::kNameRedefined, proc->line, 0, SourceLine(program.source, proc->line));
        if (index < 0) index = AddGlobal(proc->name, GlobalKind::Procedure);
        // Reusing the slot makes names bound earlier reach the new procedure. A variable of that
        // name becomes the procedure and loses its value.
        Global& g = globals_[index];
        g.kind = GlobalKind::Procedure;
        g.proc = proc.get();
        g.value = Variant();
        procOrder_.push_back(proc.get());
    }
}

void Engine::Resolve(Program& program) {
    for (const auto& proc : program.procs) ResolveProc(*proc, program.optionExplicit);
    for (const auto& cls : program.classes)
        for (const auto& proc : cls->procs) ResolveProc(*proc, program.optionExplicit);
    for (NameExpr* n : program.uses) ResolveName(*n, nullptr, program.optionExplicit);
}

// A procedure's names: its locals, then (in a class) the class's members, then script-level
// names and built-ins; what is none of them becomes an implicit local without Option Explicit.
void Engine::ResolveProc(ProcDef& proc, bool optionExplicit) {
    std::unordered_map<std::string, int> locals;
    for (std::size_t i = 0; i < proc.localNames.size(); ++i)
        if (!proc.localNames[i].empty()) locals[ToLower(proc.localNames[i])] = static_cast<int>(i);
    // Kept apart from locals on purpose: a name found there would be bound as Local at once,
    // whereas these must stay Dynamic in case a script-level name appears before they run.
    std::unordered_map<std::string, int> implicit;
    for (NameExpr* n : proc.uses) {
        auto it = locals.find(n->lower);
        if (it != locals.end()) {
            n->bind = Bind::Local;
            n->index = it->second;
            if (it->second == 0 && proc.isFunction) n->selfProc = &proc;
            continue;
        }
        if (proc.owner) {
            auto m = proc.owner->memberIndex.find(n->lower);
            if (m != proc.owner->memberIndex.end()) {
                n->bind = Bind::Member;
                n->index = m->second;
                n->memberOf = proc.owner;
                continue;
            }
        }
        ResolveName(*n, &proc, optionExplicit);
        if (n->bind == Bind::Dynamic && !optionExplicit) {
            // With three locals, the first unknown x reserves slot 3, and a later X in the same
            // procedure gets 3 again.
            auto [slot, added] = implicit.try_emplace(n->lower, static_cast<int>(proc.localNames.size()));
            if (added) {
                proc.localNames.push_back(n->name);
                proc.localIsConst.push_back(false);
            }
            n->implicitLocal = slot->second;
        }
    }
}

// Script-level names come before built-ins, so a script's own Left hides the built-in one.
void Engine::ResolveName(NameExpr& n, ProcDef*, bool optionExplicit) {
    int g = FindGlobal(n.lower);
    if (g >= 0) {
        n.bind = Bind::Global;
        n.index = g;
        return;
    }
    if (const Builtin* b = FindBuiltin(n.lower)) {
        n.bind = Bind::Builtin;
        n.builtin = b;
        return;
    }
    n.bind = Bind::Dynamic;
    n.explicitOnly = optionExplicit;
}

// Binds at run time what Resolve left open, and stores the result in the expression itself.
// Script-level names are tried again first, since code added later may have declared one.
void Engine::BindDynamic(const NameExpr& n, Frame&) {
    int g = FindGlobal(n.lower);
    if (g >= 0) {
        n.bind = Bind::Global;
        n.index = g;
        return;
    }
    for (std::size_t i = 0; i < memberObjects_.size(); ++i) {
        if (memberObjects_[i].second && memberObjects_[i].second->GetTypeInfo().HasMember(n.name)) {
            n.bind = Bind::ObjectMember;
            n.index = static_cast<int>(i);
            return;
        }
    }
    // Raised here, not while resolving, because the name might still have turned up as a
    // script-level name or an object's member.
    if (n.explicitOnly) ThrowRuntimeError(err::kUndefined, n.name);
    if (n.implicitLocal >= 0) {
        n.bind = Bind::Local;
        n.index = n.implicitLocal;
        return;
    }
    // Without a reserved local slot, the name becomes a new script-level variable that other code
    // can find.
    n.index = AddGlobal(n.name, GlobalKind::Variable);
    n.bind = Bind::Global;
}

const ProcDef* Engine::FindProcedure(const std::string& name) const {
    int g = FindGlobal(ToLower(name));
    if (g < 0 || globals_[g].kind != GlobalKind::Procedure) return nullptr;
    return globals_[g].proc;
}

// If Foo, Bar and then Foo again were defined, the result is Bar and the second Foo.
std::vector<const ProcDef*> Engine::Procedures() const {
    std::vector<const ProcDef*> out;
    for (const ProcDef* p : procOrder_) {
        // A procedure defined again by later code replaces the earlier one.
        const ProcDef* current = FindProcedure(p->name);
        if (current == p) out.push_back(p);
    }
    return out;
}

// An unknown name gives nullopt, while a wrong argument count throws. The procedure gets pointers
// to the caller's own args, not copies.
std::optional<Variant> Engine::Run(const std::string& name, std::vector<Variant>& args, const StopHook& stop) {
    const ProcDef* p = FindProcedure(name);
    if (!p) return std::nullopt;
    if (args.size() != p->params.size()) ThrowRuntimeError(err::kWrongArgCount, name);
    std::vector<Variant*> refs;
    refs.reserve(args.size());
    for (Variant& a : args) refs.push_back(&a);
    RunGuard guard(*this, stop);
    return CallProcRefs(*p, refs);
}

int Engine::ShowMsgBox(const std::string& prompt, int buttons, const std::string& title) {
    // Without a handler the box counts as answered with OK at once.
    if (msgBox_) return msgBox_(prompt, buttons, title);
    return 1;  // vbOK
}

}  // namespace sv::vbs

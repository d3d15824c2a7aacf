// Code made while a script runs: Eval (an expression in the caller's scope), Execute
// (statements in the caller's scope), ExecuteGlobal (code added at script level, as the
// host adds it) and GetRef (a procedure as an object to call later).
#include "platform/vbscript/Engine.h"

#include "platform/vbscript/Lexer.h"
#include "platform/vbscript/Parser.h"

namespace sv::vbs {

using namespace automation;

void Engine::ResolveInFrame(Program& program, const Frame& f) {
    Declare(program);
    for (const auto& proc : program.procs) ResolveProc(*proc, program.optionExplicit);
    for (const auto& cls : program.classes)
        for (const auto& proc : cls->procs) ResolveProc(*proc, program.optionExplicit);
    std::unordered_map<std::string, int> locals;
    if (f.proc)
        for (std::size_t i = 0; i < f.proc->localNames.size(); ++i)
            if (!f.proc->localNames[i].empty()) locals.emplace(ToLower(f.proc->localNames[i]), static_cast<int>(i));
    for (NameExpr* n : program.uses) {
        if (auto it = locals.find(n->lower); it != locals.end()) {
            n->bind = Bind::Local;
            n->index = it->second;
            if (it->second == 0 && f.proc->isFunction) n->selfProc = f.proc;  // the function calls itself
            continue;
        }
        if (f.proc && f.proc->owner) {
            if (auto m = f.proc->owner->memberIndex.find(n->lower); m != f.proc->owner->memberIndex.end()) {
                n->bind = Bind::Member;
                n->index = m->second;
                n->memberOf = f.proc->owner;
                continue;
            }
        }
        ResolveName(*n, nullptr, f.optionExplicit);
    }
}

Variant Engine::CallScoped(Scoped what, std::vector<Variant>& args, Frame& f) {
    const Variant code = args[0].IsObject() ? ValueOf(args[0]) : args[0];
    // Eval gives a value that is no text as it is; Execute runs only text.
    if (!code.IsString() && what == Scoped::Eval) return code;
    if (!code.IsString() && what == Scoped::Execute) ThrowRuntimeError(err::kTypeMismatch);
    const std::string text = CStr(code);
    if (what == Scoped::GetRef) {
        const ProcDef* p = FindProcedure(text);
        if (!p) ThrowRuntimeError(err::kInvalidCall);
        return Variant(DispatchPtr(std::make_shared<ProcRef>(*p, link_)));
    }
    try {
        if (what == Scoped::ExecuteGlobal) {
            RunProgram(ParseProgram(text, *stop_));
            return Variant();
        }
        std::unique_ptr<Program> program = ParseProgram(text, *stop_, what == Scoped::Eval);
        ResolveInFrame(*program, f);
        Program& p = *program;
        // Code that defines procedures or classes stays; an expression or plain statements
        // go once they ran, so a script calling Eval for every page does not grow.
        const bool keep = !p.procs.empty() || !p.classes.empty();
        if (keep) programs_.push_back(std::move(program));
        if (what == Scoped::Eval) return Eval(*p.expression, f);
        ExecBlock(p.body, f);
        return Variant();
    } catch (ScriptError& e) {
        // Reported at the statement that called Eval or Execute; a text missing an
        // expression is a syntax error there.
        if (e.number == err::kExpectedExpression && e.source == kCompileSource) {
            e.number = err::kSyntax;
            e.description = ErrorDescription(err::kSyntax);
        }
        e.line = 0;
        e.column = 0;
        e.text.clear();
        throw;
    }
}

Variant Engine::CallRef(const ProcDef& p, std::vector<Variant>& args) {
    if (args.size() != p.params.size()) ThrowRuntimeError(err::kWrongArgCount, p.name);
    RunGuard guard(*this, *stop_);
    std::vector<Variant*> refs;
    refs.reserve(args.size());
    for (Variant& a : args) refs.push_back(&a);
    return CallProcRefs(p, refs);
}

}  // namespace sv::vbs

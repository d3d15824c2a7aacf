/*
 * Decides from a script's parsed text, without running it, whether its procedures could leave
 * something behind for a later run. The constructor gathers the script-level names, classes and
 * procedures; Find then walks each procedure body, where Changes judges the targets written to and
 * Scan judges what expressions call. Both report through found_, which is never cleared and ends
 * the walk early. Local names and open With objects belong to the procedure being walked, so
 * procedures are taken one after another.
 */
#include "engine/ScriptState.h"

#include "foundation/UtilStrings.h"
#include "platform/vbscript/Parser.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace sv {

namespace {

using namespace vbs;

// The host's named objects (lower case), shared by every page of a process.
const std::set<std::string> kSharedObjects = {"vxserver", "image",    "proc",       "repair", "tools",
                                               "advcolor", "reader1d", "datamatrix", "pdf417", "qr"};
// Members of "Proc" that belong to the copy being read (set afresh for every copy), and its
// methods that change nothing.
const std::set<std::string> kPageMembers = {"ximage", "xdx",   "xdy",          "xdscalex",
                                            "xdscaley", "xdrot", "xtestmessage", "xadjbc"};

// Keeps a reference to the program and raw pointers into its tree, so the program must outlive it.
// Names are compared in lower case, because VBScript ignores letter case.
class StateFinder {
public:
    explicit StateFinder(const Program& program) : program_(program) {
        // Constants are left out: a value that cannot change carries nothing to the next page.
        for (const GlobalDecl& g : program.globals)
            if (!g.isConst) globals_.insert(ToLowerAscii(g.name));
        for (const auto& c : program.classes) {
            classes_.insert(c->lower);
            // Methods of all classes share one set, so a name found in it says only that some
            // class of the script has such a method, not which one.
            for (const auto& proc : c->procs) methods_.insert(proc->lower);
        }
        // When two procedures share a name, the later one replaces the earlier in the map.
        for (const auto& proc : program.procs) procs_[proc->lower] = proc.get();
        // Must follow the loop over the classes, because it looks up the class name of each New in
        // classes_.
        CollectScriptLevel(program.body);
    }

    // Class methods are walked like plain procedures, since they can write script-level variables
    // too. Whether anything calls a procedure is not asked: one that is never called still counts.
    bool Find() {
        for (const auto& proc : program_.procs) Walk(*proc);
        for (const auto& c : program_.classes)
            for (const auto& proc : c->procs) Walk(*proc);
        return found_;
    }

private:
    // Script-level variables made by assignment, and those holding objects of the script's classes.
    void CollectScriptLevel(const Block& block) {
        for (const StmtPtr& s : block) {
            if (s->kind != StmtKind::Assign) continue;
            const auto& a = static_cast<const AssignStmt&>(*s);
            // Only a plain name creates a variable by assignment; an element or a member as target
            // needs one that already exists.
            if (a.target->kind != ExprKind::Name) continue;
            const std::string name = static_cast<const NameExpr&>(*a.target).lower;
            globals_.insert(name);
            // With a class Counter in the script, Set kept = New Counter puts kept in both
            // globals_ and classObjects_. An object of a class the script does not define, such as
            // RegExp, enters globals_ alone.
            if (a.value->kind == ExprKind::New &&
                classes_.count(ToLowerAscii(static_cast<const NewExpr&>(*a.value).className)) != 0)
                classObjects_.insert(name);
        }
    }

    void Walk(const ProcDef& proc) {
        // Must be complete before the body is walked: a local or parameter hides the script-level
        // variable of the same name, and a name left over from the previous procedure would hide
        // one wrongly.
        locals_.clear();
        for (const std::string& name : proc.localNames) locals_.insert(ToLowerAscii(name));
        for (const Param& p : proc.params) locals_.insert(ToLowerAscii(p.name));
        with_.clear();
        WalkBlock(proc.body);
    }

    bool IsGlobal(const NameExpr& name) const {
        return locals_.count(name.lower) == 0 && globals_.count(name.lower) != 0;
    }

    // The name a chain of members, calls and parentheses starts from, and the member next to it.
    const NameExpr* Root(const Expr* e, std::string* firstMember) const {
        // Works from the outer end inwards, overwriting firstMember at each member, so the one
        // nearest the root remains. For Proc.xImage.Size(1) the call leads to Size, then to
        // xImage, then to the name proc, and firstMember ends as "ximage".
        while (e != nullptr) {
            switch (e->kind) {
                case ExprKind::Name: return static_cast<const NameExpr*>(e);
                case ExprKind::Member: {
                    const auto* m = static_cast<const MemberExpr*>(e);
                    if (firstMember != nullptr) *firstMember = ToLowerAscii(m->name);
                    e = m->object ? m->object.get() : (with_.empty() ? nullptr : with_.back());
                    break;
                }
                case ExprKind::Call: e = static_cast<const CallExpr*>(e)->target.get(); break;
                case ExprKind::Paren: e = static_cast<const ParenExpr*>(e)->inner.get(); break;
                // A chain that starts from anything else, such as a New expression, has no
                // variable at its base.
                default: return nullptr;
            }
        }
        return nullptr;
    }

    // A write to (or a method call on) what the expression names.
    void Changes(const Expr* target) {
        // An index adds no member, so total(3) = 1 is judged as a write to total itself. A member
        // write needs more: kept.Count = 1 counts when kept is in classObjects_, and Proc.xdX = 2
        // does not count because "xdx" is in kPageMembers.
        std::string member;
        const NameExpr* root = Root(target, &member);
        if (root == nullptr || locals_.count(root->lower) != 0) return;
        const bool onMember = !member.empty();
        if (!onMember && IsGlobal(*root)) found_ = true;  // the variable itself, or its element
        if (onMember && classObjects_.count(root->lower) != 0 && IsGlobal(*root)) found_ = true;
        // A script-level variable that takes the name of a host object hides it, so writes through
        // that name are not writes to the host.
        if (onMember && kSharedObjects.count(root->lower) != 0 && globals_.count(root->lower) == 0 &&
            !(root->lower == "proc" && kPageMembers.count(member) != 0))
            found_ = true;
    }

    // What an expression changes by what it calls: code run by Execute or ExecuteGlobal (not seen
    // here), a method of a kept object of the script's classes, or a script-level variable given
    // to a procedure of the script that writes the parameter it arrives in (by reference).
    void Scan(const Expr* e) {
        // Null is accepted so that callers can hand over optional parts, such as the step of a
        // For, unchecked. Once found_ is set nothing can change the answer.
        if (e == nullptr || found_) return;
        switch (e->kind) {
            case ExprKind::Name: {
                const std::string& name = static_cast<const NameExpr*>(e)->lower;
                // A local, a script-level variable or a procedure of the script with this name
                // hides the built-in statement. Otherwise the mere mention counts.
                if ((name == "execute" || name == "executeglobal") && locals_.count(name) == 0 && globals_.count(name) == 0 &&
                    procs_.count(name) == 0)
                    found_ = true;
                break;
            }
            case ExprKind::Member: {
                const auto* m = static_cast<const MemberExpr*>(e);
                const NameExpr* root = m->object ? Root(m->object.get(), nullptr) : nullptr;
                // Catches a method used inside an expression, as in n = kept.NextNumber(). The
                // pointer comparison requires the object to be the bare variable, and a member
                // that is no method of the script's classes is taken as a plain read.
                if (root != nullptr && root == m->object.get() && classObjects_.count(root->lower) != 0 &&
                    IsGlobal(*root) && methods_.count(ToLowerAscii(m->name)) != 0)
                    found_ = true;
                Scan(m->object.get());
                break;
            }
            case ExprKind::Call: {
                const auto* c = static_cast<const CallExpr*>(e);
                Scan(c->target.get());
                for (const ExprPtr& arg : c->args) Scan(arg.get());
                // Arguments have been scanned for their own calls by now; this asks the separate
                // question of what the callee does to them.
                if (c->target->kind == ExprKind::Name) PassedByReference(static_cast<const NameExpr&>(*c->target), c->args);
                break;
            }
            case ExprKind::Unary: Scan(static_cast<const UnaryExpr*>(e)->operand.get()); break;
            case ExprKind::Binary: {
                const auto* b = static_cast<const BinaryExpr*>(e);
                Scan(b->lhs.get());
                Scan(b->rhs.get());
                break;
            }
            case ExprKind::Paren: Scan(static_cast<const ParenExpr*>(e)->inner.get()); break;
            default: break;
        }
    }

    void PassedByReference(const NameExpr& callee, const std::vector<ExprPtr>& args) {
        const auto proc = procs_.find(callee.lower);
        // Array elements and built-in functions have the same call form and end here, as does a
        // local that hides a procedure.
        if (proc == procs_.end() || locals_.count(callee.lower) != 0) return;
        const std::vector<Param>& params = proc->second->params;
        // Arguments pair with parameters by position, and surplus ones are ignored. An argument in
        // parentheses of its own is a Paren expression, which VBScript passes by value, so it is
        // skipped.
        for (std::size_t i = 0; i < args.size() && i < params.size(); ++i) {
            // A variable, or an element of an array variable, arrives by reference.
            if (!args[i] || (args[i]->kind != ExprKind::Name && args[i]->kind != ExprKind::Call) || !params[i].byRef) continue;
            // Given Sub Bump(ByRef n) containing n = n + 1, the call Bump(total) with a
            // script-level total has root total, and Writes finds the assignment to n, so found_
            // is set.
            const NameExpr* root = Root(args[i].get(), nullptr);
            if (root != nullptr && IsGlobal(*root) && Writes(proc->second->body, ToLowerAscii(params[i].name)))
                found_ = true;
        }
    }

    // Whether the block assigns the variable (or a member or element of it), or calls a method on it.
    static bool Writes(const Block& block, const std::string& name) {
        // Follows members and indexes down to the base name, so n, n(2) and n.Count all lead to n.
        const auto named = [&name](const Expr* e) {
            while (e != nullptr) {
                if (e->kind == ExprKind::Name) return static_cast<const NameExpr*>(e)->lower == name;
                if (e->kind == ExprKind::Member) e = static_cast<const MemberExpr*>(e)->object.get();
                else if (e->kind == ExprKind::Call) e = static_cast<const CallExpr*>(e)->target.get();
                else return false;
            }
            return false;
        };
        for (const StmtPtr& s : block) {
            switch (s->kind) {
                case StmtKind::Assign:
                    if (named(static_cast<const AssignStmt&>(*s).target.get())) return true;
                    break;
                case StmtKind::Call:
                    // Matches n.Add 1, whose base is n, but not Show n, where n is only an
                    // argument.
                    if (named(static_cast<const CallStmt&>(*s).call.get())) return true;
                    break;
                case StmtKind::ReDim:
                    for (const DimItem& item : static_cast<const ReDimStmt&>(*s).items)
                        if (item.var->lower == name) return true;
                    break;
                case StmtKind::Erase:
                    if (static_cast<const EraseStmt&>(*s).var->lower == name) return true;
                    break;
                case StmtKind::For: {
                    const auto& f = static_cast<const ForStmt&>(*s);
                    // The loop itself assigns its counter, so this is a write even when the body
                    // is empty.
                    if (f.var->lower == name || Writes(f.body, name)) return true;
                    break;
                }
                case StmtKind::ForEach: {
                    const auto& f = static_cast<const ForEachStmt&>(*s);
                    if (f.var->lower == name || Writes(f.body, name)) return true;
                    break;
                }
                case StmtKind::If: {
                    const auto& i = static_cast<const IfStmt&>(*s);
                    for (const auto& branch : i.branches)
                        if (Writes(branch.second, name)) return true;
                    if (Writes(i.elseBlock, name)) return true;
                    break;
                }
                case StmtKind::Select: {
                    const auto& sel = static_cast<const SelectStmt&>(*s);
                    for (const auto& c : sel.cases)
                        if (Writes(c.body, name)) return true;
                    if (Writes(sel.elseBlock, name)) return true;
                    break;
                }
                case StmtKind::Do:
                    if (Writes(static_cast<const DoStmt&>(*s).body, name)) return true;
                    break;
                case StmtKind::With:
                    if (Writes(static_cast<const WithStmt&>(*s).body, name)) return true;
                    break;
                default: break;
            }
        }
        return false;
    }

    void WalkBlock(const Block& block) {
        for (const StmtPtr& s : block) {
            if (found_) return;
            WalkStmt(*s);
        }
    }

    void WalkStmt(const Stmt& s) {
        switch (s.kind) {
            case StmtKind::Assign: {
                const auto& a = static_cast<const AssignStmt&>(s);
                Changes(a.target.get());
                // The target is scanned as well as judged, because its index can call something:
                // in a(kept.NextNumber()) = 1 the array may be local while the call changes kept.
                Scan(a.target.get());
                Scan(a.value.get());
                break;
            }
            case StmtKind::Call: {
                // A method called on a kept object or a shared one; a call of a procedure of
                // the script is judged where that procedure is walked.
                const Expr* call = static_cast<const CallStmt&>(s).call.get();
                // A method of a shared host object counts as a change whatever it does, since its
                // code is not in the script; the names in kPageMembers are let through for Proc.
                std::string member;
                if (Root(call, &member) != nullptr && !member.empty()) Changes(call);
                Scan(call);
                break;
            }
            case StmtKind::ReDim:
                for (const DimItem& item : static_cast<const ReDimStmt&>(s).items) Changes(item.var.get());
                break;
            case StmtKind::Erase: Changes(static_cast<const EraseStmt&>(s).var.get()); break;
            case StmtKind::If: {
                // Every branch is walked, because which one will run is not known from the text.
                const auto& i = static_cast<const IfStmt&>(s);
                for (const auto& branch : i.branches) Scan(branch.first.get()), WalkBlock(branch.second);
                WalkBlock(i.elseBlock);
                break;
            }
            case StmtKind::Select: {
                const auto& sel = static_cast<const SelectStmt&>(s);
                Scan(sel.subject.get());
                for (const auto& c : sel.cases) {
                    for (const ExprPtr& value : c.values) Scan(value.get());
                    WalkBlock(c.body);
                }
                WalkBlock(sel.elseBlock);
                break;
            }
            case StmtKind::For: {
                const auto& f = static_cast<const ForStmt&>(s);
                // A counter not declared in the procedure is the script-level variable of that
                // name if there is one, and its last value stays after the loop.
                Changes(f.var.get());
                for (const Expr* e : {f.from.get(), f.to.get(), f.step.get()}) Scan(e);
                WalkBlock(f.body);
                break;
            }
            case StmtKind::ForEach: {
                const auto& f = static_cast<const ForEachStmt&>(s);
                Changes(f.var.get());
                Scan(f.collection.get());
                WalkBlock(f.body);
                break;
            }
            case StmtKind::Do: {
                const auto& d = static_cast<const DoStmt&>(s);
                Scan(d.cond.get());
                WalkBlock(d.body);
                break;
            }
            case StmtKind::With: {
                const auto& w = static_cast<const WithStmt&>(s);
                Scan(w.object.get());
                with_.push_back(w.object.get());
                WalkBlock(w.body);
                with_.pop_back();
                break;
            }
            default: break;
        }
    }

    const Program& program_;
    // Filled by the constructor and fixed from then on, except locals_, which Walk refills for
    // each procedure.
    std::set<std::string> globals_, classes_, classObjects_, locals_, methods_;
    std::map<std::string, const ProcDef*> procs_;
    std::vector<const Expr*> with_;
    bool found_ = false;
};

}  // namespace

bool ScriptKeepsPageState(const std::string& text) {
    // Declared outside the try block so that the tree lives on while StateFinder points into it.
    std::unique_ptr<Program> program;
    try {
        program = ParseProgram(text);
    } catch (...) {
        return false;
    }
    return StateFinder(*program).Find();
}

}  // namespace sv

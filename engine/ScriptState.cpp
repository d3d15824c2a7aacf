#include "engine/ScriptState.h"

#include "foundation/UtilStrings.h"
#include "platform/vbscript/Parser.h"

#include <algorithm>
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

class StateFinder {
public:
    explicit StateFinder(const Program& program) : program_(program) {
        for (const GlobalDecl& g : program.globals)
            if (!g.isConst) globals_.insert(ToLowerAscii(g.name));
        for (const auto& c : program.classes) classes_.insert(c->lower);
        CollectScriptLevel(program.body);
    }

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
            if (a.target->kind != ExprKind::Name) continue;
            const std::string name = static_cast<const NameExpr&>(*a.target).lower;
            globals_.insert(name);
            if (a.value->kind == ExprKind::New &&
                classes_.count(ToLowerAscii(static_cast<const NewExpr&>(*a.value).className)) != 0)
                classObjects_.insert(name);
        }
    }

    void Walk(const ProcDef& proc) {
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
                default: return nullptr;
            }
        }
        return nullptr;
    }

    // A write to (or a method call on) what the expression names.
    void Changes(const Expr* target) {
        std::string member;
        const NameExpr* root = Root(target, &member);
        if (root == nullptr || locals_.count(root->lower) != 0) return;
        const bool onMember = !member.empty();
        if (!onMember && IsGlobal(*root)) found_ = true;  // the variable itself, or its element
        if (onMember && classObjects_.count(root->lower) != 0 && IsGlobal(*root)) found_ = true;
        if (onMember && kSharedObjects.count(root->lower) != 0 && globals_.count(root->lower) == 0 &&
            !(root->lower == "proc" && kPageMembers.count(member) != 0))
            found_ = true;
    }

    void WalkBlock(const Block& block) {
        for (const StmtPtr& s : block) {
            if (found_) return;
            WalkStmt(*s);
        }
    }

    void WalkStmt(const Stmt& s) {
        switch (s.kind) {
            case StmtKind::Assign: Changes(static_cast<const AssignStmt&>(s).target.get()); break;
            case StmtKind::Call: {
                // A method called on a kept object or a shared one; a call of a procedure of
                // the script is judged where that procedure is walked.
                const Expr* call = static_cast<const CallStmt&>(s).call.get();
                std::string member;
                if (Root(call, &member) != nullptr && !member.empty()) Changes(call);
                break;
            }
            case StmtKind::ReDim:
                for (const DimItem& item : static_cast<const ReDimStmt&>(s).items) Changes(item.var.get());
                break;
            case StmtKind::Erase: Changes(static_cast<const EraseStmt&>(s).var.get()); break;
            case StmtKind::If: {
                const auto& i = static_cast<const IfStmt&>(s);
                for (const auto& branch : i.branches) WalkBlock(branch.second);
                WalkBlock(i.elseBlock);
                break;
            }
            case StmtKind::Select: {
                const auto& sel = static_cast<const SelectStmt&>(s);
                for (const auto& c : sel.cases) WalkBlock(c.body);
                WalkBlock(sel.elseBlock);
                break;
            }
            case StmtKind::For: {
                const auto& f = static_cast<const ForStmt&>(s);
                Changes(f.var.get());
                WalkBlock(f.body);
                break;
            }
            case StmtKind::ForEach: {
                const auto& f = static_cast<const ForEachStmt&>(s);
                Changes(f.var.get());
                WalkBlock(f.body);
                break;
            }
            case StmtKind::Do: WalkBlock(static_cast<const DoStmt&>(s).body); break;
            case StmtKind::With: {
                const auto& w = static_cast<const WithStmt&>(s);
                with_.push_back(w.object.get());
                WalkBlock(w.body);
                with_.pop_back();
                break;
            }
            default: break;
        }
    }

    const Program& program_;
    std::set<std::string> globals_, classes_, classObjects_, locals_;
    std::vector<const Expr*> with_;
    bool found_ = false;
};

}  // namespace

bool ScriptKeepsPageState(const std::string& text) {
    std::unique_ptr<Program> program;
    try {
        program = ParseProgram(text);
    } catch (...) {
        return false;
    }
    return StateFinder(*program).Find();
}

}  // namespace sv

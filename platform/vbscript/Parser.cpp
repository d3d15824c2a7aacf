// Statement half of the parser: the script level with its procedures, Option Explicit and
// script-level declarations, blocks, and each statement form (If in its block and one-line
// shapes, Select Case, the loops, With, Dim and ReDim, Exit, On Error, assignments and Sub
// calls with or without parentheses). Each scope's declarations and name uses are recorded
// for the engine to resolve; ParserExpr.cpp parses the expressions.
#include "platform/vbscript/Parser.h"

#include "platform/automation/Dispatch.h"
#include "platform/vbscript/ScriptError.h"

#include <utility>

namespace sv::vbs {

using namespace err;

// The constructor tokenizes the whole text, so a bad character or literal throws before any
// parsing starts. With `expression` set the text must be one expression, whose tree lands in
// Program::expression; otherwise it is read as a script.
std::unique_ptr<Program> ParseProgram(std::string_view source, const StopHook& stop, bool expression) {
    Parser parser(source, stop);
    return expression ? parser.RunExpression() : parser.Run();
}

Parser::Parser(std::string_view source, const StopHook& stop)
    : source_(source), stop_(stop), tokens_(Tokenize(source, stop)) {}

std::unique_ptr<Program> Parser::Run() {
    program_ = std::make_unique<Program>();
    program_->source = std::string(source_);
    ParseTopLevel();
    // ReDim inside a procedure resizes a script-level array of that name, wherever in the
    // script its Dim stands; the local it declared goes unnamed and unused.
    for (auto [proc, slot] : redimLocals_) {
        std::string& name = proc->localNames[static_cast<std::size_t>(slot)];
        auto it = globalNames_.find(ToLower(name));
        // Only the name is emptied; the slot stays, so the indexes of later locals do not shift. A
        // constant, procedure or class of that name does not count, and the local then keeps its
        // name.
        if (it != globalNames_.end() && it->second == GlobalName::Variable) name.clear();
    }
    return std::move(program_);
}

std::unique_ptr<Program> Parser::RunExpression() {
    program_ = std::make_unique<Program>();
    program_->source = std::string(source_);
    program_->expression = ParseExpr();
    SkipSeparators();
    // Separators may trail the expression, but a further token may not: "1 + 2 :" passes and "1 2"
    // fails.
    if (!Peek().is(Tok::End)) Fail(kExpectedEos);
    return std::move(program_);
}

// ---- tokens

const Token& Parser::Peek(int ahead) const {
    // Looking beyond the end yields the last token again, so callers can look ahead without a
    // bounds check. This needs tokens_ to hold at least one token.
    std::size_t i = pos_ + static_cast<std::size_t>(ahead);
    return i < tokens_.size() ? tokens_[i] : tokens_.back();
}

const Token& Parser::Next() {
    const Token& t = Peek();
    // The position never moves past the last token, so repeated calls at the end keep returning
    // it. The returned reference stays usable after the step, because parsing moves pos_ and
    // leaves tokens_ unchanged; many methods hold on to such references.
    if (pos_ + 1 < tokens_.size()) ++pos_;
    return t;
}

bool Parser::AcceptOp(std::string_view op) {
    if (!Peek().isOp(op)) return false;
    Next();
    return true;
}

bool Parser::AcceptKw(Kw kw) {
    if (!Peek().isKw(kw)) return false;
    Next();
    return true;
}

void Parser::ExpectOp(std::string_view op, std::int32_t error) {
    if (!AcceptOp(op)) Fail(error);
}

void Parser::ExpectKw(Kw kw, std::int32_t error) {
    if (!AcceptKw(kw)) Fail(error);
}

bool Parser::IsNameToken(const Token& t) {
    // Property and Step are keywords only in certain positions and can otherwise be names, so
    // "step = 2" is an assignment. Every other reserved word is refused as a name.
    return t.kind == Tok::Name && (t.kw == Kw::None || t.kw == Kw::Property || t.kw == Kw::Step);
}

std::string Parser::ExpectName() {
    const Token& t = Peek();
    if (!IsNameToken(t)) Fail(kExpectedIdent);
    Next();
    return t.text;
}

void Parser::Fail(std::int32_t error, const Token& at) const {
    ThrowCompileError(error, at.line, at.column, SourceLine(source_, at.line));
}

void Parser::Interrupt() const {
    throw ScriptError(kUserInterrupt, kRuntimeSource, ErrorDescription(kUserInterrupt), Peek().line, Peek().column);
}

void Parser::SkipSeparators() {
    while (Peek().is(Tok::Newline) || Peek().is(Tok::Colon)) Next();
}

bool Parser::AtStatementEnd() const {
    const Token& t = Peek();
    // End closes a statement without a separator, which is what allows "x = 1 End Sub" on one
    // line. Else does so only while a one-line If is open. The token is left in place for the
    // caller that expects it.
    return t.endsStatement() || t.isKw(Kw::End) || (singleLineIf_ > 0 && t.isKw(Kw::Else));
}

void Parser::ExpectEndOfStatement() {
    if (!AtStatementEnd()) Fail(kExpectedEos);
}

// ---- declarations

bool Parser::IsDeclared(const std::string& lower) const {
    // Inside a procedure the script-level names are deliberately not consulted, since a
    // script-level Dim may still follow further down. A ReDim there may therefore declare a local
    // that Run later strips of its name.
    if (scope_.proc) {
        if (scope_.locals.count(lower) > 0) return true;
        if (class_)
            for (const FieldDecl& fd : class_->fields)
                if (ToLower(fd.name) == lower) return true;
        return false;
    }
    return globalNames_.count(lower) > 0;
}

int Parser::DeclareLocal(const std::string& name, const Token& at, bool isConst) {
    std::string lower = ToLower(name);
    if (scope_.locals.count(lower)) Fail(kNameRedefined, at);
    // The slot is the index into localNames, and localIsConst must grow in step with it. In
    // "Function F(a, b)" F has slot 0, a has 1, b has 2, and the first Dim of the body gets 3.
    // Requires scope_.proc to be set.
    int slot = static_cast<int>(scope_.proc->localNames.size());
    scope_.proc->localNames.push_back(name);
    scope_.proc->localIsConst.push_back(isConst);
    scope_.locals[lower] = slot;
    return slot;
}

void Parser::DeclareGlobal(const std::string& name, const Token& at, bool isConst, Variant value) {
    std::string lower = ToLower(name);
    // Variables, constants, procedures and classes share this one table, keyed by lower-cased
    // name, so "Dim Foo" after "Sub foo" fails.
    if (globalNames_.count(lower)) Fail(kNameRedefined, at);
    globalNames_[lower] = isConst ? GlobalName::Constant : GlobalName::Variable;
    program_->globals.push_back({name, isConst, std::move(value), at.line, at.column});
}

void Parser::DeclareVariable(const Token& at) {
    if (scope_.proc) DeclareLocal(at.text, at, false);
    else DeclareGlobal(at.text, at, false, Variant());
}

std::unique_ptr<NameExpr> Parser::MakeName(const Token& t) {
    auto n = At<NameExpr>(t);
    n->name = t.text;
    n->lower = t.lower;
    // The list holds plain pointers to nodes owned by the syntax tree. They survive moves of the
    // owning pointer, but whoever discards a parsed tree must also drop its entries here, as
    // ParseAssignOrCall does before it reads a target again.
    if (scope_.proc) scope_.proc->uses.push_back(n.get());
    else program_->uses.push_back(n.get());
    return n;
}

// ---- script level

void Parser::ParseTopLevel() {
    while (true) {
        SkipSeparators();
        const Token& t = Peek();
        if (t.is(Tok::End)) return;
        if (t.isKw(Kw::Sub) || t.isKw(Kw::Function)) {
            ParseProcedure(false);
        } else if (t.isKw(Kw::Public) || t.isKw(Kw::Private)) {
            bool isPrivate = t.isKw(Kw::Private);
            Next();
            if (Peek().isKw(Kw::Sub) || Peek().isKw(Kw::Function)) {
                ParseProcedure(isPrivate);
            } else if (Peek().isKw(Kw::Const)) {
                program_->body.push_back(ParseConst());
            } else {
                // ParseDim consumes the leading keyword itself, so the position goes back onto
                // Public or Private.
                --pos_;  // the modifier acts as Dim
                program_->body.push_back(ParseDim(false));
            }
        } else if (t.isKw(Kw::Option)) {
            Next();
            // Explicit is not in Kw, so it is matched by its lower-cased text and stays usable as
            // an ordinary name elsewhere.
            if (Peek().lower != "explicit") Fail(kSyntax);
            Next();
            program_->optionExplicit = true;
        } else if (t.isKw(Kw::Class)) {
            ParseClass();
        } else if (t.isKw(Kw::Property) && (Peek(1).isKw(Kw::Get) || Peek(1).isKw(Kw::Let) || Peek(1).isKw(Kw::Set))) {
            // Only Property followed by Get, Let or Set is refused here; otherwise it is handled
            // as a plain name, as in "property = 3".
            Fail(1048);  // Must be defined inside a Class
        } else if (AtBlockEnd()) {
            // These tokens close a block, but at script level no block is open, so they can only
            // be errors.
            if (t.isKw(Kw::Next)) Fail(kUnexpectedNext);
            if (t.isKw(Kw::Loop)) Fail(1038);
            Fail(kExpectedStatement);
        } else {
            program_->body.push_back(ParseStatement());
        }
        ExpectEndOfStatement();
    }
}

// Reads a procedure from its keyword to its End line and files it under the current class or the
// program. It is reached from the script level, from a class body and from statements inside
// script-level blocks, so scope_ and loops_ are set aside for the body and restored afterwards.
void Parser::ParseProcedure(bool isPrivate, bool isDefault) {
    const Token& kwTok = Next();
    ProcKind kind = kwTok.isKw(Kw::Function) ? ProcKind::Function : ProcKind::Sub;
    if (kwTok.isKw(Kw::Property)) {
        if (!class_) Fail(1048, kwTok);  // Must be defined inside a Class
        if (AcceptKw(Kw::Get)) kind = ProcKind::PropertyGet;
        else if (AcceptKw(Kw::Let)) kind = ProcKind::PropertyLet;
        else if (AcceptKw(Kw::Set)) kind = ProcKind::PropertySet;
        else Fail(1049);  // Expected Let or Set or Get in property declaration
    }
    const bool isProperty = kwTok.isKw(Kw::Property);
    const bool isFunction = kind == ProcKind::Function || kind == ProcKind::PropertyGet;
    const Token& nameTok = Peek();
    std::string name = ExpectName();
    auto proc = std::make_unique<ProcDef>();
    proc->name = name;
    proc->lower = ToLower(name);
    proc->isFunction = isFunction;
    proc->isPrivate = isPrivate;
    proc->kind = kind;
    proc->isDefault = isDefault;
    // Null for a script-level procedure; ParseExit relies on it to accept Exit Property.
    proc->owner = class_;
    proc->line = kwTok.line;
    if (!class_) {
        // A procedure defined again replaces the earlier one; any other name is taken.
        auto [it, added] = globalNames_.try_emplace(proc->lower, GlobalName::Procedure);
        if (!added && it->second != GlobalName::Procedure) Fail(kNameRedefined, nameTok);
    }

    Scope saved = std::move(scope_);
    scope_ = Scope{};
    scope_.proc = proc.get();
    // Slot 0 is reserved for the result in every procedure, so parameters start at slot 1 in Subs
    // too. Only a Function or Property Get maps its own name to that slot; as a result a parameter
    // or Dim with the same name fails there as a redefinition.
    proc->localNames.push_back(isFunction ? name : std::string());
    proc->localIsConst.push_back(false);
    if (isFunction) scope_.locals[proc->lower] = 0;

    if (AcceptOp("(")) {
        if (!AcceptOp(")")) {
            do {
                Param p;
                if (AcceptKw(Kw::ByVal)) p.byRef = false;
                else AcceptKw(Kw::ByRef);
                const Token& pt = Peek();
                p.name = ExpectName();
                // Empty parentheses after a parameter name are accepted and leave no trace in
                // Param.
                if (AcceptOp("(")) ExpectOp(")", kExpectedRParen);
                // Declaring parameters in order, right after slot 0, puts parameter i (from 0)
                // into slot i + 1. A repeated parameter name fails here.
                DeclareLocal(p.name, pt, false);
                proc->params.push_back(std::move(p));
            } while (AcceptOp(","));
            ExpectOp(")", kExpectedRParen);
        }
    }
    if ((kind == ProcKind::PropertyLet || kind == ProcKind::PropertySet) && proc->params.empty())
        Fail(1054, nameTok);  // Property set or let must have at least one argument
    // The body may begin on the line of the declaration ("Sub S() x = 1 End Sub").
    std::vector<Loop> savedLoops = std::move(loops_);
    // A moved-from vector has unspecified contents, so it is cleared explicitly. The body must not
    // see the loops around the procedure: in a Sub written inside a For block, "Exit For" is valid
    // only if the Sub has a For of its own.
    loops_.clear();
    proc->body = ParseBlock();
    if (isProperty) ExpectEnd(Kw::Property, 1050);  // Expected 'Property'
    else ExpectEnd(isFunction ? Kw::Function : Kw::Sub, isFunction ? kExpectedFunction : kExpectedSub);
    loops_ = std::move(savedLoops);
    scope_ = std::move(saved);
    // Moving the owning pointer leaves the ProcDef at its address, so the pointers kept in
    // redimLocals_ still hold when Run goes through them.
    if (class_) class_->procs.push_back(std::move(proc));
    else program_->procs.push_back(std::move(proc));
}

// ---- classes

void Parser::ParseClass() {
    const Token& kwTok = Next();
    const Token& nameTok = Peek();
    auto cls = std::make_shared<ClassDef>();
    cls->name = ExpectName();
    cls->lower = ToLower(cls->name);
    cls->line = kwTok.line;
    // Unlike a procedure, a class cannot replace an earlier definition of the same name.
    if (globalNames_.count(cls->lower)) Fail(kNameRedefined, nameTok);
    globalNames_[cls->lower] = GlobalName::Class;
    ExpectEndOfStatement();
    // While class_ is set, ParseProcedure adds to this class and accepts Property, and IsDeclared
    // also looks at the fields. It must be null again before script-level parsing goes on, or
    // later procedures would land in the class.
    class_ = cls.get();
    while (true) {
        SkipSeparators();
        const Token& t = Peek();
        if (t.isKw(Kw::End) || t.is(Tok::End)) break;
        bool isPrivate = false, isDefault = false, modifier = false;
        if (t.isKw(Kw::Public) || t.isKw(Kw::Private)) {
            isPrivate = t.isKw(Kw::Private);
            modifier = true;
            Next();
            // Default is not in Kw either and is matched by text. Right after Public or Private it
            // is always taken as the specifier, so a field of that name cannot come first there.
            if (Peek().kind == Tok::Name && Peek().lower == "default") {
                if (isPrivate) Fail(1057);  // 'Default' specification must also specify 'Public'
                isDefault = true;
                Next();
            }
        }
        const Token& what = Peek();
        if (what.isKw(Kw::Sub) || what.isKw(Kw::Function) || what.isKw(Kw::Property)) {
            if (isDefault && what.isKw(Kw::Property) && !Peek(1).isKw(Kw::Get))
                Fail(1056);  // 'Default' specification can only be on Property Get
            ParseProcedure(isPrivate, isDefault);
        } else if (isDefault) {
            Fail(kSyntax);
        } else if (what.isKw(Kw::Dim) && !modifier) {
            Next();
            ParseFields(false);
        } else if (modifier) {
            // The modifier is already consumed, so the field names follow directly. A reserved
            // word such as Const fails in ParseFields as a missing identifier.
            ParseFields(isPrivate);
        } else {
            Fail(kExpectedStatement);
        }
        ExpectEndOfStatement();
    }
    ExpectEnd(Kw::Class, 1047);  // Expected 'Class'
    class_ = nullptr;
    // Runs only once the class is complete, because members refer to fields by index and a name's
    // Get, Let and Set may stand anywhere in the body.
    FinishClass(*cls);
    program_->classes.push_back(std::move(cls));
}

void Parser::ParseFields(bool isPrivate) {
    do {
        FieldDecl fd;
        fd.name = ExpectName();
        fd.isPublic = !isPrivate;
        if (AcceptOp("(")) {
            // "a()" is marked as an array with no bounds, while "a(2, 3)" gets the bounds 2 and 3.
            // Bounds must be whole number literals; a sign or a name fails.
            fd.isArray = true;
            if (!AcceptOp(")")) {
                do {
                    const Token& n = Peek();
                    if (!n.is(Tok::Integer)) Fail(kExpectedInteger);
                    Next();
                    fd.bounds.push_back(static_cast<std::int32_t>(n.number));
                } while (AcceptOp(","));
                ExpectOp(")", kExpectedRParen);
            }
        }
        class_->fields.push_back(std::move(fd));
    } while (AcceptOp(","));
}

// Merges fields and procedures into one member per name, rejects clashes, picks out the default
// member and the two class event Subs, and then builds the type information from the result.
// Fields go first, so the procedure pass can detect a clash with a field through m.field.
void Parser::FinishClass(ClassDef& c) {
    auto redefined = [&](int line) { ThrowCompileError(kNameRedefined, line, 0, SourceLine(source_, line)); };
    auto member = [&](const std::string& name) -> ClassMember& {
        // Finds the member or creates it at the end of c.members; the index is taken before the
        // append, so it names the new element. A new member starts out private and becomes public
        // with its first public part. The returned reference is valid only until the next member
        // is created.
        auto [it, added] = c.memberIndex.try_emplace(ToLower(name), static_cast<int>(c.members.size()));
        if (added) {
            c.members.emplace_back();
            c.members.back().name = name;
            c.members.back().isPublic = false;
        }
        return c.members[static_cast<std::size_t>(it->second)];
    };
    for (std::size_t i = 0; i < c.fields.size(); ++i) {
        // The lookup has to come before member(), which would create the entry and hide the
        // duplicate. A clash between fields is reported at the line of the class.
        if (c.memberIndex.count(ToLower(c.fields[i].name))) redefined(c.line);
        ClassMember& m = member(c.fields[i].name);
        m.field = static_cast<int>(i);
        m.isPublic = c.fields[i].isPublic;
    }
    for (const auto& p : c.procs) {
        ClassMember& m = member(p->name);
        // Refers to the pointer that fits the kind of procedure, so the duplicate test and the
        // assignment below work the same for all four.
        const ProcDef*& slot = p->kind == ProcKind::PropertyGet   ? m.get
                               : p->kind == ProcKind::PropertyLet ? m.let
                               : p->kind == ProcKind::PropertySet ? m.set
                                                                  : m.method;
        const bool isProperty = p->kind != ProcKind::Sub && p->kind != ProcKind::Function;
        // Get, Let and Set of one name may share a member. A second Get, a property next to a Sub
        // or Function, or any procedure named like a field is a redefinition.
        if (slot || m.field >= 0 || (isProperty ? m.method != nullptr : (m.get || m.let || m.set))) redefined(p->line);
        slot = p.get();
        m.isPublic = m.isPublic || !p->isPrivate;
        if (p->isDefault) {
            if (c.defaultMember >= 0) ThrowCompileError(1052, p->line, 0, SourceLine(source_, p->line));
            c.defaultMember = c.memberIndex[p->lower];
        }
        // The two Subs also remain ordinary members. A Function or property with one of these
        // names gets no special role.
        if (p->kind == ProcKind::Sub && (p->lower == "class_initialize" || p->lower == "class_terminate")) {
            if (!p->params.empty()) ThrowCompileError(1053, p->line, 0, SourceLine(source_, p->line));
            (p->lower == "class_initialize" ? c.initialize : c.terminate) = p.get();
        }
    }
    // What hosts see of the class's objects: the public members with their kinds.
    c.typeInfo.name = c.name;
    for (const ClassMember& m : c.members) {
        auto add = [&](automation::InvokeKind kind, int params) {
            automation::MemberInfo info;
            info.name = m.name;
            info.kind = kind;
            info.paramCount = params;
            info.returnType = automation::vbtype::kVariant;
            // The handler holds its own copy of the name and the kind, so it does not depend on
            // the ClassMember. It calls back into the object by name, leaving the choice of field
            // or procedure to Invoke.
            info.handler = [name = m.name, kind](automation::DispatchObject& self, std::vector<Variant>& args) {
                return self.Invoke(name, kind, args);
            };
            c.typeInfo.members.push_back(std::move(info));
        };
        using automation::InvokeKind;
        if (m.field >= 0 && m.isPublic) {
            add(InvokeKind::PropertyGet, 0);
            add(InvokeKind::PropertyLet, 1);
            add(InvokeKind::PropertySet, 1);
        }
        auto params = [](const ProcDef* p) { return static_cast<int>(p->params.size()); };
        // Each procedure is tested by itself, because m.isPublic speaks for the member as a whole.
        // A public Get with a private Let has m.isPublic set, yet only the PropertyGet is listed.
        if (m.method && !m.method->isPrivate) add(InvokeKind::Method, params(m.method));
        if (m.get && !m.get->isPrivate) add(InvokeKind::PropertyGet, params(m.get));
        if (m.let && !m.let->isPrivate) add(InvokeKind::PropertyLet, params(m.let));
        if (m.set && !m.set->isPrivate) add(InvokeKind::PropertySet, params(m.set));
    }
    if (c.defaultMember >= 0) c.typeInfo.defaultMember = c.members[static_cast<std::size_t>(c.defaultMember)].name;
}

// ---- blocks and statements

bool Parser::AtBlockEnd() const {
    const Token& t = Peek();
    if (t.is(Tok::End)) return true;
    if (t.kind != Tok::Name) return false;
    switch (t.kw) {
        case Kw::End: case Kw::Next: case Kw::Loop: case Kw::Wend: case Kw::Else: case Kw::ElseIf: case Kw::Case:
            return true;
        default:
            return false;
    }
}

// Reads statements up to any token that can close a block, without consuming it or checking that
// it fits; the caller does that. For a While closed by Next, the block returns at Next and
// ParseLoopBody then fails for the missing Wend. The end of the text also ends a block, so an
// unclosed one reaches the caller's error.
Block Parser::ParseBlock() {
    Block block;
    while (true) {
        SkipSeparators();
        if (AtBlockEnd()) return block;
        block.push_back(ParseStatement());
        ExpectEndOfStatement();
    }
}

void Parser::ExpectEnd(Kw what, std::int32_t error) {
    // Two different errors: without End it is the general one, while End followed by the wrong
    // word gives the caller's. "End Function" closing a Sub thus reports the missing Sub.
    if (!Peek().isKw(Kw::End)) Fail(kExpectedEnd);
    Next();
    ExpectKw(what, error);
}

StmtPtr Parser::ParseStatement() {
    CheckStop();
    // Blocks recurse into this method, so nesting_ grows with each open level. The limit turns
    // extremely deep nesting into error 1001 before the native stack runs out. Leave lowers the
    // count on every return and on exceptions.
    if (++nesting_ > 200) Fail(1001);
    struct Leave {
        int& n;
        ~Leave() { --n; }
    } leave{nesting_};

    const Token& t = Peek();
    // Tested before the switch so that Property and Step, which carry a keyword, can begin a
    // statement as names. A leading dot is a member of the enclosing With object.
    if (t.isOp(".") || IsNameToken(t)) return ParseAssignOrCall(false, false);
    if (t.kind != Tok::Name) Fail(kExpectedStatement);
    switch (t.kw) {
        case Kw::Me: return ParseAssignOrCall(false, false);
        case Kw::Dim: return ParseDim(false);
        case Kw::ReDim: return ParseDim(true);
        case Kw::Const: return ParseConst();
        case Kw::If: return ParseIf();
        case Kw::Select: return ParseSelect();
        case Kw::For: return ParseFor();
        case Kw::Do: return ParseDo();
        case Kw::While: return ParseWhile();
        case Kw::With: return ParseWith();
        case Kw::Exit: return ParseExit();
        case Kw::On: return ParseOnError();
        case Kw::Erase: return ParseErase();
        case Kw::Call:
        case Kw::Set: {
            Next();
            StmtPtr stmt = ParseAssignOrCall(t.kw == Kw::Set, t.kw == Kw::Call);
            // The statement is placed at Call or Set; ParseAssignOrCall had placed it at the
            // target that follows.
            stmt->line = t.line;
            stmt->column = t.column;
            return stmt;
        }
        case Kw::Stop: Next(); return At<NopStmt>(t);
        case Kw::Sub:
        case Kw::Function:
        case Kw::Public:
        case Kw::Private: {
            // Procedures defined inside a script-level block (If, loops) are script-level
            // procedures, whether or not the block runs.
            const bool modifier = t.kw == Kw::Public || t.kw == Kw::Private;
            const Token& what = Peek(modifier ? 1 : 0);
            if (scope_.proc || singleLineIf_ > 0 || !(what.isKw(Kw::Sub) || what.isKw(Kw::Function)))
                Fail(kExpectedStatement);
            if (modifier) Next();
            ParseProcedure(t.kw == Kw::Private);
            // The procedure itself went to program_->procs, so the block keeps only an empty
            // statement in its place.
            return At<NopStmt>(t);
        }
        default: Fail(kExpectedStatement);
    }
}

StmtPtr Parser::ParseDim(bool isReDim) {
    const Token& start = Next();  // Dim, ReDim, Public or Private
    if (isReDim) {
        auto stmt = At<ReDimStmt>(start);
        stmt->preserve = AcceptKw(Kw::Preserve);
        do {
            const Token& nameTok = Peek();
            ExpectName();
            // ReDim may introduce a name. With "Sub S() ReDim a(3) End Sub" and a later
            // script-level "Dim a", a first becomes a local recorded in redimLocals_, and Run then
            // clears its name so that the script-level array is meant.
            if (!IsDeclared(nameTok.lower)) {
                if (scope_.proc) redimLocals_.emplace_back(scope_.proc, DeclareLocal(nameTok.text, nameTok, false));
                else DeclareGlobal(nameTok.text, nameTok, false, Variant());
            }
            DimItem item;
            item.var = MakeName(nameTok);
            item.isArray = true;
            ExpectOp("(", kExpectedLParen);
            item.bounds = ParseArgs(")");
            for (const auto& b : item.bounds)
                if (!b) Fail(kExpectedExpression);
            ExpectOp(")", kExpectedRParen);
            stmt->items.push_back(std::move(item));
        } while (AcceptOp(","));
        return stmt;
    }
    auto stmt = At<DimStmt>(start);
    do {
        const Token& nameTok = Peek();
        ExpectName();
        DeclareVariable(nameTok);
        DimItem item;
        item.var = MakeName(nameTok);
        if (AcceptOp("(")) {
            item.isArray = true;
            if (!AcceptOp(")")) {
                do {
                    const Token& n = Peek();
                    // Dim takes only whole number literals as sizes, so "Dim a(n)" fails here
                    // while "ReDim a(n)" accepts any expression. "Dim a()" skips this loop and
                    // leaves an array without bounds.
                    if (!n.is(Tok::Integer)) Fail(kExpectedInteger);
                    Next();
                    auto lit = At<LiteralExpr>(n);
                    lit->value = Variant(static_cast<std::int32_t>(n.number));
                    item.bounds.push_back(std::move(lit));
                } while (AcceptOp(","));
                ExpectOp(")", kExpectedRParen);
            }
        }
        stmt->items.push_back(std::move(item));
    } while (AcceptOp(","));
    return stmt;
}

StmtPtr Parser::ParseConst() {
    const Token& start = Next();
    do {
        const Token& nameTok = Peek();
        std::string name = ExpectName();
        ExpectOp("=", kExpectedEquals);
        Variant value = ParseConstValue();
        if (scope_.proc) {
            int slot = DeclareLocal(name, nameTok, true);
            scope_.proc->constInits.emplace_back(slot, std::move(value));
        } else {
            DeclareGlobal(name, nameTok, true, std::move(value));
        }
    } while (AcceptOp(","));
    // Nothing is left to run: the value is already known and was stored with the declaration, in
    // constInits by slot for a procedure and in the program's globals for the script level.
    return At<NopStmt>(start);
}

StmtPtr Parser::ParseIf() {
    const Token& start = Next();
    auto stmt = At<IfStmt>(start);
    ExprPtr cond = ParseExpr();
    ExpectKw(Kw::Then, kExpectedThen);
    // Anything after Then on its line, a colon included, makes a one-line If.
    if (!Peek().is(Tok::Newline) && !Peek().is(Tok::End)) return ParseSingleLineIf(std::move(stmt), std::move(cond));
    stmt->branches.emplace_back(std::move(cond), ParseBlock());
    while (true) {
        if (AcceptKw(Kw::ElseIf)) {
            ExprPtr c = ParseExpr();
            ExpectKw(Kw::Then, kExpectedThen);
            // Unlike after the first Then, statements on the same line do not make this a one-line
            // If, since ParseBlock needs no line break before its first statement.
            stmt->branches.emplace_back(std::move(c), ParseBlock());
        } else if (AcceptKw(Kw::Else)) {
            stmt->elseBlock = ParseBlock();
            // After Else only End If can follow. Another Else or an ElseIf also stops ParseBlock
            // and then fails here for the missing End.
            ExpectEnd(Kw::If, kExpectedIf);
            return stmt;
        } else {
            ExpectEnd(Kw::If, kExpectedIf);
            return stmt;
        }
    }
}

// The statements of one branch of a one-line If, up to Else, End If or the line's end;
// there may be none ("If x Then :").
Block Parser::ParseSingleLineStatements() {
    Block block;
    while (true) {
        while (Peek().is(Tok::Colon)) Next();
        const Token& t = Peek();
        if (t.is(Tok::Newline) || t.is(Tok::End) || t.isKw(Kw::Else) || (t.isKw(Kw::End) && Peek(1).isKw(Kw::If)))
            return block;
        block.push_back(ParseStatement());
        ExpectEndOfStatement();
        // An End that belongs to something else closes the line too. In "Sub S() If x Then y End
        // Sub" the branch ends after y, and End Sub is left for ParseProcedure.
        if (Peek().isKw(Kw::End) && !Peek(1).isKw(Kw::If)) return block;
    }
}

StmtPtr Parser::ParseSingleLineIf(std::unique_ptr<IfStmt> stmt, ExprPtr cond) {
    // A counter rather than a flag, because one-line Ifs nest. In "If a Then If b Then x Else y"
    // the inner If is still being read at Else and takes it, so y runs when a is true and b is
    // false.
    ++singleLineIf_;
    stmt->branches.emplace_back(std::move(cond), ParseSingleLineStatements());
    if (AcceptKw(Kw::Else)) stmt->elseBlock = ParseSingleLineStatements();
    --singleLineIf_;
    // A one-line If may close with End If on the same line.
    if (Peek().isKw(Kw::End) && Peek(1).isKw(Kw::If)) {
        Next();
        Next();
    }
    return stmt;
}

StmtPtr Parser::ParseSelect() {
    const Token& start = Next();
    ExpectKw(Kw::Case, kExpectedCase);
    auto stmt = At<SelectStmt>(start);
    stmt->subject = ParseExpr();
    ExpectEndOfStatement();
    SkipSeparators();
    bool sawElse = false;
    while (AcceptKw(Kw::Case)) {
        // Case Else must come last; a further Case stops its block and is refused here.
        if (sawElse) Fail(kExpectedEnd);
        if (AcceptKw(Kw::Else)) {
            sawElse = true;
            stmt->elseBlock = ParseBlock();
            continue;
        }
        SelectStmt::Case c;
        do {
            c.values.push_back(ParseExpr());
        } while (AcceptOp(","));
        c.body = ParseBlock();  // the first statement may follow the values on their line
        stmt->cases.push_back(std::move(c));
    }
    ExpectEnd(Kw::Select, kExpectedSelect);
    return stmt;
}

StmtPtr Parser::ParseFor() {
    const Token& start = Next();
    if (AcceptKw(Kw::Each)) {
        auto stmt = At<ForEachStmt>(start);
        const Token& nameTok = Peek();
        ExpectName();
        stmt->var = MakeName(nameTok);
        ExpectKw(Kw::In, kExpectedIn);
        stmt->collection = ParseExpr();
        ExpectEndOfStatement();
        stmt->body = ParseLoopBody(Loop::For, Kw::Next, kExpectedNext);
        return stmt;
    }
    auto stmt = At<ForStmt>(start);
    const Token& nameTok = Peek();
    // Checked by hand instead of through ExpectName, so that a bad loop variable gets its own
    // error.
    if (!IsNameToken(nameTok)) Fail(kInvalidForVar);
    Next();
    stmt->var = MakeName(nameTok);
    ExpectOp("=", kExpectedEquals);
    stmt->from = ParseExpr();
    ExpectKw(Kw::To, kExpectedTo);
    stmt->to = ParseExpr();
    // Step could also be a name, but after the finished limit it is read as the keyword. Without
    // it stmt->step stays null.
    if (AcceptKw(Kw::Step)) stmt->step = ParseExpr();
    ExpectEndOfStatement();
    stmt->body = ParseLoopBody(Loop::For, Kw::Next, kExpectedNext);
    return stmt;
}

Block Parser::ParseLoopBody(Loop kind, Kw end, std::int32_t error) {
    // loops_ lists the loops open around the current statement, outermost first, for ParseExit to
    // check against. The closing keyword is checked after the pop and consumed here, so callers
    // continue right behind it.
    loops_.push_back(kind);
    Block body = ParseBlock();
    loops_.pop_back();
    ExpectKw(end, error);
    return body;
}

StmtPtr Parser::ParseDo() {
    const Token& start = Next();
    auto stmt = At<DoStmt>(start);
    if (Peek().isKw(Kw::While) || Peek().isKw(Kw::Until)) {
        stmt->until = Next().isKw(Kw::Until);
        stmt->cond = ParseExpr();
    } else if (!Peek().endsStatement()) {
        Fail(kExpectedWhileUntilEos);
    }
    ExpectEndOfStatement();
    stmt->body = ParseLoopBody(Loop::Do, Kw::Loop, kExpectedLoop);
    if (Peek().isKw(Kw::While) || Peek().isKw(Kw::Until)) {
        // The condition may stand at Do or at Loop, not at both. "Do ... Loop Until x" ends up
        // with until and testAtEnd set; with neither condition, cond stays null.
        if (stmt->cond) Fail(kExpectedEos);
        stmt->until = Next().isKw(Kw::Until);
        stmt->cond = ParseExpr();
        stmt->testAtEnd = true;
    }
    return stmt;
}

StmtPtr Parser::ParseWhile() {
    const Token& start = Next();
    auto stmt = At<DoStmt>(start);
    // While shares DoStmt with Do; the flag tells them apart. Its loop is recorded as Loop::While,
    // which satisfies neither Exit For nor Exit Do.
    stmt->isWhileWend = true;
    stmt->cond = ParseExpr();
    ExpectEndOfStatement();
    stmt->body = ParseLoopBody(Loop::While, Kw::Wend, kExpectedWend);
    return stmt;
}

StmtPtr Parser::ParseWith() {
    const Token& start = Next();
    auto stmt = At<WithStmt>(start);
    stmt->object = ParseExpr();
    ExpectEndOfStatement();
    // No entry is added to loops_, so an Exit For inside the With still finds the loop around it.
    stmt->body = ParseBlock();
    ExpectEnd(Kw::With, kExpectedWith);
    return stmt;
}

StmtPtr Parser::ParseExit() {
    const Token& start = Next();
    auto stmt = At<ExitStmt>(start);
    const Token& what = Peek();
    // Any open loop of the kind will do, not just the innermost: Exit For within a Do that stands
    // in a For is valid. The search stops at the procedure, as ParseProcedure starts its body with
    // an empty list.
    auto inLoop = [&](Loop kind) {
        for (Loop l : loops_)
            if (l == kind) return true;
        return false;
    };
    // The word after Exit must match the kind of the procedure itself, so Exit Sub inside a
    // Function fails; Exit Property serves Get, Let and Set alike.
    if (what.isKw(Kw::Sub) && scope_.proc && scope_.proc->kind == ProcKind::Sub) stmt->what = ExitWhat::Sub;
    else if (what.isKw(Kw::Function) && scope_.proc && scope_.proc->kind == ProcKind::Function)
        stmt->what = ExitWhat::Function;
    else if (what.isKw(Kw::Property) && scope_.proc && scope_.proc->owner &&
             scope_.proc->kind != ProcKind::Sub && scope_.proc->kind != ProcKind::Function)
        stmt->what = ExitWhat::Property;
    else if (what.isKw(Kw::For) && inLoop(Loop::For)) stmt->what = ExitWhat::For;
    else if (what.isKw(Kw::Do) && inLoop(Loop::Do)) stmt->what = ExitWhat::Do;
    else Fail(kInvalidExit, what);
    Next();
    return stmt;
}

StmtPtr Parser::ParseOnError() {
    const Token& start = Next();
    if (Peek().lower != "error") Fail(kSyntax);
    Next();
    auto stmt = At<OnErrorStmt>(start);
    if (AcceptKw(Kw::Resume)) {
        ExpectKw(Kw::Next, kSyntax);
        stmt->resumeNext = true;
    } else if (AcceptKw(Kw::GoTo)) {
        // Only the label 0 is accepted, and resumeNext then keeps its initial value.
        if (!Peek().is(Tok::Integer) || Peek().number != 0) Fail(kSyntax);
        Next();
    } else {
        Fail(kSyntax);
    }
    return stmt;
}

StmtPtr Parser::ParseErase() {
    const Token& start = Next();
    auto stmt = At<EraseStmt>(start);
    const Token& nameTok = Peek();
    ExpectName();
    stmt->var = MakeName(nameTok);
    return stmt;
}

// Tells assignments from calls by reading a target first and looking at what follows: "=" makes an
// assignment, the end of the statement a call that is already complete, and anything else begins
// arguments without parentheses. Both call paths leave a CallExpr in stmt->call.
StmtPtr Parser::ParseAssignOrCall(bool isSet, bool isCall) {
    const Token& start = Peek();
    std::size_t startPos = pos_;
    std::vector<NameExpr*>& uses = scope_.proc ? scope_.proc->uses : program_->uses;
    const std::size_t usesBefore = uses.size();
    ExprPtr target = ParsePostfix();
    // Copied at once, because parsing further expressions can overwrite the member.
    std::size_t lastCallOpen = lastCallOpen_;
    if (Peek().isOp("=") && !isCall) {
        Next();
        if (target->kind != ExprKind::Name && target->kind != ExprKind::Member && target->kind != ExprKind::Call)
            Fail(kSyntax, start);
        auto stmt = At<AssignStmt>(start);
        stmt->isSet = isSet;
        stmt->target = std::move(target);
        stmt->value = ParseExpr();
        return stmt;
    }
    if (isSet) Fail(kExpectedEquals);
    auto stmt = At<CallStmt>(start);
    if (AtStatementEnd()) {
        if (target->kind == ExprKind::Call && !isCall) {
            auto* call = static_cast<CallExpr*>(target.get());
            // Without Call, parentheses around several arguments are an error: "Foo (1, 2)" fails
            // and "Call Foo(1, 2)" passes.
            if (call->args.size() > 1) Fail(kParensInSubCall, start);
            if (call->args.size() == 1 && call->args[0] && call->args[0]->kind != ExprKind::Paren) {
                // "Sub (x)": the parentheses belong to the argument, which is passed by value.
                auto paren = std::make_unique<ParenExpr>();
                paren->line = call->args[0]->line;
                paren->column = call->args[0]->column;
                paren->inner = std::move(call->args[0]);
                call->args[0] = std::move(paren);
            }
        } else if (target->kind != ExprKind::Call) {
            // A bare "Foo" or "Call Foo" becomes a call with no arguments.
            auto call = At<CallExpr>(start);
            call->target = std::move(target);
            target = std::move(call);
        }
        stmt->call = std::move(target);
        return stmt;
    }
    if (isCall) Fail(kExpectedEos);
    // Arguments without parentheses; a trailing "(...)" of the target was the first argument.
    if (target->kind == ExprKind::Call && lastCallOpen != kNoCall) {
        // For "Foo (1) + 2, 3" the first reading takes Foo(1) as a call and stops at the plus
        // sign. Parsing again from the start, but only up to that parenthesis, leaves "(1) + 2" as
        // the first argument and 3 as the second.
        pos_ = startPos;
        // Must happen before the second reading, which appends its own names, and before the first
        // tree is destroyed by the assignment to target; otherwise the list would keep pointers to
        // freed nodes.
        uses.resize(usesBefore);  // the names of the first reading go with it
        target = ParsePostfix(lastCallOpen);
    }
    if (target->kind == ExprKind::Literal || target->kind == ExprKind::Paren) Fail(kExpectedStatement, start);
    auto call = At<CallExpr>(start);
    call->target = std::move(target);
    while (true) {
        if (Peek().isOp(",")) {
            // A null entry marks an omitted argument and keeps the later ones in position: "Foo 1,
            // , 3" gives 1, null, 3.
            call->args.push_back(nullptr);
        } else {
            call->args.push_back(ParseExpr());
        }
        if (!AcceptOp(",")) break;
        if (AtStatementEnd()) call->args.push_back(nullptr);
    }
    stmt->call = std::move(call);
    return stmt;
}

}  // namespace sv::vbs

// Expression half of the parser: VBScript's operator precedence, from Imp (lowest) down to
// "^" and the postfix chain of member accesses and calls.
#include "platform/vbscript/Parser.h"

#include "platform/vbscript/ScriptError.h"

#include <algorithm>
#include <optional>

namespace sv::vbs {

using namespace err;

namespace {

// Keeps deeply nested expressions from exhausting the native stack while parsing.
struct DepthGuard {
    // Refers to the parser's nesting_, which ParseExpr, ParseUnary, ParseSigned and the Not branch
    // of ParseLevel raise, so the limit of 200 counts calls and not parentheses: one more pair of
    // parentheses costs three. The destructor also lowers the count when Fail throws.
    int& depth;
    explicit DepthGuard(int& d) : depth(d) { ++depth; }
    ~DepthGuard() { --depth; }
};

// The levels of ParseLevel where Not stands and where the operands begin.
constexpr int kNotLevel = 5, kUnaryLevel = 12;

// What is called or indexed: parentheses around a name, member or call change nothing there
// ("(f)(x)" calls f with x).
ExprPtr WithoutParentheses(ExprPtr e) {
    // The first walk only looks. Parentheses around anything else, as in "(a + b)(x)", must stay,
    // so e goes back untouched unless a name, member or call is inside.
    const Expr* inner = e.get();
    while (inner->kind == ExprKind::Paren) inner = static_cast<const ParenExpr*>(inner)->inner.get();
    if (inner->kind != ExprKind::Name && inner->kind != ExprKind::Member && inner->kind != ExprKind::Call) return e;
    while (e->kind == ExprKind::Paren) e = std::move(static_cast<ParenExpr&>(*e).inner);
    return e;
}

}  // namespace

// Bounds the height of the tree, which nesting_ does not show: "a + a + a" is built by a loop, so
// parsing stays shallow while each further operator makes the tree one deeper. Nodes own their
// children, so even destroying a tree recurses as deep as it is high. `below` is the greatest
// depth among the children.
void Parser::SetDepth(Expr& e, int below, const Token& at) {
    e.depth = below + 1;
    if (e.depth > kMaxExprDepth) Fail(1001, at);
}

ExprPtr Parser::Binary(Op op, ExprPtr lhs, ExprPtr rhs, const Token& at) {
    auto e = At<BinaryExpr>(at);
    // Has to precede the moves below, which leave lhs and rhs null. `at` is the operator's token,
    // so the node's position and a depth error point at the operator.
    SetDepth(*e, std::max(lhs->depth, rhs->depth), at);
    e->op = op;
    e->lhs = std::move(lhs);
    e->rhs = std::move(rhs);
    return e;
}

ExprPtr Parser::ParseExpr() {
    // Starts again at the loosest level, so an argument or a parenthesised part may hold operators
    // of any precedence.
    DepthGuard guard(nesting_);
    if (nesting_ > 200) Fail(1001);
    return ParseLevel(0);
}

// The binary operators of one precedence level, lowest first: Imp, Eqv, Xor, Or, And,
// (Not), comparisons, &, + -, Mod, \, * /. ^ binds tighter still, and unary minus
// tighter than ^.
std::optional<Op> Parser::BinaryOpAt(int level, const Token& t) {
    // Levels 5 and 12 have no case: ParseLevel deals with them before it asks for an operator.
    switch (level) {
        case 0: return t.isKw(Kw::Imp) ? std::optional(Op::Imp) : std::nullopt;
        case 1: return t.isKw(Kw::Eqv) ? std::optional(Op::Eqv) : std::nullopt;
        case 2: return t.isKw(Kw::Xor) ? std::optional(Op::Xor) : std::nullopt;
        case 3: return t.isKw(Kw::Or) ? std::optional(Op::Or) : std::nullopt;
        case 4: return t.isKw(Kw::And) ? std::optional(Op::And) : std::nullopt;
        case 6:
            if (t.isKw(Kw::Is)) return Op::Is;
            // The kind is tested before the texts, because a string literal "=" carries the same
            // text as the operator.
            if (t.kind != Tok::Op) return std::nullopt;
            if (t.text == "=") return Op::Eq;
            if (t.text == "<>") return Op::Ne;
            if (t.text == "<") return Op::Lt;
            if (t.text == ">") return Op::Gt;
            if (t.text == "<=") return Op::Le;
            if (t.text == ">=") return Op::Ge;
            return std::nullopt;
        case 7: return t.isOp("&") ? std::optional(Op::Concat) : std::nullopt;
        case 8: return t.isOp("+") ? std::optional(Op::Add) : t.isOp("-") ? std::optional(Op::Sub) : std::nullopt;
        case 9: return t.isKw(Kw::Mod) ? std::optional(Op::Mod) : std::nullopt;
        case 10: return t.isOp("\\") ? std::optional(Op::IntDiv) : std::nullopt;
        case 11: return t.isOp("*") ? std::optional(Op::Mul) : t.isOp("/") ? std::optional(Op::Div) : std::nullopt;
        default: return std::nullopt;
    }
}

// Precedence comes from the recursion: a level gets its operands from the next tighter one. In "1
// + 2 * 3" level 8 reads 1, sees "+" and asks level 9 for the right side, where level 11 takes "2
// * 3" whole before control returns.
ExprPtr Parser::ParseLevel(int level) {
    if (level == kUnaryLevel) return ParseUnary();
    if (level == kNotLevel) {
        if (!Peek().isKw(Kw::Not)) return ParseLevel(level + 1);
        const Token& t = Next();
        DepthGuard guard(nesting_);
        if (nesting_ > 200) Fail(1001, t);
        auto e = At<UnaryExpr>(t);
        e->op = Op::Not;
        // The operand starts at this same level, so "Not Not x" nests and "Not a = b" negates the
        // comparison, while "Not a And b" ends the operand at And, which belongs to level 4.
        e->operand = ParseLevel(kNotLevel);
        SetDepth(*e, e->operand->depth, t);
        return e;
    }
    ExprPtr lhs = ParseLevel(level + 1);
    while (std::optional<Op> op = BinaryOpAt(level, Peek())) {
        const Token& t = Next();
        // The right operand is parsed one level tighter, so operators of equal rank group to the
        // left: 10 - 4 - 3 becomes (10 - 4) - 3, which is 3, and a = b = c compares the result of
        // a = b with c.
        lhs = Binary(*op, std::move(lhs), ParseLevel(level + 1), t);
    }
    return lhs;
}

// Not as an operand ("x & Not y", "1 <> Not a = b") takes what follows as far as a Not at
// the start of an expression would: comparisons included, And and Or not.
ExprPtr Parser::ParseUnary() {
    DepthGuard guard(nesting_);
    if (nesting_ > 200) Fail(1001);
    if (Peek().isKw(Kw::Not)) {
        const Token& t = Next();
        auto e = At<UnaryExpr>(t);
        e->op = Op::Not;
        e->operand = ParseLevel(kNotLevel);
        SetDepth(*e, e->operand->depth, t);
        return e;
    }
    return ParsePower();
}

// "^", left to right; its operands carry their signs, which bind tighter: -3 ^ 2 is 9.
ExprPtr Parser::ParsePower() {
    // 2 ^ 3 ^ 2 is (2 ^ 3) ^ 2, so 64. The right operand also goes through ParseSigned, which lets
    // 2 ^ -1 stand without parentheses.
    ExprPtr lhs = ParseSigned();
    while (Peek().isOp("^")) {
        const Token& t = Next();
        lhs = Binary(Op::Pow, std::move(lhs), ParseSigned(), t);
    }
    return lhs;
}

ExprPtr Parser::ParseSigned() {
    DepthGuard guard(nesting_);
    if (nesting_ > 200) Fail(1001);
    if (Peek().isOp("-")) {
        const Token& t = Next();
        ExprPtr operand = ParseSigned();
        // A minus before a numeric literal changes the literal itself instead of adding a node.
        // The flag flips each time, so "--5" ends as 5 with negated false. Other literals, such as
        // True or a string, and parenthesised numbers get a Neg node.
        if (operand->kind == ExprKind::Literal && static_cast<LiteralExpr*>(operand.get())->numeric) {
            auto* lit = static_cast<LiteralExpr*>(operand.get());
            lit->value = automation::Negate(lit->value);
            lit->negated = !lit->negated;
            lit->line = t.line;
            lit->column = t.column;
            return operand;
        }
        auto e = At<UnaryExpr>(t);
        e->op = Op::Neg;
        SetDepth(*e, operand->depth, t);
        e->operand = std::move(operand);
        return e;
    }
    if (Peek().isOp("+")) {
        Next();
        // A plus sign leaves no node: "+x" gives the same tree as "x".
        return ParseSigned();
    }
    if (Peek().isKw(Kw::Not)) return ParseUnary();  // "-Not x"
    return ParsePostfix();
}

// Leaves the closing token to the caller. An omitted argument is a null entry: "f()" gives no
// entries, "f(,2)" gives null and 2, and "f(1,)" gives 1 and null, so users of the list must test
// for null.
std::vector<ExprPtr> Parser::ParseArgs(std::string_view close) {
    std::vector<ExprPtr> args;
    if (Peek().isOp(close)) return args;
    while (true) {
        if (Peek().isOp(",") || Peek().isOp(close)) args.push_back(nullptr);
        else args.push_back(ParseExpr());
        if (!AcceptOp(",")) break;
    }
    return args;
}

// Each round wraps what has been read so far in a new outer node: "a.b(1)(2)" becomes a call of
// the call of member b of a. Call and member nodes take the position where the chain begins, not
// that of their own "(" or name.
ExprPtr Parser::ParsePostfix(std::size_t stopAt) {
    ExprPtr e = ParsePrimary();
    std::size_t lastOpen = kNoCall;
    while (true) {
        const Token& t = Peek();
        if (t.isOp("(") && pos_ != stopAt && e->kind != ExprKind::Literal) {
            // Kept in a local because ParseArgs moves pos_ on, and because chains inside the
            // arguments overwrite lastCallOpen_.
            std::size_t openPos = pos_;
            Next();
            auto call = At<CallExpr>(t);
            call->line = e->line;
            call->column = e->column;
            call->args = ParseArgs(")");
            ExpectOp(")", kExpectedRParen);
            // The depth is read while e is still owned here; omitted arguments are null and do not
            // count.
            int below = e->depth;
            for (const ExprPtr& a : call->args)
                if (a) below = std::max(below, a->depth);
            SetDepth(*call, below, t);
            call->target = WithoutParentheses(std::move(e));
            e = std::move(call);
            lastOpen = openPos;
        } else if (t.isOp(".") && (!t.spaceBefore || t.continued) && e->kind != ExprKind::Literal) {
            // A blank before "." starts a With member ("Foo .x"), but a line continuation
            // carries the chain on to the next line.
            Next();
            // Keywords are Name tokens too, told apart only by kw, so a member may be named like
            // one, as in "x.Next".
            const Token& nameTok = Peek();
            if (nameTok.kind != Tok::Name) Fail(kExpectedIdent);
            Next();
            auto m = At<MemberExpr>(nameTok);
            m->line = e->line;
            m->column = e->column;
            m->name = nameTok.text;
            SetDepth(*m, e->depth, nameTok);
            m->object = std::move(e);
            e = std::move(m);
            lastOpen = kNoCall;
        } else {
            break;
        }
    }
    // Set last, so that it describes this chain and not one in its arguments. For "f(x)(y)" it is
    // the position of the second "("; for "f(x).y" it is kNoCall, as the chain ends in a member.
    lastCallOpen_ = e->kind == ExprKind::Call ? lastOpen : kNoCall;
    return e;
}

ExprPtr Parser::ParsePrimary() {
    CheckStop();
    const Token& t = Peek();
    // Takes t by reference and so still means the operand's own token after Next has moved on.
    // `numeric` decides whether ParseSigned may fold a minus sign into the literal.
    auto literal = [&](Variant v, bool numeric) {
        Next();
        auto lit = At<LiteralExpr>(t);
        lit->value = std::move(v);
        lit->numeric = numeric;
        return lit;
    };
    switch (t.kind) {
        case Tok::Integer:
            // The smallest fitting type is chosen: 32767 becomes 16 bits wide, 32768 becomes 32. A
            // minus sign is a token of its own, so -32768 is first built here as a 32-bit 32768
            // and negated afterwards.
            if (t.number >= -32768 && t.number <= 32767) return literal(Variant(static_cast<std::int16_t>(t.number)), true);
            return literal(Variant(static_cast<std::int32_t>(t.number)), true);
        case Tok::Double: return literal(Variant(t.number), true);
        case Tok::String: return literal(Variant(t.text), false);
        case Tok::Date: return literal(Variant::FromDate(t.number), false);
        case Tok::Op:
            if (t.isOp("(")) {
                Next();
                auto p = At<ParenExpr>(t);
                // The parentheses stay in the tree as a node, so "(x)" can be told from "x" later;
                // ParsePostfix drops them only from what is called or indexed.
                p->inner = ParseExpr();
                SetDepth(*p, p->inner->depth, t);
                ExpectOp(")", kExpectedRParen);
                return p;
            }
            if (t.isOp(".")) {
                // Outside With this fails when it runs (error 505), as in VBScript.
                Next();
                const Token& nameTok = Peek();
                if (nameTok.kind != Tok::Name) Fail(kExpectedIdent);
                Next();
                // The object is left unset, which marks the member as belonging to the enclosing
                // With.
                auto m = At<MemberExpr>(t);
                m->name = nameTok.text;
                return m;
            }
            Fail(kExpectedExpression);
        case Tok::Name:
            switch (t.kw) {
                case Kw::None:
                case Kw::Property:
                case Kw::Step: Next(); return MakeName(t);
                case Kw::True: return literal(Variant(true), false);
                case Kw::False: return literal(Variant(false), false);
                case Kw::Empty: return literal(Variant(), false);
                case Kw::Null: return literal(Variant::Null(), false);
                case Kw::Nothing: return literal(Variant::Nothing(), false);
                case Kw::Me: {
                    // Checked before the token is taken, so the error points at Me. Script-level
                    // code and procedures without an owning class are refused.
                    if (!scope_.proc || !scope_.proc->owner) Fail(1037);  // Invalid use of 'Me' keyword
                    Next();
                    auto me = At<NameExpr>(t);
                    me->name = "Me";
                    me->lower = "me";
                    // Bound on the spot instead of through MakeName, since what Me refers to does
                    // not depend on declarations.
                    me->bind = Bind::Me;
                    return me;
                }
                case Kw::New: {
                    Next();
                    auto n = At<NewExpr>(t);
                    n->className = ExpectName();
                    return n;
                }
                default: Fail(kExpectedExpression);
            }
        default: Fail(kExpectedExpression);
    }
}

Variant Parser::ParseConstValue() {
    // Signs are folded by parity, so "- - 5" is 5. Only one literal is read: in "1 + 2" everything
    // after the 1 is left to the caller.
    bool negate = false;
    while (Peek().isOp("-") || Peek().isOp("+")) {
        if (Next().text == "-") negate = !negate;
    }
    const Token& t = Peek();
    // This list must match the cases where ParsePrimary returns a literal, because the cast below
    // relies on it.
    bool isLiteral = t.is(Tok::Integer) || t.is(Tok::Double) || t.is(Tok::String) || t.is(Tok::Date) ||
                     t.isKw(Kw::True) || t.isKw(Kw::False) || t.isKw(Kw::Empty) || t.isKw(Kw::Null) ||
                     t.isKw(Kw::Nothing);
    if (!isLiteral) Fail(kExpectedLiteral);
    ExprPtr e = ParsePrimary();
    Variant v = static_cast<LiteralExpr*>(e.get())->value;
    return negate ? automation::Negate(v) : v;
}

}  // namespace sv::vbs

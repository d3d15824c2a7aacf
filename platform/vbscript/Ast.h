// The compiled form of a script: expression and statement trees whose names are resolved
// to variable slots, procedures or built-ins once, when the code is added, so a run
// only walks the tree.
#pragma once

#include "platform/automation/TypeInfo.h"
#include "platform/automation/Variant.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace sv::vbs {

using automation::Variant;
struct ProcDef;
struct ClassDef;
struct Builtin;

enum class ExprKind : std::uint8_t { Literal, Name, Member, Call, Unary, Binary, Paren, New };

enum class Op : std::uint8_t {
    Neg, Not,                                        // unary
    Pow, Mul, Div, IntDiv, Mod, Add, Sub, Concat,    // arithmetic
    Eq, Ne, Lt, Gt, Le, Ge, Is,                      // comparison
    And, Or, Xor, Eqv, Imp                           // logic
};

struct Expr {
    explicit Expr(ExprKind k) : kind(k) {}
    virtual ~Expr() = default;
    ExprKind kind;
    int line = 0;
    int column = 0;
    int depth = 1;  // height of the tree below, kept bounded by the parser
};
using ExprPtr = std::unique_ptr<Expr>;

struct LiteralExpr : Expr {
    LiteralExpr() : Expr(ExprKind::Literal) {}
    Variant value;
    bool numeric = false;  // a number written in the script: strings compare with it as numbers
    bool negated = false;  // a minus sign folded into the number: it compares as a computed value
};

// What a name stands for, decided when the code is added; Dynamic names are looked up when
// they run (globals added later, implicit variables, undefined names).
// Member: a field, method or property of the class whose procedure holds the name; Me: the
// object that procedure runs for.
enum class Bind : std::uint8_t { Dynamic, Local, Global, Builtin, ObjectMember, Member, Me };

struct NameExpr : Expr {
    NameExpr() : Expr(ExprKind::Name) {}
    std::string name;
    std::string lower;
    mutable Bind bind = Bind::Dynamic;  // Dynamic names are bound on their first run
    mutable int index = -1;             // local or global slot, or member object
    const Builtin* builtin = nullptr;
    const ProcDef* selfProc = nullptr;  // the function whose result variable this is (calls recurse)
    const ClassDef* memberOf = nullptr;  // Bind::Member: the class, `index` its member
    bool explicitOnly = false;      // Dynamic under Option Explicit: undefined raises 500
    int implicitLocal = -1;         // Dynamic inside a procedure: slot used when nothing global matches
};

// obj.name, or .name inside With (object null).
struct MemberExpr : Expr {
    MemberExpr() : Expr(ExprKind::Member) {}
    ExprPtr object;
    std::string name;
};

// target(args): a call, an array element or a default member.
struct CallExpr : Expr {
    CallExpr() : Expr(ExprKind::Call) {}
    ExprPtr target;
    std::vector<ExprPtr> args;  // a null entry is an omitted argument
};

struct UnaryExpr : Expr {
    UnaryExpr() : Expr(ExprKind::Unary) {}
    Op op = Op::Neg;
    ExprPtr operand;
};

struct BinaryExpr : Expr {
    BinaryExpr() : Expr(ExprKind::Binary) {}
    Op op = Op::Add;
    ExprPtr lhs, rhs;
};

// (expr): passes a variable by value.
struct ParenExpr : Expr {
    ParenExpr() : Expr(ExprKind::Paren) {}
    ExprPtr inner;
};

// New ClassName: an object of a script's class or of a built-in one (RegExp).
struct NewExpr : Expr {
    NewExpr() : Expr(ExprKind::New) {}
    std::string className;
};

enum class StmtKind : std::uint8_t {
    Assign, Call, Dim, ReDim, If, Select, For, ForEach, Do, With, Exit, OnError, Erase, Nop
};

struct Stmt {
    explicit Stmt(StmtKind k) : kind(k) {}
    virtual ~Stmt() = default;
    StmtKind kind;
    int line = 0;
    int column = 0;
};
using StmtPtr = std::unique_ptr<Stmt>;
using Block = std::vector<StmtPtr>;

struct AssignStmt : Stmt {
    AssignStmt() : Stmt(StmtKind::Assign) {}
    ExprPtr target;
    ExprPtr value;
    bool isSet = false;
};

struct CallStmt : Stmt {
    CallStmt() : Stmt(StmtKind::Call) {}
    ExprPtr call;
};

// Dim and ReDim: each name with its upper bounds (none: a plain variable; empty list with
// isArray: a dynamic array "Dim a()").
struct DimItem {
    std::unique_ptr<NameExpr> var;
    std::vector<ExprPtr> bounds;
    bool isArray = false;
};

struct DimStmt : Stmt {
    DimStmt() : Stmt(StmtKind::Dim) {}
    std::vector<DimItem> items;
};

struct ReDimStmt : Stmt {
    ReDimStmt() : Stmt(StmtKind::ReDim) {}
    bool preserve = false;
    std::vector<DimItem> items;
};

struct IfStmt : Stmt {
    IfStmt() : Stmt(StmtKind::If) {}
    std::vector<std::pair<ExprPtr, Block>> branches;  // If and ElseIf
    Block elseBlock;
};

struct SelectStmt : Stmt {
    SelectStmt() : Stmt(StmtKind::Select) {}
    struct Case {
        std::vector<ExprPtr> values;
        Block body;
    };
    ExprPtr subject;
    std::vector<Case> cases;
    Block elseBlock;
};

struct ForStmt : Stmt {
    ForStmt() : Stmt(StmtKind::For) {}
    std::unique_ptr<NameExpr> var;
    ExprPtr from, to, step;  // step may be null (1)
    Block body;
};

struct ForEachStmt : Stmt {
    ForEachStmt() : Stmt(StmtKind::ForEach) {}
    std::unique_ptr<NameExpr> var;
    ExprPtr collection;
    Block body;
};

// Do/Loop and While/Wend; cond null: an endless loop left by Exit Do.
struct DoStmt : Stmt {
    DoStmt() : Stmt(StmtKind::Do) {}
    ExprPtr cond;
    bool testAtEnd = false;
    bool until = false;
    bool isWhileWend = false;  // Exit Do does not leave a While loop
    Block body;
};

struct WithStmt : Stmt {
    WithStmt() : Stmt(StmtKind::With) {}
    ExprPtr object;
    Block body;
};

enum class ExitWhat : std::uint8_t { Sub, Function, Property, For, Do };

struct ExitStmt : Stmt {
    ExitStmt() : Stmt(StmtKind::Exit) {}
    ExitWhat what = ExitWhat::Sub;
};

struct OnErrorStmt : Stmt {
    OnErrorStmt() : Stmt(StmtKind::OnError) {}
    bool resumeNext = false;
};

struct EraseStmt : Stmt {
    EraseStmt() : Stmt(StmtKind::Erase) {}
    std::unique_ptr<NameExpr> var;
};

struct NopStmt : Stmt {
    NopStmt() : Stmt(StmtKind::Nop) {}
};

struct Param {
    std::string name;
    bool byRef = true;
};

// What a procedure is: a Sub or Function, or one accessor of a class's property.
enum class ProcKind : std::uint8_t { Sub, Function, PropertyGet, PropertyLet, PropertySet };

// A Sub, Function or Property. Local slot 0 holds a function's result; parameters follow,
// then the procedure's own variables and constants.
struct ProcDef {
    std::string name;
    std::string lower;
    bool isFunction = false;  // gives a value: a Function or a Property Get
    bool isPrivate = false;
    ProcKind kind = ProcKind::Sub;
    bool isDefault = false;     // the class's default member
    const ClassDef* owner = nullptr;  // the class of a method or property
    std::vector<Param> params;
    Block body;
    std::vector<std::string> localNames;  // by slot
    std::vector<bool> localIsConst;
    std::vector<std::pair<int, Variant>> constInits;  // constants set when a call starts
    std::vector<NameExpr*> uses;  // every name in the body, for resolution
    int line = 0;
};

// A field of a class, with its upper bounds when it is an array.
struct FieldDecl {
    std::string name;
    bool isPublic = true;
    bool isArray = false;
    std::vector<std::int32_t> bounds;
};

// One name of a class's members: a field or the procedures of that name.
struct ClassMember {
    std::string name;
    bool isPublic = true;
    int field = -1;
    const ProcDef* method = nullptr;  // Sub or Function
    const ProcDef* get = nullptr;
    const ProcDef* let = nullptr;
    const ProcDef* set = nullptr;
};

// A Class ... End Class. Objects of it keep it alive (they may outlive the code that made
// them); `typeInfo` is what the class's objects show to hosts (TypeName, members).
struct ClassDef {
    std::string name;
    std::string lower;
    int line = 0;
    std::vector<FieldDecl> fields;
    std::vector<std::unique_ptr<ProcDef>> procs;
    std::vector<ClassMember> members;
    std::unordered_map<std::string, int> memberIndex;  // lower-case name to members
    int defaultMember = -1;
    const ProcDef* initialize = nullptr;
    const ProcDef* terminate = nullptr;
    automation::TypeInfo typeInfo;
    const ClassMember* Find(const std::string& lowerName) const {
        auto it = memberIndex.find(lowerName);
        return it == memberIndex.end() ? nullptr : &members[static_cast<std::size_t>(it->second)];
    }
};

// A script-level Dim or Const of one piece of code.
struct GlobalDecl {
    std::string name;
    bool isConst = false;
    Variant value;  // constants
    int line = 0;
    int column = 0;
};

// One piece of code added to an engine: its procedures and its script-level statements.
struct Program {
    std::vector<std::unique_ptr<ProcDef>> procs;
    std::vector<std::shared_ptr<ClassDef>> classes;
    Block body;
    std::vector<GlobalDecl> globals;
    std::vector<NameExpr*> uses;  // names in script-level statements
    std::string source;
    bool optionExplicit = false;
    ExprPtr expression;  // the text given to Eval
};

}  // namespace sv::vbs

// Parser of VBScript source into the statement and expression trees of Ast.h. Collects the
// declarations and name uses of every scope so the engine can resolve names afterwards.
// Syntax errors are thrown as compile ScriptErrors with line, column and source line.
#pragma once

#include "platform/vbscript/Ast.h"
#include "platform/vbscript/Lexer.h"

#include <optional>
#include <string_view>
#include <unordered_map>

namespace sv::vbs {

// Error 18 when `stop` asks to stop while the code is compiled. With `expression` the text
// is one expression (Eval's), kept in Program::expression.
std::unique_ptr<Program> ParseProgram(std::string_view source, const StopHook& stop = NeverStop(),
                                      bool expression = false);

class Parser {
public:
    Parser(std::string_view source, const StopHook& stop);
    std::unique_ptr<Program> Run();
    std::unique_ptr<Program> RunExpression();

private:
    // Scope of the statements being parsed: script level (proc null) or one procedure.
    struct Scope {
        ProcDef* proc = nullptr;
        std::unordered_map<std::string, int> locals;
    };
    enum class Loop { For, Do, While };
    static constexpr std::size_t kNoCall = static_cast<std::size_t>(-1);

    // Tokens.
    const Token& Peek(int ahead = 0) const;
    const Token& Next();
    bool AcceptOp(std::string_view op);
    bool AcceptKw(Kw kw);
    void ExpectOp(std::string_view op, std::int32_t error);
    void ExpectKw(Kw kw, std::int32_t error);
    std::string ExpectName();
    [[noreturn]] void Fail(std::int32_t error, const Token& at) const;
    [[noreturn]] void Fail(std::int32_t error) const { Fail(error, Peek()); }
    // Asks the stop hook now and then; called for every statement and operand.
    void CheckStop() {
        if (++work_ % kStopCheckInterval == 0 && stop_.StopRequested()) Interrupt();
    }
    [[noreturn]] void Interrupt() const;
    // A name, or a word that is a keyword only in some places (Property, Step).
    static bool IsNameToken(const Token& t);
    void SkipSeparators();
    // A statement may end at a line end, a colon, "End" (as in "x = 1 End If") and, inside
    // a one-line If, Else.
    bool AtStatementEnd() const;
    void ExpectEndOfStatement();

    // Statements.
    void ParseTopLevel();
    void ParseProcedure(bool isPrivate, bool isDefault = false);
    void ParseClass();
    void ParseFields(bool isPrivate);
    // The class's member table and type information, once all of it is parsed.
    void FinishClass(ClassDef& c);
    Block ParseBlock();
    bool AtBlockEnd() const;
    StmtPtr ParseStatement();
    StmtPtr ParseDim(bool isReDim);
    StmtPtr ParseConst();
    StmtPtr ParseIf();
    StmtPtr ParseSingleLineIf(std::unique_ptr<IfStmt> stmt, ExprPtr cond);
    Block ParseSingleLineStatements();
    StmtPtr ParseSelect();
    StmtPtr ParseFor();
    StmtPtr ParseDo();
    StmtPtr ParseWhile();
    StmtPtr ParseWith();
    StmtPtr ParseExit();
    StmtPtr ParseOnError();
    StmtPtr ParseErase();
    StmtPtr ParseAssignOrCall(bool isSet, bool isCall);
    void ExpectEnd(Kw what, std::int32_t error);
    Block ParseLoopBody(Loop kind, Kw end, std::int32_t error);
    template <class T>
    std::unique_ptr<T> At(const Token& t) {
        auto node = std::make_unique<T>();
        node->line = t.line;
        node->column = t.column;
        return node;
    }

    // Expressions (ParserExpr.cpp).
    ExprPtr ParseExpr();
    ExprPtr ParseLevel(int level);
    static std::optional<Op> BinaryOpAt(int level, const Token& t);
    ExprPtr ParseUnary();
    ExprPtr ParsePower();
    ExprPtr ParseSigned();
    // Stops before a "(" at token position stopAt; records the last call's "(" position.
    ExprPtr ParsePostfix(std::size_t stopAt = kNoCall);
    ExprPtr ParsePrimary();
    std::vector<ExprPtr> ParseArgs(std::string_view close);
    ExprPtr Binary(Op op, ExprPtr lhs, ExprPtr rhs, const Token& at);
    static constexpr int kMaxExprDepth = 1000;
    void SetDepth(Expr& e, int below, const Token& at);
    std::unique_ptr<NameExpr> MakeName(const Token& t);
    Variant ParseConstValue();

    // Declarations.
    int DeclareLocal(const std::string& name, const Token& at, bool isConst);
    void DeclareGlobal(const std::string& name, const Token& at, bool isConst, Variant value);
    void DeclareVariable(const Token& at);
    bool IsDeclared(const std::string& lower) const;

    std::string_view source_;
    const StopHook& stop_;
    std::size_t work_ = 0;
    std::vector<Token> tokens_;
    std::size_t pos_ = 0;
    std::unique_ptr<Program> program_;
    Scope scope_;
    enum class GlobalName : std::uint8_t { Variable, Constant, Procedure, Class };
    std::unordered_map<std::string, GlobalName> globalNames_;
    // Locals that a procedure's ReDim declared; those named like a script-level variable are
    // that variable instead (see Run).
    std::vector<std::pair<ProcDef*, int>> redimLocals_;
    std::vector<Loop> loops_;
    ClassDef* class_ = nullptr;  // the class whose members are being parsed
    int singleLineIf_ = 0;
    int nesting_ = 0;
    std::size_t lastCallOpen_ = kNoCall;
};

}  // namespace sv::vbs

// Compile and runtime errors: VBScript's numbers and descriptions, with the line and column
// the host reports and, for compile errors, the failing source line.
#include "ScriptTestUtil.h"

#include <gtest/gtest.h>

namespace sv::vbs::test {
namespace {

// Runs scripts that must fail and checks the number, description and place of the error they
// leave. Rows of ErrorCase go through RunForError and one shared test body; the later tests drive
// a ScriptControl directly where they need Source, Text or the state after a failure. The limits
// tests hold the engine's guards from both sides: structures that must be refused with an error,
// and large but reasonable ones that must still work. Lines count from 1 and columns from 0.
struct ErrorCase {
    const char* name;
    const char* code;  // run: AddCode, then Main when the code defines it
    // Signed 32 bits, so a script's vbObjectError + 5 is expected as -2147221499, the same bits as
    // 0x80040005.
    std::int32_t number;
    int line;
    // In "x = 1 2" the stray 2 stands at column 6.
    int column;        // -1: not checked
    const char* description;
};

// Carries no state of its own; it lets the compile and runtime tables share one test body, so both
// kinds of error are held to the same fields.
class Errors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(Errors, CarryNumberDescriptionAndPlace) {
    const ErrorCase& c = GetParam();
    // A script without Main can still fail here, because AddCode executes script-level statements
    // as it adds them.
    ScriptControlError e = RunForError(c.code);
    EXPECT_EQ(e.Number, c.number);
    EXPECT_EQ(e.Line, c.line);
    // Column 0 is a real place, the first character of a line, so only a negative value may switch
    // the check off.
    if (c.column >= 0) {
        EXPECT_EQ(e.Column, c.column);
    }
    EXPECT_EQ(e.Description, c.description);
}

// None of these scripts defines Main, so the error has to come out of AddCode. The column is that
// of the token the parser could not accept, as with the 3 at column 10 of "For i = 1 3", or the
// end of the text when an operand is missing: "x = 1 +" is seven characters long and gives 7. An
// unterminated string is placed at its opening quote.
const ErrorCase kCompile[] = {
    {"ExpectedEndOfStatement", "Dim x\nx = 1 2\n", 1025, 2, 6, "Expected end of statement"},
    {"ExpectedStatement", "x = 1\n) = 2\n", 1024, 2, 0, "Expected statement"},
    {"ExpectedExpression", "x = 1 +\n", 1023, 1, 7, "Expected expression"},
    {"ExpectedIdentifier", "Dim 5\n", 1010, 1, 4, "Expected identifier"},
    {"ExpectedTo", "For i = 1 3\nNext\n", 1013, 1, 10, "Expected 'To'"},
    {"ExpectedRParen", "Call Foo(1, 2\n", 1006, 1, -1, "Expected ')'"},
    {"MissingEndIf", "If x Then\nx = 1\n", 1014, 3, -1, "Expected 'End'"},
    {"MissingNext", "For i = 1 To 2\nx = 1\nLoop\n", 1020, 3, 0, "Expected 'Next'"},
    {"UnterminatedString", "x = \"abc\n", 1033, 1, 4, "Unterminated string constant"},
    {"InvalidCharacter", "x = 1 $ 2\n", 1032, 1, 6, "Invalid character"},
    {"ParenthesesInSubCall", "Sub Foo(a, b)\nEnd Sub\nFoo(1, 2)\n", 1044, 3, -1, "Cannot use parentheses when calling a Sub"},
    {"NameRedefined", "Dim a\nDim a\n", 1041, 2, 4, "Name redefined"},
    {"InvalidExit", "Sub S()\nExit For\nEnd Sub\n", 1039, 2, 5, "Invalid 'exit' statement"},
    {"ConstNeedsLiteral", "Const K = x\n", 1045, 1, 10, "Expected literal constant"},
};
INSTANTIATE_TEST_SUITE_P(Compile, Errors, ::testing::ValuesIn(kCompile), CaseName());

const ErrorCase kRuntime[] = {
    {"DivisionByZero", "Sub Main()\nDim x\nx = 1 / 0\nEnd Sub\n", 11, 3, 0, "Division by zero"},
    {"UndefinedUnderOptionExplicit", "Option Explicit\nSub Main()\nDim a\n  a = b + 1\nEnd Sub\n", 500, 4, 2,
     "Variable is undefined: 'b'"},
    {"TypeMismatch", "Sub Main()\nDim x: x = \"a\" * 2\nEnd Sub\n", 13, 2, -1, "Type mismatch"},
    {"UndefinedProcedure", "Sub Main()\nFoo 1\nEnd Sub\n", 13, 2, 0, "Type mismatch: 'Foo'"},
    {"SubscriptOutOfRange", "Sub Main()\nDim a(2)\na(3) = 1\nEnd Sub\n", 9, 3, 0, "Subscript out of range"},
    {"FixedArrayReDim", "Sub Main()\nDim a(2)\nReDim a(3)\nEnd Sub\n", 10, 3, 0, "This array is fixed or temporarily locked"},
    {"Overflow", "Sub Main()\nDim x: x = CInt(40000)\nEnd Sub\n", 6, 2, -1, "Overflow"},
    {"InvalidUseOfNull", "Sub Main()\nDim x: x = CLng(Null)\nEnd Sub\n", 94, 2, -1, "Invalid use of Null"},
    {"ObjectRequired", "Sub Main()\nDim x: x = 5\nx.Foo\nEnd Sub\n", 424, 3, 0, "Object required: 'x'"},
    {"SetNeedsObject", "Sub Main()\nDim x\nSet x = 5\nEnd Sub\n", 424, 3, 0, "Object required"},
    {"NothingMember", "Sub Main()\nDim x: Set x = Nothing\nx.Foo = 1\nEnd Sub\n", 424, 3, 0, "Object required: 'x'"},
    {"WrongArgumentCount", "Sub Main()\nS 1, 2\nEnd Sub\nSub S(a)\nEnd Sub\n", 450, 2, 0,
     "Wrong number of arguments or invalid property assignment: 'S'"},
    {"InvalidCall", "Sub Main()\nDim x: x = Mid(\"abc\", 0)\nEnd Sub\n", 5, 2, -1, "Invalid procedure call or argument"},
    {"CreateObjectRefused", "Sub Main()\nDim o: Set o = CreateObject(\"Scripting.FileSystemObject\")\nEnd Sub\n", 429, 2, -1,
     "ActiveX component can't create object: 'Scripting.FileSystemObject'"},
    {"GetObjectRefused", "Sub Main()\nDim o: Set o = GetObject(\"x\")\nEnd Sub\n", 429, 2, -1, "ActiveX component can't create object: 'x'"},
    {"IllegalAssignment", "Const K = 1\nSub Main()\nK = 2\nEnd Sub\n", 501, 3, 0, "Illegal assignment: 'K'"},
    {"ErrRaiseUnhandled", "Sub Main()\nErr.Raise vbObjectError + 5, \"Src\", \"Custom\"\nEnd Sub\n", static_cast<std::int32_t>(0x80040005u),
     2, 0, "Custom"},
    {"ErrorInCalleeReportsCalleeLine", "Sub Main()\nInner\nEnd Sub\nSub Inner()\n  Dim a: a = Array(1)\n  a(5) = 0\nEnd Sub\n", 9, 6, 2,
     "Subscript out of range"},
    {"OutOfStackSpace", "Sub Main()\nRecurse 1\nEnd Sub\nSub Recurse(n)\nRecurse n + 1\nEnd Sub\n", 28, 5, 0, "Out of stack space"},
    {"StackErrorInsideAHandlerlessCallee", "Sub Main()\nOn Error Resume Next\nR\nOn Error GoTo 0\nR\nEnd Sub\nSub R()\nR\nEnd Sub\n", 28, 8, 0,
     "Out of stack space"},
    {"ReDimAbsurdSize", "Sub Main()\nDim a: ReDim a(10)\nReDim Preserve a(2000000000)\nEnd Sub\n", 7, 3, 0, "Out of memory"},
    {"DimAbsurdSize", "Sub Main()\nDim a(100000, 100000, 100000)\nEnd Sub\n", 7, 2, 0, "Out of memory"},
    {"SpaceAbsurdSize", "Sub Main()\nDim s: s = Space(2000000000)\nEnd Sub\n", 7, 2, -1, "Out of memory"},
    {"ArraysNestedTooDeep", "Sub Main()\nDim a, i: a = Array()\nFor i = 1 To 5000: a = Array(a): Next\nEnd Sub\n", 28, 3, -1,
     "Out of stack space"},
    {"ElementsNestedTooDeep", "Sub Main()\nDim a, b, i: ReDim a(0)\nFor i = 1 To 5000: a(0) = b: b = a: Next\nEnd Sub\n", 28, 3, -1,
     "Out of stack space"},
    {"GlobalCodeFails", "Dim x\nx = 1\nx = x / 0\n", 11, 3, 0, "Division by zero"},
};
INSTANTIATE_TEST_SUITE_P(Runtime, Errors, ::testing::ValuesIn(kRuntime), CaseName());

TEST(CompileError, GivesSourceLineAsText) {
    ScriptControl sc;
    // Both an operand and a closing parenthesis are lacking. The operand is needed first, so the
    // number is 1023 and not the 1006 of a missing ')'.
    EXPECT_THROW(sc.AddCode("Sub Enhance()\n  x = (1 + \nEnd Sub\n"), SvError);
    EXPECT_EQ(sc.Error().Number, 1023);
    EXPECT_EQ(sc.Error().Source, kCompileSource);
    EXPECT_EQ(sc.Error().Line, 2);
    // The line is given as written, with its indent and its trailing space.
    EXPECT_EQ(sc.Error().Text, "  x = (1 + ");
    // A failed AddCode adds nothing.
    EXPECT_TRUE(sc.Modules()[0].Procedures.empty());
}

TEST(RuntimeError, HasNoSourceTextAndClearsOnNextRun) {
    ScriptControl sc;
    // The script-level n survives the failed run. The first run makes it 1 and divides by zero
    // before the assignment, so n stays 1; the second makes it 2, skips the division and ends
    // normally.
    sc.AddCode("Dim n\nSub Main()\nn = n + 1\nIf n = 1 Then n = n / 0\nEnd Sub\n");
    EXPECT_THROW(sc.Run("Main"), SvError);
    EXPECT_EQ(sc.Error().Number, 11);
    EXPECT_EQ(sc.Error().Source, kRuntimeSource);
    EXPECT_EQ(sc.Error().Text, "");
    EXPECT_NO_THROW(sc.Run("Main"));
    // A run that succeeds sets the error back to 0, so a host can test Number after Run.
    EXPECT_EQ(sc.Error().Number, 0);
}

// Scripts that would nest deeper than the native stack allows fail with an error.
TEST(Limits, DeepStructuresFailCleanly) {
    // Flat in the text, but a left-associative chain nests one level deeper with each added
    // operand.
    std::string chain = "x = 1";
    for (int i = 0; i < 5000; ++i) chain += " + 1";
    std::string parens = "x = " + std::string(5000, '(') + "1" + std::string(5000, ')');
    std::string blocks;
    // No End If follows, so the depth guard has to stop the parser before it reaches the end of
    // the text, which would give 1014 instead.
    for (int i = 0; i < 5000; ++i) blocks += "If True Then\n";
    for (const std::string& code : {chain, parens, blocks}) {
        ScriptControl sc;
        EXPECT_THROW(sc.AddCode(code), SvError);
        // Too deep a nesting found while compiling gives 1001; the runtime counterpart is 28.
        EXPECT_EQ(sc.Error().Number, 1001);
    }
}

// Recursion from inside many nested blocks, caught where it fails, with a deep expression
// evaluated right there: error 28 each time, never an overflow of the native stack.
TEST(Limits, RecursionCaughtDeepInsideBlocks) {
    std::string code = "Dim calls\nSub R()\ncalls = calls + 1\n";
    // A hundred open blocks make each call of R costly in native stack, so a guard that counted
    // only script calls could come too late.
    for (int i = 0; i < 100; ++i) code += "If True Then\n";
    // The handler is set before the recursive call, so the R whose call is refused carries on to
    // the Not chain at the greatest depth reached. The outer levels do the same as the recursion
    // unwinds.
    code += "On Error Resume Next\nR\nDim x: x = ";
    for (int i = 0; i < 95; ++i) code += "Not ";
    code += "1\n";
    for (int i = 0; i < 100; ++i) code += "End If\n";
    // Main sets no handler, so an error escaping from R would replace the result. The comparison
    // shows that the recursion went beyond two calls; joined to the number it gives "28True".
    code += "End Sub\nFunction Main()\nR\nMain = Err.Number & (calls > 2)\nEnd Function\n";
    EXPECT_EQ(RunMain(code), "28True");
}

TEST(Limits, ModerateRecursionWorks) {
    // Depth(300) needs 301 calls open at once, each but the last waiting to add 1. The stack guard
    // must not be tightened below this.
    EXPECT_EQ(RunMain("Function Main()\nMain = Depth(300)\nEnd Function\n"
                      "Function Depth(n)\nIf n = 0 Then Depth = 0 Else Depth = 1 + Depth(n - 1)\nEnd Function\n"),
              "300");
}

// The guards leave room for what scripts really build: big pixel buffers and arrays
// shared many times over (a wide structure that is shallow).
TEST(Limits, LargeButSaneStructuresWork) {
    // Three million elements must pass the size guard that refuses 2000000000 in ReDimAbsurdSize.
    // The result is 2999999 + 1.
    EXPECT_EQ(RunMain("Function Main()\nDim a: ReDim a(2999999): a(2999999) = 1\nMain = UBound(a) + a(2999999)\nEnd Function\n"),
              "3000000");
    // After 40 rounds there are 3^40 paths through the array but only about 40 levels. Copying it
    // in full, or measuring its depth by walking each path, would not finish, so the elements have
    // to be shared.
    EXPECT_EQ(RunMain("Function Main()\nDim a, i: a = Array()\nFor i = 1 To 40: a = Array(a, a, a): Next\n"
                      "Main = UBound(a(0)(1)(2))\nEnd Function\n"),
              "2");
    // Lower side of the nesting limit: 900 levels are accepted, while 5000 give error 28 in
    // ArraysNestedTooDeep.
    EXPECT_EQ(RunMain("Function Main()\nDim a, i: a = Array()\nFor i = 1 To 900: a = Array(a): Next\nMain = \"ok\"\nEnd Function\n"),
              "ok");
}

// Decoded script files have CR LF line ends: lines count once per pair and the reported
// source line carries no line-end characters, as the host's error text needs.
TEST(CompileError, PlacedInCrLfScripts) {
    ScriptControl sc;
    EXPECT_THROW(sc.AddCode("Sub Enhance()\r\n  Dim a\r\n  a = 1 2\r\nEnd Sub\r\n\r\n"), SvError);
    const ScriptControlError& e = sc.Error();
    EXPECT_EQ(e.Number, 1025);
    EXPECT_EQ(e.Line, 3);
    // The two spaces of indent count, which puts the second number at 8.
    EXPECT_EQ(e.Column, 8);
    EXPECT_EQ(e.Text, "  a = 1 2");
    // Text brings its own indent, so three spaces follow "Text:" in the finished message.
    EXPECT_EQ("Script error " + std::to_string(e.Number) + " at line:col=" + std::to_string(e.Line) + ":" +
                  std::to_string(e.Column) + "  Dscr: " + e.Description + "\r\nText: " + e.Text,
              "Script error 1025 at line:col=3:8  Dscr: Expected end of statement\r\nText:   a = 1 2");

    EXPECT_NO_THROW(sc.AddCode("Sub Enhance()\r\n  Dim a\r\n\r\n  a = 1 / 0\r\nEnd Sub\r\n"));
    EXPECT_THROW(sc.Run("Enhance"), SvError);
    EXPECT_EQ(sc.Error().Number, 11);
    EXPECT_EQ(sc.Error().Line, 4);
    EXPECT_EQ(sc.Error().Column, 2);
}

}  // namespace
}  // namespace sv::vbs::test

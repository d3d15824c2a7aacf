// Code made while a script runs: Eval and Execute in the caller's scope (its locals, its
// class's members), ExecuteGlobal at script level, GetRef's procedure objects, and the
// errors of such code reported at the statement that ran it.
#include "ScriptTestUtil.h"

#include <gtest/gtest.h>

namespace sv::vbs::test {
namespace {

// Runs complete scripts that compile and run further script text, and checks what becomes visible
// to the code around it. Rows of the table return their findings as the value of Main, which
// RunMain hands back as text. Where an error has to leave the script, separate tests use
// RunForError and inspect the error object: one for the reported position, one for the stop of an
// endless loop.
struct DynamicCase {
    const char* name;
    // Quotes are nested twice: \"\" in the C++ literal is a doubled quote in VBScript, which is
    // one quote in the code passed to Eval or Execute.
    const char* code;  // a whole script with Function Main
    // For rows with On Error Resume Next this is the Err.Number the script itself read, not an
    // error reported by RunMain.
    const char* expected;
};

class DynamicCode : public ::testing::TestWithParam<DynamicCase> {};

TEST_P(DynamicCode, GivesVBScriptResult) { EXPECT_EQ(RunMain(GetParam().code), GetParam().expected) << GetParam().code; }

// Several rows prove two things at once. "True5" shows that = inside Eval compares and leaves x
// alone. "local global" shows that the new Gx reads the script-level x while Main keeps its own.
// Tw exists only once Execute has run, so Main's call to it cannot be settled when Main is
// compiled. The variable passed through GetRef goes from 1 to 3, because both call forms pass it
// by reference.
const DynamicCase kCases[] = {
    {"EvalSeesLocalsAndGlobals", "Dim g: g = 100\nFunction Main()\nDim x: x = 5\nMain = Eval(\"x * 2 + g\")\nEnd Function\n",
     "110"},
    {"EvalEqualsCompares", "Function Main()\nDim x: x = 5\nMain = Eval(\"x = 5\") & x\nEnd Function\n", "True5"},
    {"EvalCallsFunctions", "Function Sq(n): Sq = n * n: End Function\nFunction Main()\nMain = Eval(\"Sq(3) + Len(\"\"ab\"\")\")\nEnd Function\n",
     "11"},
    {"ExecuteAssignsLocals", "Function Main()\nDim x, s: x = 1\nExecute \"x = x + 41: s = \"\"done\"\"\"\nMain = x & s\nEnd Function\n",
     "42done"},
    {"ExecuteRunsBlocks", "Function Main()\nDim i, t\nExecute \"For i = 1 To 3\" & vbLf & \"t = t & i\" & vbLf & \"Next\"\nMain = t\nEnd Function\n",
     "123"},
    {"ExecuteDefinesProcedures", "Function Main()\nExecute \"Function Tw(n): Tw = 2 * n: End Function\"\nMain = Tw(21)\nEnd Function\n",
     "42"},
    {"ExecuteGlobalAddsScriptLevelCode",
     "Function Main()\nDim x: x = \"local\"\nExecuteGlobal \"Dim x: x = \"\"global\"\": Function Gx(): Gx = x: End Function\"\n"
     "Main = x & \" \" & Gx()\nEnd Function\n",
     "local global"},
    {"ExecuteGlobalDefinesClasses",
     "Function Main()\nExecuteGlobal \"Class K: Public V: End Class\"\nDim k: Set k = New K: k.V = 7\nMain = k.V\nEnd Function\n", "7"},
    {"EvalInsideAClassSeesMembers",
     "Class C\nPrivate mV\nSub Class_Initialize(): mV = 6: End Sub\nFunction Get2(): Get2 = Eval(\"mV * 7\"): End Function\nEnd Class\n"
     "Function Main()\nDim c: Set c = New C\nMain = c.Get2()\nEnd Function\n",
     "42"},
    {"GetRefCallsTheProcedure",
     "Function Add(a, b): Add = a + b: End Function\nFunction Main()\nDim f: Set f = GetRef(\"add\")\nMain = f(2, 3) & TypeName(f)\nEnd Function\n",
     "5Object"},
    {"GetRefPassesByReference",
     "Sub Bump(n): n = n + 1: End Sub\nFunction Main()\nDim f, v: Set f = GetRef(\"Bump\"): v = 1\nf v\nCall f(v)\nMain = v\nEnd Function\n", "3"},
    {"GetRefUnknownName", "Function Main()\nOn Error Resume Next\nDim f: Set f = GetRef(\"Nope\")\nMain = Err.Number\nEnd Function\n", "5"},
    {"EvalSyntaxErrorIsCatchable",
     "Function Main()\nOn Error Resume Next\nDim v: v = Eval(\"1 +\")\nMain = Err.Number & \" \" & IsEmpty(v)\nEnd Function\n", "1002 True"},
    {"ExecuteRuntimeErrorIsCatchable",
     "Function Main()\nOn Error Resume Next\nExecute \"x = 1 / 0\"\nMain = Err.Number\nEnd Function\n", "11"},
    {"EvalInALoopDoesNotKeepCode",
     "Function Main()\nDim i, n\nFor i = 1 To 2000: n = n + Eval(\"i\"): Next\nMain = n\nEnd Function\n", "2001000"},
};
// In the row with the syntax error, v stays Empty because the failed Eval assigns nothing. The
// loop row compiles 2000 pieces of code and sums 1 to 2000, giving 2001000.
INSTANTIATE_TEST_SUITE_P(Scripts, DynamicCode, ::testing::ValuesIn(kCases), CaseName());

TEST(DynamicCodeErrors, AreReportedAtTheCallingStatement) {
    const ScriptControlError e = RunForError("Sub Main()\nDim a\n  Execute \"a = 1\" & vbLf & \"a = a / 0\"\nEnd Sub\n");
    EXPECT_EQ(e.Number, 11);
    EXPECT_EQ(e.Line, 3);
    // Columns count from zero: two spaces precede Execute.
    EXPECT_EQ(e.Column, 2);
    // The unclosed parenthesis fails while the text is compiled, before any of it runs, and is
    // still placed at the Eval statement.
    const ScriptControlError c = RunForError("Sub Main()\nDim v: v = Eval(\"(1\")\nEnd Sub\n");
    EXPECT_EQ(c.Number, 1006);
    EXPECT_EQ(c.Line, 2);
}

TEST(DynamicCodeStop, AnEndlessExecuteIsStopped) {
    ScriptControl sc;
    sc.SetTimeout(1000);
    // Shared with the clock function below, which holds its own copy of the pointer and so keeps
    // the time point alive as long as the control keeps the function.
    auto now = std::make_shared<std::chrono::steady_clock::time_point>();
    // Each reading moves time on by 10 ms, so the limit is reached after a bounded number of
    // readings, without real waiting and whatever the speed of the machine.
    sc.SetClock([now] { return *now += std::chrono::milliseconds(10); });
    // On Error Resume Next is there on purpose: the stop must get past the script's own error
    // handling and reach the caller.
    const ScriptControlError e = RunForError(sc, "Sub Main()\nOn Error Resume Next\nExecute \"Do: Loop\"\nEnd Sub\n");
    EXPECT_EQ(e.Number, 18);
}

}  // namespace
}  // namespace sv::vbs::test

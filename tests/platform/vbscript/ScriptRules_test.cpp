// Smaller points where scripts must behave as VBScript does: Err.Description without the
// name the error is about, host errors in VBScript's numbers, the compare argument of the
// string functions, edge cases of InStr, InStrRev, CBool, CByte and Asc, conversion
// functions as statements, and the message-box constants.
#include "ScriptTestUtil.h"

#include "platform/automation/Dispatch.h"

#include <gtest/gtest.h>

namespace sv::vbs::test {
namespace {

// One row of a test table. CaseName turns `name` into the test's name, so within a table it must
// be unique and made of letters, digits or underscores, as GoogleTest requires.
struct Case {
    const char* name;
    const char* body;  // the body of Function Main
    // Main's result as text. An error that escapes the script comes back from RunMain as "error N
    // line L", so it shows up as a mismatch, not as an exception.
    const char* expected;
};

std::string Wrap(const char* body) { return std::string("Function Main()\n") + body + "\nEnd Function\n"; }

class ScriptRules : public ::testing::TestWithParam<Case> {};

TEST_P(ScriptRules, GivesVBScriptResult) { EXPECT_EQ(RunMain(Wrap(GetParam().body)), GetParam().expected) << GetParam().body; }

// On Error Resume Next carries the script past the failing statement, so its last line can read
// what Err holds. The name `Nope` must not appear in the description.
const Case kErrDescription[] = {
    {"WrongArgumentCountOfABuiltin", "On Error Resume Next\nDim x: x = LBound()\nMain = Err.Number & \": \" & Err.Description",
     "450: Wrong number of arguments or invalid property assignment"},
    {"UndefinedProcedure", "On Error Resume Next\nNope 1\nMain = Err.Number & \": \" & Err.Description", "13: Type mismatch"},
    {"ObjectRequired", "On Error Resume Next\nDim x: x.Go\nMain = Err.Number & \": \" & Err.Description", "424: Object required"},
};
// The four tables share one fixture, so each instantiation needs a prefix of its own.
INSTANTIATE_TEST_SUITE_P(ErrDescription, ScriptRules, ::testing::ValuesIn(kErrDescription), CaseName());

TEST(ScriptRuleErrors, UndefinedVariableKeepsItsNameOnlyInTheMessage) {
    // Option Explicit has to stand before the procedures, so Wrap cannot build this script.
    EXPECT_EQ(RunMain("Option Explicit\nFunction Main()\nOn Error Resume Next\nDim a: a = b\n"
                      "Main = Err.Number & \": \" & Err.Description\nEnd Function\n"),
              "500: Variable is undefined");
    // Without a handler the error leaves Main and reaches the control, whose Error adds the
    // variable's name to the text that Err.Description gave.
    const ScriptControlError e = RunForError("Option Explicit\nSub Main()\nDim a: a = b\nEnd Sub\n");
    EXPECT_EQ(e.Description, "Variable is undefined: 'b'");
}

// Modes -1, 2, 3 and 10 give error 5, while 0 and 1 are accepted. StrComp checks the mode even
// when an operand is Null. ValidModes joins four results: text comparison finds "b" at 2, binary
// comparison gives 0, StrComp finds equality (0), and Split cuts at both "X" and "x" into three
// parts, so UBound is 2: "2002".
const Case kCompare[] = {
    {"InStr", "On Error Resume Next\nDim x: x = InStr(1, \"abc\", \"b\", 10)\nMain = Err.Number", "5"},
    {"InStrRev", "On Error Resume Next\nDim x: x = InStrRev(\"abc\", \"b\", -1, 2)\nMain = Err.Number", "5"},
    {"Split", "On Error Resume Next\nDim x: x = Split(\"a,b\", \",\", -1, 10)\nMain = Err.Number", "5"},
    {"Replace", "On Error Resume Next\nDim x: x = Replace(\"abc\", \"b\", \"x\", 1, -1, -1)\nMain = Err.Number", "5"},
    {"StrComp", "On Error Resume Next\nDim x: x = StrComp(\"a\", \"A\", 3)\nMain = Err.Number", "5"},
    {"StrCompBeforeNull", "On Error Resume Next\nDim x: x = StrComp(Null, \"A\", 3)\nMain = Err.Number", "5"},
    {"ValidModes", "Main = InStr(1, \"aBc\", \"b\", 1) & InStr(1, \"aBc\", \"b\", 0) & StrComp(\"a\", \"A\", vbTextCompare) & "
                   "UBound(Split(\"aXbxc\", \"x\", -1, vbTextCompare))",
     "2002"},
};
INSTANTIATE_TEST_SUITE_P(CompareArgument, ScriptRules, ::testing::ValuesIn(kCompare), CaseName());

// An empty search text is found at the start position while that lies inside the text; in an empty
// text only start 1 counts, so start 3 in "ab" gives 0. CByte turns the Boolean True into 255, yet
// the number -1 overflows. Asc and AscW return a signed 16-bit Integer: 40000 - 65536 = -25536.
const Case kEdges[] = {
    {"InStrEmptyInEmptyBeyondStart", "Main = InStr(4, \"\", \"\", 0) & InStr(1, \"\", \"\") & InStr(2, \"\", \"\") & InStr(3, \"ab\", \"\")",
     "0100"},
    {"InStrEmptyInsideText", "Main = InStr(2, \"ab\", \"\") & InStr(\"ab\", \"\")", "21"},
    {"InStrRevNullText", "On Error Resume Next\nDim x: x = InStrRev(Null, \"abcd\")\nMain = Err.Number", "94"},
    {"InStrRevNullFind", "Main = IsNull(InStrRev(\"abcd\", Null))", "True"},
    {"CBoolOfBooleanTexts", "Main = CBool(\"#TRUE#\") & CBool(\"#false#\") & CBool(\"True\") & CBool(\"0\")", "TrueFalseTrueFalse"},
    {"CBoolOfOtherText", "On Error Resume Next\nDim x: x = CBool(\"#yes#\")\nMain = Err.Number", "13"},
    {"CByteOfBooleans", "Main = CByte(True) & \" \" & CByte(False) & \" \" & TypeName(CByte(True))", "255 0 Byte"},
    {"CByteStillOverflows", "On Error Resume Next\nDim x: x = CByte(-1)\nMain = Err.Number", "6"},
    {"AscIsInteger", "Main = VarType(Asc(\"A\")) & \" \" & Asc(\"A\") & \" \" & VarType(AscW(\"z\")) & \" \" & VarType(Len(\"a\"))",
     "2 65 2 3"},
    {"AscAboveInteger", "Main = AscW(ChrW(40000)) & \" \" & Asc(ChrW(-1))", "-25536 -1"},
    {"MsgBoxConstants", "Main = vbMsgBoxHelpButton & \" \" & vbMsgBoxSetForeground & \" \" & vbMsgBoxRight & \" \" & vbMsgBoxRtlReading",
     "16384 65536 524288 1048576"},
};
INSTANTIATE_TEST_SUITE_P(Edges, ScriptRules, ::testing::ValuesIn(kEdges), CaseName());

// Under On Error Resume Next an error in a block's header resumes with the statement after
// it, the block's first; a Select whose tested value fails runs none of its Cases.
const Case kHeaders[] = {
    {"If", "On Error Resume Next\nDim s\nIf 1 / 0 Then\ns = \"then\"\nElse\ns = \"else\"\nEnd If\nMain = s & Err.Number", "then11"},
    {"ElseIf", "On Error Resume Next\nDim s\nIf False Then\ns = 1\nElseIf Nope(1) Then\ns = \"elseif\"\nEnd If\nMain = s & Err.Number",
     "elseif13"},
    {"DoWhileEntersTheBody", "On Error Resume Next\nDim n\nDo While 1 / 0\nn = n + 1\nIf n = 3 Then Exit Do\nLoop\nMain = n & \" \" & Err.Number",
     "3 11"},
    {"DoUntilEntersTheBody", "On Error Resume Next\nDim n\nDo Until Nope(1)\nn = n + 1: Exit Do\nLoop\nMain = n & \" \" & Err.Number", "1 13"},
    {"LoopWhileLeaves", "On Error Resume Next\nDim n\nDo\nn = n + 1\nLoop While 1 / 0\nMain = n & \" \" & Err.Number", "1 11"},
    {"SelectCaseRunsNoCase",
     "On Error Resume Next\nDim s\nSelect Case 1 / 0\nCase 5: s = \"first\"\nCase Else: s = \"else\"\nEnd Select\nMain = s & Err.Number",
     "11"},
    {"CaseEntersItsBody",
     "On Error Resume Next\nDim s\nSelect Case 2\nCase 1: s = \"one\"\nCase 1 / 0: s = \"bad\"\nCase 2: s = \"two\"\nEnd Select\nMain = s & Err.Number",
     "bad11"},
    {"WithRunsTheBody", "On Error Resume Next\nDim s\nWith Nope(1)\ns = \"body\"\n.X = 1\nEnd With\nMain = s & Err.Number", "body424"},
    {"ForEachRunsTheBodyOnce",
     "On Error Resume Next\nDim x, n\nFor Each x In 5\nn = n + 1\nNext\nMain = \"after\" & n & Err.Number", "after1451"},
    {"ForEachHeaderErrorKeepsItsNumber",
     "On Error Resume Next\nDim x, n\nFor Each x In Nope(1)\nn = n + 1\nNext\nMain = \"after\" & n & Err.Number", "after113"},
};
// The expected texts join the script's own trace with Err.Number: "after1451" is one pass of the
// body and error 451, "after113" one pass and error 13. A bare "11" means that s stayed empty. The
// failing Do While enters its body on every pass until n is 3, whereas a failing Loop While goes
// on after the loop, leaving n at 1.
INSTANTIATE_TEST_SUITE_P(ResumeInHeaders, ScriptRules, ::testing::ValuesIn(kHeaders), CaseName());

TEST(ScriptRuleStatements, AConversionFunctionIsNoStatement) {
    for (const char* call : {"CInt 1", "CStr \"a\"", "CBool 0", "CDbl(2)", "Call CLng(3)"}) {
        // A plain "458" also proves that the error comes at run time, where On Error Resume Next
        // can handle it; a compile error would return "error 458 line L".
        const std::string result =
            RunMain(std::string("Function Main()\nOn Error Resume Next\n") + call + "\nMain = Err.Number\nEnd Function\n");
        EXPECT_EQ(result, "458") << call;
    }
    // Other built-ins still stand as statements.
    EXPECT_EQ(RunMain("Function Main()\nMsgBox \"x\"\nRandomize 1\nMain = 0\nEnd Function\n"), "0");
}

// A host object that fails with the code it is given.
class Failing final : public automation::DispatchObject {
public:
    const automation::TypeInfo& GetTypeInfo() const override {
        // Built on the first call and shared by all Failing objects, so the returned reference
        // stays valid after an object is gone.
        static const automation::TypeInfo info =
            automation::DispatchClass<Failing>("Failing", "{7C2E41A5-5D3B-4F19-8B6E-2A9D0C4E7F11}")
                .Method("Fail", 1, [](Failing&, std::vector<automation::Variant>& a) {
                    // The empty description leaves the code as the one thing that varies between
                    // the cases.
                    RaiseError(automation::CLng(a[0]), "Host", "");
                })
                .Build();
        return info;
    }
};

TEST(ScriptRuleHostErrors, ComeInVBScriptNumbers) {
    const struct {
        const char* code;
        // Codes with the top bit set are negative as a signed 32-bit number, and the script prints
        // them that way: 0x80004005 is -2147467259. This code, 1234 and vbObjectError + 7 pass
        // through unchanged, while &H800A01B6 is reduced to its low 16 bits, 438.
        std::int32_t number;
    } cases[] = {
        {"&H800A01B6", 438}, {"&H800A000D", 13},  {"&H80004001", 445}, {"&H80070057", 5},   {"&H80020005", 13},
        {"&H80020006", 438}, {"&H8002000E", 450}, {"&H80020003", 438}, {"&H8002000B", 9},   {"&H80004005", static_cast<std::int32_t>(0x80004005u)},
        {"1234", 1234},      {"vbObjectError + 7", static_cast<std::int32_t>(0x80040007u)},
    };
    for (const auto& c : cases) {
        ScriptControl sc;
        // The object must be added before the script runs, since Main refers to it by the name
        // Host.
        sc.AddObject("Host", std::make_shared<Failing>());
        // The code is pasted in as script source, so the engine itself evaluates hex literals and
        // the sum with vbObjectError.
        const std::string result = RunMain(sc, std::string("Function Main()\nOn Error Resume Next\nHost.Fail ") + c.code +
                                                   "\nMain = Err.Number\nEnd Function\n");
        EXPECT_EQ(result, std::to_string(c.number)) << c.code;
    }
}

}  // namespace
}  // namespace sv::vbs::test

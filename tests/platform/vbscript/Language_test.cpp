// Table tests of the language: each case is the body of Function Main and the text of
// its result, as VBScript gives it.
#include "ScriptTestUtil.h"

#include <gtest/gtest.h>

namespace sv::vbs::test {
namespace {

// Runs small scripts and compares the text of their result, so one row can check several values
// joined by & and, with TypeName, their subtypes. Wrap turns a row's body into a complete Function
// Main. Language rows need nothing but the engine; Conformance rows also get a host object under
// two names, and their expected text may be an error. The last test stands apart from the tables
// and compares the random numbers of two engines.
struct Case {
    const char* name;
    const char* body;  // statements inside Function Main(); helpers may follow "End Function"
    const char* expected;
};

std::string Wrap(const char* body) { return std::string("Function Main()\n") + body + "\nEnd Function\n"; }

class Language : public ::testing::TestWithParam<Case> {};

TEST_P(Language, GivesVBScriptResult) {
    EXPECT_EQ(RunMain(Wrap(GetParam().body)), GetParam().expected) << GetParam().body;
}

const Case kOperators[] = {
    {"NegationAbovePower", "Main = -2 ^ 2", "4"},
    {"PowerLeftAssociative", "Main = 2 ^ 3 ^ 2", "64"},
    {"MulBeforeAdd", "Main = 2 + 3 * 4", "14"},
    {"IntDivBelowMul", "Main = 7 \\ 2 * 3", "1"},
    {"ModBelowIntDiv", "Main = 10 Mod 3 + 1", "2"},
    {"ConcatBelowAdd", "Main = \"a\" & 1 + 2", "a3"},
    {"NotBelowCompare", "Main = Not 1 = 2", "True"},
    {"AndBeforeOr", "Main = True Or False And False", "True"},
    {"BitwiseOnNumbers", "Main = (12 And 10) & \",\" & (12 Or 3) & \",\" & (5 Xor 1) & \",\" & Not 0", "8,15,4,-1"},
    {"EqvImp", "Main = (True Eqv False) & \",\" & (False Imp False)", "False,True"},
    {"IntegerOverflowPromotes", "Main = TypeName(32767 + 1) & \" \" & (32767 + 1)", "Long 32768"},
    {"HexLiteralIsInteger", "Main = &HFFFF & \" \" & &H10000 & \" \" & &HFF&", "-1 65536 255"},
    {"DivisionGivesDouble", "Main = TypeName(6 / 3) & \" \" & 7 / 2", "Double 3.5"},
    {"IntDivRounds", "Main = 7.5 \\ 2", "4"},
    {"StringNumberCompareWithLiteral", "Dim s: s = \"10\": Main = (s = 10)", "True"},
    {"StringCompareIsBinary", "Main = (\"abc\" < \"abd\") & (\"B\" < \"a\")", "TrueTrue"},
    {"NullPropagates", "Main = IsNull(Null + 1) & IsNull(Null = 1) & (\"a\" & Null)", "TrueTruea"},
    {"EmptyIsZeroAndBlank", "Dim e: Main = (e + 1) & \"|\" & e & \"|\" & (e = 0) & (e = \"\")", "1||TrueTrue"},
    {"IsComparesObjects", "Main = (Nothing Is Nothing)", "True"},
    {"DateLiteral", "Main = Year(#2/29/2024#) & Month(#2/29/2024#) & Day(#2/29/2024#)", "2024229"},
};
INSTANTIATE_TEST_SUITE_P(Operators, Language, ::testing::ValuesIn(kOperators), CaseName());

// A finished For leaves its counter at the first value past the bound: 10 To 1 Step -3 ends at -2.
// A loop that is not entered still sets it, hence "05" with n = 0 and i = 5. Steps of 0.25 are
// exact in binary, so 0 To 1 gives five rounds. On a one-line If, the statements after Else,
// colons included, all belong to the Else part: x becomes "c", then "cd". A Null condition takes
// the Else branch.
const Case kControlFlow[] = {
    {"BlockIf", "Dim x: x = 5\nIf x > 10 Then\nMain = \"big\"\nElseIf x > 3 Then\nMain = \"mid\"\nElse\nMain = \"small\"\nEnd If",
     "mid"},
    {"SingleLineIf", "Dim x: If 1 > 2 Then x = \"a\": x = x & \"b\" Else x = \"c\": x = x & \"d\"\nMain = x", "cd"},
    {"NullConditionIsFalse", "If Null Then Main = 1 Else Main = 2", "2"},
    {"SelectCase", "Dim i, s\nFor i = 1 To 4\nSelect Case i\nCase 1, 2: s = s & \"a\"\nCase 3\ns = s & \"b\"\nCase Else\ns = s & \"c\"\nEnd Select\nNext\nMain = s",
     "aabc"},
    {"SelectCaseString", "Select Case \"x\" & \"y\"\nCase \"XY\": Main = 1\nCase \"xy\": Main = 2\nEnd Select", "2"},
    {"ForStepDown", "Dim i, s: For i = 10 To 1 Step -3: s = s & i & \",\": Next: Main = s & i", "10,7,4,1,-2"},
    {"ForCounterAfterLoop", "Dim i: For i = 1 To 3: Next: Main = i", "4"},
    {"ForFractionalStep", "Dim x, n: For x = 0 To 1 Step 0.25: n = n + 1: Next: Main = n", "5"},
    {"ForBoundsFromText", "Dim i, n, hi: hi = \"3\": For i = \"1\" To hi: n = n + i: Next: Main = n", "6"},
    {"ForNotEntered", "Dim i, n: n = 0: For i = 5 To 1: n = n + 1: Next: Main = n & i", "05"},
    {"ExitFor", "Dim i: For i = 1 To 100\nIf i = 7 Then Exit For\nNext\nMain = i", "7"},
    {"ForEachArray", "Dim v, s: For Each v In Array(1, \"b\", 3): s = s & v: Next: Main = s", "1b3"},
    {"DoWhile", "Dim n: Do While n < 5: n = n + 2: Loop: Main = n", "6"},
    {"DoUntilAtEnd", "Dim n: n = 10\nDo\nn = n + 1\nLoop Until n > 3\nMain = n", "11"},
    {"DoExit", "Dim n\nDo\nn = n + 1\nIf n = 3 Then Exit Do\nLoop\nMain = n", "3"},
    {"WhileWend", "Dim n: While n < 4: n = n + 1: Wend: Main = n", "4"},
    {"ExitDoLeavesInnerFor", "Dim i, n\nDo\nFor i = 1 To 5\nn = n + 1\nIf i = 2 Then Exit Do\nNext\nLoop\nMain = n", "2"},
    {"LineContinuation", "Main = 1 + _\n   2 + _\n3", "6"},
    {"Comments", "Dim x ' a comment\nRem another\nx = 4: Rem trailing\nMain = x", "4"},
};
INSTANTIATE_TEST_SUITE_P(ControlFlow, Language, ::testing::ValuesIn(kControlFlow), CaseName());

// Under Resume Next a failing If or ElseIf test continues with the next statement, the first one
// of its own branch, hence "then11" and "213". An error inside a procedure without a handler ends
// that procedure and resumes in the caller: Bad appends "b", fails on "ab" / 0 with 13 because
// "ab" is no number, and does not reach "c". Arguments go by reference unless ByVal or parentheses
// of their own make a copy; in Put (a + 1) * 2, s the parentheses are only part of the first
// expression, which gives 6.
const Case kProcedures[] = {
    {"ByRefDefault", "Dim n: n = 1: Inc n: Main = n\nEnd Function\nSub Inc(x)\nx = x + 1\nEnd Sub\nFunction Unused()", "2"},
    {"ByValCopies", "Dim n: n = 1: Inc n: Main = n\nEnd Function\nSub Inc(ByVal x)\nx = x + 1\nEnd Sub\nFunction Unused()", "1"},
    {"ParenthesesPassByValue", "Dim n: n = 1: Inc (n): Main = n\nEnd Function\nSub Inc(x)\nx = x + 1\nEnd Sub\nFunction Unused()", "1"},
    {"FirstArgumentStartsWithParenthesis", "Dim s, a: a = 2: Put (a + 1) * 2, s: Main = s\nEnd Function\nSub Put(v, out)\nout = v\nEnd Sub\nFunction Unused()",
     "6"},
    {"CallKeyword", "Dim n: n = 1: Call Inc(n): Main = n\nEnd Function\nSub Inc(x)\nx = x + 5\nEnd Sub\nFunction Unused()", "6"},
    {"Recursion", "Main = Fact(10)\nEnd Function\nFunction Fact(n)\nIf n <= 1 Then Fact = 1 Else Fact = n * Fact(n - 1)\nEnd Function\nFunction Unused()",
     "3628800"},
    {"ExitFunctionKeepsResult", "Main = F()\nEnd Function\nFunction F()\nF = 7\nExit Function\nF = 8\nEnd Function\nFunction Unused()", "7"},
    {"ImplicitLocal", "x = 3: Main = x\nEnd Function\nFunction Unused()", "3"},
    {"CaseInsensitiveNames", "Dim Value: vALUE = 2: Main = VALUE * fAcT(3)\nEnd Function\nFunction Fact(n)\nFact = n\nEnd Function\nFunction Unused()",
     "6"},
    {"LocalConst", "Const K = 5, S = \"x\": Main = K & S", "5x"},
    {"ErrResumeNext", "On Error Resume Next\nDim x: x = 1 / 0\nMain = Err.Number & \" \" & Err.Description & \" \" & Err.Source",
     "11 Division by zero VBScript runtime error"},
    {"ErrRaiseAndClear", "On Error Resume Next\nErr.Raise 1234, \"Mine\", \"Boom\"\nDim s: s = Err.Number & Err.Source & Err.Description\nErr.Clear\nMain = s & Err.Number",
     "1234MineBoom0"},
    {"ErrRaiseStandardText", "On Error Resume Next\nErr.Raise 9\nMain = Err.Description", "Subscript out of range"},
    {"ErrorSkipsRestOfCallee", "On Error Resume Next\nDim s: s = \"a\"\nBad s\nMain = s & Err.Number\nEnd Function\nSub Bad(t)\nt = t & \"b\"\nt = t / 0\nt = t & \"c\"\nEnd Sub\nFunction Unused()",
     "ab13"},
    {"FailingIfTestEntersBranch", "On Error Resume Next\nDim x: If 1 / 0 = 1 Then x = \"then\" Else x = \"else\"\nMain = x & Err.Number",
     "then11"},
    {"FailingElseIfTestEntersBranch", "On Error Resume Next\nDim x\nIf False Then\nx = 1\nElseIf CLng(\"a\") Then\nx = 2\nElse\nx = 3\nEnd If\nMain = x & Err.Number",
     "213"},
    {"OnErrorGotoZeroClears", "On Error Resume Next\nDim x: x = 1 / 0\nOn Error GoTo 0\nMain = Err.Number", "0"},
};
INSTANTIATE_TEST_SUITE_P(Procedures, Language, ::testing::ValuesIn(kProcedures), CaseName());

// Assigning an array copies it, whereas passing it by reference lets the callee change its
// elements. ReDim in a procedure resizes a script-level variable of that name: gList starts with
// upper bound 0, two calls of Grow make it 2, the 7 is preserved and gLater has bound 3, giving
// "273". With no such variable it creates a local, and under the function's own name it sizes the
// result. Split of empty text gives an array with upper bound -1. In For Each, v is a copy, so
// multiplying it leaves a(0) at 1.
const Case kArrays[] = {
    {"FixedArray", "Dim a(2): a(0) = 1: a(2) = 3: Main = UBound(a) & a(0) & a(1) & a(2)", "213"},
    {"TwoDimensions", "Dim a(1, 2): a(1, 2) = \"x\": Main = UBound(a, 1) & UBound(a, 2) & a(1, 2)", "12x"},
    {"ReDimPreserve", "Dim a(): ReDim a(1): a(1) = 5: ReDim Preserve a(3): a(3) = 6: Main = UBound(a) & a(1) & a(3)", "356"},
    {"ReDimClears", "ReDim a(1): a(0) = 5: ReDim a(2): Main = IsEmpty(a(0))", "True"},
    {"AssignmentCopies", "Dim a, b: a = Array(1, 2): b = a: b(0) = 9: Main = a(0) & b(0)", "19"},
    {"ByRefArrayElementsChange", "Dim a: a = Array(1, 2): Bump a: Main = a(0)\nEnd Function\nSub Bump(x)\nx(0) = x(0) + 10\nEnd Sub\nFunction Unused()",
     "11"},
    {"SplitJoin", "Main = Join(Split(\"a,b,,c\", \",\"), \"-\") & UBound(Split(\"\"))", "a-b--c-1"},
    {"EraseDynamic", "Dim a: a = Array(1): ReDim a(4): Erase a: On Error Resume Next: Dim u: u = UBound(a): Main = Err.Number",
     "9"},
    {"ReDimInProcedureResizesScriptArray", "Grow: Grow: Main = UBound(gList) & gList(0) & UBound(gLater)\nEnd Function\nDim gList: gList = Array(7)\n"
     "Sub Grow()\nReDim Preserve gList(UBound(gList) + 1)\nReDim gLater(3)\nEnd Sub\nDim gLater\nFunction Unused()", "273"},
    {"ReDimInProcedureDeclaresALocal", "Fill: Main = IsEmpty(gOther) & UBound(Fill2())\nEnd Function\nDim gOther\n"
     "Sub Fill()\nReDim tmp(2)\nEnd Sub\nFunction Fill2()\nReDim Fill2(4)\nEnd Function\nFunction Unused()", "True4"},
    {"ForEachCopiesArray", "Dim a, v, s: a = Array(1, 2): For Each v In a: v = v * 10: s = s & v: Next: Main = s & a(0)", "10201"},
};
INSTANTIATE_TEST_SUITE_P(Arrays, Language, ::testing::ValuesIn(kArrays), CaseName());

// Results are joined without separators, so read them piece by piece: "2412True1.57" is 2, 4, 12,
// True, 1.5, 7. CInt and Round take halves to the even neighbour, 2.5 to 2 and 3.5 to 4. Int goes
// down and Fix towards zero, -2 and -1 for -1.5. Replace with a start returns the text only from
// there: "abcabc" from 3 gives "caBc". Positions count characters, not UTF-8 bytes. The expected
// literals are split after \xA9 because C++ would take a following "a" or digit into the escape.
const Case kBuiltins[] = {
    {"Strings", "Main = Len(\"hello\") & Mid(\"hello\", 2, 3) & Left(\"hello\", 2) & Right(\"hello\", 2) & UCase(\"ab\") & LCase(\"CD\")",
     "5ellheloABcd"},
    {"InStrForms", "Main = InStr(\"abcabc\", \"c\") & InStr(4, \"abcabc\", \"c\") & InStr(1, \"ABC\", \"b\", 1) & InStr(\"abc\", \"z\") & InStrRev(\"abcabc\", \"b\")",
     "36205"},
    {"Replace", "Main = Replace(\"a.b.c\", \".\", \"-\") & Replace(\"aXbx\", \"x\", \"\", 1, -1, 1) & Replace(\"abcabc\", \"b\", \"B\", 3, 1)",
     "a-b-cabcaBc"},
    {"TrimSpaceString", "Main = \"[\" & Trim(\"  a  \") & LTrim(\" b\") & RTrim(\"c \") & Space(2) & String(3, \"z\") & \"]\"",
     "[abc  zzz]"},
    {"Utf8CountsCharacters", "Main = Len(\"h\xC3\xA9llo\") & Mid(\"h\xC3\xA9llo\", 2, 2) & StrReverse(\"a\xC3\xA9\")", "5\xC3\xA9l\xC3\xA9" "a"},
    {"ChrAsc", "Main = Chr(65) & Asc(\"a\") & ChrW(233) & AscW(ChrW(8364))", "A97\xC3\xA9" "8364"},
    {"StrComp", "Main = StrComp(\"B\", \"a\") & StrComp(\"a\", \"A\", 1) & StrComp(\"b\", \"a\")", "-101"},
    {"Conversions", "Main = CInt(2.5) & CInt(3.5) & CLng(\"12\") & CBool(\"True\") & CDbl(\"1.5\") & CStr(7)", "2412True1.57"},
    {"IntFixRound", "Main = Int(-1.5) & Fix(-1.5) & Round(2.5) & Round(3.5) & Round(1.2345, 2) & Abs(-3) & Sgn(-2)", "-2-1241.233-1"},
    {"HexOct", "Main = Hex(255) & Oct(8) & Hex(-1)", "FF10FFFF"},
    {"TypeTests", "Main = TypeName(1) & TypeName(\"s\") & TypeName(Nothing) & VarType(Array()) & IsNumeric(\"12.5\") & IsEmpty(x) & IsArray(Array())",
     "IntegerStringNothing8204TrueTrueTrue"},
    {"DateFunctions", "Dim d: d = DateSerial(2024, 2, 30)\nMain = Month(d) & \"/\" & Day(d) & \" \" & Weekday(#1/1/2024#) & \" \" & DateDiff(\"d\", #1/1/2024#, #3/1/2024#) & \" \" & Day(DateAdd(\"m\", 1, #1/31/2024#))",
     "3/1 2 60 29"},
    {"DateParts", "Dim t: t = #3/4/2024 13:05:06#\nMain = Hour(t) & \":\" & Minute(t) & \":\" & Second(t) & \" \" & DatePart(\"q\", t) & \" \" & MonthName(3, True) & WeekdayName(2)",
     "13:5:6 1 MarMonday"},
    {"MathFunctions", "Main = Sqr(16) & \" \" & Int(Exp(0)) & \" \" & Round(Atn(1) * 4, 4)", "4 1 3.1416"},
    {"FormatNumber", "Main = FormatNumber(1234.5) & \" \" & FormatNumber(0.5, 1, 0) & \" \" & FormatPercent(0.25, 0)", "1,234.50 .5 25%"},
    {"Constants", "Main = Len(vbCrLf) & vbTextCompare & vbYes & (vbObjectError = &H80040000)", "216True"},
    {"Filter", "Main = Join(Filter(Array(\"ab\", \"cd\", \"ae\"), \"a\"), \",\")", "ab,ae"},
};
// In the date rows, day 30 of February 2024 runs over to March 1, but adding a month to January 31
// stops at February 29. VarType of an array is 8192 for the array plus 12 for Variant, 8204.
INSTANTIATE_TEST_SUITE_P(Builtins, Language, ::testing::ValuesIn(kBuiltins), CaseName());

// Behaviours checked against VBScript by outside test scripts. Each group runs with a host
// object "Obj" whose members are named like keywords (Rem, End, Step) and carry a Caption;
// the same object is added as "Host" with its members as global names.
class HostMembers : public automation::DispatchObject {
public:
    // Distinct starting values let a row show which member it reached: Rem & 1 gives "r1", Step &
    // 2 gives "s2".
    std::string rem = "r", end = "e", step = "s", caption = "old";
    const automation::TypeInfo& GetTypeInfo() const override {
        using namespace automation;
        // Field makes a member both readable and assignable, which KeywordsAsMemberNames and
        // HostGlobalPropertyAssigned need.
        static const TypeInfo info = DispatchClass<HostMembers>("HostMembers", "{6E0F2A4B-5C7D-4E8F-9A1B-2C3D4E5F6A7B}")
                                         .Field("Rem", &HostMembers::rem)
                                         .Field("End", &HostMembers::end)
                                         .Field("Step", &HostMembers::step)
                                         .Field("Caption", &HostMembers::caption)
                                         .Build();
        return info;
    }
};

// Kept apart from Language because its rows may use host objects, though they have the same form.
class Conformance : public ::testing::TestWithParam<Case> {};

TEST_P(Conformance, GivesVBScriptResult) {
    // Made anew for each row, since some rows assign to its members and must not affect the next
    // one.
    auto host = std::make_shared<HostMembers>();
    ScriptControl sc;
    sc.AddObject("Obj", host);
    // The same object a second time, so that an assignment to the global name Caption can be read
    // back through Obj.Caption.
    sc.AddObject("Host", host, true);
    EXPECT_EQ(RunMain(sc, Wrap(GetParam().body)), GetParam().expected) << GetParam().body;
}

// Comparison depends on where the operands come from. Two variables compare by subtype, and a
// number sorts below any text: with a = "5" and b = 5, a = b is False and b < a is True. A literal
// converts the other side to its own kind: s = 10 turns "10" into a number, and fails with 13 for
// "abc", while n > "9" compares the texts "10" and "9" and is False. An array copy reaches into
// nested arrays, so y keeps its 2 when x(0)(1) becomes 9.
const Case kResults[] = {
    {"NestedArrayElement", "Dim x: x = Array(Array(\"a\", 0)): x(0)(1) = 5: Main = x(0)(1) & TypeName(x(0)(1))", "5Integer"},
    {"NestedArrayCopiesStayApart", "Dim x, y: x = Array(Array(1, 2)): y = x: x(0)(1) = 9: Main = y(0)(1) & x(0)(1)", "29"},
    {"NestedInTwoDimensions", "Dim g(1, 1): g(1, 0) = Array(Array(0, 0)): g(1, 0)(0)(1) = \"z\": Main = g(1, 0)(0)(1)", "z"},
    {"NestedSubscriptsFromCalls", "Dim x: x = Array(Array(0, 0), Array(0, 0)): x(One())(One()) = 4: Main = x(1)(1) & x(0)(1)\nEnd Function\n"
     "Function One()\nOne = 1\nEnd Function\nFunction Unused()", "40"},
    {"NegationBeforePower", "Dim x: x = 3: Main = (-3 ^ 2) & \" \" & (-x ^ 2) & \" \" & (2 ^ -1) & \" \" & (-2 ^ 3)", "9 9 0.5 -8"},
    // Comparing variables goes by their subtypes, as the comparison table says.
    {"VariablesBothNumeric", "Dim a, b: a = 10: b = 9.5: Main = (a > b)", "True"},
    {"VariablesBothStrings", "Dim a, b: a = \"10\": b = \"9\": Main = (a > b)", "False"},
    {"VariablesNumberBelowString", "Dim a, b, t, u: a = \"5\": b = 5: t = True: u = \"True\": Main = (a = b) & (b < a) & (t = u)", "FalseTrueFalse"},
    {"VariablesEmptyAndNumber", "Dim e, n: n = 0: Main = (e = n) & (e < 1)", "TrueTrue"},
    {"VariablesEmptyAndString", "Dim e, s: s = \"\": Main = (e = s) & (e < \"a\")", "TrueTrue"},
    {"VariablesBothEmpty", "Dim e, g: Main = (e = g)", "True"},
    // A literal or an expression's result against a value of the other kind converts.
    {"TextAgainstConversions", "Main = (\"5\" = CInt(5)) & (\"5\" = CByte(5)) & (\"5\" = CLng(5)) & (\"5\" = CSng(5)) & "
     "(\"5\" = CDbl(5)) & (\"5\" = CCur(5))", "TrueTrueTrueTrueTrueTrue"},
    {"TextAgainstBoolean", "Main = (\"True\" = True) & (False = \"False\")", "TrueTrue"},
    {"NumberAgainstEmptyText", "Main = (Len(\"ab\") > \"\")", "True"},
    {"TextVariableAgainstNumberLiteral", "Dim s: s = \"10\": Main = (s = 10) & (s > 9)", "TrueTrue"},
    {"NumberVariableAgainstTextLiteral", "Dim n: n = 10: Main = (n = \"10\") & (n > \"9\")", "TrueFalse"},
    {"TextVariableThatIsNoNumber", "On Error Resume Next\nDim s, r: s = \"abc\": r = (s = 1): Main = Err.Number", "13"},
    {"SelectCaseComparesAlike", "Dim n: n = 5\nSelect Case n\nCase \"5\": Main = \"text\"\nCase Else: Main = \"none\"\nEnd Select", "text"},
    {"LogicWithEmptyIsLong", "Dim e: Main = TypeName(e And e) & TypeName(e Or 1) & TypeName(e Xor True) & TypeName(e Eqv e) & "
     "TypeName(e Imp e) & TypeName(Not e) & (Not e)", "LongLongLongLongLongLong-1"},
    {"RoundKeepsBoolean", "Main = TypeName(Round(True)) & Round(True) & TypeName(Round(False, 1))", "BooleanTrueBoolean"},
    {"ImpWithNull", "Main = (CByte(170) Imp Null) & TypeName(CByte(170) Imp Null) & IsNull(True Imp Null) & (False Imp Null)",
     "85ByteTrueTrue"},
    {"ForEachVariableEmptyAtEnd", "Dim v: For Each v In Array(1, 2): Next: Main = IsEmpty(v)", "True"},
    {"ForEachVariableKeptByExitFor", "Dim v: For Each v In Array(1, 2)\nIf v = 1 Then Exit For\nNext\nMain = v", "1"},
    {"ForEachOverEmptyUnderResumeNext", "On Error Resume Next\nDim v, n\nFor Each v In Empty\nn = n + 1\nNext\nMain = \"[\" & n & \"] \" & Err.Number",
     "[1] 451"},
};
// Two results above are less obvious. 170 Imp Null gives 85, the inverted bits of 170, still as a
// Byte. For Each over Empty fails with 451, yet under Resume Next the body runs once.
INSTANTIATE_TEST_SUITE_P(Results, Conformance, ::testing::ValuesIn(kResults), CaseName());

// Loose forms the parser has to accept. An & directly before a word joins text unless a hex
// literal follows: &hi is the variable hi, &HA is 10. End If and End Sub may follow a statement
// without a separator. Procedures inside an If block are defined whatever the condition says, so
// Skipped can be called although it stands under If False. Step is both a variable and a keyword
// in one For line: 1, 3, 5 make three rounds, and 2 * 2 joined to 3 gives "43".
const Case kSyntax[] = {
    {"AmpersandBeforeAWord", "Dim hi, obj: hi = \"!\": obj = \"o\": Main = \"x\" &hi &obj & &HA", "x!o10"},
    {"ReversedNotEqual", "Main = (2 >< 1) & (1 >< 1)", "TrueFalse"},
    {"OneLineIfWithEndIf", "Dim x, c: c = False\nIf c Then x = 1 Else x = 2 End If\nIf True Then x = x & 3 End If\nMain = x", "23"},
    {"EndIfAfterAStatement", "Dim x\nIf True Then\nx = 1 End If\nMain = x", "1"},
    {"EndSubAfterAStatement", "Dim r: Setter r: Main = r\nEnd Function\nSub Setter(v)\nv = 7 End Sub\nFunction Unused()", "7"},
    {"CaseWithoutSeparator", "Select Case 2\nCase 1  Main = \"one\"\nCase 2  Main = \"two\"\nEnd Select", "two"},
    {"EmptyOneLineIf", "if false then :\nMain = \"ok\"\nIf True Then : Main = Main & \"!\"", "ok!"},
    {"ProceduresInsideIf", "Main = Inner() & Skipped()\nEnd Function\nIf True Then\nFunction Inner()\nInner = \"in\"\nEnd Function\nEnd If\n"
     "If False Then\nFunction Skipped()\nSkipped = \"sk\"\nEnd Function\nEnd If\nFunction Unused()", "insk"},
    {"ContextualKeywordsAsNames", "Dim Property, Step, i, n: Property = 2: Step = 2\nFor i = 1 To 5 Step Step: n = n + 1: Next\n"
     "Main = Property * Step & n", "43"},
    {"KeywordsAsMemberNames", "Obj.Rem = Obj.Rem & 1: Obj.End = \"E\"\nWith Obj\n.Step = .Step & 2\nEnd With\nMain = Obj.rem & Obj.End & Obj.Step",
     "r1Es2"},
};
INSTANTIATE_TEST_SUITE_P(Syntax, Conformance, ::testing::ValuesIn(kSyntax), CaseName());

const Case kErrorNumbers[] = {
    {"ForStartFailsUnderResumeNext", "On Error Resume Next\nDim i, n\nFor i = 1 / 0 To 3\nn = n + 1\nNext\nMain = Err.Number & \" \" & n", "92 1"},
    {"ForEndAndStepFailUnderResumeNext", "On Error Resume Next\nDim i, a\nFor i = 1 To \"x\": Next\na = Err.Number: Err.Clear\n"
     "For i = 1 To 2 Step Null: Next\nMain = a & \" \" & Err.Number", "92 92"},
    {"MemberOfNothing", "Dim o: Set o = Nothing\nMain = o.Caption", "error 424 line 3"},
    {"SetThroughNothing", "Dim o: Set o = Nothing\nSet o.Source = Nothing", "error 424 line 3"},
    {"WithOnAValue", "With 42\nMain = 1\nEnd With", "error 424 line 2"},
    {"JoinNull", "Main = Join(Null)", "error 94 line 2"},
    {"MidNullLength", "Main = Mid(\"test\", \"a\", Null)", "error 94 line 2"},
    {"ReplaceNull", "Main = Replace(Null, \"a\", \"b\")", "error 94 line 2"},
    {"ReplaceNullFind", "Main = Replace(\"abc\", Null, \"b\")", "error 94 line 2"},
    {"SplitNullDelimiter", "Main = Split(\"a b\", Null)", "error 94 line 2"},
    {"InStrRevNullStart", "Main = InStrRev(\"abc\", \"b\", Null)", "error 94 line 2"},
    // InStrRev's reference: a Null text or search text gives Null.
    {"InStrRevNullTexts", "Main = IsNull(InStrRev(\"a\", Null)) & InStrRev(Null, \"a\")", "error 94 line 2"},
    {"RightNullNegativeLength", "Main = Right(Null, -1)", "error 5 line 2"},
    {"LeftNullNegativeLength", "Main = Left(Null, -1)", "error 5 line 2"},
    {"RightNullGivesNull", "Main = IsNull(Right(Null, 1))", "True"},
    {"HostGlobalPropertyAssigned", "Caption = \"new\": Main = Obj.Caption & Caption", "newnew"},
};
INSTANTIATE_TEST_SUITE_P(ErrorNumbers, Conformance, ::testing::ValuesIn(kErrorNumbers), CaseName());

// Rnd's sequence belongs to its engine: drawing in one engine leaves another's alone, and
// the same seed gives the same numbers in each.
TEST(Rnd, SequenceBelongsToEachEngine) {
    // Draw joins its numbers with ";" so that the results can be compared as text. Seeded first
    // calls Rnd with a negative argument, which makes the following Randomize 7 start a repeatable
    // sequence.
    const std::string code = "Function Draw(n)\nDim i, s\nFor i = 1 To n: s = s & Rnd & \";\": Next\nDraw = s\nEnd Function\n"
                             "Function Seeded()\nRnd -1: Randomize 7\nSeeded = Draw(3)\nEnd Function\n";
    ScriptControl a, b;
    a.AddCode(code);
    b.AddCode(code);
    std::vector<automation::Variant> three{automation::Variant(std::int16_t{3})};
    std::vector<automation::Variant> one{automation::Variant(std::int16_t{1})};
    // Engine a draws three numbers before b draws its first. With a shared sequence, b would get
    // the fourth number instead of the first.
    const std::string firstThree = automation::CStr(a.Run("Draw", three));
    const std::string firstOne = automation::CStr(b.Run("Draw", one));
    EXPECT_EQ(firstThree.substr(0, firstOne.size()), firstOne);
    // The second and third numbers must not equal the first and second, which rules out an engine
    // that repeats one number.
    EXPECT_NE(firstThree.substr(firstOne.size()), firstThree.substr(0, firstOne.size() * 2));
    // The engines have drawn three numbers and one by now, so equal results show that seeding
    // drops the earlier position.
    EXPECT_EQ(automation::CStr(a.Run("Seeded")), automation::CStr(b.Run("Seeded")));
}

}  // namespace
}  // namespace sv::vbs::test

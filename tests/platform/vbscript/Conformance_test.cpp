// One-line scripts of the language's corners, a table per behaviour: what the line leaves in
// r, or the error it ends with, as VBScript gives it.
#include "ScriptTestUtil.h"

#include <gtest/gtest.h>

namespace sv::vbs::test {
namespace {

// Runs one line of script per row and compares the text RunLine gives with the expected text. That
// text is what the script left in r or, when an error ended it, the word error and its number, so
// both outcomes share one test. Each table below is instantiated on this fixture under its own
// prefix, which keeps the behaviours apart in the test names. Colons separate the statements of a
// line, and a line break appears inside a row only where the script needs one, as after a
// single-line If or a continuation.
class OneLine : public ::testing::TestWithParam<LineCase> {};

// A row that catches its error with On Error Resume Next has to put Err.Number in r itself; only
// an error that ends the script shows up as "error 9" and the like. The script is printed on
// failure, since the expected text alone does not show what ran.
TEST_P(OneLine, GivesVBScriptResult) { EXPECT_EQ(RunLine(GetParam().line), GetParam().expected) << GetParam().line; }

// An array element passed to a ByRef parameter is the element itself; its array keeps its
// size while the call runs.
const LineCase kByRefElements[] = {
    {"Element", "Sub S(a):a=5:End Sub : Dim v(1) : S v(0) : r = v(0)", "5"},
    {"ElementOfNestedArray", "Sub S(a):a=5:End Sub : Dim w : w = Array(Array(1, 2)) : S w(0)(1) : r = w(0)(1)", "5"},
    {"TwoDimensions", "Sub S(a):a=5:End Sub : Dim g(2, 2) : S g(1, 2) : r = g(1, 2)", "5"},
    {"Swap", "Sub Swap(a, b):Dim t:t = a:a = b:b = t:End Sub : Dim x : x = Array(1, 2, 3) : Swap x(0), x(2) : r = Join(x)",
     "3 2 1"},
    {"CallKeywordAndFunction", "Function F(a):a = a * 2:F = a:End Function : Dim x : x = Array(4) : Call F(x(0)) : r = x(0) & F(x(0)) & x(0)",
     "81616"},
    {"ByValStaysACopy", "Sub S(ByVal a):a=5:End Sub : Dim v(1) : v(0) = 1 : S v(0) : r = v(0)", "1"},
    {"ParenthesesPassACopy", "Sub S(a):a=5:End Sub : Dim v(1) : v(0) = 1 : S (v(0)) : r = v(0)", "1"},
    {"OtherVariablesKeepTheirCopy", "Sub S(a):a=5:End Sub : Dim x, y : x = Array(1) : y = x : S x(0) : r = x(0) & y(0)", "51"},
    {"SubscriptOutOfRange", "Sub S(a):a=5:End Sub : Dim v(1) : S v(7)", "error 9"},
    {"ReDimWhilePassedIsLocked", "Dim g : g = Array(1, 2) : Sub S(a):ReDim Preserve g(5):a = 5:End Sub : On Error Resume Next : "
     "S g(0) : r = Err.Number & \" \" & UBound(g) & g(0)", "10 11"},
    {"EraseWhilePassedIsLocked", "Dim g : g = Array(1, 2) : Sub S(a):Erase g:End Sub : On Error Resume Next : S g(0) : r = Err.Number",
     "10"},
    {"ArrayDroppedWhilePassed", "Dim g : g = Array(1, 2) : Sub S(a):g = Empty:a = 5:End Sub : S g(0) : r = IsEmpty(g)", "True"},
    {"UnlockedAfterTheCall", "Sub S(a):a=5:End Sub : Dim g : g = Array(1) : S g(0) : ReDim Preserve g(3) : r = UBound(g) & g(0)", "35"},
    {"GetRefPassesElement", "Sub S(a):a=5:End Sub : Dim v(1), p : Set p = GetRef(\"S\") : p v(1) : r = v(1)", "5"},
    {"FunctionResultIsNoVariable", "Function A():A = Array(1):End Function : Sub S(x):x = 5:End Sub : S A()(0) : r = A()(0)", "1"},
};
// In CallKeywordAndFunction the Call doubles the element from 4 to 8; the joined text then reads
// 8, calls F, which doubles it again and gives 16, and reads 16, hence 81616. In the ReDim row the
// error leaves S before a = 5 runs, because only the caller has On Error Resume Next, so the upper
// bound and the first element are both still 1. In ArrayDroppedWhilePassed the variable gives up
// its array during the call, and writing to the parameter afterwards must still work.
INSTANTIATE_TEST_SUITE_P(ByRefElements, OneLine, ::testing::ValuesIn(kByRefElements), CaseName());

// The language's own RegExp object is made by New and by its ProgID; no other object is.
const LineCase kCreateObject[] = {
    {"RegExpByProgId", "Dim re : Set re = CreateObject(\"VBScript.RegExp\") : re.Pattern = \"b+\" : re.Global = True : "
     "r = TypeName(re) & \" \" & re.Replace(\"abbcb\", \"-\")", "IRegExp2 a-c-"},
    {"ProgIdInAnyCase", "Set re = CreateObject(\"vbscript.REGEXP\") : r = re.Test(\"x\")", "True"},
    {"EachObjectIsNew", "Set a = CreateObject(\"VBScript.RegExp\") : Set b = CreateObject(\"VBScript.RegExp\") : "
     "a.Pattern = \"x\" : r = (a Is b) & \"[\" & b.Pattern & \"]\"", "False[]"},
    {"OtherProgIdRefused", "Set o = CreateObject(\"Scripting.Dictionary\")", "error 429"},
    {"GetObjectRefused", "Set o = GetObject(, \"VBScript.RegExp\")", "error 429"},
};
// Every CreateObject call has to make a fresh object: setting a.Pattern must not show in
// b.Pattern, where one shared object would give True[x]. With Global set, "b+" replaces both runs
// of b in "abbcb", which leaves a-c-. GetObject is refused even for the ProgID that CreateObject
// accepts, with the same error 429 as an unknown object.
INSTANTIATE_TEST_SUITE_P(CreateObject, OneLine, ::testing::ValuesIn(kCreateObject), CaseName());

// A string against a number: two variables, and two computed values, compare by subtype (the
// number is less); text against a number literal reads the text as a number; else the
// number is compared as text. A negative number is a computed value, as is Select's subject.
const LineCase kMixedComparison[] = {
    {"ComputedNumberBelowLiteralText", "r = (Len(\"abc\") < \"abc\")", "True"},
    {"TwoComputedValues", "r = (Len(\"ab\") > Space(3)) & (Len(\"ab\") < Space(3)) & (Space(1) = CInt(5))", "FalseTrueFalse"},
    {"TextAgainstNegativeNumber", "r = (\"abc\" = -5) & (\"abc\" <> -5) & (\"-5\" = -5) & (-5 < \"abc\")", "FalseTrueTrueTrue"},
    {"SelectNumberAgainstText", "Select Case 3 : Case \"test\" : r = \"match\" : Case Else : r = \"none\" : End Select", "none"},
    {"SelectNumberAgainstItsText", "Select Case 3 : Case \"3\" : r = \"match\" : Case Else : r = \"none\" : End Select", "match"},
    {"SelectComputedText", "Select Case Space(1) & \"7\" : Case 7 : r = \"match\" : Case Else : r = \"none\" : End Select", "match"},
    {"TextLiteralAgainstNumberLiteral", "r = (\"10\" = 10) & (\"9\" < 10)", "TrueTrue"},
    {"TextLiteralThatIsNoNumber", "r = (\"abc\" = 5)", "error 13"},
    {"TextVariableAgainstComputedNumber", "s = \"12\" : r = (s = Len(\"abcdefghijkl\"))", "True"},
    {"ComputedNumberBelowTextVariable", "s = Space(3) : r = (Len(\"ab\") < s) & (s > Len(\"ab\")) & (Len(\"ab\") = s)",
     "TrueTrueFalse"},
    {"LengthAgainstSplitFields", "f = Split(\"4|ABCD|x\", \"|\") : r = (Len(f(1)) = f(0)) & (Len(f(1)) < f(2)) & (f(2) = Len(f(1)))",
     "TrueTrueFalse"},
};
// Reading the text as a number matters in "9" < 10, which is True, while as text "9" would sort
// after "10". The same rule makes "abc" = 5 a type mismatch, whereas "abc" = -5 is just False,
// because -5 is computed and no conversion is tried. In SelectComputedText " 7" matches the
// literal 7 as a number, though the two texts differ. Three spaces in s count as greater than
// Len("ab"), although a space sorts before "2", so character order does not decide that pair.
INSTANTIATE_TEST_SUITE_P(MixedComparison, OneLine, ::testing::ValuesIn(kMixedComparison), CaseName());

// Not binds more loosely than a comparison, also where it stands as an operand.
const LineCase kNotAsOperand[] = {
    {"RightOfAComparison", "r = (1 <> Not 0 = 0)", "True"},
    {"TakesTheWholeComparison", "r = (0 = Not 1 = 2) & (True = Not 1 > 2)", "FalseTrue"},
    {"StopsAtAnd", "r = (1 = Not 0 = 0 And False)", "False"},
    {"AfterConcatenation", "r = \"x\" & Not 1 = 1", "xFalse"},
    {"AfterArithmetic", "r = 1 + Not 0 = 0", "1"},
    {"AtTheStart", "r = Not 1 = 2 And Not 2 = 2", "False"},
    {"Nested", "r = (0 = Not Not 1 = 1)", "False"},
};
// In 1 + Not 0 = 0 the comparison is taken first: 0 = 0 is True, Not makes it False, which counts
// as 0, and the sum is 1. If Not bound tightly, 1 + Not 0 would be 0, and comparing that with 0
// would give True. True counts as -1 in these rows, so 0 = Not 1 = 2 compares 0 with -1 and is
// False.
INSTANTIATE_TEST_SUITE_P(NotAsOperand, OneLine, ::testing::ValuesIn(kNotAsOperand), CaseName());

// Forms the parser takes as VBScript does.
const LineCase kParserForms[] = {
    {"HexLiteralThenOperator", "r = &h01or&h02", "3"},
    {"HexAndOctalThenWords", "r = (&h12mod&h5) & \" \" & (&o7Xor&o1)", "3 6"},
    {"AmpersandStillJoinsWords", "Dim hi : hi = \"!\" : r = \"x\" &hi & &HA", "x!10"},
    {"BodyOnTheDeclarationLine", "Dim r : Sub S() r = 1 End Sub : S", "1"},
    {"FunctionBodyOnItsLine", "Function F(a) F = a * 2 End Function : r = F(4)", "8"},
    {"MemberChainAfterContinuation", "Class C : Public n : Function Ret() : n = n + 1 : Set Ret = Me : End Function : End Class : "
     "Dim o : Set o = New C : o.Ret() _\n.Ret() : r = o.n", "2"},
    {"MemberChainAfterIndentedContinuation", "Set re = New RegExp : re.Pattern = \"b\" : r = re.Execute(\"abcb\") _\n    .Count", "1"},
    {"SubDefinedTwiceTakesTheLast", "Dim r : Sub S : r = 1 : End Sub : Sub S : r = 2 : End Sub : S", "2"},
    {"FunctionReplacedBySub", "Dim r : Function S : r = 1 : End Function : Sub S : r = 2 : End Sub : S", "2"},
    {"VariableThenSubIsRedefined", "Dim S : Sub S : End Sub", "error 1041"},
    {"UnqualifiedMemberFailsWhenRun", "r = 1 : .p = 2", "error 505"},
    {"UnqualifiedMemberUnderResumeNext", "On Error Resume Next : r = .p : r = r & Err.Number", "505"},
    {"ParenthesisedCallTarget", "Dim r, x : x = 4 : Sub S(a) : a = 1 : r = \"called\" : End Sub : Call (((S))) ((x)) : r = r & x",
     "called4"},
    {"ParenthesisedFunction", "Function F(a) : F = a + 1 : End Function : r = (F)(2) & ((F))(3)", "34"},
    {"ParenthesisedArray", "Dim a : a = Array(5, 6) : r = (a)(1)", "6"},
};
// A hex literal ends at the first character that is no hex digit, so &h12mod&h5 is 18 Mod 5, which
// is 3. For the same reason &hi is no literal but a join with the variable hi. In the
// parenthesised call the extra parentheses round x pass a copy, so x is still 4 after S sets its
// parameter to 1. A later Sub may replace an earlier procedure, but not a variable declared with
// Dim, which gives error 1041. A member with a leading dot outside With compiles, and fails only
// when the statement is reached.
INSTANTIATE_TEST_SUITE_P(ParserForms, OneLine, ::testing::ValuesIn(kParserForms), CaseName());

// Calls written as statements and through Eval.
const LineCase kCalls[] = {
    {"FunctionCallsItselfAsAStatement", "Dim c : Function F() : c = c + 1 : If c < 3 Then F()\nF = c : End Function : r = F()", "3"},
    {"FunctionCallsItselfThroughEval", "Dim c : Function F(n) : c = c + 1 : If n > 0 Then Eval(\"F(\" & n - 1 & \")\")\nF = c : "
     "End Function : r = F(2)", "3"},
    {"FunctionNameWithoutArgumentsIsItsResult", "Dim r : Function F() : F = 5 : F = F + 1 : r = Eval(\"F\") : End Function : F", "6"},
    {"GetRefOfASubCalled", "Dim r : Sub S : r = r & \"s\" : End Sub : Set p = GetRef(\"S\") : Call p() : p : r = r & \".\"", "ss."},
    {"DefaultFunctionAsAStatement", "Class C : Public n : Public Default Function Go() : n = n + 1 : Go = n : End Function : End Class : "
     "Set o = New C : o : Call o() : r = o.n", "2"},
    {"ValueAsAStatement", "x = 5 : x", "error 13"},
    {"ConstantAsAStatement", "Const K = 1 : K", "error 13"},
    {"ObjectWithoutDefaultAsAStatement", "Set o = New RegExp : o", "error 438"},
};
// Inside a function, its name with parentheses calls it again, while the bare name reads its
// result so far. That is why Eval("F") gives 6 after F = F + 1 and does not recurse. F(2) through
// Eval runs with n of 2, 1 and 0, which makes three calls. An object with a default function may
// stand alone as a statement or follow Call, and each form runs the function once, so n ends at 2.
// A plain value in that place is a type mismatch.
INSTANTIATE_TEST_SUITE_P(Calls, OneLine, ::testing::ValuesIn(kCalls), CaseName());

// Recursion too deep for the stack is error 28, which On Error Resume Next catches like any
// error; For Each needs an array or a collection.
const LineCase kStackAndForEach[] = {
    {"EndlessRecursionCaught", "Sub A : A : End Sub : On Error Resume Next : A : r = Err.Number & \" \" & Err.Description",
     "28 Out of stack space"},
    {"EndlessRecursionUncaught", "Sub A : A : End Sub : A", "error 28"},
    {"CaughtInEveryFrame", "Dim n, d : Sub A : On Error Resume Next : n = n + 1 : A : d = d + 1 : End Sub : A : "
     "r = Err.Number & \" \" & (n = d) & (n > 100)", "28 TrueTrue"},
    {"RunGoesOnAfterwards", "Function F(x) : F = F(x + 1) : End Function : On Error Resume Next : y = F(1) : Err.Clear : r = Len(\"abc\")", "3"},
    {"ForEachOverEmpty", "For Each x In Empty : r = 1 : Next", "error 451"},
    {"ForEachOverANumber", "For Each x In 5 : Next", "error 451"},
};
// CaughtInEveryFrame counts the entries in n and the frames that went on after their failed call
// in d. They must be equal: a frame that was entered resumes after the error, and a call that
// could not start counts in neither. The depth itself is not fixed by the test, which only asks
// for more than 100. RunGoesOnAfterwards checks that the stack is usable again once the recursion
// has been unwound, since Len still runs after Err.Clear.
INSTANTIATE_TEST_SUITE_P(StackAndForEach, OneLine, ::testing::ValuesIn(kStackAndForEach), CaseName());

// Objects that hold each other in a long chain (a linked list) are let go one after another,
// however long the chain, when the script drops it and when the engine goes.
const LineCase kObjectChains[] = {
    {"DroppedByTheScript", "Class Node : Public nxt : End Class : Set head = Nothing : For i = 1 To 300000 : Set n = New Node : "
     "Set n.nxt = head : Set head = n : Next : Set n = Nothing : Set head = Nothing : r = i", "300001"},
    {"HeldWhenTheEngineGoes", "Class Node : Public nxt : End Class : Set head = Nothing : For i = 1 To 300000 : Set n = New Node : "
     "Set n.nxt = head : Set head = n : Next : r = TypeName(head.nxt.nxt)", "Node"},
    {"ThroughArrays", "Class Node : Public items : End Class : Set head = Nothing : For i = 1 To 300000 : Set n = New Node : "
     "n.items = Array(head) : Set head = n : Next : Set n = Nothing : Set head = Nothing : r = i", "300001"},
    {"TerminatedInOrder", "Dim order : Class Node : Public nxt, id : Sub Class_Terminate : order = order & id : End Sub : End Class : "
     "Sub Build : Dim a, b : Set a = New Node : a.id = 1 : Set b = New Node : b.id = 2 : Set a.nxt = b : Set b.nxt = New Node : "
     "b.nxt.id = 3 : Set b = Nothing : End Sub : Build : r = order", "123"},
};
// If letting one object go released the next from inside the same call, 300000 nodes would nest as
// many calls and exhaust the stack. The rule has to hold through arrays as well, since a node may
// hold the next one inside an array in its field. The loop counter ends one past its limit, hence
// 300001. In TerminatedInOrder, b is held only by a.nxt once the variable is Nothing. When Build
// ends, a goes first, and its Class_Terminate runs before its fields are let go, so the order is
// 1, 2, 3.
INSTANTIATE_TEST_SUITE_P(ObjectChains, OneLine, ::testing::ValuesIn(kObjectChains), CaseName());

// Built-ins: the locale, CDate of a number's text, Rnd(0) from the seed, Long colours,
// "#TRUE#" as a condition, a Boolean as RegExp's text, a Single against a Double.
const LineCase kBuiltinCorners[] = {
    {"GetLocale", "r = GetLocale() & \" \" & TypeName(GetLocale())", "1033 Long"},
    {"SetLocaleGivesThePrevious", "a = SetLocale(1031) : b = GetLocale() : c = SetLocale(\"en-GB\") : r = a & \" \" & b & \" \" & c & \" \" & GetLocale()",
     "1033 1031 1031 2057"},
    {"SetLocaleZeroIsTheProcessLocale", "SetLocale \"fr-ca\" : x = SetLocale(0) : r = x & \" \" & GetLocale()", "3084 1033"},
    {"SetLocaleLanguageAlone", "SetLocale \"de\" : r = GetLocale()", "1031"},
    {"SetLocaleUnknown", "SetLocale 123456", "error 447"},
    {"SetLocaleUnknownText", "SetLocale \"xx-yy\"", "error 5"},
    {"CDateOfANumberText", "r = CDate(\"1\") & \" \" & TypeName(CDate(\"2\")) & \" \" & Year(CDate(\"40000\")) & \" \" & IsDate(\"1\")",
     "12/31/1899 Date 2009 False"},
    {"CDateOfATooLargeNumberText", "r = CDate(\"3000000\")", "error 6"},
    {"CDateOfOtherText", "r = CDate(\"abc\")", "error 13"},
    {"RndZeroBeforeAnyRnd", "r = Rnd(0)", "0.01953125"},
    {"RndZeroRepeatsTheLast", "x = Rnd : r = (Rnd(0) = x) & (Rnd(0) = x) & (Rnd <> x)", "TrueTrueTrue"},
    {"ColoursAreLong", "r = VarType(vbRed) & VarType(vbBlack) & VarType(vbWhite) & VarType(vbOKCancel) & VarType(vbMsgBoxSetForeground)", "33323"},
    {"TrueTextAsCondition", "If \"#TRUE#\" Then r = \"yes\" Else r = \"no\"", "yes"},
    {"FalseTextAsCondition", "If \" #false# \" Then r = \"yes\" Else r = \"no\"", "no"},
    {"CBoolOfTrueText", "r = CBool(\"#True#\") & CBool(\"#FALSE#\")", "TrueFalse"},
    {"BooleanAsRegExpText", "Set re = New RegExp : re.Pattern = \"b\" : r = re.Replace(\"abc\", True) & re.Replace(\"abc\", False) & re.Test(True)",
     "a-1ca0cFalse"},
    {"SingleAgainstDouble", "r = (CSng(0.001 * 0.001) = 0.000001) & (CSng(0.1) = 0.1) & (0.1 = CSng(0.1)) & (CSng(0.1) < 0.1000001)",
     "TrueTrueTrueTrue"},
    {"DoublesStayDoubles", "r = (0.1 + 0.2 = 0.3)", "False"},
};
// SetLocale gives the locale that was in force before the call, so the second row reads 1033, then
// 1031 twice, and ends at 2057. CDate takes "1" as a day count, one day after 12/30/1899, although
// IsDate says False for the same text. A Single against a Double is compared in Single precision:
// CSng(0.1) widened to Double would not equal 0.1. As RegExp text True is -1 and False is 0, which
// gives a-1c and a0c. The colour constants are Long even where the value, as with vbBlack, would
// fit an Integer.
INSTANTIATE_TEST_SUITE_P(BuiltinCorners, OneLine, ::testing::ValuesIn(kBuiltinCorners), CaseName());

// Error numbers, and which of two errors comes first.
const LineCase kErrorOrder[] = {
    {"ConversionStatementConvertsFirst", "On Error Resume Next : Call CInt(\"x\") : a = Err.Number : Err.Clear : Call CInt(\"1\") : "
     "b = Err.Number : Err.Clear : CDbl \"y\" : r = a & \" \" & b & \" \" & Err.Number", "13 458 13"},
    {"EachConversionAsAStatement", "On Error Resume Next : For Each f In Array(\"CBool\", \"CByte\", \"CCur\", \"CDate\", \"CDbl\", \"CInt\", \"CLng\", "
     "\"CSng\", \"CStr\") : Err.Clear : Execute \"Call \" & f & \"(Null)\" : r = r & Err.Number & \" \" : Next", "94 94 94 94 94 94 94 94 94 "},
    {"RaiseAboveAWordIsInvalid", "On Error Resume Next : Err.Raise 65536 : r = Err.Number & \" \" & Err.Description",
     "5 Invalid procedure call or argument"},
    {"RaiseHighestNumber", "On Error Resume Next : Err.Raise 65535, \"s\", \"d\" : r = Err.Number", "65535"},
    {"RaiseKeepsWhatErrHolds", "On Error Resume Next : Err.Raise 1000, \"src\", \"desc\", \"help.chm\", 7 : Err.Raise 1001 : "
     "r = Err.Number & \" \" & Err.Source & \" \" & Err.Description & \" \" & Err.HelpFile & \" \" & Err.HelpContext", "1001 src desc help.chm 7"},
    {"RaiseAfterClearTakesTheStandard", "On Error Resume Next : Err.Raise 1000, \"src\", \"desc\", \"help.chm\", 7 : Err.Clear : Err.Raise 9 : "
     "r = Err.Source & \"|\" & Err.Description & \"|\" & Err.HelpFile & \"|\" & Err.HelpContext", "VBScript runtime error|Subscript out of range||0"},
    {"RuntimeErrorResetsTheHelpFile", "On Error Resume Next : Err.Raise 1000, \"src\", \"desc\", \"help.chm\", 7 : x = 1 / 0 : "
     "r = Err.Number & \"|\" & Err.Description & \"|\" & Err.HelpFile & \"|\" & Err.HelpContext", "11|Division by zero||0"},
    {"DateAddReadsItsArgumentsInOrder", "On Error Resume Next : x = DateAdd(Null, \"a\", \"b\") : a = Err.Number : Err.Clear : "
     "x = DateAdd(\"d\", \"a\", \"b\") : r = a & \" \" & Err.Number", "94 13"},
    {"ArgumentsReadFromTheLeft", "On Error Resume Next : x = DateSerial(Null, \"a\", 1) : r = Err.Number : Err.Clear : "
     "x = TimeSerial(\"a\", Null, 1) : r = r & \" \" & Err.Number : Err.Clear : x = RGB(Null, \"x\", 0) : r = r & \" \" & Err.Number : "
     "Err.Clear : x = MonthName(\"x\", Null) : r = r & \" \" & Err.Number", "94 13 94 13"},
    {"DateAddOfNull", "r = IsNull(DateAdd(\"d\", 1, Null))", "True"},
    {"DateAddBadInterval", "r = DateAdd(\"x\", 1, #1/1/2024#)", "error 5"},
    {"FormatDateTimeOfNull", "r = FormatDateTime(Null)", "error 13"},
    {"FormatDateTimeBadFormat", "r = FormatDateTime(#1/1/2024#, 5)", "error 5"},
    {"EvalOfNothing", "r = Eval(\"\")", "error 1002"},
    {"EvalMissingAnOperand", "r = Eval(\"1 +\")", "error 1002"},
    {"ExecuteMissingAnExpression", "Execute \"x = \"", "error 1002"},
    {"ExecuteOtherSyntaxErrorsKeepTheirNumber", "Execute \"x = (1\"", "error 1006"},
};
// A conversion called as a statement converts its argument first, so a bad text gives 13 and Null
// gives 94; only a conversion that succeeds ends in 458. Err.Raise with just a number fills the
// other fields from what Err still holds, which is why 1001 keeps the source and description of
// 1000. After Err.Clear it takes the standard texts for its number instead. Where two arguments
// are bad, the leftmost decides: DateSerial(Null, "a", 1) gives 94, and TimeSerial("a", Null, 1)
// gives 13.
INSTANTIATE_TEST_SUITE_P(ErrorOrder, OneLine, ::testing::ValuesIn(kErrorOrder), CaseName());

// Under On Error Resume Next a For Each whose collection fails runs its body once, as a For
// whose bounds fail does; a Select whose tested value fails runs none of its Cases.
const LineCase kResumedHeaders[] = {
    {"ForEachOverEmptyRunsTheBodyOnce", "On Error Resume Next : For Each x In Empty : n = n + 1 : e = Err.Number : Next : "
     "r = n & \" \" & e & \" \" & Err.Number", "1 451 451"},
    {"ForEachOverANumberRunsTheBodyOnce", "On Error Resume Next : For Each x In 5 : n = n + 1 : Next : r = n & \" \" & IsEmpty(x)",
     "1 True"},
    {"ForEachBodyLeftByExitFor", "On Error Resume Next : For Each x In Empty : r = \"in\" : Exit For : r = \"on\" : Next : r = r & \" out\"",
     "in out"},
    {"SelectOnAFailedValueRunsNoCase", "On Error Resume Next : r = \"none\" : Select Case CInt(\"x\") : Case Empty : r = \"empty\" : "
     "Case 0 : r = \"zero\" : Case Else : r = \"else\" : End Select : r = r & \" \" & Err.Number", "none 13"},
    {"SelectGoesOnAfterEndSelect", "On Error Resume Next : Select Case 1 / 0 : Case 1 : r = \"one\" : End Select : r = r & \"after\"",
     "after"},
};
// The For Each body runs with Err still set, so e is 451 inside it, and the loop variable stays
// Empty because there was no element to give. Exit For works in that single pass as in any other.
// The Select rows make sure that a failed value is not taken as Empty, which would match Case
// Empty or Case 0. Case Else is skipped too, and the script goes on after End Select.
INSTANTIATE_TEST_SUITE_P(ResumedHeaders, OneLine, ::testing::ValuesIn(kResumedHeaders), CaseName());

// SetLocale sets the script's own regional conventions: numbers, dates and the Format functions
// follow it, whatever the process locale is.
const LineCase kScriptLocale[] = {
    {"GermanWritesNumbers", "SetLocale 1031 : r = CStr(1.5) & \" \" & FormatNumber(1234567.89) & \" \" & (\"x\" & 0.25) & \" \" & "
     "FormatPercent(0.125, 1)", "1,5 1.234.567,89 x0,25 12,5%"},
    {"GermanReadsNumbers", "SetLocale 1031 : r = CDbl(\"2,5\") * 2 & \" \" & IsNumeric(\"1,5\") & \" \" & CDbl(\"1.234,5\") & \" \" & "
     "(\"2,5\" + 1) & \" \" & (\"2,5\" < 3)", "5 True 1234,5 3,5 True"},
    {"GermanDates", "SetLocale 1031 : d = DateSerial(2026, 4, 3) : r = CStr(d) & \" | \" & FormatDateTime(d, vbLongDate) & \" | \" & "
     "Month(CDate(\"3.4.2026\")) & \" \" & IsDate(\"31.12.2026\") & \" \" & FormatDateTime(d + TimeSerial(15, 4, 5), vbLongTime) & "
     "\" \" & MonthName(3) & \" \" & WeekdayName(1, True)", "03.04.2026 | Freitag, 3. April 2026 | 4 True 15:04:05 März So"},
    {"GermanCurrency", "SetLocale 1031 : r = FormatCurrency(-1234.5)", "-1.234,50 \xE2\x82\xAC"},
    {"GermanMonthNameRead", "SetLocale 1031 : r = Month(CDate(\"3. März 2026\")) & Month(CDate(\"3 March 2026\"))", "33"},
    {"FrenchDateOrder", "SetLocale 1036 : d = DateValue(\"3/4/2026\") : r = Day(d) & \" \" & Month(d) & \" \" & CStr(d) & \" \" & "
     "MonthName(4)", "3 4 03/04/2026 avril"},
    {"BritishDates", "SetLocale 2057 : r = CStr(DateSerial(2026, 4, 3) + TimeSerial(15, 4, 5)) & \" \" & CStr(1.5)",
     "03/04/2026 15:04:05 1.5"},
    {"BackToUsEnglish", "SetLocale 1031 : SetLocale 1033 : r = CStr(1.5) & \" \" & CStr(DateSerial(2026, 4, 3)) & \" \" & "
     "Month(DateValue(\"3/4/2026\")) & \" \" & FormatNumber(1234.5)", "1.5 4/3/2026 3 1,234.50"},
    {"NumericText", "SetLocale \"1031\" : r = GetLocale() & \" \" & CStr(0.5)", "1031 0,5"},
    {"NoArgumentIsTheDefault", "SetLocale 1031 : x = SetLocale() : r = x & \" \" & GetLocale() & \" \" & CStr(1.5)", "1031 1033 1.5"},
    {"UnknownKeepsTheLocale", "On Error Resume Next : SetLocale 1031 : SetLocale 99999 : r = Err.Number & \" \" & GetLocale() & "
     "\" \" & CStr(1.5)", "447 1031 1,5"},
    {"UnsupportedHere", "SetLocale \"ja-jp\"", "error 447"},
    {"DateLiteralsKeepTheirOrder", "SetLocale 1036 : Execute \"d = #3/4/2026#\" : r = Month(d) & Month(#3/4/2026#)", "33"},
};
// The same text can name two dates: "3/4/2026" is 3 April under French and 4 March under US
// English. A literal between # signs keeps month before day under every locale, in the script and
// in Execute alike, so both months in the last row are 3. A SetLocale that fails changes nothing,
// so 1.5 is still written 1,5 after error 447. The umlaut in März stands directly in the rows
// while the euro sign is spelled as its UTF-8 bytes, so this source has to be saved and compiled
// as UTF-8.
INSTANTIATE_TEST_SUITE_P(ScriptLocale, OneLine, ::testing::ValuesIn(kScriptLocale), CaseName());

// The byte functions see a text as its UTF-16 bytes (two a character, low byte first); Escape
// and Unescape code it as %xx and %uxxxx.
const LineCase kByteStrings[] = {
    {"LenB", "r = LenB(\"abc\") & \" \" & LenB(\"\") & \" \" & LenB(\"\xC3\xA9\xE2\x82\xAC\") & \" \" & IsNull(LenB(Null))",
     "6 0 4 True"},
    {"LeftRightMidB", "r = LeftB(\"abcd\", 4) & \"|\" & RightB(\"abcd\", 2) & \"|\" & MidB(\"abcd\", 3, 2) & \"|\" & MidB(\"abcd\", 5) & "
     "\"|\" & LeftB(\"ab\", 10) & \"|\" & MidB(\"ab\", 9)", "ab|d|b|cd|ab|"},
    {"ByteAcrossTwoCharacters", "r = AscW(MidB(\"abc\", 2, 2))", "25088"},
    {"InStrB", "r = InStrB(\"abcd\", \"c\") & \" \" & InStrB(3, \"abab\", \"a\") & \" \" & InStrB(\"abc\", \"x\") & \" \" & "
     "InStrB(\"abc\", \"\") & \" \" & IsNull(InStrB(Null, \"a\"))", "5 5 0 1 True"},
    {"ChrBAndAscB", "r = AscB(ChrB(200)) & \" \" & TypeName(AscB(\"A\")) & \" \" & AscB(\"\xE2\x82\xAC\") & \" \" & "
     "AscB(MidB(\"\xE2\x82\xAC\", 2, 1)) & \" \" & AscB(ChrB(65))", "200 Byte 172 32 65"},
    {"ChrBOutOfRange", "r = ChrB(256)", "error 5"},
    {"AscBOfNothing", "r = AscB(\"\")", "error 5"},
    {"NegativeLength", "r = LeftB(\"abc\", -1)", "error 5"},
    {"Escape", "r = Escape(\"a b+c/d@*_-.\xC3\xA9\xE2\x82\xAC%\")", "a%20b+c/d@*_-.%E9%u20AC%25"},
    {"Unescape", "r = Unescape(\"%41%u20AC%e9%zz%u12%\")", "A\xE2\x82\xAC\xC3\xA9%zz%u12%"},
    {"EscapeRoundTrip", "s = \"Page 1/2: \xC3\xBC\xE2\x82\xAC!\" : r = (Unescape(Escape(s)) = s)", "True"},
};
// Positions count bytes from 1, so the third character of "abcd" is found at byte 5. MidB("abc",
// 2, 2) takes the high byte of a, which is 0, and the low byte of b, which is 98; read low byte
// first, that is 98 * 256 = 25088. The scripts here are UTF-8, but LenB counts two bytes for the
// euro sign, not three. A length past the end takes what there is, while a negative one is error
// 5. Unescape leaves incomplete codes such as %zz as they stand.
INSTANTIATE_TEST_SUITE_P(ByteStrings, OneLine, ::testing::ValuesIn(kByteStrings), CaseName());

// Eval gives a value that is no text as it is; Execute needs text.
const LineCase kValuesAsCode[] = {
    {"EvalOfNullAndEmpty", "r = IsNull(Eval(Null)) & IsEmpty(Eval(Empty))", "TrueTrue"},
    {"ExecuteOfANumber", "Execute 42", "error 13"},
};
// Null and Empty come back from Eval without being parsed, so they do not end in the syntax error
// 1002 that a text such as "1 +" gives.
INSTANTIATE_TEST_SUITE_P(ValuesAsCode, OneLine, ::testing::ValuesIn(kValuesAsCode), CaseName());

// Calling a variable that holds no array (nor an object) is a type mismatch.
const LineCase kCalledValues[] = {
    {"CallingANumber", "n = 5 : r = n()", "error 13"},
    {"CallingEmpty", "Dim e : r = e()", "error 13"},
    {"CallingAConstant", "Const K = 5 : r = K()", "error 13"},
    {"CallingAFieldInItsClass", "Class C : Public v : Function G : G = v() : End Function : End Class : Set o = New C : o.v = 3 : "
     "r = o.G()", "error 13"},
    {"CallingAValueUnderResumeNext", "On Error Resume Next : n = 5 : r = n() : r = r & Err.Number", "13"},
    {"ArraysAndFunctionsStillCalled", "Function F() : F = 3 : End Function : a = Array(7) : r = F() & a(0)", "37"},
};
// The parentheses alone make it a call or an index, even with nothing between them, so n() fails
// where n would simply be read. The rule also holds for a field used by name within its own class.
// Under On Error Resume Next the failed assignment leaves r Empty, and joining the number to it
// gives 13 alone.
INSTANTIATE_TEST_SUITE_P(CalledValues, OneLine, ::testing::ValuesIn(kCalledValues), CaseName());

// Result types and error numbers of built-ins; New RegExp whatever classes the script has.
const LineCase kBuiltinResults[] = {
    {"DatePartIsAnInteger", "r = TypeName(DatePart(\"yyyy\", #4/3/2026#)) & TypeName(DatePart(\"ww\", #4/3/2026#))", "IntegerInteger"},
    {"JoinOfANullElement", "r = Join(Array(1, Null))", "error 13"},
    {"FilterOfNull", "r = Filter(Null, \"a\")", "error 94"},
    {"ScriptClassRegExpDoesNotHideTheBuiltIn", "Class RegExp : Public p : End Class : Set o = New RegExp : r = TypeName(o)", "IRegExp2"},
};
// Null gives different errors here: as an element inside the array passed to Join it is a type
// mismatch, 13, but in place of Filter's whole array it is invalid use of Null, 94. A script may
// declare a class named RegExp without an error, yet New RegExp still makes the built-in object,
// as its type name IRegExp2 shows.
INSTANTIATE_TEST_SUITE_P(BuiltinResults, OneLine, ::testing::ValuesIn(kBuiltinResults), CaseName());

// &H and &O literals of up to four hex digits are 16-bit Integers (&H8000 is -32768, &HFFFF -1);
// longer ones and those marked & are 32-bit; a literal is an Integer whenever its value fits one.
const LineCase kRadixLiterals[] = {
    {"SixteenBitsAreAnInteger", "r = TypeName(&H8000) & \" \" & &H8000 & \" \" & TypeName(&HFFFF) & \" \" & &HFFFF", "Integer -32768 Integer -1"},
    {"LargestPositiveInteger", "r = TypeName(&H7FFF) & \" \" & &H7FFF", "Integer 32767"},
    {"OctalOfSixteenBits", "r = TypeName(&O100000) & \" \" & &O100000 & \" \" & &O177777", "Integer -32768 -1"},
    {"MarkedLongKeepsItsValue", "r = TypeName(&H8000&) & \" \" & &H8000& & \" \" & TypeName(&HFFFF&) & \" \" & &HFFFF&", "Long 32768 Long 65535"},
    {"MoreThanSixteenBits", "r = TypeName(&H10000) & \" \" & &H10000 & \" \" & &H80000000 & \" \" & TypeName(&H7FFFFFFF)",
     "Long 65536 -2147483648 Long"},
    {"ThirtyTwoBitsThatFitAnInteger", "r = TypeName(&HFFFFFFFF) & \" \" & &HFFFFFFFF & \" \" & TypeName(&HFFFF8000&) & \" \" & &HFFFF8000&",
     "Integer -1 Integer -32768"},
    {"ComparedAsIntegers", "r = (&H8000 < 0) & (&HFFFF = -1) & (&H8000 = -32768) & (&HFFFF& = 65535)", "TrueTrueTrueTrue"},
};
// The width decides the sign first, and the resulting value then decides the type. &H8000 fills 16
// bits with the top bit set and is -32768; with a trailing & it is read as 32 bits and is 32768,
// too large for an Integer, so a Long. &HFFFF8000& is marked as well, but its 32 bits are -32768,
// which fits, so it is an Integer all the same. In the scripts, the & directly after the digits
// belongs to the literal and the next one joins the texts.
INSTANTIATE_TEST_SUITE_P(RadixLiterals, OneLine, ::testing::ValuesIn(kRadixLiterals), CaseName());

// A class that is not defined (506, which fails only the call; 500 is an undefined variable),
// and the members an object of a script's class does not have, or not for that use (438).
const LineCase kClassMisuse[] = {
    {"NewOfAnUndefinedClass", "Set o = New NoSuchClass", "error 506"},
    {"NewOfAnUndefinedClassUnderResumeNext", "On Error Resume Next : Set o = New NoSuchClass : r = Err.Number & \" \" & Err.Description & \" \" & IsEmpty(o)",
     "506 Class not defined True"},
    {"NewOfAVariableName", "Dim v : Set o = New v", "error 506"},
    {"ReadingAMissingMember", "Class C : Public v : End Class : Set o = New C : r = o.Missing", "error 438"},
    {"CallingAMissingMember", "Class C : Public v : End Class : Set o = New C : o.Missing 1", "error 438"},
    {"SettingAMissingMember", "Class C : Public v : End Class : Set o = New C : o.Missing = 1", "error 438"},
    {"SettingAMissingObjectMember", "Class C : Public v : End Class : Set o = New C : Set o.Missing = Nothing", "error 438"},
    {"PrivateField", "Class C : Private p : End Class : Set o = New C : r = o.p", "error 438"},
    {"PrivateMethod", "Class C : Private Sub S : End Sub : End Class : Set o = New C : o.S", "error 438"},
    {"MissingMemberOfMe", "Class C : Function F : F = Me.Missing : End Function : End Class : Set o = New C : r = o.F", "error 438"},
    {"AssigningToAMethod", "Class C : Sub S : End Sub : End Class : Set o = New C : o.S = 1", "error 438"},
    {"AssigningToAReadOnlyProperty", "Class C : Property Get P : P = 1 : End Property : End Class : Set o = New C : o.P = 2", "error 438"},
    {"ReadingAWriteOnlyProperty", "Class C : Property Let P(x) : End Property : End Class : Set o = New C : r = o.P", "error 438"},
    {"SetOfAPropertyWithoutSet", "Class C : Property Let P(x) : End Property : End Class : Set o = New C : Set o.P = Nothing", "error 438"},
    {"MisuseUnderResumeNext", "Class C : Public v : End Class : On Error Resume Next : Set o = New C : o.Missing = 1 : "
     "r = Err.Number & \" \" & Err.Description", "438 Object doesn't support this property or method"},
    {"MemberOfAValue", "n = 5 : r = n.Missing", "error 424"},
    {"WrongArgumentCount", "Class C : Sub S(a) : End Sub : End Class : Set o = New C : o.S 1, 2", "error 450"},
    {"WrongArgumentCountOfALet", "Class C : Property Let P(a, b) : End Property : End Class : Set o = New C : o.P = 1", "error 450"},
    {"PrivateLetOfAPublicGet", "Class C : Public Property Get P : P = 1 : End Property : Private Property Let P(x) : End Property : "
     "End Class : Set o = New C : r = o.P : o.P = 2", "error 438"},
};
// Error 438 covers a member that is missing, one that is private, and one that exists but not for
// this use, such as assigning to a method or reading a property that has only a Let. A wrong
// number of arguments to a member that does exist is 450 instead. Property Let P(a, b) takes an
// index and the assigned value, so o.P = 1 supplies one argument of two. Access is decided for
// each accessor of a property: a public Get does not open a private Let of the same name. A member
// asked of a plain number is 424, as there is no object at all.
INSTANTIATE_TEST_SUITE_P(ClassMisuse, OneLine, ::testing::ValuesIn(kClassMisuse), CaseName());

}  // namespace
}  // namespace sv::vbs::test

// Classes scripts define: fields, Property Get/Let/Set, methods, Me, default members,
// Class_Initialize and Class_Terminate (run when the last reference goes), the errors of
// bad class code and of reaching what is private; and a class's object in the host's hands.
#include "ScriptTestUtil.h"

#include <gtest/gtest.h>

namespace sv::vbs::test {
namespace {

// Runs small VBScript programs that define classes and compares what comes back with the rows of
// two tables. Programs that should work go through Classes, which calls RunMain and compares
// Main's result as text. Code that should not compile goes through ClassCompileErrors, which
// checks the number and line of the error RunForError gives. The last test drives ScriptControl
// itself, because it has to hold an object past the life of the engine that made it.
struct ClassCase {
    const char* name;
    const char* code;  // classes and a Function Main
    // What RunMain gives, as one text: a number and two Booleans joined by & read 15TrueFalse.
    const char* expected;
};

class Classes : public ::testing::TestWithParam<ClassCase> {};

TEST_P(Classes, GiveVBScriptResult) { EXPECT_EQ(RunMain(GetParam().code), GetParam().expected) << GetParam().code; }

// Twice passes mCount to Add, so with a count of 7 the field is raised by itself to 14. The Let
// raises its error before it assigns, which is why a refused -1 leaves the old count in place. The
// elements of mSteps start Empty, and Empty + 1 is 1, so Steps counts the calls of Add, including
// the one Twice makes.
const char* const kCounter = R"(
Class Counter
  Private mCount
  Public Name
  Dim mSteps(2)
  Private Sub Class_Initialize()
    mCount = 10
    Name = "c"
  End Sub
  Public Property Get Count()
    Count = mCount
  End Property
  Public Property Let Count(v)
    If v < 0 Then Err.Raise 5
    mCount = v
  End Property
  Public Sub Add(n)
    mCount = mCount + n
    mSteps(0) = mSteps(0) + 1
  End Sub
  Public Function Twice()
    Add mCount
    Twice = Me.Count
  End Function
  Public Function Steps()
    Steps = mSteps(0)
  End Function
End Class
)";

// The given lines become the body of Main, so they must assign to Main themselves to give a
// result.
std::string WithCounter(const char* main) { return std::string(kCounter) + "Function Main()\n" + main + "\nEnd Function\n"; }

// kCases keeps pointers into these strings, so the array has to stand before that table and live
// as long as the tests. Rows pick their program by index: inserting one in the middle shifts the
// programs of the later rows.
const std::string kProgs[] = {
    WithCounter("Dim c: Set c = New Counter\nMain = c.Count & c.Name & TypeName(c) & IsObject(c)"),
    WithCounter("Dim c: Set c = New Counter\nc.Count = 3: c.Add 4\nMain = c.Count & \" \" & c.Twice() & \" \" & c.Steps"),
    WithCounter("Dim c: Set c = New Counter\nc.Name = \"x\" & c.Name\nWith c\n.Add 1\nMain = .Name & .Count\nEnd With"),
    WithCounter("On Error Resume Next\nDim c, a, b: Set c = New Counter\na = c.mCount: a = Err.Number: Err.Clear\n"
                "c.Count = -1: b = Err.Number\nMain = a & \" \" & b & \" \" & c.Count"),
    WithCounter("Dim a, b: Set a = New Counter: Set b = a\nb.Add 5\nMain = a.Count & (a Is b) & (a Is New Counter)"),
};

// In the Terminate row, b still holds the first object when a is set to Nothing, so "-a" comes
// only after the "|". Scope adds "+" and, as its local goes, "-s". The last Set creates the new
// object before it lets the old one go, giving "+" and then "-x". That new object is still alive
// when Main reads gLog, so nothing follows.
const ClassCase kCases[] = {
    {"NewRunsInitializeAndFieldsStart", kProgs[0].c_str(), "10cCounterTrue"},
    {"PropertiesMethodsAndMe", kProgs[1].c_str(), "7 14 2"},
    {"WithBlockAndPublicField", kProgs[2].c_str(), "xc11"},
    {"PrivateMemberAndRaisingLet", kProgs[3].c_str(), "438 5 10"},
    {"ObjectsAreShared", kProgs[4].c_str(), "15TrueFalse"},
    {"DefaultProperty", R"(
Class Box
  Private mItems(3)
  Public Default Property Get Item(i)
    Item = mItems(i)
  End Property
  Public Property Let Item(i, v)
    mItems(i) = v
  End Property
End Class
Function Main()
  Dim b: Set b = New Box
  b.Item(1) = "one"
  b(2) = "two"
  Main = b(1) & "," & b.Item(2) & "," & VarType(b(0))
End Function
)", "one,two,0"},
    {"DefaultFunctionGivesTheValue", R"(
Class Money
  Public Amount
  Public Default Function Text()
    Text = FormatNumber(Amount, 2) & " EUR"
  End Function
End Class
Function Main()
  Dim m: Set m = New Money
  m.Amount = 5
  Main = "total " & m
End Function
)", "total 5.00 EUR"},
    {"PropertySetHoldsAnObject", R"(
Class Node
  Private mNext
  Public Value
  Public Property Set NextNode(n)
    Set mNext = n
  End Property
  Public Property Get NextNode()
    Set NextNode = mNext
  End Property
End Class
Function Main()
  Dim a, b: Set a = New Node: Set b = New Node
  a.Value = 1: b.Value = 2
  Set a.NextNode = b
  Main = a.NextNode.Value & TypeName(a.NextNode)
End Function
)", "2Node"},
    {"TerminateRunsWhenTheLastReferenceGoes", R"(
Dim gLog
Class Tracked
  Public Id
  Private Sub Class_Initialize(): gLog = gLog & "+": End Sub
  Private Sub Class_Terminate(): gLog = gLog & "-" & Id: End Sub
End Class
Sub Scope()
  Dim t: Set t = New Tracked: t.Id = "s"
End Sub
Function Main()
  Dim a, b
  Set a = New Tracked: a.Id = "a"
  Set b = a
  Set a = Nothing
  gLog = gLog & "|"
  Set b = Nothing
  Scope
  Set a = New Tracked: a.Id = "x"
  Set a = New Tracked
  Main = gLog
End Function
)", "+|-a+-s++-x"},
    {"ErrorInTerminateDoesNotReachTheCaller", R"(
Class Bad
  Private Sub Class_Terminate(): Err.Raise 9: End Sub
End Class
Function Main()
  Dim b: Set b = New Bad
  Set b = Nothing
  Main = "ok" & Err.Number
End Function
)", "ok0"},
    {"ExitPropertyAndRecursion", R"(
Class Maths
  Public Property Get Fact(n)
    If n <= 1 Then Fact = 1: Exit Property
    Fact = n * Fact(n - 1)
  End Property
End Class
Function Main()
  Dim m: Set m = New Maths
  Main = m.Fact(5)
End Function
)", "120"},
    {"MembersCallEachOtherAndGlobals", R"(
Dim gScale: gScale = 3
Function Scaled(v): Scaled = v * gScale: End Function
Class Shape
  Public W, H
  Public Function Area(): Area = W * H: End Function
  Public Function Big(): Big = Scaled(Area()): End Function
End Class
Function Main()
  Dim s: Set s = New Shape: s.W = 2: s.H = 5
  Main = s.Big()
End Function
)", "30"},
    {"ClassObjectInForEachIsRefused", R"(
Class Empty1
End Class
Function Main()
  On Error Resume Next
  Dim x, o: Set o = New Empty1
  For Each x In o: Next
  Main = Err.Number
End Function
)", "451"},
    {"ClassObjectWithoutDefaultHasNoValue", R"(
Class Plain
  Public V
End Class
Function Main()
  On Error Resume Next
  Dim p, s: Set p = New Plain
  s = "x" & p
  Main = Err.Number
End Function
)", "438"},
    {"ClassDefinedLaterInTheCode", R"(
Function Main()
  Dim o: Set o = New Later
  Main = o.Hello()
End Function
Class Later
  Function Hello(): Hello = "hi": End Function
End Class
)", "hi"},
};
// ValuesIn copies the rows but not the texts they point to. In the Box row only the Get is marked
// Default, yet b(2) = "two" reaches the Let of the same name. In the Fact row, Fact with an
// argument is a recursive call while Fact alone on the left is the result: 5 * 4 * 3 * 2 * 1 gives
// 120.
INSTANTIATE_TEST_SUITE_P(Programs, Classes, ::testing::ValuesIn(kCases), CaseName());

struct CompileCase {
    const char* name;
    const char* code;
    std::int32_t number;
    // Counted from 1 within the code of the row.
    int line;
};

class ClassCompileErrors : public ::testing::TestWithParam<CompileCase> {};

TEST_P(ClassCompileErrors, AreReportedWithTheirLine) {
    const ScriptControlError e = RunForError(GetParam().code);
    EXPECT_EQ(e.Number, GetParam().number);
    EXPECT_EQ(e.Line, GetParam().line);
}

const CompileCase kCompileCases[] = {
    {"MissingEndClass", "Class A\nPublic X\n", 1014, 3},
    {"EndOfOtherBlock", "Class A\nPublic X\nEnd Sub\n", 1047, 3},
    {"MeOutsideAClass", "Sub S()\nMe.X = 1\nEnd Sub\n", 1037, 2},
    {"PropertyOutsideAClass", "Property Get X()\nEnd Property\n", 1048, 1},
    {"PropertyWithoutKind", "Class A\nProperty X()\nEnd Property\nEnd Class\n", 1049, 2},
    {"LetWithoutArgument", "Class A\nProperty Let X()\nEnd Property\nEnd Class\n", 1054, 2},
    {"TwoDefaults", "Class A\nPublic Default Function F()\nEnd Function\nPublic Default Function G()\nEnd Function\nEnd Class\n", 1052, 4},
    {"InitializeWithArguments", "Class A\nSub Class_Initialize(x)\nEnd Sub\nEnd Class\n", 1053, 2},
    {"MemberDefinedTwice", "Class A\nPublic X\nSub X()\nEnd Sub\nEnd Class\n", 1041, 3},
    {"StatementInClassBody", "Class A\nx = 1\nEnd Class\n", 1024, 2},
    {"ClassNameTaken", "Dim A\nClass A\nEnd Class\n", 1041, 2},
};
INSTANTIATE_TEST_SUITE_P(Code, ClassCompileErrors, ::testing::ValuesIn(kCompileCases), CaseName());

// The host holds a class's object after the run: its members still work, and once the
// engine's code is dropped they fail cleanly and Class_Terminate no longer runs.
TEST(ClassObjects, OutliveTheirRunAndTheEngine) {
    // Declared outside the block so that it is still holding the object when the engine is
    // destroyed.
    automation::Variant kept;
    {
        ScriptControl sc;
        // Class_Terminate writes a script global, so running it needs the engine's code. Inside
        // Make, the bare name Make stands for the result, so Make.V sets the field of the new
        // object and does not call the function again.
        sc.AddCode("Dim gDone\nClass P\nPublic V\nPrivate Sub Class_Terminate(): gDone = 1: End Sub\n"
                   "Public Function Twice(): Twice = V * 2: End Function\nEnd Class\n"
                   "Function Make()\nSet Make = New P\nMake.V = 21\nEnd Function\n");
        kept = sc.Run("Make");
        ASSERT_TRUE(kept.IsObject());
        EXPECT_EQ(automation::CLng(automation::CallMethod(kept, "Twice")), 42);
        EXPECT_EQ(kept.AsObject()->GetTypeInfo().name, "P");
        // The engine itself still exists here; dropping its code is enough to make the next call
        // throw.
        sc.Reset();
        EXPECT_THROW(automation::CallMethod(kept, "Twice"), SvError);
    }
    kept = automation::Variant();  // no engine left to run Class_Terminate: nothing happens
}

}  // namespace
}  // namespace sv::vbs::test

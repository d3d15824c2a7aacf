// The RegExp object as scripts use it: patterns against inputs with their matches, their
// places and sub-matches; Test and Replace with the flags; the collections with For Each,
// Count and Item; pattern errors and runaway patterns as VBScript errors.
#include "ScriptTestUtil.h"

#include <gtest/gtest.h>

namespace sv::vbs::test {
namespace {

// Lists the matches of Execute as "value@index/length[sub|sub]" joined by ";".
const char* const kLister = R"(
Function List(pattern, flags, text)
  Dim re, m, s, i, out
  Set re = New RegExp
  re.Pattern = pattern
  re.IgnoreCase = InStr(flags, "i") > 0
  re.Global = InStr(flags, "g") > 0
  re.MultiLine = InStr(flags, "m") > 0
  For Each m In re.Execute(text)
    s = m.Value & "@" & m.FirstIndex & "/" & m.Length
    If m.SubMatches.Count > 0 Then
      s = s & "["
      For i = 0 To m.SubMatches.Count - 1
        If i > 0 Then s = s & "|"
        If IsEmpty(m.SubMatches(i)) Then s = s & "-" Else s = s & m.SubMatches(i)
      Next
      s = s & "]"
    End If
    If out <> "" Then out = out & ";"
    out = out & s
  Next
  List = out
End Function
)";

// One pattern run through List. The test puts pattern and flags between VBScript quotes, so
// neither can hold a bare double quote; input is inserted as it stands and brings its own quotes.
struct MatchCase {
    const char* name;
    const char* pattern;
    const char* flags;  // i: IgnoreCase, g: Global, m: MultiLine
    const char* input;  // a VBScript expression
    // In the format of List, with FirstIndex counted from 0: "12@1/2" is 12 starting at the second
    // character, two long. No match gives an empty string, while an empty match gives "@0/0".
    const char* expected;
};

class RegExpMatches : public ::testing::TestWithParam<MatchCase> {};

TEST_P(RegExpMatches, ListsValueIndexLengthAndSubMatches) {
    const MatchCase& c = GetParam();
    const std::string code = std::string(kLister) + "Function Main()\nMain = List(\"" + c.pattern + "\", \"" + c.flags +
                             "\", " + c.input + ")\nEnd Function\n";
    EXPECT_EQ(RunMain(code), c.expected) << c.pattern;
}

// An empty match must still move the search on by one: x* on "ab" matches at 0, 1 and 2. In
// NegativeLookahead the second \b keeps 10% from matching as 1, which is followed by 0 and not by
// %. IndexCountsCharacters puts two letters of two bytes each before b, which is still at 2; its
// literal is split because the hex escape would otherwise take in the b.
const MatchCase kMatchCases[] = {
    {"FirstOnlyWithoutGlobal", "\\d+", "", "\"a12b345\"", "12@1/2"},
    {"AllWithGlobal", "\\d+", "g", "\"a12b345\"", "12@1/2;345@4/3"},
    {"NoMatch", "x", "g", "\"abc\"", ""},
    {"Groups", "(\\w+)@(\\w+)\\.com", "", "\"mail joe@example.com now\"", "joe@example.com@5/15[joe|example]"},
    {"UnmatchedGroupIsEmpty", "(a)|(b)", "g", "\"ab\"", "a@0/1[a|-];b@1/1[-|b]"},
    {"CaseMatters", "abc", "g", "\"ABC abc\"", "abc@4/3"},
    {"IgnoreCase", "abc", "gi", "\"ABC abc\"", "ABC@0/3;abc@4/3"},
    {"DollarOnlyAtEnd", "b$", "g", "\"ab\" & vbLf & \"ab\"", "b@4/1"},
    {"MultiLineAnchors", "^a\\w", "gm", "\"ab\" & vbCrLf & \"ac\"", "ab@0/2;ac@4/2"},
    {"CaretWithoutMultiLine", "^a\\w", "g", "\"ab\" & vbCrLf & \"ac\"", "ab@0/2"},
    {"DotStopsAtLineBreak", "a.+", "g", "\"abc\" & vbCr & \"ad\"", "abc@0/3;ad@4/2"},
    {"EmptyMatchesAdvance", "x*", "g", "\"ab\"", "@0/0;@1/0;@2/0"},
    {"LazyQuantifier", "<.+?>", "g", "\"<a><b>\"", "<a>@0/3;<b>@3/3"},
    {"Lookahead", "\\d+(?=%)", "g", "\"5 of 10%\"", "10@5/2"},
    {"NegativeLookahead", "\\b\\d+\\b(?!%)", "g", "\"5 of 10%\"", "5@0/1"},
    {"BackReference", "(\\w)\\1", "g", "\"aabcdd\"", "aa@0/2[a];dd@4/2[d]"},
    {"CharacterClasses", "[A-Z]{3}-\\d{2,}", "g", "\"XAB-1 ABC-123 Q\"", "ABC-123@6/7"},
    {"UnicodeEscape", "\\u0041+", "g", "\"xAAy\"", "AA@1/2"},
    {"HexEscape", "\\x41", "g", "\"bAb\"", "A@1/1"},
    {"WordBoundaryAndSpace", "\\bis\\b", "g", "\"this is it\"", "is@5/2"},
    {"IndexCountsCharacters", "b", "g", "\"\xC3\xA4\xC3\xB6" "b\"", "b@2/1"},
    {"BarcodeValue", "^INV-(\\d{4})-([A-Z]{2})$", "", "\"INV-2024-AB\"", "INV-2024-AB@0/11[2024|AB]"},
    {"Alternation", "cat|dog", "g", "\"dog cat\"", "dog@0/3;cat@4/3"},
    {"EmptyPatternMatchesEmpty", "", "", "\"abc\"", "@0/0"},
};
// GoogleTest requires the names that CaseName() yields to be unique within the suite and free of
// spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Patterns, RegExpMatches, ::testing::ValuesIn(kMatchCases), CaseName());

// The body runs after re, m and s are declared and re holds a new RegExp, so a row must not
// declare those names again. It reports by assigning Main.
struct ScriptCase {
    const char* name;
    const char* body;  // the body of Function Main
    const char* expected;
};

class RegExpScripts : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(RegExpScripts, GiveVBScriptResult) {
    const ScriptCase& c = GetParam();
    EXPECT_EQ(RunMain(std::string("Function Main()\nDim re, m, s\nSet re = New RegExp\n") + c.body +
                      "\nEnd Function\n"),
              c.expected)
        << c.body;
}

// In replacements $& is the whole match, $` and $' are the text before and after it, and $$ is a
// dollar sign. A group number takes two digits if that group exists: with ten groups $10 is j, but
// $11 is $1 followed by 1, giving a1. A number without a group stays as written. The two rows on
// changes reuse one object, so a compiled pattern kept after Pattern or IgnoreCase changes would
// fail them.
const ScriptCase kScriptCases[] = {
    {"Defaults", "Main = re.Pattern & \"|\" & re.IgnoreCase & re.Global & re.MultiLine & \"|\" & TypeName(re)",
     "|FalseFalseFalse|IRegExp2"},
    {"Test", "re.Pattern = \"^\\d+$\"\nMain = re.Test(\"123\") & re.Test(\"12a\")", "TrueFalse"},
    {"TestIgnoresGlobal", "re.Pattern = \"a\": re.Global = True\nMain = re.Test(\"bab\") & re.Test(\"bbb\")",
     "TrueFalse"},
    {"ReplaceFirst", "re.Pattern = \"o\"\nMain = re.Replace(\"foo boo\", \"0\")", "f0o boo"},
    {"ReplaceAll", "re.Pattern = \"o\": re.Global = True\nMain = re.Replace(\"foo boo\", \"0\")", "f00 b00"},
    {"ReplaceGroups", "re.Pattern = \"(\\w+) (\\w+)\"\nMain = re.Replace(\"John Smith\", \"$2, $1\")", "Smith, John"},
    {"ReplaceWholeAndDollar", "re.Pattern = \"\\d+\": re.Global = True\nMain = re.Replace(\"a1b22\", \"[$&]$$\")",
     "a[1]$b[22]$"},
    {"ReplaceBeforeAndAfter", "re.Pattern = \"-\"\nMain = re.Replace(\"ab-cd\", \"($`|$')\")", "ab(ab|cd)cd"},
    {"ReplaceUnknownGroupIsLiteral", "re.Pattern = \"(a)\"\nMain = re.Replace(\"a\", \"$2$1$\")", "$2a$"},
    {"ReplaceTwoDigitGroup",
     "re.Pattern = \"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)\"\nMain = re.Replace(\"abcdefghij\", \"$10|$1|$11\")", "j|a|a1"},
    {"ReplaceUnmatchedGroupIsEmpty", "re.Pattern = \"(x)?y\"\nMain = re.Replace(\"y\", \"<$1>\")", "<>"},
    {"ReplaceEmptyMatches", "re.Pattern = \"x*\": re.Global = True\nMain = re.Replace(\"ab\", \"-\")", "-a-b-"},
    {"CountItemAndDefaults",
     "re.Pattern = \"(\\d)(\\d)\": re.Global = True\nSet m = re.Execute(\"12 34 56\")\n"
     "Main = m.Count & \" \" & m.Item(1) & \" \" & m(2).Value & \" \" & m(0).SubMatches(1) & \" \" & "
     "m(1).SubMatches.Count & \" \" & TypeName(m) & \" \" & TypeName(m(0))",
     "3 34 56 2 2 IMatchCollection2 IMatch2"},
    {"ForEachSubMatches",
     "re.Pattern = \"(a)(b)?(c)\"\nFor Each m In re.Execute(\"ac\")(0).SubMatches: s = s & \"<\" & m & \">\": Next\nMain = s",
     "<a><><c>"},
    {"ItemOutOfRange", "On Error Resume Next\nre.Pattern = \"a\"\nSet m = re.Execute(\"a\")\ns = m(1)\nMain = Err.Number",
     "5"},
    {"PatternChangeTakesEffect", "re.Pattern = \"a\": s = re.Test(\"b\")\nre.Pattern = \"b\"\nMain = s & re.Test(\"b\")",
     "FalseTrue"},
    {"FlagChangeTakesEffect", "re.Pattern = \"A\": s = re.Test(\"a\")\nre.IgnoreCase = True\nMain = s & re.Test(\"a\")",
     "FalseTrue"},
    {"EachObjectHasItsOwnPattern",
     "Dim r2: Set r2 = New RegExp: re.Pattern = \"a\": r2.Pattern = \"b\"\nMain = re.Test(\"a\") & r2.Test(\"a\")",
     "TrueFalse"},
    {"InvalidUtf8Input", "re.Pattern = \"b\"\nMain = re.Execute(\"a\" & Chr(255) & \"b\")(0).FirstIndex", "2"},
    {"UnknownClassStillRefused", "On Error Resume Next\nSet m = New Scripting\nMain = Err.Number", "506"},
};
INSTANTIATE_TEST_SUITE_P(Members, RegExpScripts, ::testing::ValuesIn(kScriptCases), CaseName());

// Unlike in MatchCase, the pattern is inserted without added quotes, so each row carries its own.
struct ErrorCase {
    const char* name;
    const char* pattern;  // a VBScript expression
    std::int32_t number;
};

class RegExpErrors : public ::testing::TestWithParam<ErrorCase> {};

// Raised by the first use of the pattern, catchable under On Error Resume Next.
TEST_P(RegExpErrors, RaiseVBScriptNumbers) {
    // The assignment of Pattern and the call of Test both run under On Error Resume Next, and Err
    // keeps its number until Main reads it.
    const ErrorCase& c = GetParam();
    const std::string code = std::string("Function Main()\nOn Error Resume Next\nDim re, t\nSet re = New RegExp\n") +
                             "re.Pattern = " + c.pattern + "\nt = re.Test(String(30, \"a\"))\n" +
                             "Main = Err.Number & \" \" & Err.Description\nEnd Function\n";
    ScriptControl sc;
    const std::string result = RunMain(sc, code);
    // Only the number before the first space is compared; the description is there for the failure
    // message. A pattern accepted without error would give 0.
    EXPECT_EQ(result.substr(0, result.find(' ')), std::to_string(c.number)) << result;
}

// Each pattern breaks one rule of the syntax. The range [z-a] fails because z has a higher
// character code than a.
const ErrorCase kErrorCases[] = {
    {"MissingParenthesis", "\"(a\"", 5020},
    {"MissingBracket", "\"[a\"", 5019},
    {"NothingToRepeat", "\"*a\"", 5018},
    {"RangeOutOfOrder", "\"[z-a]\"", 5021},
    {"UnmatchedParenthesis", "\"a)\"", 5017},
};
INSTANTIATE_TEST_SUITE_P(Patterns, RegExpErrors, ::testing::ValuesIn(kErrorCases), CaseName());

// Backtracking without end is cut off instead of holding the page: like running out of
// stack, it ends the run even under On Error Resume Next.
TEST(RegExp, RunawayBacktrackingIsOutOfStackSpace) {
    // The text has no b, c or d, so the match must fail, but only after the ways to split the
    // letters into a and aa have been tried. For all thirty letters there are 1,346,269 such
    // splits, and shorter stretches and later starting points add more.
    const std::string setUp = "Dim re: Set re = New RegExp\nre.Pattern = \"(a|aa)+(b|c|d)+$\"\n";
    const ScriptControlError e = RunForError("Sub Main()\n" + setUp + "re.Test String(30, \"a\")\nEnd Sub\n");
    EXPECT_EQ(e.Number, 28);
    EXPECT_EQ(e.Line, 4);
    // Like any error, On Error Resume Next catches it.
    EXPECT_EQ(RunMain("Function Main()\nOn Error Resume Next\n" + setUp + "re.Test String(30, \"a\")\nMain = Err.Number\nEnd Function\n"),
              "28");
}

// The counterpart to the runaway case: a and b exclude each other, so there is just one way to
// match each character, and length alone must not set off the limit on backtracking. Test and
// Execute are both tried, and the expected length is the 200,000 letters plus the closing c.
TEST(RegExp, LongInputsNeitherCrashNorFail) {
    // A pattern that recurses once per character, over 200,000 characters.
    const std::string code =
        "Function Main()\nDim re: Set re = New RegExp\nre.Pattern = \"^(a|b)*c$\"\n"
        "Main = re.Test(String(200000, \"a\") & \"c\") & re.Execute(String(200000, \"b\") & \"c\")(0).Length\n"
        "End Function\n";
    EXPECT_EQ(RunMain(code), "True200001");
}

}  // namespace
}  // namespace sv::vbs::test

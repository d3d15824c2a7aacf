// Hostile script text: random bytes, token soup, damaged scripts, huge literals, deep
// nesting and very large scripts end in a clean VBScript error, never a crash or hang.
#include "ScriptTestUtil.h"

#include "platform/vbscript/Lexer.h"

#include <gtest/gtest.h>

#include <random>

namespace sv::vbs::test {
namespace {

// Compiles `code` (its script-level statements run too); any failure must be a
// VBScript error with a number, a description and a place.
void ExpectCleanOutcome(const std::string& code, const std::string& what) {
    ScriptControl sc;
    try {
        sc.AddCode(code);
    } catch (const SvError& e) {
        EXPECT_NE(e.number(), 0) << what;
        EXPECT_FALSE(e.description().empty()) << what;
        EXPECT_EQ(sc.Error().Number, e.number()) << what;
        EXPECT_GE(sc.Error().Line, 1) << what;
    }
}

// Procedures only, so no script-level loop can run when a damaged script still compiles.
const char* const kSeedScript = R"(Option Explicit
Dim gCount
Function Main(img)
  Dim x, y, v, s, a()
  ReDim a(-1)
  For y = 0 To img.Height - 1 Step 2
    For x = 0 To img.Width - 1
      v = img.Pixel(x, y)
      If v < 128 Then ReDim Preserve a(UBound(a) + 1): a(UBound(a)) = x & "," & y
    Next
  Next
  Select Case UBound(a)
    Case -1: s = "none"
    Case 0, 1: s = "few"
    Case Else: s = "many " & Join(a, ";")
  End Select
  On Error Resume Next
  With img
    .Crop 10, &H1F : If Err.Number <> 0 Then s = s & "[" & Err.Description & "]"
  End With
  Do While Len(s) > 40: s = Left(s, Len(s) \ 2): Loop
  Main = s & #1/2/2024# & 1.5E+3 & "q""uote" ' comment
End Function
)";

TEST(Robustness, RandomBytes) {
    for (unsigned seed = 1; seed <= 200; ++seed) {
        std::mt19937 rng(seed);
        std::string code(rng() % 400, '\0');
        for (char& c : code) c = static_cast<char>(rng() & 0xFF);
        ExpectCleanOutcome(code, "random bytes, seed " + std::to_string(seed));
    }
}

TEST(Robustness, TokenSoup) {
    static const char* const kTokens[] = {
        "Sub", "Function", "End", "If", "Then", "Else", "ElseIf", "For", "To", "Step", "Next", "Each", "In",
        "Do", "Loop", "While", "Until", "Wend", "Select", "Case", "With", "Dim", "ReDim", "Preserve", "Const",
        "Set", "Call", "Exit", "On", "Error", "Resume", "GoTo", "Option", "Explicit", "Class", "Property",
        "x", "y", "Main", "(", ")", ",", ".", ":", "=", "<>", "&", "+", "-", "*", "/", "\\", "^", "Mod",
        "And", "Not", "Is", "Nothing", "Null", "Empty", "1", "2.5", "&HFF", "\"s\"", "#1/1/2024#", "_",
        "\n", "\n", "'c", "Rem r", "[a b]", "\"open", "#bad", "&H", "1e999",
    };
    for (unsigned seed = 1; seed <= 300; ++seed) {
        std::mt19937 rng(seed);
        std::string code = "Sub Fuzz()\n";
        for (unsigned n = rng() % 80; n > 0; --n) code += std::string(kTokens[rng() % std::size(kTokens)]) + " ";
        code += "\nEnd Sub\n";
        ExpectCleanOutcome(code, "token soup, seed " + std::to_string(seed) + ":\n" + code);
    }
}

TEST(Robustness, DamagedScripts) {
    const std::string script = kSeedScript;
    ExpectCleanOutcome(script, "undamaged");
    for (unsigned seed = 1; seed <= 300; ++seed) {
        std::mt19937 rng(seed);
        std::string code = script;
        for (unsigned n = 1 + rng() % 4; n > 0; --n) {
            std::size_t at = rng() % code.size();
            switch (rng() % 3) {
                case 0: code.erase(at, 1 + rng() % 8); break;
                case 1: code.insert(at, 1, "\"():_.#&\n"[rng() % 9]); break;
                default: code[at] = static_cast<char>(rng() & 0xFF); break;
            }
        }
        ExpectCleanOutcome(code, "damaged script, seed " + std::to_string(seed));
    }
}

TEST(Robustness, HugeAndUnterminatedLiterals) {
    const std::string big(1 << 20, '9');
    const struct {
        std::string code;
        std::int32_t number;  // 0: compiles
    } cases[] = {
        {"x = " + big, 1031},
        {"x = 0." + big, 0},
        {"x = &H" + std::string(1 << 20, 'F'), 1031},
        {"x = \"" + std::string(1 << 20, 'a') + "\"", 0},
        {"x = \"" + std::string(1 << 20, 'a'), 1033},
        {"x = #" + std::string(1 << 20, '1') + "#", 1032},
        {"x = #1/1/2024", 1032},
        {"x = [" + std::string(1 << 20, 'a'), 1007},
        {std::string(1 << 20, 'a') + " = 1", 1030},
        {"x = \"a\nb\"", 1033},
        {std::string("x = \"a\0b\"", 9), 0},
        {"x = \"\xFF\xFE\xC3\"", 0},
        {"x = 1\ry = 2\r\n\rz = x + y", 0},
    };
    for (const auto& c : cases) {
        ScriptControl sc;
        std::string what = c.code.substr(0, 40);
        if (c.number == 0) {
            EXPECT_NO_THROW(sc.AddCode(c.code)) << what;
        } else {
            EXPECT_THROW(sc.AddCode(c.code), SvError) << what;
            EXPECT_EQ(sc.Error().Number, c.number) << what;
        }
    }
}

TEST(Robustness, DeepNestingOfEveryKind) {
    const int n = 100000;
    auto repeat = [](const std::string& s, int times) {
        std::string out;
        out.reserve(s.size() * times);
        for (int i = 0; i < times; ++i) out += s;
        return out;
    };
    const std::string cases[] = {
        "x = " + repeat("-", n) + "1",
        "x = " + repeat("Not ", n) + "1",
        "x = " + repeat("f(", n) + repeat(")", n),
        "x = a" + repeat(".b", n),
        "x = a" + repeat("(1)", n),
        "x = 1" + repeat(" ^ 1", n),
        repeat("For i = 1 To 2\n", n) + repeat("Next\n", n),
        repeat("Do\n", n),
        repeat("With x\n", n),
        repeat("Select Case 1\nCase 1\n", n),
        "Sub S()\n" + repeat("If x Then\n", n),
        repeat("Sub S()\n", n),
    };
    for (const std::string& code : cases) ExpectCleanOutcome(code, code.substr(0, 40));
}

TEST(Robustness, TenMegabyteScripts) {
    const std::string line = "x = x + 1 ' count\n";  // six tokens
    std::string lines = "Dim x\n";
    while (lines.size() < 10'000'000) lines += line;
    {
        // A script of more tokens than one compile may make is refused before it grows
        // further: "Out of memory" at the line where the limit is crossed.
        ScriptControl sc;
        EXPECT_THROW(sc.AddCode(lines), SvError);
        EXPECT_EQ(sc.Error().Number, 1001);
        EXPECT_EQ(sc.Error().Description, "Out of memory");
        EXPECT_NEAR(sc.Error().Line, 1 + static_cast<int>(kMaxTokens / 6), 1 + static_cast<int>(kStopCheckInterval / 6));
    }
    {
        // Just under the limit a script compiles and runs.
        const std::size_t count = kMaxTokens / 6 - 100;
        const std::string part = lines.substr(0, 6 + line.size() * count);
        ScriptControl sc;
        sc.AddCode(part + "Function Main()\nMain = x\nEnd Function\n");
        EXPECT_EQ(automation::CLng(sc.Run("Main")), static_cast<std::int32_t>(count));
    }
    {
        // A syntax error on the last line of a long script is found and placed.
        ScriptControl sc;
        const std::string part = lines.substr(0, 6 + 18 * 50'000);
        EXPECT_THROW(sc.AddCode(part + "x = (1\n"), SvError);
        EXPECT_EQ(sc.Error().Number, 1006);
        EXPECT_EQ(sc.Error().Line, 50'002);
        EXPECT_EQ(sc.Error().Text, "x = (1");
    }
    // One line of 10 MB: a long chain of concatenations of short strings.
    std::string oneLine = "x = \"a\"";
    while (oneLine.size() < 10'000'000) oneLine += " & \"b\"";
    ExpectCleanOutcome(oneLine, "10 MB line");
    ExpectCleanOutcome("' " + std::string(10'000'000, 'c'), "10 MB comment");
}

}  // namespace
}  // namespace sv::vbs::test

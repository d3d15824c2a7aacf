// VBScript engine speed: a tight loop of arithmetic and string building, and a typical
// enhancement procedure run once per page.
#include "platform/vbscript/ScriptControl.h"
#include "tests/platform/vbscript/FakePage.h"

#include <benchmark/benchmark.h>

#include <regex>

namespace {

using sv::vbs::ScriptControl;

// The script is added once and only its runs are timed. The Mod keeps x below 10007, so it can't
// grow with the loop. Every thousandth turn appends two characters, such as "n1" for i = 1000, so
// s ends 2,000 long and Work returns x + 2000.
void BM_LoopArithmeticAndStrings(benchmark::State& state) {
    ScriptControl sc;
    sc.AddCode(
        "Function Work()\n"
        "  Dim i, x, s, t\n"
        "  For i = 1 To 1000000\n"
        "    x = (x + i * 3) Mod 10007\n"
        "    t = \"n\" & i\n"
        "    If i Mod 1000 = 0 Then s = s & Left(t, 2)\n"
        "  Next\n"
        "  Work = x + Len(s)\n"
        "End Function\n");
    for (auto _ : state) benchmark::DoNotOptimize(sc.Run("Work"));
    // An item is one turn of the script's loop, not one call of Work.
    state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_LoopArithmeticAndStrings)->Unit(benchmark::kMillisecond);

// Proc is not declared here, although Option Explicit is on: the host has to add an object under
// that name. gRuns lives at script level, so it keeps counting from one run to the next. For a
// width of 2480 the second case gives total = 2, and the first run names the page "P1P2_1". Clamp
// then turns 2468 + 12 back into 2480; widths from 112 to 5012 come out unchanged, so repeated
// runs don't shrink the page.
const char* kEnhance =
    "Option Explicit\n"
    "Dim gRuns\n"
    "Const kMargin = 12\n"
    "Function Clamp(v, lo, hi)\n"
    "  If v < lo Then\n"
    "    Clamp = lo\n"
    "  ElseIf v > hi Then\n"
    "    Clamp = hi\n"
    "  Else\n"
    "    Clamp = v\n"
    "  End If\n"
    "End Function\n"
    "Sub Enhance()\n"
    "  Dim w, h, ratio, i, total, tag\n"
    "  gRuns = gRuns + 1\n"
    "  w = Proc.Width\n"
    "  h = Proc.Height\n"
    "  ratio = h / w\n"
    "  If ratio < 1 Then Proc.Rotate 90\n"
    "  Select Case True\n"
    "    Case w > 3000: total = 3\n"
    "    Case w > 2000: total = 2\n"
    "    Case Else: total = 1\n"
    "  End Select\n"
    "  For i = 1 To total\n"
    "    tag = tag & \"p\" & i\n"
    "  Next\n"
    "  With Proc\n"
    "    .Name = UCase(tag) & \"_\" & gRuns\n"
    "    .Width = Clamp(.Width - kMargin, 100, 5000) + kMargin\n"
    "  End With\n"
    "End Sub\n";

void BM_EnhanceProcedure(benchmark::State& state) {
    auto page = std::make_shared<sv::vbs::test::FakePage>();
    ScriptControl sc;
    sc.AddObject("Proc", page);
    sc.AddCode(kEnhance);
    for (auto _ : state) {
        // All runs share one page and one script state, so whatever a run sets on the page is what
        // the next one reads.
        for (int i = 0; i < 10000; ++i) sc.Run("Enhance");
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_EnhanceProcedure)->Unit(benchmark::kMillisecond);

// A script that checks and takes apart a barcode value with RegExp, as a per-page script
// does; beside it the same work through std::regex (ECMAScript), which the engine does not
// use: it is slower, and it overflows the stack on long inputs.
const char* kBarcodePattern = "^([A-Z]{3})-(\\d{4})-(\\d+)$";

// The RegExp object is made once, when the code is added, and reused by each call of Check. The
// pattern is pasted into a VBScript string literal: backslashes need no escaping there, but a
// double quote in it would end the literal. SubMatches counts from 0, so 1 and 2 are the second
// and third groups, and the sample value gives "2024000123".
void BM_RegExpPerPage(benchmark::State& state) {
    ScriptControl sc;
    sc.AddCode(std::string("Dim re\nSet re = New RegExp\nre.Pattern = \"") + kBarcodePattern + "\"\n"
               "Function Check(v)\n"
               "  Dim m\n"
               "  If re.Test(v) Then Set m = re.Execute(v)(0): Check = m.SubMatches(1) & m.SubMatches(2)\n"
               "End Function\n");
    std::vector<sv::automation::Variant> args{sv::automation::Variant("INV-2024-000123")};
    for (auto _ : state) benchmark::DoNotOptimize(sc.Run("Check", args));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RegExpPerPage)->Unit(benchmark::kMicrosecond);

void BM_StdRegexSameWork(benchmark::State& state) {
    const std::regex re(kBarcodePattern, std::regex::ECMAScript);
    const std::string v = "INV-2024-000123";
    for (auto _ : state) {
        std::smatch m;
        std::string out;
        // Searching twice mirrors the script's Test followed by Execute; a single search would
        // make the comparison uneven.
        if (std::regex_search(v, re)) {
            std::regex_search(v, m, re);
            // Here index 0 is the whole match, so groups 2 and 3 are the script's SubMatches(1)
            // and SubMatches(2).
            out = m[2].str() + m[3].str();
        }
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StdRegexSameWork)->Unit(benchmark::kMicrosecond);

}  // namespace

// Whole enhancement-style scripts run against fake host objects: pixel loops, region
// lists built with ReDim Preserve, Select Case on properties, error handling with
// On Error Resume Next, nested With blocks and arrays passed around. Each result is
// what VBScript gives for the same script.
#include "FakePage.h"
#include "ScriptTestUtil.h"

#include <gtest/gtest.h>

namespace sv::vbs::test {
namespace {

using automation::Variant;

// A small grey image: Pixel(x, y) reads and assigns one 8-bit value.
class FakeImage : public automation::DispatchObject {
public:
    std::int32_t width = 8;
    std::int32_t height = 4;
    // Stored row by row. At checks coordinates against width and height, not against the size of
    // this vector, so a test that changes the dimensions must also assign width * height values
    // here.
    std::vector<std::int32_t> pixels;

    // Values rise by 37 per column and 11 per row, wrapping at 256. Row 0 is 0, 37, 74, 111, 148,
    // 185, 222, 3, which already reaches all four histogram buckets; NestedWithBlocks relies on
    // Pixel(1, 0) being 37.
    FakeImage() {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) pixels.push_back((x * 37 + y * 11) % 256);
    }
    // Returns a reference so that reading and assigning share one bounds check. It needs at least
    // two arguments, which both Pixel registrations declare.
    std::int32_t& At(std::vector<Variant>& a) {
        std::int32_t x = automation::CLng(a[0]), y = automation::CLng(a[1]);
        if (x < 0 || y < 0 || x >= width || y >= height) automation::RaiseVbError(err::kInvalidCall);
        return pixels[static_cast<std::size_t>(y * width + x)];
    }

    const automation::TypeInfo& GetTypeInfo() const override {
        using namespace automation;
        // Built on the first call and shared by all FakeImage objects, which is why the lambdas
        // take the image as a parameter. Assigning a pixel passes the new value as a third
        // argument after x and y.
        static const TypeInfo info =
            DispatchClass<FakeImage>("FakeImage", "{5B1E2C7D-3A4F-4E6B-9C8D-7E6F5A4B3C2D}")
                .Field("Width", &FakeImage::width)
                .Field("Height", &FakeImage::height)
                .Method("Pixel", 2, [](FakeImage& i, std::vector<Variant>& a) { return i.At(a); }, vbtype::kLong, 0,
                        InvokeKind::PropertyGet)
                .Method("Pixel", 3, [](FakeImage& i, std::vector<Variant>& a) { i.At(a) = CLng(a[2]); },
                        vbtype::kVoid, 0, InvokeKind::PropertyLet)
                .Build();
        return info;
    }
};

class Programs : public ::testing::Test {
protected:
    // MsgBox prompts are collected in messages and answered with 1. Proc.Source is a second page,
    // so a test can tell which of the two a member access reached.
    void SetUp() override {
        sc.SetMsgBoxHandler([this](const std::string& prompt, int, const std::string&) {
            messages += prompt + ";";
            return 1;
        });
        sc.AddObject("Image", image);
        sc.AddObject("Proc", page);
        page->source = other;
    }
    // The code stays loaded in sc, so a test that wants another run with the script's globals kept
    // calls sc.Run directly instead of this.
    std::string Main(const std::string& code) {
        sc.AddCode(code);
        return automation::CStr(sc.Run("Main"));
    }
    std::shared_ptr<FakeImage> image = std::make_shared<FakeImage>();
    std::shared_ptr<FakePage> page = std::make_shared<FakePage>();
    std::shared_ptr<FakePage> other = std::make_shared<FakePage>();
    ScriptControl sc;
    std::string messages;
};

TEST_F(Programs, ThresholdWithHistogramKeepsScriptState) {
    const std::string code = R"(Option Explicit
Const THRESHOLD = 128
Dim gRuns

Function Main()
  Dim x, y, v, dark, hist(3), s, i
  dark = 0
  For y = 0 To Image.Height - 1
    For x = 0 To Image.Width - 1
      v = Image.Pixel(x, y)
      hist(v \ 64) = hist(v \ 64) + 1
      If v < THRESHOLD Then dark = dark + 1 : Image.Pixel(x, y) = 0 Else Image.Pixel(x, y) = 255
    Next
  Next
  gRuns = gRuns + 1
  For i = 0 To UBound(hist)
    s = s & i & "=" & hist(i) & ";"
  Next
  Main = s & " dark=" & dark & " runs=" & gRuns
End Function
)";
    std::vector<std::int32_t> before = image->pixels;
    int hist[4] = {}, dark = 0;
    for (std::int32_t v : before) {
        ++hist[v / 64];
        dark += v < 128;
    }
    std::string expected;
    for (int i = 0; i < 4; ++i) expected += std::to_string(i) + "=" + std::to_string(hist[i]) + ";";
    EXPECT_EQ(Main(code), expected + " dark=" + std::to_string(dark) + " runs=1");
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(image->pixels[i], before[i] < 128 ? 0 : 255) << i;
    // The second run sees the thresholded page and the counter kept from the first.
    EXPECT_EQ(automation::CStr(sc.Run("Main")),
              "0=" + std::to_string(dark) + ";1=;2=;3=" + std::to_string(32 - dark) + "; dark=" +
                  std::to_string(dark) + " runs=2");
}

TEST_F(Programs, RegionsFromRowRunsWithReDimPreserve) {
    image->width = 12;
    image->height = 2;
    //                 0  1  2  3  4  5  6  7  8  9 10 11
    image->pixels = {255, 0, 0, 255, 255, 0, 255, 0, 0, 0, 0, 255,
                     0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // The loop goes one column past the image and supplies a white 255 there, so a run touching
    // the right edge is closed too: row 1 ends at x = 12 and gives 0-11. ReDim runs(-1) makes the
    // result a real array without elements, so UBound works when no run is long enough.
    const std::string code = R"(
Function RowRuns(y, minLen)
  Dim runs(), n, x, start, v
  n = -1
  ReDim runs(-1)
  start = -1
  For x = 0 To Image.Width
    If x < Image.Width Then v = Image.Pixel(x, y) Else v = 255
    If v = 0 Then
      If start < 0 Then start = x
    ElseIf start >= 0 Then
      If x - start >= minLen Then
        n = n + 1
        ReDim Preserve runs(n)
        runs(n) = start & "-" & (x - 1)
      End If
      start = -1
    End If
  Next
  RowRuns = runs
End Function

Function Main()
  Dim r, y, s, total, list
  For y = 0 To 1
    list = RowRuns(y, 2)
    total = total + UBound(list) + 1
    s = s & "row" & y & ":"
    For Each r In list
      s = s & " " & r
    Next
    s = s & "|"
  Next
  list = RowRuns(0, 5)
  Main = s & total & "|" & UBound(list) & IsArray(list)
End Function
)";
    // In row 0 the single black pixel at 5 is dropped by minLen 2. With minLen 5 even 7-10 is too
    // short at 4 pixels, so UBound is -1 while IsArray is still True.
    EXPECT_EQ(Main(code), "row0: 1-2 7-10|row1: 0-11|3|-1True");
}

TEST_F(Programs, SelectCaseOnPageProperties) {
    // Select Case True takes the first condition that holds, so the larger limit must come first:
    // 3508 passes both. Rotate adds to the current angle, and the failing 45 leaves the page
    // unchanged, so its class repeats after [5]. On Error GoTo 0 precedes Classify so that an
    // error there is not swallowed.
    const std::string code = R"(
Function Classify(pg)
  Select Case pg.Rotation
    Case 0, 180: Classify = "portrait"
    Case 90, 270
      Classify = "landscape"
    Case Else: Classify = "odd"
  End Select
  Select Case True
    Case pg.Width > 3000: Classify = Classify & "/large"
    Case pg.Width > 1000: Classify = Classify & "/medium"
    Case Else: Classify = Classify & "/small"
  End Select
  Select Case LCase(Left(pg.Name, 4))
    Case "page": Classify = Classify & "/" & Mid(pg.Name, 5)
    Case "", "blan": Classify = Classify & "/blank"
  End Select
End Function

Function Main()
  Dim s, angle
  For Each angle In Array(0, 90, 180, 45)
    On Error Resume Next
    Proc.Rotate angle
    If Err.Number <> 0 Then s = s & "[" & Err.Number & "]" : Err.Clear
    On Error GoTo 0
    s = s & Classify(Proc) & " "
  Next
  Proc.Width = 500
  Proc.Name = "blank"
  Main = s & Classify(Proc)
End Function
)";
    // 0: 2480x3508; 90: swapped to 3508x2480; 180 (total 270) keeps the size; 45 fails.
    EXPECT_EQ(Main(code), "portrait/medium/1 landscape/large/1 landscape/large/1 [5]landscape/large/1 "
                          "landscape/small/blank");
}

TEST_F(Programs, ErrorHandlingWithResumeNext) {
    // SafeRatio has no handler, so its error surfaces in TryRatio, where the assignment is skipped
    // and -1 stays. The div0 note is written while r is still being computed, hence before "2,-1"
    // in the log. When CLng("abc") fails, n keeps the 0 it took from Err.Number, so IsEmpty(n) is
    // False.
    const std::string code = R"(
Dim gLog

Sub Note(msg)
  gLog = gLog & msg & ";"
End Sub

Function SafeRatio(a, b)
  SafeRatio = a / b
End Function

Function TryRatio(a, b)
  On Error Resume Next
  TryRatio = -1
  TryRatio = SafeRatio(a, b)
  If Err.Number = 11 Then Note "div0 " & Err.Description
  Err.Clear
End Function

Sub Main()
  Dim r, n
  On Error Resume Next
  r = TryRatio(6, 3) & "," & TryRatio(1, 0)
  Note r
  Proc.Flip
  Note Err.Number & " " & (Err.Source <> "")
  Err.Clear
  n = Err.Number
  Note "cleared " & n
  Err.Raise vbObjectError + 513, "Enhance", "No margin found"
  Note (Err.Number - vbObjectError) & " " & Err.Source & " " & Err.Description
  Err.Clear
  n = CLng("abc")
  Note Err.Number & " " & IsEmpty(n)
  Err.Clear
  Proc.Crop 10, 10
  Note "crop " & Err.Number & " " & Proc.Width
  On Error GoTo 0
  Note "after " & Err.Number
End Sub

Function Log()
  Log = gLog
End Function
)";
    sc.AddCode(code);
    // Main is a Sub without a result, so a second call fetches the log; gLog keeps its value
    // between the two.
    sc.Run("Main");
    EXPECT_EQ(automation::CStr(sc.Run("Log")),
              "div0 Division by zero;2,-1;438 True;cleared 0;513 Enhance No margin found;13 False;crop 0 2470;after 0;");
}

TEST_F(Programs, NestedWithBlocks) {
    // A leading dot belongs to the innermost open With. In the second block it means Proc.Source,
    // whose width is read as 3508 before Crop takes off 8; after that End With, .Height is Proc's
    // own 3508.
    const std::string code = R"(
Function Main()
  Dim w, h, s
  With Proc
    .Name = "outer"
    With .Source
      .Name = "inner"
      .Rotate 90
      w = .Width
      .Crop 8, 0
    End With
    h = .Height
    s = .Name & "/" & .Source.Name & " " & w & "x" & h & " " & .Source.Width
    With Image
      If .Width * .Height = 32 Then s = s & " img" & .Pixel(1, 0)
    End With
    .Width = .Width \ 2
  End With
  Main = s
End Function
)";
    EXPECT_EQ(Main(code), "outer/inner 3508x3508 3500 img37");
    // The last .Width in the script follows the closed Image block, so it must halve Proc again,
    // from 2480 to 1240.
    EXPECT_EQ(page->width, 1240);
    EXPECT_EQ(other->rotation, 90);
    EXPECT_EQ(other->height, 2480);
}

TEST_F(Programs, ArraysThroughFunctionsAndByRef) {
    // SortList receives its argument by reference, the default, and so sorts Main's list 0, 7, 4,
    // 1, 8, 5 in place; written as SortList(list), the call would pass a copy. Sum works on a
    // copy, so its arr(0) = 99 does not show in list(0), which is read after the call.
    const std::string code = R"(
Function MakeList(n)
  Dim a(), i
  ReDim a(n - 1)
  For i = 0 To n - 1: a(i) = (i * 7) Mod 10: Next
  MakeList = a
End Function

Sub SortList(arr)
  Dim i, j, t
  For i = 0 To UBound(arr) - 1
    For j = i + 1 To UBound(arr)
      If arr(j) < arr(i) Then t = arr(i): arr(i) = arr(j): arr(j) = t
    Next
  Next
End Sub

Function Sum(ByVal arr)
  Dim v
  Sum = 0
  For Each v In arr: Sum = Sum + v: Next
  arr(0) = 99
End Function

Function Main()
  Dim list, grid(2, 1), r, c, s
  list = MakeList(6)
  SortList list
  s = Join(list, ",") & " sum=" & Sum(list) & " first=" & list(0)
  For r = 0 To UBound(grid, 1)
    For c = 0 To UBound(grid, 2)
      grid(r, c) = r * 10 + c
    Next
  Next
  For Each c In grid
    s = s & " " & c
  Next
  ReDim Preserve list(7)
  s = s & " n=" & (UBound(list) + 1) & " last=" & IsEmpty(list(7)) & " " & list(5)
  Main = s
End Function
)";
    // For Each walks a 2-D array in memory order: the first subscript varies fastest.
    EXPECT_EQ(Main(code), "0,1,4,5,7,8 sum=25 first=0 0 10 20 1 11 21 n=8 last=True 8");
}

TEST_F(Programs, StringBuildingReport) {
    // Pad puts zeros in front and keeps the last width characters: 1 becomes "0001", then "001".
    // Split keeps the empty third part, which is why "003:-" appears.
    const std::string code = R"(
Function Pad(n, width)
  Pad = Right(String(width, "0") & n, width)
End Function

Function Main()
  Dim parts, i, line, words, w, caps
  parts = Split("crop;deskew;;despeckle", ";")
  For i = LBound(parts) To UBound(parts)
    If Len(parts(i)) > 0 Then
      line = line & Pad(i + 1, 3) & ":" & UCase(Left(parts(i), 1)) & Mid(parts(i), 2) & vbTab
    Else
      line = line & Pad(i + 1, 3) & ":-" & vbTab
    End If
  Next
  line = Replace(Trim(line), vbTab, " | ")
  words = Split("the quick brown fox")
  For Each w In words
    caps = caps & UCase(Left(w, 1))
  Next
  MsgBox "Report: " & caps, vbOKOnly, "Enhance"
  Main = line & "#" & caps & "#" & InStr(line, "Deskew") & "#" & Hex(Asc("A")) & "#" & _
         StrComp(caps, "TQBF") & "#" & Len(line)
End Function
)";
    // InStr counts from 1 and find from 0, hence the + 1 below: Deskew is at offset 15, and the
    // script reports 16.
    const std::string line = "001:Crop | 002:Deskew | 003:- | 004:Despeckle | ";
    // Trim leaves the trailing tab, which becomes a trailing separator.
    EXPECT_EQ(Main(code), line + "#TQBF#" + std::to_string(line.find("Deskew") + 1) + "#41#0#" +
                              std::to_string(line.size()));
    EXPECT_EQ(messages, "Report: TQBF;");
}

}  // namespace
}  // namespace sv::vbs::test

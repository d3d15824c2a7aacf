// A user's enhancement script from the script library, run by the page processor through a
// whole session: it reads each page's barcode itself, sorts the value with a RegExp kept in a
// small class and, by Select Case on the kind, hides a draft's separator from the readers.
#include "tests/engine/SessionFixture.h"

#include "engine/ReadingPhase.h"
#include "engine/clsProcBarcode.h"

#include <gtest/gtest.h>

namespace sv::test {
namespace {

const char* const kUserScript = R"(Option Explicit
Class ValueRule
  Private mRe
  Private Sub Class_Initialize()
    Set mRe = New RegExp
    mRe.Pattern = "^([A-Z]+)-(\d{4})$"
  End Sub
  Public Function Kind(value)
    Kind = "none"
    If mRe.Test(value) Then Kind = LCase(mRe.Execute(value)(0).SubMatches(0))
  End Function
End Class

Dim gRule
Set gRule = New ValueRule

Sub Enhance()
  Dim code, t
  Set Reader1D.Image = Proc.xImage
  Reader1D.AutoDetect1D = True
  Set code = Reader1D.FirstBarcode()
  If code Is Nothing Then Exit Sub
  Select Case gRule.Kind(code.Text)
    Case "inv", "ord"
    Case "tmp"
      ' A draft's separator: the readers see only a blank corner of the page.
      Set t = VxServer.CreateTools()
      Set t.Image = Proc.xImage
      t.Crop 0, 0, 16, 16
    Case Else
  End Select
End Sub
)";

TEST_F(SessionTest, AUserScriptWithRegExpAClassAndSelectCaseShapesTheDocuments) {
    DocumentProject(101, 3);  // separate at Code 128 separators
    dir.Write("Scripts/Raw/UserRule.vbs", kUserScript);
    LibraryScripts panel("UserRule.vbs", dir.File("Scripts"));
    run.gReadingPanels().scripts = &panel;
    MakeInput("a.tif", {"C:INV-0001", "", "C:TMP-0002", "", "C:ORD-0003", ""});

    const XmlDoc doc = RunSession();
    using Pages = std::map<std::string, std::vector<std::string>>;
    EXPECT_EQ(Documents(doc), (Pages{{"INV-0001.tif", {"a.tif#1", "a.tif#2", "a.tif#3", "a.tif#4"}},
                                    {"ORD-0003.tif", {"a.tif#5", "a.tif#6"}}}));
    EXPECT_TRUE(ExceptionTexts(doc).empty());
}

}  // namespace
}  // namespace sv::test

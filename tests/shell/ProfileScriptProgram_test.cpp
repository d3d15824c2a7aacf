// A process run (-p) whose project reads every page through a user's enhancement script from
// the script library's Raw folder: the script routes its pages with what a per-page script
// meets in the language (its own locale, a number against a field's text, Select Case on a
// failed conversion, For Each over nothing, byte and escape functions, Eval of no text, a value
// called as an array) and stops the run when the engine answers otherwise.
#include "platform/vexilon/codecs/PageLoader.h"
#include "processing/OutputFolders.h"
#include "foundation/UtilXmlAPI.h"
#include "tests/shell/ProgramHome.h"
#include "tests/support/BarcodePages.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TempDir.h"

#include <gmock/gmock.h>

#include <QProcess>

#include <filesystem>
#include <map>
#include <string>

namespace sv {
namespace {

using test::ReadText;
using test::TempDir;
using ZXing::BarcodeFormat;

// Each page's separator value is KIND-NUMBER-LENGTH, LENGTH the count of the number's digits.
// A draft's number is no number ("DOC-X-X"): its separator must not be read, so its pages
// stay with the document before it.
const char* const kRouteScript = R"(Option Explicit
SetLocale 1031

' A type mismatch ends the run, with this text in its error file.
Sub Fail(what)
  Err.Raise 13, "Route.vbs", what
End Sub

Sub Hide()
  Dim t
  Set t = VxServer.CreateTools()
  Set t.Image = Proc.xImage
  t.Crop 0, 0, 16, 16
End Sub

Sub Enhance()
  Dim code, f, number, blank, called, passes, x, keep
  Set Reader1D.Image = Proc.xImage
  Reader1D.AutoDetect1D = True
  Set code = Reader1D.FirstBarcode()
  If code Is Nothing Then Exit Sub
  f = Split(code.Text, "-")
  number = f(1)
  blank = Space(3)

  If CStr(1.5) <> "1,5" Or FormatNumber(1234567.89) <> "1.234.567,89" Then Fail "the script's locale is not used"
  If Month(DateValue("3.4.2026")) <> 4 Or CDbl("2,5") <> 2.5 Then Fail "text is not read in the script's locale"
  If Not IsNull(Eval(Null)) Or Not IsEmpty(Eval(Empty)) Then Fail "Eval of a value that is no text"
  If LenB(code.Text) <> 2 * Len(code.Text) Or AscB(MidB(f(0), 3, 1)) <> Asc("O") Then Fail "byte functions"
  If Unescape(Escape(code.Text & " " & ChrW(252))) <> code.Text & " " & ChrW(252) Then Fail "Escape and Unescape"
  If Not (Len(number) < blank) Then Fail "a number against a text"

  keep = False
  On Error Resume Next
  called = number()
  called = Err.Number
  Err.Clear
  For Each x In Empty
    passes = passes + 1
  Next
  Err.Clear
  Select Case CInt(number)
    Case Else
      keep = True
  End Select
  On Error GoTo 0
  If called <> 13 Then Fail "a value called as an array"
  If passes <> 1 Then Fail "For Each over Empty"

  ' The declared length against the number's (a number is never equal to a text that is none).
  If Len(number) <> f(2) Then keep = False
  If Not keep Then Hide
End Sub
)";

void Set(pugi::xml_node root, const std::string& path, const std::string& value) {
    EnsureElementPath(root, path, false).text().set(value.c_str());
}

// A separation job over `inputs` into `output`, every page read through the given script.
void WriteProject(const std::string& path, const std::string& inputs, const std::string& output,
                  const std::string& script = "Route.vbs") {
    XmlDoc project = NewXmlDocument("Sortivo", "ISO-8859-1");
    pugi::xml_node root = project->document_element().append_child("Root");
    Set(root, "Main/Profile", "105");  // document processing
    Set(root, "Doc/Profile", "101");   // separate at each separator page
    Set(root, "Doc/FileName", GetOutputFolderTemplate() + "|<BcValue>|<InpExt>");
    Set(root, "Barcode1/Type", "3");  // Code 128
    Set(root, "Input/Tiff", "1");
    Set(root, "Input/Source", "\"" + inputs + "\" ");
    Set(root, "Output/Root", output + "/");
    Set(root, "Scripts/Read", script);
    SaveXml(project, path);
}

// Pages of a batch: a separator with its Code 128 value, or a page of text when the value is empty.
void WriteBatch(const std::string& path, const std::vector<std::string>& values) {
    std::vector<vx::Raster> pages;
    unsigned seed = 1;
    for (const std::string& value : values) {
        vx::test::PageCanvas page(200);
        if (!value.empty()) page.Place(vx::test::ZxSymbol(BarcodeFormat::Code128, value), page.Width() / 2, 300, 3);
        page.AddTextClutter(seed++, 600, 1400);
        pages.push_back(page.Finish(1));
    }
    vx::test::TiffOptions g4;
    g4.compression = 4;
    vx::test::WriteTiff(path, pages, g4);
}

TEST(ProfileScriptProgram, APerPageScriptRoutesItsPagesAsTheLanguageAnswers) {
    TempDir dir;
    const test::ProgramHome home;
    // The program in a folder of its own, whose script library holds the user's script.
    const std::string program = dir.Folder("program") + "/sortivo";
    std::filesystem::copy_file(SV_PROGRAM, program);
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    dir.Write("program/Scripts/Raw/Route.vbs", kRouteScript);

    WriteBatch(dir.Folder("in") + "/batch.tif", {"DOC-0001-4", "", "DOC-X-X", "", "DOC-0003-4", ""});
    WriteProject(dir.File("route.svp"), dir.File("in"), dir.File("out"));

    const std::string errorFile = dir.File("errors.txt");
    QProcess process;
    process.setProcessEnvironment(home.Environment());
    process.start(QString::fromStdString(program),
                  {"-c" + QString::fromStdString(dir.File("route.svp")), "-p", "-e" + QString::fromStdString(errorFile)});
    ASSERT_TRUE(process.waitForFinished(120000));
    ASSERT_EQ(process.exitCode(), 0) << ReadText(errorFile) << process.readAllStandardError().toStdString();
    EXPECT_FALSE(std::filesystem::exists(errorFile)) << ReadText(errorFile);

    // The draft's separator was hidden from the readers: its pages joined the first document.
    EXPECT_EQ(vx::PageCount(dir.File("out/Output/DOC-0001-4.tif")), 4);
    EXPECT_EQ(vx::PageCount(dir.File("out/Output/DOC-0003-4.tif")), 2);
    EXPECT_FALSE(std::filesystem::exists(dir.File("out/Output/DOC-X-X.tif")));
}

// A script whose "Enhance" fails with an error that does not end the session reads nothing with
// it: a page no entry read a barcode on is an exception naming the script's error, and its file is
// not taken apart as if the page had none (the pages would go into the wrong documents): no
// document of it is written and it stays for the next run.
TEST(ProfileScriptProgram, APageWhoseScriptFailsIsAnExceptionAndItsFileStays) {
    const struct {
        const char* name;
        const char* text;
        std::vector<int> pages;  // the pages the script fails on
        const char* error;
    } cases[] = {
        {"Raise.vbs", "Sub Enhance()\r\n  Err.Raise 5\r\nEnd Sub\r\n", {1, 2, 3, 4, 5},
         "Raise.vbs: Script error 5 at line:col=2:2  Dscr: Invalid procedure call or argument"},
        {"Divide.vbs",
         "Sub Enhance()\r\n  Set Reader1D.Image = Proc.xImage\r\n  Reader1D.AutoDetect1D = True\r\n"
         "  If Reader1D.FirstBarcode() Is Nothing Then x = 1 / 0\r\nEnd Sub\r\n",
         {1, 3, 5}, "Divide.vbs: Script error 11 at line:col=4:45  Dscr: Division by zero"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const test::ProgramHome home;
        const std::string program = dir.Folder("program") + "/sortivo";
        std::filesystem::copy_file(SV_PROGRAM, program);
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
        dir.Write(std::string("program/Scripts/Raw/") + c.name, c.text);

        const std::string batch = dir.Folder("in") + "/batch.tif";
        WriteBatch(batch, {"", "DOC-1", "", "DOC-2", ""});
        const std::string content = ReadText(batch);
        WriteProject(dir.File("fail.svp"), dir.File("in"), dir.File("out"), c.name);
        const std::string errorFile = dir.File("errors.txt");
        QProcess process;
        process.setProcessEnvironment(home.Environment());
        process.start(QString::fromStdString(program), {"-c" + QString::fromStdString(dir.File("fail.svp")), "-p",
                                                        "-e" + QString::fromStdString(errorFile)});
        ASSERT_TRUE(process.waitForFinished(120000));

        EXPECT_EQ(process.exitCode(), 1) << process.readAllStandardError().toStdString();
        std::string expected;
        for (const int page : c.pages) expected += batch + " page " + std::to_string(page) + ": " + c.error + "\r\n";
        EXPECT_EQ(ReadText(errorFile), expected);
        std::error_code none;  // no output root: nothing was written
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.File("out"), none))
            EXPECT_NE(entry.path().extension(), ".tif") << entry.path();
        EXPECT_EQ(ReadText(batch), content);
    }
}

}  // namespace
}  // namespace sv

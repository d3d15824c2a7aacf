/*
 * Tests the editor model for folder, file and extension templates without any real window. The
 * fixture puts two text boxes in a container, writes the needed settings into an XML document and
 * opens the model on one box through a request. Tests then change template parts or the model's
 * sample boxes and read back the result line, the error line and the text written to the box. A
 * template is written as "folder|file|extension", and a folder template as the folder alone. Init
 * followed by Activate starts each editing round, and one model may go through several rounds
 * within a test.
 */
#include "editors/FileNameEditorModel.h"

#include "foundation/UtilFileSystem.h"
#include "foundation/UtilXmlAPI.h"
#include "foundation/clsXmlSettings.h"
#include "panels/ControlBinder.h"
#include "processing/MacroCatalogue.h"
#include "engine/RunContext.h"

#include "tests/support/MessageBoxCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sv {
namespace {

// The title appears in the editor's caption and isVal[1] in IsVal. There is no default[...] item
// here, unlike in the tag of folderBox, and the Default test depends on that.
constexpr const char* kDocumentTag = "Node[Doc\\FileName]title[Document file name]isVal[1]";
// Tests depend on what the lists offer: <BcValue2> is in none of them, so its sample box stays
// disabled, and the folder list has no barcode macro.
constexpr const char* kFileList = "<$CL><$DF><SessionID><InpBaseName><InpPage><$SEP><BcValue1>";
constexpr const char* kFolderList = "<$CL><$DD><OutputRoot><$SD><SessionID><InpFolder>";
constexpr const char* kExtList = "<$CL><InpExt><TIFF><PDF>";

class FileNameEditorModelTest : public ::testing::Test {
protected:
    FileNameEditorModelTest() {
        settings.doc = NewXmlDocument("Sortivo");
        // Set writes below this element, so it has to exist before the first call.
        settings.doc->document_element().append_child("Root");
        Set("Output\\Root", temp.path() + "/out");
        Set("Main\\Profile", "105");
        Set("Doc\\Profile", "101");
        Set("Barcode1\\Type", "3");
    }

    void Set(const std::string& path, const std::string& value) {
        std::string slashed = path;
        // Settings are named with backslashes, while the element path wants slashes: "Output\Root"
        // becomes "Output/Root" below Root.
        for (char& c : slashed) c = c == '\\' ? '/' : c;
        EnsureElementPath(settings.doc->document_element().child("Root"), slashed, false).text().set(value.c_str());
    }

    // The Output panel's request for its document name box.
    TemplateEditRequest DocumentRequest(std::int32_t fileMode) {
        TemplateEditRequest request;
        request.box = &box;
        request.fileMode = fileMode;
        request.folderList = kFolderList;
        request.fileList = kFileList;
        request.extList = kExtList;
        request.defaultExt = "<InpExt>";
        return request;
    }

    // Opens the editor on the document name box with the template.
    void OpenDocumentName(const std::string& nameTemplate, std::int32_t fileMode = 101) {
        // The request carries only a pointer to the box, so the template has to be in the box
        // before the model opens on it.
        box.SetText(nameTemplate);
        model.Init(DocumentRequest(fileMode));
        model.Activate();
    }

    void OpenFolder(const std::string& folder) {
        folderBox.SetText(folder);
        TemplateEditRequest request;
        request.box = &folderBox;
        // The file and extension lists stay empty, which makes this a request for a folder alone.
        request.folderList = kFolderList;
        model.Init(request);
        model.Activate();
    }

    // Setting a sample box's text re-evaluates the open template at once, and values set before
    // opening are kept by Init.
    ControlField& Sample(const char* name) { return model.SampleControls().Control(name); }

    // The order matters: run refers to settings and model to both, so they must be built in this
    // sequence. Being first, temp is destroyed last.
    test::TempDir temp;
    clsXmlSettings settings;
    RunContext run{settings};
    FileNameEditorModel model{run, settings};
    ControlContainer panel{"oucOutput"};
    ControlField& box = panel.AddTextBox("txtFileOut_", kDocumentTag);
    ControlField& folderBox =
        panel.AddTextBox("txtDirExc_", "Node[Output\\ExceptionFolder]title[Exceptions folder]default[<OutputRoot>/Exceptions/]");
};

// One template, given as its three parts, with the two lines the editor should show for it.
struct ValidationCase {
    const char* name;
    std::string folder, file, ext;
    std::string error;      // the error line
    std::string result;     // the result box; "*" + text: it begins with the text
};

// In the first case <OutputRoot> becomes the temp folder's "/out" and <BcValue1> the sample value
// 1234567890, giving "/out/Docs/1234567890.pdf" below the temp folder. Several failing cases still
// expect a result path: an error does not blank the result, except where the folder is empty or a
// macro is unknown. The "tif" case shows that a missing dot is added.
TEST_F(FileNameEditorModelTest, ChecksTemplatesAndShowsTheFirstProblem) {
    const std::string out = temp.path() + "/out/";
    const std::vector<ValidationCase> cases = {
        {"valid", "<OutputRoot>/Docs/", "<BcValue1>", ".pdf", kValidText, out + "Docs/1234567890.pdf"},
        {"empty folder", "", "<BcValue1>", ".pdf", "Folder is not specified", ""},
        {"unknown macro", "/x/<NoSuch>", "<BcValue1>", ".pdf", "Unknown macros: <NoSuch>", ""},
        {"relative folder", "docs", "<BcValue1>", ".pdf", "Expanded folder name should start with '/'", "docs/1234567890.pdf"},
        {"extension without dot", "/srv/out", "<BcValue1>", "tif", kValidText, "/srv/out/1234567890.tif"},
        {"no extension", "/srv/out", "<BcValue1>", "", "Extension is not specified", "/srv/out/1234567890"},
        {"no file name", "/srv/out", "", ".pdf", "File is not specified", "/srv/out/.pdf"},
        {"colon in path", "/srv/a:b", "<BcValue1>", ".pdf",
         "Character : is not allowed in file name after 2nd position.", "/srv/a:b/1234567890.pdf"},
        {"reserved name", "/srv/con", "<BcValue1>", ".pdf", "Name should not start with device name",
         "/srv/con/1234567890.pdf"},
        {"first message wins", temp.path(), "out", "", "Extension is not specified", ""},
        {"backslashes read as slashes", "\\srv\\out", "<BcValue1>", ".pdf", kValidText, "/srv/out/1234567890.pdf"},
    };
    // All cases share one model, so a message left over from the case before would also fail here.
    for (const ValidationCase& c : cases) {
        SCOPED_TRACE(c.name);
        OpenDocumentName(c.folder + "|" + c.file + "|" + c.ext);
        EXPECT_EQ(model.ErrorText(), c.error);
        if (!c.result.empty()) {
            EXPECT_EQ(model.ResultText(), c.result);
        }
        // An empty expected result means the result line must be empty too, except for "first
        // message wins", whose result is not checked. That template lacks both an extension and a
        // barcode value, and the extension is the one reported.
        if (c.result.empty() && c.error != kValidText && c.name != std::string("first message wins")) {
            EXPECT_EQ(model.ResultText(), "");
        }
        EXPECT_EQ(model.Valid(), c.error == kValidText);
    }
}

TEST_F(FileNameEditorModelTest, ResultPathsAreHeldTo256CharactersAndNamesTo255Bytes) {
    // "/srv/" + name + ".pdf": 9 characters around the name.
    const std::string name247(247, 'n');
    // 5 + 247 + 4 gives exactly 256 characters, the longest path accepted. File mode 0 is used
    // because mode 101 would ask for a barcode value, which these names do not have.
    OpenDocumentName("/srv|" + name247 + "|.pdf", 0);
    EXPECT_EQ(model.ResultText().size(), 256u);
    EXPECT_EQ(model.ErrorText(), kValidText);

    // One more letter makes 257.
    OpenDocumentName("/srv|" + name247 + "n|.pdf", 0);
    EXPECT_EQ(model.ErrorText(), "Result path length is more than 256 characters");
    EXPECT_FALSE(model.Valid());

    // 256 characters of two-byte letters: within the length, but the name is 500 bytes.
    std::string wide;
    for (int i = 0; i < 250; ++i) wide += "\xC3\xA9";
    // The missing extension is reported ahead of the name's length in bytes.
    OpenDocumentName("/a|" + wide + "|", 0);
    EXPECT_EQ(model.ErrorText(), "Extension is not specified");
    // The path has 3 + 250 + 2 = 255 characters, but the name takes 500 + 2 = 502 bytes, so only
    // the byte limit is broken.
    OpenDocumentName("/a|" + wide + "|.t", 0);
    EXPECT_EQ(model.ErrorText(), "Name is longer than 255 bytes: " + wide + ".t");
}

TEST_F(FileNameEditorModelTest, AMacroExpandingToNothingIsListedAsASourceDataError) {
    // Emptied before the editor opens, so the first evaluation already meets the empty value.
    Sample("txtBcValue_").SetText("");
    OpenDocumentName("/srv/out|<BcValue1>|.pdf");
    // With a source data error the result line lists the macro, its description and the part it
    // stands in, in place of a path.
    EXPECT_EQ(model.ResultText(), "Macro <BcValue1>[Primary Barcode value] in File : Expands to empty string.");
    EXPECT_EQ(model.ErrorText(), kSourceDataErrors);
    EXPECT_FALSE(model.Valid());
}

TEST_F(FileNameEditorModelTest, AMissingUniqueNumberIsReportedAndNumbersTheFolder9999) {
    OpenDocumentName("/srv/out|<BcValue1>|.pdf");
    // Changed while the editor is open: the checks below pass only if the sample box triggers a
    // new evaluation without another Init.
    Sample("txtGroupIdx_").SetText("");
    EXPECT_EQ(model.ResultText(), kGroupIndexMessage);
    EXPECT_EQ(model.ErrorText(), kSourceDataErrors);
    EXPECT_EQ(model.Context().gFileIndex, kNoSampleGroupIndex);
    // A usable number clears the error again, so the earlier failure leaves nothing behind.
    Sample("txtGroupIdx_").SetText("7");
    EXPECT_EQ(model.Context().gFileIndex, 7);
    EXPECT_TRUE(model.Valid());
}

TEST_F(FileNameEditorModelTest, TheFileModeRulesApplyToDocumentNames) {
    OpenDocumentName("/srv/out|<InpBaseName>|.pdf");
    EXPECT_TRUE(model.IsVal());
    EXPECT_EQ(model.ErrorText(), "Barcode value is required in Folder or File name");
    OpenDocumentName("/srv/out|<InpBaseName>|.pdf", 102);
    EXPECT_EQ(model.ErrorText(), "Barcode value is required in Folder or File name");
    // A barcode value in the file name is enough in mode 101, as other tests show; mode 102 wants
    // it in the folder.
    OpenDocumentName("/srv/out|<BcValue1>|.pdf", 102);
    EXPECT_EQ(model.ErrorText(), "Multilevel filing requires barcode value in Folder");
}

TEST_F(FileNameEditorModelTest, FolderTemplatesTakeTheFolderAlone) {
    OpenFolder("<OutputRoot>/Exceptions");
    EXPECT_EQ(model.Caption(), "Folder Name Editor - Exceptions folder");
    EXPECT_FALSE(model.Part(TemplatePartId::File).shown);
    // The result ends in a slash although the template does not; the text that Ok writes back
    // further down gets none.
    EXPECT_EQ(model.ResultText(), temp.path() + "/out/Exceptions/");
    EXPECT_EQ(model.ErrorText(), kValidText);

    // The same rule as for document names, but the message says "folder name" here.
    model.SetPartText(TemplatePartId::Folder, "/srv/a:b");
    EXPECT_EQ(model.ErrorText(), "Character : is not allowed in folder name after 2nd position.");
    model.SetPartText(TemplatePartId::Folder, "<OutputRoot>/Held");
    ASSERT_TRUE(model.Ok());
    EXPECT_EQ(folderBox.Text(), "<OutputRoot>/Held");  // no "|": a folder template
    EXPECT_FALSE(Sample("txtInputFile_").Enabled());  // no input file macro offered
    EXPECT_FALSE(Sample("txtBcValue_").Enabled());
    EXPECT_FALSE(Sample("txtGroupIdx_").Enabled());
}

// A report's folder may end in the report's name: the request names the report, and the next
// request (another box) no longer does.
TEST_F(FileNameEditorModelTest, AReportFolderTemplateExpandsTheReportsName) {
    folderBox.SetText("<OutputRoot>/<ReportName>");
    TemplateEditRequest request;
    request.box = &folderBox;
    request.folderList = "<$CL><$DD><OutputRoot><ProjFolder><$SD><$SEP><ReportName><SessionID>";
    request.reportName = "Night logs";
    // The name travels only in the request, so <ReportName> can expand only if Init passes it on.
    model.Init(request);
    model.Activate();
    EXPECT_EQ(model.ErrorText(), kValidText);
    EXPECT_EQ(model.ResultText(), temp.path() + "/out/Night logs/");
    EXPECT_TRUE(model.Ok());

    // The box still holds the same template, so the missing report name alone makes the second
    // round fail.
    request.reportName.clear();
    model.Init(request);
    model.Activate();
    EXPECT_FALSE(model.Valid());
    EXPECT_NE(model.ResultText().find("Expands to empty string."), std::string::npos) << model.ResultText();
}

TEST_F(FileNameEditorModelTest, OkWritesTheTrimmedPartsAndIsRefusedWhileInvalid) {
    OpenDocumentName("/srv/out|<BcValue1>|<DfltExt>");
    EXPECT_EQ(model.Caption(), "File Name Editor - Document file name");
    // The outer blanks must disappear when the part is written to the box, and the macro itself
    // must stay unexpanded.
    model.SetPartText(TemplatePartId::File, "  <BcValue1>-x ");
    ASSERT_TRUE(model.Valid());
    EXPECT_TRUE(model.Ok());
    EXPECT_EQ(box.Text(), "/srv/out|<BcValue1>-x|<DfltExt>");

    // An empty folder makes the template invalid, so Ok must return false and leave the box with
    // the text of the last successful Ok. Cancel must not alter it either.
    model.SetPartText(TemplatePartId::Folder, "");
    EXPECT_FALSE(model.Ok());
    EXPECT_EQ(box.Text(), "/srv/out|<BcValue1>-x|<DfltExt>");
    model.Cancel();
    EXPECT_EQ(box.Text(), "/srv/out|<BcValue1>-x|<DfltExt>");
}

TEST_F(FileNameEditorModelTest, DefaultPutsBackTheDefaultTemplateAndTheDefaultExtension) {
    box.SetText("/x|y|.z");
    TemplateEditRequest request = DocumentRequest(101);
    // Differs from the box in all three parts, so the comparison after Default shows that each was
    // replaced.
    request.defaultTemplate = "<OutputRoot>/Output/|<BcValue1>|<InpExt>";
    model.Init(request);
    model.Activate();
    EXPECT_TRUE(model.DefaultEnabled());
    EXPECT_EQ(model.DefaultFolderTemplate(), "<OutputRoot>/Output/");
    model.Default();
    EXPECT_EQ(model.GetTemplateText(), "<OutputRoot>/Output/|<BcValue1>|<InpExt>");

    request.defaultExt = ".pdf";  // a plain extension: the box gets the macro that stands for it
    model.Init(request);
    model.Activate();
    model.Default();
    // The default template still ends in <InpExt>, so this value comes from the plain default
    // extension of the request.
    EXPECT_EQ(model.Part(TemplatePartId::Extension).text, "<DfltExt>");

    request.defaultTemplate.clear();  // the box's own default item is used; it has none
    model.Init(request);
    model.Activate();
    EXPECT_FALSE(model.DefaultEnabled());
}

TEST_F(FileNameEditorModelTest, SampleBoxesAreEnabledByTheOfferedMacrosAndNormalised) {
    OpenDocumentName("/srv/out|<BcValue1>|.pdf");
    EXPECT_TRUE(Sample("txtInputImage_").Enabled());
    EXPECT_TRUE(Sample("txtInputFile_").Enabled());  // <InpBaseName> is offered
    EXPECT_TRUE(Sample("txtBcValue_").Enabled());
    EXPECT_FALSE(Sample("txtBcValue2_").Enabled());
    EXPECT_TRUE(Sample("txtGroupIdx_").Enabled());

    // Numbers are held to 1 to 9999, and text that is no number becomes 1, but an empty box stays
    // empty. Halves round to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    const std::pair<std::string, std::string> numbers[] = {
        {"0", "1"}, {"12000", "9999"}, {"abc", "1"}, {"", ""}, {"2.5", "2"}, {"3.5", "4"}, {" 17 ", "17"}};
    for (const auto& [typed, shown] : numbers) {
        Sample("txtInputImage_").SetText(typed);
        EXPECT_EQ(Sample("txtInputImage_").Text(), shown) << typed;
        Sample("txtGroupIdx_").SetText(typed);
        EXPECT_EQ(Sample("txtGroupIdx_").Text(), shown) << typed;
    }
    Sample("txtInputFile_").SetText("  /scans/a.tif ");
    EXPECT_EQ(Sample("txtInputFile_").Text(), "/scans/a.tif");
}

TEST_F(FileNameEditorModelTest, TheSampleDocumentStandsForOnePageWithTwoBarcodes) {
    // Three nested folders are needed to tell the session folder from the file's own: the session
    // is expected at "root", two levels above "leaf".
    temp.Folder("root/sub/leaf");
    Sample("txtInputFile_").SetText(temp.File("root/sub/leaf/scan.tif"));
    Sample("txtInputImage_").SetText("2");
    Sample("txtBcValue2_").SetText(" X ");
    Set("Doc\\FileName", "/srv/out|<BcValue1>|.pdf");
    OpenDocumentName("/srv/out|<BcValue1>|.pdf");

    const MacroCursor& context = model.Nodes();
    EXPECT_EQ(GetAttribute(context.gNodeSession.child("folder"), "path"), temp.File("root"));
    // The sample page is 2, yet the file is expected to count 3 images, so the two values cannot
    // be mistaken for each other.
    EXPECT_EQ(GetAttribute(context.gNodeFile, "images"), "3");
    EXPECT_EQ(GetAttribute(context.gNodeImage, "path"), temp.File("root/sub/leaf/scan.tif") + "?image=2");
    EXPECT_EQ(GetAttribute(context.gNodeResults, "count"), "4");
    std::vector<std::string> names;
    // Names are gathered in document order and compared as a list, so a moved attribute fails just
    // like a missing one.
    for (pugi::xml_attribute a : context.gNodeBarcode1.attributes()) names.push_back(a.name());
    EXPECT_EQ(names, (std::vector<std::string>{"index", "l", "t", "r", "b", "type", "length", "rotation", "modPix",
                                               "format", "id"}));
    EXPECT_EQ(GetNodeText(context.gNodeBarcode2), "X");  // trimmed, and kept as it is
    EXPECT_EQ(GetAttribute(context.gNodeBarcode2, "id"), "secondary");
    EXPECT_EQ(GetAttribute(context.gNodeDocument, "path"), "/srv/out/1234567890.pdf");
    EXPECT_FALSE(GetAttribute(context.gNodeSession, "sessionId").empty());
    EXPECT_TRUE(run.gSessionId().empty());  // the run keeps its own session id
}

TEST_F(FileNameEditorModelTest, TheMacroListHoldsEachOfferedOrUsedMacroOnce) {
    // Leaves one macro without a value, so that the row for an empty value can be checked below.
    Sample("txtBcValue_").SetText("");
    // Uses <SessionID>, which two lists also offer, and <BcValue1:u>, which none does: the first
    // must appear once and the second as an entry of its own.
    OpenDocumentName("/srv/<SessionID>|<BcValue1:u>-<InpPage>|.pdf");
    const MacroSampleList list = model.ShowMacrosList();
    // The entries follow the folder, file and extension lists in turn, with the used <BcValue1:u>
    // after the offered file macros. Markers that begin with "$" are left out.
    EXPECT_EQ(list.Items(), (std::vector<std::string>{"OutputRoot", "SessionID", "InpFolder", "InpBaseName", "InpPage",
                                                      "BcValue1", "BcValue1:u", "InpExt", "TIFF", "PDF"}));
    const std::vector<MacroSampleRow> rows = list.Rows(model.Macros());
    // Asserted, because the lines below index into the rows and must not run past the end.
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows[4].macro, "<InpPage>");
    EXPECT_EQ(rows[4].description, "Input page number");
    // Values carry one leading blank, so page 1 reads " 1" and an empty value is a single blank.
    EXPECT_EQ(rows[4].value, " 1");
    EXPECT_EQ(rows[5].value, " ");  // an empty value
    // The sample file was not changed in this test, so the input folder comes from the default
    // sample file, with a separator at its end.
    EXPECT_EQ(rows[2].value, " " + AddBackslash(GetParentFolderName(DefaultSampleFileSetting())));
}

}  // namespace
}  // namespace sv

// The field names editor: the BcNames document steps, Add, Rename (with the template rewrite),
// Delete and the name prompt's rules.
#include "panels/eucBcNameCombo.h"

#include "panels/BcNamesDocument.h"
#include "panels/ControlBinder.h"
#include "panels/PanelControls.h"
#include "panels/OptionPanelCatalogue.h"
#include "panels/clsOptionForms.h"
#include "processing/BarcodeNameMacros.h"
#include "processing/MacroCatalogue.h"
#include "processing/clsMacros.h"
#include "reports/BarcodeValueReport.h"
#include "reports/SessionReport.h"
#include "reports/SvReports.h"
#include "tests/support/FakePanels.h"
#include "tests/support/MessageBoxCapture.h"

#include <gtest/gtest.h>

#include <deque>

namespace sv {
namespace {

// The editor with a scripted name prompt and a settings reader over a project document.
struct Fixture {
    ProjectContext project;
    clsXmlSettings settings;
    PanelServices services;
    std::deque<std::optional<std::string>> answers;  // what the prompt answers, in turn (then: cancel)
    std::vector<std::string> presets;                // what it was preset with
    // Counts up from here, so the first field added gets the id 12345678.
    std::int32_t nextId = 12345678;
    std::unique_ptr<eucBcNameCombo> names;
    test::MessageBoxCapture boxes;

    Fixture() {
        settings.doc = project.configDoc;
        EnsureElementPath(project.configDoc->document_element(), kProjectRootPath, false);
        services.project = &project;
        services.settings = &settings;
        // The prompt and the id source capture this, so the fixture must stay where it was made.
        services.askName = [this](const std::string& kind, const std::string& preset) -> std::optional<std::string> {
            EXPECT_EQ(kind, "Field");
            presets.push_back(preset);
            // The editor asks again after a refused answer. An empty queue has to mean cancel, or
            // the asking would not end.
            if (answers.empty()) return std::nullopt;
            auto answer = answers.front();
            answers.pop_front();
            return answer;
        };
        services.newNameId = [this] { return nextId++; };
        // Built once the prompt and the ids are in place. Tests that set services.forms later
        // count on the editor working with this same services object.
        names = std::make_unique<eucBcNameCombo>(services);
        // Makes this the editor of the primary's names, whose macros read <BcValue1-...>.
        names->nBcIndex = 1;
    }
    // Goes behind the answers still waiting; an empty optional stands for a cancelled prompt.
    void Add(std::optional<std::string> name) {
        answers.push_back(std::move(name));
        names->Add();
    }
    // Parses the text of the store box anew at each call, so the tests see what is really stored
    // and not what the editor shows.
    XmlDoc Doc() const { return ReadBcNames(names->StoreBox().Text()); }
    std::vector<std::string> Stored() const { return NameEntryNames(Doc()); }
    std::string Value(const std::string& name, const std::string& element) const {
        return GetXmlValue(FindNameEntry(Doc(), name), element);
    }
    void Select(const std::string& name) {
        const auto& items = names->NameList().Items();
        for (std::size_t i = 0; i < items.size(); ++i) {
            // Takes the first item of that name. If there is none, FAIL ends this helper and marks
            // the test as failed, but the test itself goes on.
            if (items[i].text == name) return names->NameList().SetListIndex(static_cast<std::int32_t>(i));
        }
        FAIL() << "no field " << name;
    }
};

TEST(BcNamesDocumentTest, ReadWriteKeepsTheEntriesSortedByLowerCaseNameAndStable) {
    // Blank text gives an empty BcNames document, whereas text that does not parse gives none, as
    // the last two checks show.
    XmlDoc doc = ReadBcNames("  ");
    ASSERT_TRUE(doc);
    EXPECT_STREQ(doc->document_element().name(), "BcNames");
    const XmlDoc entry = NewXmlDocument("NameTemplate");
    entry->document_element().append_child("NameEntry");
    // Alpha and ALPHA are equal in lower case and keep the order in which they were stored; alpha2
    // and beta follow. Names that differ in case alone remain separate entries at this level.
    for (const char* name : {"beta", "Alpha", "alpha2", "ALPHA"}) StoreNameEntry(doc, name, entry);
    const std::string text = WriteBcNames(doc);
    // The text is kept in a text box, and it has no line breaks.
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(NameEntryNames(ReadBcNames(text)), (std::vector<std::string>{"Alpha", "ALPHA", "alpha2", "beta"}));
    EXPECT_FALSE(ReadBcNames("<BcNames><NameEntry"));
    EXPECT_FALSE(ReadBcNames("/etc/passwd"));  // never taken for a file
}

TEST(BcNamesDocumentTest, NamesAreFoundByValueWithQuotesAndBrackets) {
    XmlDoc doc = ReadBcNames("");
    XmlDoc entry = NewXmlDocument("NameTemplate");
    WriteNodeText(entry->document_element(), "NameEntry\\SubStart", "3");
    // Each name holds a character that would end a quoted value or a condition if it were pasted
    // into an XPath expression unchanged.
    for (const char* name : {"O'Brien", "a\"b", "x]y[@z"}) {
        StoreNameEntry(doc, name, entry);
        ASSERT_TRUE(FindNameEntry(doc, name)) << name;
        EXPECT_EQ(GetXmlValue(FindNameEntry(doc, name), "SubStart"), "3");
    }
    // The search for an entry heeds letter case.
    EXPECT_FALSE(FindNameEntry(doc, "o'brien"));
    DeleteNameEntries(doc, "O'Brien");
    EXPECT_EQ(NameEntryNames(doc).size(), 2u);
    EXPECT_EQ(CheckFieldName("a<b"), "Name can not contain any of the characters < > :");
    EXPECT_EQ(CheckFieldName("  "), "Name can not be empty");
    // An empty result means that the name can be used; otherwise the result is the message to
    // show.
    EXPECT_EQ(CheckFieldName("Acct No"), "");
}

TEST(eucBcNameComboTest, AddProposesTheFirstFreeNumberAndStoresANewFieldFromTheDesignValues) {
    Fixture f;
    EXPECT_FALSE(f.names->RenameButton().Enabled());
    f.Add("BarcodeField_2");
    // The preset is only a proposal: BarcodeField_1 was offered and BarcodeField_2 typed.
    EXPECT_EQ(f.presets.back(), "BarcodeField_1");
    f.presets.clear();
    f.Add(std::nullopt);  // cancelled: nothing changes
    // With BarcodeField_2 stored, the next proposal is BarcodeField_3. The prompt was cancelled,
    // so the document still has its one field.
    EXPECT_EQ(f.presets.back(), "BarcodeField_3");
    EXPECT_EQ(f.Stored(), std::vector<std::string>{"BarcodeField_2"});
    EXPECT_EQ(f.names->CurrentName(), "BarcodeField_2");
    EXPECT_EQ(f.Value("BarcodeField_2", "NameID"), "12345678");
    EXPECT_EQ(f.Value("BarcodeField_2", "Type"), "101");
    // The words for the type are stored beside its code as an attribute of the same element.
    EXPECT_EQ(f.Value("BarcodeField_2", "Type/@dscr"), "All barcode data");
    EXPECT_EQ(f.Value("BarcodeField_2", "SubStart"), "1");
    EXPECT_EQ(f.Value("BarcodeField_2", "Delimeter"), "|");
    EXPECT_EQ(f.Value("BarcodeField_2", "UniqueLength"), "4");
    EXPECT_TRUE(f.names->FieldEditorVisible());
    EXPECT_TRUE(f.names->RenameButton().Enabled());
    EXPECT_TRUE(f.boxes.Texts().empty());
}

TEST(eucBcNameComboTest, EveryEditOfTheFieldIsStoredAtOnceAndSelectionShowsEachField) {
    Fixture f;
    for (const char* name : {"beta", "Alpha", "alpha2"}) f.Add(name);
    EXPECT_EQ(f.names->Names(), (std::vector<std::string>{"Alpha", "alpha2", "beta"}));
    f.Select("beta");
    // No save step follows the edits. Choosing Alpha and coming back to beta shows that they were
    // stored under the field selected at the time and did not spill over to the other.
    f.names->FieldEditor().Control("txtDelimeter_").SetText(";");
    f.names->FieldEditor().Control("txtDelimSection_").SetText("3");
    f.Select("Alpha");
    EXPECT_EQ(f.names->FieldEditor().Control("txtDelimeter_").Text(), "|");
    f.Select("beta");
    EXPECT_EQ(f.names->FieldEditor().Control("txtDelimSection_").Text(), "3");
    EXPECT_EQ(f.Value("beta", "Delimeter"), ";");
    EXPECT_EQ(f.Value("beta", "DelimSect"), "3");
    EXPECT_EQ(f.Value("Alpha", "DelimSect"), "1");
    EXPECT_EQ(f.names->SelectedBox().Text(), "");
    // While a project loads, the field editor does not write.
    f.project.loadingConfig = true;
    f.names->FieldEditor().Control("txtDelimSection_").SetText("9");
    // The 9 stands in the control only; the stored text still has the 3.
    EXPECT_EQ(f.Value("beta", "DelimSect"), "3");
}

TEST(eucBcNameComboTest, ThePromptRefusesEmptyAndMacroBreakingNamesAndAsksBeforeReplacing) {
    Fixture f;
    f.Add("Acct");
    // Marks the existing field, so that a replacement, which starts at 1 again, can be told from
    // the field left alone.
    f.names->FieldEditor().Control("txtStart_").SetText("5");
    f.boxes.AnswerWith(MsgAnswer::No);
    // A single Add call uses up all four answers. The first three break a rule of names; the
    // fourth is a valid name but taken, so it brings a question in place of a refusal.
    f.answers = {" ", "a:b", "<x>", "Acct"};
    f.names->Add();  // the last answer is refused (No) and the prompt then cancelled
    EXPECT_EQ(f.boxes.Texts(), (std::vector<std::string>{"Name can not be empty", "Name can not contain any of the characters < > :",
                                                         "Name can not contain any of the characters < > :",
                                                         "Name Entry 'Acct' is already defined.\r\nDo you want to replace it?"}));
    EXPECT_EQ(f.Value("Acct", "SubStart"), "5");
    f.boxes.Clear();
    f.boxes.AnswerWith(MsgAnswer::Yes);
    // The blanks around the name are dropped, so this is Acct again and the question comes up.
    f.Add("  Acct ");  // replaced: the field starts again from the design values
    EXPECT_EQ(f.Stored(), std::vector<std::string>{"Acct"});
    EXPECT_EQ(f.Value("Acct", "SubStart"), "1");
    // Another letter case is the same macro: asked, and Yes replaces the field.
    f.boxes.Clear();
    f.Add("ACCT");
    EXPECT_EQ(f.boxes.Texts(), std::vector<std::string>{"Name Entry 'ACCT' is already defined.\r\nDo you want to replace it?"});
    // The replaced entry takes the spelling just typed, and there is still one field.
    EXPECT_EQ(f.Stored(), std::vector<std::string>{"ACCT"});
}

TEST(eucBcNameComboTest, RenameRewritesExactMacrosOfItsBarcodeInTheOutputTemplate) {
    Fixture f;
    OptionForms forms(f.project);
    test::AddTestPanelFactories(forms);
    OptionPanel& output = forms.CreateOptionPanel("oucOutput");
    ControlField& box = output.AddTextBox(kOutputTemplateBox, "Node[Doc\\FileName]");
    f.services.forms = &forms;
    // The five macros differ on purpose. Renaming Acct changes the two that match exactly and
    // leaves the one in small letters, the one with the format s2 and the one of the second
    // barcode.
    box.SetText("<BcValue1-Acct>|<BcValue1-Acct>_<BcValue1-acct>_<BcValue1-Acct:s2>_<BcValue2-Acct>|.tif");
    f.Add("Acct");
    f.Add("Other");
    f.Select("Acct");
    f.answers = {"Account"};
    f.names->Rename();
    EXPECT_EQ(f.Stored(), (std::vector<std::string>{"Account", "Other"}));
    EXPECT_EQ(box.Text(), "<BcValue1-Account>|<BcValue1-Account>_<BcValue1-acct>_<BcValue1-Acct:s2>_<BcValue2-Acct>|.tif");
    EXPECT_EQ(f.names->CurrentName(), "Account");

    // A second rename starts from the template as the first one left it (the settings are rebuilt
    // only when a panel opens, so they still hold the template before the first rename).
    f.answers = {"Account No"};
    f.names->Rename();
    EXPECT_EQ(box.Text(), "<BcValue1-Account No>|<BcValue1-Account No>_<BcValue1-acct>_<BcValue1-Acct:s2>_<BcValue2-Acct>|.tif");

    // The secondary's names rewrite only its own macros.
    f.names->nBcIndex = 2;
    f.answers = {"Acct"};
    // Renames Account No to Acct, now as a name of the second barcode. The template has no
    // <BcValue2-Account No>, so nothing in it changes.
    f.names->Rename();
    EXPECT_EQ(box.Text(), "<BcValue1-Account No>|<BcValue1-Account No>_<BcValue1-acct>_<BcValue1-Acct:s2>_<BcValue2-Acct>|.tif");
}

// A rename reaches the report definitions the Reports panel holds, with the letter-case rule of the
// document name; a session over the project rebuilt from the panels then knows every field macro
// its report file name holds.
TEST(eucBcNameComboTest, RenameRewritesTheReportTemplatesAndASessionReportCanNameItsFile) {
    Fixture f;
    OptionForms forms(f.project);
    test::AddTestPanelFactories(forms);
    OptionPanel& reportsPanel = forms.CreateOptionPanel("oucReports");
    f.services.forms = &forms;
    SvReports reports;
    ASSERT_TRUE(reports.NewReport("$RSES", "Daily"));
    ASSERT_TRUE(reports.NewReport("$RBCV", "Values"));
    reports.SetSelectedNames({"Daily"});
    auto daily = reports.CreateRunner("Daily");
    // The runner is a separate object: the file name set on it reaches the report definitions only
    // through StoreRunner.
    dynamic_cast<SessionReport&>(*daily).fileName = "/reports|list_<BcValue1-Acct>|.csv";
    reports.StoreRunner("Daily", *daily);
    auto values = reports.CreateRunner("Values");
    // The second macro differs in letter case alone and must come through the rename unchanged.
    dynamic_cast<BarcodeValueReport&>(*values).fileName = "<BcValue1-Acct>_<bcvalue1-acct>.dat";
    reports.StoreRunner("Values", *values);
    // The rename works on the panel's boxes, so the definitions have to be put there before it.
    reportsPanel.FindControl(kReportsDefinitionsBox)->SetText(reports.reportsText);
    reportsPanel.FindControl("txtSelected_")->SetText(reports.selectedText);
    f.Add("Acct");
    f.Select("Acct");

    f.answers = {"Account"};
    f.names->Rename();
    // The panel holds the changed definitions while this object still has the older text, so they
    // are copied back before the runners are made.
    reports.reportsText = reportsPanel.FindControl(kReportsDefinitionsBox)->Text();
    EXPECT_EQ(dynamic_cast<SessionReport&>(*reports.CreateRunner("Daily")).fileName,
              "/reports|list_<BcValue1-Account>|.csv");
    EXPECT_EQ(dynamic_cast<BarcodeValueReport&>(*reports.CreateRunner("Values")).fileName,
              "<BcValue1-Account>_<bcvalue1-acct>.dat");

    // The session: the project rebuilt from the panels, its field macros and its report.
    XmlDoc project = NewProjectDocument();
    SaveSettingsToDoc(reportsPanel, project, kProjectRootPath);
    // The names are saved under Barcode1, which is where the macros of the first barcode are
    // looked up.
    SaveSettingsToDoc(*f.names, project, std::string(kProjectRootPath) + "/Barcode1");
    clsXmlSettings settings;
    settings.doc = project;
    MacroContext context;
    clsMacros table(context, settings);
    BuildMacroTable(table);
    // Comes after BuildMacroTable, which sets up the table, and adds the macros of the saved
    // fields. Without it <BcValue1-Account> would be unknown when the reports are checked.
    RefreshBarcodeNameMacros(table);
    const SvReports session = SvReports::FromSettings(ProjectSettings::Load(settings).reports);
    // An empty text means that no problem was found.
    EXPECT_EQ(session.ValidateReports(table), "");
    const std::string fileName = dynamic_cast<SessionReport&>(*session.CreateRunner("Daily")).fileName;
    EXPECT_EQ(table.ExpandFile(fileName), "/reports/list_.csv");  // no page read: the field is empty
}

TEST(eucBcNameComboTest, RenameOntoAnotherFieldsNameAsksAndReplacesThatFieldOnYes) {
    Fixture f;
    f.Add("Acct");
    f.Add("Other");
    f.Select("Acct");
    // The 4 marks the values of this field, so it can be followed through the renames.
    f.names->FieldEditor().Control("txtStart_").SetText("4");
    f.boxes.AnswerWith(MsgAnswer::No);
    // Both spellings of other clash with Other, as letter case does not count here. Each is
    // declined with No and the prompt comes back, until Acct No is free.
    f.answers = {"other", "OTHER", "Acct No"};
    f.names->Rename();
    EXPECT_EQ(f.boxes.Texts(), (std::vector<std::string>{"Name Entry 'other' is already defined.\r\nDo you want to replace it?",
                                                         "Name Entry 'OTHER' is already defined.\r\nDo you want to replace it?"}));
    EXPECT_EQ(f.Stored(), (std::vector<std::string>{"Acct No", "Other"}));
    EXPECT_EQ(f.Value("Acct No", "SubStart"), "4");
    // A change of its own letter case is no clash; a cancelled or unchanged rename does nothing.
    f.boxes.Clear();
    f.answers = {"ACCT NO"};
    f.names->Rename();
    EXPECT_EQ(f.Stored(), (std::vector<std::string>{"ACCT NO", "Other"}));
    const std::string before = f.names->StoreBox().Text();
    f.answers = {"ACCT NO"};
    f.names->Rename();
    // The rename before this one was answered with the name the field has already; for this one no
    // answer is left, so it is cancelled. Neither changes the stored text.
    f.names->Rename();
    EXPECT_EQ(f.names->StoreBox().Text(), before);
    EXPECT_TRUE(f.boxes.Texts().empty());
    // Yes: the renamed field takes the place of the other one, with its own values.
    f.boxes.AnswerWith(MsgAnswer::Yes);
    f.answers = {"OTHER"};
    f.names->Rename();
    EXPECT_EQ(f.Stored(), std::vector<std::string>{"OTHER"});
    // The 4 came along from the renamed field, while the values of the former Other are gone.
    EXPECT_EQ(f.Value("OTHER", "SubStart"), "4");
    EXPECT_EQ(f.names->CurrentName(), "OTHER");
}

TEST(eucBcNameComboTest, DeleteAsksFirstWhenATemplateStillNamesTheFieldAndLeavesTheTemplates) {
    Fixture f;
    // No forms are set in this test, so the templates are those of the project's settings.
    const pugi::xml_node root = SelectSingleNode(f.project.configDoc->document_element(), "Root").node();
    // The macro of Acct is in small letters. Delete still counts it as a use, although Rename
    // would not rewrite it. Plain appears for the second barcode only.
    const std::string name = "<OutputRoot>|<bcvalue1-acct>_<BcValue2-Plain>|.tif";
    WriteNodeText(root, "Doc\\FileName", name);
    // The report definitions are an XML document stored as the text of one setting. The question
    // names Parts list alone, since the file name of Log has no macro.
    WriteNodeText(root, "Reports\\Reports1",
                  "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><SvReports>"
                  "<Report name=\"Parts list\" type=\"1\"><File>x_&lt;BcValue1-Acct&gt;.csv</File></Report>"
                  "<Report name=\"Log\" type=\"2\"><File>log.txt</File></Report></SvReports>");
    f.Add("Acct");
    f.Add("Plain");
    f.Select("Acct");
    f.boxes.AnswerWith(MsgAnswer::No);
    f.names->Delete();
    EXPECT_EQ(f.boxes.Texts(),
              std::vector<std::string>{"The field 'Acct' is still used in the document name and the report 'Parts list'.\r\n"
                                       "Those templates are left as they are. Do you want to delete the field?"});
    EXPECT_EQ(f.Stored(), (std::vector<std::string>{"Acct", "Plain"}));
    f.boxes.AnswerWith(MsgAnswer::Yes);
    f.names->Delete();
    EXPECT_EQ(f.Stored(), std::vector<std::string>{"Plain"});
    // Deleting after Yes takes the field away but leaves the template with its macro.
    EXPECT_EQ(f.settings.GetString("Doc\\FileName", ""), name);
    // The primary's Plain is named nowhere (only the secondary's is): no question.
    f.boxes.Clear();
    f.Select("Plain");
    f.names->Delete();
    EXPECT_TRUE(f.boxes.Texts().empty());
    EXPECT_TRUE(f.Stored().empty());
}

TEST(eucBcNameComboTest, DeleteRemovesEveryEntryOfTheNameAndTheLastDeleteHidesTheEditor) {
    Fixture f;
    // Add replaces an entry whose name is taken, so two entries of one name have to be set as text
    // and read in by AfterLoad.
    f.names->StoreBox().SetText(
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><BcNames><NameEntry name=\"a\"><SubStart>1</SubStart></NameEntry>"
        "<NameEntry name=\"a\"><SubStart>2</SubStart></NameEntry><NameEntry name=\"b\"/></BcNames>");
    f.names->AfterLoad();
    EXPECT_EQ(f.names->Names(), (std::vector<std::string>{"a", "a", "b"}));
    EXPECT_EQ(f.names->FieldEditor().Control("txtStart_").Text(), "1");  // the first of the name
    // AfterLoad selected the first entry without a call to Select. One Delete removes both entries
    // named a, and b is selected next, as the following Delete shows.
    f.names->Delete();
    EXPECT_EQ(f.Stored(), std::vector<std::string>{"b"});
    f.names->Delete();
    EXPECT_TRUE(f.Stored().empty());
    EXPECT_FALSE(f.names->FieldEditorVisible());
    EXPECT_FALSE(f.names->DeleteButton().Enabled());
    EXPECT_FALSE(f.names->NameList().Visible());
    f.names->Delete();  // nothing selected: nothing happens
    EXPECT_TRUE(f.Stored().empty());
}

TEST(eucBcNameComboTest, AStoredTextThatDoesNotParseGivesNoFieldsUntilAFieldIsAdded) {
    Fixture f;
    f.names->StoreBox().SetText("<BcNames><NameEntry name=");
    f.names->AfterLoad();
    EXPECT_TRUE(f.names->Names().empty());
    EXPECT_FALSE(f.names->RenameButton().Enabled());
    // The text that could not be read gives way to a new document with this one field.
    f.Add("First");
    EXPECT_EQ(f.Stored(), std::vector<std::string>{"First"});
}

TEST(eucBcNameComboTest, TheFieldsTravelWithTheProjectAsAnEmbeddedDocument) {
    Fixture f;
    f.Add("Acct");
    f.names->FieldEditor().Control("txtStart_").SetText("3");
    XmlDoc doc = NewProjectDocument();
    SaveSettingsToDoc(*f.names, doc, "Root/Barcode1");
    // The fields are elements of the project document itself, reachable by a path, and not escaped
    // text inside one setting.
    EXPECT_TRUE(SelectSingleNode(doc->document_element(), "Root/Barcode1/Names/Reports1/BcNames/NameEntry[@name='Acct']").node());
    // A second editor over its own project, so what it shows can only come from the saved
    // document.
    Fixture g;
    // Writing the document out as text and parsing it again takes the fields through the form they
    // have in a file.
    LoadSettingsFromDoc(*g.names, OpenXml(XmlText(doc), true), "Root/Barcode1");
    // Loading fills the controls; the list of names is built from them here.
    g.names->AfterLoad();
    EXPECT_EQ(g.names->Names(), std::vector<std::string>{"Acct"});
    EXPECT_EQ(g.names->FieldEditor().Control("txtStart_").Text(), "3");
}

}  // namespace
}  // namespace sv

/*
 * Checks how a project travels between its file, the XML document the settings reader uses and the
 * values of the panels' controls. A Program puts fake panels and windows around one ProjectConfig;
 * the typical test edits and saves in one Program, loads in another and compares the flat lists
 * that Values gives. The recent-projects list is shared through the settings under gRegAppName, so
 * the fixture empties it before each test, while the project files lie in a temporary folder.
 * GetModified is read after UpdateModified, which compares the controls with the state last saved
 * or loaded.
 */
#include "shell/ProjectConfig.h"

#include "sessioncore/DataFolders.h"
#include "foundation/UtilRegSettings.h"
#include "panels/ControlBinder.h"
#include "shell/ProjectFiles.h"
#include "tests/support/FakePanels.h"
#include "tests/support/MessageBoxCapture.h"
#include "tests/support/PermissionBits.h"
#include "tests/support/TempDir.h"
#include "tests/support/XdgFolders.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

namespace sv {
namespace {

using test::FakePanel;
using test::ReadText;
using test::TempDir;
using ::testing::ElementsAre;

// A program's project side: the four test panels, the main window's and the name editor's bound
// controls, the settings reader and the recent-projects list, around one ProjectConfig.
struct Program {
    explicit Program(const std::string& workingConfig) : config(forms, settings, recent, lastError, workingConfig) {
        // The factories come before the panels that are asked of them by class name, such as
        // oucInput. The tests later look the same panels up by key, such as oInput.
        test::AddTestPanelFactories(forms);
        for (const char* cls : {"oucInput", "oucProfile", "oucOutput", "oucReports"}) forms.CreateOptionPanel(cls);
        mainWindow.AddComboBox("cmbMode", "Node[Main\\Profile]", {"[105]Document Processing", "[104]Barcode Reporting"});
        mainWindow.AddTextBox("txtLastResultFile_", "Node[Main\\LastConfig]");
        nameEditor.AddTextBox("txtSample_", "Node[Sample\\Text]", "sample");
        // config points at members of this same object, so a Program must stay where it was built:
        // a copy's config would still work on the first one's windows.
        config.mainWindow = &mainWindow;
        config.nameEditor = &nameEditor;
    }

    FakePanel& Panel(const std::string& key) { return test::PanelOf(forms, key); }
    ControlField& Field(const std::string& key, const std::string& name, std::int32_t index = -1) {
        return Panel(key).Control(name, index);
    }

    // Every control's value, "container/control=value", editors' controls included.
    std::vector<std::string> Values() const {
        // The order is fixed (main window, panels as the forms list them, name editor), so the
        // lists of two Programs can be compared entry by entry.
        std::vector<std::string> values;
        AddValues(mainWindow, values);
        for (const auto& entry : forms.Entries()) AddValues(*entry->uc, values);
        AddValues(nameEditor, values);
        return values;
    }
    static void AddValues(const ControlContainer& container, std::vector<std::string>& values) {
        for (const ControlField* field : container.GetControls()) {
            // An embedded editor's own controls are listed in place of the field that holds it,
            // which the next line then skips. The index is part of the text, so optSplit with
            // index 2 appears as optSplit2 and stays apart from its siblings.
            if (field->Editor() != nullptr) AddValues(*field->Editor(), values);
            if (field->Kind() == ControlKind::Other || field->Kind() == ControlKind::EmbeddedEditor) continue;
            values.push_back(container.ClassName() + "/" + field->Name() + std::to_string(field->Index()) + "=" +
                             field->ValueText());
        }
    }

    // A value of every kind changed, in every container.
    void EditEverything() {
        mainWindow.FindControl("cmbMode")->SetListIndex(1);
        // Blanks inside quotes and an accented letter in UTF-8: the value changes if the quoting
        // or the encoding suffers on its way through the file.
        Field("oInput", "txtSource_").SetText("\"/scans/in box\" \"/scans/caf\xC3\xA9\"");
        Field("oInput", "chkPDF").SetCheckState(kUnchecked);
        Field("oInput", "chkSubdirs").SetCheckState(kGrayed);
        Field("oInput", "cmbInputSort").SetListIndex(1);
        // The prefix has to be stored and read as plain text; the round trip test expects this
        // value back letter for letter.
        Field("oInput", "txtOtherExt_").SetText("@@@looks coded");
        Field("oProfile", "cmbMode").SetListIndex(3);
        Field("oProfile", "optSplit", 2).SetOptionValue(true);
        Field("oOutput", "txtDefaultFolder_").SetText("/out/<SessionID>");
        Field("oOutput", "cmbFileMode").SetListIndex(1);
        Field("oOutput", "chkDeleteBlank").SetCheckState(kChecked);
        // XML inside a text value has to be carried as text. Taken as markup, it would add nodes
        // to the project document.
        Field("oReports", "txtReports_").SetText(
            "<?xml version=\"1.0\"?><SvReports><Report name=\"Caf\xC3\xA9\" type=\"$RSES\"/></SvReports>");
        Field("oReports", "txtSelected_").SetText("\"a\" \"b\"");
        ControlContainer& editor = *Panel("oReports").FindControl("eucBarcode1")->Editor();
        editor.FindControl("chkChecksum")->SetCheckState(kUnchecked);
        editor.FindControl("cmbType")->SetListIndex(2);
        // The tab and the two blanks at the end are lost by anything that trims or folds white
        // space, so this value shows whether the file keeps them.
        nameEditor.FindControl("txtSample_")->SetText("tab\tand blanks  ");
    }

    // Members are built in the order they are declared: forms takes context, and config takes
    // forms, settings, recent and lastError. config therefore has to stay last, where it is also
    // the first to be destroyed.
    ProjectContext context;
    OptionForms forms{context};
    ControlContainer mainWindow{"frmSV"};
    ControlContainer nameEditor{"frmFileNameEditor"};
    clsXmlSettings settings;
    MruList recent;
    std::string lastError;
    ProjectConfig config;
};

class ProjectConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        MruList().Save(gRegAppName());  // every test starts with an empty recent-projects list
    }

    // The recent-projects list as the settings hold it.
    static std::vector<std::string> StoredRecentProjects() {
        // Read through a new MruList, so the result is what was saved and not what a Program still
        // holds in memory. Entries count from 1 with the newest first, and the first empty one
        // ends the list.
        MruList stored;
        stored.Load(gRegAppName());
        std::vector<std::string> entries;
        for (std::int32_t i = 1; !stored.Entry(i).empty(); ++i) entries.push_back(stored.Entry(i));
        return entries;
    }
    // The program's list holds these paths, the last one on top, and the settings hold the same.
    static void StoreRecentProjects(MruList& list, const std::vector<std::string>& newestLast) {
        list.Clear();
        // Each Add goes on top, so after {good, path} the list reads path, good.
        for (const std::string& path : newestLast) list.Add(path, 0);
        list.Save(gRegAppName());
    }

    std::string Working() const { return dir.File("data/$Config.svp"); }

    TempDir dir;
    // Captured boxes keep a question from waiting for a user, and let a test prove that none was
    // shown.
    test::MessageBoxCapture boxes;
};

TEST_F(ProjectConfigTest, ASavedProjectOpensWithEveryValueItWasSavedWith) {
    Program first(Working());
    first.EditEverything();
    const std::string path = dir.File("jobs/invoices.svp");
    first.config.SaveProject(path);
    EXPECT_EQ(first.config.GetConfigFileName(), path);
    first.config.UpdateModified();
    EXPECT_FALSE(first.config.GetModified());
    EXPECT_TRUE(std::filesystem::exists(Working())) << "Save Project also writes the working configuration";

    // A working configuration of its own, so the values can reach second only through the project
    // file.
    Program second(dir.File("other/$Config.svp"));
    // Guards the comparison after the load, which would prove nothing if both Programs started
    // equal.
    EXPECT_NE(second.Values(), first.Values());
    // The keep-folders question is allowed here but does not come up, because second's source box
    // is still empty; the last check of the test finds no message box.
    ASSERT_TRUE(second.config.LoadConfigFromFile(path, true));
    EXPECT_EQ(second.Values(), first.Values());
    EXPECT_EQ(second.lastError, "");
    // The settings reader reads the loaded project at once, before anything rebuilds it.
    EXPECT_EQ(second.settings.doc, second.context.configDoc);
    EXPECT_EQ(second.settings.GetString("Output\\Root"), "/out/<SessionID>");
    second.config.UpdateModified();
    EXPECT_FALSE(second.config.GetModified());
    EXPECT_EQ(second.config.GetConfigFileName(), path);

    // The engine reads what the panels hold once the document is rebuilt from them.
    second.config.SaveConfigLocal();
    EXPECT_EQ(second.settings.GetString("Input\\Source"), "\"/scans/in box\" \"/scans/caf\xC3\xA9\"");
    EXPECT_EQ(second.settings.GetString("Input\\IncludeMask"), "@@@looks coded");
    // List index 2 of cmbType is stored as 102: the document holds the entry's number, not its
    // position.
    EXPECT_EQ(second.settings.GetInteger("Barcode1\\Type"), 102);
    EXPECT_EQ(second.settings.doc, second.context.configDoc);
    EXPECT_TRUE(boxes.Texts().empty());
}

// A window made after its project was loaded (-uy -c, -uc -c, an interactive start) shows the
// project's sample data, not the editor's defaults, also when the document was rebuilt before the
// window came: the project stays unmodified, and Save writes the sample data it was loaded with.
TEST_F(ProjectConfigTest, ANameEditorMadeAfterTheLoadShowsTheProjectsSampleData) {
    Program first(Working());
    first.EditEverything();
    const std::string path = dir.File("jobs/invoices.svp");
    first.config.SaveProject(path);

    Program second(dir.File("other/$Config.svp"));
    ControlContainer* editor = second.config.nameEditor;
    second.config.nameEditor = nullptr;  // no window yet
    ASSERT_TRUE(second.config.LoadConfigFromFile(path, false));
    // This rebuild finds no editor to read, so it has to carry the loaded sample text over. If it
    // dropped the text, the attach below would have nothing but the default to show.
    second.config.SaveConfigLocal();  // the start-up rebuilds the document for the engine
    second.config.AttachNameEditor(editor);
    EXPECT_EQ(editor->FindControl("txtSample_")->Text(), "tab\tand blanks  ");
    EXPECT_EQ(second.Values(), first.Values());
    second.config.UpdateModified();
    EXPECT_FALSE(second.config.GetModified());
    const std::string copy = dir.File("jobs/copy.svp");
    second.config.SaveProject(copy);
    // The copy is read by a third Program, because second's controls would look right even if the
    // file had lost the sample text.
    Program third(dir.File("third/$Config.svp"));
    ASSERT_TRUE(third.config.LoadConfigFromFile(copy, false));
    EXPECT_EQ(third.Values(), first.Values());

    // Nothing loaded: the editor keeps what it shows.
    Program fresh(dir.File("fresh/$Config.svp"));
    ControlContainer* freshEditor = fresh.config.nameEditor;
    fresh.config.AttachNameEditor(freshEditor);
    EXPECT_EQ(freshEditor->FindControl("txtSample_")->Text(), "sample");
}

TEST_F(ProjectConfigTest, BuildingTheDocumentTwiceGivesTheSameText) {
    Program program(Working());
    program.EditEverything();
    // A build must replace nodes and not add to them, or the second text would come out longer
    // than the first.
    EXPECT_EQ(XmlText(program.config.SaveConfigToDoc()), XmlText(program.config.SaveConfigToDoc()));
    program.config.SaveProject(dir.File("a.svp"));
    program.config.SaveProject(dir.File("b.svp"));
    // Equal bytes also show that the files carry nothing of their own paths.
    EXPECT_EQ(ReadText(dir.File("a.svp")), ReadText(dir.File("b.svp")));
}

TEST_F(ProjectConfigTest, AnOlderProjectGetsTheRecordedDefaultsOfSettingsItLacks) {
    Program writer(Working());
    writer.EditEverything();
    XmlDoc old = writer.config.SaveConfigToDoc();
    // The second argument is an XPath union, so one call removes both nodes. The source setting
    // stays in the file and is checked at the end.
    RemoveNodes(SelectSingleNode(*old, "/Sortivo/Root/Input").node(), "Pdf|IncludeMask");
    RemoveNodes(SelectSingleNode(*old, "/Sortivo/Root").node(), "Barcode1");
    const std::string path = dir.File("old.svp");
    ASSERT_TRUE(SaveProjectFile(old, path));

    Program reader(Working());
    // Edited before the load so that leftovers cannot pass for defaults: chkPDF has to go from
    // unchecked to checked, and cmbType from 102 back to 101.
    reader.EditEverything();
    reader.Field("oInput", "txtSource_").SetText("\"/elsewhere\"");
    ASSERT_TRUE(reader.config.LoadConfigFromFile(path, false));
    EXPECT_EQ(reader.Field("oInput", "chkPDF").CheckState(), kChecked);
    EXPECT_EQ(reader.Field("oInput", "txtOtherExt_").Text(), "");
    const ControlContainer& editor = *reader.Panel("oReports").FindControl("eucBarcode1")->Editor();
    EXPECT_EQ(editor.FindControl("cmbType")->ValueText(), "101");
    EXPECT_EQ(reader.Field("oInput", "txtSource_").Text(), "\"/scans/in box\" \"/scans/caf\xC3\xA9\"");
    // This setting is still in the file, so it keeps the project's value; falling back to a
    // default is for absent ones.
    EXPECT_EQ(reader.Field("oOutput", "chkDeleteBlank").CheckState(), kChecked);
}

TEST_F(ProjectConfigTest, DefaultConfigurationResetsThePanelShownOrEveryPanel) {
    Program program(Working());
    program.EditEverything();
    const auto edited = program.Values();
    program.config.DefaultConfiguration(false);
    EXPECT_EQ(program.Values(), edited) << "no panel is shown";

    // With false the reset covers just the panel made current here. With none shown, the call
    // above had nothing to reset and left the values alone.
    program.forms.SetForm("oOutput");
    program.config.DefaultConfiguration(false);
    for (const char* name : {"txtDefaultFolder_", "cmbFileMode", "chkDeleteBlank"}) {
        const ControlField& field = program.Field("oOutput", name);
        EXPECT_EQ(field.ValueText(), field.DefaultText()) << name;
    }
    EXPECT_EQ(program.Field("oInput", "chkPDF").CheckState(), kUnchecked) << "other panels keep their values";
    // A pugixml node does not own its document. root is read again after the full reset below, so
    // that check relies on configDoc being changed in place and not exchanged.
    const pugi::xml_node root = program.context.configDoc->document_element();
    EXPECT_EQ(GetXmlValue(root, "Root/Output/Root"), "<MyDocuments>\\Sortivo\\<SessionID>");
    EXPECT_EQ(GetXmlValue(root, "Root/Doc/FileMode"), "101");

    program.config.DefaultConfiguration(true);
    for (const auto& entry : program.forms.Entries()) {
        std::vector<std::string> values;
        Program::AddValues(*entry->uc, values);
        // This loop visits the panel's own controls; those inside an embedded editor are not
        // compared here.
        for (const ControlField* field : entry->uc->GetControls()) {
            if (field->Kind() != ControlKind::Other && field->Kind() != ControlKind::EmbeddedEditor) {
                EXPECT_EQ(field->ValueText(), field->DefaultText()) << entry->Key << "/" << field->Name();
            }
        }
    }
    EXPECT_EQ(GetXmlValue(root, "Root/Input/Pdf"), "1");
    EXPECT_EQ(program.mainWindow.FindControl("cmbMode")->ListIndex(), 1) << "the main window keeps its settings";
    EXPECT_EQ(program.nameEditor.FindControl("txtSample_")->Text(), "tab\tand blanks  ");
}

TEST_F(ProjectConfigTest, AFileThatHoldsNoProjectChangesNothing) {
    Program program(Working());
    const std::string good = dir.File("good.svp");
    program.config.SaveProject(good);
    const std::string working = ReadText(Working());
    program.EditEverything();
    const auto values = program.Values();
    // A second handle on the current document, kept to show after each failure that it was not
    // exchanged for another.
    const XmlDoc configDoc = program.context.configDoc;

    const std::string scrambled = ReadText(good);
    const struct {
        const char* name;
        std::string content;
        const char* reason;
    } cases[] = {
        {"truncated.svp", scrambled.substr(0, scrambled.size() - 40), kInvalidProjectFile},
        {"noise.svp", "\x93\xA1 no project here", kInvalidProjectFile},
        {"broken.svp", "<?xml version='1.0'?><Sortivo><Root>", kInvalidProjectFile},
        {"noroot.svp", "<?xml version='1.0'?><Sortivo><Input/></Sortivo>", kInvalidProjectFile},
        {"results.svr.xml", "<?xml version='1.0'?><SortivoResults><session/></SortivoResults>", kInvalidProjectFile},
        {"missing.svp", "", kMissingProjectFile},
    };
    for (const auto& c : cases) {
        // This compares pointers, which works because the table entry is the constant itself. The
        // missing file is just named, while the other cases are written to disk first.
        const std::string path = c.reason == kMissingProjectFile ? dir.File(c.name) : dir.Write(c.name, c.content);
        // The failing path goes on top of the stored list, so the check below shows that the load
        // took it off and left the good project.
        StoreRecentProjects(program.recent, {good, path});
        EXPECT_FALSE(program.config.LoadConfigFromFile(path, false)) << c.name;
        EXPECT_EQ(program.lastError, c.reason + path);
        EXPECT_EQ(program.Values(), values) << c.name;
        EXPECT_EQ(program.context.configDoc, configDoc);
        EXPECT_EQ(program.config.GetConfigFileName(), good);
        EXPECT_EQ(ReadText(Working()), working) << "the working configuration is left as it was";
        EXPECT_THAT(StoredRecentProjects(), ElementsAre(good)) << c.name;
    }
    EXPECT_TRUE(boxes.Texts().empty());
}

// A project the user may not read is said with the system's reason, not taken for an invalid one,
// and stays in the recent projects.
TEST_F(ProjectConfigTest, AProjectThatCannotBeReadIsSaidWithTheReasonAndStaysInTheRecentProjects) {
    Program program(Working());
    const std::string good = dir.File("good.svp");
    const std::string shut = dir.File("shut.svp");
    // Saved in this order so that the list reads good, shut, and good is the current project when
    // the load of shut fails. The mode is taken away afterwards, since the save itself needs to
    // write.
    program.config.SaveProject(shut);
    program.config.SaveProject(good);
    const auto values = program.Values();
    ::chmod(shut.c_str(), 0);
    // It has to live until the load is over. Where the bits still do not stop a reader, the load
    // would succeed and the test would prove nothing, so it is skipped.
    const test::PermissionBitsHold hold;  // the bits hold for the superuser too
    if (!test::PermissionDeniedToReaders(shut)) GTEST_SKIP() << "permissions cannot be made to hold here";
    EXPECT_FALSE(program.config.LoadConfigFromFile(shut, false));
    EXPECT_EQ(program.lastError, kUnreadableProjectFile + shut + ": Permission denied");
    EXPECT_EQ(program.Values(), values);
    EXPECT_EQ(program.config.GetConfigFileName(), good);
    EXPECT_THAT(StoredRecentProjects(), ElementsAre(good, shut));
}

// What is no regular file in a project's place (a FIFO nobody writes to, a device) is said at
// once; nothing waits on it, nothing is read from it, and it does not join the recent projects.
TEST_F(ProjectConfigTest, WhatIsNoRegularFileIsSaidAndNotRead) {
    Program program(Working());
    const std::string good = dir.File("good.svp");
    program.config.SaveProject(good);
    const auto values = program.Values();
    const std::string fifo = dir.File("fifo.svp");
    // Opening a FIFO to read normally blocks until somebody opens it to write, and /dev/zero has
    // no end. The kind of file therefore has to be checked before the read, or the test would hang
    // instead of failing.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    for (const std::string& path : {fifo, std::string("/dev/zero")}) {
        EXPECT_FALSE(program.config.LoadConfigFromFile(path, false)) << path;
        EXPECT_EQ(program.lastError, kUnreadableProjectFile + path + ": not a regular file");
        EXPECT_EQ(program.Values(), values) << path;
        EXPECT_EQ(program.config.GetConfigFileName(), good);
        EXPECT_THAT(StoredRecentProjects(), ElementsAre(good)) << path;
    }
}

TEST_F(ProjectConfigTest, OpeningAndSavingPutTheProjectAtTheTopOfTheRecentProjects) {
    Program program(Working());
    int menuRefreshes = 0;
    program.config.hooks.recentProjectsChanged = [&] { ++menuRefreshes; };
    const std::string a = dir.File("a.svp");
    const std::string b = dir.File("b.svp");
    program.config.SaveProject(a);
    program.config.SaveProject(b);
    EXPECT_THAT(StoredRecentProjects(), ElementsAre(b, a));
    ASSERT_TRUE(program.config.LoadConfigFromFile(a, false));
    EXPECT_THAT(StoredRecentProjects(), ElementsAre(a, b));
    // Two saves and one load make at least three calls; more are allowed.
    EXPECT_GE(menuRefreshes, 3);

    // Results documents and service projects stay off the list.
    XmlDoc results = NewXmlDocument("SortivoResults");
    // The results document carries the whole project file in session/project, and the load takes
    // the project from there, while the current file name becomes the session's own. The
    // upper-case XML ending must be accepted too.
    SetBinBase64Value(EnsureElementPath(results->document_element(), "session/project", false), ReadText(b));
    const std::string session = dir.File("2024-05-01_10-00-00.svr.XML");
    ASSERT_TRUE(SaveXml(results, session));
    ASSERT_TRUE(program.config.LoadConfigFromFile(session, false));
    EXPECT_EQ(program.config.GetConfigFileName(), session);
    program.config.SaveProject(GetServiceFolder() + "service.svp");
    EXPECT_THAT(StoredRecentProjects(), ElementsAre(a, b));
}

// A window that stays open while a command-line run adds its project (a scanning station's window
// beside the service's runs) keeps that project on the list when it writes the working
// configuration (a session's start, its close) or saves a project.
TEST_F(ProjectConfigTest, AWindowOpenWhileAnotherRunAddsItsProjectKeepsThatProjectOnTheList) {
    const std::string a = dir.File("a.svp");
    const std::string b = dir.File("b.svp");
    const std::string c = dir.File("c.svp");
    Program window(Working());
    window.config.SaveProject(a);
    ASSERT_TRUE(window.config.LoadConfig(""));
    // Copied on disk, so window learns nothing of b and its own list still holds just a.
    std::filesystem::copy_file(a, b);
    Program commandLine(Working());
    commandLine.config.cmdLineMode = true;
    ASSERT_TRUE(commandLine.config.LoadConfigFromFile(b, false));
    ASSERT_THAT(StoredRecentProjects(), ElementsAre(b, a));

    // Saving window's list as it stands in memory would drop b, so the save has to take in what
    // the settings hold by now.
    window.config.SaveConfig(false);
    EXPECT_THAT(StoredRecentProjects(), ElementsAre(b, a));
    window.config.SaveProject(c);
    EXPECT_THAT(StoredRecentProjects(), ElementsAre(c, b, a));
}

TEST_F(ProjectConfigTest, TheWorkingConfigurationIsWrittenOnlyWhenItMay) {
    // The file is written when force is set, or when a configuration is loaded and this is no
    // command-line run. Force wins over both flags, as in the fourth case; without it a
    // command-line run writes nothing even with a configuration loaded, as in the third.
    const struct {
        bool force;
        bool cmdLineMode;
        bool configLoaded;
        bool written;
    } cases[] = {
        {false, false, true, true},  {false, false, false, false}, {false, true, true, false},
        {true, true, false, true},   {true, false, false, true},
    };
    for (const auto& c : cases) {
        // Each case starts without the file, or one written by an earlier case would count as its
        // own.
        std::filesystem::remove(Working());
        Program program(Working());
        program.config.cmdLineMode = c.cmdLineMode;
        program.config.configLoaded = c.configLoaded;
        program.config.SaveConfig(c.force);
        EXPECT_EQ(std::filesystem::exists(Working()), c.written)
            << c.force << c.cmdLineMode << c.configLoaded;
    }
}

TEST_F(ProjectConfigTest, TheWorkingConfigurationLivesInTheDataFolder) {
    EXPECT_EQ(WorkingConfigPath(), test::UseTestXdgFolders().data + "/Koreth/Sortivo/$Config.svp");
    Program writer(WorkingConfigPath());
    writer.EditEverything();
    writer.config.SaveConfig(true);
    Program reader(WorkingConfigPath());
    EXPECT_TRUE(reader.config.LoadConfig(""));
    EXPECT_EQ(reader.Values(), writer.Values());
    EXPECT_EQ(reader.config.GetConfigFileName(), "") << "the working configuration is no project file";
    EXPECT_TRUE(reader.config.configLoaded);
    // This file lies in the shared test data folder and not in dir, so the temporary folder's
    // removal does not reach it. Left behind, it could be picked up by a later test.
    std::filesystem::remove(WorkingConfigPath());
}

// The keep-folders question: No keeps the Input and Output panels (the folders it names) while
// every other panel takes the project's values.
TEST_F(ProjectConfigTest, TheKeepFoldersQuestionKeepsTheInputAndOutputPanels) {
    Program writer(Working());
    writer.Field("oInput", "txtSource_").SetText("\"/project/in\"");
    writer.Field("oOutput", "txtDefaultFolder_").SetText("/project/out");
    writer.Field("oProfile", "cmbMode").SetListIndex(2);
    const std::string path = dir.File("project.svp");
    writer.config.SaveProject(path);

    // The question comes up when it is allowed, the program is not in config-only mode and the
    // source box holds more than blanks. The third case has three blanks, so the project's folders
    // are taken unasked although No stands ready. Folders are kept when the question was asked and
    // answered with No.
    const struct {
        bool ask;
        bool configOnly;
        const char* sources;
        MsgAnswer answer;
        bool asked;
        bool kept;
    } cases[] = {
        {true, false, "\"/mine\"", MsgAnswer::No, true, true},
        {true, false, "\"/mine\"", MsgAnswer::Yes, true, false},
        {true, false, "   ", MsgAnswer::No, false, false},
        {true, true, "\"/mine\"", MsgAnswer::No, false, false},
        {false, false, "\"/mine\"", MsgAnswer::No, false, false},
    };
    for (const auto& c : cases) {
        Program reader(Working());
        reader.context.configOnlyMode = c.configOnly;
        reader.Field("oInput", "txtSource_").SetText(c.sources);
        reader.Field("oOutput", "txtDefaultFolder_").SetText("/mine/out");
        boxes.Clear();
        boxes.AnswerWith(c.answer);
        ASSERT_TRUE(reader.config.LoadConfigFromFile(path, c.ask));
        // An ASSERT, because the checks below read Requests()[0], which does not exist if no
        // question came.
        ASSERT_EQ(boxes.Requests().size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(boxes.Requests()[0].text, "Do want to use Input/Output path from project file?");
            EXPECT_EQ(boxes.Requests()[0].title, "Loading project");
            EXPECT_EQ(boxes.Requests()[0].buttons, MsgButtons::YesNo);
        }
        EXPECT_EQ(reader.Field("oInput", "txtSource_").Text(), c.kept ? c.sources : "\"/project/in\"");
        EXPECT_EQ(reader.Field("oOutput", "txtDefaultFolder_").Text(), c.kept ? "/mine/out" : "/project/out");
        EXPECT_EQ(reader.Field("oProfile", "cmbMode").ListIndex(), 2);
        reader.config.UpdateModified();
        EXPECT_EQ(reader.config.GetModified(), c.kept) << "kept folders differ from the project file";
    }
}

TEST_F(ProjectConfigTest, AnInteractiveStartLoadsTheWorkingConfigurationThenTheLatestExistingProject) {
    Program writer(Working());
    writer.Field("oInput", "txtOtherExt_").SetText("*.working");
    writer.config.SaveConfig(true);
    writer.Field("oInput", "txtOtherExt_").SetText("*.project");
    const std::string project = dir.File("latest.svp");
    // Written with SaveProjectFile, because SaveProject would also put *.project into the working
    // configuration and hide which of the two was loaded last.
    ASSERT_TRUE(SaveProjectFile(writer.config.SaveConfigToDoc(), project));
    const std::string gone = dir.File("deleted.svp");
    StoreRecentProjects(writer.recent, {project, gone});

    Program start(Working());
    // The star asks for the latest project after the working configuration. The deleted one is on
    // top of the list but not on disk, so it is passed over and dropped, and the next entry is
    // loaded.
    ASSERT_TRUE(start.config.LoadConfig("*"));
    EXPECT_EQ(start.Field("oInput", "txtOtherExt_").Text(), "*.project");
    EXPECT_EQ(start.config.GetConfigFileName(), project);
    EXPECT_THAT(StoredRecentProjects(), ElementsAre(project));
    EXPECT_FALSE(start.context.loadingConfig);

    // Without a working configuration nothing is loaded, and the recent projects are not tried.
    std::filesystem::remove(Working());
    // The project is still on disk and on the list here, so nothing being loaded is due to the
    // absent working configuration alone.
    Program fresh(Working());
    EXPECT_FALSE(fresh.config.LoadConfig("*"));
    EXPECT_EQ(fresh.config.GetConfigFileName(), "");
    EXPECT_EQ(fresh.Field("oInput", "txtOtherExt_").Text(), "");
    EXPECT_FALSE(fresh.config.configLoaded);
    EXPECT_THAT(StoredRecentProjects(), ElementsAre(project));
}

TEST_F(ProjectConfigTest, ASecondLoadIsRefusedWhileOneRuns) {
    Program writer(Working());
    // A new reader has this box checked, so loading the unchecked value changes it and fires
    // OnChange in the middle of the load.
    writer.Field("oInput", "chkPDF").SetCheckState(kUnchecked);
    const std::string first = dir.File("first.svp");
    writer.config.SaveProject(first);
    const std::string second = dir.File("second.svp");
    writer.config.SaveProject(second);

    Program reader(Working());
    std::vector<bool> seen;  // during the load: the loading flag, then the nested load's answer
    reader.Field("oInput", "chkPDF").OnChange([&](ControlField&) {
        seen.push_back(reader.context.loadingConfig);
        seen.push_back(reader.config.LoadConfigFromFile(second, false));
    });
    ASSERT_TRUE(reader.config.LoadConfigFromFile(first, false));
    // Exactly two entries also show that the handler ran once: the flag was set at that moment,
    // and the nested load returned false without stopping the outer one.
    EXPECT_THAT(seen, ElementsAre(true, false));
    EXPECT_FALSE(reader.context.loadingConfig);
    EXPECT_EQ(reader.config.GetConfigFileName(), first);
}

TEST_F(ProjectConfigTest, TheModifiedMarkComparesThePanelsWithTheSnapshot) {
    Program program(Working());
    int captions = 0;
    // Counts the announcements: one for the save, then one each time the mark flips. An
    // UpdateModified that finds the mark unchanged adds none, which is why the count goes from 1
    // to 2 to 3.
    program.config.hooks.captionChanged = [&] { ++captions; };
    program.config.UpdateModified();
    EXPECT_FALSE(program.config.GetModified());
    EXPECT_EQ(program.settings.doc, nullptr) << "nothing happens before a project file was loaded or saved";

    program.config.SaveProject(dir.File("p.svp"));
    EXPECT_EQ(captions, 1);
    program.config.UpdateModified();
    EXPECT_FALSE(program.config.GetModified());

    ControlField& source = program.Field("oInput", "txtSource_");
    source.SetText("\"/edited\"");
    program.config.UpdateModified();
    EXPECT_TRUE(program.config.GetModified());
    EXPECT_EQ(captions, 2);
    EXPECT_EQ(program.settings.GetString("Input\\Source"), "\"/edited\"");
    EXPECT_EQ(GetXmlValue(program.context.configDoc->document_element(), "Root/Input/Source"), "\"/edited\"")
        << "the project document is the reader's document";

    // An empty text is what the box held when the project was saved, so the mark goes away again:
    // it comes from comparing values and is no flag that an edit sets for good.
    source.SetText("");
    program.config.UpdateModified();
    EXPECT_FALSE(program.config.GetModified());
    EXPECT_EQ(captions, 3);
}

}  // namespace
}  // namespace sv

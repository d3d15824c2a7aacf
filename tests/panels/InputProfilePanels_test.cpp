// The Input and Profile panels: their settings, defaults and rules.
#include "sessioncore/RunState.h"
#include "panels/ControlBinder.h"
#include "panels/PanelControls.h"
#include "panels/ProjectDocument.h"
#include "panels/oucInput.h"
#include "panels/oucProfile.h"
#include "processing/OutputFolders.h"

#include <gtest/gtest.h>

namespace sv {
namespace {

// The services hold a plain pointer to the project beside them, so declare this before the panel
// that uses it, and do not copy it: the copy's services would still point to the first project.
struct Panels {
    ProjectContext project;
    PanelServices services;
    Panels() { services.project = &project; }
};

// Saves into a new document on each call. BeforeSave is not called here; a test that depends on it
// calls it itself.
XmlDoc Saved(ControlContainer& panel) {
    XmlDoc doc = NewProjectDocument();
    SaveSettingsToDoc(panel, doc, kProjectRootPath);
    return doc;
}

// Checks go through a save, so they compare the codes a project file would hold and not the state
// of the controls.
std::string Setting(ControlContainer& panel, const std::string& path) {
    return GetXmlValue(Saved(panel)->document_element(), "Root/" + path);
}

// The clicks run on a newly made panel, and the three texts are the codes expected in Doc/Profile,
// Doc/FileMode and Doc/SecondaryBc afterwards.
struct ProfileCase {
    const char* name;
    std::function<void(oucProfile&)> click;
    const char* profile;
    const char* fileMode;
    const char* secondary;
};

// Several controls combine into one code. Profile is 100 for the first option, 101 or 102 for the
// second depending on the check box, and 103 for the third. With two barcodes the secondary code
// is 102 plus the index of the selected role, and with one barcode it is 101.
TEST(oucProfileTest, ClicksOnTheOptionsStoreTheThreeSettings) {
    const ProfileCase cases[] = {
        {"new project", [](oucProfile&) {}, "100", "101", "101"},
        {"separate, box ticked", [](oucProfile& p) { p.Control("optProfile", 1).SetOptionValue(true); }, "101", "101", "101"},
        {"separate, box cleared",
         [](oucProfile& p) {
             // The option comes first because the check box is enabled only while this profile is
             // selected.
             p.Control("optProfile", 1).SetOptionValue(true);
             p.Control("chkSeparate").SetCheckState(kUnchecked);
         },
         "102", "101", "101"},
        {"sort", [](oucProfile& p) { p.Control("optProfile", 2).SetOptionValue(true); }, "103", "101", "101"},
        {"folders", [](oucProfile& p) { p.Control("optFolderBc", 1).SetOptionValue(true); }, "100", "102", "101"},
        {"two barcodes keep the role still selected",
         [](oucProfile& p) { p.Control("optBarcodes", 1).SetOptionValue(true); }, "100", "101", "102"},
        {"alternative", [](oucProfile& p) {
             p.Control("optBarcodes", 1).SetOptionValue(true);
             p.Control("optSecond", 1).SetOptionValue(true);
         }, "100", "101", "103"},
        {"folder ID page forces file mode 103", [](oucProfile& p) {
             // optFolderBc is not touched here: the role with index 2 alone turns file mode 101
             // into 103.
             p.Control("optBarcodes", 1).SetOptionValue(true);
             p.Control("optSecond", 2).SetOptionValue(true);
         }, "100", "103", "104"},
        {"one barcode again", [](oucProfile& p) {
             // Folder mode is chosen first, then overridden by the folder ID role. Going back to
             // one barcode drops the override, and the earlier choice shows again: file mode 102,
             // not 101.
             p.Control("optFolderBc", 1).SetOptionValue(true);
             p.Control("optBarcodes", 1).SetOptionValue(true);
             p.Control("optSecond", 2).SetOptionValue(true);
             p.Control("optBarcodes", 0).SetOptionValue(true);
         }, "100", "102", "101"},
    };
    for (const ProfileCase& c : cases) {
        SCOPED_TRACE(c.name);
        Panels panels;
        oucProfile panel(panels.services);
        c.click(panel);
        EXPECT_EQ(Setting(panel, "Doc/Profile"), c.profile);
        EXPECT_EQ(Setting(panel, "Doc/FileMode"), c.fileMode);
        EXPECT_EQ(Setting(panel, "Doc/SecondaryBc"), c.secondary);
    }
}

TEST(oucProfileTest, EnablingFollowsTheChoices) {
    Panels panels;
    oucProfile panel(panels.services);
    // A new project has one barcode and the first profile, so both the second barcode's roles and
    // the check box have nothing to act on.
    EXPECT_FALSE(panel.Control("optSecond", 0).Enabled());
    EXPECT_FALSE(panel.Control("chkSeparate").Enabled());
    panel.Control("optProfile", 1).SetOptionValue(true);
    EXPECT_TRUE(panel.Control("chkSeparate").Enabled());
    panel.Control("optBarcodes", 1).SetOptionValue(true);
    panel.Control("optSecond", 2).SetOptionValue(true);
    EXPECT_TRUE(panel.Control("optSecond", 0).Enabled());
    // The role with index 2 dictates the file mode, so neither folder option can be chosen while
    // it applies.
    EXPECT_FALSE(panel.Control("optFolderBc", 0).Enabled());
    EXPECT_FALSE(panel.Control("optFolderBc", 1).Enabled());
    panel.Control("optBarcodes", 0).SetOptionValue(true);
    EXPECT_FALSE(panel.Control("optSecond", 2).Enabled());
    EXPECT_TRUE(panel.Control("optSecond", 2).OptionValue());  // disabled, selection kept
    EXPECT_TRUE(panel.Control("optFolderBc", 0).Enabled());
}

// The stored values contradict each other: file mode 103 goes with role code 104, but the document
// says 102. File mode wins, and the next save writes 104.
TEST(oucProfileTest, ALoadedProjectSetsTheOptionsAndFileMode103ForcesTheFolderIdRole) {
    Panels panels;
    oucProfile panel(panels.services);
    XmlDoc doc = NewProjectDocument();
    const pugi::xml_node root = EnsureElementPath(doc->document_element(), "Root", false);
    WriteNodeText(root, "Doc\\Profile", "102");
    WriteNodeText(root, "Doc\\FileMode", "103");
    WriteNodeText(root, "Doc\\SecondaryBc", "102");
    // The flag is raised for the load alone and lowered before AfterLoad. The option buttons are
    // checked only after that call, when they must match the loaded codes.
    panels.project.loadingConfig = true;
    LoadSettingsFromDoc(panel, doc, kProjectRootPath);
    panels.project.loadingConfig = false;
    panel.AfterLoad();
    EXPECT_EQ(Setting(panel, "Doc/Profile"), "102");
    EXPECT_EQ(Setting(panel, "Doc/FileMode"), "103");
    EXPECT_EQ(Setting(panel, "Doc/SecondaryBc"), "104");
    // Profile 102 is the second option with its box cleared, the reverse of the mapping used when
    // saving.
    EXPECT_TRUE(panel.Control("optProfile", 1).OptionValue());
    EXPECT_EQ(panel.Control("chkSeparate").CheckState(), kUnchecked);
    EXPECT_TRUE(panel.Control("optSecond", 2).OptionValue());
    EXPECT_FALSE(panel.Control("optFolderBc", 1).Enabled());
}

TEST(oucInputTest, DefaultsAreStoredAndThePostProcessingFolderIsEditableOnlyForMove) {
    Panels panels;
    oucInput panel(panels.services);
    EXPECT_EQ(panel.Key(), "oInput");
    EXPECT_EQ(Setting(panel, "Input/Pdf"), "1");
    EXPECT_EQ(Setting(panel, "Input/Tiff"), "1");
    EXPECT_EQ(Setting(panel, "Input/Jpeg"), "0");
    EXPECT_EQ(Setting(panel, "Input/Sort"), "100");
    EXPECT_EQ(Setting(panel, "Input/Exception"), "100");
    EXPECT_EQ(Setting(panel, "Input/MonitorAge"), "5");
    EXPECT_EQ(Setting(panel, "Output/PostProc"), "100");
    EXPECT_EQ(Setting(panel, "Output/PostProcFolder"), GetProcessedFolderTemplate());
    // The default also stands in the control's tag as its "default" item, so the two must name the
    // same template.
    EXPECT_EQ(GetTagValue(panel.Control("txtDirProc_"), "default"), GetProcessedFolderTemplate());
    EXPECT_FALSE(panel.Control("txtDirProc_").Enabled());
    // Only index 1 opens the folder box and its edit button. Index 2 closes them again, but the
    // folder text is still saved.
    panel.Control("cmbInputProc").SetListIndex(1);
    EXPECT_TRUE(panel.Control("txtDirProc_").Enabled());
    EXPECT_TRUE(panel.Control("cmdEditDirProc").Enabled());
    panel.Control("cmbInputProc").SetListIndex(2);
    EXPECT_FALSE(panel.Control("cmdEditDirProc").Enabled());
    EXPECT_EQ(Setting(panel, "Output/PostProcFolder"), GetProcessedFolderTemplate());
}

TEST(oucInputTest, TheSourceListShowsEachSourceShortenedAndCountsThem) {
    Panels panels;
    oucInput panel(panels.services);
    // The title differs before and after a source text is first set, in the case of the S. From
    // then on an empty text and a single source give the same title; the count is added for
    // several sources.
    EXPECT_EQ(panel.SourceTitle(), "Input source");
    panel.SetSourceText("\"/in/only\"");
    EXPECT_EQ(panel.SourceTitle(), "Input Source");
    panel.SetSourceText("");
    EXPECT_EQ(panel.SourceTitle(), "Input Source");
    EXPECT_TRUE(panel.Control("cmbSources").Items().empty());
    // 125 characters, long enough to be shortened in the list, where "..." marks the cut. The
    // source text and the saved setting keep the full path.
    const std::string longPath = "/scans/" + std::string(40, 'a') + "/" + std::string(40, 'b') + "/" + std::string(30, 'c') + "/x.tif";
    clsXmlSettings settings;
    RunState run(settings);
    // Each path is appended in quotes with a blank between entries, so "/in/two words" stays one
    // source and the count is 3, not 4.
    AddSourcePath(run, panel, "/in/one");
    AddSourcePath(run, panel, "/in/two words");
    AddSourcePath(run, panel, longPath);
    EXPECT_EQ(panel.GetSourceText(), "\"/in/one\" \"/in/two words\" \"" + longPath + "\"");
    EXPECT_EQ(panel.SourceTitle(), "Input Sources - 3 sources");
    const ControlField& list = panel.Control("cmbSources");
    ASSERT_EQ(list.Items().size(), 3u);
    EXPECT_EQ(list.ListIndex(), 0);
    EXPECT_EQ(list.Items()[1].text, "/in/two words");
    EXPECT_LT(list.Items()[2].text.size(), longPath.size());
    EXPECT_NE(list.Items()[2].text.find("..."), std::string::npos);
    EXPECT_EQ(Setting(panel, "Input/Source"), panel.GetSourceText());
}

TEST(oucInputTest, EverySaveStoresTheMonitorAgePreference) {
    Panels panels;
    oucInput panel(panels.services);
    // Replaces the default of 5 seen in the test of the defaults. The value is taken over in
    // BeforeSave, so that call has to come before the save.
    panel.monitorAgePreference = [] { return std::string("10"); };
    panel.BeforeSave();
    EXPECT_EQ(Setting(panel, "Input/MonitorAge"), "10");
}

}  // namespace
}  // namespace sv

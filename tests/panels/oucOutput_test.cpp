/*
 * Checks the output panel through its controls, the project document it saves and the lists it
 * hands to the name editor. Each test, or each row of a table, builds a fresh settings fixture,
 * stores the settings it needs and only then constructs the panel from the fixture's services.
 * That order matters, because the default template is read straight after construction. What
 * depends on the profile is read after AfterLoad.
 */
#include "panels/oucOutput.h"
#include "tests/panels/PanelFixture.h"

#include "panels/ControlBinder.h"
#include "panels/PanelControls.h"
#include "panels/ProjectDocument.h"

#include <gtest/gtest.h>

namespace sv {
namespace {

using OutputFixture = test::PanelSettings;

// A template has three parts split by '|': folder, file name and extension. The mode alters only
// the folder part: 101 adds no barcode to it, 102 adds <BcValue1> and 103 adds <BcValue2>.
TEST(oucOutputTest, TheDefaultTemplateFollowsTheFileModeAtCreation) {
    const struct {
        const char* fileMode;
        const char* expected;
    } cases[] = {
        {nullptr, "<OutputRoot>/Output/|<BcValue1>|<InpExt>"},
        {"101", "<OutputRoot>/Output/|<BcValue1>|<InpExt>"},
        {"102", "<OutputRoot>/Output/<BcValue1>|<BcValue1>|<InpExt>"},
        {"103", "<OutputRoot>/Output/<BcValue2>|<BcValue1>|<InpExt>"},
        {"7", ""},
    };
    for (const auto& c : cases) {
        OutputFixture f;
        // The null row leaves the setting absent rather than empty, and the panel then gives the
        // same template as mode 101. The unknown mode 7 gives an empty template instead of falling
        // back to that one.
        if (c.fileMode != nullptr) f.Set("Doc\\FileMode", c.fileMode);
        oucOutput panel(f.services);
        EXPECT_EQ(panel.Control("txtFileOut_").Text(), c.expected) << (c.fileMode ? c.fileMode : "none");
    }
}

// Main profile 104 hides both document frames and moves the help number from 55 to 56. Document
// profile 103 disables the separator option together with the choice for an existing document. The
// folder id option is enabled in the row with file mode 103 and disabled in the rows with 101.
TEST(oucOutputTest, TheProfileDecidesWhatIsShownAndEnabled) {
    const struct {
        const char* mainProfile;
        const char* docProfile;
        const char* fileMode;
        bool documents;
        bool removeSep;
        bool removeFolderId;
        std::int32_t help;
    } cases[] = {
        {"105", "101", "101", true, true, false, 55},
        {"105", "103", "101", true, false, false, 55},
        {"105", "100", "103", true, true, true, 55},
        {"104", "100", "101", false, true, false, 56},
    };
    for (const auto& c : cases) {
        OutputFixture f;
        f.Set("Main\\Profile", c.mainProfile);
        f.Set("Doc\\Profile", c.docProfile);
        f.Set("Doc\\FileMode", c.fileMode);
        oucOutput panel(f.services);
        // The settings are in place before construction, and AfterLoad runs before visibility,
        // enabling and the help number are read.
        panel.AfterLoad();
        SCOPED_TRACE(std::string(c.mainProfile) + " " + c.docProfile + " " + c.fileMode);
        EXPECT_EQ(panel.Control("frmFile").Visible(), c.documents);
        EXPECT_EQ(panel.Control("frmDocExceptions").Visible(), c.documents);
        EXPECT_EQ(panel.Control("chkRemoveSep").Enabled(), c.removeSep);
        EXPECT_EQ(panel.Control("cmbIfDocExists").Enabled(), c.removeSep);
        EXPECT_EQ(panel.Control("chkRemoveFolderId").Enabled(), c.removeFolderId);
        EXPECT_EQ(panel.HelpContextNmb(), c.help);
    }
}

TEST(oucOutputTest, DigitsAreClampedAndTheReplacementLosesForbiddenCharacters) {
    OutputFixture f;
    oucOutput panel(f.services);
    // The length box keeps a number from 1 to 10: "12a" is read as 12 and clamped to 10, while "0"
    // and "abc" become 1. An empty box stays empty, so the user can clear it before typing. In the
    // replacement, ":x" keeps its leading colon but "a:b:c" loses both of its colons.
    const struct {
        const char* box;
        const char* typed;
        const char* kept;
    } cases[] = {
        {"txtUniqueNameLength_", "12a", "10"}, {"txtUniqueNameLength_", "0", "1"},   {"txtUniqueNameLength_", "abc", "1"},
        {"txtUniqueNameLength_", "", ""},      {"txtInvalidChrReplace_", "a*b", "ab"}, {"txtInvalidChrReplace_", ":x", ":x"},
        {"txtInvalidChrReplace_", "a:b:c", "abc"}, {"txtInvalidChrReplace_", "<|>?-", "-"},
    };
    // One panel takes all rows in turn, so each SetText replaces what the row before left in the
    // same box.
    for (const auto& c : cases) {
        panel.Control(c.box).SetText(c.typed);
        EXPECT_EQ(panel.Control(c.box).Text(), c.kept) << c.box << " " << c.typed;
    }
    // The rows above were filtered while this box was disabled, so the filter does not depend on
    // the box being enabled. Choosing index 1 of the list is what enables it.
    EXPECT_FALSE(panel.Control("txtInvalidChrReplace_").Enabled());
    panel.Control("cmbInvalidChr").SetListIndex(1);
    EXPECT_TRUE(panel.Control("txtInvalidChrReplace_").Enabled());
}

TEST(oucOutputTest, DefaultsAreStored) {
    OutputFixture f;
    oucOutput panel(f.services);
    XmlDoc doc = NewProjectDocument();
    // The panel is saved untouched, so the values read below are those its controls have after
    // construction.
    SaveSettingsToDoc(panel, doc, kProjectRootPath);
    const pugi::xml_node root = doc->document_element();
    EXPECT_EQ(GetXmlValue(root, "Root/Output/Root"), "<MyDocuments>/Sortivo/<SessionID>");
    EXPECT_EQ(GetXmlValue(root, "Root/Doc/UniqueLength"), "4");
    EXPECT_EQ(GetXmlValue(root, "Root/Doc/NoDocId"), "101");
    EXPECT_EQ(GetXmlValue(root, "Root/Doc/IfExists"), "100");
    EXPECT_EQ(GetXmlValue(root, "Root/Doc/InvalidChr"), "103");
    EXPECT_EQ(GetXmlValue(root, "Root/Doc/InvalidChrReplace"), "_");
    EXPECT_EQ(GetXmlValue(root, "Root/Doc/RotatePages"), "100");
    // The default folder is also kept in the control's "default" tag, apart from its text, and
    // equals the stored output root.
    EXPECT_EQ(GetTagValue(panel.Control("txtDefaultFolder_"), "default"), "<MyDocuments>/Sortivo/<SessionID>");
}

}  // namespace
}  // namespace sv

namespace sv {
namespace {

TEST(oucOutputTest, TheEditButtonOffersTheModesTemplateAndTheBarcodeFieldMacros) {
    const std::string fields =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><BcNames><NameEntry name=\"Acct\"><Type>101</Type></NameEntry></BcNames>";
    // The tails are the barcode macros added to the fixed lists. The folder follows the file mode:
    // none for 101, barcode 1 for 102, barcode 2 for 103. The file list follows the secondary
    // barcode setting: 102 adds barcode 2 after barcode 1, while 103 and 104 leave barcode 1
    // alone. So the row "103", "104" offers <BcValue2> for the folder but not for the file.
    const struct {
        const char* fileMode;
        const char* secondaryBc;
        std::string folderTail;
        std::string fileTail;
    } cases[] = {
        {"101", "102", "", "<$SEP><BcValue1><BcValue1-Acct><$SEP><BcValue2><BcValue2-Acct>"},
        {"102", "102", "<$SEP><BcValue1><BcValue1-Acct><$SEP><BcValue2><BcValue2-Acct>",
         "<$SEP><BcValue1><BcValue1-Acct><$SEP><BcValue2><BcValue2-Acct>"},
        {"103", "104", "<$SEP><BcValue2><BcValue2-Acct>", "<$SEP><BcValue1><BcValue1-Acct>"},
        {"102", "103", "<$SEP><BcValue1><BcValue1-Acct>", "<$SEP><BcValue1><BcValue1-Acct>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fileMode) + " " + c.secondaryBc);
        test::PanelSettings f;
        f.Set("Doc\\FileMode", c.fileMode);
        f.Set("Doc\\SecondaryBc", c.secondaryBc);
        f.Set("Barcode2\\Type", "3");
        // The field names are XML kept as the text of a setting under each barcode's root. A small
        // container with one bound text box writes them into the project before the panel exists.
        // The entry "Acct" then yields <BcValue1-Acct> and <BcValue2-Acct>.
        for (const char* root : {"Barcode1", "Barcode2"}) {
            ControlContainer names("eucBcNameCombo");
            names.AddTextBox("txtReports_", "Node[Names\\Reports1]", fields);
            SaveSettingsToDoc(names, f.project.configDoc, std::string("Root/") + root);
        }
        oucOutput panel(f.services);
        const DocumentNameEditorLists lists = panel.DocumentNameLists();
        // Compared with the function's result rather than a literal, so the editor's default has
        // to stay in step with the mode's template.
        EXPECT_EQ(lists.defaultTemplate, DefaultDocumentTemplate(static_cast<FileMode>(std::stoi(c.fileMode))));
        EXPECT_EQ(lists.folder, "<$CL><$DD><OutputRoot><ProjFolder><$SD><$SEP><SessionID><InpFolder>" + c.folderTail);
        EXPECT_EQ(lists.file, "<$CL><$DF><SessionID><ProjName><InpBaseName><InpPage>" + c.fileTail);
        EXPECT_EQ(lists.ext, "<$CL><InpExt><TIFF><PDF>");
    }
}

}  // namespace
}  // namespace sv

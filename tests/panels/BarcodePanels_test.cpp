// The three barcode panels: the reporting panel's rules and answers, the flags panel, and the
// document panel's two definitions.
#include "panels/BarcodeDefinition.h"
#include "tests/panels/PanelFixture.h"
#include "panels/ControlBinder.h"
#include "panels/PanelControls.h"
#include "panels/oucBarcodeDocs.h"
#include "panels/oucBarcodeFlags.h"
#include "panels/oucBarcodeRead.h"
#include "panels/PanelFactories.h"
#include "processing/TemplateValidation.h"

#include <gtest/gtest.h>

namespace sv {
namespace {

using Settings = test::PanelSettings;

// Checks the barcode panels through their control states, the settings they load and save, and the
// reader settings they yield. A typical test constructs a panel over a Settings fixture, changes
// controls or stored keys and then queries the panel. Stored values reach the controls through
// LoadSettingsFromDoc, with AfterLoad called afterwards, while some answers read the settings
// directly. Several reporting tests put the same questions to the panel and to a
// ReportingDefinitionAnswers built from loaded settings. This helper picks visible check boxes by
// state for the first of them.
std::vector<std::string> Names(const oucBarcodeRead& panel, bool enabled, bool checked) {
    std::vector<std::string> names;
    for (const ControlField* control : panel.GetControls()) {
        // Hidden boxes are left out, so chkInd25, which a new project does not show, stays out of
        // the compared lists.
        if (control->Kind() != ControlKind::CheckBox || !control->Visible()) continue;
        // A state other than kChecked counts as not checked, so false, false asks for boxes that
        // are disabled and clear.
        if (control->Enabled() == enabled && (control->CheckState() == kChecked) == checked) names.push_back(control->Name());
    }
    return names;
}

// These are control names, and their letter case can differ from the setting keys: the tests below
// store Code39BasicCSum and I25Csum, not Code39BasicCsum and i25Csum.
const std::vector<std::string> kAutoDetectedAndVariants = {"Code39", "Code128", "Codabar", "Ucc128", "Code93", "i25",
                                                           "UPCA", "UPCE", "EAN8", "EAN13", "Code39Basic",
                                                           "Code39BasicCsum", "Code39Csum", "i25Csum"};

TEST(oucBarcodeReadTest, ANewProjectAutoDetectsWithTheOverlappingBoxesDisabled) {
    Settings s;
    oucBarcodeRead panel(s.services);
    EXPECT_EQ(panel.Key(), "oBarcodeRead");
    EXPECT_EQ(panel.HelpContextNmb(), 53);
    EXPECT_EQ(Names(panel, true, true), std::vector<std::string>{"AutoDetect"});
    std::vector<std::string> disabled = kAutoDetectedAndVariants;
    disabled.insert(disabled.end(), {"Code32", "Iata25"});
    // GetControls gives the panel's own order, so both lists are sorted before they are compared.
    std::vector<std::string> shownDisabled = Names(panel, false, false);
    std::sort(shownDisabled.begin(), shownDisabled.end());
    std::sort(disabled.begin(), disabled.end());
    EXPECT_EQ(shownDisabled, disabled);
    EXPECT_EQ(panel.Control("cmbOrientation").SelectedItem()->text, "Any Angle");
    EXPECT_EQ(panel.ValidationCtrl().FilterCombo().SelectedItem()->text, "None");
    EXPECT_FALSE(panel.Control("chkInd25").Visible());

    // Clearing AutoDetect has to release all sixteen boxes; an empty list means no visible clear
    // box is still disabled.
    panel.Control("AutoDetect").SetCheckState(kUnchecked);
    EXPECT_TRUE(Names(panel, false, false).empty());
}

TEST(oucBarcodeReadTest, ExclusiveGroupsAndTheSpecialBoxesFollowEveryClick) {
    Settings s;
    oucBarcodeRead panel(s.services);
    // AutoDetect starts checked and holds these boxes disabled, so it is cleared first. Each later
    // step builds on the state left by the one before.
    panel.Control("AutoDetect").SetCheckState(kUnchecked);
    panel.Control("Code39").SetCheckState(kChecked);
    // Checking this variant clears Code39 and locks Code32. Clearing it again frees Code32 but
    // does not bring Code39 back, so the whole group ends up empty.
    panel.Control("Code39Basic").SetCheckState(kChecked);
    EXPECT_EQ(panel.Control("Code39").CheckState(), kUnchecked);
    EXPECT_FALSE(panel.Control("Code32").Enabled());
    panel.Control("Code39Basic").SetCheckState(kUnchecked);
    EXPECT_TRUE(panel.Control("Code32").Enabled());
    for (const char* name : {"Code39", "Code39Csum", "Code39BasicCsum"}) EXPECT_EQ(panel.Control(name).CheckState(), kUnchecked);

    // Of these three clicks the last one decides: i25Csum clears i25, and Iata25 ends up both
    // clear and disabled.
    panel.Control("Iata25").SetCheckState(kChecked);
    panel.Control("i25").SetCheckState(kChecked);
    panel.Control("i25Csum").SetCheckState(kChecked);
    EXPECT_EQ(panel.Control("i25").CheckState(), kUnchecked);
    EXPECT_EQ(panel.Control("Iata25").CheckState(), kUnchecked);
    EXPECT_FALSE(panel.Control("Iata25").Enabled());

    // AutoDetect locks Code128 but keeps its check, so it can still count towards the reader,
    // whereas the checksum variant i25Csum loses its check.
    panel.Control("Code128").SetCheckState(kChecked);
    panel.Control("AutoDetect").SetCheckState(kChecked);
    EXPECT_EQ(panel.Control("Code128").CheckState(), kChecked);
    EXPECT_FALSE(panel.Control("Code128").Enabled());
    EXPECT_EQ(panel.Control("i25Csum").CheckState(), kUnchecked);
}

TEST(oucBarcodeReadTest, StoredSettingsMakeTheReadersOfTheDefinition) {
    using vx::BarcodeReaderKind;
    // The defaulted comparison lets whole vectors be compared, so a missing, extra or reordered
    // reader fails a case as well as a wrong field.
    struct Reader {
        BarcodeReaderKind kind;
        std::int32_t type;
        bool autoDetect;
        std::int32_t algorithm;
        std::int32_t checksum;
        bool operator==(const Reader&) const = default;
    };
    // Plain 1-D codes are ORed into one reader's type: Ean13 with Code32 gives 256 | 8388608 =
    // 8388864. Code39Basic gets a reader of its own, type 2 with algorithm 1024, and its checksum
    // variant adds 0xFFFF. IntelMail and Austral share 33554432, so having both changes nothing,
    // while Postnet adds 16777216 to make 50331648 in the same reader.
    const struct {
        const char* name;
        std::vector<std::pair<const char*, const char*>> settings;
        std::vector<Reader> readers;
    } cases[] = {
        {"autodetect alone", {{"Autodetect", "1"}}, {{BarcodeReaderKind::OneD, 0, true, 0, 0}}},
        {"autodetect and Code 128", {{"Autodetect", "1"}, {"Code128", "1"}}, {{BarcodeReaderKind::OneD, 4, true, 0, 0}}},
        {"two checksum variants",
         {{"Autodetect", "0"}, {"Code39BasicCSum", "1"}, {"I25Csum", "1"}},
         {{BarcodeReaderKind::OneD, 1, false, 0, 0xFFFF}, {BarcodeReaderKind::OneD, 2, false, 1024, 0xFFFF}}},
        {"basic and plain", {{"Code39Basic", "1"}, {"Ean13", "1"}, {"Code32", "1"}},
         {{BarcodeReaderKind::OneD, 256 | 8388608, false, 0, 0}, {BarcodeReaderKind::OneD, 2, false, 1024, 0}}},
        {"four-state codes share a bit", {{"IntelMail", "1"}, {"Austral", "1"}}, {{BarcodeReaderKind::OneD, 33554432, false, 0, 0}}},
        {"postal both bits, then patch", {{"IntelMail", "1"}, {"Postnet", "1"}, {"Patch", "1"}},
         {{BarcodeReaderKind::OneD, 33554432 | 16777216, false, 0, 0}, {BarcodeReaderKind::OneD, 2097152, false, 0, 0}}},
        {"a stored 2 counts only outside the 1-D queries",
         {{"Code128", "2"}, {"Code39Basic", "2"}, {"Bpo", "2"}, {"QR", "2"}, {"Autodetect", "2"}},
         {{BarcodeReaderKind::OneD, 0, true, 0, 0}, {BarcodeReaderKind::OneD, 33554432, false, 0, 0}, {BarcodeReaderKind::Qr, 0, false, 0, 0}}},
        {"2-D kinds in order", {{"QR", "1"}, {"Pdf417", "1"}, {"DataMatrix", "1"}},
         {{BarcodeReaderKind::Pdf417, 0, false, 0, 0}, {BarcodeReaderKind::DataMatrix, 0, false, 0, 0}, {BarcodeReaderKind::Qr, 0, false, 0, 0}}},
        {"unread keys make nothing", {{"Ind25", "1"}, {"DL", "1"}, {"Addon5", "1"}}, {}},
        {"nothing checked", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Settings s;
        // An absent Autodetect counts as on, so without this line the row with no settings would
        // yield an auto-detecting reader instead of none.
        s.Set("Barcode\\Autodetect", "0");  // what the case stores replaces it
        for (const auto& [key, value] : c.settings) s.Set(std::string("Barcode\\") + key, value);
        oucBarcodeRead panel(s.services);
        // The panel being edited, and a session over the settings it loaded.
        const ReportingDefinitionAnswers loaded(ProjectSettings::Load(s.services.Settings()).reading.symbologies, panel);
        // The two pointers differ in type, and a braced list in a range-for must deduce a single
        // element type, hence the casts.
        for (const IBarcodeDefinition* definition : {static_cast<const IBarcodeDefinition*>(&panel),
                                                     static_cast<const IBarcodeDefinition*>(&loaded)}) {
            std::vector<Reader> readers;
            for (const vx::ReaderSettings& r : DefinitionReaderSettings(*definition, "Barcode1")) {
                readers.push_back({r.kind, r.type, r.autoDetect1D, r.algorithm, r.validateOptChecksum});
                // 7 goes with Any Angle, the orientation a new panel shows, and no case stores
                // another.
                EXPECT_EQ(r.directions, 7);
            }
            EXPECT_EQ(readers, c.readers);
        }
    }
}

TEST(oucBarcodeReadTest, ThePanelReadsTheBoxesAfreshTheSessionKeepsWhatItLoaded) {
    Settings s;
    s.Set("Barcode\\Pdf417", "1");
    s.Set("Barcode\\Autodetect", "0");
    oucBarcodeRead panel(s.services);
    // This has to be built before the two writes below, which flip both settings; it must go on
    // answering with the values from before them.
    const ReportingDefinitionAnswers loaded(SymbologyBoxes::Load(s.services.Settings()), panel);
    s.Set("Barcode\\Pdf417", "0");
    s.Set("Barcode\\Autodetect", "1");
    // Nothing is loaded into the panel between the writes and these calls, so its answers come
    // from the settings and not from its check boxes.
    EXPECT_FALSE(panel.isPDF417("Barcode"));
    EXPECT_TRUE(panel.isAutoDetect("Barcode"));
    EXPECT_TRUE(loaded.isPDF417("Barcode"));
    EXPECT_FALSE(loaded.isAutoDetect("Barcode"));
}

// The window opens a project as the main window does (the panel's recorded defaults first, then
// the project); the panel's answers and a session's settings over the same project must say the
// same, whether the project stores Barcode\Autodetect or not.
TEST(oucBarcodeReadTest, TheWindowThePanelAndASessionAgreeOnAutodetect) {
    const struct {
        const char* stored;  // nullptr: the project lacks the setting
        bool autoDetect;
    } cases[] = {{nullptr, true}, {"0", false}, {"1", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "absent");
        Settings s;
        OptionForms forms(s.project);
        AddPanelFactories(forms, s.services);
        // The cast is to a reference, so a factory making another type would throw std::bad_cast
        // here.
        auto& panel = dynamic_cast<oucBarcodeRead&>(forms.CreateOptionPanel("oucBarcodeRead"));
        s.Set("Barcode\\Pdf417", "1");
        if (c.stored != nullptr) s.Set("Barcode\\Autodetect", c.stored);
        // The defaults switch AutoDetect on, then the project overrides what it stores. In the
        // reverse order a stored "0" would be lost under the default.
        LoadSettingsFromDoc(panel, s.project.defaultsDoc, kProjectRootPath);
        LoadSettingsFromDoc(panel, s.project.configDoc, kProjectRootPath);
        panel.AfterLoad();

        EXPECT_EQ(panel.Control("AutoDetect").CheckState() == kChecked, c.autoDetect);
        EXPECT_EQ(panel.Control("Code128").Enabled(), !c.autoDetect);
        const ProjectSettings session = ProjectSettings::Load(s.services.Settings());
        EXPECT_EQ(session.reading.symbologies.autoDetect, c.autoDetect);
        const ReportingDefinitionAnswers loaded(session.reading.symbologies, panel);
        for (const IBarcodeDefinition* definition : {static_cast<const IBarcodeDefinition*>(&panel),
                                                     static_cast<const IBarcodeDefinition*>(&loaded)}) {
            EXPECT_EQ(definition->isAutoDetect("Barcode"), c.autoDetect);
            const auto readers = DefinitionReaderSettings(*definition, "Barcode");
            // Pdf417 is on in each case and gives one reader; autodetection puts a 1-D reader in
            // front of it. The ASSERT ends the test before an empty vector could be indexed.
            ASSERT_EQ(readers.size(), c.autoDetect ? 2u : 1u);
            EXPECT_EQ(readers[0].autoDetect1D, c.autoDetect);
        }
    }
}

TEST(oucBarcodeReadTest, DirectionsComeFromTheOrientationShownNotFromTheSettings) {
    Settings s;
    s.Set("Barcode\\Orientation", "2");
    oucBarcodeRead panel(s.services);
    // The stored 2 has not reached the orientation combo, which still shows Any Angle. Only the
    // load below moves it into the control and changes the answer.
    EXPECT_EQ(panel.GetDirections("Barcode"), 7);
    LoadSettingsFromDoc(panel, s.project.configDoc, kProjectRootPath);
    EXPECT_EQ(panel.GetDirections("Barcode"), 2);
}

TEST(oucBarcodeFlagsTest, ConfigureOrsTheCheckedFlagsAndKeepsTheReadersOwn) {
    oucBarcodeFlags panel;
    EXPECT_EQ(panel.Key(), "oBarcodeFlags");
    // A null reader has to be accepted and passed over.
    panel.Configure(nullptr);
    vx::ReaderSettings reader;
    reader.diagFlags = 0x1;
    panel.Configure(&reader);
    // No box is checked yet, so the OR adds nothing and the bit the reader came with survives.
    EXPECT_EQ(reader.diagFlags, 0x1);
    panel.FindControl("RawData")->SetCheckState(kChecked);
    panel.FindControl("EnbSymIdent")->SetCheckState(kChecked);
    // Starting from zero leaves only what the panel adds: the two checked boxes give 0x2000 | 0x40
    // = 0x2040.
    reader.diagFlags = 0;
    panel.Configure(&reader);
    EXPECT_EQ(reader.diagFlags, 0x2040);
    // AfterLoad unchecks the boxes, so flags chosen before a load do not outlast it.
    panel.AfterLoad();
    EXPECT_EQ(panel.FindControl("RawData")->CheckState(), kUnchecked);
    EXPECT_FALSE(panel.FindControl("txtMaxDMErrors")->Visible());
    EXPECT_EQ(panel.FindControl("txtMaxDMErrors")->Text(), "0");
    // Nothing of the panel is stored with a project.
    XmlDoc doc = NewProjectDocument();
    SaveSettingsToDoc(panel, doc, kProjectRootPath);
    EXPECT_FALSE(SelectSingleNode(doc->document_element(), "Root").node().first_child());
}

TEST(oucBarcodeDocsTest, ANewProjectHasTwoCode39DefinitionsAndHidesTheSecondary) {
    Settings s;
    oucBarcodeDocs panel(s.services);
    EXPECT_EQ(panel.Key(), "oBarcodeDocs");
    EXPECT_EQ(panel.HelpContextNmb(), 52);
    panel.AfterLoad();
    // Primary and secondary start out alike, which is why using both without any validation is
    // reported as ambiguous in the status test below.
    for (eucBarcodeValid* definition : {&panel.Barcode1(), &panel.Barcode2()}) {
        EXPECT_EQ(definition->TypeCombo().SelectedItem()->text, "1-D: Code 39 Full ASCII");
        EXPECT_EQ(definition->TypeCombo().Items().size(), 24u);
        EXPECT_EQ(definition->OrientationCombo().SelectedItem()->text, "Any Angle");
    }
    EXPECT_EQ(panel.Barcode1().NamesCtrl().nBcIndex, 1);
    EXPECT_EQ(panel.Barcode2().NamesCtrl().nBcIndex, 2);
    EXPECT_FALSE(panel.SecondaryVisible());  // Doc\SecondaryBc missing: the Profile panel's "not in use"
    // The setting is not one of this panel's controls, so each new value is followed by AfterLoad,
    // where the panel takes it up.
    s.Set("Doc\\SecondaryBc", "102");
    panel.AfterLoad();
    EXPECT_TRUE(panel.SecondaryVisible());
    s.Set("Doc\\SecondaryBc", "101");
    panel.AfterLoad();
    EXPECT_FALSE(panel.SecondaryVisible());
    EXPECT_EQ(panel.StatusText(), "");
}

TEST(oucBarcodeDocsTest, SecondaryUseDecidesTheFrameAndItsFieldNames) {
    // The two visibilities are independent: 101 hides the frame while the names control still
    // reports itself visible, and 103 shows the frame but hides the names.
    const struct {
        const char* secondaryBc;
        bool frame;
        bool names;
    } cases[] = {{"101", false, true}, {"102", true, true}, {"103", true, false}, {"104", true, true}};
    for (const auto& c : cases) {
        Settings s;
        s.Set("Doc\\SecondaryBc", c.secondaryBc);
        oucBarcodeDocs panel(s.services);
        panel.AfterLoad();
        EXPECT_EQ(panel.SecondaryVisible(), c.frame) << c.secondaryBc;
        EXPECT_EQ(panel.FindControl("frmSecondary")->Visible(), c.frame) << c.secondaryBc;
        EXPECT_EQ(panel.Barcode2().NamesCtrl().Visible(), c.names) << c.secondaryBc;
    }
}

TEST(oucBarcodeDocsTest, TheSecondarysNoneSurvivesALoadAndASave) {
    Settings s;
    oucBarcodeDocs panel(s.services);
    // The first save writes the panel's starting values, among them type 2 for both definitions, 7
    // for any angle and 100 for no validation.
    s.SaveFrom(panel);
    const pugi::xml_node root = s.Root();
    EXPECT_EQ(GetXmlValue(root, "Barcode1/Type"), "2");
    EXPECT_EQ(GetXmlValue(root, "Barcode2/Type"), "2");
    EXPECT_EQ(GetXmlValue(root, "Barcode2/Orientation"), "7");
    EXPECT_EQ(GetXmlValue(root, "Barcode2/Validation"), "100");
    // The codes are written straight into the saved project, so the load must bring them into the
    // combos and the second save must write them out unchanged.
    WriteNodeText(root, "Barcode2\\Type", "101");
    WriteNodeText(root, "Barcode1\\Type", "31");
    LoadSettingsFromDoc(panel, s.project.configDoc, kProjectRootPath);
    panel.AfterLoad();
    s.SaveFrom(panel);
    EXPECT_EQ(GetXmlValue(s.Root(), "Barcode2/Type"), "101");
    EXPECT_EQ(GetXmlValue(s.Root(), "Barcode1/Type"), "31");
    // Type 101 on the secondary yields no reader at all, while 31 on the primary yields exactly
    // one, for PDF417.
    EXPECT_TRUE(DefinitionReaderSettings(panel.Definition(), "Barcode2").empty());
    const auto primary = DefinitionReaderSettings(panel.Definition(), "Barcode1");
    ASSERT_EQ(primary.size(), 1u);
    EXPECT_EQ(primary[0].kind, vx::BarcodeReaderKind::Pdf417);
}

// The main window's rebuild, as far as this panel goes: its values become the project's settings.
class PanelRebuild final {
public:
    // The callback captures this, so the object must stay where it is while installed; a copy
    // would leave the hook pointing at the original.
    PanelRebuild(Settings& settings, ControlContainer& panel) : settings_(settings), panel_(panel) {
        settings.services.rebuildProject = [this] { SaveConfigLocal(); };
    }
    // The settings outlive this object in the test, so the hook must go or it would refer to a
    // destroyed object.
    ~PanelRebuild() { settings_.services.rebuildProject = nullptr; }
    void SaveConfigLocal() {
        ++rebuilds;
        XmlDoc doc = NewProjectDocument();
        // The new document starts empty and the panel does not save this setting, so it is carried
        // over from the old one while the reader still points there. Without it the secondary
        // would count as not in use.
        WriteNodeText(EnsureElementPath(doc->document_element(), kProjectRootPath, false), "Doc\\SecondaryBc",
                      settings_.reader.GetString("Doc\\SecondaryBc", "101"));
        SaveSettingsToDoc(panel_, doc, kProjectRootPath);
        // Both have to switch together: panel loads use configDoc and lookups use the reader, so
        // one left behind would still show the values before the edit.
        settings_.project.configDoc = doc;
        settings_.reader.doc = doc;
    }
    int rebuilds = 0;

private:
    Settings& settings_;
    ControlContainer& panel_;
};

TEST(oucBarcodeDocsTest, TheStatusLineChecksTheValuesJustEdited) {
    Settings s;
    s.Set("Doc\\SecondaryBc", "102");
    oucBarcodeDocs panel(s.services);
    // Declared after the settings and the panel, it is destroyed first, while both references are
    // still valid.
    PanelRebuild rebuild(s, panel);
    // 102 puts the secondary in use, and both definitions have the same type and no validation,
    // hence the first message.
    panel.AfterLoad();
    EXPECT_EQ(panel.StatusText(), "Ambiguous barcodes: No validation for primary or secondary barcode of the same type.");
    eucBcValidation& primary = panel.Barcode1().ValidationCtrl();
    primary.FilterCombo().SetListIndex(1);  // Length In Range:
    primary.MinLengthBox().SetText("10");
    // 10 against 5 is an empty range. The edit itself triggers the rebuild and the check, with no
    // further AfterLoad.
    primary.MaxLengthBox().SetText("5");
    EXPECT_EQ(panel.StatusText(), "Min length greater than max length for primary barcode");
    // SetListIndex takes the place in the list, not the stored code, which is 102 for a pattern.
    // The pattern is still empty, and that message shows once a maximum of 50 has put the primary
    // right.
    panel.Barcode2().ValidationCtrl().FilterCombo().SetListIndex(3);  // Pattern Match
    primary.MaxLengthBox().SetText("50");
    EXPECT_EQ(panel.StatusText(), "No match pattern specified for secondary barcode");
    panel.Barcode2().ValidationCtrl().PatternBox().SetText("X");
    EXPECT_EQ(panel.StatusText(), "");

    // A project being loaded leaves the status and the project document alone.
    const int before = rebuild.rebuilds;
    // A maximum of 3 under a minimum of 10 would normally be reported; the flag holds back both
    // the rebuild and the new status.
    s.project.loadingConfig = true;
    primary.MaxLengthBox().SetText("3");
    EXPECT_EQ(rebuild.rebuilds, before);
    EXPECT_EQ(panel.StatusText(), "");
}

}  // namespace
}  // namespace sv

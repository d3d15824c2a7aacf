/*
 * Checks the rules a project must meet before its documents can be named and filed: how a name
 * template splits into folder, file and extension, which barcodes its macros draw on, and which
 * message a bad mix of file mode, template and barcode settings gives. Broken rules come back as
 * text, with an empty string for a pass, while an unknown macro in a template throws. The barcode
 * check has two forms, one working with a macro table, mode and template, the other with the
 * settings alone, and the tests hold them against each other.
 */
#include "processing/TemplateValidation.h"

#include "MacroFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Settings = std::vector<std::pair<std::string, std::string>>;

// Switches errOnNotFound off after the base fixture has set up the settings and before a test body
// runs.
class ValidationTest : public sv::test::MacroTest {
protected:
    ValidationTest() { settings.errOnNotFound = false; }

    // Writes on top of what is there: paths not named in the list keep the value an earlier call
    // gave them.
    void Apply(const Settings& values) {
        for (const auto& [path, value] : values) SetSetting(path, value);
    }
};

// Primary and secondary in use, both Code 128 (type 1).
const Settings kTwoBarcodes = {{"Doc\\SecondaryBc", "102"}, {"Barcode1\\Type", "1"}, {"Barcode2\\Type", "1"},
                               {"Barcode1\\Validation", "102"}, {"Barcode1\\Pattern", "A"},
                               {"Barcode2\\Validation", "102"}, {"Barcode2\\Pattern", "B"}};

TEST_F(ValidationTest, SplitNameTemplateAddsTheSeparatorAndTheDot) {
    // The parts keep their macros unexpanded; just the missing separator and dot are added, so
    // "tif" becomes ".tif" and "Out" becomes "Out/".
    sv::NameTemplateParts parts = sv::SplitNameTemplate(table, "<OutputRoot>Out|<BcValue1>|tif", false, false);
    EXPECT_EQ(parts.folder, "<OutputRoot>Out/");
    EXPECT_EQ(parts.file, "<BcValue1>");
    EXPECT_EQ(parts.ext, ".tif");

    // Without a bar the whole template is the folder. The empty extension gets no dot.
    parts = sv::SplitNameTemplate(table, "a", false, false);
    EXPECT_EQ(parts.folder, "a/");
    EXPECT_EQ(parts.file, "");
    EXPECT_EQ(parts.ext, "");

    // The first flag leaves the folder without a trailing separator.
    parts = sv::SplitNameTemplate(table, "<OutputRoot>Out|x|<DfltExt>", true, false);
    EXPECT_EQ(parts.folder, "<OutputRoot>Out");
    EXPECT_EQ(parts.ext, "<DfltExt>");

    // An empty expansion adds nothing; an extension expanding to ".pdf" keeps its form.
    ctx.gDefaultExt = ".pdf";
    // With the last flag set, the unknown macro counts as empty, so the folder gets no separator;
    // the same macro without the flag throws below.
    parts = sv::SplitNameTemplate(table, "<Nothing>|f|<DfltExt>", false, true);
    EXPECT_EQ(parts.folder, "<Nothing>");
    EXPECT_EQ(parts.ext, "<DfltExt>");
    EXPECT_THROW(sv::SplitNameTemplate(table, "<Nothing>|f|x", false, false), sv::SvError);
}

TEST_F(ValidationTest, ScanFindsWhichBarcodeATextUses) {
    struct Case {
        const char* text;
        bool any, primary, secondary;
    };
    // A bare macro sets any, while b1 and b2 pick primary or secondary. The last such parameter
    // wins, so b1:b2 means the secondary alone. With b3 none of the three is set.
    const Case cases[] = {
        {"<BcValue:b2>", false, false, true},   {"<BcValue:s2:b1>", false, true, false},
        {"<BcValue>", true, false, false},      {"<BcValue:s2>", true, false, false},
        {"<bcvalue1:u>", false, true, false},   {"x<BcValue2>y<BcValue>", true, false, true},
        {"<BcValue:b1:b2>", false, false, true}, {"<BcValue:b3>", false, false, false},
        {"<InpFile><Unknown>", false, false, false},
    };
    for (const Case& c : cases) {
        const sv::BarcodeUse use = sv::ScanBarcodeValueMacros(table, c.text);
        EXPECT_EQ(use.any, c.any) << c.text;
        EXPECT_EQ(use.primary, c.primary) << c.text;
        EXPECT_EQ(use.secondary, c.secondary) << c.text;
    }
    // A macro for a named barcode field counts towards the barcode in front of the dash, here the
    // primary.
    table.Add("BcValue1-Invoice", "   Invoice", "", "");
    EXPECT_TRUE(sv::ScanBarcodeValueMacros(table, "<BcValue1-Invoice>").primary);
}

TEST_F(ValidationTest, FileNameTemplateMessages) {
    struct Case {
        std::int32_t mode;
        const char* nameTemplate;
        const char* message;
    };
    // In mode 102 the folder itself needs a barcode value; one in the file name is not enough. In
    // mode 103 folder and file must draw on different barcodes, and a bare <BcValue> in the folder
    // is refused next to <BcValue2> because it may be the same barcode. A file name without a
    // barcode cannot clash, so <BcValue2> with <InpFile> passes. Two :u macros in one file name
    // are refused, a single one is fine.
    const Case cases[] = {
        {0, "<InpFile>", ""},
        {101, "<OutputRoot>Out|<BcValue1>|<DfltExt>", ""},
        {101, "<OutputRoot>Out|<InpFile>|<DfltExt>", "Barcode value is required in Folder or File name"},
        {101, "x|<BcValue1:u>_<BcValue2:u>|.tif",
         "File: Unique file name macro can not be combined with another unique file name"},
        {101, "x|<BcValue1:u>|.tif", ""},
        {102, "x|<BcValue1>|.tif", "Multilevel filing requires barcode value in Folder"},
        {102, "<BcValue1>|<BcValue1>|.tif", ""},
        {103, "<BcValue1>|<BcValue2>|.tif", ""},
        {103, "<BcValue1>|<BcValue1>|.tif",
         "Multilevel filing with separate Folder ID requires different barcode source for Folder and File"},
        {103, "<BcValue>|<BcValue2>|.tif",
         "Multilevel filing with separate Folder ID requires different barcode source for Folder and File"},
        {103, "<BcValue2>|<InpFile>|.tif", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sv::ValidateFileNameTemplate(table, static_cast<sv::FileMode>(c.mode), c.nameTemplate), c.message)
            << c.nameTemplate;
    }
    // An unknown macro is thrown as an error, not returned as a message.
    EXPECT_THROW(sv::ValidateFileNameTemplate(table, sv::FileMode::SingleFolder, "<Nope>|<BcValue1>|x"), sv::SvError);
}

TEST_F(ValidationTest, BarcodeSettingsMessages) {
    struct Case {
        Settings settings;  // applied over kTwoBarcodes
        std::int32_t mode;
        const char* nameTemplate;
        const char* message;
    };
    const std::string ambiguous = "Ambiguous barcodes: ";
    // Two barcodes of the same type must be told apart by their validation. Lengths 1 to 8 and 9
    // to 12 pass, but 1 to 8 and 8 to 12 overlap, since a value of 8 characters fits both.
    // Patterns are compared with case, so "A" and "a" differ. A maximum of 0 does not count as
    // below the minimum of 5. The ambiguity check is skipped when the template uses just one of
    // the two barcodes, yet it does run for an empty template.
    const Case cases[] = {
        {{}, 0, "", ""},
        {{{"Doc\\SecondaryBc", "101"}}, 103, "<BcValue1>|<BcValue2>|.tif",
         "Multilevel mode - separate Folder ID: Secondary barcode type should be specified"},
        {{{"Barcode2\\Type", "101"}}, 103, "", "Multilevel mode - separate Folder ID: Secondary barcode type should be specified"},
        {{{"Doc\\SecondaryBc", "101"}}, 101, "x|<BcValue:b2>|.tif",
         "Secondary barcode is used in document file name but not specified"},
        {{}, 102, "x|<BcValue1>|.tif", "Multilevel mode: No barcode specified for document folder"},
        {{}, 103, "<BcValue2>|<BcValue>|.tif",
         "Multilevel mode - separate Folder ID: Only primary or secondary barcodes should be used in file name"},
        {{}, 103, "<BcValue1>|<BcValue1>|.tif",
         "Multilevel mode - separate Folder ID: Different barcodes should be used in file and folder names"},
        {{}, 103, "<BcValue1>|<BcValue2>|.tif", ""},
        {{{"Barcode1\\Validation", "103"}}, 0, "", "No start pattern specified for primary barcode"},
        {{{"Barcode1\\Pattern", ""}}, 0, "", "No match pattern specified for primary barcode"},
        {{{"Barcode2\\Validation", "103"}}, 0, "", "No start pattern specified for secondary barcode"},
        {{{"Barcode2\\Pattern", ""}}, 0, "", "No match pattern specified for secondary barcode"},
        {{{"Barcode2\\Pattern", ""}, {"Doc\\SecondaryBc", "101"}}, 0, "", ""},
        {{{"Barcode1\\Validation", "101"}, {"Barcode1\\MinBcLength", "5"}, {"Barcode1\\MaxBcLength", "0"}}, 0,
         "x|<BcValue1>|.tif", ""},
        {{{"Barcode1\\Validation", "101"}, {"Barcode1\\MinBcLength", "12"}, {"Barcode1\\MaxBcLength", "10"}}, 0, "",
         "Min length greater than max length for primary barcode"},
        {{{"Barcode2\\Validation", "101"}, {"Barcode2\\MinBcLength", "12"}, {"Barcode2\\MaxBcLength", "10"}}, 0, "",
         "Min length greater than max length for secondary barcode"},
        // Same symbology: can the two be told apart?
        {{{"Barcode1\\Validation", "100"}}, 0, "", "Ambiguous barcodes: No validation for primary or secondary barcode of the same type."},
        {{{"Barcode1\\Validation", "100"}, {"Barcode2\\Type", "2"}}, 0, "", ""},
        {{{"Barcode1\\Validation", "100"}}, 0, "x|<BcValue1>|.tif", ""},
        {{{"Barcode1\\Validation", "100"}}, 0, "x|<BcValue1>_<BcValue2>|.tif",
         "Ambiguous barcodes: No validation for primary or secondary barcode of the same type."},
        {{{"Barcode1\\Validation", "101"}, {"Barcode1\\MinBcLength", "1"}, {"Barcode1\\MaxBcLength", "8"},
          {"Barcode2\\Validation", "101"}, {"Barcode2\\MinBcLength", "9"}, {"Barcode2\\MaxBcLength", "12"}},
         0, "", ""},
        {{{"Barcode1\\Validation", "101"}, {"Barcode1\\MinBcLength", "1"}, {"Barcode1\\MaxBcLength", "8"},
          {"Barcode2\\Validation", "101"}, {"Barcode2\\MinBcLength", "8"}, {"Barcode2\\MaxBcLength", "12"}},
         0, "", "Ambiguous barcodes: Overlapping primary and secondary barcodes length range of the same type"},
        {{{"Barcode2\\Pattern", "A"}}, 0, "",
         "Ambiguous barcodes: The same match pattern specified for primary and secondary barcodes"},
        {{{"Barcode2\\Pattern", "a"}}, 0, "", ""},
        {{{"Barcode1\\Validation", "103"}, {"Barcode1\\StartWith", "X"}, {"Barcode2\\Validation", "103"},
          {"Barcode2\\StartWith", "X"}},
         0, "", "Ambiguous barcodes: The same start pattern specified for primary and secondary barcodes"},
    };
    for (const Case& c : cases) {
        // Brings back the seven base settings before each case. Lengths and start patterns are not
        // among them and linger from earlier cases, so a case that validates by length has to set
        // both limits itself, and the case that sets StartWith has to stay behind those expecting
        // a missing start pattern.
        Apply(kTwoBarcodes);
        Apply(c.settings);
        EXPECT_EQ(sv::ValidateBarcodeSettings(table, static_cast<sv::FileMode>(c.mode), c.nameTemplate), c.message) << c.nameTemplate;
        // The settings-only form knows neither mode nor template, so its answer can be compared
        // just where the other form gets mode 0 and an empty template.
        if (c.mode == 0 && std::string(c.nameTemplate).empty()) {
            EXPECT_EQ(sv::ValidateBarcodeSettings(settings), c.message);
        }
    }
}

// A project saved without Doc\FileMode is what the Profile panel shows: a single folder, whose
// name template must use a barcode value (file mode 0 would check nothing).
TEST_F(ValidationTest, AProjectWithoutAFileModeIsASingleFolderProject) {
    struct Case {
        const char* stored;  // nullptr: not in the project
        sv::FileMode mode;
    };
    // The missing mode has to come first: once a mode is stored it stays in the project for the
    // following cases.
    for (const Case& c : {Case{nullptr, sv::FileMode::SingleFolder}, Case{"102", sv::FileMode::MultiFolder},
                          Case{"103", sv::FileMode::FolderIdPage}, Case{"0", sv::FileMode::None}}) {
        if (c.stored != nullptr) SetSetting("Doc\\FileMode", c.stored);
        // The same table serves all the cases, so Project() must reflect the setting just written.
        EXPECT_EQ(table.Project().profile.fileMode, c.mode) << (c.stored ? c.stored : "missing");
    }
    // Swapping in an empty project makes the file mode missing again. The single folder rule then
    // applies and refuses a template without a barcode value.
    settings.doc = sv::OpenXml("<Sortivo><Project/></Sortivo>");
    EXPECT_EQ(sv::ValidateFileNameTemplate(table, table.Project().profile.fileMode, "x|name|.tif"),
              "Barcode value is required in Folder or File name");
}

TEST_F(ValidationTest, AnUnbuiltTableChecksNothingOfTheTemplate) {
    Apply(kTwoBarcodes);
    SetSetting("Barcode1\\Pattern", "");
    // Nothing is added to this table, so it cannot recognise a macro in the template.
    sv::clsMacros empty{ctx, settings};
    // With a filled table this template is refused in this mode for using the same barcode twice.
    // The missing pattern for the primary barcode goes unreported here as well.
    EXPECT_EQ(sv::ValidateBarcodeSettings(empty, sv::FileMode::FolderIdPage, "<BcValue1>|<BcValue1>|x"), "");
    // The two barcodes do differ, but an empty table cannot tell, so the answer is false.
    EXPECT_FALSE(sv::FolderAndFileBarcodesDiffer(empty, "<BcValue1>|<BcValue2>|x"));
    // The panels' form needs no table.
    EXPECT_EQ(sv::ValidateBarcodeSettings(settings), "No match pattern specified for primary barcode");
}

}  // namespace

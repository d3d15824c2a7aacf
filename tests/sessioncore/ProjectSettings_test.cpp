/*
 * Checks how a project's XML settings become the typed ProjectSettings that a session runs on.
 * Each test builds a small project around a few groups, loads it and compares the result; the
 * groups can also be loaded alone, as ProfileSettings, ReadingSettings and ReportsSettings are
 * here. The tests fix what happens to missing, blank, unknown, fractional and oversized values,
 * since a changed fallback would silently alter how existing projects run. Two values are derived
 * from several settings together: the processing mode and whether the secondary barcode is in use.
 */
#include "sessioncore/ProjectSettings.h"

#include "foundation/SvError.h"
#include "foundation/clsXmlSettings.h"
#include "tests/support/XmlAssertions.h"

#include <gtest/gtest.h>

#include <functional>

namespace sv::test {
namespace {

// A project whose Root holds the given groups' XML.
clsXmlSettings Project(const std::string& groups, bool errOnNotFound = false) {
    // The groups are pasted in as raw XML, so special characters in a value must already be
    // escaped by the caller.
    clsXmlSettings settings;
    settings.doc = ParsedXml("<Sortivo><Root>" + groups + "</Root></Sortivo>");
    settings.errOnNotFound = errOnNotFound;
    return settings;
}

// Brings enums of different types down to one number type, so that a single table can hold them
// and a code without a name, such as 999, can still be compared.
std::int32_t Code(auto value) { return static_cast<std::int32_t>(value); }

TEST(ProjectSettingsTest, MissingSettingsTakeThePanelDefaults) {
    // Without any setting, and without any document; also while the reader raises for missing ones.
    clsXmlSettings noDocument;
    // The three projects are an empty one, an empty one whose reader raises for missing settings,
    // and one with no document set. Load must give the same defaults for all of them, so a raise
    // for a missing setting may not leave it.
    for (const clsXmlSettings& settings : {Project(""), Project("", true), noDocument}) {
        const ProjectSettings s = ProjectSettings::Load(settings);
        EXPECT_EQ(s.profile.goal, Goal::DocumentProcessing);
        EXPECT_EQ(s.profile.profile, DocProfile::Rename);
        EXPECT_EQ(s.profile.fileMode, FileMode::SingleFolder);
        EXPECT_EQ(s.profile.secondary, SecondaryUse::NotUsed);
        // Not stored anywhere: it follows from the default goal and the default profile just
        // checked.
        EXPECT_EQ(s.profile.ProcessingMode(), kModeRename);
        EXPECT_EQ(s.input.sources, "");
        EXPECT_TRUE(s.input.pdf);
        EXPECT_TRUE(s.input.tiff);
        EXPECT_FALSE(s.input.jpeg);
        EXPECT_FALSE(s.input.subfolders);
        EXPECT_EQ(s.input.sort, InputSort::ByName);
        EXPECT_EQ(s.input.badFile, BadInputFile::Skip);
        // The age is held twice, as the stored text and as minutes. A missing setting gives 5 in
        // both, but a stored text that is no number, "soon" in the next test, gives 0 minutes and
        // not 5.
        EXPECT_EQ(s.input.monitorAge, "5");
        EXPECT_EQ(s.input.monitorAgeMinutes, 5);
        EXPECT_EQ(s.output.root, "<MyDocuments>/Sortivo/<SessionID>");
        EXPECT_EQ(s.output.exceptionFolder, "<OutputRoot>/Exceptions/");
        EXPECT_EQ(s.output.fileName, "");
        EXPECT_EQ(s.output.uniqueLength, "4");
        EXPECT_FALSE(s.output.deleteDocIdPage || s.output.deleteFolderIdPage || s.output.deleteBlankPage);
        EXPECT_EQ(s.output.noDocId, NoDocIdPages::ExceptionsFolder);
        EXPECT_EQ(s.output.ifExists, IfDocExists::Append);
        EXPECT_EQ(s.output.invalidChr, InvalidChr::Skip);
        // The replacement has a default of its own even though the default treatment of invalid
        // characters is to skip them.
        EXPECT_EQ(s.output.invalidChrReplace, "_");
        // The three barcode definitions are read from different groups but share one set of
        // defaults.
        for (const BarcodeSettings* b : {&s.reading.reporting, &s.reading.primary, &s.reading.secondary}) {
            EXPECT_EQ(b->type, 2);
            EXPECT_EQ(b->orientation, 7);
            EXPECT_EQ(b->validation, BarcodeValidation::None);
            EXPECT_EQ(b->minLength, 0);
            EXPECT_EQ(b->maxLength, 0);
            // A null pointer stands for no field names; code that uses names has to check it
            // first.
            EXPECT_EQ(b->names, nullptr);
        }
        EXPECT_TRUE(s.reading.symbologies.autoDetect);
        // A symbology with no stored number reads as 0, so going through the whole key list also
        // shows that no key raises.
        for (const std::string_view key : kReportingSymbologyKeys) EXPECT_EQ(s.reading.symbologies.Stored(key), 0) << key;
        EXPECT_EQ(s.reading.scripts, "No_Script");
        EXPECT_EQ(s.reading.scriptTimeLimitMs, kDefaultScriptTimeLimitMs);
        EXPECT_EQ(s.postProcessing.action, PostProcAction::Leave);
        EXPECT_EQ(s.postProcessing.folder, "<OutputRoot>/Processed/");
        EXPECT_EQ(s.reports.definitions, "");
        EXPECT_EQ(s.reports.selected, "");
        EXPECT_FALSE(s.SecondaryInUse());
    }
}

TEST(ProjectSettingsTest, EachCodeIsRead) {
    struct Case {
        const char* xml;
        // Reads one value out of the loaded settings. Flags come back as bool and turn into 0 or
        // 1, so they fit the same column as the codes.
        std::function<std::int32_t(const ProjectSettings&)> read;
        std::int32_t expected;
    };
    // Each row stores a single setting and leaves the rest to their defaults. Where the default is
    // on, as for Pdf, the row stores 0, and where it is off, as for Jpeg, it stores 1; otherwise
    // the row would pass without the setting being read.
    const Case cases[] = {
        {"<Main><Profile>104</Profile></Main>", [](auto& s) { return Code(s.profile.goal); }, 104},
        {"<Doc><Profile>103</Profile></Doc>", [](auto& s) { return Code(s.profile.profile); }, 103},
        {"<Doc><FileMode>103</FileMode></Doc>", [](auto& s) { return Code(s.profile.fileMode); }, 103},
        {"<Doc><SecondaryBc>104</SecondaryBc></Doc>", [](auto& s) { return Code(s.profile.secondary); }, 104},
        {"<Input><Sort>101</Sort></Input>", [](auto& s) { return Code(s.input.sort); }, 101},
        {"<Input><Exception>101</Exception></Input>", [](auto& s) { return Code(s.input.badFile); }, 101},
        {"<Input><Pdf>0</Pdf></Input>", [](auto& s) { return s.input.pdf; }, 0},
        {"<Input><Jpeg>1</Jpeg></Input>", [](auto& s) { return s.input.jpeg; }, 1},
        {"<Input><Subfolders>1</Subfolders></Input>", [](auto& s) { return s.input.subfolders; }, 1},
        {"<Input><MonitorAge>0</MonitorAge></Input>", [](auto& s) { return s.input.monitorAgeMinutes; }, 0},
        {"<Doc><DeleteBlankPage>1</DeleteBlankPage></Doc>", [](auto& s) { return s.output.deleteBlankPage; }, 1},
        {"<Doc><DeleteDocIdPage>1</DeleteDocIdPage></Doc>", [](auto& s) { return s.output.deleteDocIdPage; }, 1},
        {"<Doc><NoDocId>102</NoDocId></Doc>", [](auto& s) { return Code(s.output.noDocId); }, 102},
        {"<Doc><IfExists>203</IfExists></Doc>", [](auto& s) { return Code(s.output.ifExists); }, 203},
        {"<Doc><InvalidChr>105</InvalidChr></Doc>", [](auto& s) { return Code(s.output.invalidChr); }, 105},
        {"<Output><PostProc>102</PostProc></Output>", [](auto& s) { return Code(s.postProcessing.action); }, 102},
        {"<Barcode2><Type>101</Type></Barcode2>", [](auto& s) { return s.reading.secondary.type; }, 101},
        {"<Barcode1><Validation>103</Validation></Barcode1>",
         [](auto& s) { return Code(s.reading.Definition("Barcode1").validation); }, 103},
        {"<Barcode><MaxBcLength>12</MaxBcLength></Barcode>",
         [](auto& s) { return s.reading.Definition("Barcode").maxLength; }, 12},
        {"<Scripts><TimeLimit>250</TimeLimit></Scripts>", [](auto& s) { return s.reading.scriptTimeLimitMs; }, 250},
        // The reporting symbology boxes keep the number stored (a 2 is set but not "1"), each under its own name.
        {"<Barcode><Autodetect>0</Autodetect></Barcode>", [](auto& s) { return s.reading.symbologies.autoDetect; }, 0},
        {"<Barcode><Airline25>1</Airline25></Barcode>", [](auto& s) { return s.reading.symbologies.Stored("Airline25"); }, 1},
        {"<Barcode><Code39BasicCSum>2</Code39BasicCSum></Barcode>",
         [](auto& s) { return s.reading.symbologies.Stored("Code39BasicCSum"); }, 2},
        {"<Barcode><I25>1</I25></Barcode>", [](auto& s) { return s.reading.symbologies.Stored("I25Csum"); }, 0},
        {"<Barcode><Iata25>1</Iata25></Barcode>", [](auto& s) { return s.reading.symbologies.Stored("Iata25"); }, 0},
        {"<Barcode1><Code39>1</Code39></Barcode1>", [](auto& s) { return s.reading.symbologies.Stored("Code39"); }, 0},
        // A code no list holds keeps its number; a fraction rounds as the reader rounds.
        {"<Doc><FileMode>999</FileMode></Doc>", [](auto& s) { return Code(s.profile.fileMode); }, 999},
        {"<Doc><NoDocId>101.6</NoDocId></Doc>", [](auto& s) { return Code(s.output.noDocId); }, 102},
        // A value that is no number takes the default, as a missing one.
        {"<Doc><FileMode>multi</FileMode></Doc>", [](auto& s) { return Code(s.profile.fileMode); }, 101},
        {"<Input><Tiff>yes</Tiff></Input>", [](auto& s) { return s.input.tiff; }, 1},
        {"<Barcode><Autodetect>yes</Autodetect></Barcode>", [](auto& s) { return s.reading.symbologies.autoDetect; }, 1},
        {"<Input><Sort></Sort></Input>", [](auto& s) { return Code(s.input.sort); }, 100},
        {"<Input><MonitorAge>soon</MonitorAge></Input>", [](auto& s) { return s.input.monitorAgeMinutes; }, 0},
        // A time limit of 0 or below is no limit the script host can keep.
        {"<Scripts><TimeLimit>0</TimeLimit></Scripts>", [](auto& s) { return s.reading.scriptTimeLimitMs; }, 5000},
    };
    for (const Case& c : cases) {
        // Every row gets a project of its own, so no setting carries over from one row to the
        // next.
        EXPECT_EQ(c.read(ProjectSettings::Load(Project(c.xml))), c.expected) << c.xml;
    }
}

TEST(ProjectSettingsTest, TextsAreReadAsStored) {
    // The values are chosen for what a reader might tidy away: quotes around paths, blanks around
    // a mask, a folder of blanks only, and an empty replacement.
    const ProjectSettings s = ProjectSettings::Load(Project(
        "<Input><Source>\"/scans/a\" \"/scans/b\"</Source><MonitorAge>12</MonitorAge><IncludeMask> *.png </IncludeMask>"
        "</Input><Output><Root>/out</Root><ExceptionFolder>  </ExceptionFolder><PostProcFolder>/done/</PostProcFolder>"
        "</Output><Doc><FileName>@@@" + std::string("PE91dHB1dFJvb3Q+L3x4fC50aWY=") +
        "</FileName><InvalidChrReplace></InvalidChrReplace></Doc><Scripts><Read>a.vbs No_Script</Read></Scripts>"
        "<Reports><Selected>\"Log\"</Selected></Reports>"));
    EXPECT_EQ(s.input.sources, "\"/scans/a\" \"/scans/b\"");
    EXPECT_EQ(s.input.monitorAge, "12");
    EXPECT_EQ(s.input.monitorAgeMinutes, 12);
    // The blanks around the mask survive, so neither the XML parsing nor the settings reader may
    // trim this text.
    EXPECT_EQ(s.input.includeMask, " *.png ");
    EXPECT_EQ(s.output.root, "/out");
    // Blank and empty are treated differently by setting: two spaces here fall back to the default
    // folder, while the empty replacement below is kept and does not turn into "_".
    EXPECT_EQ(s.output.exceptionFolder, "<OutputRoot>/Exceptions/") << "a blank folder is the default one";
    EXPECT_EQ(s.output.fileName, "<OutputRoot>/|x|.tif") << "stored in its coded form";
    EXPECT_EQ(s.output.invalidChrReplace, "") << "an empty replacement is a choice";
    EXPECT_EQ(s.postProcessing.folder, "/done/");
    // The list is kept whole, with No_Script still in it next to a real script.
    EXPECT_EQ(s.reading.scripts, "a.vbs No_Script");
    EXPECT_EQ(s.reports.selected, "\"Log\"");
}

TEST(ProjectSettingsTest, ProcessingModeFollowsGoalAndProfile) {
    // Goal 105 lets the profile decide, so 100 to 104 give five different modes. Goals 104 and 100
    // override the profile: with 103 they give Reporting and Rename, not Assemble. An unknown
    // profile such as 99, or an unknown goal such as 0 or 106, gives kModeNone. An empty goal
    // takes the default, document processing, so profile 103 decides again.
    const std::tuple<const char*, const char*, std::int32_t> cases[] = {
        {"105", "100", kModeRename},   {"105", "101", kModeSeparate},  {"105", "102", kModeSeparateCont},
        {"105", "103", kModeAssemble}, {"105", "104", kModeReporting}, {"104", "103", kModeReporting},
        {"100", "103", kModeRename},   {"105", "99", kModeNone},       {"0", "100", kModeNone},
        {"106", "100", kModeNone},     {"", "103", kModeAssemble},
    };
    for (const auto& [goal, profile, mode] : cases) {
        const ProfileSettings s = ProfileSettings::Load(Project(std::string("<Main><Profile>") + goal +
                                                                "</Profile></Main><Doc><Profile>" + profile +
                                                                "</Profile></Doc>"));
        EXPECT_EQ(s.ProcessingMode(), mode) << goal << " " << profile;
    }
}

TEST(ProjectSettingsTest, SecondaryBarcodeIsUsedOnlyWhenBothSettingsSaySo) {
    // A use of 101 switches the secondary barcode off although type 3 is given, and a type of 101
    // switches it off although use 102 is given. Either setting alone is therefore not enough to
    // test; callers ask SecondaryInUse.
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"102", "3", true}, {"104", "36", true}, {"101", "3", false}, {"102", "101", false}};
    for (const auto& [use, type, inUse] : cases) {
        const ProjectSettings s = ProjectSettings::Load(Project(std::string("<Doc><SecondaryBc>") + use +
                                                                "</SecondaryBc></Doc><Barcode2><Type>" + type +
                                                                "</Type></Barcode2>"));
        EXPECT_EQ(s.SecondaryInUse(), inUse) << use << " " << type;
    }
}

TEST(ProjectSettingsTest, FieldNamesAndReportDefinitionsMayBeEmbeddedDocuments) {
    // Both settings hold their content as child elements under a Reports1 element, not as text, so
    // reading only the text of the setting would find no definitions.
    const ProjectSettings s = ProjectSettings::Load(Project(
        "<Barcode2><Names><Reports1><BcNames><NameEntry name=\"Acct\"/></BcNames></Reports1></Names></Barcode2>"
        "<Reports><Reports1><SvReports>\n<Report name=\"a\" type=\"$RLOG\"/>\n</SvReports></Reports1></Reports>"));
    ASSERT_NE(s.reading.secondary.names, nullptr);
    // names is a document that can be searched with XPath, unlike the report definitions, which
    // are kept as a string.
    EXPECT_TRUE(s.reading.secondary.names->select_node("//NameEntry[@name='Acct']"));
    // Only Barcode2 was given names, so the primary definition must not pick them up.
    EXPECT_EQ(s.reading.primary.names, nullptr);
    // Searched for as a part, because the string may hold more around the embedded element. The
    // line breaks between the elements are gone, which the check for a newline below confirms for
    // the whole string.
    EXPECT_NE(s.reports.definitions.find("<SvReports><Report name=\"a\" type=\"$RLOG\"/></SvReports>"),
              std::string::npos)
        << s.reports.definitions;
    EXPECT_EQ(s.reports.definitions.find('\n'), std::string::npos);

    // The same setting may also hold the definitions as escaped text. The XML parser resolves the
    // escapes, and the text is then taken exactly as it is.
    const ReportsSettings text = ReportsSettings::Load(Project("<Reports><Reports1>&lt;SvReports/&gt;</Reports1></Reports>"));
    EXPECT_EQ(text.definitions, "<SvReports/>");
}

// The script time limit is milliseconds from 1 to the largest 32-bit number; any other stored value
// leaves the default and says why, naming the value, instead of failing the load.
TEST(ProjectSettingsTest, AScriptTimeLimitOutOfRangeLeavesTheDefaultAndSaysSo) {
    // An empty value counts as not set and gives 5000 with no complaint. Blanks around the number
    // are ignored, and both ends of the range, 1 and 2147483647, are accepted.
    const std::pair<const char*, std::int32_t> taken[] = {{"", 5000}, {"250", 250}, {" 1500 ", 1500}, {"1", 1},
                                                          {"2147483647", 2147483647}};
    for (const auto& [stored, ms] : taken) {
        const ReadingSettings s = ReadingSettings::Load(Project(std::string("<Scripts><TimeLimit>") + stored +
                                                                "</TimeLimit></Scripts>"));
        EXPECT_EQ(s.scriptTimeLimitMs, ms) << stored;
        EXPECT_EQ(s.scriptTimeLimitProblem, "") << stored;
    }
    // 2147483648 is the first number above the range, and 0.4 is below 1 and so no whole
    // millisecond. Each of these must leave both the default and an explanation, so that a wrong
    // limit does not pass unnoticed.
    for (const char* stored : {"2147483648", "99999999999", "0", "-5", "abc", "0.4", "1e10"}) {
        const ReadingSettings s = ReadingSettings::Load(Project(std::string("<Scripts><TimeLimit>") + stored +
                                                                "</TimeLimit></Scripts>"));
        EXPECT_EQ(s.scriptTimeLimitMs, kDefaultScriptTimeLimitMs) << stored;
        // The value is quoted as it was stored, for example "1e10", so that the user can find it
        // in the project.
        EXPECT_EQ(s.scriptTimeLimitProblem, "The script time limit (Scripts\\TimeLimit) is no number of milliseconds "
                                            "from 1 to 2147483647: \"" + std::string(stored) +
                                                "\"; scripts have the default of 5000 ms");
    }
}

// Other numbers are stricter than the script time limit: 99999999999 only leaves a default there,
// but as IfExists it makes the whole load raise.
TEST(ProjectSettingsTest, ANumberBeyond32BitsRaisesOverflow) {
    EXPECT_THROW(ProjectSettings::Load(Project("<Doc><IfExists>99999999999</IfExists></Doc>")), SvError);
}

}  // namespace
}  // namespace sv::test

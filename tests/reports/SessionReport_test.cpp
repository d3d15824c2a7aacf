/*
 * Runs SessionReport over the session that the ReportsTest fixture holds and compares the written
 * files with golden files or literal text. A test sets the report's fields, calls Run() and reads
 * the file that Output() names. The runs of one test share the results document, so report
 * elements and exceptions of earlier runs are still in it when a later run is checked. The last
 * test writes no report: it checks defaults, validation and the way of the settings through a
 * template.
 */
#include "reports/SessionReport.h"

#include "ReportsFixture.h"
#include "sessioncore/SessionResults.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace sv::test {
namespace {

class SessionReportTest : public ReportsTest {
protected:
    // A fixed clock keeps the time of the test run out of the texts compared with golden files.
    SessionReportTest() { write.now = [] { return "2026-12-14 10:30:00"; }; }

    void Run(SessionReport& report, const StopHook& stop = NeverStop()) {
        ReportRun run{state, table, stop, write};
        report.ProcessResults(results, "Daily", run);
    }
    // Follows the default fileName: the Reports folder of the output root, the session id, then
    // the extension of the format.
    std::string Output(const std::string& ext) const {
        return tmp.File("out/Reports/2026-12-14_10-00-00" + ext);
    }

    ReportWriteOptions write;
};

TEST_F(SessionReportTest, PresetReportInEachFormat) {
    struct Case {
        std::int32_t format;
        const char* ext;
        const char* golden;
    } cases[] = {{102, ".svs.csv", "session-preset.csv"},
                 {103, ".svs.txt", "session-preset.txt"},
                 {101, ".svs.xml", "session-preset.xml"}};
    for (const Case& c : cases) {
        SessionReport report;
        report.format = c.format;
        Run(report);
        ExpectGolden(Output(c.ext), c.golden);
    }
    // What was written opens again.
    EXPECT_TRUE(OpenXml(Output(".svs.xml"), true, 0.0));
    EXPECT_EQ(SessionExceptions(), "");
    EXPECT_EQ(ReportElements(),
              "SessionReport|Daily|$TMP/out/Reports/2026-12-14_10-00-00.svs.csv|$TMP/out/Reports/2026-12-14_10-00-00.svs.csv\n"
              "SessionReport|Daily|$TMP/out/Reports/2026-12-14_10-00-00.svs.txt|$TMP/out/Reports/2026-12-14_10-00-00.svs.txt\n"
              "SessionReport|Daily|$TMP/out/Reports/2026-12-14_10-00-00.svs.xml|$TMP/out/Reports/2026-12-14_10-00-00.svs.xml\n");
}

// Pass 1 starts the file and pass 2 adds to it. The pass is set back to 1 for the second format,
// which would otherwise begin as a later pass.
TEST_F(SessionReportTest, SecondPassAppendsWithoutHeader) {
    for (const std::int32_t format : {102, 101}) {
        SessionReport report;
        report.format = format;
        report.fields = "fil#file inp#page bcp#nmb bcp#val";
        report.binaryFormat = 104;
        report.invalidChrReplace = "#";
        NextPass("1");
        Run(report);
        NextPass("2");
        Run(report);
    }
    ExpectGolden(Output(".svs.csv"), "session-two-passes.csv");
    ExpectGolden(Output(".svs.xml"), "session-two-passes.xml");
}

TEST_F(SessionReportTest, RowLevels) {
    // The rows follow from the fixture's session: the first file has page 1 with barcodes 1 and 2
    // and page 2 with none, the second has one page with barcodes 1 to 3. Barcode rows are thus 2
    // + 1 + 3 = 6 with noBcImage, where page 2 gives a row with an empty number, and 5 without it.
    // ses#filecnt says 4 although two files give rows.
    struct Case {
        const char* fields;
        bool noBcImage;
        const char* text;
    } cases[] = {
        // One row per session; per fully read file of the pass; per page; per barcode.
        {"ses#sesid", true, "\"2026-12-14_10-00-00\""},
        {"fil#file ses#filecnt", true, "\"scan<comma>1.tif\",\"4\"\r\n\"bin.tif\",\"4\""},
        {"inp#page fil#file", true, "\"1\",\"scan<comma>1.tif\"\r\n\"2\",\"scan<comma>1.tif\"\r\n\"1\",\"bin.tif\""},
        {"bcp#nmb inp#page", true, "\"1\",\"1\"\r\n\"2\",\"1\"\r\n\"\",\"2\"\r\n\"1\",\"1\"\r\n\"2\",\"1\"\r\n\"3\",\"1\""},
        {"bcp#nmb inp#page", false, "\"1\",\"1\"\r\n\"2\",\"1\"\r\n\"1\",\"1\"\r\n\"2\",\"1\"\r\n\"3\",\"1\""},
        // Fields of no known group: rows per barcode, never for pages without barcode.
        {"dip#page", true, "\"1\"\r\n\"1\"\r\n\"1\"\r\n\"1\"\r\n\"1\""},
    };
    for (const Case& c : cases) {
        SessionReport report;
        report.fields = c.fields;
        report.noBcImage = c.noBcImage;
        report.header = false;
        // Each case writes the same path again in the same pass, and the whole text is compared,
        // so rows left over from the case before would show.
        Run(report);
        EXPECT_EQ(ReadText(Output(".svs.csv")), c.text) << c.fields;
    }
    // One field of a known group settles the level, here the page level 2, whatever stands beside
    // it; an empty list gives 100.
    EXPECT_EQ(SessionReport::RowLevel({"dip#page", "inp#page", "zzz"}), 2);
    EXPECT_EQ(SessionReport::RowLevel({}), 100);
}

TEST_F(SessionReportTest, PathsPerRowGiveOneFilePerPath) {
    SessionReport report;
    // The bars part folder, base name and extension. The base name is taken per row, so the two
    // page rows of the first file go to one path and the row of the second file to another, each
    // file with its own header and its own report element.
    report.fileName = tmp.path() + "/r|<InpBaseName>|<DfltExt>";
    report.fields = "inp#page";
    Run(report);
    EXPECT_EQ(ReadText(tmp.File("r/scan,1.svs.csv")), "\"InpPage\"\r\n\"1\"\r\n\"2\"");
    EXPECT_EQ(ReadText(tmp.File("r/bin.svs.csv")), "\"InpPage\"\r\n\"1\"");
    EXPECT_EQ(SelectNodes(GetSessionNode(results), "report").size(), 2u);
}

TEST_F(SessionReportTest, FailuresAndStopWriteNothing) {
    SessionReport unknown;
    unknown.fields = "fil#path zzz#nothing";
    Run(unknown);
    EXPECT_EQ(SessionExceptions(), "SessionReport: Unknown Macro: <zzz#nothing>");

    SessionReport stopped;
    Run(stopped, StopAfter(3));  // stops at the second page of the first file
    // No run of this test may have left a file here, neither the one with the unknown field nor
    // the stopped one.
    EXPECT_FALSE(std::filesystem::exists(Output(".svs.csv")));
    EXPECT_EQ(ReportElements(), "");
}

TEST_F(SessionReportTest, SettingsValidationAndPreset) {
    SessionReport report;
    EXPECT_EQ(report.fileName, "<OutputRoot>/Reports|<SessionID>|<DfltExt>");
    EXPECT_EQ(report.fields, "fil#path inp#page inp#bccnt bcp#val bcp#type bcp#fmt");
    EXPECT_FALSE(report.PresetReport("pstd"));
    EXPECT_EQ(report.ValidateReport("Daily", table), "");
    // Neither name counts as a field: group names are compared with their letter case, so FIL#path
    // is not the fil#path of the defaults.
    report.fields = "dip#path FIL#path";
    EXPECT_EQ(report.ValidateReport("Daily", table), "No fields specified for report 'Daily'");
    EXPECT_EQ(SessionReport::CurrentBcpExt(103), ".svs.txt");
    EXPECT_EQ(SessionReport::CurrentBcpExt(100), "");

    // The settings travel through a report template and back.
    report.format = 101;
    report.header = false;
    // The leading space and the letter outside ASCII must both survive the XML.
    report.fileName = " <OutputRoot>/é|x|<DfltExt>";
    report.binaryFormat = 104;
    report.invalidChrReplace = "_";
    report.noBcImage = false;
    report.ifExists = 103;
    const XmlDoc tmpl = TakeReportTemplate(report);
    EXPECT_EQ(GetXmlValue(tmpl->document_element(), "Report/ReportBcs/Format"), "101");
    EXPECT_EQ(GetAttribute(SelectSingleNode(tmpl->document_element(), "Report/ReportBcs/Format").node(), "dscr"),
              "XML:  .svs.xml");
    SessionReport loaded;
    // Loading from the text, not from the document in memory, shows that the settings are really
    // in what would be saved. The fields are still the list refused above: loading does not
    // validate them.
    ASSERT_TRUE(LoadReportTemplate(loaded, OpenXml(XmlText(tmpl))));
    loaded.Update();
    EXPECT_EQ(loaded.format, 101);
    EXPECT_FALSE(loaded.header);
    EXPECT_FALSE(loaded.headerEnabled);
    EXPECT_TRUE(loaded.replaceEnabled);
    EXPECT_EQ(loaded.fileName, report.fileName);
    EXPECT_EQ(loaded.fields, "dip#path FIL#path");
    EXPECT_EQ(loaded.invalidChrReplace, "_");
    EXPECT_FALSE(loaded.noBcImage);
    EXPECT_EQ(loaded.ifExists, 103);
}

}  // namespace
}  // namespace sv::test

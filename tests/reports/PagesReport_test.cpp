#include "reports/PagesReport.h"

#include "ReportsFixture.h"
#include "sessioncore/SessionResults.h"
#include "reports/FieldList.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace sv::test {
namespace {

using Kind = PagesReport::Kind;

class PagesReportTest : public ReportsTest {
protected:
    PagesReportTest() { write.now = [] { return "2026-12-14 10:30:00"; }; }
    void Run(PagesReport& report, const StopHook& stop = NeverStop()) {
        ReportRun run{state, table, stop, write};
        report.ProcessResults(results, "Pages", run);
    }
    ReportWriteOptions write;
};

TEST_F(PagesReportTest, PresetReportsInEachFormat) {
    struct Case {
        Kind kind;
        std::int32_t format;
        const char* file;
        const char* golden;
    } cases[] = {
        {Kind::InputPages, 102, "InputPagesReport.svd.csv", "input-pages.csv"},
        {Kind::InputPages, 103, "InputPagesReport.svd.txt", "input-pages.txt"},
        {Kind::InputPages, 101, "InputPagesReport.svd.xml", "input-pages.xml"},
        {Kind::OutputPages, 102, "DocumentPagesReport.svd.csv", "output-pages.csv"},
        {Kind::OutputPages, 103, "DocumentPagesReport.svd.txt", "output-pages.txt"},
        {Kind::OutputPages, 101, "DocumentPagesReport.svd.xml", "output-pages.xml"},
    };
    for (const Case& c : cases) {
        PagesReport report(c.kind);
        report.format = c.format;
        Run(report);
        ExpectGolden(tmp.File(std::string("out/Reports/") + c.file), c.golden);
    }
    EXPECT_EQ(SessionExceptions(), "");
    EXPECT_NE(ReportElements().find("DocumentInputReport|Pages|$TMP/out/Reports/InputPagesReport.svd.xml|"),
              std::string::npos);
    EXPECT_NE(ReportElements().find("DocumentReport|Pages|$TMP/out/Reports/DocumentPagesReport.svd.csv|"),
              std::string::npos);
}

TEST_F(PagesReportTest, PerDocumentPresetAndSecondPass) {
    PagesReport report(Kind::OutputPages);
    EXPECT_FALSE(report.PresetReport("SINP"));
    ASSERT_TRUE(report.PresetReport("PDOC"));
    report.ifExists = kReportIfExistsAppend;
    Run(report);
    NextPass("2");
    Run(report);
    ExpectGolden(tmp.File("out/Reports/INV.pdf.svd.csv"), "output-pages-per-document.csv");
    // Append in the first pass to a file that does not exist: a new file; the second pass appends.
    EXPECT_EQ(Portable(ReadText(tmp.File("out/Reports/B.pdf.svd.csv"))),
              "\"DpgPath\",\"DpgPage\",\"DipPath\",\"DipPage\"\r\n"
              "\"$TMP/out/B.pdf?image=1\",\"1\",\"$TMP/in/scan<comma>1.tif\",\"1\"\r\n"
              "\"$TMP/out/B.pdf?image=1\",\"1\",\"$TMP/in/scan<comma>1.tif\",\"1\"");
}

TEST_F(PagesReportTest, NothingWrittenOnErrorsEmptyFieldsOrStop) {
    PagesReport empty(Kind::InputPages);
    empty.fields = "  ";
    Run(empty);
    EXPECT_EQ(empty.ValidateReport("Pages", table), "No fields specified for report 'Pages'");
    EXPECT_EQ(SessionExceptions(), "");

    PagesReport stopped(Kind::OutputPages);
    Run(stopped, StopAfter(2));  // at the first page of the first document
    EXPECT_EQ(ReportElements(), "");
    EXPECT_FALSE(std::filesystem::exists(tmp.File("out/Reports")));

    // An output page whose source names no input page.
    SelectSingleNode(results->document_element(), "//document/page").node().attribute("source").set_value("/gone?image=1");
    PagesReport broken(Kind::OutputPages);
    Run(broken);
    EXPECT_EQ(SessionExceptions(), "DocumentReport: No input page for the output page: /gone?image=1");
    EXPECT_EQ(ReportElements(), "");
}

// A document written again from its first page (the project overwrites existing documents)
// replaced what an earlier document of the session put into that file: no row names those pages.
TEST_F(PagesReportTest, PagesALaterDocumentOverwroteAreInNoRow) {
    pugi::xml_node again = GetSessionNode(results).append_child("document");
    again.append_attribute("path").set_value((tmp.path() + "/out/B.pdf").c_str());
    again.append_attribute("pass").set_value("1");
    pugi::xml_node page = again.append_child("page");
    page.append_attribute("path").set_value((tmp.path() + "/out/B.pdf?image=1").c_str());
    page.append_attribute("source").set_value((tmp.path() + "/in/bin.tif?image=1").c_str());
    struct Case {
        Kind kind;
        const char* file;
        const char* rows;
    } cases[] = {
        {Kind::OutputPages, "DocumentPagesReport.svd.csv",
         "\"$TMP/out/INV.pdf?image=1\",\"1\",\"$TMP/in/scan<comma>1.tif\",\"1\"\r\n"
         "\"$TMP/out/INV.pdf?image=2\",\"2\",\"$TMP/in/scan<comma>1.tif\",\"2\"\r\n"
         "\"$TMP/out/B.pdf?image=1\",\"1\",\"$TMP/in/bin.tif\",\"1\""},
        {Kind::InputPages, "InputPagesReport.svd.csv",
         "\"$TMP/out/INV.pdf?image=1\",\"1\",\"$TMP/in/scan<comma>1.tif\",\"1\"\r\n"
         "\"$TMP/out/INV.pdf?image=2\",\"2\",\"$TMP/in/scan<comma>1.tif\",\"2\"\r\n"
         "\"$TMP/out/B.pdf?image=1\",\"1\",\"$TMP/in/bin.tif\",\"1\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        PagesReport report(c.kind);
        report.fields = "dpg#dpath dpg#dpage dip#path dip#page";
        report.header = false;
        Run(report);
        EXPECT_EQ(Portable(ReadText(tmp.File(std::string("out/Reports/") + c.file))), c.rows);
    }
    EXPECT_EQ(SessionExceptions(), "");
}

TEST_F(PagesReportTest, PresetFieldsAsTheFieldSelectorListsThem) {
    PagesReport input(Kind::InputPages);
    EXPECT_EQ(input.PresetIds(), std::vector<std::string>{"SINP"});
    EXPECT_EQ(PagesReport(Kind::OutputPages).PresetIds(), (std::vector<std::string>{"PDOC", "SDOC"}));
    const MacroList groups = FieldGroups(table, {"dip", "dpg"});
    const std::vector<FieldItem> items = ParseFieldList(input.fields, groups);
    ASSERT_EQ(items.size(), 7u);  // dip#fid and dip#did are not fields of "dip"
    EXPECT_EQ(items[0].text, "Input Page full path");
    EXPECT_EQ(WriteFieldList(items, groups), " dip#path dip#page dpg#dpath dpg#dpage dip#pbval dip#sbval dip#blank");
    EXPECT_EQ(PagesReport::CurrentPagesExt(100), "");
    EXPECT_EQ(PagesReport::CurrentPagesExt(101), ".svd.xml");
    input.format = 101;
    input.Update();
    EXPECT_FALSE(input.headerEnabled);
}

}  // namespace
}  // namespace sv::test

#include "reports/ReportWriter.h"

#include "ReportsFixture.h"
#include "sessioncore/SessionResults.h"
#include "foundation/UtilFileSystem.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <string>
#include <vector>

namespace sv::test {
namespace {

class ReportWriterTest : public ReportsTest {
protected:
    // The cell written for a value held by a barcode element's text (field bcp#val) or its
    // `type` attribute (field bcp#type).
    std::string Cell(const std::string& value, const std::string& field, const std::string& sep) {
        const XmlDoc scratch = NewXmlDocument("Results");
        pugi::xml_node barcode = scratch->document_element().append_child("Barcode");
        barcode.append_attribute("format").set_value("Ascii");
        barcode.append_attribute("type").set_value(value.c_str());
        barcode.text().set(value.c_str());
        nodes.gNodeBarcode1 = barcode;
        std::string line;
        EXPECT_EQ(FormatReportField(line, field, sep, table), value);
        return line;
    }

    clsReport Template(const std::string& sep, const std::string& pathMacro, bool header = true) {
        clsReport tmpl;
        tmpl.textSep = sep;
        tmpl.defExt = sep == "," ? ".svd.csv" : sep.empty() ? ".svd.xml" : ".svd.txt";
        tmpl.pathMacro = pathMacro;
        tmpl.bHeader = header;
        return tmpl;
    }

    // One row per page of the pass-1 files that have pages read.
    cReports PageRows(const clsReport& tmpl, const std::vector<std::string>& fields) {
        cReports reports;
        const std::string pass = GetAttribute(GetSessionNode(results), "pass", "");
        for (const pugi::xpath_node& image :
             SelectNodes(results->document_element(), "//file[@pass='" + pass + "']/image[Results]")) {
            nodes.gNodeImage = image.node();
            nodes.gNodeFile = image.node().parent();
            AppendReportRecord(fields, image.node(), reports, tmpl, table);
        }
        return reports;
    }
};

TEST_F(ReportWriterTest, CellsAreQuotedEscapedAndCut) {
    const std::string a249(249, 'a');
    const std::string e249 = [] { std::string s; for (int i = 0; i < 249; ++i) s += "\xC3\xA9"; return s; }();
    struct Case {
        std::string value, field, sep, cell;
    } cases[] = {
        {"a,b", "bcp#type", ",", "\"a<comma>b\""},
        {"a,b", "bcp#type", "\t", "\"a,b\""},
        {"a\tb", "bcp#type", "\t", "\"a<tab>b\""},
        {"a\tb", "bcp#type", ",", "\"a\tb\""},
        {"say \"hi\"", "bcp#type", ",", "\"say \"\"hi\"\"\""},
        {"x\r\ny\n", "bcp#type", "\t", "\"x<cr><lf>y<lf>\""},
        {"", "bcp#type", ",", "\"\""},
        {"", "bcp#val", ",", "=\"\""},
        {"007", "bcp#val", "\t", "=\"007\""},
        {a249, "bcp#type", ",", "\"" + a249 + "\""},
        {a249 + "b", "bcp#type", ",", "\"" + a249 + "...\""},
        {std::string(248, 'a') + ",", "bcp#type", ",", "\"" + std::string(248, 'a') + "<...\""},
        {e249, "bcp#type", ",", "\"" + e249 + "\""},
        {e249 + "\xC3\xA9", "bcp#type", ",", "\"" + e249 + "...\""},
        // Formula-like cells are written as text cells in the "=" form.
        {"=1+2", "bcp#type", ",", "=\"=1+2\""},
        {"+1", "bcp#type", "\t", "=\"+1\""},
        {"-5", "bcp#type", ",", "=\"-5\""},
        {"@SUM(A1)", "bcp#type", ",", "=\"@SUM(A1)\""},
        {"=x", "bcp#val", ",", "=\"=x\""},
        {"a=1", "bcp#type", ",", "\"a=1\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Cell(c.value, c.field, c.sep), c.cell) << c.value.substr(0, 20) << " sep " << c.sep;
    }
    // A second cell follows the separator.
    std::string line = "\"a\"";
    FormatReportField(line, "ses#sesid", "\t", table);
    EXPECT_EQ(line, "\"a\"\t\"2026-12-14_10-00-00\"");
    // An unknown field raises the macro table's error.
    EXPECT_EQ(CaughtError([&] { FormatReportField(line, "zzz#nothing", ",", table); }).number(), 1);
}

TEST_F(ReportWriterTest, OutputsArePerPathWithoutRegardToCase) {
    clsReport tmpl = Template(",", tmp.path() + "/r|<InpBaseName>|<DfltExt>");
    cReports reports = PageRows(tmpl, {"inp#page", "fil#file"});
    ASSERT_EQ(reports.Count(), 2u);  // scan,1 and bin
    EXPECT_EQ(Portable(reports[0].path), "$TMP/r/scan,1.svd.csv");
    EXPECT_EQ(reports[0].header, "\"InpPage\",\"FilFile\"\r\n");
    EXPECT_EQ(reports[0].text, "\"1\",\"scan<comma>1.tif\"\r\n\"2\",\"scan<comma>1.tif\"");
    EXPECT_EQ(reports[0].cProcessed.size(), 2u);
    // An XML output keeps the rows as records (an empty value gives no attribute).
    const cReports xml = PageRows(Template("", tmp.path() + "/r|<InpBaseName>|<DfltExt>"), {"inp#page", "fil#file", "dpg#dpath"});
    EXPECT_EQ(XmlText(xml[1].doc->document_element()), R"(<SvReport><Record InpPage="1" FilFile="bin.tif"/></SvReport>)");
    EXPECT_EQ(xml[1].text, "");

    // Rows whose paths differ only in letter case share one output.
    clsReport upper = tmpl;
    upper.pathMacro = tmp.path() + "/R|<InpBaseName>|<DfltExt>";
    nodes.gNodeImage = SelectSingleNode(results->document_element(), "//image").node();
    nodes.gNodeFile = nodes.gNodeImage.parent();
    AppendReportRecord({"inp#page"}, nodes.gNodeImage, reports, upper, table);
    EXPECT_EQ(reports.Count(), 2u);
    EXPECT_EQ(reports[0].cProcessed.size(), 3u);
}

TEST_F(ReportWriterTest, BarcodeValuesInPathsStayInsideTheFolder) {
    clsReport tmpl = Template(",", tmp.path() + "/r|<BcValue>|<DfltExt>");
    const XmlDoc scratch = OpenXml("<Results><Barcode format='Ascii'>../../etc/x</Barcode>"
                                   "<Barcode format='Ascii'>A/12</Barcode></Results>");
    cReports reports;
    nodes.gNodeBarcode1 = scratch->document_element().first_child();
    const SvError e = CaughtError([&] { AppendReportRecord({"bcp#val"}, nodes.gNodeBarcode1, reports, tmpl, table); });
    EXPECT_EQ(e.description(), "Barcode value leads outside the report folder: ../../etc/x");
    EXPECT_TRUE(reports.Empty());
    // A "/" inside a value makes a sub-folder below the template's folder.
    nodes.gNodeBarcode1 = scratch->document_element().last_child();
    AppendReportRecord({"bcp#val"}, nodes.gNodeBarcode1, reports, tmpl, table);
    EXPECT_EQ(Portable(reports[0].path), "$TMP/r/A/12.svd.csv");
}

TEST_F(ReportWriterTest, IfExistsModesInTheFirstPass) {
    struct Case {
        std::int32_t code;
        std::string content;   // of the existing scan,1 report afterwards
        std::string reports;   // registered
        std::string exceptions;
    };
    const std::string rows = "\"1\"\r\n\"2\"";
    const Case cases[] = {
        {kReportIfExistsException, "old", "R|N|$TMP/r/bin.svd.csv|$TMP/r/bin.svd.csv\n",
         "R: Report already exists: $TMP/r/scan,1.svd.csv"},
        {kReportIfExistsOverwrite, "\"InpPage\"\r\n" + rows,
         "R|N|$TMP/r/scan,1.svd.csv|$TMP/r/scan,1.svd.csv\nR|N|$TMP/r/bin.svd.csv|$TMP/r/bin.svd.csv\n", ""},
        {kReportIfExistsAppend, "old\r\n" + rows,
         "R|N|$TMP/r/scan,1.svd.csv|$TMP/r/scan,1.svd.csv\nR|N|$TMP/r/bin.svd.csv|$TMP/r/bin.svd.csv\n", ""},
        {kReportIfExistsUnique, "old",
         "R|N|$TMP/r/scan,1.svd._0001_.csv|$TMP/r/scan,1.svd.csv\nR|N|$TMP/r/bin.svd.csv|$TMP/r/bin.svd.csv\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        std::filesystem::remove_all(tmp.File("r"));
        RemoveNodes(GetSessionNode(results), "report | Exception");
        tmp.Write("r/scan,1.svd.csv", "old");
        const cReports reports = PageRows(Template(",", tmp.path() + "/r|<InpBaseName>|<DfltExt>"), {"inp#page"});
        RegisterSessionReport(state, results, reports, "N", "R", c.code);
        EXPECT_EQ(ReadText(tmp.File("r/scan,1.svd.csv")), c.content);
        EXPECT_EQ(ReadText(tmp.File("r/bin.svd.csv")), "\"InpPage\"\r\n\"1\"");  // the later output is written
        EXPECT_EQ(ReportElements(), c.reports);
        EXPECT_EQ(SessionExceptions(), c.exceptions);
        if (c.code == kReportIfExistsUnique) {
            EXPECT_EQ(ReadText(tmp.File("r/scan,1.svd._0001_.csv")), "\"InpPage\"\r\n" + rows);
        }
    }
}

TEST_F(ReportWriterTest, LaterPassesAppendToTheFileOfTheFirst) {
    for (const std::int32_t code : {kReportIfExistsException, kReportIfExistsOverwrite, kReportIfExistsUnique}) {
        SCOPED_TRACE(code);
        std::filesystem::remove_all(tmp.File("r"));
        RemoveNodes(GetSessionNode(results), "report | Exception");
        NextPass("1");
        tmp.Write("r/bin.svd.csv", "old");
        const clsReport tmpl = Template(",", tmp.path() + "/r|<InpBaseName>|<DfltExt>");
        RegisterSessionReport(state, results, PageRows(tmpl, {"inp#page"}), "N", "R", code);
        NextPass("2");
        RegisterSessionReport(state, results, PageRows(tmpl, {"inp#page"}), "N", "R", code);
        EXPECT_EQ(ReadText(tmp.File("r/scan,1.svd.csv")), "\"InpPage\"\r\n\"1\"\r\n\"2\"\r\n\"1\"\r\n\"2\"");
        if (code == kReportIfExistsUnique) {
            EXPECT_EQ(ReadText(tmp.File("r/bin.svd._0001_.csv")), "\"InpPage\"\r\n\"1\"\r\n\"1\"");
        }
        if (code == kReportIfExistsException) {
            // Recorded in the first pass only; the existing file stays as it was.
            EXPECT_EQ(SessionExceptions(), "R: Report already exists: $TMP/r/bin.svd.csv");
            EXPECT_EQ(ReadText(tmp.File("r/bin.svd.csv")), "old");
        }
    }
    // The file of the earlier pass deleted: a text output starts with a line break, an XML
    // output cannot be appended to.
    std::filesystem::remove(tmp.File("r/scan,1.svd.csv"));
    RegisterSessionReport(state, results, PageRows(Template(",", tmp.path() + "/r|<InpBaseName>|<DfltExt>"), {"inp#page"}),
                          "N", "R", kReportIfExistsOverwrite);
    EXPECT_EQ(ReadText(tmp.File("r/scan,1.svd.csv")), "\r\n\"1\"\r\n\"2\"");
}

TEST_F(ReportWriterTest, XmlOutputsAreCreatedAndAppended) {
    ReportWriteOptions options;
    options.now = [] { return "2026-12-14 10:30:00"; };
    const clsReport tmpl = Template("", tmp.path() + "/r|all|<DfltExt>");
    RegisterSessionReport(state, results, PageRows(tmpl, {"inp#page", "fil#file"}), "N", "DocumentReport",
                          kReportIfExistsOverwrite, options);
    NextPass("2");
    RegisterSessionReport(state, results, PageRows(tmpl, {"inp#page"}), "N", "DocumentReport", kReportIfExistsOverwrite,
                          options);
    ExpectGolden(tmp.File("r/all.svd.xml"), "writer-two-passes.xml");
    EXPECT_EQ(ReportElements(), "DocumentReport|N|$TMP/r/all.svd.xml|$TMP/r/all.svd.xml\n");

    // A later pass whose earlier file is no XML: an exception, the file unchanged.
    tmp.Write("r/all.svd.xml", "not xml");
    NextPass("3");
    RegisterSessionReport(state, results, PageRows(tmpl, {"inp#page"}), "N", "DocumentReport", kReportIfExistsOverwrite,
                          options);
    EXPECT_EQ(ReadText(tmp.File("r/all.svd.xml")), "not xml");
    EXPECT_NE(SessionExceptions().find("DocumentReport: "), std::string::npos);
    EXPECT_NE(SessionExceptions().find(" $TMP/r/all.svd.xml"), std::string::npos);
}

// A failed write is an exception naming the report's file once (a file error names it already; a
// folder error names its folder and the file follows), and nothing is registered.
TEST_F(ReportWriterTest, AFailedWriteIsAnExceptionNamingTheFileOnceAndNotRegistered) {
    tmp.Write("blocked", "a file where a folder should be");
    const clsReport tmpl = Template("\t", tmp.path() + "/blocked|<InpBaseName>|<DfltExt>");
    ReportWriteOptions options;
    options.xmlRetrySeconds = 0;
    RegisterSessionReport(state, results, PageRows(tmpl, {"inp#page"}), "N", "SessionReport", kReportIfExistsOverwrite,
                          options);
    EXPECT_EQ(ReportElements(), "");
    const std::string inTheWay = "SessionReport: Cannot create folder $TMP/blocked/: a file of that name is in the way";
    EXPECT_EQ(SessionExceptions(), inTheWay + " ($TMP/blocked/scan,1.svd.txt)\n" + inTheWay + " ($TMP/blocked/bin.svd.txt)");

    RemoveNodes(GetSessionNode(results), "Exception");
    RegisterSessionReport(state, results, PageRows(Template("", tmp.path() + "/blocked|x|<DfltExt>"), {"inp#page"}), "N",
                          "SessionReport", kReportIfExistsOverwrite, options);
    EXPECT_EQ(ReportElements(), "");
    EXPECT_EQ(SessionExceptions(), inTheWay + " ($TMP/blocked/x.svd.xml)");
    EXPECT_EQ(ReadText(tmp.File("blocked")), "a file where a folder should be");

    // A folder stands at the file's own path: the error names the file, once.
    tmp.Folder("r/x.svd.txt");
    tmp.Folder("r/x.svd.xml");
    for (const char* separator : {"\t", ""}) {
        RemoveNodes(GetSessionNode(results), "Exception");
        RegisterSessionReport(state, results, PageRows(Template(separator, tmp.path() + "/r|x|<DfltExt>"), {"inp#page"}),
                              "N", "SessionReport", kReportIfExistsOverwrite, options);
        const std::string exception = SessionExceptions();
        const std::string file = std::string("$TMP/r/x.svd.") + (*separator != 0 ? "txt" : "xml");
        const std::size_t at = exception.find(file);
        EXPECT_NE(at, std::string::npos) << exception;
        EXPECT_EQ(exception.find(file, at + 1), std::string::npos) << exception;
        EXPECT_EQ(ReportElements(), "");
    }
}

}  // namespace
}  // namespace sv::test

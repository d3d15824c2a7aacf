/*
 * Runs the barcode value report over a sample results document and checks what it leaves behind:
 * one file per barcode with the raw value, a report element for each file written, and an
 * Exception element where writing failed. A failure does not end the run, so the tests compare the
 * full list of exceptions. Files land in a temporary folder, and its path is shown as $TMP in the
 * expected texts.
 */
#include "reports/BarcodeValueReport.h"

#include "ReportsFixture.h"
#include "sessioncore/SessionResults.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace sv::test {
namespace {

class BarcodeValueTest : public ReportsTest {
protected:
    // The report adds its elements and exceptions to the shared results document, so they pile up
    // over several runs in one test unless removed in between.
    void Run(BarcodeValueReport& report, const StopHook& stop = NeverStop()) {
        ReportRun run{state, table, stop};
        report.ProcessResults(results, "Values", run);
    }
    std::string Value(const std::string& name) const { return ReadText(tmp.File("in/Reports/" + name)); }
    // Every exception of the document as "source: text" lines.
    std::string AllExceptions() const {
        std::string out;
        for (const pugi::xpath_node& e : SelectNodes(results->document_element(), "//Exception")) {
            out += GetAttribute(e.node(), "source", "") + ": " + GetNodeText(e.node()) + "\n";
        }
        // Makes the paths independent of where the temporary folder lies.
        return Portable(out);
    }
};

TEST_F(BarcodeValueTest, OneFilePerBarcodeHoldingItsValue) {
    BarcodeValueReport report;
    EXPECT_EQ(report.ValidateReport("Values", table), "");
    Run(report);
    EXPECT_EQ(Value("scan,1.tif.p1_b1.dat"), "He said \"hi\", ok");
    EXPECT_EQ(Value("scan,1.tif.p1_b2.dat"), "line1\r\nline2\tend");
    // The literal is split because A would otherwise be read as a digit of the \xff escape, and
    // the length is given because the value starts with a zero byte.
    EXPECT_EQ(Value("bin.tif.p1_b1.dat"), std::string("\x00\x01\xff" "A", 4));
    // A value that looks like a formula is written unchanged.
    EXPECT_EQ(Value("bin.tif.p1_b3.dat"), "=1+2@cmd");
    EXPECT_EQ(Value("bin.tif.p1_b2.dat").size(), 260u);
    EXPECT_FALSE(std::filesystem::exists(tmp.File("in/Reports/old.tif.p1_b1.dat")));  // another pass
    EXPECT_EQ(ReportElements(),
              "BarcodeValueReport|Values|$TMP/in/Reports/scan,1.tif.p1_b1.dat|$TMP/in/Reports/scan,1.tif.p1_b1.dat\n"
              "BarcodeValueReport|Values|$TMP/in/Reports/scan,1.tif.p1_b2.dat|$TMP/in/Reports/scan,1.tif.p1_b2.dat\n"
              "BarcodeValueReport|Values|$TMP/in/Reports/bin.tif.p1_b1.dat|$TMP/in/Reports/bin.tif.p1_b1.dat\n"
              "BarcodeValueReport|Values|$TMP/in/Reports/bin.tif.p1_b2.dat|$TMP/in/Reports/bin.tif.p1_b2.dat\n"
              "BarcodeValueReport|Values|$TMP/in/Reports/bin.tif.p1_b3.dat|$TMP/in/Reports/bin.tif.p1_b3.dat\n");
    EXPECT_EQ(AllExceptions(), "");

    // ".FMT." names the value's form.
    BarcodeValueReport fmt;
    // FMT is replaced by txt for a text value and by bin for a binary one.
    fmt.fileName = "<InpFile>.p<InpPage>_b<BarcodeNmb>.FMT.dat";
    Run(fmt);
    EXPECT_TRUE(std::filesystem::exists(tmp.File("in/Reports/scan,1.tif.p1_b1.txt.dat")));
    EXPECT_TRUE(std::filesystem::exists(tmp.File("in/Reports/bin.tif.p1_b1.bin.dat")));
}

TEST_F(BarcodeValueTest, ExistingFiles) {
    // Placed beforehand, so just this barcode meets an existing file; the others are written
    // without an exception.
    tmp.Write("in/Reports/scan,1.tif.p1_b1.dat", "old");
    BarcodeValueReport exception;
    exception.ifExists = kReportIfExistsException;
    Run(exception);
    EXPECT_EQ(Value("scan,1.tif.p1_b1.dat"), "old");
    EXPECT_EQ(AllExceptions(),
              "BarcodeValueReport: Barcode value file already exists: $TMP/in/Reports/scan,1.tif.p1_b1.dat\n");

    // Clears the report elements of the first run, so those found below come from the second.
    RemoveNodes(GetSessionNode(results), "report");
    BarcodeValueReport unique;
    unique.ifExists = kReportIfExistsUnique;
    Run(unique);
    EXPECT_EQ(Value("scan,1.tif.p1_b1._0001_.dat"), "He said \"hi\", ok");
    // The element holds the path really written first, then the path as it was before the number
    // was added.
    EXPECT_NE(ReportElements().find("$TMP/in/Reports/scan,1.tif.p1_b1._0001_.dat|$TMP/in/Reports/scan,1.tif.p1_b1.dat"),
              std::string::npos);
}

TEST_F(BarcodeValueTest, NoFreeUniqueNameIsAnException) {
    // Takes all the numbers from 0001 to 9999, and the plain name is taken below. The report then
    // has to give up on this barcode without touching the old file, and still write the others.
    for (int i = 1; i <= 9999; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "in/Reports/bin.tif.p1_b3._%04d_.dat", i);
        tmp.Write(name, "");
    }
    tmp.Write("in/Reports/bin.tif.p1_b3.dat", "old");
    BarcodeValueReport unique;
    unique.ifExists = kReportIfExistsUnique;
    Run(unique);
    EXPECT_EQ(AllExceptions(),
              "BarcodeValueReport: No free unique file name for: $TMP/in/Reports/bin.tif.p1_b3.dat\n");
    EXPECT_EQ(Value("bin.tif.p1_b3.dat"), "old");
}

TEST_F(BarcodeValueTest, FoldersNamesAndStop) {
    // A folder that expands to nothing: nothing written, nothing recorded.
    BarcodeValueReport empty;
    empty.folderName = "";
    Run(empty);
    EXPECT_EQ(ReportElements(), "");
    EXPECT_EQ(AllExceptions(), "");

    // A folder that cannot be made: one exception per file.
    std::filesystem::remove_all(tmp.File("in/Reports"));
    // A plain file in the place of the folder makes creating it fail. Two exceptions follow, one
    // per input file, although there are five barcodes.
    tmp.Write("in/Reports", "a file");
    BarcodeValueReport blocked;
    Run(blocked);
    EXPECT_EQ(AllExceptions(), "BarcodeValueReport: Unable to create folder: $TMP/in/Reports/\n"
                               "BarcodeValueReport: Unable to create folder: $TMP/in/Reports/\n");
    std::filesystem::remove(tmp.File("in/Reports"));
    // Removes the exceptions so far, so the next check sees its own. The nodes were collected
    // before the loop, so removing them does not disturb it.
    for (const pugi::xpath_node& e : SelectNodes(results->document_element(), "//file/Exception")) {
        e.node().parent().remove_child(e.node());
    }

    // A barcode value may not lead outside the folder.
    SelectSingleNode(results->document_element(), "//Barcode[@index='3']").node().text().set("../../evil");
    BarcodeValueReport byValue;
    // The value becomes the file name. From in/Reports, ../../evil would lead to evil.dat at the
    // top of the temporary folder, which is why that place is checked below.
    byValue.fileName = "<BcValue>.dat";
    Run(byValue);
    // The 260-character value makes a name too long for the file system: an exception as well.
    EXPECT_EQ(AllExceptions(), "BarcodeValueReport: Path/File access error (File name too long): $TMP/in/Reports/" +
                                   GetXmlValue(results->document_element(), "//Barcode[@type='PDF417']") + ".dat\n"
                               "BarcodeValueReport: Barcode value leads outside the report folder: ../../evil\n");
    EXPECT_FALSE(std::filesystem::exists(tmp.File("evil.dat")));
    EXPECT_TRUE(std::filesystem::exists(tmp.File("in/Reports/line1\r\nline2\tend.dat")));

    // Stopped at the second file: the first file's values stay written.
    std::filesystem::remove_all(tmp.File("in/Reports"));
    RemoveNodes(GetSessionNode(results), "report");
    BarcodeValueReport stopped;
    // The count must let both barcodes of the first file through and stop before the second file
    // writes anything. It depends on how often the report asks the hook, so it has to change along
    // with that.
    Run(stopped, StopAfter(4));
    EXPECT_TRUE(std::filesystem::exists(tmp.File("in/Reports/scan,1.tif.p1_b2.dat")));
    EXPECT_FALSE(std::filesystem::exists(tmp.File("in/Reports/bin.tif.p1_b1.dat")));
}

}  // namespace
}  // namespace sv::test

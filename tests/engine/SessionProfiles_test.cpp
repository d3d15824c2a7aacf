// Whole sessions over generated input: every document profile and Barcode Reporting, on TIFF,
// PDF and JPEG files with Code 128 and QR separators, checked page by page, with the stored
// session, the exceptions and the inputs that post-processing moved.
#include "tests/engine/SessionFixture.h"

#include "sessioncore/RunState.h"
#include "sessioncore/SessionResults.h"
#include "sessioncore/StatusEvents.h"
#include "foundation/UtilXmlAPI.h"
#include "foundation/UtilRadix64.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace sv::test {
namespace {

using Docs = std::map<std::string, std::vector<std::string>>;
using Names = std::vector<std::string>;

// One input file to generate, with one entry per page. In the cases below "C:" puts a Code 128
// separator with that value on the page, "Q:" a QR one, and an empty string leaves the page
// without a separator. Expected results name a page by file and number from 1, so a.tif#2 is the
// second entry of a.tif.
struct InputFileSpec {
    std::string name;
    std::vector<PageSpec> pages;
};

// One row of the table below. The rows are filled by position, so a field added in the middle
// shifts every value after it; postProc stands last because it has a default that most rows leave
// out.
struct ProfileCase {
    const char* name;
    int docProfile;
    int barcodeType;
    std::vector<InputFileSpec> inputs;
    Docs documents;          // output documents and the input pages they hold
    // Named after the input and the range of pages held: b.P1-2.tif holds pages 1 to 2 of b.pdf.
    Docs exceptionDocuments; // exception documents and their pages
    Names moved;             // inputs post-processing moved to the processed folder
    Names left;              // inputs left in the input folder
    int postProc = 101;      // Output\PostProc: 101 move, 102 delete
};

constexpr int kRename = 100, kSeparate = 101, kSeparateCont = 102, kAssemble = 103;
// The barcode type has to agree with the pages of its row: kCode128 goes with "C:" pages, kQr with
// "Q:" pages.
constexpr int kCode128 = 3, kQr = 36;

// The two separating profiles differ in the pages before a file's first separator. With kSeparate
// the two plain pages of b.pdf become an exception document; with kSeparateCont the first page of
// b.pdf joins X1, left open by a.tif, and X2 starts at b.pdf#2.
TEST_F(SessionTest, EveryDocumentProfileWritesItsDocumentsAndMovesTheInputsItFinished) {
    const ProfileCase cases[] = {
        {"Separate, Code 128, multi-page TIFF",
         kSeparate, kCode128,
         {{"a.tif", {"C:DOC1", "", "", "C:DOC2", ""}}},
         {{"DOC1.tif", {"a.tif#1", "a.tif#2", "a.tif#3"}}, {"DOC2.tif", {"a.tif#4", "a.tif#5"}}},
         {},
         {"a.tif"},
         {}},
        {"Separate, QR, PDF; a file without a separator first goes to an exception document",
         kSeparate, kQr,
         {{"a.pdf", {"Q:INV-7", "", "Q:INV-8"}}, {"b.pdf", {"", ""}}},
         {{"INV-7.tif", {"a.pdf#1", "a.pdf#2"}}, {"INV-8.tif", {"a.pdf#3"}}},
         {{"b.P1-2.tif", {"b.pdf#1", "b.pdf#2"}}},
         {"a.pdf", "b.pdf"},
         {}},
        {"Separate with continuation: the next file's first pages continue the document",
         kSeparateCont, kCode128,
         {{"a.tif", {"C:X1", ""}}, {"b.pdf", {"", "C:X2", ""}}},
         {{"X1.tif", {"a.tif#1", "a.tif#2", "b.pdf#1"}}, {"X2.tif", {"b.pdf#2", "b.pdf#3"}}},
         {},
         {"a.tif", "b.pdf"},
         {}},
        {"Rename: one document per input file, named by its first page, JPEG too",
         kRename, kCode128,
         {{"a.jpg", {"C:R1"}}, {"b.tif", {"C:R2", "", ""}}},
         {{"R1.tif", {"a.jpg#1"}}, {"R2.tif", {"b.tif#1", "b.tif#2", "b.tif#3"}}},
         {},
         {"a.jpg", "b.tif"},
         {}},
        {"Assemble: pages sorted into documents by their QR values across files",
         kAssemble, kQr,
         {{"a.tif", {"Q:A", "Q:B", "Q:A"}}, {"b.pdf", {"Q:B"}}},
         {{"A.tif", {"a.tif#1", "a.tif#3"}}, {"B.tif", {"a.tif#2", "b.pdf#1"}}},
         {},
         {"a.tif", "b.pdf"},
         {}},
        {"Delete mode: inputs whose pages are all in output or exception documents are deleted",
         kSeparate, kCode128,
         {{"a.tif", {"C:K1", ""}}, {"b.jpg", {""}}},
         {{"K1.tif", {"a.tif#1", "a.tif#2"}}},
         {{"b.P1-1.tif", {"b.jpg#1"}}},
         {},
         {},
         102},
    };
    for (const ProfileCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework calls SetUp once before the test body and TearDown once after it. Each
        // case therefore closes the current fixture before opening its own, and the last SetUp is
        // left for the framework's TearDown.
        TearDown();
        SetUp();
        DocumentProject(c.docProfile, c.barcodeType);
        Set("Output\\PostProc", std::to_string(c.postProc));
        for (const InputFileSpec& input : c.inputs) MakeInput(input.name, input.pages);

        const XmlDoc doc = RunSession();
        // A null document would make the checks below meaningless, so this leaves the whole test
        // and the remaining cases do not run; a failed EXPECT lets them go on.
        ASSERT_TRUE(doc);
        EXPECT_EQ(run.gFatalError(), "");
        EXPECT_EQ(run.gState(), SVState::stopped);
        EXPECT_FALSE(run.gRunControl().StopEnabled());
        // Whole maps are compared, so a surplus document fails as a missing one does, and the
        // order of the pages within a document counts.
        EXPECT_EQ(Documents(doc), c.documents);
        EXPECT_EQ(Documents(doc, "docExcept"), c.exceptionDocuments);
        ExpectPagesEqualTheirSources(doc);
        EXPECT_EQ(FilesIn(processed), c.moved);
        // In the delete case both lists are empty, which together show that the inputs are gone
        // and not merely moved.
        EXPECT_EQ(FilesIn(in), c.left);
        // Exceptions reach the pass summary's message of their own.
        const pugi::xpath_node summary = run.gStatusDoc()->select_node("//Message[@type='passExceptions']");
        if (c.exceptionDocuments.empty()) {
            EXPECT_EQ(ExceptionTexts(doc), Names{});
            EXPECT_FALSE(summary);
        } else {
            EXPECT_FALSE(ExceptionTexts(doc).empty());
            // Searching backwards from position 0 can match only at the start, so this tests a
            // prefix. If the message is missing, the null node gives empty text and the check
            // fails without a crash.
            EXPECT_EQ(std::string(summary.node().text().get()).rfind("EXCEPTIONS:\r\n", 0), 0u);
        }

        // The stored session holds every file of the pass and the project it ran.
        const XmlDoc stored = OpenXml(run.gSession().SessionLogFile(doc));
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->select_nodes("//file").size(), c.inputs.size());
        EXPECT_EQ(stored->select_nodes("//session/project").size(), 1u);
    }
}

// One file mixes both barcode types and ends with a page that has no barcode; that page must not
// keep a.tif from being moved.
TEST_F(SessionTest, BarcodeReportingWritesItsReportAndMovesEveryFullyReadInput) {
    ReportingProject();
    MakeInput("a.tif", {"C:V-128", "Q:V-QR", ""});
    MakeInput("b.jpg", {"Q:JPEG-QR"});

    const XmlDoc doc = RunSession();
    ASSERT_TRUE(doc);
    EXPECT_EQ(run.gFatalError(), "");
    Names values;
    for (const pugi::xpath_node& b : doc->select_nodes("//Barcode")) values.push_back(b.node().text().get());
    // The values are expected in file and page order, each once, so a barcode reported twice fails
    // here.
    EXPECT_EQ(values, (Names{"V-128", "V-QR", "JPEG-QR"}));

    const pugi::xpath_node report = doc->select_node("//session/report[@type='SessionReport']");
    ASSERT_TRUE(report);
    const std::string text = ReadText(report.node().attribute("path").value());
    // Only the presence of each value is checked, which leaves the report's layout free to change.
    for (const char* value : {"V-128", "V-QR", "JPEG-QR"}) EXPECT_NE(text.find(value), std::string::npos) << value;
    EXPECT_EQ(Documents(doc), Docs{});
    EXPECT_EQ(FilesIn(processed), (Names{"a.tif", "b.jpg"}));
}

TEST_F(SessionTest, TheStoredSessionCarriesItsScrambledProjectAndOneDeclaration) {
    DocumentProject(kSeparate, kCode128);
    MakeInput("a.tif", {"C:ONE"});
    const XmlDoc doc = RunSession();
    const std::string log = ReadText(run.gSession().SessionLogFile(doc));
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.rfind("<?xml", 0), 0u);
    // The search starts at 1 to pass over the declaration just found at position 0.
    EXPECT_EQ(log.find("<?xml", 1), std::string::npos);
    const std::string declaration = log.substr(0, log.find("?>"));
    EXPECT_NE(declaration.find("encoding"), std::string::npos);
    // First and last occurrence are the same when the word stands there once. They would also be
    // equal if it were absent, which the check before this one rules out.
    EXPECT_EQ(declaration.find("encoding"), declaration.rfind("encoding"));
    // The stored text keeps a fixed layout: CRLF line ends, file elements at the margin and image
    // elements indented by two spaces.
    EXPECT_NE(log.find("\r\n<file"), std::string::npos);
    EXPECT_NE(log.find("\r\n  <image"), std::string::npos);

    const XmlDoc stored = OpenXml(run.gSession().SessionLogFile(doc));
    ASSERT_TRUE(stored);
    const std::string project = GetXmlValue(stored->document_element(), "session/project");
    // Must stop the test when empty, because back() on an empty string is undefined.
    ASSERT_FALSE(project.empty());
    // The terminating NUL counts as part of the stored project, so it has to survive the way into
    // the log and back.
    EXPECT_EQ(project.back(), '\0');
    EXPECT_EQ(project.find("<Sortivo"), std::string::npos);  // scrambled, not plain
}

}  // namespace
}  // namespace sv::test

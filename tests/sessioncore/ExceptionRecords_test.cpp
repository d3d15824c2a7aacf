/*
 * Checks how AddException turns one problem text into several traces: an Exception element under
 * the node concerned, a line in gCmdErrors, a count and last text in the status document, and a
 * newException event on the panel. The wording of the line depends on the node: a file or image
 * puts its path in front, a session puts " in session" behind. The fixture parses one small
 * results tree, and the tests read the traces back from the tree, run and panel. gCmdErrors grows
 * from call to call, so the loops that compare single lines clear it first.
 */
#include "sessioncore/ExceptionRecords.h"

#include "sessioncore/RunState.h"
#include "sessioncore/StatusEvents.h"
#include "tests/sessioncore/SessionCoreFixture.h"
#include "tests/support/XmlAssertions.h"

namespace sv::test {
namespace {

class ExceptionRecordsTest : public SessionCoreTest {
protected:
    void SetUp() override {
        SessionCoreTest::SetUp();
        ConnectServices();
        doc = ParsedXml("<SortivoResults><session><file path='/in/a.pdf'>"
                        "<image path='/in/a.tif?image=2'/></file></session></SortivoResults>");
        session = doc->document_element().child("session");
    }

    std::string StatusAttribute(const char* name) {
        // A fresh run has no status document, so the null check comes before the dereference; a
        // missing document reads as an empty attribute.
        return run.gStatusDoc() ? GetAttribute(run.gStatusDoc()->document_element(), name) : "";
    }

    // Keeps the parsed tree alive: session is only a handle into it and dangles once the document
    // is gone.
    XmlDoc doc;
    pugi::xml_node session;
};

TEST_F(ExceptionRecordsTest, RecordLineAndEventPerNode) {
    struct Case {
        const char* xpath;
        const char* line;
    };
    // The image path ends in ?image=2, and the line turns that into "/in/a.tif page 2".
    const Case cases[] = {
        {"/SortivoResults/session", "Broken in session"},
        {"//file", "/in/a.pdf: Broken"},
        {"//image", "/in/a.tif page 2: Broken"},
    };
    int count = 0;
    for (const Case& c : cases) {
        run.gCmdErrors().clear();
        pugi::xml_node node = SelectSingleNode(doc->root(), c.xpath).node();
        pugi::xml_node ex = AddException(run, node, exsrc::kBarcodeReading, "Broken");
        ASSERT_TRUE(ex);
        EXPECT_EQ(ex.parent(), node);
        EXPECT_EQ(GetNodeText(ex), "Broken");
        EXPECT_EQ(GetAttribute(ex, "source"), "BarcodeReading");
        // The overload without a status argument leaves the attribute out altogether instead of
        // writing an empty one.
        EXPECT_FALSE(ex.attribute("status"));
        EXPECT_EQ(run.gCmdErrors(), c.line);
        // The count runs on over the three nodes, 1, 2, 3, because clearing gCmdErrors does not
        // touch the status document.
        EXPECT_EQ(StatusAttribute("ExceptionsCount"), std::to_string(++count));
        EXPECT_EQ(StatusAttribute("LastException"), "Broken");
        EXPECT_EQ(panel.events.back(), "newException");
    }
}

TEST_F(ExceptionRecordsTest, EmptyTextRecordsNothing) {
    EXPECT_FALSE(AddException(run, session, exsrc::kDoExec, ""));
    EXPECT_FALSE(session.child("Exception"));
    EXPECT_EQ(run.gCmdErrors(), "");
    EXPECT_TRUE(panel.events.empty());
    // Empty text returns before the status document is even created.
    EXPECT_FALSE(run.gStatusDoc());
}

// One line per problem, and the file named once: where the text names the file (and page) the
// line begins with, that mention is left out of the line; the exception keeps the whole text.
TEST_F(ExceptionRecordsTest, TheLineNamesTheFileOnceOnOneLine) {
    struct Case {
        const char* xpath;
        std::string text;
        std::string line;
    };
    // The path is dropped wherever it names the line's own file, also inside the brackets of the
    // first case. "page 2" must match as a whole number, so "page 21" stays; another file's path
    // stays; and a text that is nothing but the path is kept, or the line would say nothing. Line
    // breaks become single spaces.
    const Case cases[] = {
        {"//image", "Damaged TIFF page: /in/a.tif page 2 (TIFFReadEncodedStrip: /in/a.tif: Read error at row 7)",
         "/in/a.tif page 2: Damaged TIFF page (TIFFReadEncodedStrip: Read error at row 7)"},
        {"//image", "Page 2 does not exist (the file has 1 page): /in/a.tif", "/in/a.tif page 2: Page 2 does not exist (the file has 1 page)"},
        {"//image", "Cannot write /out/a.tif page 2: Disk full", "/in/a.tif page 2: Cannot write /out/a.tif page 2: Disk full"},
        {"//image", "/in/a.tif page 21 is gone", "/in/a.tif page 2: page 21 is gone"},
        {"//file", "Cannot open PDF file (damaged or not a PDF): /in/a.pdf", "/in/a.pdf: Cannot open PDF file (damaged or not a PDF)"},
        {"//file", "/in/a.pdf", "/in/a.pdf: /in/a.pdf"},
        {"/SortivoResults/session", "Error loading XML: \r\nReason: Start-end tags mismatch\r\nXML-Source (line/char 2/9): '<b></c>'\r\nFile: /x.xml",
         "Error loading XML: Reason: Start-end tags mismatch XML-Source (line/char 2/9): '<b></c>' File: /x.xml in session"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        run.gCmdErrors().clear();
        pugi::xml_node ex = AddException(run, SelectSingleNode(doc->root(), c.xpath).node(), exsrc::kBarcodeReading, c.text);
        EXPECT_EQ(GetNodeText(ex), c.text);
        EXPECT_EQ(run.gCmdErrors(), c.line);
    }
}

TEST_F(ExceptionRecordsTest, AttributesComeOnlyWhenGivenAndTextIsKeptExactly) {
    pugi::xml_node fatal = AddException(run, session, "", "X", "fatal");
    EXPECT_EQ(GetNodeText(fatal), "X");  // a real text, not the empty-element mark
    EXPECT_EQ(GetAttribute(fatal, "status"), "fatal");
    EXPECT_FALSE(fatal.attribute("source"));

    pugi::xml_node both = AddException(run, session, exsrc::kPostProcessing, "Cannot move", "fatal");
    // The order is checked as well as the values, since attributes are written out in the order
    // they were added.
    EXPECT_STREQ(both.first_attribute().name(), "status");
    EXPECT_STREQ(both.last_attribute().name(), "source");
    EXPECT_EQ(run.gCmdErrors(), "X in session\r\nCannot move in session");
}

TEST_F(ExceptionRecordsTest, FromErrTakesTheDescription) {
    const SvError error(53, "CopyFile", "File not found: /in/b.tif");
    // The source comes from the argument; the error's number 53 and its own source, "CopyFile", do
    // not replace it.
    pugi::xml_node ex = AddExceptionFromErr(run, session.child("file"), exsrc::kInputException, error);
    EXPECT_EQ(GetNodeText(ex), "File not found: /in/b.tif");
    EXPECT_EQ(GetAttribute(ex, "source"), "InputException");
}

TEST_F(ExceptionRecordsTest, SuppressedEventsStillRecordTheException) {
    // The flag silences the panel only; the element and the error line are still written.
    run.gSuppressEvents() = true;
    EXPECT_TRUE(AddException(run, session, exsrc::kSortivo, "Sample read failed"));
    EXPECT_EQ(run.gCmdErrors(), "Sample read failed in session");
    EXPECT_TRUE(panel.events.empty());
}

TEST_F(ExceptionRecordsTest, NoNodeRaisesAndRecordsNothingElse) {
    EXPECT_NE(CaughtError([this] { AddException(run, pugi::xml_node(), exsrc::kSortivo, "Lost"); }).number(), 0);
    EXPECT_EQ(run.gCmdErrors(), "");
    EXPECT_TRUE(panel.events.empty());
}

}  // namespace
}  // namespace sv::test

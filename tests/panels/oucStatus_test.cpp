/*
 * Feeds the status panel status documents, listed files and display texts, then checks its texts,
 * visibility, colours and button. The fixture hands the panel callbacks that read its running flag
 * and session document, and one that collects the exceptions shown. A test can thus change
 * running_ or session_ and the panel sees it at its next call. With a session, a status document
 * fills the fields; without one, its messages still appear but its counts do not.
 */
#include "panels/oucStatus.h"

#include "foundation/UtilXmlAPI.h"

#include <gtest/gtest.h>

#include <map>

namespace sv {
namespace {

// A Status panel over a session that has (or has not) a results document and a run that is
// (or is not) active.
class StatusPanelTest : public ::testing::Test {
protected:
    // The callbacks capture this and use the other members, so panel_ is declared last: it is
    // constructed after them and destroyed before them.
    StatusPanelTest()
        : panel_(StatusPanelServices{[this] { return running_; }, [this] { return session_; },
                                     [this](const XmlDoc& doc) { shownExceptions_.push_back(doc); }}) {}

    std::string Text(const char* control) const { return panel_.Control(control).Text(); }

    bool running_ = true;
    XmlDoc session_ = NewXmlDocument("SortivoResults");
    std::vector<XmlDoc> shownExceptions_;
    oucStatus panel_;
};

TEST_F(StatusPanelTest, IsThePanelOfTheCatalogue) {
    EXPECT_EQ(panel_.ClassName(), "oucStatus");
    EXPECT_EQ(panel_.Key(), "oStatus");
    EXPECT_EQ(panel_.Caption(), "Status");
    EXPECT_EQ(panel_.HelpContextNmb(), 58);
    EXPECT_EQ(panel_.NodeColor(), 0);
    // The counts read "0" before any status arrives, whereas a status document that lacks a count
    // empties its field.
    for (const char* count : {"txtTF", "txtTP", "txtPB", "txtPE", "txtPP"}) EXPECT_EQ(Text(count), "0") << count;
    EXPECT_FALSE(panel_.Control("txtPP").Visible());
    EXPECT_FALSE(panel_.Control("cmdViewExceptions").Enabled());
    for (const ControlField* field : panel_.GetControls()) {
        EXPECT_NE(field->Name().back(), '_') << field->Name() << " would be bound to the project";
    }
}

TEST_F(StatusPanelTest, StatusDocumentsShowAsFieldsVisibilityAndColours) {
    // The document count is shown when the status has the DocumentsCount attribute, whatever its
    // value: "0" shows it, a missing attribute hides it. The exception colour is red for a count
    // of 1 and black for 0, empty or missing. A Path element wins over the Path attribute, and its
    // "?image=2" moves into the page field, so Page="1" is not used. In a long path the leading
    // parts become "...", keeping the last folder and the file name.
    const struct {
        const char* name;
        const char* status;
        std::map<std::string, std::string> texts;
        bool documentsShown;
        std::int32_t exceptionColor;
    } cases[] = {
        {"reading",
         R"(<Status SessionId="2024-05-02_10-11-12" Pass="1" InputFileCount="2" InputPageCount="7"
              MeasuredPageCount="3" BarcodesCount="4" ExceptionsCount="0" Phase="READING BARCODES"
              DocumentsCount="1" Path="/in/a.tif" Page="3"/>)",
         {{"lblSessionID", "2024-05-02_10-11-12"}, {"lblPass", "1"}, {"txtTF", "2"}, {"txtTP", "7"}, {"txtPP", "3"},
          {"txtPB", "4"}, {"txtPE", "0"}, {"txtEX", ""}, {"lblCF", "/in/a.tif"}, {"txtCP", "3"},
          {"lblPhase", "READING BARCODES"}, {"txtPD", "1"}, {"txtOut", ""}},
         true, kStatusColorBlack},
        {"barcode reporting has no documents",
         R"(<Status SessionId="s" InputFileCount="1" ExceptionsCount="1" LastException="Page 2: no barcode"/>)",
         {{"txtPD", ""}, {"txtPE", "1"}, {"txtEX", "Page 2: no barcode"}, {"lblPass", ""}, {"txtTP", ""}},
         false, kStatusColorRed},
        {"two messages, one of two lines",
         R"(<Status ExceptionsCount="" DocumentsCount="0"><Message type="passSummary">Pass 1
3 pages</Message><Message type="message">Done</Message></Status>)",
         {{"txtOut", "Pass 1\r\n3 pages\r\n\r\nDone"}, {"txtPD", "0"}},
         true, kStatusColorBlack},
        {"a new document's path",
         R"(<Status Path="/in/a.tif" Page="1"><Path>/out/Invoices/INV-7.pdf?image=2</Path></Status>)",
         {{"lblCF", "/out/Invoices/INV-7.pdf"}, {"txtCP", "2"}},
         false, kStatusColorBlack},
        {"a long path is shortened",
         R"(<Status><Path>/mnt/scans/customers/north/2024/may/batch-0017/received/originals/very-long-file-name-of-a-scan.tif</Path></Status>)",
         {{"lblCF", ".../.../.../.../.../.../.../.../.../originals/very-long-file-name-of-a-scan.tif"}, {"txtCP", ""}},
         false, kStatusColorBlack},
        {"a long current file of a report's progress is shortened too",
         R"(<Status Path="/mnt/scans/customers/north/2024/may/batch-0017/received/originals/very-long-file-name-of-a-scan.tif" Page="12"/>)",
         {{"lblCF", ".../.../.../.../.../.../.../.../.../originals/very-long-file-name-of-a-scan.tif"}, {"txtCP", "12"}},
         false, kStatusColorBlack},
    };
    // One panel takes the rows in order, so a field the new status lacks must lose its old text.
    // The first row sets txtTP to "7", and the second, without InputPageCount, expects it empty.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        panel_.UpdateStatus(OpenXml(c.status, true));
        // Messages are joined by a blank line, and a line break inside one becomes \r\n, as in
        // "Pass 1\r\n3 pages\r\n\r\nDone".
        for (const auto& [control, text] : c.texts) EXPECT_EQ(Text(control.c_str()), text) << control;
        EXPECT_EQ(panel_.Control("txtPD").Visible(), c.documentsShown);
        EXPECT_EQ(panel_.Control("lblPD").Visible(), c.documentsShown);
        EXPECT_EQ(panel_.ExceptionColor(), c.exceptionColor);
        // Holds for every row, also for the first with its count of 0: the button does not wait
        // for an exception.
        EXPECT_TRUE(panel_.Control("cmdViewExceptions").Enabled());
    }
}

TEST_F(StatusPanelTest, BeforeTheSessionHasResultsOnlyViewAllChanges) {
    // The session callback now returns null, as it would before results exist. The fields keep
    // their starting values, and two exceptions do not turn the colour red.
    session_ = nullptr;
    int shown = 0;
    panel_.onShown = [&] { ++shown; };
    panel_.UpdateStatus(OpenXml(R"(<Status SessionId="x" InputFileCount="9" ExceptionsCount="2"/>)", true));
    EXPECT_TRUE(panel_.Control("cmdViewExceptions").Enabled());
    EXPECT_EQ(Text("lblSessionID"), "");
    EXPECT_EQ(Text("txtTF"), "0");
    EXPECT_EQ(panel_.ExceptionColor(), kStatusColorBlack);
    // A null status document is accepted and disables the button. onShown runs for this update as
    // well, which makes the count 2.
    panel_.UpdateStatus(nullptr);
    EXPECT_FALSE(panel_.Control("cmdViewExceptions").Enabled());
    EXPECT_EQ(shown, 2);
}

// A start that fails before its session has results (a source naming an unknown macro) leaves
// its message in the status document: the panel shows it, and no counts of its own.
TEST_F(StatusPanelTest, AStartThatFailedBeforeTheSessionHadResultsShowsItsMessage) {
    session_ = nullptr;
    // The parser turns &lt;Foo&gt; into <Foo>, so the box shows plain brackets. The message gets
    // through although session_ is null.
    panel_.UpdateStatus(OpenXml(R"(<Status State="stopped" ExceptionsCount="0"><Message type="sessionFatalException">FATAL EXCEPTION: Unknown Macro: &lt;Foo&gt;</Message></Status>)",
                                true));
    EXPECT_EQ(Text("txtOut"), "FATAL EXCEPTION: Unknown Macro: <Foo>");
    EXPECT_EQ(Text("lblPhase"), "");
}

// Appending adds no space or line break of its own; with false the old text is dropped.
TEST_F(StatusPanelTest, DisplayTextReplacesOrAppends) {
    panel_.DisplayText("Listing input", false);
    panel_.DisplayText("...", true);
    EXPECT_EQ(Text("txtOut"), "Listing input...");
    panel_.DisplayText("Reading", false);
    EXPECT_EQ(Text("txtOut"), "Reading");
}

TEST_F(StatusPanelTest, ListedFilesAndPagesShowAndStopAnswersTheListing) {
    // The nodes below are handles into this document, so it has to outlive the calls that use
    // them.
    pugi::xml_document list;
    pugi::xml_node folder = list.append_child("folder");
    folder.append_attribute("path") = "/in";
    pugi::xml_node file = list.append_child("file");
    file.append_attribute("path") = "/in/a.pdf";
    pugi::xml_node image = list.append_child("image");
    image.append_attribute("path") = "/in/b.tif?image=4";

    EXPECT_FALSE(panel_.ItemListCallback(folder));
    EXPECT_EQ(Text("lblCF"), "") << "a folder changes nothing on screen";
    // The image goes before the file on purpose: it puts "4" in the page field, and the file,
    // which has no image number, must then clear it.
    EXPECT_FALSE(panel_.ItemListCallback(image));
    EXPECT_EQ(Text("lblCF"), "/in/b.tif");
    EXPECT_EQ(Text("txtCP"), "4");
    EXPECT_FALSE(panel_.ItemListCallback(file));
    EXPECT_EQ(Text("lblCF"), "/in/a.pdf");
    EXPECT_EQ(Text("txtCP"), "");

    // The return value tells the listing whether to stop: false while the run is active, true once
    // it is not. A folder gives the same answer although it shows nothing, so a stop is noticed at
    // whichever item comes next.
    running_ = false;  // Stop pressed
    EXPECT_TRUE(panel_.ItemListCallback(file));
    EXPECT_TRUE(panel_.ItemListCallback(folder));
}

TEST_F(StatusPanelTest, ViewAllShowsTheSessionsExceptions) {
    panel_.ViewAllClicked();
    // An assertion rather than an expectation, so the test ends here instead of indexing an empty
    // vector. No status was sent first: the document comes from the session callback, not from an
    // earlier update.
    ASSERT_EQ(shownExceptions_.size(), 1u);
    EXPECT_EQ(shownExceptions_[0], session_);
}

}  // namespace
}  // namespace sv

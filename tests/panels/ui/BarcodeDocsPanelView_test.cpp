// The Barcodes panel of Document Processing seen through its widgets: the secondary frame and
// field names per second-barcode role, a kept "NONE" type, the status line after an edit, and the
// user-defined fields added, renamed and deleted through the buttons with the prompt driven by the
// test (the rename carried into the Output panel's document name).
#include "panels/ui/BarcodeDocsPanelView.h"

#include "panels/ControlBinder.h"
#include "panels/PanelFactories.h"
#include "panels/eucBcNameCombo.h"
#include "panels/oucBarcodeDocs.h"
#include "panels/oucOutput.h"
#include "panels/ui/BarcodeFieldEditorView.h"
#include "panels/ui/OutputPanelView.h"
#include "tests/panels/PanelFixture.h"
#include "tests/panels/ui/ViewTestSupport.h"
#include "tests/support/MessageBoxCapture.h"
#include "tests/support/Screenshots.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>

namespace sv {
namespace {

// Drives the panel as a user would: a test writes settings, calls Make to load the models and
// build the view, then works the widgets and reads back the widgets, the recorded prompts and the
// captured message boxes. Settings written after Make do not reach the models unless Make runs
// again.
class BarcodeDocsPanelViewTest : public ::testing::Test {
protected:
    BarcodeDocsPanelViewTest() : forms_(settings_.project) {
        settings_.Set("Main\\Profile", "105");
        settings_.Set("Doc\\Profile", "101");
        PanelServices& services = settings_.services;
        services.forms = &forms_;
        // Stands in for the name prompt. Each call is logged as kind:preset and takes the next
        // queued answer; an empty queue returns nullopt, which the panel takes as a cancel. A test
        // must therefore queue one answer for each time it expects to be asked.
        services.askName = [this](const std::string& kind, const std::string& preset) -> std::optional<std::string> {
            prompts_.push_back(kind + ":" + preset);
            if (answers_.empty()) return std::nullopt;
            std::optional<std::string> answer = answers_.front();
            answers_.pop_front();
            return answer;
        };
        services.newNameId = [] { return 12345678; };
        // The panels' values written into the project document, as the main window does.
        services.rebuildProject = [this] {
            // Only the Barcodes panel is written back here, and only once Make has set docs_. An
            // edit in the Output panel does not reach the document this way.
            if (docs_ != nullptr) SaveSettingsToDoc(*docs_, settings_.project.configDoc, kProjectRootPath);
        };
        AddPanelFactories(forms_, services);
    }
    // The panels over the settings as they are now, opened, and their views.
    void Make() {
        // The references come from forms_ and are kept as plain pointers, so this fixture never
        // deletes them. A panel of an unexpected type makes the dynamic_cast throw and fails the
        // test at once.
        output_ = &dynamic_cast<oucOutput&>(forms_.CreateOptionPanel("oucOutput"));
        docs_ = &dynamic_cast<oucBarcodeDocs&>(forms_.CreateOptionPanel("oucBarcodeDocs"));
        // The flag is up for both loads and down again before AfterLoad, so values arriving from
        // the document count as loading and not as edits.
        settings_.project.loadingConfig = true;
        LoadSettingsFromDoc(*docs_, settings_.project.configDoc, kProjectRootPath);
        LoadSettingsFromDoc(*output_, settings_.project.configDoc, kProjectRootPath);
        settings_.project.loadingConfig = false;
        docs_->AfterLoad();
        // When a test calls Make again, the new view is built first and the previous one is
        // destroyed by the assignment. The resize and show matter because isVisible is false for
        // every widget of a window that is not shown.
        view_ = std::make_unique<BarcodeDocsPanelView>(*docs_, PanelViewServices{});
        view_->resize(760, 560);
        view_->show();
    }
    QWidget* Frame(const char* name) { return test::FindIn<QGroupBox>(*view_, name); }
    template <class W>
    W* In(const char* frame, const char* name) {
        // Both frames hold widgets with the same object names, such as cmbBarcodeType, so a lookup
        // has to start from one frame. Searching the whole view could return the other barcode's
        // widget.
        return test::FindIn<W>(*Frame(frame), name);
    }
    void Click(const char* button) { In<QPushButton>("frmPrimary", button)->click(); }

    test::PanelSettings settings_;
    OptionForms forms_;
    oucOutput* output_ = nullptr;
    oucBarcodeDocs* docs_ = nullptr;
    // Declared after settings_ and forms_, so it is destroyed before them and the view goes while
    // they still exist.
    std::unique_ptr<BarcodeDocsPanelView> view_;
    std::deque<std::optional<std::string>> answers_;
    std::vector<std::string> prompts_;
    test::MessageBoxCapture boxes_;
};

TEST_F(BarcodeDocsPanelViewTest, TheSecondaryFrameAndItsFieldsFollowTheSecondBarcodesRole) {
    // Per role: whether the secondary frame shows, and whether its field names do. Role 103
    // separates the two, as it shows the frame with its type and length boxes but hides the field
    // names.
    const struct {
        const char* role;
        bool frame;
        bool fields;
    } cases[] = {{"", false, false}, {"101", false, false}, {"102", true, true}, {"103", true, false}, {"104", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.role);
        // The empty role writes nothing, so that pass sees a project without the setting. It has
        // to come first, because settings_ lives through the loop and a role once written stays
        // until the next one replaces it.
        if (*c.role != '\0') settings_.Set("Doc\\SecondaryBc", c.role);
        Make();
        EXPECT_TRUE(Frame("frmPrimary")->isVisible());
        EXPECT_EQ(Frame("frmSecondary")->isVisible(), c.frame);
        if (c.frame) {
            EXPECT_EQ(In<QWidget>("frmSecondary", "eucBcNameComboView")->isVisible(), c.fields);
            EXPECT_TRUE(In<QComboBox>("frmSecondary", "cmbBarcodeType")->isVisible());
            EXPECT_TRUE(In<QComboBox>("frmSecondary", "cmbBcLength")->isVisible());
        }
        EXPECT_TRUE(In<QWidget>("frmPrimary", "eucBcNameComboView")->isVisible());
        // Two Code 39 definitions without a filter tell nothing apart once the second is used.
        EXPECT_EQ(test::FindIn<QLabel>(*view_, "lblStatus")->text().isEmpty(), !c.frame);
    }
    // A new project's definitions.
    for (const char* frame : {"frmPrimary", "frmSecondary"}) {
        // The last pass left role 104 loaded, so both frames are in use here and must show the
        // same starting values.
        EXPECT_EQ(In<QComboBox>(frame, "cmbBarcodeType")->count(), 24);
        EXPECT_EQ(In<QComboBox>(frame, "cmbBarcodeType")->currentText(), "1-D: Code 39 Full ASCII");
        EXPECT_EQ(In<QComboBox>(frame, "cmbOrientation")->currentText(), "Any Angle");
        EXPECT_EQ(In<QComboBox>(frame, "cmbBcLength")->currentText(), "None");
    }
}

TEST_F(BarcodeDocsPanelViewTest, AStoredNoneSecondaryTypeIsShownAndKept) {
    settings_.Set("Doc\\SecondaryBc", "102");
    // In this key 101 is the stored form of the NONE type. The primary gets a different type so
    // that a lookup in the wrong frame would be noticed.
    settings_.Set("Barcode2\\Type", "101");
    settings_.Set("Barcode1\\Type", "3");
    Make();
    EXPECT_EQ(In<QComboBox>("frmSecondary", "cmbBarcodeType")->currentText().toStdString(), "NONE");
    EXPECT_EQ(In<QComboBox>("frmPrimary", "cmbBarcodeType")->currentText(), "1-D: Code 128");
    settings_.SaveFrom(*docs_);
    // The fallback "?" is returned for a missing key, so a type dropped on saving fails here just
    // as a changed one does.
    EXPECT_EQ(settings_.reader.GetString("Barcode2\\Type", "?"), "101");
}

TEST_F(BarcodeDocsPanelViewTest, TheStatusLineShowsTheCheckAfterEachEdit) {
    Make();
    test::Choose(In<QComboBox>("frmPrimary", "cmbBcLength"), 1);
    QLineEdit* from = In<QLineEdit>("frmPrimary", "txtBcLngMin_");
    // Selecting the text first makes the typed keys replace what the box held instead of adding to
    // it.
    from->selectAll();
    QTest::keyClicks(from, "10");
    QLineEdit* to = In<QLineEdit>("frmPrimary", "txtBcLngMax_");
    to->selectAll();
    QTest::keyClicks(to, "5");
    QLabel* status = test::FindIn<QLabel>(*view_, "lblStatus");
    EXPECT_EQ(status->text().toStdString(), "Min length greater than max length for primary barcode");
    // Nothing is selected this time, so the 0 goes behind the 5 and the maximum becomes 50. The
    // range 10 to 50 is valid and the message has to disappear with that single key.
    QTest::keyClicks(to, "0");
    EXPECT_EQ(status->text().toStdString(), "");
}

// The main window builds a panel's view again over the same model: each view's status listener
// goes with it, so an edit reaches the view shown once and no view that is gone.
TEST_F(BarcodeDocsPanelViewTest, AViewBuiltAgainLeavesOneStatusListener) {
    Make();
    // The reference count, taken with one view alive. It covers the model's own listeners plus
    // those of that view.
    const std::size_t listeners = docs_->Barcode1().ChangeListenerCount();
    // The new view subscribes while the old one is still alive, and the old one leaves with the
    // assignment. The next line covers the other order: a view that comes and goes while the shown
    // one stays.
    view_ = std::make_unique<BarcodeDocsPanelView>(*docs_, PanelViewServices{});
    std::make_unique<BarcodeDocsPanelView>(*docs_, PanelViewServices{}).reset();
    for (eucBarcodeValid* definition : {&docs_->Barcode1(), &docs_->Barcode2()})
        EXPECT_EQ(definition->ChangeListenerCount(), listeners);
    int notified = 0;
    // Added after the counts were compared, since this subscription raises the count of Barcode1
    // by one.
    const auto counter = docs_->Barcode1().SubscribeChanged([&notified] { ++notified; });
    view_->show();
    QLineEdit* from = In<QLineEdit>("frmPrimary", "txtBcLngMin_");
    test::Choose(In<QComboBox>("frmPrimary", "cmbBcLength"), 1);
    // One choice in the box gives one notification; a view writing the value back to the model as
    // a further change would make it two.
    EXPECT_EQ(notified, 1);
    from->selectAll();
    QTest::keyClicks(from, "10");
    QLineEdit* to = In<QLineEdit>("frmPrimary", "txtBcLngMax_");
    to->selectAll();
    QTest::keyClicks(to, "5");
    EXPECT_EQ(test::FindIn<QLabel>(*view_, "lblStatus")->text().toStdString(),
              "Min length greater than max length for primary barcode");
}

TEST_F(BarcodeDocsPanelViewTest, FieldsAreAddedRenamedAndDeletedThroughTheButtons) {
    settings_.Set("Doc\\FileName", "<OutputRoot>|<BcValue1-BarcodeField_1>_<BcValue2-BarcodeField_1>|.tif");
    Make();
    // A second view over the same Output model that Make loaded, so a rename made in the Barcodes
    // panel can be read from its text box.
    OutputPanelView output(*output_, PanelViewServices{});
    QComboBox* names = In<QComboBox>("frmPrimary", "cmbName");
    EXPECT_FALSE(names->isVisible());
    EXPECT_FALSE(In<QPushButton>("frmPrimary", "cmdRename")->isEnabled());
    EXPECT_FALSE(In<QWidget>("frmPrimary", "eucBcNameView")->isVisible());

    // Refused names are said and asked again; the proposal is the first free number.
    answers_ = {"", "Part:No", "BarcodeField_1"};
    // One click uses up all three answers: the empty name and the one with a colon are each
    // refused with a message, and the third is accepted.
    Click("cmdNew");
    EXPECT_EQ(prompts_.front(), "Field:BarcodeField_1");
    EXPECT_EQ(boxes_.Texts(), (std::vector<std::string>{"Name can not be empty",
                                                         "Name can not contain any of the characters < > :"}));
    EXPECT_TRUE(names->isVisible());
    EXPECT_EQ(names->currentText(), "BarcodeField_1");
    EXPECT_TRUE(In<QWidget>("frmPrimary", "eucBcNameView")->isVisible());
    EXPECT_TRUE(In<QPushButton>("frmPrimary", "cmdDeleteReport")->isEnabled());

    // The field's values, typed, are what the project stores.
    test::Choose(In<QComboBox>("frmPrimary", "cmbType"), 1);
    EXPECT_TRUE(In<QWidget>("frmPrimary", "frmSubstring")->isVisible());
    EXPECT_FALSE(In<QWidget>("frmPrimary", "frmDelimeterd")->isVisible());
    QLineEdit* start = In<QLineEdit>("frmPrimary", "txtStart_");
    start->selectAll();
    QTest::keyClicks(start, "3");
    eucBcNameCombo& model = docs_->Barcode1().NamesCtrl();
    // The store box holds the fields as XML and is already up to date after the key press, with no
    // save in between.
    EXPECT_NE(model.StoreBox().Text().find("<SubStart>3</SubStart>"), std::string::npos) << model.StoreBox().Text();

    // A duplicate: No asks again (then cancelled), Yes starts the field again.
    boxes_.Clear();
    boxes_.AnswerWith(MsgAnswer::No);
    answers_ = {"BarcodeField_1"};
    // The single answer is a duplicate. After No the prompt comes back, finds the queue empty and
    // counts as cancelled, so the field keeps its start of 3.
    Click("cmdNew");
    EXPECT_EQ(boxes_.Texts(),
              std::vector<std::string>{"Name Entry 'BarcodeField_1' is already defined.\r\nDo you want to replace it?"});
    EXPECT_EQ(start->text(), "3");
    boxes_.AnswerWith(MsgAnswer::Yes);
    answers_ = {"Other", "BarcodeField_1"};
    // The first click adds Other, the second enters the duplicate and gets Yes. Two names remain,
    // not three, because the existing entry is replaced.
    Click("cmdNew");
    Click("cmdNew");
    EXPECT_EQ(names->count(), 2);
    EXPECT_EQ(names->currentText(), "BarcodeField_1");
    EXPECT_EQ(start->text(), "1") << "the replaced field starts from the design values";

    // Rename carries the primary's macro into the Output panel's document name.
    answers_ = {"Part"};
    // Only the BcValue1 macro may change. The secondary's macro carries the same field name, so a
    // plain text replacement of the name would break it.
    Click("cmdRename");
    EXPECT_EQ(names->currentText(), "Part");
    EXPECT_EQ(test::FindIn<QLineEdit>(output, "txtFileOut_")->text().toStdString(),
              "<OutputRoot>|<BcValue1-Part>_<BcValue2-BarcodeField_1>|.tif");

    // Delete asks while the document name still names the field (the project rebuilt from the
    // Output panel, which now names Part), and keeps the field on No.
    settings_.Set("Doc\\FileName", output_->Control("txtFileOut_").Text());
    boxes_.Clear();
    boxes_.AnswerWith(MsgAnswer::No);
    Click("cmdDeleteReport");
    ASSERT_EQ(boxes_.Texts().size(), 1U);
    EXPECT_EQ(names->count(), 2);
    boxes_.AnswerWith(MsgAnswer::Yes);
    Click("cmdDeleteReport");
    EXPECT_EQ(names->count(), 1);
    EXPECT_EQ(names->currentText(), "Other");
    // Removing the last field brings the panel back to the state checked at the start: no name
    // list, no editor and no rename.
    Click("cmdDeleteReport");
    EXPECT_FALSE(names->isVisible());
    EXPECT_FALSE(In<QWidget>("frmPrimary", "eucBcNameView")->isVisible());
    EXPECT_FALSE(In<QPushButton>("frmPrimary", "cmdRename")->isEnabled());
}

TEST(ScreensTest, PrimaryAndSecondaryBarcodesInEachRole) {
    const struct {
        const char* role;
        const char* shot;
    } roles[] = {{"101", "barcodes-docs-secondary-unused"},
                 {"102", "barcodes-docs-secondary-same-page"},
                 {"103", "barcodes-docs-secondary-alternative"},
                 {"104", "barcodes-docs-secondary-folder-id"}};
    for (const auto& r : roles) {
        // Fresh settings, model and view for each role, so no picture depends on the one before
        // it.
        test::PanelSettings settings;
        settings.Set("Doc\\SecondaryBc", r.role);
        settings.Set("Barcode1\\Type", "3");
        settings.Set("Barcode2\\Type", "36");
        // One stored field named Part, so the primary frame is pictured with its name list and
        // field editor instead of the empty state.
        settings.Set("Barcode1\\Names\\Reports1",
                     "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><BcNames><NameEntry name=\"Part\"><NameID>1</NameID>"
                     "<SubStart>4</SubStart><SubLng>6</SubLng><Type>102</Type></NameEntry></BcNames>");
        oucBarcodeDocs model(settings.services);
        LoadSettingsFromDoc(model, settings.project.configDoc, kProjectRootPath);
        // Same order as in the fixture: load, then AfterLoad, then the view built over the
        // finished model.
        model.AfterLoad();
        BarcodeDocsPanelView view(model, {});
        view.resize(760, 520);
        view.show();
        EXPECT_TRUE(test::SaveScreenshot(view, r.shot));
    }
}

TEST(ScreensTest, FieldEditorForEachType) {
    const char* shots[] = {"field-all-data", "field-substring", "field-delimited", "field-index"};
    // The list index of the type also picks the file name, so the shots must stay in the order of
    // the type list. The type is set before the view is built, which makes the picture show the
    // view's first state.
    for (int index = 0; index < 4; ++index) {
        eucBcName model;
        model.TypeCombo().SetListIndex(index);
        BarcodeFieldEditorView view(model);
        view.resize(620, 36);
        view.show();
        EXPECT_TRUE(test::SaveScreenshot(view, shots[index]));
    }
}

}  // namespace
}  // namespace sv

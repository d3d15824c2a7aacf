/*
 * Feeds status XML and plain text into an oucStatus model and checks what a StatusPanelView built
 * on it shows: texts, visibility, enabled state and colours. Widgets are looked up by object name,
 * so these tests fail when a name in the view changes. Where a view is used, its model is made
 * first, because the view is constructed from it. The last test takes one panel through the stages
 * of a session and saves a screenshot at each stage.
 */
#include "panels/ui/StatusPanelView.h"

#include "foundation/UtilXmlAPI.h"
#include "foundation/ui/HelpDisplay.h"
#include "panels/oucStatus.h"

#include "tests/support/Screenshots.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace sv {
namespace {

// The member order matters here. The model's callbacks capture this and use session_ and viewAll_,
// so both are declared ahead of model_; view_ comes last and is therefore destroyed before the
// model it was built on.
class StatusPanelViewTest : public ::testing::Test {
protected:
    StatusPanelViewTest()
        : model_(StatusPanelServices{[] { return true; }, [this] { return session_; },
                                     [this](const XmlDoc&) { ++viewAll_; }}),
          view_(model_) {
        // Qt reports a child as visible only while its parents are shown, so without show() the
        // isVisible() checks that expect true would fail.
        view_.resize(720, 480);
        view_.show();
    }

    // ASSERT_NE needs a function that returns void, so a missing widget is recorded as a failure
    // with its name and null is still returned.
    template <class W>
    W* Find(const char* name) {
        W* widget = view_.findChild<W*>(QString::fromUtf8(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // Pending events are run after the update so that layout and posted changes are done before a
    // test reads the widgets.
    void Show(const char* status) {
        model_.UpdateStatus(OpenXml(status, true));
        QApplication::processEvents();
    }

    XmlDoc session_ = NewXmlDocument("SortivoResults");
    // Counts calls of the model's third service; one click on cmdViewExceptions must raise it from
    // 0 to 1.
    int viewAll_ = 0;
    oucStatus model_;
    StatusPanelView view_;
};

// One view goes through all the steps, so later checks build on earlier statuses: nothing
// received, then one exception without a documents count, then no exceptions with a documents
// count.
TEST_F(StatusPanelViewTest, ShowsTheModelsFieldsAsTheyChange) {
    EXPECT_EQ(Find<QLineEdit>("txtTF")->text(), "0");
    EXPECT_TRUE(Find<QLineEdit>("txtTF")->isReadOnly());
    EXPECT_FALSE(Find<QPushButton>("cmdViewExceptions")->isEnabled());
    EXPECT_FALSE(Find<QLineEdit>("txtPP")->isVisible());

    // DocumentsCount is left out on purpose: its absence hides txtPD and lblPD, and the next
    // status brings txtPD back with 3.
    Show(R"(<Status SessionId="2024-05-02_10-11-12" Pass="2" InputFileCount="3" InputPageCount="12"
            BarcodesCount="5" ExceptionsCount="1" LastException="Page 4: no barcode" Phase="CREATE DOCUMENT"
            Path="/in/a.tif" Page="4"><Message>one</Message><Message>two</Message></Status>)");
    EXPECT_EQ(Find<QLabel>("lblSessionID")->text(), "2024-05-02_10-11-12");
    EXPECT_EQ(Find<QLabel>("lblPass")->text(), "2");
    EXPECT_EQ(Find<QLabel>("lblPhase")->text(), "CREATE DOCUMENT");
    EXPECT_EQ(Find<QLineEdit>("txtTP")->text(), "12");
    EXPECT_EQ(Find<QLabel>("lblCF")->text(), "/in/a.tif");
    // Both Message elements are kept in document order with a blank line between them.
    EXPECT_EQ(Find<QPlainTextEdit>("txtOut")->toPlainText(), "one\n\ntwo");
    EXPECT_FALSE(Find<QLineEdit>("txtPD")->isVisible()) << "no documents count: barcode reporting";
    EXPECT_FALSE(Find<QLabel>("lblPD")->isVisible());
    // A label draws its text with the WindowText role and an edit box with the Text role, so the
    // two kinds of widget are checked under different palette roles.
    const QColor red(Qt::red);
    EXPECT_EQ(Find<QLabel>("lblPE")->palette().color(QPalette::WindowText), red);
    EXPECT_EQ(Find<QLineEdit>("txtPE")->palette().color(QPalette::Text), red);
    EXPECT_EQ(Find<QLineEdit>("txtEX")->palette().color(QPalette::Text), red);

    // An exceptions count of 0 must also take the red away again, not just leave it from the
    // status before.
    Show(R"(<Status ExceptionsCount="0" DocumentsCount="3"/>)");
    EXPECT_TRUE(Find<QLineEdit>("txtPD")->isVisible());
    EXPECT_EQ(Find<QLineEdit>("txtPD")->text(), "3");
    EXPECT_NE(Find<QLineEdit>("txtPE")->palette().color(QPalette::Text), red);

    // With false the new text replaces the earlier messages. No events are processed before the
    // check, so the view has to follow the model within the call.
    model_.DisplayText("Listing input", false);
    EXPECT_EQ(Find<QPlainTextEdit>("txtOut")->toPlainText(), "Listing input");

    // The button started disabled and must be enabled by now, even though the latest count is 0.
    // This is an ASSERT because a disabled button ignores the click that follows.
    ASSERT_TRUE(Find<QPushButton>("cmdViewExceptions")->isEnabled());
    QTest::mouseClick(Find<QPushButton>("cmdViewExceptions"), Qt::LeftButton);
    EXPECT_EQ(viewAll_, 1);
}

// The model shortens the path to 80 characters; the label shows that text in its own width, the
// middle of the folders giving way and the file name read to its end.
TEST_F(StatusPanelViewTest, TheCurrentFileShowsItsFileNameWholeInTheLabelsWidth) {
    // The path has 88 characters, 8 over the model's limit, so the model has to shorten it before
    // the label fits it to its width.
    const std::string path =
        "/srv/scans/received/north-east-branch/2026/december/week-51/batch-17/Output/ORD-2002.pdf";
    Show(("<Status SessionId=\"S\" Path=\"" + path + "\" Page=\"1\"/>").c_str());
    // The expected text is read from the model, and the two assertions make sure it really was
    // shortened and still ends in the file name; otherwise the loop would prove little.
    const QString shortened = QString::fromStdString(model_.Control("lblCF").Text());
    ASSERT_LT(shortened.size(), static_cast<int>(path.size()));
    ASSERT_TRUE(shortened.endsWith("/ORD-2002.pdf"));
    auto* label = Find<QLabel>("lblCF");
    const QFontMetrics metrics(label->font());
    const QString ellipsis(QChar(0x2026));
    bool whole = false;
    bool cut = false;
    // The widths run from ample to narrow. Which of them cut the text depends on the font, so the
    // branch is chosen by measuring, and the flags prove afterwards that both branches ran.
    for (const int width : {3000, 720, 560, 420}) {
        view_.resize(width, 480);
        QApplication::processEvents();
        const QString shown = label->text();
        SCOPED_TRACE(std::to_string(width) + ": " + shown.toStdString());
        EXPECT_LE(metrics.horizontalAdvance(shown), label->contentsRect().width()) << "nothing cut at the edge";
        EXPECT_TRUE(shown.endsWith("/ORD-2002.pdf"));
        if (metrics.horizontalAdvance(shortened) <= label->contentsRect().width()) {
            whole = true;
            EXPECT_EQ(shown, shortened);
            EXPECT_EQ(label->toolTip(), "");
        } else {
            cut = true;
            // Takes the part before the first ellipsis, such as "/srv/scans" from
            // "/srv/scans…/ORD-2002.pdf", which must be a prefix of the model's text.
            const QString start = shown.section(ellipsis, 0, 0);
            EXPECT_TRUE(start.startsWith("/") && shortened.startsWith(start)) << "the folders begin as they did";
            EXPECT_EQ(label->toolTip(), shortened) << "the whole text at hand";
        }
        // A label that demanded room for its full text would raise the panel's minimum width, and
        // the panel would end up wider than requested.
        EXPECT_EQ(view_.width(), width) << "the label never widened the panel";
    }
    EXPECT_TRUE(whole && cut) << "both a wide and a narrow label were seen";
}

// The inner block destroys the view while the model lives on. If the model still held a callback
// into the view, the DisplayText call would run it on a destroyed object. The model must also keep
// the text without a view.
TEST(StatusPanelViewLifetimeTest, TheModelOutlivesItsView) {
    oucStatus model(StatusPanelServices{[] { return true; }, [] { return NewXmlDocument("SortivoResults"); }, {}});
    {
        StatusPanelView view(model);
    }
    model.DisplayText("after the view", false);  // must not reach the gone view
    EXPECT_EQ(model.Control("txtOut").Text(), "after the view");
}

// The model is built without services here, so its help number must not depend on them. An empty
// result counts as no page.
TEST(StatusPanelHelpTest, ThePanelsHelpNumberHasAPage) {
    const oucStatus panel;
    EXPECT_NE(HelpTopicPage(DefaultHelpFile(), panel.HelpContextNmb()), "");
}

// The panel through a session: idle, while reading, and after it, as the demo job runs.
TEST(ScreensTest, StatusPanel) {
    // The service captures this variable by reference, so the document assigned further down is
    // what the model receives from then on. Until that assignment it gets a default-constructed
    // one.
    XmlDoc session;
    oucStatus model(StatusPanelServices{[] { return true; }, [&] { return session; }, {}});
    StatusPanelView view(model);
    view.resize(760, 520);
    EXPECT_TRUE(test::SaveScreenshot(view, "status-panel-idle"));

    // A start that failed before its session had results: its message alone.
    model.UpdateStatus(OpenXml(R"(<Status State="stopped" ExceptionsCount="0"><Message type="sessionFatalException">FATAL EXCEPTION: Unknown Macro: &lt;Scanner&gt;</Message></Status>)",
                               true));
    EXPECT_TRUE(test::SaveScreenshot(view, "status-panel-failed-start"));

    session = NewXmlDocument("SortivoResults");
    // Both steps carry the same SessionId and are applied in order to the same view, so the second
    // picture shows an update and not a fresh panel. The first gives Path as an attribute, the
    // second as a child element.
    const struct {
        const char* shot;
        const char* status;
    } steps[] = {
        {"status-panel-during",
         R"(<Status SessionId="2026-12-15_04-10-00" Pass="1" InputFileCount="2" InputPageCount="14"
              MeasuredPageCount="9" BarcodesCount="4" ExceptionsCount="0" DocumentsCount="3"
              Phase="READING BARCODES" State="running" Path="/home/user/scans/batch-0017.tif?image=9" Page="9">
              <Message type="imageMeasured">Page 9 of 14 read in 38.20mSec, 1 barcode</Message></Status>)"},
        {"status-panel-after",
         R"(<Status SessionId="2026-12-15_04-10-00" Pass="1" InputFileCount="2" InputPageCount="14"
              MeasuredPageCount="14" BarcodesCount="6" ExceptionsCount="1" DocumentsCount="5"
              LastException="/home/user/scans/batch-0017.pdf?image=3: page could not be read" Phase="DONE"
              State="running"><Path>/home/user/Documents/Output/INV-2026-0042.pdf</Path>
              <Message type="passSummary">Pass 1 done: 2 files, 14 pages, 5 documents, 1 exception
Session time 2.41s</Message><Message type="passExceptions">EXCEPTION: /home/user/scans/batch-0017.pdf?image=3
page could not be read</Message></Status>)"},
    };
    for (const auto& step : steps) {
        model.UpdateStatus(OpenXml(step.status, true));
        EXPECT_TRUE(test::SaveScreenshot(view, step.shot));
    }
}

}  // namespace
}  // namespace sv

// Texts of the user's that can be of any length, in the main window: an input source, a barcode
// field's name, a report's name and the current file of a session. None widens the window; each
// shows shortened in its box.
#include "editors/frmEnterName.h"
#include "foundation/UtilXmlAPI.h"
#include "panels/OptionPanelCatalogue.h"
#include "panels/oucBarcodeDocs.h"
#include "panels/oucInput.h"
#include "panels/oucStatus.h"

#include "tests/shell/ui/MainWindowFixture.h"
#include "tests/support/Screenshots.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace sv {
namespace {

using WindowLongTextsTest = test::MainWindowTest;

// Texts of the user's that can be long (a 260-character source, as a monitored share can have; a
// field or report name of any length) scroll or shorten in their boxes: the window keeps the size
// it has with short ones, and the panel's buttons and lists and the panel help button stay inside
// it. Each text is given while the window is open and is there when a window opens.
TEST_F(WindowLongTextsTest, NoLongTextWidensTheWindow) {
    std::string name = "incoming-scans-of-the-north-east-branch-office";
    while (name.size() < 240) name += "-and-more";
    const std::string source = "/mnt/scans/received/" + name;  // the list shortens middle folders only
    std::string typed;  // what the name prompt answers
    const auto open = [&]() -> MainWindow& {
        window_.reset();
        MainWindow& window = Window();
        window.runModal = [&window, &typed](QDialog& dialog) {
            dialog.show();
            window.EnterName().txtName().setText(QString::fromStdString(typed));
            window.EnterName().OKButton().click();
            return dialog.result();
        };
        window.show();
        QApplication::processEvents();
        return window;
    };
    const auto addField = [&](const std::string& field) {
        typed = field;
        form_.PanelOf<oucBarcodeDocs>(kBarcodeDocsPanelKey)->Barcode1().NamesCtrl().Add();
    };
    const auto addReport = [&](const std::string& report) {
        typed = report;
        window_->PopUpCommands().Services().newReport("<$RSES>");
    };
    const struct {
        const char* what;
        const char* panel;
        std::function<void()> shortText;
        std::function<void()> longText;
    } cases[] = {
        {"an input source", kInputPanelKey,
         [&] { form_.PanelOf<oucInput>(kInputPanelKey)->SetSourceText("\"/in\""); },
         [&] {
             oucInput& input = *form_.PanelOf<oucInput>(kInputPanelKey);
             input.SetSourceText("\"" + source + "\"");
             ASSERT_EQ(input.Control("cmbSources").Items().size(), 1u);
             EXPECT_GE(input.Control("cmbSources").Items()[0].text.size(), 250u) << "listed long";
         }},
        {"one source of three", kInputPanelKey,
         [&] { form_.PanelOf<oucInput>(kInputPanelKey)->SetSourceText("\"/in\" \"/in/a\" \"/in/b.tif\""); },
         [&] {
             form_.PanelOf<oucInput>(kInputPanelKey)
                 ->SetSourceText("\"/in\" \"" + source + "\" \"" + source + "/" + name + ".tif\"");
         }},
        {"a field name", kBarcodeDocsPanelKey, [&] { addField("Invoice"); }, [&] { addField(name); }},
        {"a report name", kReportsPanelKey, [&] { addReport("Daily"); }, [&] { addReport(name); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MainWindow& before = open();
        before.SetForm(c.panel);
        c.shortText();
        QApplication::processEvents();
        const QSize size = before.size();
        const int minimum = before.minimumSizeHint().width();
        c.longText();
        for (const bool reopened : {false, true}) {
            SCOPED_TRACE(reopened ? "in a window opened with it" : "in the open window");
            MainWindow& window = reopened ? open() : *window_;
            window.SetForm(c.panel);
            QApplication::processEvents();
            EXPECT_EQ(window.width(), size.width());
            EXPECT_EQ(window.height(), size.height());
            EXPECT_LE(window.minimumSizeHint().width(), minimum);
            std::vector<QWidget*> inside{window.findChild<QWidget*>("cmdPanelHelp")};
            for (QWidget* widget : window.CurrentPanelView()->findChildren<QWidget*>()) {
                if (widget->isVisible() && (qobject_cast<QAbstractButton*>(widget) || qobject_cast<QComboBox*>(widget))) {
                    inside.push_back(widget);
                }
            }
            for (QWidget* widget : inside) {
                const QRect at(widget->mapTo(&window, QPoint(0, 0)), widget->size());
                EXPECT_TRUE(window.rect().contains(at)) << widget->objectName().toStdString();
            }
        }
    }
}

// The shots run again on a real X server (`make screens`).
using ScreensWindowLongTexts = test::MainWindowTest;

// Long texts of the user's where they show in the window: the current file of a session, a
// monitored share as the input source, and a report's name.
TEST_F(ScreensWindowLongTexts, MainWindowWithLongTexts) {
    const std::string share = "/mnt/scans/incoming-scans-of-the-north-east-branch-office-and-its-sub-offices-for-the-"
                              "accounts-department-december-2026-week-51-scanner-07";
    form_.PanelOf<oucInput>(kInputPanelKey)->SetSourceText("\"" + share + "\" \"/in\"");
    MainWindow& window = Window();
    window.show();
    window.SetForm(kInputPanelKey);
    EXPECT_TRUE(test::SaveScreenshot(window, "main-window-long-input-source"));

    window.SetForm(kStatusPanelKey);
    run_.SessionDoc() = OpenXml("<SortivoResults/>", true);  // a session is running
    form_.PanelOf<oucStatus>(kStatusPanelKey)
        ->UpdateStatus(OpenXml("<Status SessionId=\"2026-12-15_21-40-00\" Pass=\"1\" Phase=\"CREATE DOCUMENT\" "
                               "InputFileCount=\"3\" InputPageCount=\"12\" DocumentsCount=\"2\" ExceptionsCount=\"0\" "
                               "Path=\"/home/operator/Documents/Sortivo/2026/December/Week-51/Customer-Orders/Output/"
                               "ORD-2002.pdf\" Page=\"1\"/>",
                               true));
    EXPECT_TRUE(test::SaveScreenshot(window, "status-panel-current-file-name"));

    window.runModal = [&window](QDialog& dialog) {
        dialog.show();
        window.EnterName().txtName().setText(
            "Monthly session report of the north-east branch office for the accounts department and the auditors");
        window.EnterName().OKButton().click();
        return dialog.result();
    };
    window.SetForm(kReportsPanelKey);
    window.PopUpCommands().Services().newReport("<$RSES>");
    EXPECT_TRUE(test::SaveScreenshot(window, "main-window-long-report-name"));
}

}  // namespace
}  // namespace sv

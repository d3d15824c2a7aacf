// Every window the program opens, reached as a user reaches it (the main window with each panel,
// its menus, the panels' buttons, the windows those open): each fits the smallest screen the
// program is made for, shows no control over another when made as small as it can be, and is
// titled, for the eye and for a screen reader, in words a user reads;
// on a real screen (`make screens`, also at 1024x768, 1024x600 and 800x600) each opens within the
// screen's available area.
#include "editors/FileNameEditor.h"
#include "editors/frmPageSelect.h"
#include "foundation/MessageBox.h"
#include "foundation/ui/QtMessageBoxes.h"
#include "foundation/ui/frmFileSelector.h"
#include "panels/OptionPanelCatalogue.h"
#include "panels/ui/ProfilePanelView.h"
#include "panels/ui/ProfileShowWindow.h"
#include "reports/ui/ReportsPanelView.h"
#include "reports/ui/frmFieldsSelector.h"

#include "tests/shell/ui/DemoWindowTest.h"
#include "tests/shell/ui/WindowWalk.h"
#include "tests/support/Screenshots.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sv {
namespace {

class EveryWindowTest : public test::ProgramWindowTest {
protected:
    // Opens every window of the program in turn and hands each, shown, to `visit` (a modal one
    // is hidden again after). The main window comes with each panel of both goals when
    // `everyPanel`, else with the Input, the Barcodes and the Output panel. Returns the windows visited by name.
    std::vector<std::string> VisitEveryWindow(const std::function<void(QWidget&, const std::string&)>& visit,
                                              bool everyPanel) {
        std::vector<std::string> visited;
        const auto look = [&](QWidget& window, const std::string& shown) {
            window.show();
            QApplication::processEvents();
            visited.push_back(test::WindowLabel(window));
            visit(window, shown.empty() ? visited.back() : visited.back() + "-" + shown);
        };
        const auto lookModal = [&](QDialog& dialog) {
            look(dialog, "");
            dialog.hide();
            return 0;
        };
        ForEachPanel([&](const std::string& goal, const std::string& key) {
            const bool shot = key == kInputPanelKey || key == kOutputPanelKey || key == kBarcodeDocsPanelKey;
            if (everyPanel || (goal == "Documents" && shot)) look(Window(), goal + "-" + key);
        });
        Window().ToolbarClick("Documents");
        Window().runModal = lookModal;
        for (const char* entry : {"mnuSessionsMgr", "mnuSupportRequest", "mnuHelpAbout", "mnuFilePreferences"}) {
            Window().MenuEntry(entry)->trigger();
        }
        Window().MenuEntry("mnuHelpContent")->trigger();
        EXPECT_NE(Window().Help().Window(), nullptr);
        if (Window().Help().Window() != nullptr) {
            look(*Window().Help().Window(), "");
            Window().Help().Window()->hide();
        }

        // The name-template editor of an Edit button, its macro grid, and the windows beside it.
        Window().NameEditor().runModal = lookModal;
        Shown<QPushButton>(kOutputPanelKey, "cmdEdit")->click();
        lookModal(Window().NameEditor().Grid());
        lookModal(Window().EnterName());
        frmFileSelector fileList(&Window());
        lookModal(fileList);
        frmPageSelect pages(&Window());
        lookModal(pages);

        // The Profile panel's picture of the document mode.
        Shown<QPushButton>(kProfilePanelKey, "cmdIllustrate")->click();
        auto* profile = dynamic_cast<ProfilePanelView*>(Window().CurrentPanelView());
        EXPECT_TRUE(profile != nullptr && profile->Picture() != nullptr);
        if (profile != nullptr && profile->Picture() != nullptr) {
            look(*profile->Picture(), "");
            profile->Picture()->hide();
        }

        // The Reports panel's field selector.
        Window().SetForm(kReportsPanelKey);
        auto* reports = dynamic_cast<ReportsPanelView*>(Window().CurrentPanelView());
        EXPECT_NE(reports, nullptr);
        if (reports != nullptr) lookModal(reports->FieldsSelector());

        // A message box.
        const std::unique_ptr<QMessageBox> box = MakeQtMessageBox(
            {"Zip file is created: \n/home/ann/Documents/SvRequest.scanhost.zip", "Sortivo", MsgButtons::Ok}, &Window());
        lookModal(*box);
        Window().SetForm(kInputPanelKey);
        return visited;
    }
};

// The names of the windows a user can open; each must be reached.
const char* const kEveryWindow[] = {"frmSV",           "frmSessionsMgr",    "frmRequestSupport", "frmAbout",
                                    "frmPreferences",  "frmHelp",           "frmFileNameEditor", "frmShowMacros",
                                    "frmEnterName",    "frmFileSelector",   "frmPageSelect",     "frmProfileShow",
                                    "frmFieldsSelector", "QMessageBox"};

TEST_F(EveryWindowTest, EachFitsTheSmallestScreenAndIsTitledInWords) {
    StartProgram();
    std::map<std::string, std::vector<std::string>> faults;  // window (and panel shown) -> what is wrong
    QSize mainLeast;
    const std::vector<std::string> visited = VisitEveryWindow(
        [&](QWidget& window, const std::string& name) {
            faults[name] = test::WindowFaults(window);
            if (&window == &Window()) mainLeast = mainLeast.expandedTo(test::LeastSize(window));
        },
        true);
    // Every window made on the way, also one no step above named.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // Pop-ups (menus, a combo box's list, tool tips) are no windows of their own.
        if (!widget->isWindow() || widget->windowType() == Qt::Popup || widget->windowType() == Qt::ToolTip) continue;
        const std::string name = test::WindowLabel(*widget);
        if (std::find(visited.begin(), visited.end(), name) == visited.end()) faults[name] = test::WindowFaults(*widget);
    }
    for (const char* window : kEveryWindow) {
        EXPECT_NE(std::find(visited.begin(), visited.end(), window), visited.end()) << window << " was not reached";
    }
    for (const auto& [name, wrong] : faults) {
        SCOPED_TRACE(name);
        EXPECT_EQ(wrong, std::vector<std::string>{});
    }
    // The main window scrolls its panel where the screen is lower or narrower: it fits 800 by 600.
    EXPECT_LE(mainLeast.width(), 800);
    EXPECT_LE(mainLeast.height(), 600 - (768 - test::kSmallestWindowArea.height()));
}

// A main window smaller than its panel shows the panel's caption and help button and scrolls the
// panel to its last control.
TEST_F(EveryWindowTest, ASmallMainWindowScrollsItsPanel) {
    StartProgram();
    Window().SetForm(kOutputPanelKey);
    Window().resize(780, 520);
    QApplication::processEvents();
    auto* scroll = Window().findChild<QScrollArea*>(QStringLiteral("scrPanel"));
    ASSERT_NE(scroll, nullptr);
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
    EXPECT_GT(scroll->horizontalScrollBar()->maximum(), 0);
    for (const char* name : {"cmdPanelHelp", "lblDialog"}) {
        QWidget* widget = Window().findChild<QWidget*>(QString::fromUtf8(name));
        ASSERT_NE(widget, nullptr) << name;
        EXPECT_TRUE(Window().rect().contains(QRect(widget->mapTo(&Window(), QPoint()), widget->size()))) << name;
    }
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    scroll->horizontalScrollBar()->setValue(scroll->horizontalScrollBar()->maximum());
    const QRect panel(Window().CurrentPanelView()->mapTo(scroll->viewport(), QPoint()),
                      Window().CurrentPanelView()->size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(panel.bottomRight()));
}

// At the window's own size every panel shows whole; lower, a panel scrolls only when it is itself
// higher than the window (a higher panel shown earlier leaves no scroll bar to a lower one).
TEST_F(EveryWindowTest, AtItsOwnSizeNoPanelScrolls) {
    StartProgram();
    auto* scroll = Window().findChild<QScrollArea*>(QStringLiteral("scrPanel"));
    ASSERT_NE(scroll, nullptr);
    for (const int round : {1, 2}) {
        ForEachPanel([&](const std::string& goal, const std::string& key) {
            Window().resize(900, 640);
            QApplication::processEvents();
            SCOPED_TRACE(goal + " " + key + " round " + std::to_string(round));
            EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0);
            EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0);
        });
    }
    // Lower: the Profile panel scrolls, the Input panel shown after it still shows whole.
    Window().ToolbarClick("Documents");
    Window().resize(900, 560);
    Window().SetForm(kProfilePanelKey);
    QApplication::processEvents();
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
    Window().SetForm(kInputPanelKey);
    QApplication::processEvents();
    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0);
}

// On the screen the shots run on (`make screens` runs them at 1600x1200, 1024x768, 1024x600 and
// 800x600): every window opens within the screen's available area. A shot of the screen with each
// window is named after the screen's size.
using ScreensEveryWindow = EveryWindowTest;

TEST_F(ScreensEveryWindow, EachOpensWithinTheScreen) {
    StartProgram();
    const QRect area = Window().screen()->availableGeometry();
    const std::string size = std::to_string(Window().screen()->geometry().width()) + "x" +
                             std::to_string(Window().screen()->geometry().height());
    const auto within = [&](QWidget& window, const std::string& name) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window)) << name;
        QApplication::processEvents();
        EXPECT_TRUE(area.contains(window.frameGeometry()))
            << name << " at " << window.x() << "," << window.y() << " " << window.width() << "x" << window.height()
            << " on " << size;
        // Shots of the small screens: the main window's with the Output and the Barcodes panel (the
        // highest) stand for every panel; each other window once.
        const bool main = &window == &Window();
        const bool panelShot =
            name.find(kOutputPanelKey) != std::string::npos || name.find(kBarcodeDocsPanelKey) != std::string::npos;
        if (area.width() <= 1024 && (!main || panelShot)) {
            QImage shot;
            EXPECT_TRUE(QTest::qWaitFor([&] { return !test::OneColour(shot = window.screen()->grabWindow(0).toImage()); },
                                        10000));
            EXPECT_TRUE(test::SaveScreenshot(shot, "screen-" + size + "-" + name));
        }
    };
    VisitEveryWindow(within, false);
}

}  // namespace
}  // namespace sv

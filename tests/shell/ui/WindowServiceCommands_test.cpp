// The main window driven as a controlling service drives it: "hide" and "show" hide and show the
// window and its tray icon and the status file says so, -sh keeps both hidden until "show", and
// the tray icon steps through its four pictures while a run is active. Also the Input panel's
// source button, whose chosen folder the Monitor command sees at once, and the name editor's sample
// file button, whose chosen sample is saved at once.
#include "editors/FileNameEditor.h"
#include "editors/FileNameEditorModel.h"
#include "foundation/UtilXmlAPI.h"
#include "foundation/ui/FileDialogRunner.h"
#include "foundation/ui/ProgramIcons.h"
#include "panels/OptionPanelCatalogue.h"
#include "sessioncore/RunState.h"
#include "shell/ProjectConfig.h"
#include "shell/ProjectFiles.h"

#include "tests/shell/ui/DemoWindowTest.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TempDir.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QToolButton>

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

namespace sv {
namespace {

class WindowServiceCommandsTest : public test::ProgramWindowTest {
protected:
    // Started as the plan says, answering in a status file of the test.
    void Start(bool hidden) {
        RunPlan plan = InteractivePlan();
        plan.bStartHidden = hidden;
        StartProgram(plan);
        program_.services.status.Configure(statusFile_, false, static_cast<long>(::getpid()));
        Window().trayAvailable = [] { return true; };
    }
    // Carries out a command as a message from the controlling program; the status file's
    // `visible` after it.
    std::string Send(const std::string& message) {
        program_.services.Commands().HandleMessage(message);
        const XmlDoc doc = OpenXml(statusFile_, false, 0.0);
        return doc ? doc->document_element().attribute("visible").value() : "(no status file)";
    }
    bool WindowShown() { return Window().isVisible(); }
    bool TrayShown() { return Window().TrayIconShown(); }

    test::TempDir dir_;
    std::string statusFile_ = dir_.File("status.xml");
};

TEST_F(WindowServiceCommandsTest, HideAndShowTakeTheWindowAndItsTrayIconAwayAndBringThemBack) {
    Start(false);
    ASSERT_TRUE(WindowShown());
    ASSERT_TRUE(TrayShown());

    EXPECT_EQ(Send("$$$hide"), "0");
    EXPECT_FALSE(WindowShown());
    EXPECT_FALSE(TrayShown());

    EXPECT_EQ(Send("<SvServiceCommand command='show' idx='4'/>"), "1");
    EXPECT_TRUE(WindowShown());
    EXPECT_TRUE(TrayShown());
    EXPECT_EQ(GetXmlValue(OpenXml(statusFile_, true)->document_element(), "@idx", ""), "4");

    // Shown again during a run, the window shows the run.
    Window().SetForm(kOutputPanelKey);
    Send("$$$hide");
    program_.run.gRunControl().SetStopEnabled(true);
    EXPECT_EQ(Send("$$$show"), "1");
    EXPECT_EQ(program_.form.forms.Current()->Key, kStatusPanelKey);
    program_.run.gRunControl().SetStopEnabled(false);
}

TEST_F(WindowServiceCommandsTest, StartedHiddenTheWindowAndItsTrayIconWaitForShow) {
    Start(true);
    EXPECT_FALSE(WindowShown());
    EXPECT_FALSE(TrayShown());
    EXPECT_EQ(Send("$$$status"), "0");

    EXPECT_EQ(Send("$$$show"), "1");
    EXPECT_TRUE(WindowShown());
    EXPECT_TRUE(TrayShown());
    EXPECT_EQ(program_.form.forms.Current()->Key, kInputPanelKey) << "the first activation shows the Input panel";
}

TEST_F(WindowServiceCommandsTest, TheTrayIconStepsThroughItsFourPicturesWhileARunIsActive) {
    Start(false);
    ServiceCommands& commands = program_.services.Commands();
    const auto tick = [&] {
        commands.OnCommandMailTick();  // no command waiting: the tray's turn
        return Window().TrayPicture();
    };
    EXPECT_EQ(tick(), "MagTL") << "idle: the first picture, the window's icon";

    program_.run.gRunControl().SetStopEnabled(true);
    std::vector<std::string> shown;
    std::vector<QImage> images;
    QSystemTrayIcon* tray = Window().findChild<QSystemTrayIcon*>("clsSysTray1");
    ASSERT_NE(tray, nullptr);
    for (int i = 0; i < 5; ++i) {
        shown.push_back(tick());
        images.push_back(tray->icon().pixmap(32, 32).toImage());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"MagTR", "MagBR", "MagBL", "MagTL", "MagTR"}));
    for (int i = 0; i < 3; ++i) EXPECT_NE(images[i], images[i + 1]) << "each step draws another picture";
    EXPECT_EQ(images[0], images[4]);

    // Hidden, the icon changes nothing; the run's end brings the first picture back.
    Send("$$$hide");
    tick();
    EXPECT_EQ(Window().TrayPicture(), "MagTR");
    Send("$$$show");
    program_.run.gRunControl().SetStopEnabled(false);
    EXPECT_EQ(tick(), "MagTL");
}

TEST_F(WindowServiceCommandsTest, AFolderChosenWithTheSourceButtonEnablesMonitorAtOnce) {
    Start(false);
    const std::string scans = dir_.Folder("scans");
    program_.form.commands.Timer1Tick();
    ASSERT_FALSE(program_.form.commands.MonitorEnabled()) << "no source yet";

    auto* button = Shown<QToolButton>(kInputPanelKey, "cmdList");
    ASSERT_NE(button, nullptr);
    button->click();
    QAction* selectFolder = nullptr;
    for (QAction* item : Window().PopUpMenu().Menu().actions()) {
        if (item->text() == "Select Folder") selectFolder = item;
    }
    ASSERT_NE(selectFolder, nullptr);
    const FileDialogHook previous = SetFileDialogHook([&scans](QFileDialog& dialog) {
        dialog.selectFile(QString::fromStdString(scans));
        static_cast<QDialog&>(dialog).accept();
    });
    selectFolder->trigger();
    SetFileDialogHook(previous);
    Window().PopUpMenu().Menu().hide();

    // The next idle tick sees the folder: Monitor and its toolbar button are enabled.
    program_.form.commands.Timer1Tick();
    EXPECT_TRUE(program_.form.commands.MonitorEnabled());
    EXPECT_TRUE(Window().ToolbarButton("Monitor")->isEnabled());
    // The working configuration holds it too.
    XmlDoc working;
    ASSERT_TRUE(LoadProjectFile(working, WorkingConfigPath()));
    EXPECT_NE(GetXmlValue(working->document_element(), "Root/Input/Source", "").find(scans), std::string::npos);
}

// The name-template editor's sample file button works like the source button: the sample its
// menu's command puts in is saved with the working configuration.
TEST_F(WindowServiceCommandsTest, TheSampleFileChosenFromTheEditorsMenuIsSavedAtOnce) {
    Start(false);
    const std::string scan = dir_.Write("scans/batch.tif", "not read here");
    Window().SetForm(kInputPanelKey);
    program_.form.forms.Current()->uc->Control("txtSource_").SetText(scan);
    program_.form.project.SaveConfigLocal();

    FileNameEditor& editor = Window().NameEditor();
    std::string shown;
    editor.runModal = [&](QDialog& dialog) {
        dialog.show();
        editor.Window().cmdBrowseInputFile().click();
        QAction* inputSource = nullptr;
        for (QAction* item : Window().PopUpMenu().Menu().actions()) {
            if (item->text() == "Input Panel Source") inputSource = item;
        }
        EXPECT_NE(inputSource, nullptr);
        if (inputSource != nullptr) inputSource->trigger();
        Window().PopUpMenu().Menu().hide();
        shown = editor.Model().SampleControls().Control(kSampleFileBox).Text();
        return QDialog::Rejected;
    };
    auto* edit = Shown<QPushButton>(kOutputPanelKey, "cmdEdit");
    ASSERT_NE(edit, nullptr);
    edit->click();
    ASSERT_EQ(shown, scan);

    XmlDoc working;
    ASSERT_TRUE(LoadProjectFile(working, WorkingConfigPath()));
    EXPECT_EQ(GetXmlValue(working->document_element(), "Root/Sample/File", ""), scan);
}

// The shot runs again on a real X server (`make screens`).
using ScreensTrayPictures = WindowServiceCommandsTest;

TEST_F(ScreensTrayPictures, TheFourPicturesOfARunningSession) {
    QImage row(4 * 72 + 8, 80, QImage::Format_ARGB32);
    row.fill(QColor(0xe8, 0xec, 0xf0));
    QPainter painter(&row);
    int x = 8;
    for (const char* name : {"MagTL", "MagTR", "MagBR", "MagBL"}) {
        painter.drawPixmap(x, 8, ProgramIcon(name).pixmap(64, 64));
        x += 72;
    }
    painter.end();
    EXPECT_TRUE(test::SaveScreenshot(row, "tray-pictures"));
}

}  // namespace
}  // namespace sv

// The program as the window start makes it, started in this process on the offscreen platform,
// alone or beside a fresh demo job.
#pragma once

#include "foundation/ui/FileDialogRunner.h"
#include "panels/OptionPanelCatalogue.h"
#include "shell/Program.h"
#include "shell/RunPlan.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/WindowStart.h"

#include "tests/support/TempDir.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace sv::test {

// The files below the folder by path below it: documents (.tif, .pdf) with their page counts,
// other files with 0.
std::map<std::string, int> FilesBelow(const std::filesystem::path& folder);

// The program as the window start makes it, started in this process on the offscreen platform
// with the plan given (by default no options: the main window with the working configuration).
class ProgramWindowTest : public ::testing::Test {
protected:
    static RunPlan InteractivePlan() {
        RunPlan plan;
        plan.mode = RunMode::Interactive;
        plan.load = PlanLoad::WorkingState;
        plan.bConfigLoaded = true;
        plan.bShowWindow = true;
        return plan;
    }
    void StartProgram(const RunPlan& plan = InteractivePlan()) {
        program_.Start(plan, &windows_);
        ASSERT_NE(windows_.Window(), nullptr);
    }
    void TearDown() override { windows_.CloseMainWindow(); }

    MainWindow& Window() { return *windows_.Window(); }

    // File > Open Project, the dialog answered with the path.
    void OpenProject(const std::string& path) {
        const FileDialogHook previous = SetFileDialogHook([&path](QFileDialog& dialog) {
            dialog.selectFile(QString::fromStdString(path));
            static_cast<QDialog&>(dialog).accept();
        });
        Window().MenuEntry("mnuFileLoadConfig")->trigger();
        SetFileDialogHook(previous);
    }

    // Shows each option panel of both goals in turn (Documents first) and calls `shown` with the
    // goal's button and the panel's key; a panel the goal does not offer is passed over.
    void ForEachPanel(const std::function<void(const std::string& goal, const std::string& key)>& shown) {
        for (const char* goal : {"Documents", "Reports"}) {
            Window().ToolbarClick(goal);
            for (const OptionPanelInfo& info : kOptionPanels) {
                const std::string key(info.key);
                Window().SetForm(key);
                if (program_.form.forms.Current() == nullptr || program_.form.forms.Current()->Key != key) continue;
                shown(goal, key);
            }
        }
    }

    // The panel's view shown, and a widget of it by name (inside the frame, when one is named).
    template <class W>
    W* Shown(const char* key, const char* name, const char* frame = nullptr) {
        Window().SetForm(key);
        QWidget* view = Window().CurrentPanelView();
        if (view != nullptr && frame != nullptr) view = view->findChild<QGroupBox*>(QString::fromUtf8(frame));
        W* widget = view != nullptr ? view->findChild<W*>(QString::fromUtf8(name)) : nullptr;
        EXPECT_NE(widget, nullptr) << key << " " << name;
        return widget;
    }
    // A check box or option button clicked on its indicator, as the user does.
    static void Click(QAbstractButton* button) {
        if (button != nullptr) QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    }
    // The item selected with the user's activation.
    static void Choose(QComboBox* combo, int index) {
        if (combo == nullptr) return;
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }

    Program program_;
    QtWindowLayer windows_;
};

#if defined(SV_DEMO_JOB)

// The program's window beside a fresh demo job.
class DemoWindowTest : public ProgramWindowTest {
protected:
    void SetUp() override {
        ASSERT_EQ(QProcess::execute(SV_DEMO_JOB, {QString::fromStdString(job_.path())}), 0);
        StartProgram();
    }

    TempDir job_;
};

#endif

}  // namespace sv::test

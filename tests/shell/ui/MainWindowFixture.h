// A main-window model loaded with its nine panels and no session runner, and its window, for the
// tests of the window's own behaviour.
#pragma once

#include "engine/RunContext.h"
#include "foundation/clsXmlSettings.h"
#include "processing/MacroCatalogue.h"
#include "processing/clsMacros.h"
#include "reports/DesktopOpener.h"
#include "shell/MainForm.h"
#include "shell/ui/MainWindow.h"

#include "tests/support/MessageBoxCapture.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace sv::test {

class NoSession : public ISessionRunner {
public:
    void BuildSources() override { ++sourceLists; }
    void DoExec(bool) override { ++sessions; }
    int sourceLists = 0;
    int sessions = 0;
};

// The desktop's opener: records what it was asked to open and answers as told.
class RecordingOpener : public IDesktopOpener {
public:
    bool Open(const std::string& path) override {
        opened.push_back(path);
        return succeeds;
    }
    std::vector<std::string> opened;
    bool succeeds = true;
};

// A loaded main-window model with its nine panels (the Status panel ninth) and its window.
class MainWindowTest : public ::testing::Test {
protected:
    MainWindowTest() : form_(run_, session_) {
        BuildMacroTable(macros_);
        form_.Load();
        form_.project.SaveConfigLocal();
    }
    ~MainWindowTest() override {
        window_.reset();
    }

    MainWindow& Window(bool configOnly = false) {
        form_.commands.configOnlyMode = configOnly;
        window_ = std::make_unique<MainWindow>(form_, macros_, opener_);
        return *window_;
    }

    std::vector<std::string> TreeTexts() const {
        std::vector<std::string> texts;
        QTreeWidget& tree = window_->OptionTree();
        for (int i = 0; i < tree.topLevelItemCount(); ++i) texts.push_back(tree.topLevelItem(i)->text(0).toStdString());
        return texts;
    }

    QTreeWidgetItem* Node(const std::string& text) const {
        const auto found = window_->OptionTree().findItems(QString::fromStdString(text), Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.front();
    }

    clsXmlSettings settings_;  // the project of the program under test
    RunContext run_{settings_};
    NoSession session_;
    MainForm form_;
    clsMacros& macros_ = run_.gMacros();
    RecordingOpener opener_;
    MessageBoxCapture boxes_;
    std::unique_ptr<MainWindow> window_;
};

}  // namespace sv::test

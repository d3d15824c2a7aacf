// The reports of the demo job set up in the window and the session found again in the sessions
// manager: an output pages report per document with its fields chosen in the field selector and
// a barcode value file report are added in the Reports panel, the session runs from the toolbar
// and writes them; the sessions manager lists the session's files and deletes it with its
// output files, keeping the inputs and the value files written beside them.
#include "editors/frmEnterName.h"
#include "foundation/ui/frmFileSelector.h"
#include "panels/OptionPanelCatalogue.h"
#include "reports/ui/ReportsPanelView.h"
#include "reports/ui/frmFieldsSelector.h"
#include "reports/ui/frmSessionsMgr.h"
#include "sessioncore/DataFolders.h"

#include "tests/shell/ui/DemoWindowTest.h"
#include "tests/support/MessageBoxCapture.h"

#include <QAction>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace sv {
namespace {

#if defined(SV_DEMO_JOB)

namespace fs = std::filesystem;

std::vector<std::string> FilesIn(const fs::path& folder, const std::string& ending) {
    std::vector<std::string> files;
    if (!fs::exists(folder)) return files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && name.ends_with(ending)) files.push_back(entry.path().string());
    }
    return files;
}

std::string FirstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

using ReportsWindowJobTest = test::DemoWindowTest;

// The Reports panel's view is kept while the window lives: a goal chosen on the toolbar after it
// was first shown still hides (or shows again) the pages reports the goal does not write.
TEST_F(ReportsWindowJobTest, TheShownReportsFollowTheGoalChosenOnTheToolbar) {
    test::MessageBoxCapture boxes;
    OpenProject(job_.File("demo.svp"));
    const auto listed = [this] {
        Window().SetForm(kReportsPanelKey);
        std::vector<std::string> names;
        QWidget* view = Window().CurrentPanelView();
        auto* list = view != nullptr ? view->findChild<QListWidget*>(QStringLiteral("lstA")) : nullptr;
        EXPECT_NE(list, nullptr);
        if (list == nullptr) return names;
        for (int i = 0; i < list->count(); ++i) names.push_back(list->item(i)->text().toStdString());
        return names;
    };
    const std::vector<std::string> documents = listed();
    ASSERT_EQ(documents, (std::vector<std::string>{"Output pages", "Session report"}));
    Window().ToolbarClick("Reports");
    EXPECT_EQ(listed(), std::vector<std::string>{"Session report"});
    Window().ToolbarClick("Documents");
    EXPECT_EQ(listed(), documents);
    EXPECT_TRUE(boxes.Requests().empty()) << ::testing::PrintToString(boxes.Texts());
}

TEST_F(ReportsWindowJobTest, ReportsAddedInThePanelAreWrittenAndTheSessionIsDeletedWithItsFiles) {
    test::MessageBoxCapture boxes;
    OpenProject(job_.File("demo.svp"));
    Window().SetForm(kReportsPanelKey);
    auto* view = dynamic_cast<ReportsPanelView*>(Window().CurrentPanelView());
    ASSERT_NE(view, nullptr);

    std::string menuChoice;
    std::string typedName;
    std::function<void(QDialog&)> onModal;
    const auto runModal = [&](QDialog& dialog) {
        dialog.show();
        if (auto* prompt = dynamic_cast<frmEnterName*>(&dialog)) {
            prompt->txtName().setText(QString::fromStdString(typedName));
            prompt->OKButton().click();
        } else if (onModal) {
            onModal(dialog);
        }
        if (dialog.isVisible()) dialog.hide();
        return dialog.result();
    };
    view->EditorServices().chooseFromMenu = [&](QWidget&, const std::vector<MenuChoice>&) {
        return std::exchange(menuChoice, "");
    };
    view->EditorServices().runModal = runModal;
    Window().runModal = runModal;

    // An output pages report per document, its last field taken out in the field selector.
    menuChoice = "<$RDOC>";
    typedName = "Pages per document";
    view->cmdNew().click();
    ASSERT_NE(view->Editor(), nullptr);
    ASSERT_EQ(view->Editor()->objectName().toStdString(), "rucDOC");
    menuChoice = "PDOC";
    view->Editor()->findChild<QPushButton*>("cmdPagesDefault")->click();
    onModal = [&](QDialog&) {
        frmFieldsSelector& selector = view->FieldsSelector();
        ASSERT_EQ(selector.lstS().count(), 4);
        selector.lstS().item(3)->setSelected(true);
        selector.cmdDelete().click();
        selector.OKButton().click();
    };
    view->Editor()->findChild<QPushButton*>("cmdPagesSelect")->click();
    onModal = nullptr;
    menuChoice = "<$RBCV>";
    typedName = "Values";
    view->cmdNew().click();
    EXPECT_EQ(view->lstA().count(), 4);

    Window().ToolbarButton("Start")->trigger();
    EXPECT_TRUE(boxes.Requests().empty()) << ::testing::PrintToString(boxes.Texts());
    const fs::path reports = job_.path() + "/out/Reports";
    std::vector<std::string> perDocument;
    for (const std::string& file : FilesIn(reports, ".svd.csv")) {
        if (fs::path(file).filename() != "DocumentPagesReport.svd.csv") perDocument.push_back(file);
    }
    ASSERT_EQ(perDocument.size(), 5u) << "one file per output document";
    for (const std::string& file : perDocument) {
        EXPECT_EQ(FirstLine(file), "\"DpgPath\",\"DpgPage\",\"DipPath\"") << file;
    }
    const std::vector<std::string> values = FilesIn(job_.path() + "/scans/Reports", ".dat");
    EXPECT_FALSE(values.empty()) << "a value file per barcode beside the inputs";
    const std::vector<std::string> inputs = FilesIn(job_.path() + "/scans", "");

    // The sessions manager lists the session's files and deletes it with them.
    const std::string results = FindResultsSafe(program_.run);
    ASSERT_TRUE(fs::exists(results));
    // Deleting sessions needs two listed: an older session of another job.
    test::WriteText((fs::path(results).parent_path() / "2000-01-01_00-00-00.other.svr.xml").string(),
              "<SortivoResults><session sessionId='2000-01-01_00-00-00' computer='other'/></SortivoResults>");
    std::vector<std::string> listed;
    onModal = [&](QDialog& dialog) {
        if (auto* list = dynamic_cast<frmFileSelector*>(&dialog)) {
            listed = list->GetCollection();
            return;
        }
        auto* manager = dynamic_cast<frmSessionsMgr*>(&dialog);
        ASSERT_NE(manager, nullptr);
        QTableWidget& grid = manager->grd();
        int row = -1;
        for (int r = 0; r < grid.rowCount(); ++r) {
            if (grid.item(r, kColPath)->text().toStdString() == results) row = r;
        }
        ASSERT_GE(row, 0) << "the session is listed";
        grid.setCurrentCell(row, 1);
        grid.selectRow(row);
        manager->MenuEntry("mnuViewFileList")->trigger();
        boxes.AnswerWith(MsgAnswer::Yes);
        manager->MenuEntry("mnuEditDelete")->trigger();
        manager->cmdDone().click();
    };
    Window().MenuEntry("mnuSessionsMgr")->trigger();

    EXPECT_GE(listed.size(), 5u + perDocument.size());
    for (const std::string& file : perDocument) {
        EXPECT_NE(std::find(listed.begin(), listed.end(), file), listed.end()) << file;
        EXPECT_FALSE(fs::exists(file)) << file;
    }
    EXPECT_FALSE(fs::exists(results));
    EXPECT_TRUE(FilesIn(job_.path() + "/out", ".tif").empty());
    EXPECT_EQ(FilesIn(job_.path() + "/scans", ""), inputs) << "the inputs are untouched";
    for (const std::string& value : values) EXPECT_TRUE(fs::exists(value)) << "outside the output root: kept";
    ASSERT_FALSE(boxes.Texts().empty());
    EXPECT_NE(boxes.Texts().back().find(values.front()), std::string::npos) << "and listed";
}

#endif

}  // namespace
}  // namespace sv

// The sessions manager window offscreen over stored sessions made at test time: the grid and its
// sort by header clicks (numbers as numbers), the menus following the selection, deleting with
// and without the output files, the View entries through the desktop opener, Load Project and
// Exit, the keyboard shortcuts; and the pictures of `make screens`.
#include "reports/ui/frmSessionsMgr.h"

#include "tests/reports/StoredSessions.h"
#include "tests/support/MessageBoxCapture.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TempDir.h"

#include "foundation/ui/QtMessageBoxes.h"
#include "foundation/ui/frmFileSelector.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QApplication>

#include <gtest/gtest.h>

#include <filesystem>

namespace sv::test {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// Builds the window over a temporary sessions folder, with fakes for the desktop opener and the
// message boxes. Nothing is listed until a test calls Init, so sessions are stored first, and
// stored again or removed before a further Init.
class SessionsWindowTest : public ::testing::Test {
protected:
    SessionsWindowTest() {
        window.Model().summaryRetrySeconds = 0;
        // The dialog is shown and hidden without a modal loop. If it is the file selector, its
        // list is kept in listed first; the 0 returned is Qt's value for a rejected dialog.
        window.runModal = [this](QDialog& dialog) {
            dialog.show();
            if (auto* selector = dynamic_cast<frmFileSelector*>(&dialog)) listed = selector->GetCollection();
            dialog.hide();
            return 0;
        };
    }

    // Returns the path of the stored results file, which is also what the grid keeps in its hidden
    // path column. The outputs go to a folder of their own for each id, the one Root() names.
    std::string Store(const std::string& id, int inputFiles = 2, std::vector<std::string> exceptions = {}) {
        return StoreSessionWithOutputs(folder, tmp.path() + "/out", id, inputFiles, std::move(exceptions));
    }
    std::string Root(const std::string& id) const { return tmp.path() + "/out/" + id; }
    Strings Column(int col) const {
        Strings cells;
        for (int r = 0; r < window.grd().rowCount(); ++r) cells.push_back(window.grd().item(r, col)->text().toStdString());
        return cells;
    }
    std::string Caption(int col) const { return window.grd().horizontalHeaderItem(col)->text().toStdString(); }
    void SelectRows(int first, int last) {
        window.grd().clearSelection();
        // NoUpdate moves the current cell without selecting it, so the range set next is the whole
        // selection. It covers all columns, as a selection of full rows does.
        window.grd().setCurrentCell(first, 1, QItemSelectionModel::NoUpdate);
        window.grd().setRangeSelected(QTableWidgetSelectionRange(first, 0, last, kSessionsColumns - 1), true);
    }
    bool Enabled(const char* entry) const { return window.MenuEntry(entry)->isEnabled(); }

    // The order matters: folder is made from tmp, and window takes opener, projects and folder.
    // Destruction runs in reverse, so the window goes first and the temporary folder outlives all
    // that uses it.
    TempDir tmp;
    std::string folder = tmp.path() + "/Sessions/";
    FakeOpener opener;
    StoredProjectReader projects;
    MessageBoxCapture boxes;
    frmSessionsMgr window{opener, projects, folder};
    Strings listed;
};

TEST_F(SessionsWindowTest, TheGridSortsNumbersAsNumbersAndTheMenusFollowTheSelection) {
    Store("2026-12-13_08-00-00", 9);
    Store("2026-12-14_10-00-00", 10, {"Stopped"});
    Store("2026-12-12_07-00-00", 2);
    window.Init();
    EXPECT_EQ(window.windowTitle().toStdString(), "Sortivo Sessions Manager");
    ASSERT_EQ(window.grd().rowCount(), 3);
    EXPECT_TRUE(window.grd().isColumnHidden(kColPath));
    // The sessions were stored out of order, and Init lists the newest first: 14, 13 and 12
    // December, with 10, 9 and 2 files.
    EXPECT_EQ(Column(5), (Strings{"10", "9", "2"}));
    EXPECT_TRUE(Enabled("mnuViewExeptions")) << "the newest, selected, has an exception";

    // Calling the header's signal directly stands for a click. The first click sorts upwards and
    // marks the caption with ">", the second turns the order round and marks it "<". Sorted as
    // text, the column would read 10, 2, 9.
    window.grd().horizontalHeader()->sectionClicked(5);
    EXPECT_EQ(Caption(5), "> Files");
    EXPECT_EQ(Column(5), (Strings{"2", "9", "10"}));
    EXPECT_FALSE(Enabled("mnuViewResultXml")) << "after a sort no session is selected";
    EXPECT_FALSE(Enabled("mnuEditDelete"));
    window.grd().horizontalHeader()->sectionClicked(5);
    EXPECT_EQ(Caption(5), "< Files");
    EXPECT_EQ(Column(5), (Strings{"10", "9", "2"}));

    // Row 1 is the session with nine files in either direction. It was stored without an
    // exception, so the exceptions entry stays off while the others come on.
    SelectRows(1, 1);
    EXPECT_TRUE(Enabled("mnuViewResultXml"));
    EXPECT_FALSE(Enabled("mnuViewExeptions"));
    EXPECT_TRUE(Enabled("mnuEditDelete"));
    EXPECT_TRUE(window.MenuEntry("mnuLoad")->isVisible());
    window.grd().clearSelection();
    EXPECT_FALSE(Enabled("mnuEditDelete") || Enabled("mnuViewFileList"));
}

TEST_F(SessionsWindowTest, DeleteWithAndWithoutTheOutputFiles) {
    const std::string a = Store("2026-12-12_07-00-00", 2);
    const std::string b = Store("2026-12-13_08-00-00", 2);
    const std::string only = Store("2026-12-14_10-00-00", 2);
    const std::string input = tmp.Write("scans/in.tif", "pages");
    window.Init();  // only, b, a

    SelectRows(1, 2);  // b and a
    // Yes takes the output files along with the sessions; the shortcut test below answers No to
    // the same question.
    boxes.AnswerWith(MsgAnswer::Yes);
    window.MenuEntry("mnuEditDelete")->trigger();
    EXPECT_FALSE(fs::exists(a) || fs::exists(b));
    EXPECT_FALSE(fs::exists(Root("2026-12-12_07-00-00"))) << "the emptied output folders go too";
    EXPECT_EQ(Column(kColPath), Strings{only});

    // One session left: it is selected, yet Delete Sessions needs two listed sessions.
    EXPECT_TRUE(Enabled("mnuViewResultXml"));
    EXPECT_FALSE(Enabled("mnuEditDelete"));
    window.MenuEntry("mnuEditDelete")->trigger();
    EXPECT_TRUE(fs::exists(only));
    EXPECT_EQ(window.grd().rowCount(), 1);
    EXPECT_TRUE(fs::exists(input)) << "inputs are never touched";
}

TEST_F(SessionsWindowTest, ViewEntriesOpenTheSelectedSessionAndLoadProjectCloses) {
    const std::string path = Store("2026-12-14_10-00-00", 2);
    window.Init();
    window.MenuEntry("mnuViewResultXml")->trigger();
    EXPECT_EQ(opener.opened, Strings{path});
    window.MenuEntry("mnuViewFileList")->trigger();
    // The list comes from the file selector the entry opens, caught by runModal before it was
    // hidden. It names the document and the report the session wrote, not its inputs.
    EXPECT_EQ(listed, (Strings{Root("2026-12-14_10-00-00") + "/Output/doc.pdf",
                               Root("2026-12-14_10-00-00") + "/Reports/session.csv"}));

    std::string asked;
    window.supportRequest = [&](const std::string& results) { asked = results; };
    window.MenuEntry("mnSupport")->trigger();
    EXPECT_EQ(asked, path);

    // A results file gone since the listing is not handed to the desktop.
    fs::remove(path);
    opener.opened.clear();
    window.MenuEntry("mnuViewResultXml")->trigger();
    EXPECT_TRUE(opener.opened.empty());

    // The results file was removed above, so the session is stored again under the same id. The
    // window is shown before Init, or the later check that it is hidden would prove nothing.
    Store("2026-12-14_10-00-00", 2);
    window.show();
    window.Init();
    EXPECT_EQ(window.sLoadConfig(), "");
    window.MenuEntry("mnuLoad")->trigger();
    EXPECT_EQ(window.sLoadConfig(), path);
    EXPECT_FALSE(window.isVisible());
    window.Init();
    EXPECT_EQ(window.sLoadConfig(), "") << "every opening starts without a choice";

    // The flag is read when the window is prepared, so it takes effect with the next Init.
    window.Model().bSessionsOnly = true;
    window.Init();
    EXPECT_FALSE(window.MenuEntry("mnuLoad")->isVisible());
}

TEST_F(SessionsWindowTest, TheShortcutsReachTheirCommands) {
    const std::string a = Store("2026-12-12_07-00-00", 2);
    Store("2026-12-13_08-00-00", 2);
    window.Init();
    window.show();
    // Qt delivers shortcuts only within the active window, so the test waits for activation and
    // gives the grid the focus before any key is sent.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.grd().setFocus();
    SelectRows(1, 1);  // the older session
    QTest::keyClick(&window.grd(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(opener.opened, Strings{a});
    QTest::keyClick(&window.grd(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(listed.size(), 2u);
    // No still deletes the session itself, as the missing results file shows. One row is left, and
    // the second Del must not raise another question: the count of requests stays at 1.
    boxes.AnswerWith(MsgAnswer::No);
    QTest::keyClick(&window.grd(), Qt::Key_Delete);
    EXPECT_FALSE(fs::exists(a));
    EXPECT_EQ(window.grd().rowCount(), 1);
    // With one session listed the Del key does nothing.
    QTest::keyClick(&window.grd(), Qt::Key_Delete);
    EXPECT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(window.grd().rowCount(), 1);
}

using ScreensSessionsWindowTest = SessionsWindowTest;

TEST_F(ScreensSessionsWindowTest, SeveralSessionsSortedAndTheDeleteQuestion) {
    Store("2026-12-12_07-00-00", 2);
    Store("2026-12-13_08-00-00", 12, {"Stopped"});
    Store("2026-12-14_10-00-00", 9);
    Store("2026-12-15_09-30-00", 1);
    window.Init();
    window.show();
    EXPECT_TRUE(SaveScreenshot(window, "sessions-manager"));
    // Sorted upwards by files the rows read 1, 2, 9, 12, so rows 2 and 3 are the sessions with
    // nine and twelve files.
    window.grd().horizontalHeader()->sectionClicked(5);
    SelectRows(2, 3);
    EXPECT_TRUE(SaveScreenshot(window, "sessions-manager-sorted"));

    // The question a delete asks, as the window shows it.
    boxes.AnswerWith(MsgAnswer::Cancel);
    window.MenuEntry("mnuEditDelete")->trigger();
    ASSERT_EQ(boxes.Requests().size(), 1u);
    // The capture answered the question without showing it. The recorded request is turned into a
    // real message box here, only for the picture.
    const std::unique_ptr<QMessageBox> question = MakeQtMessageBox(boxes.Requests()[0], &window);
    EXPECT_TRUE(SaveScreenshot(*question, "sessions-manager-delete-question"));
}

}  // namespace
}  // namespace sv::test

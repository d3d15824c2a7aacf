/*
 * Checks the file and folder dialogs with real QFileDialog objects. DialogTest installs the Qt
 * provider and a hook; a test puts the user's behaviour into act_, calls a dialog function, and
 * the hook notes the dialog's settings and runs act_ on it. The test then compares the returned
 * path and the noted settings. The separate filter test needs no dialog, and another one checks
 * that without a hook on the offscreen platform the functions return at once with an empty result.
 */
#include "foundation/ui/FileDialogRunner.h"
#include "foundation/ui/QtFileDialogs.h"
#include "foundation/ui/UtilGetFolderName.h"

#include "foundation/UtilFileSystem.h"

#include "tests/support/TempDir.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace sv {
namespace {

TEST(QtFileDialogFilterTest, WindowsFiltersBecomeNameFilters) {
    // A filter is a row of pairs, description and patterns, divided by bars. The patterns in
    // brackets are rebuilt from the second part, so "(*.tif, *.jpg)" becomes "(*.tif *.tiff
    // *.jpg)". "*.*" turns into "*", because Qt would take the dot literally and miss names
    // without one. A leading "!" is dropped, an empty description is filled with the patterns, and
    // a description without patterns gives no filter.
    const struct {
        std::string filter;
        QStringList expected;
    } cases[] = {
        {"Text (*.txt)|*.txt|All Files (*.*)|*.*|", {"Text (*.txt)", "All Files (*)"}},
        {"Files (*.tif;*.tiff) |*.tif;*.tiff|All Files (*.*)|*.*|", {"Files (*.tif *.tiff)", "All Files (*)"}},
        {"Files (*.svp)|*.svp|All Files (*.*)|*.*|", {"Files (*.svp)", "All Files (*)"}},
        {"Images (TIFF)|*.tif", {"Images (TIFF) (*.tif)"}},  // brackets that are not the patterns stay
        {"Image Files (*.tif, *.jpg)|*.tif;*.tiff;*.jpg|", {"Image Files (*.tif *.tiff *.jpg)"}},
        {"!Projects|*.svp|", {"Projects (*.svp)"}},
        {"|*.xml|", {"*.xml (*.xml)"}},
        {"Broken|", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToQtNameFilters(c.filter), c.expected) << c.filter;
    }
}

// What the OK button does (QFileDialog's own accept, reached through QDialog).
void Accept(QFileDialog& d) {
    static_cast<QDialog&>(d).accept();
}

// Drives every dialog of a test through the hook: the hook receives the dialog, and
// `act` decides what the user does.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousProvider_ = SetFileDialogProvider(&ShowQtFileDialog);
        previousHook_ = SetFileDialogHook([this](QFileDialog& dialog) {
            ++shown_;
            // The settings are noted before act_ runs, since act_ may change or close the dialog.
            seenTitle_ = dialog.windowTitle();
            seenDirectory_ = QDir::cleanPath(dialog.directory().absolutePath());
            seenFilters_ = dialog.nameFilters();
            seenSuffix_ = dialog.defaultSuffix();
            seenReadOnly_ = dialog.testOption(QFileDialog::ReadOnly);
            if (act_) act_(dialog);
        });
    }
    void TearDown() override {
        // The hook captures the fixture, so it must not stay installed after the test.
        SetFileDialogHook(previousHook_);
        SetFileDialogProvider(previousProvider_);
    }
    std::string MakeFile(const std::string& name) {
        const std::string path = Dir() + "/" + name;
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete when the path is returned.
        std::ofstream(path) << "x";
        return path;
    }
    // Cleaned in the same way as seenDirectory_, so that the two can be compared as text.
    std::string Dir() const { return QDir::cleanPath(QString::fromStdString(dir_.path())).toStdString(); }

    test::TempDir dir_;
    // The user's part in the next dialog; it can be replaced between two calls. When empty, the
    // dialog ends without a choice.
    std::function<void(QFileDialog&)> act_;
    int shown_ = 0;
    QString seenTitle_;
    QString seenDirectory_;
    QStringList seenFilters_;
    QString seenSuffix_;
    bool seenReadOnly_ = false;
    FileDialogProvider previousProvider_;
    FileDialogHook previousHook_;
};

TEST_F(DialogTest, OpenDialogReturnsTheChosenFiles) {
    const std::string a = MakeFile("a.tif");
    const std::string b = MakeFile("b.tif");
    act_ = [&](QFileDialog& d) {
        d.selectFile(QString::fromStdString(a));
        Accept(d);
    };
    EXPECT_EQ(OpenFileDialogForExt(Dir() + "/", "*.tif;*.tiff", false, false), a);
    EXPECT_EQ(seenTitle_, "Enter File Name");
    EXPECT_EQ(seenDirectory_.toStdString(), Dir());
    EXPECT_EQ(seenFilters_, (QStringList{"Files (*.tif *.tiff)", "All Files (*)"}));

    act_ = [&](QFileDialog& d) {
        // Several files are typed as quoted names relative to the dialog's folder. They come back
        // as full paths, each in quotes and followed by a blank.
        d.selectFile("\"a.tif\" \"b.tif\"");
        Accept(d);
    };
    EXPECT_EQ(ShowOpenFileDialog(Dir(), "", false, true), "\"" + a + "\" \"" + b + "\" ");

    // The size, type and date columns are not cut short by a wide name column.
    act_ = [](QFileDialog& d) {
        const auto* view = d.findChild<QTreeView*>(QStringLiteral("treeView"));
        // A failed assertion leaves just this lambda, not the whole test.
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->header()->sectionResizeMode(0), QHeaderView::Stretch);
        for (int column = 1; column < view->header()->count(); ++column)
            EXPECT_EQ(view->header()->sectionResizeMode(column), QHeaderView::ResizeToContents) << column;
        d.reject();
    };
    EXPECT_EQ(ShowOpenFileDialog(Dir(), "", false, false), "");

    act_ = nullptr;  // closed without a choice
    EXPECT_EQ(ShowOpenFileDialog(Dir(), "", false, false), "");
}

TEST_F(DialogTest, SaveDialogAppendsTheDefaultExtension) {
    act_ = [&](QFileDialog& d) {
        // The name is typed without an extension, so the result has to get .svp from the default
        // suffix. The name old.svp from the call only serves as the starting proposal.
        d.selectFile(QString::fromStdString(Dir() + "/report"));
        Accept(d);
    };
    EXPECT_EQ(SaveFileDialogForExt(Dir() + "/old.svp", "svp", "svp", false), Dir() + "/report.svp");
    EXPECT_EQ(seenSuffix_, "svp");
    EXPECT_EQ(seenFilters_.front(), "Files (*.svp)");

    // An existing file is chosen without a question: its callers decide about replacing it.
    const std::string existing = MakeFile("exists.svp");
    act_ = [&](QFileDialog& d) {
        d.selectFile(QString::fromStdString(existing));
        Accept(d);
    };
    EXPECT_EQ(ShowSaveFileDialog(existing, "", "svp", false), existing);

    // A folder proposes the mask "*.*", which must not come back as the chosen name.
    act_ = [](QFileDialog& d) { Accept(d); };
    // One folder that exists and one that does not, since the mask could come through in either
    // case.
    for (const std::string& initial : {Dir() + "/", std::string("/no-such-folder/")}) {
        const std::string chosen = ShowSaveFileDialog(initial, "", "svp", false);
        EXPECT_EQ(chosen.find('*'), std::string::npos) << initial << " gave " << chosen;
    }
}

TEST_F(DialogTest, FolderPickerStartsAtTheNearestExistingFolder) {
    // Neither missing nor deeper exists, so the dialog starts two levels up in Dir(). The path is
    // passed by reference and holds the chosen folder afterwards.
    std::string path = Dir() + "/missing/deeper";
    act_ = [&](QFileDialog& d) {
        d.selectFile(QString::fromStdString(Dir()));
        Accept(d);
    };
    EXPECT_EQ(GetFolderName(nullptr, path, "", false), Dir());
    EXPECT_EQ(path, Dir());
    EXPECT_EQ(seenDirectory_.toStdString(), Dir());
    EXPECT_EQ(seenTitle_, "Please choose a folder:");
    EXPECT_FALSE(seenReadOnly_);

    act_ = [](QFileDialog& d) { d.reject(); };
    EXPECT_EQ(BrowseForFolder(nullptr, Dir(), "Pick one", true), "");
    EXPECT_EQ(seenTitle_, "Pick one");
    // The last argument decides whether the picker is read-only; it was false in the call above.
    EXPECT_TRUE(seenReadOnly_);

    std::string nowhere = "/no-such-root-folder/a/b";
    // Going up from an absolute path ends at the root. A relative path runs out of parts and gives
    // an empty string, and the argument itself is changed along with the result.
    EXPECT_EQ(ExistingFolderOf(nowhere), "/");
    std::string relative = "no-such-relative-folder/x";
    EXPECT_EQ(ExistingFolderOf(relative), "");
    EXPECT_EQ(relative, "");
}

TEST(DialogWithoutDisplayTest, NothingWaitsForAUser) {
    ASSERT_FALSE(CanRunFileDialogs());  // the tests run on the offscreen platform, without a hook
    // Should a dialog run all the same, close it so that the test fails instead of hanging.
    bool hadToClose = false;
    // The timer can fire only while an event loop runs, and a modal dialog would run one. So
    // hadToClose stays false if no dialog was opened.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            hadToClose = true;
            modal->close();
        }
    });
    closer.start(200);

    // Installs the real provider, so that the empty results come from its own check and not from a
    // prepared answer.
    const FileDialogProvider previous = SetFileDialogProvider(&ShowQtFileDialog);
    EXPECT_EQ(ShowOpenFileDialog("/", "", false, false), "");
    EXPECT_EQ(ShowSaveFileDialog("/tmp/x.svp", "", "svp", false), "");
    SetFileDialogProvider(previous);
    std::string path = "/";
    EXPECT_EQ(GetFolderName(nullptr, path, "", false), "");
    EXPECT_FALSE(hadToClose);
}

TEST_F(DialogTest, SpecialFoldersAreTheProgramsFolders) {
    EXPECT_EQ(GetSpecialFolderPath(kCsidlPersonal), GetMyDocumentsFolder());
    // An unknown folder number gives an empty path instead of an error.
    EXPECT_EQ(GetSpecialFolderPath(12345), "");
}

}  // namespace
}  // namespace sv

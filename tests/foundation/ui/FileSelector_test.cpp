/*
 * Checks the path list twice: first FileSelectorList by itself, then frmFileSelector with its real
 * widgets over such a list. The tests of the list call its methods directly and compare the shown
 * entries with the real paths handed back. The dialog tests find widgets by object name, press
 * them and read the result from the dialog, while file dialogs, message boxes and the opening of
 * paths are replaced by hooks that record or answer. Those hooks are global for file dialogs, so a
 * test that sets one puts the previous one back. The last test saves a screenshot of both modes.
 */
#include "foundation/ui/FileSelectorList.h"
#include "foundation/ui/frmFileSelector.h"

#include "foundation/MessageBox.h"
#include "foundation/UtilFileSystem.h"
#include "foundation/ui/FileDialogRunner.h"

#include "tests/support/MessageBoxCapture.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

namespace sv {
namespace {

class FileSelectorListTest : public ::testing::Test {
protected:
    // The framework builds a new fixture for each test, so a test starts with its own temporary
    // folder and an empty list.
    test::TempDir dir_;
    FileSelectorList list_;
};

TEST_F(FileSelectorListTest, AddKeepsOneEntryPerPathAndMarksMissingOnes) {
    const std::string a = dir_.Write("a.tif", "x");
    const std::string folder = dir_.Folder("in");
    const std::string missing = dir_.File("gone.pdf");
    // The path a is given twice and kept once, so four arguments make three entries. File() only
    // names a path without writing it, which is why missing gets the prefix.
    list_.Add({a, folder, missing, a});
    EXPECT_EQ(list_.Entries(), (std::vector<std::string>{a, folder, "(DOES NOT EXIST) " + missing}));
    EXPECT_EQ(list_.ItemsText(), "3 Items");
    EXPECT_EQ(list_.LastFile(), a);
    EXPECT_EQ(list_.LastFolder(), folder);

    EXPECT_FALSE(list_.AddS(missing)) << "the same path, shown with or without the prefix";
    // Names that differ in letter case are different files here.
    const std::string upper = dir_.Write("A.tif", "y");
    EXPECT_TRUE(list_.AddS(upper));
    EXPECT_EQ(list_.ItemsText(), "4 Items");

    // The paths handed back are the real ones.
    EXPECT_EQ(list_.GetString(), "\"" + a + "\" \"" + folder + "\" \"" + missing + "\" \"" + upper + "\" ");
    EXPECT_EQ(list_.GetCollection(), (std::vector<std::string>{a, folder, missing, upper}));

    // An empty string is not ignored here: it empties the list and still counts as success.
    EXPECT_TRUE(list_.AddS(""));
    EXPECT_EQ(list_.ItemsText(), "0 Items");
    EXPECT_EQ(list_.GetString(), "");
}

TEST_F(FileSelectorListTest, AddStringSplitsAQuotedList) {
    const std::string a = dir_.Write("with blank.tif", "x");
    const std::string b = dir_.Write("b.tif", "x");
    list_.AddString("\"" + a + "\" \"" + b + "\" ");
    EXPECT_EQ(list_.GetCollection(), (std::vector<std::string>{a, b}));
    // b is already in the list, so the size stays 2.
    list_.AddString(b);  // one unquoted path
    EXPECT_EQ(list_.Entries().size(), 2u);
}

TEST_F(FileSelectorListTest, PasteAddsTheExistingPathsOfEveryLine) {
    const std::string a = dir_.Write("a.tif", "x");
    const std::string b = dir_.Write("b c.tif", "x");
    // Mixes both kinds of line end, an empty line, bare paths and a line with two quoted paths. Of
    // the four paths three exist, so Paste returns 3; the missing one is skipped, whereas Add
    // would keep it with the prefix.
    const std::string text = a + "\r\n\r\n\"" + b + "\" \"" + dir_.File("missing.tif") + "\"\n" + dir_.path();
    EXPECT_EQ(list_.Paste(text), 3);
    EXPECT_EQ(list_.GetCollection(), (std::vector<std::string>{a, b, dir_.path()}));
    // The result counts new entries, and a is already listed.
    EXPECT_EQ(list_.Paste(a), 0);
}

TEST_F(FileSelectorListTest, AddFolderEndsWithASeparatorAndUsesTheDocumentsMacro) {
    list_.AddFolder(dir_.path());
    EXPECT_EQ(list_.Entries().back(), dir_.path() + "/");
    EXPECT_EQ(list_.LastFolder(), dir_.path() + "/");
    std::filesystem::create_directories(GetMyDocumentsFolder() + "/scans");
    // A folder below the documents folder is stored with the macro in place of the real start of
    // its path.
    list_.AddFolder(GetMyDocumentsFolder() + "/scans");
    EXPECT_EQ(list_.Entries().back(), "<MyDocuments>/scans/");
    // An empty folder leaves the list as it is, unlike AddS, which empties it for an empty string.
    list_.AddFolder("");  // cancelled picker
    EXPECT_EQ(list_.Entries().size(), 2u);
}

TEST_F(FileSelectorListTest, RemoveAndRemoveAll) {
    list_.Add({"/x/1", "/x/2", "/x/3", "/x/4"});
    list_.Remove({});
    EXPECT_EQ(list_.Entries().size(), 4u);
    // Indexes count from 0 and mean positions before the call. 3 takes out /x/4, 1 takes out /x/2
    // once although it is given twice, and 9 and -1 lie outside the list and are ignored, which
    // leaves /x/1 and /x/3.
    list_.Remove({3, 1, 1, 9, -1});
    EXPECT_EQ(list_.GetCollection(), (std::vector<std::string>{"/x/1", "/x/3"}));

    // Catches the question in place of a real box. Until AnswerWith is called it gives the default
    // answer of the request, here No.
    test::MessageBoxCapture boxes;
    EXPECT_FALSE(list_.RemoveAll()) << "No is the default answer";
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Requests()[0].text, "Do you want to remove all entries?");
    EXPECT_EQ(boxes.Requests()[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(boxes.Requests()[0].defaultAnswer, MsgAnswer::No);
    EXPECT_EQ(list_.Entries().size(), 2u);
    boxes.AnswerWith(MsgAnswer::Yes);
    EXPECT_TRUE(list_.RemoveAll());
    EXPECT_EQ(list_.ItemsText(), "0 Items");
}

TEST_F(FileSelectorListTest, WhatTheShowFileModeOpens) {
    const std::string doc = dir_.Write("out/doc.pdf", "x");
    const std::string launcher = dir_.Write("out/evil.desktop", "[Desktop Entry]");
    const std::string program = dir_.Write("out/run.sh", "#!/bin/sh\n");
    // With the execute bit set, opening the script could run it, which is what the case is about.
    chmod(program.c_str(), 0755);
    const std::string out = dir_.path() + "/out";
    // A document opens itself. A launcher or a program opens its folder instead, so that a double
    // click does not start it. A folder opens itself as a file and its parent as a folder. A
    // missing or empty entry gives an empty target for both.
    const struct {
        std::string entry;
        std::string openFile;
        std::string openFolder;
    } cases[] = {
        {doc, doc, out},
        {launcher, out, out},
        {program, out, out},
        {out, out, dir_.path()},
        {"(DOES NOT EXIST) " + dir_.File("out/gone.pdf"), "", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileSelectorList::OpenFileTarget(c.entry), c.openFile) << c.entry;
        EXPECT_EQ(FileSelectorList::OpenFolderTarget(c.entry), c.openFolder) << c.entry;
    }
    list_.Add({doc, out, dir_.File("gone")});
    // CanOpen takes the selected positions. Position 0 is accepted alone but refused together with
    // the folder at 1, and an empty selection is refused as well.
    EXPECT_TRUE(list_.CanOpen({0}));
    EXPECT_FALSE(list_.CanOpen({1})) << "a folder";
    EXPECT_FALSE(list_.CanOpen({2})) << "missing";
    EXPECT_FALSE(list_.CanOpen({0, 1}));
    EXPECT_FALSE(list_.CanOpen({}));
}

// The dialog over its list.
class FileSelectorDialogTest : public ::testing::Test {
protected:
    template <class W>
    W* Find(const char* name) {
        // Matches both type and object name and gives null if no child fits, so a widget renamed
        // in the dialog has to be renamed in these tests too.
        return dialog_.findChild<W*>(QString::fromUtf8(name));
    }
    // Leaves the dialog open, since the tests go on to check visibility and press buttons; a
    // caller that needs it closed hides it. show() returns at once, and the events are processed
    // so that the activation has happened before the checks.
    void ShowAndClose() {
        dialog_.show();
        QApplication::processEvents();
    }

    test::TempDir dir_;
    frmFileSelector dialog_;
    std::vector<std::string> opened_;
};

TEST_F(FileSelectorDialogTest, ModesShowTheirButtons) {
    // Records the path instead of handing it to the desktop, so the test starts no other program.
    dialog_.openPath = [this](const std::string& p) { opened_.push_back(p); };
    const std::string doc = dir_.Write("doc.pdf", "x");
    dialog_.Add({doc, dir_.File("gone.pdf")});
    EXPECT_EQ(Find<QLabel>("lblItems")->text(), "2 Items");
    EXPECT_EQ(Find<QListWidget>("lstS")->item(1)->text().toStdString(), "(DOES NOT EXIST) " + dir_.File("gone.pdf"));

    dialog_.bShowFileMode = true;
    // Set beforehand so that the check after showing can tell a cleared flag from one that was
    // false from the start.
    dialog_.bOk = true;
    ShowAndClose();
    EXPECT_FALSE(dialog_.bOk) << "cleared at every activation";
    EXPECT_EQ(Find<QPushButton>("cmdAddFiles")->text(), "Open File");
    EXPECT_EQ(Find<QPushButton>("cmdAddFolder")->text(), "Open Folder");
    for (const char* hidden : {"cmdPaste", "cmdDelete", "cmdRemoveAll", "CancelButton"}) {
        EXPECT_FALSE(Find<QPushButton>(hidden)->isVisible()) << hidden;
    }
    EXPECT_FALSE(Find<QPushButton>("cmdAddFiles")->isEnabled()) << "nothing selected";

    QListWidget* list = Find<QListWidget>("lstS");
    list->item(1)->setSelected(true);
    EXPECT_FALSE(Find<QPushButton>("cmdAddFiles")->isEnabled());
    // The rectangle is in the coordinates of the viewport, so the mouse events have to go to the
    // viewport and not to the list widget.
    const QRect missing = list->visualItemRect(list->item(1));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, missing.center());
    EXPECT_TRUE(opened_.empty()) << "a missing entry opens nothing";

    list->clearSelection();
    const QRect first = list->visualItemRect(list->item(0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first.center());
    EXPECT_TRUE(Find<QPushButton>("cmdAddFiles")->isEnabled());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, first.center());
    Find<QPushButton>("cmdAddFolder")->click();
    // The double click opened the document, then the folder button opened the folder that holds
    // it, in this order.
    EXPECT_EQ(opened_, (std::vector<std::string>{doc, dir_.path()}));
    // Hidden first, so that the next show is a new activation, with the other mode set.
    dialog_.hide();

    dialog_.bShowFileMode = false;
    ShowAndClose();
    EXPECT_EQ(Find<QPushButton>("cmdAddFiles")->text(), "Add Files");
    for (const char* shown : {"cmdAddFiles", "cmdAddFolder", "cmdPaste", "cmdDelete", "cmdRemoveAll", "CancelButton"}) {
        EXPECT_TRUE(Find<QPushButton>(shown)->isVisible() && Find<QPushButton>(shown)->isEnabled()) << shown;
    }
}

TEST_F(FileSelectorDialogTest, EditButtonsChangeTheList) {
    const std::string a = dir_.Write("a.tif", "x");
    const std::string b = dir_.Write("b.tif", "x");
    ShowAndClose();

    // Add Files: the open dialog's choice, several files at once, starting at the last file.
    std::vector<FileDialogRequest> asked;
    // Answers both presses with the same two files. The second answer adds nothing, because the
    // paths are already listed, but its request shows where the dialog would have started.
    const FileDialogProvider provider = SetFileDialogProvider([&](const FileDialogRequest& r) {
        asked.push_back(r);
        return std::vector<std::string>{a, b};
    });
    dialog_.fileFilter = "*.tif";
    Find<QPushButton>("cmdAddFiles")->click();
    Find<QPushButton>("cmdAddFiles")->click();
    SetFileDialogProvider(provider);
    EXPECT_EQ(dialog_.GetCollection(), (std::vector<std::string>{a, b}));
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_TRUE(asked[0].multiSelect);
    EXPECT_EQ(asked[0].filter.rfind("Files (*.tif)", 0), 0u) << asked[0].filter;
    EXPECT_EQ(asked[1].folder, dir_.path()) << "the next dialog starts at the last file";

    // Add Folder: the folder picker's choice, with a trailing separator.
    const FileDialogHook previous = SetFileDialogHook([&](QFileDialog& d) {
        d.selectFile(QString::fromStdString(dir_.path()));
        static_cast<QDialog&>(d).accept();
    });
    Find<QPushButton>("cmdAddFolder")->click();
    SetFileDialogHook(previous);
    EXPECT_EQ(dialog_.GetCollection().back(), dir_.path() + "/");
    dialog_.Clear();

    // The third line names a file that was not written, so pasting adds two entries.
    QApplication::clipboard()->setText(QString::fromStdString(a + "\n" + b + "\n" + dir_.File("none")));
    Find<QPushButton>("cmdPaste")->click();
    EXPECT_EQ(dialog_.GetCollection(), (std::vector<std::string>{a, b}));
    EXPECT_EQ(Find<QLabel>("lblItems")->text(), "2 Items");

    Find<QPushButton>("cmdDelete")->click();  // nothing selected
    EXPECT_EQ(dialog_.GetCollection().size(), 2u);
    Find<QListWidget>("lstS")->item(0)->setSelected(true);
    Find<QPushButton>("cmdDelete")->click();
    EXPECT_EQ(dialog_.GetCollection(), (std::vector<std::string>{b}));

    test::MessageBoxCapture boxes;
    // The first press gets the default No and keeps the entry; the second gets Yes.
    Find<QPushButton>("cmdRemoveAll")->click();
    EXPECT_EQ(dialog_.GetCollection().size(), 1u);
    boxes.AnswerWith(MsgAnswer::Yes);
    Find<QPushButton>("cmdRemoveAll")->click();
    EXPECT_EQ(Find<QLabel>("lblItems")->text(), "0 Items");

    Find<QPushButton>("OKButton")->click();
    EXPECT_TRUE(dialog_.bOk);
    EXPECT_EQ(dialog_.result(), QDialog::Accepted);
}

TEST(ScreensTest, FileSelectorBothModes) {
    test::TempDir dir;
    const std::string a = dir.Write("Output/INV-2024-0117.pdf", "x");
    const std::string b = dir.Write("Output/INV-2024-0118.pdf", "x");
    const std::string c = dir.Write("Reports/session.csv", "x");
    frmFileSelector dialog;
    dialog.Add({a, b, c, "/mnt/archive/2023/old-batch.tif"});
    dialog.resize(640, 360);
    EXPECT_TRUE(test::SaveScreenshot(dialog, "file-list-edit"));
    // Hidden between the shots so that the changed mode is taken up when the dialog is shown
    // again.
    dialog.hide();
    dialog.bShowFileMode = true;
    dialog.show();
    dialog.findChild<QListWidget*>("lstS")->item(1)->setSelected(true);
    EXPECT_TRUE(test::SaveScreenshot(dialog, "file-list-show-files"));
}

}  // namespace
}  // namespace sv

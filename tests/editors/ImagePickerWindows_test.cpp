// The image picker's windows offscreen: the open dialog driven through the file dialog hook, the
// thumbnail strip by mouse and keyboard, the page picker, the whole pick of a page of a TIFF and
// of a PDF, and the pictures of `make screens`.
#include "editors/VxvOpenDlg.h"
#include "editors/VxvThumb.h"
#include "editors/frmPageSelect.h"
#include "editors/mOpenSave.h"

#include "foundation/ui/FileDialogRunner.h"
#include "foundation/ui/UtilTextToPixels.h"
#include "platform/vexilon/objects/VxCxImage.h"

#include "tests/support/Fixtures.h"
#include "tests/support/MessageBoxCapture.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TempDir.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// Readable failures of QString comparisons.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
// GoogleTest finds PrintTo through the namespace of the argument's type, so it has to stand in
// QString's own namespace. These macros open and close that namespace where Qt is built with one.
QT_END_NAMESPACE

namespace sv {
namespace {

using vx::test::MakePattern;

// Installs a file dialog hook for the life of the object.
class FileDialogAnswer {
public:
    // SetFileDialogHook returns the hook it replaces. The destructor puts that one back, also when
    // a failed assertion leaves the test early, so a hook holding references to a test's locals
    // does not outlive them.
    explicit FileDialogAnswer(FileDialogHook hook) : previous_(SetFileDialogHook(std::move(hook))) {}
    ~FileDialogAnswer() { SetFileDialogHook(previous_); }

private:
    FileDialogHook previous_;
};

QLineEdit& NameBoxOf(QFileDialog& dialog) {
    // fileNameEdit is the name Qt gives the box in its own dialog; a native dialog would have no
    // such child.
    auto* box = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    // The function returns a reference, so it cannot use ASSERT, which needs a void function, and
    // throws instead.
    if (box == nullptr) throw std::runtime_error("the dialog has no name box");
    return *box;
}

// Chooses a filter as a user does, through the dialog's file type list.
void ChooseFilter(QFileDialog& dialog, int index) {
    auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(types, nullptr);
    // The filter is changed with arrow keys because QFileDialog reacts to the list's activated
    // signal. Setting the index from code would not send it, and the name box would not follow.
    types->setFocus();
    while (types->currentIndex() < index) QTest::keyClick(types, Qt::Key_Down);
    while (types->currentIndex() > index) QTest::keyClick(types, Qt::Key_Up);
}

std::string WriteTiff(const test::TempDir& dir, const std::string& name, int pages, int bits = 1) {
    std::vector<vx::Raster> rasters;
    for (int i = 0; i < pages; ++i) {
        // The page measures 8.5 by 11 inches at 100 dpi. The last argument differs from page to
        // page, so the pages do not share one pattern.
        rasters.push_back(MakePattern(850, 1100, bits, 100, static_cast<unsigned>(i + 1)));
    }
    const std::string path = dir.File(name);
    vx::test::WriteTiff(path, rasters);
    return path;
}

std::vector<std::string> ThumbTexts(const VxvThumb& strip) {
    std::vector<std::string> texts;
    for (int i = 0; i < strip.List().count(); ++i) texts.push_back(strip.List().item(i)->text().toStdString());
    return texts;
}

// Runs `step` on the page picker once it is shown modally (looking for it every few
// milliseconds, for ten seconds at most).
void WhenPickerShows(const std::function<void(frmPageSelect&)>& step) {
    // The picker blocks its caller in a modal event loop. A timer started beforehand still fires
    // inside that loop, which lets the test act on the window.
    auto* poll = new QTimer;
    // The counter is shared because it must outlive this function, which returns before the first
    // tick. At 10 ms a tick, 1000 tries make the ten seconds.
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, tries, step] {
        auto* form = dynamic_cast<frmPageSelect*>(QApplication::activeModalWidget());
        if (form == nullptr && ++*tries < 1000) return;
        // The timer stops before the step runs, because a step may process events and would
        // otherwise be started a second time.
        poll->stop();
        poll->deleteLater();
        if (form == nullptr) {
            ADD_FAILURE() << "no page picker is shown";
            // Another modal window would keep the test waiting for good, so it is closed after the
            // failure is noted.
            if (QWidget* other = QApplication::activeModalWidget()) other->close();
            return;
        }
        step(*form);
    });
    poll->start(10);
}

// ---- the open dialog ----

TEST(OpenSaveDialogTest, DialogOffersTheFiltersAndCompletesATypedName) {
    test::TempDir dir;
    const std::string start = dir.Write("old.jpg", "x");
    // The dialog accepts existing files and nothing else, so the completed name a.tif must be on
    // the disk before the dialog is accepted.
    dir.Write("a.tif", "x");
    std::string result;
    {
        FileDialogAnswer answer([&](QFileDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), "Pick one");
            EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
            EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);
            EXPECT_EQ(dialog.labelText(QFileDialog::Accept), "&Open");
            // The patterns arrive in Qt's form: the semicolon between two patterns becomes a space
            // and *.* becomes *.
            EXPECT_EQ(dialog.nameFilters(),
                      QStringList({"JPEG (*.jpg)", "TIFF (*.tif)", "Both (*.tif *.jpg)", "All Files (*)"}));
            EXPECT_EQ(dialog.selectedNameFilter(), "JPEG (*.jpg)") << "the start name's extension";
            EXPECT_EQ(QDir(dialog.directory()).absolutePath().toStdString(), dir.path());
            EXPECT_EQ(NameBoxOf(dialog).text(), "old.jpg");

            // Typing into the focused name box drops the start file's selection in the list; a
            // dialog that is not shown has no focus, so the test drops it.
            if (auto* files = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"))) {
                files->clearSelection();
            }
            // With the old name selected, the typed letter replaces it instead of being added to
            // old.jpg.
            NameBoxOf(dialog).selectAll();
            QTest::keyClicks(&NameBoxOf(dialog), QStringLiteral("a"));
            ChooseFilter(dialog, 1);
            EXPECT_EQ(NameBoxOf(dialog).text(), "a.tif");
            EXPECT_EQ(dialog.defaultSuffix(), "tif");
            // accept is protected in QFileDialog but public in QDialog. The call is virtual, so
            // the file dialog's own checks still run.
            static_cast<QDialog&>(dialog).accept();
        });
        result = ShowFileDialog(nullptr, start, "JPEG (*.jpg)|*.jpg|TIFF (*.tif)|*.tif|Both|*.tif;*.jpg|All Files (*.*)|*.*",
                                0, "Pick one");
    }
    EXPECT_EQ(result, dir.File("a.tif"));
}

TEST(OpenSaveDialogTest, EveryFileFilterEmptiesTheNameAndCancelGivesNothing) {
    test::TempDir dir;
    bool asked = false;
    FileDialogAnswer answer([&](QFileDialog& dialog) {
        asked = true;
        // The start name *.* has no extension to match, so the first filter stays chosen.
        EXPECT_EQ(dialog.selectedNameFilter(), "Image Files (*.tif *.tiff *.jpg *.jpeg *.bmp *.pdf)");
        NameBoxOf(dialog).setFocus();
        QTest::keyClicks(&NameBoxOf(dialog), QStringLiteral("scan.jpg"));
        ChooseFilter(dialog, 1);
        EXPECT_EQ(NameBoxOf(dialog).text(), "");
        EXPECT_EQ(dialog.defaultSuffix(), "");
        dialog.reject();
    });
    test::MessageBoxCapture boxes;
    EXPECT_EQ(ShowFileDialog(nullptr, dir.path() + "/*.*", kImageFilterOpen, 0, "Open image file"), "");
    // An empty result would also come from a dialog that was not opened, so the flag proves that
    // the hook was called.
    EXPECT_TRUE(asked);
    EXPECT_TRUE(boxes.Texts().empty());
}

TEST(OpenSaveDialogTest, ExistingFileWithoutExtensionComesBackAsItIs) {
    test::TempDir dir;
    // The first image filter holds several patterns and gives no extension. The fallback .tif must
    // not be added either, since the file scan exists.
    const std::string plain = WriteTiff(dir, "scan", 1);
    FileDialogAnswer answer([&](QFileDialog& dialog) {
        dialog.selectFile(QString::fromStdString(plain));
        static_cast<QDialog&>(dialog).accept();
    });
    EXPECT_EQ(ShowFileDialog(nullptr, "", kImageFilterOpen, 0, "Open image file"), plain);
}

// ---- the strip ----

class StripTest : public ::testing::Test {
protected:
    // The callbacks write to one list, so a test can check the order of different events as well
    // as their number. The fixed size keeps the layout of the thumbnails the same from test to
    // test.
    StripTest() {
        strip_.SetControl(true);
        strip_.resize(700, 400);
        strip_.onSelChanged = [this](const std::string& name) { events_.push_back("sel " + name); };
        strip_.onClick = [this] { events_.push_back("click"); };
        strip_.onDblClick = [this] { events_.push_back("dblclick"); };
        strip_.onAddPage = [this](const std::string& name) { events_.push_back("add " + name); };
    }

    QPoint CentreOf(int row) const {
        // The rectangle is in the coordinates of the list's viewport, so mouse events made from it
        // must be sent to the viewport and not to the list.
        return strip_.List().visualItemRect(strip_.List().item(row)).center();
    }

    test::TempDir dir_;
    VxvThumb strip_;
    std::vector<std::string> events_;
};

TEST_F(StripTest, TwelvePagesGiveNamedThumbnailsAndAPageBox) {
    const std::string path = WriteTiff(dir_, "twelve.tif", 12);
    strip_.show();
    strip_.OpenMultipage(path);
    std::vector<std::string> names;
    for (int i = 1; i <= 12; ++i) names.push_back("Page " + std::to_string(i));
    EXPECT_EQ(ThumbTexts(strip_), names);
    EXPECT_EQ(strip_.GetSelected(), "Page 1");
    EXPECT_EQ(strip_.PageBox().text(), "1 of 12");
    EXPECT_FALSE(strip_.PreviousPage().isEnabled());
    EXPECT_TRUE(strip_.NextPage().isEnabled());
    // Twelve pages give exactly twelve events, so selecting the first page after loading does not
    // call onSelChanged.
    EXPECT_EQ(events_.size(), 12u);
    EXPECT_EQ(events_.front(), "add Page 1");
    EXPECT_EQ(strip_.List().iconSize(), QSize(100, 130));

    // Hiding the labels empties the texts in the list but loses no names: once they are shown
    // again, Delete finds Page 12.
    strip_.SetLabel(false);
    EXPECT_EQ(ThumbTexts(strip_), std::vector<std::string>(12, ""));
    strip_.SetLabel(true);
    strip_.Delete("Page 12");
    EXPECT_EQ(strip_.List().count(), 11);
    EXPECT_EQ(strip_.PageBox().text(), "1 of 11");
    strip_.Clear();
    EXPECT_EQ(strip_.List().count(), 0);
    EXPECT_EQ(strip_.GetSelected(), "");
}

TEST_F(StripTest, KeyboardMouseToolbarAndPageBoxMoveTheSelection) {
    strip_.show();
    strip_.OpenMultipage(WriteTiff(dir_, "twelve.tif", 12));
    // The twelve add events of the loading would otherwise stand in front of the ones compared
    // below.
    events_.clear();
    QListWidget& list = strip_.List();
    list.setFocus();

    QTest::keyClick(&list, Qt::Key_Right);
    EXPECT_EQ(strip_.GetSelected(), "Page 2");
    EXPECT_EQ(strip_.PageBox().text(), "2 of 12");
    EXPECT_TRUE(strip_.PreviousPage().isEnabled());
    QTest::keyClick(&list, Qt::Key_End);
    EXPECT_EQ(strip_.GetSelected(), "Page 12");
    EXPECT_FALSE(strip_.NextPage().isEnabled());
    // Return on a selected thumbnail reports the same event as a double click.
    QTest::keyClick(&list, Qt::Key_Return);
    EXPECT_EQ(events_, (std::vector<std::string>{"sel Page 2", "sel Page 12", "dblclick"}));

    events_.clear();
    strip_.PreviousPage().trigger();
    EXPECT_EQ(strip_.GetSelected(), "Page 11");
    strip_.NextPage().trigger();
    strip_.NextPage().trigger();  // already at the end: nothing
    EXPECT_EQ(strip_.GetSelected(), "Page 12");

    std::vector<std::string> under;
    strip_.onMouseMove = [&](Qt::MouseButtons, Qt::KeyboardModifiers, int, int, const std::string& name) {
        under.push_back(name);
    };
    QTest::mouseMove(list.viewport(), CentreOf(4));
    // The lower right corner lies beyond the last thumbnail, where the strip reports an empty
    // name.
    QTest::mouseMove(list.viewport(), QPoint(list.viewport()->width() - 2, list.viewport()->height() - 2));
    EXPECT_EQ(under, (std::vector<std::string>{"Page 5", ""})) << "the thumbnail under the pointer";
    // The callback refers to a local vector of this test, while the strip belongs to the fixture
    // and lives longer, so the callback is removed.
    strip_.onMouseMove = nullptr;

    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, CentreOf(2));
    EXPECT_EQ(strip_.GetSelected(), "Page 3");
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, CentreOf(2));
    // The second step forward at the last page left no event, and the click on a new thumbnail
    // reports the selection before the click itself.
    EXPECT_EQ(events_, (std::vector<std::string>{"sel Page 11", "sel Page 12", "sel Page 3", "click", "dblclick"}));

    QLineEdit& box = strip_.PageBox();
    const struct {
        const char* typed;
        const char* selected;
    } typed[] = {{"5", "Page 5"}, {"99", "Page 5"}, {"abc", "Page 5"}, {" 9 ", "Page 9"}};
    for (const auto& t : typed) {
        box.setFocus();
        box.setText(QString::fromLatin1(t.typed));
        // Tab leaves the box, and that is when the typed text takes effect. A number out of range
        // and a word both leave Page 5 selected, while " 9 " is read without its spaces.
        QTest::keyClick(&box, Qt::Key_Tab);
        EXPECT_EQ(strip_.GetSelected(), t.selected) << t.typed;
    }
    EXPECT_EQ(box.text(), "9 of 12");
}

TEST_F(StripTest, CancelStopsLoadingAfterTheCurrentPageAndNoFileIsLeft) {
    test::TempDir temp;
    const char* oldTemp = std::getenv("TMPDIR");
    // The value is copied because the pointer from getenv may no longer hold once setenv changes
    // the variable.
    const std::string savedTemp = oldTemp ? oldTemp : "";
    // Temporary files now go to an empty folder of their own, where a thumbnail written to disk
    // would be found at the end. The TIFF itself lies in the fixture's folder and does not disturb
    // the check.
    setenv("TMPDIR", temp.path().c_str(), 1);
    const std::string path = WriteTiff(dir_, "twelve.tif", 12, 24);
    strip_.onAddPage = [this](const std::string& name) {
        // The flag is set from inside the loading, while page 3 is being added. That page is
        // already in the list, so three thumbnails remain.
        if (name == "Page 3") strip_.bCancel.Set(true);
    };
    strip_.OpenMultipage(path);
    EXPECT_EQ(strip_.List().count(), 3);
    EXPECT_EQ(strip_.GetSelected(), "Page 1") << "the first is selected";
    // The cancel flag from the run before must not stop this one. The second argument limits the
    // loading to 2 pages, and they are added to those already there: 3 + 2 = 5.
    strip_.OpenMultipage(path, 2);  // the next call starts afresh
    EXPECT_EQ(strip_.List().count(), 5);
    // Later tests run in the same process, so the old value is put back; a variable that was not
    // set is removed instead of being left empty.
    if (oldTemp) setenv("TMPDIR", savedTemp.c_str(), 1);
    else unsetenv("TMPDIR");
    EXPECT_TRUE(QDir(QString::fromStdString(temp.path())).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        << "thumbnails are made in memory";
}

// ---- the page picker ----

class PickerTest : public ::testing::Test {
protected:
    PickerTest() {
        // The caller fills in the page count and file name before the form is shown. No file is
        // written here, since the tests that load thumbnails bring their own.
        form_.nPages = 5;
        form_.sFileName = dir_.File("five.tif");
    }
    test::TempDir dir_;
    frmPageSelect form_;
};

TEST_F(PickerTest, PageBoxIsHeldToThePagesAndOkReturnsIt) {
    form_.show();
    EXPECT_EQ(form_.windowTitle(), "Select Page");
    // The value -1 means that no page is chosen, and it stays until OK is taken.
    EXPECT_EQ(form_.nPage, -1);
    EXPECT_EQ(form_.PagesBox().text(), "5");
    EXPECT_TRUE(form_.TitleBox().toPlainText().endsWith("This process might be slow."));
    const struct {
        const char* typed;
        const char* shown;
    } cases[] = {{"9", "5"}, {"0", "1"}, {"x", "1"}, {"4", "4"}};
    for (const auto& c : cases) {
        form_.PageBox().setFocus();
        form_.PageBox().selectAll();
        // The text is corrected with the keystroke itself, while the box still has the focus, so 9
        // turns into 5 at once.
        QTest::keyClicks(&form_.PageBox(), QString::fromLatin1(c.typed));
        EXPECT_EQ(form_.PageBox().text(), c.shown) << c.typed;
    }
    QTest::keyClick(&form_.PageBox(), Qt::Key_Return);  // OK is the default button
    EXPECT_EQ(form_.result(), QDialog::Accepted);
    EXPECT_EQ(form_.nPage, 4);
}

TEST_F(PickerTest, CancelAndClosingGiveMinusOne) {
    form_.show();
    form_.PageBox().setText("3");
    form_.CancelButton().click();
    EXPECT_EQ(form_.nPage, -1);
    // Cancel also raises the strip's flag, because the thumbnails may still be loading when the
    // button is pressed.
    EXPECT_TRUE(form_.VxvThumb1().bCancel.IsSet());

    frmPageSelect other;
    other.nPages = 5;
    other.show();
    other.PageBox().setText("2");
    // Closing the window counts as Cancel, so the 2 in the box is not taken.
    other.close();
    EXPECT_EQ(other.nPage, -1);
}

TEST_F(PickerTest, ThumbnailsGrowTheWindowAndPickAPage) {
    form_.nPages = 12;
    form_.sFileName = WriteTiff(dir_, "twelve.tif", 12);
    form_.show();
    // The height is taken before the strip appears, since the growth below is measured from it.
    const int compactHeight = form_.height();
    form_.ShowThumbnailsButton().click();
    EXPECT_FALSE(form_.ShowThumbnailsButton().isEnabled());
    EXPECT_EQ(form_.width(), TwipsToPixels(10575, &form_));
    // The window grows by 5200 twips; at 1440 twips to the inch that is about 3.6 inches. The
    // conversion goes through the form, as the number of pixels depends on its screen.
    EXPECT_EQ(form_.height(), compactHeight + TwipsToPixels(40 * 130, &form_));
    EXPECT_FALSE(form_.TitleBox().toPlainText().contains("Show Thumbnails"));
    VxvThumb& strip = form_.VxvThumb1();
    // The click below uses the third item, so the test must end here if the list is shorter.
    ASSERT_EQ(strip.List().count(), 12);
    EXPECT_TRUE(strip.Toolbar().isVisible());
    EXPECT_FALSE(strip.StatusBox().isVisible());

    QListWidget& list = strip.List();
    const QPoint third = list.visualItemRect(list.item(2)).center();
    // One click copies the page number into the box and leaves the form open; the double click
    // that follows also accepts it.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, third);
    EXPECT_EQ(form_.PageBox().text(), "3");
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, third);
    EXPECT_EQ(form_.result(), QDialog::Accepted);
    EXPECT_EQ(form_.nPage, 3);
}

TEST_F(PickerTest, OkCancelOrClosingWhileThumbnailsAreMadeStopsTheLoading) {
    const std::string twelve = WriteTiff(dir_, "twelve.tif", 12);
    const struct {
        const char* action;
        // The action runs from onAddPage, so the button is clicked or the window closed while the
        // ShowThumbnails click is still loading pages further up the call stack.
        std::function<void(frmPageSelect&)> act;
        std::int32_t page;
    } cases[] = {
        {"OK", [](frmPageSelect& form) { form.OkButton().click(); }, 6},
        {"Cancel", [](frmPageSelect& form) { form.CancelButton().click(); }, -1},
        {"close", [](frmPageSelect& form) { form.close(); }, -1},
    };
    for (const auto& c : cases) {
        // A new form is made for each case, because the result and the cancel flag of the case
        // before would still be set.
        frmPageSelect form;
        form.nPages = 12;
        form.sFileName = twelve;
        form.show();
        form.PageBox().setText("6");
        form.VxvThumb1().onAddPage = [&](const std::string& name) {
            if (name == "Page 2") c.act(form);
        };
        form.ShowThumbnailsButton().click();
        EXPECT_EQ(form.nPage, c.page) << c.action;
        EXPECT_EQ(form.VxvThumb1().List().count(), 2) << c.action << " stops the loading after the current page";
    }
}

// ---- the whole pick ----

TEST(ImagePickTest, PageOfAMultiPageTiffAndPdfComesBack) {
    test::TempDir dir;
    const std::string tiff = WriteTiff(dir, "five.tif", 5);
    const std::string pdf = dir.File("three.pdf");
    {
        std::vector<vx::test::PdfPage> pages(3);
        for (unsigned i = 0; i < pages.size(); ++i) {
            // The read mode below is 1, which looks for images in the PDF, so the pages must be
            // scanned ones; a drawn page would be refused.
            pages[i].kind = vx::test::PdfPage::Kind::ScannedImage;
            pages[i].image = MakePattern(425, 550, 1, 50, i + 7);
            pages[i].encoding = vx::test::PdfPage::Encoding::G4;
        }
        vx::test::WritePdf(pdf, pages);
    }
    // One hook serves both picks: it reads this variable when the dialog opens, so changing the
    // text is enough to choose the other file.
    std::string answerWith;
    FileDialogAnswer answer([&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Open image file");
        dialog.selectFile(QString::fromStdString(answerWith));
        static_cast<QDialog&>(dialog).accept();
    });
    test::MessageBoxCapture boxes;
    VxvOpenDlg dlg;
    dlg.VxCx->SetParam("PdfReadReadMode", "1");

    answerWith = tiff;
    // The step must be set up before OpenDialog, which does not return until the picker is closed.
    WhenPickerShows([](frmPageSelect& form) {
        EXPECT_EQ(form.nPages, 5);
        form.PageBox().setText("3");
        form.OkButton().click();
    });
    ASSERT_TRUE(dlg.OpenDialog());
    EXPECT_EQ(dlg.fileName(), tiff);
    EXPECT_EQ(dlg.PageNmb(), 3);

    answerWith = pdf;
    WhenPickerShows([](frmPageSelect& form) {
        form.ShowThumbnailsButton().click();
        QListWidget& list = form.VxvThumb1().List();
        // An ASSERT would just leave the lambda with the picker still open, and OpenDialog would
        // wait on. The form is therefore rejected by hand, here and after the OK click below.
        if (list.count() != 3) {
            ADD_FAILURE() << "thumbnails of the PDF: " << list.count();
            form.reject();
            return;
        }
        // Items count from 0 and pages from 1, so item 1 is the second page, and PageNmb must give
        // 2.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(1)).center());
        form.OkButton().click();
        if (form.isVisible()) {
            ADD_FAILURE() << "OK did not close the picker";
            form.reject();
        }
    });
    ASSERT_TRUE(dlg.OpenDialog());
    EXPECT_EQ(dlg.fileName(), pdf);
    EXPECT_EQ(dlg.PageNmb(), 2);
    EXPECT_EQ(dlg.VxCx->GetParam("PdfReadReadMode"), "1");
    EXPECT_TRUE(boxes.Texts().empty());
}

// ---- pictures ----

TEST(ScreensImagePickerTest, PickerWindows) {
    test::TempDir dir;
    const std::string twelve = WriteTiff(dir, "twelve.tif", 12);
    // The image filter includes *.jpg, so this file appears in the dialog's list beside the TIFF.
    dir.Write("notes.jpg", "x");
    {
        FileDialogAnswer answer([&](QFileDialog& dialog) {
            dialog.resize(760, 460);
            EXPECT_TRUE(test::SaveScreenshot(dialog, "picker-open-dialog"));
            // Cancelling after the picture is enough, as the result of ShowFileDialog is not used
            // here.
            dialog.reject();
        });
        ShowFileDialog(nullptr, twelve, kImageFilterOpen, 0, "Open image file");
    }

    frmPageSelect form;
    form.nPages = 12;
    form.sFileName = twelve;
    form.show();
    EXPECT_TRUE(test::SaveScreenshot(form, "picker-page-select"));
    form.ShowThumbnailsButton().click();
    EXPECT_TRUE(test::SaveScreenshot(form, "picker-page-select-thumbnails"));

    VxvThumb strip;
    strip.SetControl(true);
    strip.SetStatus(false);
    strip.resize(600, 360);
    strip.show();
    // The strip gets 24-bit pages, while the picker above is pictured with 1-bit ones, so both
    // kinds of thumbnails are seen.
    strip.OpenMultipage(WriteTiff(dir, "colour.tif", 6, 24));
    strip.DoSelect("Page 3");
    EXPECT_TRUE(test::SaveScreenshot(strip, "picker-strip-selection"));
}

}  // namespace
}  // namespace sv

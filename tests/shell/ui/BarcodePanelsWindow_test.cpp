// The barcode panels in the main window: the reporting and document Barcodes panels show their
// views, the Barcode Flags panel is never offered and leaves the readers' flags alone, and jobs
// whose barcodes are set up in those views run on the demo scans.
#include "editors/MacroPopUpMenu.h"
#include "editors/frmEnterName.h"
#include "foundation/ui/FileDialogRunner.h"
#include "panels/OptionPanelCatalogue.h"
#include "panels/clsOptionForms.h"
#include "panels/oucBarcodeFlags.h"
#include "panels/oucStatus.h"
#include "platform/vexilon/barcodes/ReaderSettings.h"
#include "processing/MacroCatalogue.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/PanelViews.h"

#include "tests/shell/ui/DemoWindowTest.h"
#include "tests/support/MessageBoxCapture.h"
#include "tests/support/Screenshots.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace sv {
namespace {

#if defined(SV_PROGRAM) && defined(SV_DEMO_JOB)

namespace fs = std::filesystem;

// Drives the barcode panels the way a user would, through menu entries, toolbar buttons, clicks
// and typed keys, and then checks what the views show, what the panel objects behind them hold and
// what a session writes to disk. A test first picks a goal or opens the demo project, then sets
// controls that it looks up by panel key, control name and, where the primary and secondary frames
// repeat a name, the frame. Tests that open the name prompt replace the window's runModal first,
// so that the prompt is answered in code. The helpers here type into a box, run a session to its
// end and list the option tree.
class BarcodePanelsWindowTest : public test::DemoWindowTest {
protected:
    // Selects the old content first, so the first key replaces it and the box changes once per
    // key, as it does under a user's hands. A null box is skipped, which leaves the failure to the
    // test's later expectations instead of a crash here.
    static void Type(QLineEdit* box, const char* text) {
        if (box == nullptr) return;
        box->selectAll();
        QTest::keyClicks(box, QString::fromUtf8(text));
    }
    // Start, and the session's end as the Status panel shows it.
    void RunSession() {
        QAction* start = Window().ToolbarButton("Start");
        ASSERT_TRUE(start->isEnabled());
        // The phase is read straight after this call, so the session has to be finished by the
        // time trigger() returns. A failed ASSERT in this helper leaves only the helper; the
        // calling test goes on.
        start->trigger();
        auto* status = program_.form.PanelOf<oucStatus>(kStatusPanelKey);
        ASSERT_NE(status, nullptr);
        EXPECT_EQ(status->Control("lblPhase").Text(), "DONE");
    }
    // Reads column 0 of the top-level entries in tree order; nested entries are not visited.
    std::vector<std::string> TreeTexts() {
        std::vector<std::string> texts;
        QTreeWidget& tree = Window().OptionTree();
        for (int i = 0; i < tree.topLevelItemCount(); ++i) texts.push_back(tree.topLevelItem(i)->text(0).toStdString());
        return texts;
    }
};

TEST_F(BarcodePanelsWindowTest, TheFlagsPanelIsNeverOfferedAndAddsNoFlag) {
    test::MessageBoxCapture boxes;
    // The panel object exists in the form while no view is registered for it. The two checks
    // together tell a panel that is deliberately not shown from one that is missing.
    EXPECT_FALSE(DefaultPanelViews().Has("oucBarcodeFlags")) << "nothing of the panel is shown";
    auto* flags = program_.form.PanelOf<oucBarcodeFlags>(kBarcodeFlagsPanelKey);
    ASSERT_NE(flags, nullptr) << "registered all the same";
    for (const char* goal : {"Documents", "Reports"}) {
        SCOPED_TRACE(goal);
        Window().ToolbarClick(goal);
        const std::vector<std::string> texts = TreeTexts();
        // Both goals use the same caption for different panels, so exactly one entry proves that
        // the other goal's Barcodes panel is not listed beside it.
        EXPECT_EQ(std::count(texts.begin(), texts.end(), "Barcodes"), 1);
        EXPECT_EQ(std::count(texts.begin(), texts.end(), "Barcode Flags"), 0);
        // Every panel the tree offers opened in turn: none of them sets a flag.
        QTreeWidget& tree = Window().OptionTree();
        for (int i = 0; i < tree.topLevelItemCount(); ++i) tree.setCurrentItem(tree.topLevelItem(i));
    }
    vx::ReaderSettings reader;
    // Starts from a bit that is already set, so the final check catches both a Configure that adds
    // flags and one that resets the field to 0.
    reader.diagFlags = 0x4;
    flags->Configure(&reader);
    EXPECT_EQ(reader.diagFlags, 0x4);
}

TEST_F(BarcodePanelsWindowTest, EachGoalShowsItsBarcodesView) {
    test::MessageBoxCapture boxes;
    const struct {
        const char* goal;
        const char* key;
        const char* view;
    } cases[] = {{"Reports", kBarcodeReadPanelKey, "oucBarcodeReadView"},
                 {"Documents", kBarcodeDocsPanelKey, "oucBarcodeDocsView"}};
    for (const auto& c : cases) {
        Window().ToolbarClick(c.goal);
        Window().SetForm(c.key);
        ASSERT_NE(Window().CurrentPanelView(), nullptr) << c.key;
        EXPECT_EQ(Window().CurrentPanelView()->objectName().toStdString(), c.view);
    }
}

TEST_F(BarcodePanelsWindowTest, AReportingJobSetUpInTheWindowReportsExactlyTheDemosBarcodes) {
    test::MessageBoxCapture boxes;
    OpenProject(job_.File("demo.svp"));
    Window().ToolbarClick("Reports");
    QCheckBox* autoDetect = Shown<QCheckBox>(kBarcodeReadPanelKey, "AutoDetect");
    // A click toggles the box, so it must start checked: from an unchecked box the next click
    // would turn automatic detection on instead of off.
    ASSERT_TRUE(autoDetect->isChecked());
    Click(autoDetect);
    Click(Shown<QCheckBox>(kBarcodeReadPanelKey, "Code128"));
    Click(Shown<QCheckBox>(kBarcodeReadPanelKey, "QR"));
    RunSession();
    EXPECT_TRUE(boxes.Requests().empty()) << ::testing::PrintToString(boxes.Texts());

    // The session report of the demo project: one line per page, the value and type of its barcode.
    std::vector<fs::path> reports;
    for (const auto& entry : fs::directory_iterator(job_.path() + "/out/Reports")) {
        if (entry.path().string().ends_with(".svs.csv")) reports.push_back(entry.path());
    }
    // Stops the test here unless there is exactly one report, because reports[0] is opened next.
    ASSERT_EQ(reports.size(), 1U);
    std::ifstream in(reports[0]);
    std::set<std::string> found;
    int lines = 0;
    // The count sits in the loop header, so lines left by continue are counted too: the header and
    // pages without a barcode add to the 15.
    for (std::string line; std::getline(in, line); ++lines) {
        // getline removes only the line feed; a carriage return left at the end would make the
        // text differ from the expected one.
        if (line.ends_with('\r')) line.pop_back();
        const std::size_t value = line.find(",=\"");
        // A value is written as ,="..." and an empty one as ,="" at the same position. Lines with
        // no value column or an empty value are passed over.
        if (value == std::string::npos || line.find(",=\"\"", value) == value) continue;
        // Skips the three characters ,=" and keeps the rest of the line, so
        // ,="INV-1001","Code128","Ascii" becomes INV-1001","Code128","Ascii". The set folds pages
        // that repeat a barcode, which is why the pages are counted separately.
        found.insert(line.substr(value + 3));
    }
    EXPECT_EQ(lines, 15) << "a header and the 14 pages";
    EXPECT_EQ(found, (std::set<std::string>{"INV-1001\",\"Code128\",\"Ascii\"", "INV-1002\",\"Code128\",\"Ascii\"",
                                            "INV-1003\",\"Code128\",\"Ascii\"", "ORD-2001\",\"QR\",\"Ascii\"",
                                            "ORD-2002\",\"QR\",\"Ascii\""}));
    EXPECT_FALSE(fs::exists(job_.path() + "/out/Output")) << "no documents in Barcode Reporting";
}

TEST_F(BarcodePanelsWindowTest, APrimaryFieldAddedAndRenamedInTheWindowNamesTheDocuments) {
    test::MessageBoxCapture boxes;
    OpenProject(job_.File("demo.svp"));
    // The window's name prompt answers the field's name.
    const char* typed = "Ref";
    // Captures typed by reference, so assigning to it later changes the next answer without a new
    // handler. The cast to a reference throws if any dialog other than the name prompt arrives,
    // which fails the test.
    Window().runModal = [&typed](QDialog& dialog) {
        auto& prompt = dynamic_cast<frmEnterName&>(dialog);
        prompt.txtName().setText(QString::fromUtf8(typed));
        prompt.OKButton().click();
        return dialog.result();
    };
    Shown<QPushButton>(kBarcodeDocsPanelKey, "cmdNew", "frmPrimary")->click();
    Choose(Shown<QComboBox>(kBarcodeDocsPanelKey, "cmbType", "frmPrimary"), 1);
    // Start 5 counts from 1: with length 4, INV-1001 gives 1001, the number expected in the file
    // name Part 1001.tif.
    Type(Shown<QLineEdit>(kBarcodeDocsPanelKey, "txtStart_", "frmPrimary"), "5");
    Type(Shown<QLineEdit>(kBarcodeDocsPanelKey, "txtLength_", "frmPrimary"), "4");
    // The macro names the field Ref before the rename, so the check below can show that the
    // reference is rewritten while the literal word Part in front of it stays.
    Shown<QLineEdit>(kOutputPanelKey, "txtFileOut_")->setText("<OutputRoot>/Output/|Part <BcValue1-Ref>|<InpExt>");

    // The rename reaches the Output panel's document name.
    typed = "Part";
    Shown<QPushButton>(kBarcodeDocsPanelKey, "cmdRename", "frmPrimary")->click();
    EXPECT_EQ(Shown<QComboBox>(kBarcodeDocsPanelKey, "cmbName", "frmPrimary")->currentText().toStdString(), "Part");
    EXPECT_EQ(Shown<QLineEdit>(kOutputPanelKey, "txtFileOut_")->text().toStdString(),
              "<OutputRoot>/Output/|Part <BcValue1-Part>|<InpExt>");
    RunSession();

    // The Code 128 documents carry the substring; the QR documents, whose separator has no primary
    // barcode to cut it from, go whole into an exception document: no page is lost.
    const std::map<std::string, int> files = test::FilesBelow(job_.path() + "/out");
    std::map<std::string, int> documents;
    int exceptionPages = 0;
    for (const auto& [path, pages] : files) {
        // Documents are compared by name and page count, but exceptions only by their total pages,
        // so the exception files may be named or divided differently without failing the test.
        if (path.starts_with("Output/")) documents[path] = pages;
        if (path.starts_with("Exceptions/")) exceptionPages += pages;
    }
    EXPECT_EQ(documents, (std::map<std::string, int>{
                             {"Output/Part 1001.tif", 2}, {"Output/Part 1002.tif", 1}, {"Output/Part 1003.tif", 3}}))
        << ::testing::PrintToString(files);
    EXPECT_EQ(exceptionPages, 5) << ::testing::PrintToString(files);
}

TEST_F(BarcodePanelsWindowTest, TheProfilesSecondBarcodeUseShowsHereAndTheStatusLineChecksEachEdit) {
    test::MessageBoxCapture boxes;
    Window().MenuEntry("mnuFileDefaultConfig1")->trigger();
    Window().ToolbarClick("Documents");
    EXPECT_FALSE(Shown<QGroupBox>(kBarcodeDocsPanelKey, "frmSecondary")->isVisible());

    // The option is the suffix of the optSecond_ button; fields says whether the secondary frame
    // then shows its field name controls. The frame itself is visible for all three, and option 1
    // hides only the fields.
    const struct {
        int option;
        bool fields;
    } uses[] = {{0, true}, {1, false}, {2, true}};
    for (const auto& use : uses) {
        SCOPED_TRACE(use.option);
        Click(Shown<QRadioButton>(kProfilePanelKey, "optBarcodes_1"));
        Click(Shown<QRadioButton>(kProfilePanelKey, ("optSecond_" + std::to_string(use.option)).c_str()));
        EXPECT_TRUE(Shown<QGroupBox>(kBarcodeDocsPanelKey, "frmSecondary")->isVisible());
        EXPECT_EQ(Shown<QWidget>(kBarcodeDocsPanelKey, "eucBcNameComboView", "frmSecondary")->isVisible(), use.fields);
    }

    // The line reads the project rebuilt from the panels as each value is typed.
    Choose(Shown<QComboBox>(kBarcodeDocsPanelKey, "cmbBarcodeType", "frmSecondary"), 1);
    QLabel* status = Shown<QLabel>(kBarcodeDocsPanelKey, "lblStatus");
    EXPECT_EQ(status->text().toStdString(), "");
    Choose(Shown<QComboBox>(kBarcodeDocsPanelKey, "cmbBcLength", "frmPrimary"), 1);
    Type(Shown<QLineEdit>(kBarcodeDocsPanelKey, "txtBcLngMin_", "frmPrimary"), "10");
    // With the minimum at 10, a maximum of 5 breaks the order and brings up the message. Typing 50
    // afterwards passes through 5 again on its first key and clears the line on the second.
    Type(Shown<QLineEdit>(kBarcodeDocsPanelKey, "txtBcLngMax_", "frmPrimary"), "5");
    EXPECT_EQ(status->text().toStdString(), "Min length greater than max length for primary barcode");
    Type(Shown<QLineEdit>(kBarcodeDocsPanelKey, "txtBcLngMax_", "frmPrimary"), "50");
    EXPECT_EQ(status->text().toStdString(), "");
}

TEST_F(BarcodePanelsWindowTest, ThePatternButtonOffersTheFourSymbolsAndTheChosenOneLandsInThePattern) {
    test::MessageBoxCapture boxes;
    Window().MenuEntry("mnuFileDefaultConfig1")->trigger();
    Window().ToolbarClick("Documents");
    // Entry 3 of the length list is the one that brings up the pattern box, as the visibility
    // check below confirms.
    Choose(Shown<QComboBox>(kBarcodeDocsPanelKey, "cmbBcLength", "frmPrimary"), 3);
    QLineEdit* pattern = Shown<QLineEdit>(kBarcodeDocsPanelKey, "txtBcMatch_", "frmPrimary");
    ASSERT_TRUE(pattern->isVisible());
    Type(pattern, "AB");
    Shown<QToolButton>(kBarcodeDocsPanelKey, "cmdList", "frmPrimary")->click();

    MacroPopUpMenu& menu = Window().PopUpMenu();
    EXPECT_EQ(menu.PopUpTextBox(), pattern);
    std::vector<std::string> commands;
    QAction* anyNumber = nullptr;
    for (QAction* item : menu.Items()) {
        const std::string command = MacroPopUpMenu::Command(*item);
        // Entries that carry no command are not symbols to insert, so they are left out of the
        // comparison.
        if (command.empty()) continue;
        commands.push_back(command);
        if (command == "<$AN>") anyNumber = item;
    }
    EXPECT_EQ(commands, (std::vector<std::string>{"<$AN>", "<$AA>", "<$ANS>", "<$AAS>"}));
    ASSERT_NE(anyNumber, nullptr);
    EXPECT_EQ(anyNumber->text().toStdString(), "Any number: " + AnyNumberChar());
    menu.Menu().close();
    // Triggers the action directly once the menu is closed. What lands after the typed AB is the
    // symbol itself, not the command text <$AN>.
    anyNumber->trigger();
    EXPECT_EQ(pattern->text().toStdString(), "AB" + AnyNumberChar());
    // Follows the panel object behind the view down to its own pattern control, to show that the
    // inserted symbol reached the stored setting as well as the visible box.
    const clsOptionForms* entry = program_.form.forms.GetOptionsCls(kBarcodeDocsPanelKey);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->uc->Control("Barcode1").Editor()->Control("eucBcValidation1").Editor()->Control("txtBcMatch_").Text(),
              "AB" + AnyNumberChar());
}

// The shot runs again on a real X server (`make screens`).
using ScreensBarcodePanelsWindow = BarcodePanelsWindowTest;

TEST_F(ScreensBarcodePanelsWindow, TheNamePromptOfAField) {
    test::MessageBoxCapture boxes;
    bool asked = false;
    // The flag proves that the prompt really opened. Without it, the hidden name list at the end
    // would also pass if the button did nothing.
    Window().runModal = [&asked](QDialog& dialog) {
        asked = true;
        auto& prompt = dynamic_cast<frmEnterName&>(dialog);
        // This handler takes the place of the modal run, so it has to show the dialog itself
        // before the picture is taken.
        dialog.show();
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Enter Field Name");
        // Removes the selection so that the name in the box is not drawn highlighted in the
        // picture.
        prompt.txtName().deselect();
        EXPECT_TRUE(test::SaveScreenshot(dialog, "name-prompt-field"));
        prompt.CancelButton().click();
        return dialog.result();
    };
    Window().MenuEntry("mnuFileDefaultConfig1")->trigger();
    Window().ToolbarClick("Documents");
    Shown<QPushButton>(kBarcodeDocsPanelKey, "cmdNew", "frmPrimary")->click();
    EXPECT_TRUE(asked);
    EXPECT_FALSE(Shown<QComboBox>(kBarcodeDocsPanelKey, "cmbName", "frmPrimary")->isVisible()) << "cancelled: no field";
}

// The shown controls of a panel view that are cut: narrower or lower than they need, or reaching
// out of the view.
std::vector<std::string> CutControls(QWidget& view) {
    std::vector<std::string> cut;
    for (QWidget* widget : view.findChildren<QWidget*>()) {
        // Hidden controls take no room and unnamed ones could not be reported usefully, so both
        // are passed over. A view that is not on screen therefore yields an empty list, and
        // callers must show the window first.
        if (!widget->isVisible() || widget->objectName().isEmpty()) continue;
        // A widget's own position is relative to its parent, so it is mapped into the view before
        // the two rectangles are compared.
        const QRect rect(widget->mapTo(&view, QPoint(0, 0)), widget->size());
        // Widgets without a hint of their own return an invalid size of -1 by -1, which no width
        // or height falls below; for them only the position counts.
        const QSize needed = widget->minimumSizeHint();
        if (!view.rect().contains(rect) || widget->width() < needed.width() || widget->height() < needed.height()) {
            cut.push_back(widget->objectName().toStdString());
        }
    }
    return cut;
}

// The two Barcodes panels with most of their controls shown, at their smallest size: in the
// window at its smallest size, which scrolls them.
TEST_F(ScreensBarcodePanelsWindow, BothBarcodesPanelsInTheSmallestWindow) {
    test::MessageBoxCapture boxes;
    const char* typed = "Account";
    Window().runModal = [&typed](QDialog& dialog) {
        auto& prompt = dynamic_cast<frmEnterName&>(dialog);
        prompt.txtName().setText(QString::fromUtf8(typed));
        prompt.OKButton().click();
        return dialog.result();
    };
    Window().MenuEntry("mnuFileDefaultConfig1")->trigger();
    Window().ToolbarClick("Documents");
    Click(Shown<QRadioButton>(kProfilePanelKey, "optBarcodes_1"));
    Click(Shown<QRadioButton>(kProfilePanelKey, "optSecond_0"));
    Shown<QPushButton>(kBarcodeDocsPanelKey, "cmdNew", "frmPrimary")->click();
    Choose(Shown<QComboBox>(kBarcodeDocsPanelKey, "cmbType", "frmPrimary"), 1);
    Choose(Shown<QComboBox>(kBarcodeDocsPanelKey, "cmbBcLength", "frmPrimary"), 3);
    // The handler reads this variable when it runs, so the secondary field gets a different name
    // from the primary one.
    typed = "Reference";
    Shown<QPushButton>(kBarcodeDocsPanelKey, "cmdNew", "frmSecondary")->click();
    Choose(Shown<QComboBox>(kBarcodeDocsPanelKey, "cmbType", "frmSecondary"), 2);
    Choose(Shown<QComboBox>(kBarcodeDocsPanelKey, "cmbBcLength", "frmSecondary"), 1);
    Type(Shown<QLineEdit>(kBarcodeDocsPanelKey, "txtBcLngMin_", "frmSecondary"), "10");
    Type(Shown<QLineEdit>(kBarcodeDocsPanelKey, "txtBcLngMax_", "frmSecondary"), "5");
    Window().show();
    // Qt raises a size below the window's minimum to that minimum, so 1 by 1 asks for the smallest
    // window allowed. The window is shown before this because CutControls skips whatever is not
    // visible.
    Window().resize(1, 1);
    ASSERT_NE(Window().CurrentPanelView(), nullptr);
    EXPECT_TRUE(test::SaveScreenshot(*Window().CurrentPanelView(), "barcodes-docs-smallest-window"));
    // Controls are measured against the whole panel view, not the part the window has scrolled
    // into sight, so needing to scroll is no fault here.
    EXPECT_EQ(CutControls(*Window().CurrentPanelView()), std::vector<std::string>{});

    Window().ToolbarClick("Reports");
    Window().SetForm(kBarcodeReadPanelKey);
    // Asks for the minimum again after the panel has changed, so this view too is measured in the
    // smallest window.
    Window().resize(1, 1);
    ASSERT_NE(Window().CurrentPanelView(), nullptr);
    EXPECT_TRUE(test::SaveScreenshot(*Window().CurrentPanelView(), "barcodes-reporting-smallest-window"));
    EXPECT_EQ(CutControls(*Window().CurrentPanelView()), std::vector<std::string>{});
}

#endif

}  // namespace
}  // namespace sv

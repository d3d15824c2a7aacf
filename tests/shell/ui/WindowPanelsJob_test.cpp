// The demo job set up in the main window's panel views from the default configuration: sources,
// the separate profile with an alternative second barcode, output root and document name, and
// moving the inputs after processing; the project is saved through the File menu, the Start
// button runs it, and the saved project runs the same way with -p.
#include "shell/Program.h"

#include "foundation/ui/FileDialogRunner.h"
#include "foundation/ui/QtFileDialogs.h"
#include "panels/OptionPanelCatalogue.h"
#include "panels/oucStatus.h"
#include "platform/vexilon/codecs/PageLoader.h"
#include "shell/RunPlan.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/WindowStart.h"

#include "tests/shell/ProgramRun.h"
#include "tests/shell/ui/DemoWindowTest.h"
#include "tests/support/MessageBoxCapture.h"
#include "tests/support/TempDir.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

namespace sv {
namespace {

#if defined(SV_PROGRAM) && defined(SV_DEMO_JOB)

namespace fs = std::filesystem;
using test::FilesBelow;

class WindowPanelsJobTest : public test::DemoWindowTest {
protected:
    // A barcode type chosen in the Barcodes panel's view of a definition, by its code.
    void SetBarcodeType(const char* frame, std::int32_t code) {
        QComboBox* type = Shown<QComboBox>(kBarcodeDocsPanelKey, "cmbBarcodeType", frame);
        ASSERT_NE(type, nullptr);
        Choose(type, type->findData(code));
        ASSERT_EQ(type->currentData().toInt(), code);
    }
};

TEST_F(WindowPanelsJobTest, TheDemoJobBuiltInThePanelsRunsFromTheWindowAndWithP) {
    test::MessageBoxCapture boxes;
    const std::string scans = job_.path() + "/scans";
    const std::string out = job_.path() + "/out";
    Window().MenuEntry("mnuFileDefaultConfig1")->trigger();

    // Input: the scans folder (what the source menu's Select Folder puts into the source box),
    // TIFF and PDF, and the inputs moved after processing.
    Shown<QLineEdit>(kInputPanelKey, "txtSource_")->setText(QString::fromStdString("\"" + scans + "\""));
    QCheckBox* tiff = Shown<QCheckBox>(kInputPanelKey, "chkTIFF");
    QCheckBox* pdf = Shown<QCheckBox>(kInputPanelKey, "chkPDF");
    if (!tiff->isChecked()) Click(tiff);
    if (!pdf->isChecked()) Click(pdf);
    Choose(Shown<QComboBox>(kInputPanelKey, "cmbInputProc"), 1);
    ASSERT_TRUE(Shown<QLineEdit>(kInputPanelKey, "txtDirProc_")->isEnabled());

    // Profile: separate at each barcode page; a QR code page is an alternative to Code 128.
    Click(Shown<QRadioButton>(kProfilePanelKey, "optProfile_1"));
    Click(Shown<QRadioButton>(kProfilePanelKey, "optBarcodes_1"));
    Click(Shown<QRadioButton>(kProfilePanelKey, "optSecond_1"));
    SetBarcodeType("frmPrimary", 3);
    SetBarcodeType("frmSecondary", 36);

    // Output: the root typed, the name as the name-template editor writes it, separator pages left out.
    QLineEdit* root = Shown<QLineEdit>(kOutputPanelKey, "txtDefaultFolder_");
    root->selectAll();
    QTest::keyClicks(root, QString::fromStdString(out + "/"));
    Shown<QLineEdit>(kOutputPanelKey, "txtFileOut_")->setText("<OutputRoot>/Output/|<BcValue>|<InpExt>");
    Click(Shown<QCheckBox>(kOutputPanelKey, "chkRemoveSep"));

    // File > Save Project.
    const std::string project = job_.File("panels.svp");
    const FileDialogProvider previousProvider = SetFileDialogProvider(&ShowQtFileDialog);
    const FileDialogHook previous = SetFileDialogHook([&project](QFileDialog& dialog) {
        dialog.selectFile(QString::fromStdString(project));
        static_cast<QDialog&>(dialog).accept();
    });
    Window().MenuEntry("mnuFileSaveConig")->trigger();
    SetFileDialogHook(previous);
    SetFileDialogProvider(previousProvider);
    ASSERT_TRUE(fs::exists(project)) << ::testing::PrintToString(boxes.Texts());

    QAction* start = Window().ToolbarButton("Start");
    ASSERT_TRUE(start->isEnabled());
    start->trigger();
    EXPECT_EQ(program_.form.forms.Current()->Key, kStatusPanelKey) << "the Status panel shows the session";
    auto* status = program_.form.PanelOf<oucStatus>(kStatusPanelKey);
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->Control("lblPhase").Text(), "DONE");
    EXPECT_EQ(status->Control("txtPD").Text(), "5");
    EXPECT_EQ(status->Control("txtPE").Text(), "0");

    const std::map<std::string, int> fromWindow = FilesBelow(out);
    std::map<std::string, int> documents;
    for (const auto& [path, pages] : fromWindow) {
        if (path.rfind("Output/", 0) == 0) documents[path] = pages;
    }
    EXPECT_EQ(documents.size(), 5U) << ::testing::PrintToString(fromWindow);
    EXPECT_EQ(fromWindow.count("Processed/invoices.tif"), 1U) << ::testing::PrintToString(fromWindow);
    EXPECT_EQ(fromWindow.count("Processed/orders.pdf"), 1U);
    EXPECT_TRUE(FilesBelow(scans).empty()) << "the inputs were moved";

    // The saved project over fresh scans, by the program with -p: the same files in the same places.
    fs::rename(out, job_.path() + "/out-window");
    fs::remove(job_.File("demo.svp"));
    ASSERT_EQ(QProcess::execute(SV_DEMO_JOB, {QString::fromStdString(job_.path())}), 0);
    const test::ProgramRun program;
    const test::RunResult result = program.Run({"-c" + project, "-p"});
    EXPECT_EQ(result.exitCode, 0) << result.errorOutput;
    EXPECT_EQ(FilesBelow(out), fromWindow);
}

#endif

}  // namespace
}  // namespace sv

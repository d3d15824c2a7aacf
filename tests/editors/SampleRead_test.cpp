/*
 * Runs a sample read of the file name editor from end to end, with real barcode pages. A test
 * draws a page into a TIFF file, puts its path into the model's sample controls and calls
 * ReadSample, where 0 fills txtBcValue_ and 1 fills txtBcValue2_. It then compares the value
 * boxes, the captured message boxes and the state of the run, which a read must leave untouched.
 * The fixture joins settings, run, reader and model around one template box, and the last test
 * covers picking the sample file through a scripted dialog.
 */
#include "editors/FileNameEditorModel.h"
#include "editors/SampleReader.h"
#include "editors/VxvOpenDlg.h"

#include "engine/RunContext.h"
#include "foundation/UtilXmlAPI.h"
#include "foundation/clsXmlSettings.h"
#include "panels/BarcodeDefinition.h"
#include "platform/vexilon/barcodes/SymbologyTypes.h"
#include "sessioncore/SdkObjects.h"

#include "tests/support/BarcodePages.h"
#include "tests/support/Fixtures.h"
#include "tests/support/MessageBoxCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace sv {
namespace {

// The reporting barcodes: the common 1-D codes and QR.
class ReportingDefinition : public IBarcodeDefinition {
public:
    // The string argument is ignored throughout, so the answers are the same whatever barcode is
    // asked about.
    std::int32_t Get1DType(const std::string&, bool, bool) const override { return 0; }
    std::int32_t GetPostalType(const std::string&) const override { return 0; }
    std::int32_t GetPatchType(const std::string&) const override { return 0; }
    std::int32_t GetDirections(const std::string&) const override { return vx::dir::kAnyAngle; }
    bool isAutoDetect(const std::string&) const override { return true; }
    bool isPDF417(const std::string&) const override { return false; }
    bool isDataMatrix(const std::string&) const override { return false; }
    bool isQR(const std::string&) const override { return true; }
};

constexpr const char* kNoSecondary = "No secondary barcode found.  Select diffrent image or reconfigure Barcodes panel";

class SampleReadTest : public ::testing::Test {
protected:
    // All members exist before this body runs, so the run and the model are built over settings
    // that are still empty. They see these values, and later changes made by a test, because they
    // share the one settings object.
    SampleReadTest() {
        settings.doc = NewXmlDocument("Sortivo");
        settings.doc->document_element().append_child("Root");
        Set("Main/Profile", "105");
        Set("Doc/Profile", "101");
        Set("Doc/SecondaryBc", "102");
        Set("Barcode1/Type", "3");   // Code 128
        Set("Barcode2/Type", "36");  // QR
        InitSdkObjects(run.gSdkObjects());
        run.gReadingPanels().barcodeRead = &reporting;
        model.reader = &reader;
        // Takes the place of the file picker: it counts how often it is offered and answers as if
        // the user had cancelled.
        model.selectSampleFile = [this] {
            ++picks;
            return false;
        };
        // The bars separate the folder, file and extension templates. With INV-1001 as the first
        // barcode the result is /srv/out/INV-1001.pdf.
        box.SetText("/srv/out|<BcValue1>|.pdf");
        TemplateEditRequest request;
        request.box = &box;
        request.fileMode = 101;
        request.folderList = "<$CL><OutputRoot>";
        request.fileList = "<$CL><BcValue1><BcValue2>";
        model.Init(request);
        model.Activate();
    }

    void Set(const std::string& path, const std::string& value) {
        EnsureElementPath(settings.doc->document_element().child("Root"), path, false).text().set(value.c_str());
    }

    // A TIFF page with a Code 128 and, when given, a QR code below it; its path.
    std::string WritePage(const std::string& name, const std::string& code128, const std::string& qr) {
        // An empty string leaves its symbol out, so two empty strings give a blank page. The Code
        // 128 stands above the QR code, and the reporting test relies on it coming first in the
        // results.
        vx::test::PageCanvas canvas(300);
        if (!code128.empty()) canvas.Place(vx::test::ZxSymbol(ZXing::BarcodeFormat::Code128, code128), 1200, 600, 3);
        if (!qr.empty()) canvas.Place(vx::test::ZxSymbol(ZXing::BarcodeFormat::QRCode, qr), 1200, 1800, 8);
        const std::string path = temp.File(name);
        vx::test::TiffOptions options;
        options.compression = 4;
        vx::test::WriteTiff(path, {canvas.Finish(1)}, options);
        return path;
    }

    ControlField& Sample(const char* name) { return model.SampleControls().Control(name); }

    test::TempDir temp;
    clsXmlSettings settings;
    // The order of declaration matters from here on: run refers to the object emplaced in this
    // optional, and the reader and the model are built from run. They are destroyed in reverse,
    // before the context goes.
    std::optional<RunContext> context_;
    RunContext& run = context_.emplace(settings);
    ReportingDefinition reporting;
    RunContextSampleReader reader{run};
    FileNameEditorModel model{run, settings};
    ControlContainer panel{"oucOutput"};
    ControlField& box = panel.AddTextBox("txtFileOut_", "Node[Doc\\FileName]title[Document file name]isVal[1]");
    test::MessageBoxCapture boxes;
    int picks = 0;
};

TEST_F(SampleReadTest, ADocumentModeReadTakesEachBarcodeByItsRole) {
    Sample("txtInputFile_").SetText(WritePage("both.tif", "INV-1001", "ORD-7"));
    // Filled beforehand so that the check at the end can tell a read that preserves the run's
    // errors from one that clears them.
    run.gCmdErrors() = "kept";
    model.ReadSample(0);
    model.ReadSample(1);
    EXPECT_EQ(Sample("txtBcValue_").Text(), "INV-1001");
    EXPECT_EQ(Sample("txtBcValue2_").Text(), "ORD-7");
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{});
    EXPECT_EQ(model.ResultText(), "/srv/out/INV-1001.pdf");
    // The read leaves the run as it was.
    EXPECT_FALSE(run.IsProcessing());
    EXPECT_FALSE(run.gSuppressEvents());
    EXPECT_EQ(run.gFatalError(), "");
    EXPECT_EQ(run.gCmdErrors(), "kept");
}

TEST_F(SampleReadTest, APageWithoutTheBarcodeSaysSoAndKeepsTheValue) {
    Sample("txtInputFile_").SetText(WritePage("primary.tif", "INV-1001", ""));
    model.ReadSample(1);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kNoSecondary});
    EXPECT_EQ(Sample("txtBcValue2_").Text(), kDefaultSampleValue2);

    // Without this the message of the first read would still be in the list compared below.
    boxes.Clear();
    Sample("txtInputFile_").SetText(WritePage("blank.tif", "", ""));
    model.ReadSample(0);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kNoSampleBarcodesMessage});
    EXPECT_EQ(Sample("txtBcValue_").Text(), kDefaultSampleValue);
}

TEST_F(SampleReadTest, AReportingReadTakesTheBarcodesInDocumentOrder) {
    Set("Main/Profile", "104");
    Sample("txtInputFile_").SetText(WritePage("both.tif", "INV-1001", "ORD-7"));
    // The second barcode is asked for first, to show that the index picks the barcode and not the
    // order of the calls.
    model.ReadSample(1);
    model.ReadSample(0);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{});
    EXPECT_EQ(Sample("txtBcValue_").Text(), "INV-1001");
    EXPECT_EQ(Sample("txtBcValue2_").Text(), "ORD-7");
}

TEST_F(SampleReadTest, ARefusedValueIsShownAndNotTaken) {
    Set("Doc/InvalidChr", "105");
    // The page does carry a readable barcode; the read succeeds and only the value is turned down,
    // so the box keeps its default.
    Sample("txtInputFile_").SetText(WritePage("ask.tif", "A?B", ""));
    model.ReadSample(0);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Invalid file name character in barcode value: ?"});
    EXPECT_EQ(Sample("txtBcValue_").Text(), kDefaultSampleValue);
}

TEST_F(SampleReadTest, WithoutReadersOrFileOrDuringARunNothingIsRead) {
    Sample("txtInputFile_").SetText(temp.File("missing.tif"));
    model.ReadSample(0);  // the picker is offered and cancelled
    EXPECT_EQ(picks, 1);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{});

    // The sample path still names a missing file, so the picker would be offered again if the
    // running session did not end the call first. The count staying at 1 proves that it does.
    run.gRunControl().SetStopEnabled(true);  // a session runs
    model.ReadSample(0);
    EXPECT_EQ(picks, 1);
    run.gRunControl().SetStopEnabled(false);

    Set("Main/Profile", "104");
    // The file is still missing here too, yet the message appears and the picker does not: the
    // readers are checked before the file.
    run.gReadingPanels().barcodeRead = nullptr;  // no reporting readers
    model.ReadSample(0);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kConfigureReadingMessage});
    EXPECT_EQ(run.gFatalError(), "");  // the run's state is not touched
    EXPECT_EQ(picks, 1);
}

TEST_F(SampleReadTest, TheSampleFileIsPickedStartingNearTheOldOne) {
    const std::string page = WritePage("picked.tif", "INV-1", "");
    // Neither the file nor its folder exists, so the dialog has to start in the nearest folder
    // above that does, the temporary one.
    Sample("txtInputFile_").SetText(temp.File("gone/old.tif"));
    std::string started;
    // The first function plays the file dialog and records where it was started; the 1 returned by
    // the second ends up in txtInputImage_.
    VxvOpenDlg dialog(
        [&](const std::string& start, const std::string&, int, const std::string&) {
            started = start;
            return page;
        },
        [](const std::shared_ptr<vx::VxCxImage>&, std::int32_t, const std::string&) { return 1; });
    ASSERT_TRUE(model.SelectSampleFile(dialog));
    EXPECT_EQ(started, temp.path() + "/*.*");
    EXPECT_EQ(Sample("txtInputFile_").Text(), page);
    EXPECT_EQ(Sample("txtInputImage_").Text(), "1");
    // The picked file exists, so the next start is the file itself and no longer a folder with a
    // wildcard.
    EXPECT_EQ(model.SampleFileStart(), page);
}

}  // namespace
}  // namespace sv

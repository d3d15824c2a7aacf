/*
 * Checks how barcode definitions and settings become a list of readers, and how the reading step
 * sets itself up from them and runs. Some tests ask for the readers of one definition directly;
 * others go through the settings or run the whole step, then look at the processor held by the run
 * state and at the results document. A fake definition stands in for the reporting panel, so a
 * test picks the barcode types by setting its fields. Settings and run state persist within a
 * test, and loops over several cases count on each run setting its flags anew.
 */
#include "engine/ReadingPhase.h"
#include "engine/ScriptLibrary.h"
#include "engine/clsProcBarcode.h"
#include "engine/clsScript.h"
#include "sessioncore/RunState.h"
#include "sessioncore/SdkObjects.h"
#include "foundation/SvError.h"
#include "panels/BarcodeDefinition.h"
#include "panels/oucBarcodeFlags.h"
#include "platform/vexilon/barcodes/SymbologyTypes.h"
#include "platform/vexilon/objects/ReaderObject.h"
#include "tests/engine/EngineFixture.h"

#include <map>

namespace sv::test {
namespace {

// A barcode definition whose answers the test sets, the same for every root.
class FakeDefinition : public IBarcodeDefinition {
public:
    // The two switches form an index into oneD: basic adds 1 and checksum adds 2, so basic with
    // checksum reads entry 3.
    std::int32_t Get1DType(const std::string&, bool basic, bool checksum) const override {
        return oneD[(basic ? 1 : 0) + (checksum ? 2 : 0)];
    }
    std::int32_t GetPostalType(const std::string&) const override { return postal; }
    std::int32_t GetPatchType(const std::string&) const override { return patch; }
    std::int32_t GetDirections(const std::string&) const override { return directions; }
    bool isAutoDetect(const std::string&) const override { return autoDetect; }
    bool isPDF417(const std::string&) const override { return pdf417; }
    bool isDataMatrix(const std::string&) const override { return dataMatrix; }
    bool isQR(const std::string&) const override { return qr; }

    std::int32_t oneD[4] = {0, 0, 0, 0};  // plain, basic, checksum, basic with checksum
    // Zero means no type of that kind, so a definition left at its defaults asks for no reader at
    // all.
    std::int32_t postal = 0, patch = 0, directions = vx::dir::kAnyAngle;
    bool autoDetect = false, pdf417 = false, dataMatrix = false, qr = false;
};

class ReadingPhaseTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The run state is given the addresses of the fixture's members, so a test can change
        // reporting after the set-up and the reading step sees the new answers.
        run.gReadingPanels().barcodeRead = &reporting;
        run.gReadingPanels().barcodeFlags = &flags;
    }
    FakeDefinition reporting;
    oucBarcodeFlags flags;  // no box checked: no flags
};

TEST_F(ReadingPhaseTest, EveryNonEmptyAnswerMakesItsReaderInOrder) {
    FakeDefinition d;
    d.oneD[0] = vx::sym::kCode128;
    // Code 39 fills both basic entries, 1 and 3, because the basic switch shows up in the reader
    // as a Code 39 algorithm flag.
    d.oneD[1] = vx::sym::kCode39;
    d.oneD[2] = vx::sym::kI25;
    d.oneD[3] = vx::sym::kCode39;
    d.postal = vx::sym::kPostnet;
    d.patch = vx::sym::kPatch;
    d.pdf417 = d.dataMatrix = d.qr = true;
    d.directions = vx::dir::kBoth;
    const auto readers = GetReaders(run, d, "Barcode1", "primary");
    // Four 1-D answers, postal, patch and the three 2-D kinds make nine; the order matters because
    // the checks below go by index.
    ASSERT_EQ(readers.size(), 9u);
    const std::int32_t types[] = {vx::sym::kCode128, vx::sym::kCode39, vx::sym::kI25, vx::sym::kCode39,
                                  vx::sym::kPostnet, vx::sym::kPatch};
    // Postal and patch codes are also read by readers of the 1-D kind, which is why six entries
    // share this loop. The first four follow the oneD index: 1 and 3 are basic, 2 and 3 validate
    // the optional checksum.
    for (int i = 0; i < 6; ++i) {
        const vx::ReaderSettings& s = readers[i]->reader->settings;
        EXPECT_EQ(s.kind, vx::BarcodeReaderKind::OneD);
        EXPECT_EQ(s.type, types[i]);
        EXPECT_EQ((s.algorithm & vx::kAlgoCode39Basic) != 0, i == 1 || i == 3) << i;
        EXPECT_EQ(s.validateOptChecksum, i == 2 || i == 3 ? 0xFFFF : 0) << i;
    }
    EXPECT_EQ(readers[6]->reader->settings.kind, vx::BarcodeReaderKind::Pdf417);
    EXPECT_EQ(readers[7]->reader->settings.kind, vx::BarcodeReaderKind::DataMatrix);
    EXPECT_EQ(readers[8]->reader->settings.kind, vx::BarcodeReaderKind::Qr);
    for (const auto& r : readers) {
        EXPECT_EQ(r->nodeRoot, "Barcode1");
        EXPECT_EQ(r->id, "primary");
        EXPECT_EQ(r->reader->settings.directions, vx::dir::kBoth);
        // The flags panel has no box checked, so no diagnostic flag may reach a reader.
        EXPECT_EQ(r->reader->settings.diagFlags, 0);
    }
    EXPECT_EQ(readers[6]->reader->settings.encodings, 3);
}

TEST_F(ReadingPhaseTest, AReaderKindIsBuiltOnlyWhenItsSharedReaderExists) {
    FakeDefinition d;
    d.dataMatrix = true;
    EXPECT_EQ(GetReaders(run, d, "Barcode", "").size(), 1u);
    // The definition still asks for DataMatrix, but without the shared reader object the kind is
    // left out of the list rather than raising an error.
    run.gSdkObjects().dataMatrix.reset();
    EXPECT_TRUE(GetReaders(run, d, "Barcode", "").empty());
    // All 1-D types are still 0 here and DataMatrix still has no shared reader, so the single
    // reader that appears comes from auto-detection.
    d.autoDetect = true;  // the plain 1-D reader also for auto-detection alone
    const auto readers = GetReaders(run, d, "Barcode", "");
    ASSERT_EQ(readers.size(), 1u);
    EXPECT_TRUE(readers[0]->reader->settings.autoDetect1D);
}

TEST_F(ReadingPhaseTest, DocumentModesReadThePrimaryAndUnlessNoneTheSecondaryDefinition) {
    SetProcessingMode(2);
    SetSetting("Barcode1\\Type", "3");  // Code 128
    SetSetting("Barcode2\\Type", "30");  // DataMatrix
    // With 102 the secondary definition is read as well; 101, set further down, means none.
    SetSetting("Doc\\SecondaryBc", "102");
    // Starts out empty and is filled in by the call, which the test checks before it looks at the
    // readers.
    std::shared_ptr<clsProcBarcode> proc;
    auto& readers = GetReadersList(run, proc);
    ASSERT_NE(proc, nullptr);
    ASSERT_EQ(readers.size(), 2u);
    EXPECT_EQ(readers[0]->id, "primary");
    EXPECT_EQ(readers[1]->id, "secondary");
    EXPECT_EQ(readers[1]->nodeRoot, "Barcode2");

    SetSetting("Doc\\SecondaryBc", "101");
    // Emptied so that the next call starts a list of its own; the readers reference taken above is
    // not used beyond this point.
    proc.reset();
    ASSERT_EQ(GetReadersList(run, proc).size(), 1u);
    EXPECT_EQ(proc->cReaders[0]->nodeRoot, "Barcode1");

    SetProcessingMode(0);  // neither reporting nor documents: nothing is added
    // The processor is passed in again without a reset, so the one reader is left from the call
    // before and shows that this mode appended nothing.
    EXPECT_EQ(GetReadersList(run, proc).size(), 1u);
}

// The reporting definition keeps its zero answers, so no reader can be made. Called directly, the
// configuration throws and also stores the message as the fatal error; called through the reading
// step, the same failure becomes a false return and an exception on the session.
TEST_F(ReadingPhaseTest, MeasureConfigWithoutReadersIsFatal) {
    clsProcBarcode& proc = run.gProcBarcode();
    try {
        MeasureConfig(run, proc);
        FAIL() << "no error";
    } catch (const SvError& e) {
        EXPECT_EQ(e.number(), 1);
        EXPECT_EQ(e.source(), "BarcodeReading");
    }
    EXPECT_EQ(run.gFatalError(), "No Barcode Types selected");
    EXPECT_TRUE(run.gMeasureTimes());

    // The document lists no files, so the failure comes from the configuration and not from
    // reading a page.
    XmlDoc doc = ResultsFor({});
    EXPECT_FALSE(DoBarcodeReading(run, doc, run.gRunControl()));
    EXPECT_EQ(Exceptions(doc->document_element().child("session")),
              std::vector<std::string>{"No Barcode Types selected"});
}

TEST_F(ReadingPhaseTest, TheReadingStepReadsThePassWithTheProjectScripts) {
    reporting.oneD[0] = vx::sym::kCode128;
    // The value is a list separated by a space, and No_Script counts as an entry of its own, hence
    // two scripts below.
    SetSetting("Scripts\\Read", "No_Script Threshold.cbs");
    const std::string file = WritePages("rep.tif", {Page({{"R-1", 1200, 600}, {"R-2", 1200, 1600}})});
    XmlDoc doc = ResultsFor({{file, 1}});
    ASSERT_TRUE(DoBarcodeReading(run, doc, run.gRunControl()));
    EXPECT_TRUE(run.gFatalError().empty());
    const clsProcBarcode& proc = run.gProcBarcode();
    // Zero sets no limit here: both codes of the page are found, whereas the document modes in the
    // next test stop at 1.
    EXPECT_EQ(proc.maxBarcodesToRead, 0);
    EXPECT_EQ(proc.cScripts.size(), 2u);
    EXPECT_EQ(BarcodeTexts(doc->document_element()), (std::vector<std::string>{"R-1", "R-2"}));
    // An empty attribute handle means that no page carries TimeMS, so this checks that the reading
    // time was recorded.
    EXPECT_FALSE(doc->select_node("//image/@TimeMS").attribute().empty());
}

TEST_F(ReadingPhaseTest, TheRenameProfileReadsTheFirstPagesOnly) {
    SetSetting("Barcode1\\Type", "3");
    SetSetting("Doc\\SecondaryBc", "101");
    struct Case {
        int mode;
        const char* fileMode;
        bool firstOnly, alsoSecond;
    };
    // Mode 1 limits reading to the first page, and file mode 103 adds the second. The last case
    // keeps 103 but uses mode 2 and expects both flags off, so they must depend on the mode and be
    // cleared after the earlier cases had set them.
    const Case cases[] = {{1, "103", true, true}, {1, "101", true, false}, {2, "103", false, false}};
    for (const Case& c : cases) {
        SetProcessingMode(c.mode);
        SetSetting("Doc\\FileMode", c.fileMode);
        // An empty document is enough, since only the set-up of the processor is checked and no
        // page has to be read.
        ASSERT_TRUE(DoBarcodeReading(run, ResultsFor({}), run.gRunControl()));
        EXPECT_EQ(run.gProcBarcode().bFirstPageOnly, c.firstOnly) << c.mode << c.fileMode;
        EXPECT_EQ(run.gProcBarcode().bAlsoSecondPage, c.alsoSecond) << c.mode << c.fileMode;
        EXPECT_EQ(run.gProcBarcode().maxBarcodesToRead, 1);
    }
}

TEST_F(ReadingPhaseTest, AScriptTestRunTriesEveryScriptOfTheFolder) {
    reporting.oneD[0] = vx::sym::kCode128;
    run.gScriptTestMode() = true;
    // The project names No_Script alone, yet five entries are expected below: a script test run
    // takes its scripts from the folder and not from this setting.
    SetSetting("Scripts\\Read", "No_Script");
    const std::string file = WritePages("t.tif", {Page({{"T-1"}})});
    XmlDoc doc = ResultsFor({{file, 1}});
    ASSERT_TRUE(DoBarcodeReading(run, doc, run.gRunControl()));
    EXPECT_TRUE(run.gProcBarcode().bDoNotCheckNewImageBar);
    // The plain read, then every shipped script: each reads the code again and keeps it.
    const std::size_t entries = run.gProcBarcode().cScripts.size();
    // This is the number of scripts in the shipped folder, so adding or removing one there changes
    // it.
    EXPECT_EQ(entries, 5u);
    // The single page gets one Results element for the plain read and one for each script, 5 + 1 =
    // 6; a repeated read of the same code is kept, not dropped as already known.
    EXPECT_EQ(doc->select_nodes("//Results").size(), entries + 1);
}

}  // namespace
}  // namespace sv::test

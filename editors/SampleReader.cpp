/*
 * Reads one page of a sample image with the run's own barcode processor and picks the barcode the
 * editor will use. Configure loads the project and prepares the readers, and Read then builds a
 * small results document, hands it to the processor and returns it filled. ChooseSampleBarcode
 * works on that document alone. The processor belongs to the run, so guards put the run's error
 * texts and switches back when a step ends.
 */
#include "editors/SampleReader.h"

#include "engine/ReadingPhase.h"
#include "engine/RunContext.h"
#include "engine/clsProcBarcode.h"
#include "processing/BarcodeNameText.h"
#include "sessioncore/SdkObjects.h"
#include "sessioncore/SessionResults.h"

namespace sv {

namespace {

constexpr const char* kSamplePass = "1";

// The run values a sample read may touch, put back when it ends however it ends.
class RunValuesKept {
public:
    // Takes copies at construction, so the guard must be created before the first change it is
    // meant to undo.
    explicit RunValuesKept(RunContext& run)
        : run_(run),
          fatalError_(run.gFatalError()),
          cmdErrors_(run.gCmdErrors()),
          measureTimes_(run.gMeasureTimes()),
          suppressEvents_(run.gSuppressEvents()) {}
    ~RunValuesKept() {
        run_.gFatalError() = fatalError_;
        run_.gCmdErrors() = cmdErrors_;
        run_.gMeasureTimes() = measureTimes_;
        run_.gSuppressEvents() = suppressEvents_;
    }
    RunValuesKept(const RunValuesKept&) = delete;
    RunValuesKept& operator=(const RunValuesKept&) = delete;

private:
    RunContext& run_;
    std::string fatalError_;
    std::string cmdErrors_;
    bool measureTimes_;
    bool suppressEvents_;
};

}  // namespace

SampleBarcodeChoice ChooseSampleBarcode(const XmlDoc& doc, std::int32_t index, bool reporting) {
    SampleBarcodeChoice choice;
    // Set first, so that every outcome carries the document and a chosen node stays valid as long
    // as the choice does.
    choice.document = doc;
    if (!doc || !doc->document_element()) {
        choice.message = kNoSampleBarcodesMessage;
        return choice;
    }
    const pugi::xml_node root = doc->document_element();
    // Looked up before the barcodes, so that an exception is handed over even when no barcode is
    // found.
    if (const pugi::xpath_node exception = SelectSingleNode(root, "//Exception")) {
        choice.exception = NodeTextContent(exception);
    }
    const pugi::xpath_node_set barcodes = SelectNodes(root, "//Barcode");
    if (barcodes.empty()) {
        choice.message = kNoSampleBarcodesMessage;
        return choice;
    }
    if (reporting) {
        // With three barcodes index 1 takes the second; with a single one both indexes take that
        // one.
        const std::size_t taken = index == 0 || barcodes.size() == 1 ? 0 : 1;
        choice.barcode = barcodes[taken].node();
        return choice;
    }
    const std::string role = index == 0 ? "primary" : "secondary";
    // A Barcode sits in Results and Results in the image, so two steps up lead to the page.
    const pugi::xml_node page = barcodes[0].node().parent().parent();
    const std::vector<pugi::xml_node> found = FindBarcodesById(page, role);
    if (found.empty()) {
        choice.message = "No " + role + " barcode found.  Select diffrent image or reconfigure Barcodes panel";
        return choice;
    }
    choice.barcode = found.front();
    return choice;
}

bool RunContextSampleReader::IsProcessing() const { return run_.IsProcessing(); }

bool RunContextSampleReader::IsReportingMode() const { return run_.IsReportingMode(); }

bool RunContextSampleReader::Configure() {
    // Declared before the load, so that error texts left by loading or configuring are dropped on
    // every return path.
    const RunValuesKept kept(run_);
    // The readers follow the project as it is now; a running session keeps the settings it loaded.
    if (!run_.gSessionActive()) run_.LoadProject();
    clsProcBarcode& proc = run_.gProcBarcode();
    proc.Init();
    try {
        MeasureConfig(run_, proc);
    } catch (const std::exception&) {
        return false;
    }
    // Configuring without an exception is not enough: with an empty reader list there is nothing
    // to read with.
    return !proc.cReaders.empty();
}

XmlDoc RunContextSampleReader::Read(const std::string& file, const std::string& page) {
    XmlDoc doc;
    run_.gSession().InitExecDoc(doc);
    SetAttribute(GetSessionNode(doc), "pass", kSamplePass);
    pugi::xml_node fileNode = doc->document_element().append_child("file");
    SetAttribute(fileNode, "path", file);
    SetAttribute(fileNode, "pass", kSamplePass);
    pugi::xml_node image = fileNode.append_child("image");
    SetAttribute(image, "path", file + "?image=" + page);

    const RunValuesKept kept(run_);
    struct TestRead {
        RunControl& control;
        explicit TestRead(RunControl& c) : control(c) { control.SetTestReadActive(true); }
        ~TestRead() { control.SetTestReadActive(false); }
    } testRead(run_.gRunControl());
    // The guards unwind in reverse order: the test-read flag is cleared first, then this switch
    // and the other kept values return.
    run_.gSuppressEvents() = true;

    // The imaging objects are created on first use and shared with the run, so later reads find
    // them in place.
    if (!run_.gSdkObjects().image) InitSdkObjects(run_.gSdkObjects());
    clsProcBarcode& proc = run_.gProcBarcode();
    proc.doc = doc;
    proc.maxBarcodesToRead = 0;  // every barcode of the page, whatever the goal
    proc.bFirstPageOnly = false;
    proc.bAlsoSecondPage = false;
    proc.bProcessImageWithResults = false;
    proc.Process(doc);
    // The processor outlives the read, so it lets go of the document, which now belongs to the
    // caller.
    proc.doc = XmlDoc();
    return doc;
}

// Clears the flag that Read set; Read's own guard clears it once more when it returns.
void RunContextSampleReader::Cancel() { run_.gRunControl().SetTestReadActive(false); }

}  // namespace sv

#include "engine/ReadingPhase.h"

#include "engine/ReadingWorkerPool.h"
#include "engine/RunContext.h"

#include "engine/ScriptLibrary.h"
#include "engine/clsProcBarcode.h"
#include "sessioncore/EngineServices.h"
#include "sessioncore/ExceptionRecords.h"
#include "sessioncore/RunState.h"
#include "sessioncore/SdkObjects.h"
#include "sessioncore/SessionResults.h"
#include "sessioncore/StatusEvents.h"
#include "foundation/SvError.h"
#include "foundation/clsXmlSettings.h"
#include "panels/BarcodeDefinition.h"
#include "panels/oucBarcodeFlags.h"
#include "platform/vexilon/objects/ReaderObject.h"
#include "panels/oucBarcodeDocs.h"
#include "processing/ProcessingMode.h"
#include "processing/TemplateValidation.h"

namespace sv {

namespace {

int ProcessingMode(const RunContext& run) { return run.Project().profile.ProcessingMode(); }

}  // namespace

std::shared_ptr<vx::BarcodeReaderObject> MakeReader(vx::BarcodeReaderKind kind) {
    switch (kind) {
        case vx::BarcodeReaderKind::OneD: return vx::CreateReader1D();
        case vx::BarcodeReaderKind::DataMatrix: return vx::CreateDataMatrixReader();
        case vx::BarcodeReaderKind::Pdf417: return vx::CreatePdf417Reader();
        case vx::BarcodeReaderKind::Qr: return vx::CreateQrReader();
    }
    return nullptr;
}

void ConfigureScripts(const RunContext& run, clsProcBarcode& oProc, const std::string& sScripts) {
    try {
        if (!sScripts.empty()) oProc.AddScripts(sScripts);
        else oProc.AddScriptsList(run.Project().reading.scripts, "");
    } catch (...) {
        // As the Scripts panel's set-up does. A script that does not load is recorded by the
        // processor itself, and a session then reads nothing (PrepareReading).
    }
}

std::vector<std::shared_ptr<clsBarcodeReader>> GetReaders(RunContext& run, const IBarcodeDefinition& uc, const std::string& root,
                                                          const std::string& id) {
    const SdkObjects& sdk = run.gSdkObjects();
    SharedReaders shared;
    shared.oneD = sdk.reader1D != nullptr;
    shared.pdf417 = sdk.pdf417 != nullptr;
    shared.dataMatrix = sdk.dataMatrix != nullptr;
    shared.qr = sdk.qr != nullptr;
    std::vector<std::shared_ptr<clsBarcodeReader>> readers;
    for (const vx::ReaderSettings& settings : DefinitionReaderSettings(uc, root, shared)) {
        auto record = std::make_shared<clsBarcodeReader>();
        record->reader = MakeReader(settings.kind);
        record->reader->settings = settings;
        const ReadingPanels& panels = run.gReadingPanels();
        if (panels.barcodeFlags) panels.barcodeFlags->Configure(&record->reader->settings);
        if (panels.scripts) panels.scripts->Configure(*record->reader);
        record->nodeRoot = root;
        record->id = id;
        readers.push_back(std::move(record));
    }
    return readers;
}

std::vector<std::shared_ptr<clsBarcodeReader>>& GetReadersList(RunContext& run, std::shared_ptr<clsProcBarcode>& oProc) {
    if (!oProc) oProc = std::make_shared<clsProcBarcode>(run);
    const auto append = [&oProc](const std::vector<std::shared_ptr<clsBarcodeReader>>& readers) {
        oProc->cReaders.insert(oProc->cReaders.end(), readers.begin(), readers.end());
    };
    const ReadingPanels& panels = run.gReadingPanels();
    if (run.IsReportingMode()) {
        if (panels.barcodeRead) append(GetReaders(run, *panels.barcodeRead, "Barcode", ""));
    } else if (run.IsDocumentMode()) {
        const DocumentDefinitionAnswers typeCodes(run.Project().reading);
        const IBarcodeDefinition& docs = panels.barcodeDocs ? *panels.barcodeDocs : typeCodes;
        append(GetReaders(run, docs, "Barcode1", "primary"));
        if (run.Project().profile.secondary != SecondaryUse::NotUsed)
            append(GetReaders(run, docs, "Barcode2", "secondary"));
    }
    return oProc->cReaders;
}

bool MeasureConfig(RunContext& run, clsProcBarcode& oProc) {
    run.gMeasureTimes() = true;
    std::shared_ptr<clsProcBarcode> proc =
        std::static_pointer_cast<clsProcBarcode>(oProc.shared_from_this());
    GetReadersList(run, proc);
    const std::string folder = run.gScriptTestMode() ? GetScriptsFolder() : std::string();
    if (IScriptsPanel* panel = run.gReadingPanels().scripts) {
        try {
            panel->ConfigureProc(oProc, folder);
        } catch (...) {
            // As ConfigureScripts: the processor knows which scripts did not load.
        }
    } else {
        ConfigureScripts(run, oProc, folder);
    }
    if (oProc.cReaders.empty()) {
        run.gFatalError() = "No Barcode Types selected";
        RaiseError(1, exsrc::kBarcodeReading, run.gFatalError());
    }
    return true;
}

namespace {

// The reading step's failure: the fatal error, recorded on the session once.
void RecordReadingFailure(RunContext& run, const XmlDoc& doc) {
    const SvError e = CurrentErrorAsSvError(exsrc::kBarcodeReading);
    run.gFatalError() = e.description();
    try {
        AddException(run, GetSessionNode(doc), exsrc::kBarcodeReading, e.description());
    } catch (...) {
        // The fatal error set above already ends the session and is reported with it; a record
        // that cannot be written (a document without a session element) must not replace it.
    }
}

}  // namespace

ReadingReady PrepareReading(RunContext& run, const XmlDoc& doc) {
    try {
        clsProcBarcode& proc = run.gProcBarcode();
        proc.Init();
        // The default count is a cap within which each pass's pages decide (one core reads here).
        const bool byDefault = run.gReadingWorkers() < 0;
        const int workers = byDefault ? ReadingWorkerCount() : run.gReadingWorkers();
        proc.workers = byDefault && workers == 1 ? 0 : workers;
        proc.workersFollowPages = byDefault;
        const int mode = ProcessingMode(run);
        // The reporting mode reads every barcode of a page (its report limit is 0).
        proc.maxBarcodesToRead = run.gScriptTestMode() ? 0 : run.IsDocumentMode() ? 1 : 0;
        proc.bDoNotCheckNewImageBar = run.gScriptTestMode();
        proc.doc = doc;
        MeasureConfig(run, proc);
        proc.bFirstPageOnly = mode == kModeRename;
        proc.bAlsoSecondPage = mode == kModeRename && run.Project().profile.fileMode == FileMode::FolderIdPage;
        proc.bProcessImageWithResults = false;
        // Pages read without a script the project names would be split and filed wrongly: nothing
        // is read until every one loads (each is said as a lasting problem by the processor). A
        // script test run compares the scripts that load.
        if (!proc.AllScriptsLoaded() && !run.gScriptTestMode()) return ReadingReady::scriptsNotLoaded;
    } catch (...) {
        RecordReadingFailure(run, doc);
        return ReadingReady::failed;
    }
    return ReadingReady::ready;
}

bool ReadPreparedPages(RunContext& run, const XmlDoc& doc, const StopHook& stop) {
    const std::string phase = statusphase::kReadingBarcodes;
    RaisePhaseChange(run, run.gScriptTestMode() ? phase + " - CHECKING SCRIPTS" : phase);
    try {
        clsProcBarcode& proc = run.gProcBarcode();
        proc.ProcessPages(doc, stop);
        // A file the system gives no answer for leaves the pass whole: no step takes it up, and
        // the next run reads it again.
        for (pugi::xml_node file : proc.GivenUpFiles()) file.remove_attribute("pass");
        // A script error that ends the session is said on the page it was on; any other fatal
        // error the reading left is the step's failure.
        if (!run.gFatalError().empty() && !proc.ScriptEndedSession())
            RaiseError(1, exsrc::kBarcodeReading, run.gFatalError());
    } catch (...) {
        RecordReadingFailure(run, doc);
        RaisePhaseChange(run, "");
        return false;
    }
    RaisePhaseChange(run, "");
    return run.gFatalError().empty();
}

bool DoBarcodeReading(RunContext& run, const XmlDoc& doc, const StopHook& stop) {
    return PrepareReading(run, doc) == ReadingReady::ready && ReadPreparedPages(run, doc, stop);
}

}  // namespace sv

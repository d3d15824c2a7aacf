// The steps of a pass that hand the results document to the layers above the reading: the
// documents phase, the selected reports and the post-processing of the inputs; and the script
// test run, a session of image list and reading only. A stop ends a journaled pass's documents
// and the placing of its inputs' copies between two writes (a page being rendered for a document
// at once): the pass's plan and what it wrote stay in the journal, which the next start takes
// up to finish the pass, as after a kill.
#include "engine/clsSession.h"

#include "engine/RunContext.h"
#include "engine/ReportsRecord.h"
#include "sessioncore/RunState.h"
#include "sessioncore/SessionResults.h"
#include "sessioncore/StatusEvents.h"
#include "foundation/MessageBox.h"
#include "panels/PostProcessing.h"
#include "panels/oucProfile.h"
#include "processing/DocumentsPhase.h"
#include "processing/KeptInputs.h"
#include "sessioncore/ExceptionRecords.h"
#include "sessioncore/SessionJournal.h"
#include "processing/PageCopy.h"
#include "platform/vexilon/objects/ImageObject.h"
#include "sessioncore/SdkObjects.h"
#include "processing/OutputFolders.h"
#include "processing/ScriptOptimizer.h"
#include "processing/clsMacros.h"
#include "reports/SvReports.h"

namespace sv {

const StopHook& clsSession::WritingStop() {
    if (!run_.Journal()) return NeverStop();
    return finishingStop_ ? *finishingStop_ : run_.gRunControl();
}

void clsSession::LeavePassToNextStart(const XmlDoc& doc) {
    SessionJournal* journal = run_.Journal();
    if (!journal || !journal->Leave()) return;
    AddException(run_, GetSessionNode(doc), exsrc::kSessionJournal,
                 "The pass was stopped before its documents and input files were all done: the next start of the job "
                 "finishes it from its plan");
}

void clsSession::DoProcessDocs(const XmlDoc& doc, DocumentsPlan& plan) {
    if (run_.IsDocumentMode()) {
        RaisePhaseChange(run_, statusphase::kCreateDocument);
        const std::shared_ptr<vx::ImageObject>& image = run_.gSdkObjects().image;
        // The documents' PDF pages render in the helper that rendered the pages read.
        const PageCopyOptions copy{image ? image->writeOptions() : vx::WriteOptions{},
                                   image ? image->pdfOptions() : vx::PdfOptions{}, WritingStop(), run_.Journal(),
                                   image ? &image->Renderer() : nullptr};
        WriteDocuments(run_, doc, run_.gMacros(), plan, copy);
    }
    RaisePhaseChange(run_, "");
}

PreparedInputs clsSession::DoPrepareInputs(const XmlDoc& doc, DocumentsPlan& plan) {
    // No phase text of its own: the status shows post-processing once, after the reports.
    PreparedInputs prepared = PrepareInputFiles(run_, doc, run_.gMacros(), WritingStop());
    // What the pass wrote of an input that stays is taken back: the next run reads it whole.
    if (SessionJournal* journal = run_.Journal())
        prepared.Keep(TakeBackKeptInputs(run_, GetSessionNode(doc), plan.groups, *journal, prepared.staying));
    else
        SayStayingInputs(run_, prepared);
    return prepared;
}

void clsSession::DoProcessReports(XmlDoc& doc) {
    // A stopped pass writes the reports of what it finished, as one not stopped does.
    ReportRun run{run_, run_.gMacros(), NeverStop()};
    SvReports::FromSettings(run_.Project().reports).ProcessResults(doc, run);
    RaisePhaseChange(run_, "");
}

void clsSession::KeepInputsChangedSincePrepared(XmlDoc& doc, std::int32_t phase, DocumentsPlan& plan,
                                                PreparedInputs& prepared, ReportsRecord* reports) {
    SessionJournal* journal = run_.Journal();
    if (!journal) return;
    // The last look is taken once the results are stored, right before the commit.
    while (!prepared.inputs.empty()) {
        StoreResults(doc, phase);
        const StayingInputs changed = InputsChangedSincePrepared(prepared);
        if (changed.empty()) {
            prepared.resultsStored = true;
            return;
        }
        // The reports go first: what they added to the results goes before the documents the
        // take back removes.
        if (reports) reports->TakeBack(*journal);
        prepared.Keep(TakeBackKeptInputs(run_, GetSessionNode(doc), plan.groups, *journal, changed));
        if (reports) {
            DoProcessReports(doc);
            reports->Written();
        }
    }
}

void clsSession::DoPostProcessing(const PreparedInputs& prepared) {
    RaisePhaseChange(run_, statusphase::kPostProcessing);
    if (oucProfile* profile = run_.gSessionHooks().profile) profile->ProcessResults(run_, prepared);
    else PostProcessInputFiles(run_, prepared);
    RaisePhaseChange(run_, "");
}

namespace {

// Leaves the script test mode however the test run ends.
class ScriptTestMode {
public:
    explicit ScriptTestMode(RunState& runState) : runState_(runState) { runState_.gScriptTestMode() = true; }
    ~ScriptTestMode() { runState_.gScriptTestMode() = false; }
    ScriptTestMode(const ScriptTestMode&) = delete;
    ScriptTestMode& operator=(const ScriptTestMode&) = delete;

private:
    RunState& runState_;
};

}  // namespace

std::string clsSession::FindScripts() {
    const ScriptTestMode testMode(run_);
    std::string sources;
    BuildSources(sources);
    XmlDoc doc;
    DoExecPhase(false, doc, EExecPhase::eepListImages | EExecPhase::eepReadBarcodes, false);
    if (!run_.SessionDoc()) return "";
    // The optimiser takes pages out of the document it is given; the session keeps its own.
    XmlDoc copy = std::make_shared<pugi::xml_document>();
    copy->reset(*run_.SessionDoc());
    const std::vector<ScriptTally> found = OptimizeScripts(copy, GetScriptsFolder());
    if (found.empty()) {
        return AskYesNo("No scripts improving recognition are identified\n\nDo you want to clear any selected scripts?")
                   ? "No_Script"
                   : "";
    }
    const bool one = found.size() == 1;
    std::string text = std::string("The following script") + (one ? "" : "s") + " improving recognition " +
                       (one ? "is" : "are") + " identified\n\n";
    std::string chosen = "No_Script ";
    for (const ScriptTally& script : found) {
        text += script.shortName + "\n";
        chosen += script.shortName + " ";
    }
    text += std::string("\nDo you want to use ") + (one ? "it" : "them") + "?";
    return AskYesNo(text) ? chosen : "";
}

}  // namespace sv

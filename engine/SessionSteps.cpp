// The steps of a pass that hand the results document to the layers above the reading: the
// documents phase, the selected reports and the post-processing of the inputs, which a stop does
// not cut short; and the script test run, a session of image list and reading only.
#include "engine/clsSession.h"

#include "engine/RunContext.h"
#include "sessioncore/RunState.h"
#include "sessioncore/SessionResults.h"
#include "sessioncore/StatusEvents.h"
#include "foundation/MessageBox.h"
#include "panels/PostProcessing.h"
#include "panels/oucProfile.h"
#include "processing/DocumentsPhase.h"
#include "processing/PageCopy.h"
#include "platform/vexilon/objects/ImageObject.h"
#include "sessioncore/SdkObjects.h"
#include "processing/OutputFolders.h"
#include "processing/ScriptOptimizer.h"
#include "processing/clsMacros.h"
#include "reports/SvReports.h"

namespace sv {

void clsSession::DoProcessDocs(const XmlDoc& doc, DocumentsPlan& plan) {
    if (run_.IsDocumentMode()) {
        RaisePhaseChange(run_, statusphase::kCreateDocument);
        const std::shared_ptr<vx::ImageObject>& image = run_.gSdkObjects().image;
        // The documents' PDF pages render in the helper that rendered the pages read.
        const PageCopyOptions copy{image ? image->writeOptions() : vx::WriteOptions{},
                                   image ? image->pdfOptions() : vx::PdfOptions{}, NeverStop(), run_.Journal(),
                                   image ? &image->Renderer() : nullptr};
        WriteDocuments(run_, doc, run_.gMacros(), plan, copy);
    }
    RaisePhaseChange(run_, "");
}

void clsSession::DoProcessReports(XmlDoc& doc) {
    // A stopped pass writes the reports of what it finished, as one not stopped does.
    ReportRun run{run_, run_.gMacros(), NeverStop()};
    SvReports::FromSettings(run_.Project().reports).ProcessResults(doc, run);
    RaisePhaseChange(run_, "");
}

void clsSession::DoPostProcessing() {
    RaisePhaseChange(run_, statusphase::kPostProcessing);
    if (oucProfile* profile = run_.gSessionHooks().profile) profile->ProcessResults(run_, run_.SessionDoc(), run_.gMacros());
    else PostProcessInputFiles(run_, run_.SessionDoc(), run_.gMacros());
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

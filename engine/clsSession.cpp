#include "engine/clsSession.h"

#include "engine/RunContext.h"

#include "engine/ImageList.h"
#include "engine/InputExceptions.h"
#include "engine/ReportsRecord.h"
#include "engine/ReadingPhase.h"
#include "engine/SessionIdClaim.h"
#include "engine/SessionRepair.h"
#include "engine/clsProcBarcode.h"
#include "sessioncore/DataFolders.h"
#include "sessioncore/ExceptionRecords.h"
#include "sessioncore/NumberFormat.h"
#include "sessioncore/ResultsElements.h"
#include "sessioncore/RunState.h"
#include "sessioncore/SessionResults.h"
#include "sessioncore/StatusEvents.h"
#include "foundation/DoEvents.h"
#include "foundation/FileTimeStamp.h"
#include "foundation/SvError.h"
#include "foundation/UtilFileSystem.h"
#include "foundation/UtilIsValidFileName.h"
#include "foundation/UtilStrings.h"
#include "foundation/clsXmlSettings.h"
#include "listing/FolderEntries.h"
#include "processing/BarcodeNameMacros.h"
#include "processing/DocumentsPhase.h"
#include "processing/MacroContext.h"
#include "processing/SourceList.h"
#include "processing/TemplateValidation.h"
#include "processing/clsMacros.h"
#include "panels/PostProcessing.h"
#include "reports/ExceptionsDump.h"
#include "reports/SvReports.h"

#include <algorithm>
#include <optional>

namespace sv {

namespace {

constexpr int kWaitSleeps = 10;
constexpr int kWaitSleepMs = 100;

// The macro table reads the run's settings as the session loaded them while the session runs.
class ProjectBinding {
public:
    ProjectBinding(clsMacros& table, const ProjectSettings& project) : table_(table) { table_.BindProject(&project); }
    ~ProjectBinding() { table_.BindProject(nullptr); }
    ProjectBinding(const ProjectBinding&) = delete;
    ProjectBinding& operator=(const ProjectBinding&) = delete;

private:
    clsMacros& table_;
};

bool StartsWithText(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The reading cursor points into the results document; before a session replaces that document
// (and once it ends) it must let go of it.
void ForgetResultsNodes(RunContext& run) { run.Cursor() = ReadingCursor{}; }

void WriteStatusFile(RunContext& run) {
    if (const auto& hook = run.gSessionHooks().writeServiceStatus) hook();
}

// A line of the command-line error text for a fatal error that no exception record carries, so a
// failed run never ends with exit code 0.
void EnsureFatalErrorLine(RunState& run) {
    const std::string& fatal = run.gFatalError();
    if (fatal.empty() || run.gCmdErrors().find(fatal) != std::string::npos) return;
    run.AddCommandLineError("FATAL EXCEPTION: " + fatal);
}

void RecordOnSession(RunContext& run, const XmlDoc& doc, const char* source, const std::string& text) {
    try {
        AddException(run, GetSessionNode(doc), source, text);
    } catch (...) {
        run.AddCommandLineError(text);
    }
}

std::int64_t PassNumber(const XmlDoc& doc) { return GetSessionNode(doc).attribute("pass").as_llong(0); }

std::int64_t CountElements(const XmlDoc& doc, const char* xpath) {
    return static_cast<std::int64_t>(doc->select_nodes(xpath).size());
}

// The files leave the pass: no step of it takes them up, and the next run lists and reads them.
void LeaveToTheNextRun(const std::vector<pugi::xml_node>& files) {
    for (pugi::xml_node file : files) file.remove_attribute("pass");
}

// Whether a monitoring start has a source to watch: an existing folder, or a source that is not
// there yet (made later, it is watched from then on; until then it is said as a lasting problem).
bool AnySourceToWatch(const RunState& run) {
    if (run.AnySourceFolderExists()) return true;
    return std::any_of(run.gSourcePaths().begin(), run.gSourcePaths().end(),
                       [](const std::string& path) { return !IsExistingFile(ToSlashPath(path)); });
}

// A file of the pass gone or replaced since the pass took it is said, and none of its pages written.
void SayLostFiles(RunContext& run, const XmlDoc& doc) {
    const std::string pass = GetSessionNode(doc).attribute("pass").value();
    for (const pugi::xpath_node& found : GetSessionNode(doc).select_nodes(".//file")) {
        const pugi::xml_node file = found.node();
        if (pass == file.attribute("pass").value() && !file.child("Exception")) run.gProcBarcode().SayFileLost(file);
    }
}

// What took the place of a file the pass said it lost is said: the next listing does not say it again.
void NoteLostFilesSaid(const XmlDoc& doc, ImageListState& state) {
    const std::string pass = GetSessionNode(doc).attribute("pass").value();
    for (const pugi::xpath_node& found : GetSessionNode(doc).select_nodes(".//file")) {
        const pugi::xml_node file = found.node();
        OtherEntry other;
        if (pass == file.attribute("pass").value() && SaidLost(file) && OtherEntryAt(file.attribute("path").value(), other))
            state.NoteSaidAfterListing(other.name, other.what, FormatFileTimeStamp(other.modifiedNs));
    }
}

// The files of the pass whose reading a stop cut short, taken out of the pass.
std::vector<pugi::xml_node> LeaveUnreadFiles(RunContext& run, const XmlDoc& doc) {
    const pugi::xml_node session = GetSessionNode(doc);
    const std::string pass = session.attribute("pass").value();
    std::vector<pugi::xml_node> unread;
    for (const pugi::xpath_node& found : session.select_nodes(".//file")) {
        if (pass == found.node().attribute("pass").value() && !run.gProcBarcode().FileReadWhole(found.node()))
            unread.push_back(found.node());
    }
    LeaveToTheNextRun(unread);
    return unread;
}

}  // namespace


clsSession::clsSession(RunContext& run) : run_(run) {}

XmlDoc& clsSession::SessionDoc() const { return run_.SessionDoc(); }

XmlDoc clsSession::InitExecDoc(XmlDoc& doc) {
    if (!doc) doc = NewXmlDocument(kResultsRoot, kXmlEncoding);
    return doc;
}

void clsSession::DoExec(bool bBatch, XmlDoc& doc, bool bCont) {
    const bool alreadyActive = run_.IsProcessing();
    run_.gSessionActive() = true;
    DoExecPhase(bBatch, doc, EExecPhase::eepAll, bCont);
    if (!alreadyActive) run_.gSessionActive() = false;
    WriteStatusFile(run_);
    if (!alreadyActive && run_.gExitAfterSession()) {
        if (const auto& hook = run_.gSessionHooks().exitProgram) hook();
    }
}

void clsSession::DoExecPhase(bool bBatch, XmlDoc& doc, std::int32_t phase, bool bCont) {
    run_.gContinuousRun() = bCont;
    RaiseStateUpdate(run_, bCont ? SVState::monitoring : SVState::running);
    if (run_.IsProcessing()) return;

    bool errorPending = false;
    std::string errorDescription;
    // The session's place in its results document, for the macros; gone with the session.
    MacroCursor cursor;
    const MacroCursorScope walk(run_.gMacroContext(), cursor);
    const ProjectBinding binding(run_.gMacros(), run_.Project());
    try {
        run_.LoadProject();
        RefreshBarcodeNameMacros(run_.gMacros());
        if (StartSession(doc)) {
            // A stored setting the session cannot take is said once, and the session goes on
            // with the default.
            if (const std::string& problem = run_.Project().reading.scriptTimeLimitProblem; !problem.empty())
                RecordOnSession(run_, run_.SessionDoc(), exsrc::kSortivo, problem);
            if (!ValidateSession()) {
                RecordOnSession(run_, run_.SessionDoc(), exsrc::kSortivo, run_.gFatalError());
                DoLogging(run_.SessionDoc(), phase);
            } else {
                for (std::int64_t pass = 1;; ++pass) {
                    const std::string passText = std::to_string(pass);
                    SetAttribute(run_.gStatusDoc()->document_element(), "Pass", passText);
                    SetAttribute(GetSessionNode(run_.SessionDoc()), "pass", passText);
                    DoExecPass(bBatch, run_.SessionDoc(), phase);
                    if (run_.Settings().doc) {
                        pugi::xml_node root = run_.Settings().doc->document_element().first_child();
                        if (pugi::xml_node mask = root.child("Input").child("IncludeMask"))
                            mask.text().set(run_.Project().input.includeMask.c_str());
                    }
                    if (!bCont || run_.gState() == SVState::terminating || !run_.gFatalError().empty()) break;
                    if (!MonitoringWait(bCont)) break;
                }
            }
        }
    } catch (...) {
        errorPending = true;
        errorDescription = CurrentErrorAsSvError().description();
    }
    EndSession(errorPending, errorDescription);
}

bool clsSession::StartSession(XmlDoc& doc) {
    // The run is active from here on (a second start returns at once), and a stop reaches what
    // sessions that ended part-way left, repaired before this one lists its input.
    run_.gRunControl().SetStopEnabled(true);
    const std::string journals = SessionJournal::Folder();
    const std::vector<std::string> repaired =
        RepairInterruptedSessions(journals, GetSessionsFolder(), run_.gJournalStepHook(), run_.gRunControl());
    SessionClaim claim = ClaimSessionId(GetSessionsFolder(), journals, std::time(nullptr), GetComputerNameText());
    run_.gSessionId() = claim.id;
    run_.gJournal() = std::move(claim.journal);
    run_.gCmdErrors().clear();
    run_.gFatalError().clear();
    keptInputs_.Clear(run_.gLastingProblems());
    claims_.ReleaseAll();
    run_.gLastingProblems().Clear();
    RaisePhaseChange(run_, "");
    DoEvents();
    const bool stopped = run_.gRunControl().StopRequested();
    // The main window's session layout: Stop enabled, Pause for a monitoring run.
    run_.gRunControl().SetStopEnabled(true);
    run_.gRunControl().SetPauseEnabled(run_.gContinuousRun());
    run_.gRunControl().SetMonitorEnabled(false);
    if (const auto& hook = run_.gSessionHooks().doExecInit) hook();
    // Stopped while the repair ran: the session reads nothing, as after Stop.
    if (stopped) {
        RaiseStateUpdate(run_, SVState::terminating);
        run_.gRunControl().SetStopEnabled(false);
    }
    ForgetResultsNodes(run_);
    run_.SessionDoc() = InitExecDoc(doc);
    WriteSessionHeader(run_, run_.SessionDoc());
    for (const std::string& text : repaired) RecordOnSession(run_, run_.SessionDoc(), exsrc::kSessionJournal, text);
    if (SessionJournal* journal = run_.Journal()) journal->SetStepHook(run_.gJournalStepHook());
    run_.gMacroContext().Walk() = MacroCursor::AtSession(run_.SessionDoc());
    ResetStatusDocument(run_);
    run_.gSessionTimer().Start();
    return true;
}

bool clsSession::ValidateSession() {
    if (TrimBlanks(run_.Project().input.sources).empty()) {
        run_.gFatalError() = kNoSourcesMessage;
        return false;
    }
    const std::string root = GetOutputRoot(run_);
    const std::string reason = CheckPathName(root);
    if (!reason.empty()) {
        run_.gFatalError() = "Output root folder: " + root + ": " + reason;
        return false;
    }
    std::shared_ptr<clsProcBarcode> fresh;
    if (GetReadersList(run_, fresh).empty()) {
        run_.gFatalError() = kNoBarcodesMessage;
        return false;
    }
    if (run_.IsDocumentMode()) {
        const std::string message = ValidateBarcodeSettings(run_.gMacros(), run_.Project().profile.fileMode,
                                                            run_.Project().output.fileName);
        if (!message.empty()) {
            run_.gFatalError() = message;
            return false;
        }
    }
    const std::string reports = SvReports::FromSettings(run_.Project().reports).ValidateReports(run_.gMacros());
    if (!reports.empty()) {
        run_.gFatalError() = reports;
        return false;
    }
    return true;
}

void clsSession::DoExecPass(bool, XmlDoc& doc, std::int32_t phase) {
    const auto wants = [phase](std::int32_t bit) { return phase == EExecPhase::eepAll || (phase & bit) != 0; };
    if (SessionJournal* journal = run_.Journal()) journal->SetStoreResults([this, &doc, phase] { StoreResults(doc, phase); });
    std::vector<pugi::xml_node> unread;
    // The pass's files, held against other programs until the pass ends.
    struct HeldFiles {
        RunContext& run;
        InputClaims& claims;
        const KeptInputRetries& kept;
        ~HeldFiles() {
            run.gProcBarcode().claims = nullptr;
            run.gLostInputHook() = nullptr;
            claims.ReleaseAllBut(kept.Noted());
        }
    } held{run_, claims_, keptInputs_};
    run_.gLostInputHook() = [this](pugi::xml_node file) { return run_.gProcBarcode().SayFileLost(file); };
    try {
        const bool reads = wants(EExecPhase::eepReadBarcodes);
        // The scripts load before anything is listed: while one of them cannot, the pass takes no
        // file, and its files wait in their folders for a pass that loads it.
        const ReadingReady ready = reads ? PrepareReading(run_, doc) : ReadingReady::ready;
        ImageListOptions options;
        options.stop = &run_.gRunControl();
        options.owner = run_.gSessionHooks().listOwner;
        options.clock = run_.gSessionHooks().listClock;
        if (ready == ReadingReady::ready) {
            imageList_.Bind(doc);
            keptInputs_.TakeAgain(PassNumber(doc), imageList_, run_.gLastingProblems());
            BuildImageList(run_, run_.gSourcePaths(), doc, imageList_, options);
            if (run_.gFatalError().empty()) ClaimPassFiles(run_, doc, claims_, imageList_);
            run_.gProcBarcode().claims = &claims_;
        }
        if (ready == ReadingReady::ready && run_.gFatalError().empty()) {
            pugi::xml_node status = run_.gStatusDoc()->document_element();
            SetAttribute(status, "InputFileCount", std::to_string(CountElements(doc, "//file")));
            SetAttribute(status, "InputPageCount", std::to_string(CountElements(doc, "//image")));
            if (phase == EExecPhase::eepAll && !run_.gScriptTestMode()) WriteStatusFile(run_);
            if (reads) {
                ReadPreparedPages(run_, doc, run_.gRunControl());
                SayLostFiles(run_, doc);
                // Stopped: the steps after the reading run on the files read whole.
                if (run_.gRunControl().StopRequested()) unread = LeaveUnreadFiles(run_, doc);
            }
            if (run_.gFatalError().empty()) ProcessInputExceptions(run_, doc, run_.gMacros());
        }
    } catch (...) {
        const SvError error = CurrentErrorAsSvError(exsrc::kDoExec);
        const std::string text = error.number() == 0 ? "Unknown error[1]" : error.description();
        run_.gFatalError() = text;
        RecordOnSession(run_, doc, exsrc::kDoExec, text);
    }
    // The steps that write ran to their end (or had nothing to do): the pass may be committed.
    bool written = run_.gFatalError().empty();
    if (written) {
        DocumentsPlan plan;
        try {
            if (wants(EExecPhase::eepProcDocs) && run_.IsDocumentMode()) {
                RaisePhaseChange(run_, statusphase::kCreateDocument);
                SayLostFiles(run_, doc);
                plan = PlanDocuments(run_, doc, run_.gMacros(), unread);
                LeaveToTheNextRun(plan.leftForNextRun);
            }
            NotePlan(doc, phase, plan);
        } catch (...) {
            written = false;
            FailPass(doc, exsrc::kPassProcessing);
        }
        written = written && RunWritingSteps(doc, phase, plan);
        if (written && wants(EExecPhase::eepPostProc)) NoteKeptInputs(doc);
    }
    NoteLostFilesSaid(doc, imageList_);
    LogAndEndPass(doc, phase, written);
    if (phase == EExecPhase::eepAll || run_.gScriptTestMode()) PassSummary(doc);
}

void clsSession::NoteKeptInputs(const XmlDoc& doc) {
    try {
        keptInputs_.NotePass(run_, doc, PassNumber(doc), GetOutputRoot(run_));
    } catch (...) {
        // The inputs stay where they are; a later pass takes them when they are written again.
    }
}

void clsSession::FailPass(const XmlDoc& doc, const char* source) {
    run_.gFatalError() = CurrentErrorAsSvError(source).description();
    RecordOnSession(run_, doc, source, run_.gFatalError());
}

void clsSession::LogAndEndPass(const XmlDoc& doc, std::int32_t phase, bool written) {
    bool logged = false;
    try {
        DoLogging(doc, phase);
        logged = true;
    } catch (...) {
        FailPass(doc, exsrc::kDoExec);
    }
    EndJournalPass(doc, phase, written && logged);
}

bool clsSession::RunWritingSteps(XmlDoc& doc, std::int32_t phase, DocumentsPlan& plan) {
    const auto wants = [phase](std::int32_t bit) { return phase == EExecPhase::eepAll || (phase & bit) != 0; };
    try {
        if (wants(EExecPhase::eepProcDocs)) DoProcessDocs(doc, plan);
        PreparedInputs prepared;
        if (wants(EExecPhase::eepPostProc)) prepared = DoPrepareInputs(doc, plan);
        // What the reports say is noted when an input changed meanwhile could take pages out of
        // the documents they describe.
        std::optional<ReportsRecord> reports;
        if (wants(EExecPhase::eepProcReports)) {
            if (run_.Journal() && !prepared.inputs.empty()) reports.emplace(run_, doc);
            DoProcessReports(doc);
            if (reports) reports->Written();
        }
        if (wants(EExecPhase::eepPostProc)) {
            KeepInputsChangedSincePrepared(doc, phase, plan, prepared, reports ? &*reports : nullptr);
            DoPostProcessing(prepared);
        }
        return true;
    } catch (const PassStopped&) {
        LeavePassToNextStart(doc);
        return false;
    } catch (...) {
        FailPass(doc, exsrc::kPassProcessing);
        return false;
    }
}

void clsSession::FinishPass(std::int32_t phase, const std::string& planText, const StopHook& stop) {
    finishingStop_ = &stop;
    XmlDoc& doc = run_.SessionDoc();
    MacroCursor cursor;
    const MacroCursorScope walk(run_.gMacroContext(), cursor);
    const ProjectBinding binding(run_.gMacros(), run_.Project());
    run_.gMacroContext().Walk() = MacroCursor::AtSession(doc);
    if (SessionJournal* journal = run_.Journal()) journal->SetStoreResults([this, &doc, phase] { StoreResults(doc, phase); });
    bool written = true;
    DocumentsPlan plan;
    try {
        RefreshBarcodeNameMacros(run_.gMacros());
        if (run_.IsDocumentMode()) plan = ReadDocumentsPlan(doc, planText);
    } catch (...) {
        written = false;
        FailPass(doc, exsrc::kSessionJournal);
    }
    written = written && RunWritingSteps(doc, phase, plan);
    LogAndEndPass(doc, phase, written);
    ForgetResultsNodes(run_);
    finishingStop_ = nullptr;
}

void clsSession::EndJournalPass(const XmlDoc& doc, std::int32_t phase, bool complete) {
    SessionJournal* journal = run_.Journal();
    if (!journal || journal->Left()) return;
    journal->SetStoreResults({});
    try {
        // A pass that wrote and ends well is committed here when post-processing did not.
        if (!journal->Committed() && journal->HasWrites() && complete)
            journal->Commit(run_.gSessionId(), {}, true);
        if (journal->Committed() || !journal->HasWrites()) {
            journal->EndPass();
            return;
        }
    } catch (...) {
        if (run_.gFatalError().empty()) run_.gFatalError() = CurrentErrorAsSvError(exsrc::kSessionJournal).description();
        RecordOnSession(run_, doc, exsrc::kSessionJournal, CurrentErrorAsSvError(exsrc::kSessionJournal).description());
    }
    // A pass that failed before its commit takes back what it wrote: its inputs stay, and a run
    // again must not find their pages in the outputs twice.
    const UndoOutcome outcome = journal->RollBack();
    RecordOnSession(run_, doc, exsrc::kSessionJournal,
                    "The pass ended with an error before its documents were complete: what it wrote is undone (" +
                        std::to_string(outcome.restored) + " files restored, " + std::to_string(outcome.removed) +
                        " removed" + LeftAsTheyAre(outcome) + "); its input files are left to be processed again");
    for (const std::string& failure : outcome.failures) RecordOnSession(run_, doc, exsrc::kSessionJournal, failure);
    try {
        DoLogging(doc, phase);
    } catch (...) {
    }
}

void clsSession::PassSummary(const XmlDoc& doc) {
    RemoveStatusMessages(run_);
    RaiseMessageEvent(run_, statusmsg::kPassSummary, ResultsSummary(run_, doc), true);
    const std::string exceptions = DumpExceptions(doc, false);
    if (!exceptions.empty()) RaiseMessageEvent(run_, statusmsg::kPassExceptions, "EXCEPTIONS:\r\n" + exceptions, true);
    if (!run_.gScriptTestMode()) WriteStatusFile(run_);
}

void clsSession::Sleep100() {
    if (const auto& hook = run_.gSessionHooks().sleep) hook(kWaitSleepMs);
    else SleepWithEvents(kWaitSleepMs);
}

bool clsSession::MonitoringWait(bool bCont) {
    RaisePhaseChange(run_, statusphase::kMonitoringInput);
    for (;;) {
        for (int i = 0; i < kWaitSleeps; ++i) Sleep100();
        if (!run_.IsProcessing() || run_.gState() == SVState::terminating || !run_.gFatalError().empty() || !bCont ||
            run_.gExitAfterSession())
            return false;
        if (!run_.IsMonitorPaused()) return true;
    }
}

void clsSession::EndExec() {
    run_.gRunControl().SetStopEnabled(false);
    run_.gRunControl().SetPauseEnabled(false);
    run_.gRunControl().SetMonitorEnabled(run_.AnySourceFolderExists());
    if (const auto& hook = run_.gSessionHooks().doExecEnd) hook();
}

void clsSession::EndSession(bool errorPending, const std::string& errorDescription) {
    if (errorPending) {
        const std::string old = run_.gFatalError();
        if (StartsWithText(old, "<BcValue2") && !run_.Project().SecondaryInUse())
            run_.gFatalError() = "Secondary barcode is not defined: " + old;
        else if (StartsWithText(old, "<BcValue1-") || StartsWithText(old, "<BcValue2-"))
            run_.gFatalError() = "Barcode field name is not defined: " + old;
        else
            run_.gFatalError() = errorDescription;
    }
    EndExec();
    run_.gProcBarcode().EndWorkers();
    keptInputs_.Clear(run_.gLastingProblems());
    claims_.ReleaseAll();
    if (!run_.gFatalError().empty()) ReportFatalError(run_, run_.gFatalError());
    run_.gState() = SVState::stopped;
    RaiseStateUpdate(run_, SVState::stopped);
    std::string report;
    if (const auto& hook = run_.gSessionHooks().resultFileOption) report = hook();
    run_.gJournal().reset();
    if (run_.SessionDoc()) ReleaseUnusedClaim(SessionLogFile(run_.SessionDoc()));
    if (report.empty() && run_.SessionDoc()) report = SessionLogFile(run_.SessionDoc());
    ForgetResultsNodes(run_);
    RaisePhaseChange(run_, statusphase::kDone, report);
}

int clsSession::DoExecExternal(CommandLineRun& flags) {
    if (!flags.autoRun) return 0;
    flags.autoRun = false;
    run_.gScriptTestMode() = false;
    try {
        std::string sources;
        BuildSources(sources);
        XmlDoc doc;
        DoExec(true, doc, flags.monitorMode && AnySourceToWatch(run_));
    } catch (...) {
        // The sources could not be built (an unknown macro): no session ran.
        run_.gFatalError() = CurrentErrorAsSvError().description();
        run_.gLastError() = run_.gFatalError();
        EnsureFatalErrorLine(run_);
    }
    const int exitCode = run_.gCmdErrors().empty() ? 0 : 1;
    if (flags.processMode) {
        if (const auto& hook = run_.gSessionHooks().exitWithErrors) hook();
    }
    return exitCode;
}

void clsSession::BuildSources(std::string& sSources) {
    if (sSources.empty()) sSources = run_.gMacros().Expand(InputSettings::Load(run_.Settings()).sources, false);
    run_.gSourcePaths() = SplitFileList(sSources);
    run_.gRunControl().SetMonitorEnabled(!run_.gRunControl().StopEnabled() && run_.AnySourceFolderExists());
    if (const auto& hook = run_.gSessionHooks().refreshStartControls) hook();
}

void ReportFatalError(RunState& runState, const std::string& text) {
    const std::string description = text;  // text may be gFatalError() itself
    runState.gFatalError() = description;
    RaiseMessageEvent(runState, statusmsg::kSessionFatalException, "FATAL EXCEPTION: " + description, true);
    runState.gLastError() = description;
    EnsureFatalErrorLine(runState);
}

}  // namespace sv

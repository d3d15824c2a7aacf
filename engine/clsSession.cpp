#include "engine/clsSession.h"

#include "engine/ImageList.h"
#include "engine/InputExceptions.h"
#include "engine/ReadingPhase.h"
#include "engine/clsProcBarcode.h"
#include "sessioncore/DataFolders.h"
#include "sessioncore/ExceptionRecords.h"
#include "sessioncore/NumberFormat.h"
#include "sessioncore/ResultsElements.h"
#include "sessioncore/RunState.h"
#include "sessioncore/SessionResults.h"
#include "sessioncore/StatusEvents.h"
#include "foundation/DoEvents.h"
#include "foundation/SvError.h"
#include "foundation/UtilIsValidFileName.h"
#include "foundation/UtilStrings.h"
#include "foundation/clsXmlSettings.h"
#include "processing/BarcodeNameMacros.h"
#include "processing/MacroContext.h"
#include "processing/SourceList.h"
#include "processing/TemplateValidation.h"
#include "panels/oucBarcodeDocs.h"
#include "processing/clsMacros.h"
#include "reports/ExceptionsDump.h"
#include "reports/SvReports.h"


namespace sv {

namespace {

constexpr int kWaitSleeps = 10;
constexpr int kWaitSleepMs = 100;

bool StartsWithText(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The reading state and the macro context point into the results document; before a session
// replaces that document they must let go of it.
void ForgetResultsNodes() {
    gCurrentImageNode() = {};
    gCurrentResultsNode() = {};
    MacroContext& context = gMacroContext();
    context.gNodeSession = context.gNodeFile = context.gNodeImage = context.gNodeResults = {};
    context.gNodeBarcode1 = context.gNodeBarcode2 = context.gNodeDocument = context.gNodeDocPage = {};
    context.document.reset();
}

void WriteStatusFile() {
    if (const auto& hook = gSessionHooks().writeServiceStatus) hook();
}

// A line of the command-line error text for a fatal error that no exception record carries, so a
// failed run never ends with exit code 0.
void EnsureFatalErrorLine() {
    const std::string& fatal = gFatalError();
    if (fatal.empty() || gCmdErrors().find(fatal) != std::string::npos) return;
    AddCommandLineError("FATAL EXCEPTION: " + fatal);
}

void RecordOnSession(const XmlDoc& doc, const char* source, const std::string& text) {
    try {
        AddException(GetSessionNode(doc), source, text);
    } catch (...) {
        AddCommandLineError(text);
    }
}

std::int64_t CountElements(const XmlDoc& doc, const char* xpath) {
    return static_cast<std::int64_t>(doc->select_nodes(xpath).size());
}

}  // namespace


SessionHooks& gSessionHooks() {
    static SessionHooks hooks;
    return hooks;
}

clsSession& gSession() {
    static clsSession session;
    return session;
}

XmlDoc& clsSession::SessionDoc() const { return sv::SessionDoc(); }

XmlDoc clsSession::InitExecDoc(XmlDoc& doc) {
    if (!doc) doc = NewXmlDocument(kResultsRoot, kXmlEncoding);
    return doc;
}

void clsSession::DoExec(bool bBatch, XmlDoc& doc, bool bCont) {
    const bool alreadyActive = IsProcessing();
    gSessionActive() = true;
    DoExecPhase(bBatch, doc, EExecPhase::eepAll, bCont);
    if (!alreadyActive) gSessionActive() = false;
    WriteStatusFile();
    if (!alreadyActive && gExitAfterSession()) {
        if (const auto& hook = gSessionHooks().exitProgram) hook();
    }
}

void clsSession::DoExecPhase(bool bBatch, XmlDoc& doc, std::int32_t phase, bool bCont) {
    gContinuousRun() = bCont;
    RaiseStateUpdate(bCont ? SVState::monitoring : SVState::running);
    if (IsProcessing()) return;

    bool errorPending = false;
    std::string errorDescription;
    try {
        RefreshBarcodeNameMacros(gMacros());
        if (StartSession(doc)) {
            if (!ValidateSession()) {
                RecordOnSession(SessionDoc(), exsrc::kSortivo, gFatalError());
                DoLogging(SessionDoc(), phase);
            } else {
                for (std::int64_t pass = 1;; ++pass) {
                    const std::string passText = std::to_string(pass);
                    SetAttribute(gStatusDoc()->document_element(), "Pass", passText);
                    SetAttribute(GetSessionNode(SessionDoc()), "pass", passText);
                    const std::string includeMask = gSettings().GetString("Input\\IncludeMask", "");
                    DoExecPass(bBatch, SessionDoc(), phase);
                    if (gSettings().doc) {
                        pugi::xml_node root = gSettings().doc->document_element().first_child();
                        if (pugi::xml_node mask = root.child("Input").child("IncludeMask"))
                            mask.text().set(includeMask.c_str());
                    }
                    if (!bCont || gState() == SVState::terminating || !gFatalError().empty()) break;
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
    gSessionId() = NowLocalText("%Y-%m-%d_%H-%M-%S");
    gCmdErrors().clear();
    gFatalError().clear();
    RaisePhaseChange("");
    DoEvents();
    // The main window's session layout: Stop enabled, Pause for a monitoring run.
    gRunControl().SetStopEnabled(true);
    gRunControl().SetPauseEnabled(gContinuousRun());
    gRunControl().SetMonitorEnabled(false);
    if (const auto& hook = gSessionHooks().doExecInit) hook();
    ForgetResultsNodes();
    SessionDoc() = InitExecDoc(doc);
    pugi::xml_node session = WriteSessionHeader(SessionDoc());
    MacroContext& context = gMacroContext();
    context.document = SessionDoc();
    context.gNodeSession = session;
    ResetStatusDocument();
    gSessionTimer().Start();
    return true;
}

bool clsSession::ValidateSession() {
    if (TrimBlanks(gSettings().GetString("Input\\Source", "")).empty()) {
        gFatalError() = kNoSourcesMessage;
        return false;
    }
    const std::string reason = CheckPathName(GetOutputRoot());
    if (!reason.empty()) {
        gFatalError() = "Output root folder: " + reason;
        return false;
    }
    std::shared_ptr<clsProcBarcode> fresh;
    if (GetReadersList(fresh).empty()) {
        gFatalError() = kNoBarcodesMessage;
        return false;
    }
    if (IsDocumentMode()) {
        const std::string message = ValidateBarcodeSettings(gMacros(), ReadFileMode(gSettings()),
                                                            gSettings().GetString("Doc\\FileName", ""));
        if (!message.empty()) {
            gFatalError() = message;
            return false;
        }
    }
    const std::string reports = SvReports::FromSettings(gSettings()).ValidateReports(gMacros());
    if (!reports.empty()) {
        gFatalError() = reports;
        return false;
    }
    return true;
}

void clsSession::DoExecPass(bool, XmlDoc& doc, std::int32_t phase) {
    const auto wants = [phase](std::int32_t bit) { return phase == EExecPhase::eepAll || (phase & bit) != 0; };
    try {
        ImageListOptions options;
        options.stop = &gRunControl();
        options.owner = gSessionHooks().listOwner;
        options.clock = gSessionHooks().listClock;
        BuildImageList(gSourcePaths(), doc, imageList_, options);
        if (gFatalError().empty()) {
            pugi::xml_node status = gStatusDoc()->document_element();
            SetAttribute(status, "InputFileCount", std::to_string(CountElements(doc, "//file")));
            SetAttribute(status, "InputPageCount", std::to_string(CountElements(doc, "//image")));
            if (phase == EExecPhase::eepAll && !gScriptTestMode()) WriteStatusFile();
            if (wants(EExecPhase::eepReadBarcodes)) DoBarcodeReading(doc, gRunControl());
            if (gFatalError().empty()) ProcessInputExceptions(doc);
        }
    } catch (...) {
        const SvError error = CurrentErrorAsSvError(exsrc::kDoExec);
        const std::string text = error.number() == 0 ? "Unknown error[1]" : error.description();
        gFatalError() = text;
        RecordOnSession(doc, exsrc::kDoExec, text);
    }
    if (gFatalError().empty()) {
        try {
            if (wants(EExecPhase::eepProcDocs)) DoProcessDocs(doc);
            if (wants(EExecPhase::eepProcReports)) DoProcessReports(doc);
            if (wants(EExecPhase::eepPostProc)) DoPostProcessing();
        } catch (...) {
            gFatalError() = CurrentErrorAsSvError(exsrc::kPassProcessing).description();
            RecordOnSession(doc, exsrc::kPassProcessing, gFatalError());
        }
    }
    try {
        DoLogging(doc, phase);
    } catch (...) {
        gFatalError() = CurrentErrorAsSvError(exsrc::kDoExec).description();
        RecordOnSession(doc, exsrc::kDoExec, gFatalError());
    }
    if (phase == EExecPhase::eepAll || gScriptTestMode()) PassSummary(doc);
}

void clsSession::PassSummary(const XmlDoc& doc) {
    RemoveStatusMessages();
    RaiseMessageEvent(statusmsg::kPassSummary, ResultsSummary(doc), true);
    const std::string exceptions = DumpExceptions(doc, false);
    if (!exceptions.empty()) RaiseMessageEvent(statusmsg::kPassExceptions, "EXCEPTIONS:\r\n" + exceptions, true);
    if (!gScriptTestMode()) WriteStatusFile();
}

void clsSession::Sleep100() {
    if (const auto& hook = gSessionHooks().sleep) hook(kWaitSleepMs);
    else SleepWithEvents(kWaitSleepMs);
}

bool clsSession::MonitoringWait(bool bCont) {
    RaisePhaseChange(statusphase::kMonitoringInput);
    for (;;) {
        for (int i = 0; i < kWaitSleeps; ++i) Sleep100();
        if (!IsProcessing() || gState() == SVState::terminating || !gFatalError().empty() || !bCont ||
            gExitAfterSession())
            return false;
        if (!IsMonitorPaused()) return true;
    }
}

void clsSession::EndExec() {
    gRunControl().SetStopEnabled(false);
    gRunControl().SetPauseEnabled(false);
    gRunControl().SetMonitorEnabled(AnySourceFolderExists());
    if (const auto& hook = gSessionHooks().doExecEnd) hook();
}

void clsSession::EndSession(bool errorPending, const std::string& errorDescription) {
    if (errorPending) {
        const std::string old = gFatalError();
        const std::int32_t secondary = gSettings().GetInteger("Doc\\SecondaryBc", 0);
        const std::int32_t type2 = gSettings().GetInteger("Barcode2\\Type", 0);
        if (StartsWithText(old, "<BcValue2") && (secondary == kSecondaryNotUsed || type2 == kSecondaryNotUsed))
            gFatalError() = "Secondary barcode is not defined: " + old;
        else if (StartsWithText(old, "<BcValue1-") || StartsWithText(old, "<BcValue2-"))
            gFatalError() = "Barcode field name is not defined: " + old;
        else
            gFatalError() = errorDescription;
    }
    EndExec();
    if (!gFatalError().empty()) ReportFatalError(gFatalError());
    gState() = SVState::stopped;
    RaiseStateUpdate(SVState::stopped);
    std::string report;
    if (const auto& hook = gSessionHooks().resultFileOption) report = hook();
    if (report.empty() && SessionDoc()) report = SessionLogFile(SessionDoc());
    RaisePhaseChange(statusphase::kDone, report);
}

int clsSession::DoExecExternal(CommandLineRun& flags) {
    if (!flags.autoRun) return 0;
    flags.autoRun = false;
    gScriptTestMode() = false;
    try {
        std::string sources;
        BuildSources(sources);
        XmlDoc doc;
        DoExec(true, doc, flags.monitorMode && AnySourceFolderExists());
    } catch (...) {
        // The sources could not be built (an unknown macro): no session ran.
        gFatalError() = CurrentErrorAsSvError().description();
        gLastError() = gFatalError();
        EnsureFatalErrorLine();
    }
    const int exitCode = gCmdErrors().empty() ? 0 : 1;
    if (flags.processMode) {
        if (const auto& hook = gSessionHooks().exitWithErrors) hook();
    }
    return exitCode;
}

void clsSession::BuildSources(std::string& sSources) {
    if (sSources.empty()) sSources = gMacros().Expand(gSettings().GetString("Input\\Source", ""), false);
    gSourcePaths() = SplitFileList(sSources);
    gRunControl().SetMonitorEnabled(!gRunControl().StopEnabled() && AnySourceFolderExists());
    if (const auto& hook = gSessionHooks().refreshStartControls) hook();
}

void ReportFatalError(const std::string& text) {
    const std::string description = text;  // text may be gFatalError() itself
    gFatalError() = description;
    RaiseMessageEvent(statusmsg::kSessionFatalException, "FATAL EXCEPTION: " + description, true);
    gLastError() = description;
    EnsureFatalErrorLine();
}

}  // namespace sv

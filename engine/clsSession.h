// The session run: `clsSession` starts a session, checks the project, runs one pass or, for a
// monitoring session, a pass after every one-second wait until it is stopped, and ends it. A pass
// is the fixed sequence image list, barcode reading, input exceptions, documents, reports,
// post-processing, session log and pass summary, each step only when the phase bits ask for it.
// The run context's session object (RunContext::gSession) serves every driver: the Start and
// Monitor commands, the command line (DoExecExternal) and the script test run (FindScripts).
//
// What the session needs of the program above it (the main window's layout, the status file,
// the end of a command-line run, the Profile panel's post-processing) it reaches through its
// context's gSessionHooks(), which the shell fills at start-up; every hook may be left empty.
//
// Threads: the user-interface thread only; a session is never run from two threads.
#pragma once

#include "engine/ImageList.h"
#include "engine/InputClaims.h"
#include "engine/KeptInputRetries.h"
#include "foundation/UtilXmlAPI.h"
#include "processing/DocumentsPlan.h"

#include <cstdint>
#include <functional>
#include <string>

namespace sv {

class IListOwner;
class RunContext;
class RunState;
class SessionJournal;
class oucProfile;
struct PreparedInputs;
class ReportsRecord;
class StopHook;

// EExecPhase: the steps a call of DoExecPhase runs. 0 runs every step; any other value runs the
// image list always and each other step only when its bit is set.
namespace EExecPhase {
inline constexpr std::int32_t eepAll = 0;
inline constexpr std::int32_t eepListImages = 2;
inline constexpr std::int32_t eepReadBarcodes = 4;
inline constexpr std::int32_t eepProcReports = 8;
inline constexpr std::int32_t eepPostProc = 16;
inline constexpr std::int32_t eepLogging = 32;
inline constexpr std::int32_t eepProcDocs = 64;
}  // namespace EExecPhase

// Exception sources of the session's own records.
namespace exsrc {
inline constexpr const char* kPassProcessing = "PassProcessing";
// What the session journal undid or finished, and its own failures.
inline constexpr const char* kSessionJournal = "SessionJournal";
}  // namespace exsrc

// The checks' messages.
inline constexpr const char* kNoSourcesMessage = "Input sources list is empty";
inline constexpr const char* kNoBarcodesMessage = "No Barcodes are selected";

// The upward hooks of a session. Empty hooks do nothing (the waits sleep letting events run).
struct SessionHooks {
    // frmSV.DoExecInit / DoExecEnd: the main window's session and idle layouts. The session sets
    // the run controls (Stop, Pause) itself; these hooks only change what a window shows.
    std::function<void()> doExecInit;
    std::function<void()> doExecEnd;
    // WriteServiceStatus("status", ""): rewrites the -sr status file.
    std::function<void()> writeServiceStatus;
    // The -r results file of the command line ("" when none).
    std::function<std::string()> resultFileOption;
    // ExitWithErrors(gMainForm): the -e file or box, then the process ends with 0 or 1. In the
    // program it does not return; when it returns, DoExecExternal returns the exit code.
    std::function<void()> exitWithErrors;
    // Ends the program after a session when gExitAfterSession is set.
    std::function<void()> exitProgram;
    // BuildSources' refresh of the start controls (Monitor button, "Add Project to Services").
    std::function<void()> refreshStartControls;
    // One sleep of the monitoring wait (100 ms, letting events run, when empty). Tests make new
    // files arrive or press Stop and Pause here instead of waiting.
    std::function<void(int milliseconds)> sleep;
    // The clock the listing judges file ages by (Input\MonitorAge); empty: the system clock.
    WallClock listClock;
    // The list owner told about every listed folder, file and page (the main window, which shows
    // them in the Status panel and stops the listing once no run is active); null: nobody.
    IListOwner* listOwner = nullptr;
    // The Profile panel (oucProfile1), whose ProcessResults post-processes the inputs of a pass;
    // null: the same post-processing without the panel.
    oucProfile* profile = nullptr;
};

// The command-line run options (gAutoRun, gMonitorMode, gProcessMode of the shell).
struct CommandLineRun {
    bool autoRun = false;      // a run option was given; cleared by DoExecExternal
    bool monitorMode = false;  // -um, -sx: a monitoring session
    bool processMode = false;  // -up, -p: the process ends after the session (ExitWithErrors)
};

class clsSession {
public:
    // run: the context the session belongs to (it holds the session).
    explicit clsSession(RunContext& run);
    clsSession(const clsSession&) = delete;
    clsSession& operator=(const clsSession&) = delete;

    // The results document of the current session (the same as SessionDoc() of the engine core).
    XmlDoc& SessionDoc() const;

    // Runs a whole session (phase 0): marks the session active, runs DoExecPhase, rewrites the
    // status file, ends the program when asked. A call while a run is active only sets the
    // state (running or monitoring: how the Monitor command resumes a paused session).
    void DoExec(bool bBatch, XmlDoc& doc, bool bCont);
    // A new results document (root SortivoResults, ISO-8859-1) when doc is null; returns doc.
    XmlDoc InitExecDoc(XmlDoc& doc);
    // Session start, the five checks, the pass loop, the monitoring wait and the session end.
    void DoExecPhase(bool bBatch, XmlDoc& doc, std::int32_t phase, bool bCont);

    // The session the command line asks for: nothing unless flags.autoRun. Clears autoRun and
    // the script test mode, builds the sources and runs a session, a monitoring one when
    // monitorMode is set and a source folder exists. With processMode it then ends the run
    // through the exitWithErrors hook. Returns the run's exit code: 0 when the session recorded
    // no exception and no fatal error (gCmdErrors empty), else 1.
    int DoExecExternal(CommandLineRun& flags);

    // When sSources is empty it becomes Input\Source with its macros expanded (an unknown
    // macro raises); gSourcePaths = its paths; the start controls are refreshed.
    void BuildSources(std::string& sSources);

    // The documents step (document modes: writes the plan's documents), the first step of the
    // post-processing (the inputs to move or delete found, the moves' copies placed, the pages of
    // inputs that stay taken back out of the documents), the reports step and the rest of the
    // post-processing (the pass committed, the inputs removed).
    void DoProcessDocs(const XmlDoc& doc, DocumentsPlan& plan);
    PreparedInputs DoPrepareInputs(const XmlDoc& doc, DocumentsPlan& plan);
    void DoProcessReports(XmlDoc& doc);
    // An input written again after the inputs were prepared (while the reports were written or
    // the results stored) holds what the pass did not read, as one found as they were prepared:
    // it stays, its pages are taken back out of the documents and the reports, when the pass
    // wrote them (`reports`), are written again over the documents as they now stand. The results
    // are stored before the last look, which the commit follows at once.
    void KeepInputsChangedSincePrepared(XmlDoc& doc, std::int32_t phase, DocumentsPlan& plan, PreparedInputs& prepared,
                                        ReportsRecord* reports);
    void DoPostProcessing(const PreparedInputs& prepared);

    // Finishes the pass of a session that ended part-way, from the plan its journal held: the
    // context holds the session's project, its results as they stood at the plan (SessionDoc),
    // its id and its journal taken over (SettleBegunWrites done). Runs the writing steps of the
    // phase, as the pass would have run them (a step whose write took effect is not made again),
    // logs the results and ends the journal's pass, committed or, when a step failed, undone.
    // A stop the hook asks for ends the steps part-way and leaves the journal for the next start.
    void FinishPass(std::int32_t phase, const std::string& planText, const StopHook& stop);

    // The session log: with phase 0, bit eepLogging or during a script test run, the document
    // gets its `project` element (the scrambled project text, Base64) and is written to its
    // file among the stored sessions, and to the -r results file when one is named. Each file
    // is replaced whole (a temporary file renamed over it); a failed write raises.
    void DoLogging(const XmlDoc& doc, std::int32_t phase);
    // DoLogging as the store of a pass the journal commits: each file it replaces is recorded
    // first, so a pass undone gives them their old content back.
    void StoreResults(const XmlDoc& doc, std::int32_t phase);
    void WriteLog(const XmlDoc& doc, std::int32_t phase, SessionJournal* journal);
    // The phase writes the session log; the log's bytes (the project element put in first).
    bool Logs(std::int32_t phase) const;
    std::string LogBytes(const XmlDoc& doc);
    // Before the pass's writing steps: its plan for the journal (SessionJournal::SetPlan), the
    // results as they stand kept with it; nothing for a pass without input files of its own.
    void NotePlan(const XmlDoc& doc, std::int32_t phase, const DocumentsPlan& plan);
    // The stored sessions folder + sessionId + "." + computer (when not empty) + ".svr.xml".
    std::string SessionLogFile(const XmlDoc& doc) const;
    // Saves the document unchanged as "$Session.svr.xml" in the folder (created first). A
    // failure raises error 1 "Permission denied to write Results File: <path>" when bErr is
    // set, else returns quietly.
    void DoLoggingToFolder(const XmlDoc& doc, const std::string& sLogPath, bool bErr);

    // The script test run: a session of image list and reading only, every page read plainly and
    // with every script of the scripts folder; the smallest set of scripts that read what the
    // plain read missed is offered. Returns "" (keep the selection), "No_Script" (clear it), or
    // "No_Script " followed by the chosen scripts' short names, each followed by a blank. The
    // script test mode ends with it, also when it fails.
    std::string FindScripts();

    // The input files the session kept for a problem of a pass, which later passes take again.
    KeptInputRetries& KeptInputs() { return keptInputs_; }

private:
    bool StartSession(XmlDoc& doc);
    bool ValidateSession();
    void DoExecPass(bool bBatch, XmlDoc& doc, std::int32_t phase);
    // The documents, reports and post-processing steps the phase asks for; false (the fatal error
    // set and recorded) when one raised.
    bool RunWritingSteps(XmlDoc& doc, std::int32_t phase, DocumentsPlan& plan);
    // The error being handled becomes the fatal error, recorded on the session with that source.
    void FailPass(const XmlDoc& doc, const char* source);
    // What the writing steps ask between their writes: the session's stop (a finished pass's
    // caller's, while FinishPass runs); none for a pass without a journal, which cannot leave
    // the rest of its steps to the next start.
    const StopHook& WritingStop();
    // A stop ended the writing steps part-way: the pass is left to the next start (its journal
    // kept as it stands, let go of at the session's end), and the session says so.
    void LeavePassToNextStart(const XmlDoc& doc);
    // The session log, then the end of the journal's pass (committed when `written` and logged).
    void LogAndEndPass(const XmlDoc& doc, std::int32_t phase, bool written);
    // The journal at the end of a pass: committed (when `complete`: its writing steps ran to
    // their end and its results are stored) and emptied; else what the pass wrote is undone
    // (and said in the results, logged again).
    void EndJournalPass(const XmlDoc& doc, std::int32_t phase, bool complete);
    void PassSummary(const XmlDoc& doc);
    // After a pass's post-processing: why each input it left in its folder stays (KeptInputRetries).
    void NoteKeptInputs(const XmlDoc& doc);
    void EndExec();
    void EndSession(bool errorPending, const std::string& errorDescription);
    bool MonitoringWait(bool bCont);
    void Sleep100();

    RunContext& run_;
    // The files the session has taken, bound to its results document.
    ImageListState imageList_;
    // The stop of the pass FinishPass finishes (null: the session's own).
    const StopHook* finishingStop_ = nullptr;
    // The files it kept for a problem of a pass, which later passes take again.
    KeptInputRetries keptInputs_;
    // The files the pass holds against other programs (and those kept to be taken again).
    InputClaims claims_;
};

// A session's fatal error made known: gFatalError and gLastError (what SV.LastError answers), a
// "FATAL EXCEPTION: " status message, and a line of the command-line error text unless one holds it.
void ReportFatalError(RunState& runState, const std::string& text);

// The text the session log holds for a results document: its XML with line breaks before the
// elements a reader looks for, declared ISO-8859-1 once, without standalone="yes".
std::string SessionLogText(const XmlDoc& doc);

}  // namespace sv

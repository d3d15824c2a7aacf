// The live status document and its events. The engine reports progress through the run state's
// status document (gStatusDoc), root `Status` (counters, phase, state, session id, latest event and time as
// attributes; `Message`, `Path` and `Report` children), and through events raised on it. Each
// event updates the document, then sends it: to the Status panel, to the status pipe when the
// latest event is a phase change, then lets pending events run. Nothing is queued. While
// gSuppressEvents is set the events change nothing.
//
// Threads: the user-interface thread only.
#pragma once

#include "foundation/UtilXmlAPI.h"

#include <cstdint>
#include <string>

namespace sv {

class RunState;

// Event names written to `Event`.
namespace statusevent {
inline constexpr const char* kStateUpdate = "stateUpdate";
inline constexpr const char* kPhaseChange = "phaseChange";
inline constexpr const char* kMessage = "message";
inline constexpr const char* kNewException = "newException";
inline constexpr const char* kNewDocument = "newDocument";
inline constexpr const char* kNewExceptionDocument = "newExceptionDocument";
inline constexpr const char* kImageMeasured = "imageMeasured";
}  // namespace statusevent

// Message types.
namespace statusmsg {
inline constexpr const char* kPassSummary = "passSummary";
inline constexpr const char* kPassExceptions = "passExceptions";
inline constexpr const char* kSessionFatalException = "sessionFatalException";
inline constexpr const char* kReportProgress = "reportGenrearor";
inline constexpr const char* kImageMeasured = "imageMeasured";
}  // namespace statusmsg

// Phase texts the session sends.
namespace statusphase {
inline constexpr const char* kBuildingImageList = "BUILDING IMAGE LIST";
inline constexpr const char* kReadingBarcodes = "READING BARCODES";
inline constexpr const char* kCreateDocument = "CREATE DOCUMENT";
inline constexpr const char* kPostProcessing = "POST-PROCESSING INPUT FILES";
inline constexpr const char* kMonitoringInput = "MONITORING INPUT";
inline constexpr const char* kDone = "DONE";
inline constexpr const char* kTerminating = "TERMINATING";
}  // namespace statusphase

// ---- Events ----

// stateUpdate: a state other than 0 becomes gState; `State` names gState. State 4
// (terminating) then raises the phase change "TERMINATING" as a second event.
void RaiseStateUpdate(RunState& runState, std::int32_t state);
// phaseChange: sets `Phase` (removed for an empty phase); a non-empty report text rides in a
// `Report` child during the send.
void RaisePhaseChange(RunState& runState, const std::string& phase, const std::string& report = "");
// message: SetStatusMessage, then the send.
void RaiseMessageEvent(RunState& runState, const std::string& type, const std::string& text, bool replace);
// newException: counts the exception and keeps a non-empty text in `LastException`.
void RaiseNewException(RunState& runState, const std::string& text);
// newDocument / newExceptionDocument: counts the document; its path rides in a `Path` child.
void RaiseNewDocument(RunState& runState, bool exceptionDocument, const std::string& path);
// imageMeasured: counts the page and its reading time and barcodes, with a progress message
// and the page's path during the send. Raises error 11 when `InputPageCount` is absent or 0,
// and the non-numeric error for a counter that is not a number.
void RaiseImageMeasured(RunState& runState, pugi::xml_node imageElement, double readingTimeMs);
// Report progress: a "reportGenrearor" message and the file's `path` and `images` in the root's
// `Path` and `Page`; sends without changing `Event`, so it reaches the pipe right after a phase
// change. Not suppressed by gSuppressEvents.
void RaiseReportProgress(RunState& runState, const std::string& reportName, std::int32_t fileIndex, std::int32_t fileCount,
                         pugi::xml_node fileElement);

// ---- Document edits ----

// Sets the counters, `SessionId` and `Phase` from a results document and removes every
// message; sends nothing.
void LoadStatusFromResults(RunState& runState, const XmlDoc& results, const std::string& phase);
// Resets the document for a new session: counters to "0", `SessionId` from gSessionId,
// `LastException`, `DocumentsCount`, `ExceptionDocumentsCount`, `BarcodesCount` and `Phase`
// removed, every child removed; `State`, `Event`, `Time`, `Path` and `Page` stay.
void ResetStatusDocument(RunState& runState);
// Removes every `Message` child.
void RemoveStatusMessages(RunState& runState);
// With an empty text or replace set, removes the messages of the type; then appends a message
// of the type holding a non-empty text (kept exactly) and returns it.
pugi::xml_node SetStatusMessage(RunState& runState, const std::string& type, const std::string& text, bool replace);
// Creates (and resets) the document when missing, then sets `Event` and `Time`.
void BeginStatusEvent(RunState& runState, const std::string& eventName);
// The send step: Status panel, pipe (phase changes), pending events. Never fails.
void SendStatusEvent(RunState& runState);

// ---- Texts ----

// A duration: under a minute (after rounding to whole seconds) "<ms>mSec" with two decimals
// ("500.00mSec"); else "<m>m : <ss>s" or "<h>h : <mm>m : <ss>s".
std::string FormatDuration(double seconds);
// No observable effect.
void ClearEventText(std::int32_t value);

// ---- Status pipe ----

// Trims the name (in the caller's variable too). A blank name opens nothing and gives false;
// otherwise the status pipe of that name is created; true when it is open. A name that is not
// one plain name (holds "/" or "\", is "." or "..") raises error 5 with a clear text.
bool OpenStatusPipe(RunState& runState, std::string& pipeName);
// Serves the pipe: a waiting client is taken on, a client that left makes room for the next.
void PollStatusPipe(RunState& runState);

}  // namespace sv

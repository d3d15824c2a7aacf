/*
 * Keeps the live status document current and pushes it out as things happen. A typical event
 * checks gSuppressEvents, stamps its name and time with BeginStatusEvent, edits the root's
 * attributes and children, then calls SendStatusEvent, which hands the document to the panel and
 * the pipe and runs pending events. The counters are kept as attribute text on the root, so a
 * count is read back, raised and rewritten. Children that belong to one event are appended before
 * the send and removed after it. The event functions reach the root through StatusRoot, which
 * creates a missing document first.
 */
#include "sessioncore/StatusEvents.h"

#include "sessioncore/EngineServices.h"
#include "sessioncore/NumberFormat.h"
#include "sessioncore/ResultsElements.h"
#include "sessioncore/RunState.h"
#include "foundation/DoEvents.h"
#include "foundation/XmlDomChecks.h"
#include "foundation/XmlEncoding.h"
#include "platform/automation/TypeInfo.h"
#include "platform/ipc/clsNamedPipeMsgServer.h"

#include <chrono>
#include <cmath>

namespace sv {

namespace {

constexpr const char* kRoot = "Status";
// Line breaks of status texts: LF, which every XML reader gives back as it was (a CR does not
// survive a parse).
constexpr const char* kLineBreak = "\n";

void EnsureStatusDocument(RunState& runState) {
    if (!runState.gStatusDoc()) ResetStatusDocument(runState);
}

pugi::xml_node StatusRoot(RunState& runState) {
    EnsureStatusDocument(runState);
    return runState.gStatusDoc()->document_element();
}

// A counter of the root; 0 when absent; the non-numeric error for a value that is no number.
std::int64_t ReadCount(pugi::xml_node root, const char* name) {
    // Rounds to the nearest whole number, halves away from zero: "2.5" reads as 3.
    return static_cast<std::int64_t>(std::llround(GetAttributeNumber(root, name, 0.0)));
}

void WriteCount(pugi::xml_node root, const char* name, std::int64_t value) {
    SetAttribute(root, name, std::to_string(value));
}

// A whole number for the progress message; "0" (not nothing) when it rounds to zero.
std::string WholeNumberText(double value) { return FormatNumberPattern(value, "0"); }

void AppendTextChild(pugi::xml_node root, const char* name, const std::string& text) {
    if (!text.empty()) xml::AppendElement(root, name).text().set(text.c_str());
}

// Looks up the first match afresh on each pass, because a removed node can no longer lead to its
// next sibling.
void RemoveChildren(pugi::xml_node root, const char* name) {
    while (pugi::xml_node child = root.child(name)) root.remove_child(child);
}

}  // namespace

// ---- Document edits ----

void ResetStatusDocument(RunState& runState) {
    // Works on gStatusDoc directly: StatusRoot would call back into this function while the
    // document is missing.
    if (!runState.gStatusDoc()) runState.gStatusDoc() = NewXmlDocument(kRoot);
    pugi::xml_node root = runState.gStatusDoc()->document_element();
    for (const char* counter : {"InputFileCount", "InputPageCount", "ExceptionsCount", "MeasuredPageCount", "MeasureTime"})
        SetAttribute(root, counter, "0");
    // A removed counter reads as 0 through ReadCount, so the first document of the new session
    // still writes "1".
    for (const char* gone : {"LastException", "DocumentsCount", "ExceptionDocumentsCount", "BarcodesCount", "Phase"})
        RemoveAttributeIfPresent(root, gone);
    SetAttribute(root, "SessionId", runState.gSessionId());
    SetAttribute(root, "Pass", "0");
    while (root.first_child()) root.remove_child(root.first_child());
}

void RemoveStatusMessages(RunState& runState) { RemoveChildren(StatusRoot(runState), "Message"); }

pugi::xml_node SetStatusMessage(RunState& runState, const std::string& type, const std::string& text, bool replace) {
    pugi::xml_node root = StatusRoot(runState);
    if (text.empty() || replace) {
        for (pugi::xml_node message = root.child("Message"); message;) {
            // Taken before the removal, which ends the current node's links. Messages of other
            // types keep their place and order.
            pugi::xml_node next = message.next_sibling("Message");
            if (type == message.attribute("type").value()) root.remove_child(message);
            message = next;
        }
    }
    // An empty text is thus the way to delete a type's messages, whatever replace says;
    // RaiseImageMeasured relies on it.
    if (text.empty()) return {};
    pugi::xml_node message = xml::AppendElement(root, "Message");
    message.text().set(text.c_str());
    SetAttribute(message, "type", type);
    return message;
}

void BeginStatusEvent(RunState& runState, const std::string& eventName) {
    pugi::xml_node root = StatusRoot(runState);
    SetAttribute(root, "Event", eventName);
    SetAttribute(root, "Time", NowGeneralDateText());
}

void SendStatusEvent(RunState& runState) {
    // Nothing here may fail the event: each step's errors are dropped.
    const XmlDoc doc = runState.gStatusDoc();
    if (!doc) return;
    // Each step has its own try block, so a panel that throws keeps neither the pipe nor the
    // pending events from their turn.
    try {
        if (IStatusPanel* panel = runState.gEngineServices().statusPanel) panel->UpdateStatus(doc);
    } catch (...) {
    }
    try {
        // Decided by the document's `Event` attribute, not by an argument, so the caller must have
        // set the event name before the send.
        if (EqualsNoCase(doc->document_element().attribute("Event").value(), statusevent::kPhaseChange)) {
            ipc::clsNamedPipeMsgServer& pipe = runState.gStatusPipe();
            // A client that connected since the last poll gets this message too.
            if (pipe.IsConnected()) pipe.Client().WriteMessage(xml::XmlFileBytes(XmlText(doc)));
        }
    } catch (...) {
    }
    try {
        // Pending handlers run inside this call, before the raising function has removed its
        // temporary children.
        DoEvents();
    } catch (...) {
    }
}

void LoadStatusFromResults(RunState& runState, const XmlDoc& results, const std::string& phase) {
    pugi::xml_node root = StatusRoot(runState);
    const pugi::xml_node source = results ? results->root() : pugi::xml_node();
    // Searches from the document node, so elements count at any depth. Null results give 0 for
    // each counter, and the old `SessionId` then stays.
    auto count = [&](const char* xpath) { return source ? SelectNodes(source, xpath).size() : std::size_t{0}; };
    WriteCount(root, "InputFileCount", static_cast<std::int64_t>(count("//file")));
    WriteCount(root, "InputPageCount", static_cast<std::int64_t>(count("//image")));
    WriteCount(root, "BarcodesCount", static_cast<std::int64_t>(count("//Barcode")));
    WriteCount(root, "ExceptionsCount", static_cast<std::int64_t>(count("//Exception")));
    if (results) SetAttribute(root, "SessionId", GetXmlValue(results->document_element(), "session/@sessionId"));
    SetAttribute(root, "Phase", phase);
    RemoveChildren(root, "Message");
}

// ---- Events ----

void RaiseStateUpdate(RunState& runState, std::int32_t state) {
    if (runState.gSuppressEvents()) return;
    BeginStatusEvent(runState, statusevent::kStateUpdate);
    // A state of 0 keeps gState and sends its name again.
    if (state != 0) runState.gState() = state;
    SetAttribute(StatusRoot(runState), "State", SVStateName(runState.gState()));
    SendStatusEvent(runState);
    // Tests the argument, not gState: repeating the current state with 0 while terminating raises
    // no second phase change.
    if (state == SVState::terminating) RaisePhaseChange(runState, statusphase::kTerminating, "");
}

void RaisePhaseChange(RunState& runState, const std::string& phase, const std::string& report) {
    if (runState.gSuppressEvents()) return;
    BeginStatusEvent(runState, statusevent::kPhaseChange);
    pugi::xml_node root = StatusRoot(runState);
    // An empty phase needs the explicit removal, since SetAttribute with an empty value would
    // leave the previous phase standing.
    if (phase.empty()) {
        RemoveAttributeIfPresent(root, "Phase");
    } else {
        SetAttribute(root, "Phase", phase);
    }
    AppendTextChild(root, "Report", report);
    SendStatusEvent(runState);
    // Without this the report would travel with the next event too, and a later report would be
    // appended beside it.
    RemoveChildren(root, "Report");
}

void RaiseMessageEvent(RunState& runState, const std::string& type, const std::string& text, bool replace) {
    if (runState.gSuppressEvents()) return;
    BeginStatusEvent(runState, statusevent::kMessage);
    SetStatusMessage(runState, type, text, replace);
    SendStatusEvent(runState);
}

void RaiseNewException(RunState& runState, const std::string& text) {
    if (runState.gSuppressEvents()) return;
    BeginStatusEvent(runState, statusevent::kNewException);
    pugi::xml_node root = StatusRoot(runState);
    // An absent counter reads as 0, so the first exception writes "1".
    WriteCount(root, "ExceptionsCount", ReadCount(root, "ExceptionsCount") + 1);
    SetAttribute(root, "LastException", text);
    SendStatusEvent(runState);
}

void RaiseNewDocument(RunState& runState, bool exceptionDocument, const std::string& path) {
    if (runState.gSuppressEvents()) return;
    const char* eventName = exceptionDocument ? statusevent::kNewExceptionDocument : statusevent::kNewDocument;
    const char* counter = exceptionDocument ? "ExceptionDocumentsCount" : "DocumentsCount";
    BeginStatusEvent(runState, eventName);
    pugi::xml_node root = StatusRoot(runState);
    // Ordinary and exception documents have separate counters; one call raises just one of them.
    WriteCount(root, counter, ReadCount(root, counter) + 1);
    AppendTextChild(root, "Path", path);
    SendStatusEvent(runState);
    RemoveChildren(root, "Path");
}

// Works in a fixed order: count the page and its time, build the progress message from the new
// totals, add the barcodes, send, then take the message and path out again. The total comes from
// `InputPageCount`, which must be filled before the first page is measured, for example by
// LoadStatusFromResults.
void RaiseImageMeasured(RunState& runState, pugi::xml_node imageElement, double readingTimeMs) {
    if (runState.gSuppressEvents()) return;
    BeginStatusEvent(runState, statusevent::kImageMeasured);
    pugi::xml_node root = StatusRoot(runState);
    const std::int64_t total = ReadCount(root, "InputPageCount");
    const std::int64_t measured = ReadCount(root, "MeasuredPageCount") + 1;
    WriteCount(root, "MeasuredPageCount", measured);
    // The running sum lives in the attribute, so the next page adds to the value as it was rounded
    // to two decimals.
    const double timeSum = GetAttributeNumber(root, "MeasureTime", 0.0) + readingTimeMs;
    std::string timeText = FormatNumberPattern(timeSum, "#.##");
    // "#.##" writes a bare separator for 0, which would not read back as a number.
    if (timeText.size() == 1) timeText = "0";
    SetAttribute(root, "MeasureTime", timeText);
    // Guards the percentage below, which divides by the total. `MeasuredPageCount` and
    // `MeasureTime` already include this page here, and no event is sent.
    if (total == 0) RaiseStandardError(err::kDivisionByZero);

    const double elapsed = runState.gSessionTimer().ElapsedSeconds();
    std::string message = kLineBreak;
    // With 50 pages measured of 200 this is 50 * 100 / 200, giving "Processed 25% (50 of 200
    // pages)".
    message += "Processed " + WholeNumberText(static_cast<double>(measured) * 100.0 / static_cast<double>(total)) +
               "% (" + std::to_string(measured) + " of " + std::to_string(total) + " pages)" + kLineBreak;
    message += "Total test time: " + FormatDuration(elapsed) + kLineBreak;
    message += "  Measure time per page: " + WholeNumberText(timeSum / static_cast<double>(measured)) + " mSec" +
               kLineBreak;
    // The last page gets no remaining-time line, as nothing is left to estimate.
    if (measured < total) {
        // Assumes the rest goes at the average pace so far: 50 of 200 pages in 100 seconds leaves
        // 150 * 100 / 50 = 300 seconds, shown as "5m : 00s".
        const double remaining = static_cast<double>(total - measured) * runState.gSessionTimer().ElapsedSeconds() /
                                 static_cast<double>(measured);
        message += "  Remaining test time: " + FormatDuration(remaining);
    }
    SetStatusMessage(runState, statusmsg::kImageMeasured, message, false);
    AppendTextChild(root, "Path", imageElement.attribute("path").value());

    std::int64_t barcodes = ReadCount(root, "BarcodesCount");
    for (pugi::xml_node results : imageElement.children("Results")) {
        double count = 0;
        // A missing or non-numeric count is skipped here, while a non-numeric `BarcodesCount` on
        // the root raises an error in ReadCount.
        if (IsNumericText(results.attribute("count").value(), &count)) barcodes += std::llround(count);
    }
    WriteCount(root, "BarcodesCount", barcodes);

    SendStatusEvent(runState);
    // The empty text removes the progress message, which is why the one above could be added
    // without replace.
    SetStatusMessage(runState, statusmsg::kImageMeasured, "", false);
    RemoveChildren(root, "Path");
}

void RaiseReportProgress(RunState& runState, const std::string& reportName, std::int32_t fileIndex, std::int32_t fileCount,
                         pugi::xml_node fileElement) {
    std::string text = "Generating report " + reportName + kLineBreak + "Processed " + std::to_string(fileIndex) +
                       " files of " + std::to_string(fileCount);
    // The extra line appears once the run state is no longer processing, so the reader sees that
    // the report is being stopped.
    if (!runState.IsProcessing()) text += std::string(kLineBreak) + "ABORTING REPORT";
    SetStatusMessage(runState, statusmsg::kReportProgress, text, true);
    pugi::xml_node root = StatusRoot(runState);
    // `Path` is an attribute here and is not removed after the send, unlike the `Path` child of
    // the document and image events.
    SetAttribute(root, "Path", fileElement.attribute("path").value());
    SetAttribute(root, "Page", fileElement.attribute("images").value());
    SendStatusEvent(runState);
    // SendStatusEvent has run pending events already but drops their errors; an error from this
    // second call reaches the caller.
    DoEvents();
}

// ---- Texts ----

std::string FormatDuration(double seconds) {
    // The split goes by whole seconds (halves to even); the millisecond form keeps the fraction.
    const auto whole = static_cast<std::int64_t>(std::nearbyint(seconds));
    // For 3725 seconds: 3725 / 3600 = 1 hour, the rest 125 / 60 = 2 minutes, and 3725 % 60 = 5
    // seconds, giving "1h : 02m : 05s".
    const std::int64_t hours = whole / 3600;
    const std::int64_t minutes = whole % 3600 / 60;
    const std::int64_t secs = whole % 60;
    // The rounded value picks the form but the exact one is printed: 59.4 gives "59400.00mSec",
    // while 59.5 rounds to 60 and gives "1m : 00s".
    if (hours == 0 && minutes == 0) return FormatNumberPattern(seconds * 1000.0, "#0.00") + "mSec";
    // Minutes are padded to two digits only behind an hour part, so 125 seconds gives "2m : 05s".
    std::string text = hours > 0 ? std::to_string(hours) + "h : " + FormatNumberPattern(static_cast<double>(minutes), "#00")
                                 : std::to_string(minutes);
    return text + "m : " + FormatNumberPattern(static_cast<double>(secs), "#00") + "s";
}

void ClearEventText(std::int32_t) {}

// ---- Status pipe ----

bool OpenStatusPipe(RunState& runState, std::string& pipeName) {
    pipeName = TrimSpaces(pipeName);
    if (pipeName.empty()) return false;
    return runState.gStatusPipe().CreateNamedPipeMsg(pipeName) > 0;
}

// Called for its work on the client connection; the answer is not needed here.
void PollStatusPipe(RunState& runState) { runState.gStatusPipe().IsConnected(); }

}  // namespace sv

// The service status file: the XML answer a controlling program reads after it sent a service
// command. Written only when the command line holds -sr, to the path GetStatusFileName gives,
// whole (a temporary file renamed over the old one), so a reader never sees half a file.
//
// The program's services own its writer and set it up once (SetupServiceStatus); the service
// commands, the command-state machine and the session end write through it.
//
// Threads: the user-interface thread only.
#pragma once

#include "foundation/UtilXmlAPI.h"
#include "sessioncore/LastingProblems.h"

#include <QDateTime>

#include <functional>
#include <string>

namespace sv {

class RunState;
class clsCmdLine;

// The root element and the value of its `status` attribute.
inline constexpr const char* kServiceStatusRoot = "SvServiceStatus";
inline constexpr const char* kServiceIdle = "idle";
inline constexpr const char* kServiceRunning = "running";
inline constexpr const char* kServicePaused = "paused";

// The status file path of a command line: "" without -sr; else the -sr value, or
// "<cpath>/<cbase>.status.xml" when the value is empty, where every "<cpath>" becomes the folder
// of the -c project, every "<cbase>" the project's file name without its extension and every
// "<pid>" the process id (exact, case-sensitive). "\" is read as "/". A relative -c project is
// taken from the working folder; without -c, "<cpath>" is the data folder (dataFolder, with or
// without its final "/") and "<cbase>" is empty, so no status file lands in the root folder.
std::string StatusFileName(const clsCmdLine& cmdLine, long pid, const std::string& dataFolder);

// What a status document is built from.
struct ServiceStatusFacts {
    bool processing = false;     // IsProcessing()
    bool monitorPaused = false;  // IsMonitorPaused()
    bool visible = false;        // the main window is visible
    bool service = false;        // the command line holds -sv
    long pid = 0;
    std::string time;     // when the document is built, ISO 8601 local time with its offset
    std::string command;  // the answered command
    std::string idx;      // its request index; "" leaves the attribute out
};

// The status document: root `SvServiceStatus` with `status`, `time`, `visible`, `process`,
// `idx` and `service` in that order, then a deep copy of the live status root (when given) from
// which every `Message` of type "passExceptions" is removed unless the command is "exceptions".
XmlDoc BuildServiceStatus(const ServiceStatusFacts& facts, pugi::xml_node liveStatus);

// A time as the status file writes it: ISO 8601 with seconds and the UTC offset
// ("2026-12-14T23:05:01+01:00").
std::string ServiceStatusTime(const QDateTime& time);

// The program's status file writer.
class ServiceStatusWriter {
public:
    using Clock = std::function<QDateTime()>;
    using VisibleQuery = std::function<bool()>;

    // The status file (StatusFileName; "" writes nothing) and whether -sv was given.
    void Configure(std::string fileName, bool service, long pid);
    // Where the main window's visibility comes from (without it: not visible).
    void SetVisibleQuery(VisibleQuery visible) { visible_ = std::move(visible); }
    // The run whose state and live status document the file shows (it must outlive the writer).
    void SetRun(RunState& run) { run_ = &run; }
    // Replaces the clock (an empty function restores the system's local time).
    void SetClock(Clock clock) { clock_ = std::move(clock); }

    const std::string& FileName() const { return fileName_; }

    // WriteServiceStatus: builds the document from the run state, the live status document
    // (gStatusDoc) and this writer's facts, and replaces the status file with it. True when it
    // was written; false when there is no status file, no run was set or it could not be
    // written (the old file then stays as it was). Never raises. A file that cannot be written
    // is a line of the run's command-line error text ("The service status file cannot be
    // written: <file>: <reason>") when that begins, when the reason changes and once an hour
    // while it lasts, and its end is said too (LastingProblems), never at every write.
    bool Write(const std::string& command, const std::string& idx);
    // The clock of that hour (tests).
    void SetProblemClock(LastingProblems::Clock clock) { problems_.SetClock(std::move(clock)); }
    // Those lines go to standard error too (a start whose error text nothing reports as it runs:
    // the window, or a hidden start serving requests).
    void SetAlsoOnStandardError(bool also) { alsoOnStandardError_ = also; }

private:
    std::string fileName_;
    bool service_ = false;
    long pid_ = 0;
    Clock clock_;
    VisibleQuery visible_;
    RunState* run_ = nullptr;
    LastingProblems problems_;
    bool alsoOnStandardError_ = false;

    void NoteFailure(const std::string& reason);
    void Say(const std::string& line);
};

// Sets a writer up from the process's command line (gCmdLine: -sr, -c, -sv), this process's id
// and the data folder. The start-up calls it before the first status is written.
void SetupServiceStatus(ServiceStatusWriter& writer);

}  // namespace sv

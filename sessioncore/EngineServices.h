// What the session engine's core asks of the subsystems above it: the macros and value texts of
// processing, the stored sessions of the reports, the main window's project facts, the Status
// panel and the preferences. Each is a small interface the higher layer implements; whoever makes
// a run context connects them in its gEngineServices(). The processing services are required (a
// call without them raises, RunState::gProcessing); without any other service the engine does
// without it (see each member).
//
// Threads: the services are set up once at start-up and called on the user-interface thread.
#pragma once

#include "foundation/UtilXmlAPI.h"

#include <string>

namespace sv {

// The session's macros (the pure value functions of processing/ are called directly by the
// layers that may include it; the processing mode is the typed settings').
class IProcessingServices {
public:
    virtual ~IProcessingServices() = default;
    // gMacros.Expand: the text with every macro replaced. With deleteUnknownMacros clear, an
    // unknown macro raises error 1 "Unknown Macro: ..." (source "Macros"); with it set, such
    // macros are removed.
    virtual std::string ExpandMacros(const std::string& text, bool deleteUnknownMacros) = 0;
};

// Reports and session history.
class IReportServices {
public:
    virtual ~IReportServices() = default;
    // FindLastResultsFile: the last stored session file that loads as a results document; "".
    // May raise.
    virtual std::string FindLastResultsFile() = 0;
};

// The main window's project facts.
class IMainWindow {
public:
    virtual ~IMainWindow() = default;
    // The path of the open project file; "" when none is open.
    virtual std::string GetConfigFileName() = 0;
    // True when the project has unsaved changes.
    virtual bool GetModified() = 0;
};

// The Status panel (oucStatus1).
class IStatusPanel {
public:
    virtual ~IStatusPanel() = default;
    // Shows the live status document.
    virtual void UpdateStatus(const XmlDoc& statusDoc) = 0;
    // Sets the panel's output text, or appends to it when bAdd is set.
    virtual void DisplayText(const std::string& text, bool bAdd) = 0;
};

// The preferences window.
class IPreferences {
public:
    virtual ~IPreferences() = default;
    // The list code of "Readable binary barcode format in XML Result:" (cmbBinData); 0 when
    // nothing is selected.
    virtual int BinDataListCode() = 0;
    // The seconds of processor time a page of up to ten million pixels may take while it is
    // opened and read (larger pages in proportion): the last guard of the page's budget. 0 turns
    // it off; -1 leaves the design value.
    virtual long long PageTimeLimit() { return -1; }
};

// The services the core reaches; each is not owned and may be null.
struct EngineServices {
    IProcessingServices* processing = nullptr;  // null: a call raises
    IReportServices* reports = nullptr;         // null: no stored session is found
    IMainWindow* mainWindow = nullptr;          // null: no project open, nothing modified
    IStatusPanel* statusPanel = nullptr;        // null: status goes nowhere on screen
    IPreferences* preferences = nullptr;        // null: no readable form of binary values
};

}  // namespace sv

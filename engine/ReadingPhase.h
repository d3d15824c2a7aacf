// The reading phase of a pass: the barcode readers of the project's definitions (at most nine a
// definition, from the barcode-definition answers), the page processor's configuration with
// readers and scripts, and the reading step itself. The option panels it asks are the run
// context's ReadingPanels, which the shell connects at start-up.
//
// Threads: the user-interface thread of a session only.
#pragma once

#include "engine/clsBarcodeReader.h"
#include "foundation/StopHook.h"
#include "foundation/UtilXmlAPI.h"
#include "platform/vexilon/objects/ReaderObject.h"

#include <memory>
#include <string>
#include <vector>

namespace sv::vx {
class BarcodeReaderObject;
}

namespace sv {

class IBarcodeDefinition;
class RunContext;
class clsProcBarcode;
class oucBarcodeFlags;

// The Imaging Scripts panel (its model is not built yet): Configure for every reader built; ConfigureProc gives the page
// processor its scripts (every script of the folder sScripts, or the selected list when empty).
class IScriptsPanel {
public:
    virtual ~IScriptsPanel() = default;
    virtual void Configure(vx::BarcodeReaderObject& reader) = 0;
    virtual void ConfigureProc(clsProcBarcode& oProc, const std::string& sScripts) = 0;
};

// The panels the reading phase asks; each is not owned and may be null.
struct ReadingPanels {
    const IBarcodeDefinition* barcodeRead = nullptr;  // oucBarcodeRead1; null: no reporting readers
    const IBarcodeDefinition* barcodeDocs = nullptr;  // oucBarcodeDocs1; null: the document type codes
    const oucBarcodeFlags* barcodeFlags = nullptr;    // oucBarcodeFlags1; null: no diagnostic flags
    IScriptsPanel* scripts = nullptr;                 // null: ConfigureScripts below
};

// A new reader object of the kind (the shared kinds of the imaging component).
std::shared_ptr<vx::BarcodeReaderObject> MakeReader(vx::BarcodeReaderKind kind);

// What the Imaging Scripts panel's ConfigureProc does: AddScripts of the folder when sScripts is
// not empty, else AddScriptsList of Scripts\Read; errors are ignored.
void ConfigureScripts(const RunContext& run, clsProcBarcode& oProc, const std::string& sScripts);

// The readers of one definition, in the fixed order, each carrying root and id, configured by
// the run's reading panels.
std::vector<std::shared_ptr<clsBarcodeReader>> GetReaders(RunContext& run, const IBarcodeDefinition& uc,
                                                          const std::string& root, const std::string& id);

// Appends the readers of every definition of the current mode to oProc.cReaders (a new processor
// of the run when oProc is null) and returns them.
std::vector<std::shared_ptr<clsBarcodeReader>>& GetReadersList(RunContext& run, std::shared_ptr<clsProcBarcode>& oProc);

// Readers and scripts of a reading run; sets gMeasureTimes. Raises error 1 "No Barcode Types
// selected" (and makes it the fatal error) when no reader results. Returns true.
bool MeasureConfig(RunContext& run, clsProcBarcode& oProc);

// The run's gProcBarcode made ready for a pass on the results document: its switches, readers and
// scripts. failed: the fatal error is set and recorded ("BarcodeReading" on the session).
// scriptsNotLoaded: a script the project names is missing, refused or does not load (said as a
// lasting problem); outside a script test run the pass is then to read nothing.
enum class ReadingReady { ready, failed, scriptsNotLoaded };
ReadingReady PrepareReading(RunContext& run, const XmlDoc& doc);

// The reading step of the pass with the processor PrepareReading made ready. False when the fatal
// error is set: a script error that ends the session is an exception of the page it was on (the
// fatal error is its error line); any other failure is recorded on the session. A file the reading
// gave up (clsProcBarcode::GivenUpFiles) leaves the pass.
bool ReadPreparedPages(RunContext& run, const XmlDoc& doc, const StopHook& stop);

// Both: the reading step of a pass; false when it read nothing or failed.
bool DoBarcodeReading(RunContext& run, const XmlDoc& doc, const StopHook& stop);

}  // namespace sv

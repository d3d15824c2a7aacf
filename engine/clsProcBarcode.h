// The page processor: reads the barcodes of the pages of one pass. For every page that still
// needs reading it opens the page, optionally tests it for a blank page, runs every reader on it
// once per script entry (each entry on a fresh copy of the page, after the entry's script
// "Enhance" has prepared it), validates and de-duplicates what the readers find and writes the
// `Results` and `Barcode` elements under the page's `image` element. Scripts reach it by the
// name "Proc". A run context holds the session's one (gProcBarcode); tests may make their own.
//
// Threads: one thread (the user-interface thread of a session); a processor, its readers and
// its scripts are never used from two threads.
#pragma once

#include "engine/ReadingWorkerPool.h"
#include "engine/clsBarcodeReader.h"
#include "foundation/StopHook.h"
#include "foundation/UtilXmlAPI.h"
#include "platform/automation/Dispatch.h"
#include "platform/vexilon/barcodes/BarcodeHit.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sv::vx {
class ImageObject;
class BarcodeResult;
}  // namespace sv::vx

namespace sv {

class InputClaims;
class RunState;

class clsProcBarcode : public automation::DispatchObject {
public:
    // run: the session whose settings, imaging objects and reading cursor it uses (it must
    // outlive the processor).
    explicit clsProcBarcode(RunState& run);
    ~clsProcBarcode() override;

    // The script list stops for a page once this many barcodes are kept for it; 0: no limit.
    std::int32_t maxBarcodesToRead = 0;
    std::vector<std::shared_ptr<clsBarcodeReader>> cReaders;
    // The session results document; only the recording of script problems uses it.
    XmlDoc doc;
    // Milliseconds spent in the readers on the current page.
    double bcTimeAccum = 0;
    // Script entries in list order; an entry with an empty fileName is a read without script.
    std::vector<std::shared_ptr<clsScript>> cScripts;
    // Scale of the current copy relative to the page as read, and the offset a script moved
    // its content by; barcode positions are corrected by them.
    double xdScaleX = 1;
    double xdScaleY = 1;
    std::int32_t xdRot = 0;
    std::int32_t xdX = 0;
    std::int32_t xdY = 0;
    // The page copy handed to the current script.
    std::shared_ptr<vx::ImageObject> xImage;
    bool bDoNotCheckNewImageBar = false;  // keep every valid barcode (script test run)
    bool bFirstPageOnly = false;          // read only page 1 of each file ...
    bool bAlsoSecondPage = false;         // ... and page 2 too
    bool bProcessImageWithResults = false;  // read pages that already have barcode results
    // Pages are read by up to this many worker processes (the run's reading-worker program) when
    // there is one or more and the run is no script test; 0 reads them here. With
    // workersFollowPages a pass starts only the workers its pages repay (WorkersForPass with
    // pagesPerWorker: a pass of a few pages is read here), else this many (no more than its
    // pages). A worker that does not answer its page within workerPageTimeLimitMs (-1:
    // WorkerPageTimeLimit of the page's time), not counting the time it waited for a processor
    // (as workerProgress tells), is taken for hanging and ended. The workers are started when a
    // pass first needs them and kept for the passes after it (started afresh when the set-up they
    // were given changes) until EndWorkers.
    int workers = 0;
    bool workersFollowPages = false;
    std::size_t pagesPerWorker = kPagesPerWorker;
    int workerPageTimeLimitMs = -1;
    ProgressClock workerProgress = ProgressOfProcess;
    // Called with each page read instead of raising the status event (a worker tells its parent).
    std::function<void(pugi::xml_node image, double ms)> onPageMeasured;
    // The files the pass holds (null: none); a file whose path no longer leads to the file held is
    // said once, on its element (SayFileLost), instead of a line for each of its pages.
    const InputClaims* claims = nullptr;

    // The processor time a page may take while it is opened and read (PageBudget.h): the user's
    // preference (IPreferences::PageTimeLimit), or the design value.
    std::chrono::nanoseconds PageTime() const;

    // Scales 1, offsets and rotation 0.
    void xAdjInit();
    // Corrects the barcode's rectangle in place: divided by the scales (halves to even), then
    // moved by the offsets.
    void xAdjBc(vx::BarcodeResult& bar) const;
    // The blank-page test of the shared repair object on the image.
    bool DetectBlankPage(const std::shared_ptr<vx::ImageObject>& oImage);
    // One script entry (null: none) on one page copy with every reader; the number kept.
    std::int32_t ProcessImageScripted(const std::shared_ptr<vx::ImageObject>& oImage,
                                      const std::vector<std::string>& cHash, const std::shared_ptr<clsScript>& oScript);
    // Reads the pages of the document's current pass that have no barcode results yet, asking
    // the stop hook before every file and page; returns the document's XML text ("" for null).
    std::string Process(const XmlDoc& document, const StopHook& stop);
    std::string Process(const XmlDoc& document);  // stopped by the main window's run controls
    // Process without the document's text (the reading step of a session, which does not use it).
    void ProcessPages(const XmlDoc& document, const StopHook& stop);
    // Ends the reading workers and the shared image's render process (the session's end; also
    // when the processor goes); pages are then
    // read in process (a sample read between sessions) until workers is set again, as the reading
    // phase does for every pass.
    void EndWorkers();
    // The running reading workers; null when none (for tests).
    const ReadingWorkerPool* Workers() const { return pool_.get(); }
    // Whether the reading came to the end of the file: each page it reads has its results or was
    // found blank, and none was cut short by a stop. A file the listing refused (an exception of
    // the file itself) counts as read: none of its pages is to be read.
    bool FileReadWhole(pugi::xml_node file) const;
    // Removes the test definitions (and their results) of every reader's class.
    std::string Purge(const XmlDoc& document);
    // No limit, no readers, no scripts.
    void Init();

    // Script lists. AddScriptsPath: a script file, or every "*.cbs" of a folder; a missing path
    // is recorded as an exception (when doc is set). AddScripts: macros expanded, one path or a
    // quoted list. AddScriptsList: blank-separated plain names inside sFolder (the scripts folder
    // when empty), "No_Script" for a read without script, ".vbs" names in its "Raw" subfolder;
    // a name that is no plain file name is refused and recorded. Each returns the last result.
    bool AddScriptsPath(const std::string& sPath);
    bool AddScripts(const std::string& sPath);
    bool AddScriptsList(const std::string& sScripts, std::string sFolder = "");
    // The script of that file, loaded from the text given (a reading worker loads what the program
    // loaded, not what the file may hold by then).
    bool AddScriptText(const std::string& file, const std::string& text);
    // Whether every script the lists named since Init is in cScripts: none was missing, refused
    // or failed to load.
    bool AllScriptsLoaded() const { return scriptsNotLoaded_ == 0; }
    // Whether the last Process ended at a script error that ends the session (13 and 500): said on
    // the page it was on, and the fatal error is that page's error line.
    bool ScriptEndedSession() const { return sessionEnded_; }
    // The files the last Process gave up: one of their pages could not be read because the system
    // gives no answer for the file (a network file that stopped answering). That page's exception
    // says so (status kFileUnansweredStatus); no other page of the file is read, and the file is
    // to be left to the next run.
    const std::vector<pugi::xml_node>& GivenUpFiles() const { return givenUp_; }

    // The file's path no longer leads to the file the pass holds (claims): said once, on the file
    // element (a reading exception, so none of its pages is written); true when so.
    bool SayFileLost(pugi::xml_node file);

    // A script's test message: a message box when the program shows windows, else recorded.
    void xTestMessage(const std::string& str);

    const automation::TypeInfo& GetTypeInfo() const override;

    // The stop hook that loaded scripts and page copies are given: it forwards to the hook of
    // the running Process (never stops outside one).
    const StopHook& RunStop() const;

private:
    class ForwardStop;

    bool IsValidBarcode(const vx::BarcodeResult& barcode, const clsBarcodeReader& record) const;
    bool IsNewBarcode(const clsBarcode& candidate) const;
    std::vector<clsBarcode> ReadBarcodes(const std::shared_ptr<clsBarcodeReader>& record, pugi::xml_node image,
                                         double scriptMs);
    // The script of the file, loaded from its text (read from the file when not given); null,
    // the problem recorded, when it cannot be read or loaded.
    std::shared_ptr<clsScript> LoadScript(const std::string& file, const std::string* text = nullptr);
    // The page's entries whose script failed, once every entry ran: a script error where no entry
    // kept a barcode makes the page an exception of the page (true; the page keeps no result, so
    // it counts as not read); else a page that holds no result of any entry gets the failed
    // entries written as reads that found nothing.
    bool RecordFailedEntries(pugi::xml_node image, const std::vector<std::string>& testIds);
    void ProcessFile(pugi::xml_node file, const std::vector<std::string>& testIds, bool testBlank);
    // The start of a file's reading (a file without pages is recorded when the project says so)
    // and its end (the file's barcode count).
    void BeginFile(pugi::xml_node file);
    static void EndFile(pugi::xml_node file);
    void ProcessPage(pugi::xml_node image, const std::vector<std::string>& testIds, bool testBlank);
    // The page lies past the first page (or the first two) that the rename modes read.
    bool BeyondPageLimit(std::int32_t page) const;
    // True when ProcessPage leaves the page as it is without opening it.
    bool LeavesPageUnread(pugi::xml_node image, bool testBlank) const;
    // The files' pages read by worker processes, recorded in page order as ProcessFile does; false,
    // with nothing done, when the pass is to be read here.
    bool ProcessFilesInWorkers(const std::vector<pugi::xml_node>& files, bool testBlank, const StopHook& stop);
    // Takes a worker's answer for the page: its elements and attributes, error lines and events.
    void RecordWorkerAnswer(pugi::xml_node image, const WorkerAnswer& answer);
    // Records a problem of a script of the list (its path or name) on the session element, and
    // that a script loaded (its problem ended); nothing without doc. RecordScriptProblem: true
    // when the problem is to be said now (without doc, always).
    bool RecordScriptProblem(const std::string& script, const std::string& text);
    void RecordScriptLoaded(const std::string& script);
    void NoteScriptWithoutEnhance(clsScript& script, const std::string& text);
    // A script's run on the page set the fatal error (script errors 13 and 500): it is said on the
    // page, naming the script, and the fatal error becomes that line; the reading ends.
    void RecordSessionEndingError(pugi::xml_node image, const clsScript& script);
    // The reading of the current Process ends: stopped, or a script's error ends the session.
    bool ReadingEnds() const;

    RunState& run_;
    std::unique_ptr<ForwardStop> stop_;
    std::unique_ptr<ReadingWorkerPool> pool_;
    std::vector<clsBarcode> kept_;          // barcodes kept for the current page
    // An entry whose script failed on the current page, and the script error it reported ("" for
    // a failure the engine does not report as one: no "Enhance").
    struct FailedEntry {
        std::shared_ptr<clsScript> script;
        std::string error;
    };
    std::vector<FailedEntry> failed_;
    int scriptsNotLoaded_ = 0;             // since Init
    bool sessionEnded_ = false;           // by a script's error, in the current Process
    std::vector<pugi::xml_node> givenUp_;  // in the current Process
    // Whether the page's exception says its file gives no answer: the file is then given up.
    bool GivesUpFile(pugi::xml_node file, pugi::xml_node image);
    std::shared_ptr<clsScript> current_;    // the script that prepared the current copy
    std::shared_ptr<vx::ImageObject> opener_;  // the shared image pages are opened into
    pugi::xml_node currentImage_;  // the page being read, while Process runs
};

// Whether two readings of one value lie at the same place: their rectangles, each shrunk by 5
// pixels on every side but never by more than a quarter of a side, meet (touching counts).
bool SameBarcodePlace(const vx::BarcodeRect& a, const vx::BarcodeRect& b);

// The shared page processor of the program, created on first use.

}  // namespace sv

#include "engine/clsProcBarcode.h"

#include "engine/BarcodeElement.h"
#include "engine/InputClaims.h"
#include "engine/ReadingWorkerPool.h"
#include "engine/clsScript.h"
#include "sessioncore/EngineServices.h"
#include "sessioncore/ExceptionRecords.h"
#include "sessioncore/InputFileProblems.h"
#include "sessioncore/NumberFormat.h"
#include "sessioncore/ResultsElements.h"
#include "sessioncore/RunState.h"
#include "sessioncore/SdkObjects.h"
#include "sessioncore/SessionResults.h"
#include "sessioncore/StatusEvents.h"
#include "foundation/DoEvents.h"
#include "foundation/PageReference.h"
#include "foundation/SvError.h"
#include "foundation/UtilFileSystem.h"
#include "foundation/UtilStrings.h"
#include "foundation/clsXmlSettings.h"
#include "panels/BarcodeValidation.h"
#include "platform/vexilon/PageBudget.h"
#include "platform/vexilon/barcodes/ReadingContext.h"
#include "platform/vexilon/objects/BarcodeResult.h"
#include "platform/vexilon/objects/ImageObject.h"
#include "platform/vexilon/objects/ReaderObject.h"
#include "platform/vexilon/objects/Repair.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace sv {

namespace {

constexpr std::int32_t kOverflow = 6;
constexpr std::int32_t kObjectNotSet = 91;
constexpr int kShrinkPixels = 5;

class Stopwatch {
public:
    double Ms() const {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
    }

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

std::int32_t RoundToInt32(double value) {
    const double r = std::nearbyint(value);  // halves to even
    if (!std::isfinite(r) || r < std::numeric_limits<std::int32_t>::min() ||
        r > std::numeric_limits<std::int32_t>::max())
        RaiseStandardError(kOverflow, "clsProcBarcode");
    return static_cast<std::int32_t>(r);
}

// One side of a rectangle shrunk for the same-place test: 5 pixels at each end, but never more
// than a quarter of its extent, so a small symbol still meets its own second reading.
void Shrink(std::int32_t& low, std::int32_t& high) {
    const std::int64_t extent = static_cast<std::int64_t>(high) - low;
    const std::int32_t by = static_cast<std::int32_t>(std::min<std::int64_t>(kShrinkPixels, std::max<std::int64_t>(0, extent / 4)));
    low += by;
    high -= by;
}

}  // namespace

bool SameBarcodePlace(const vx::BarcodeRect& a, const vx::BarcodeRect& b) {
    vx::BarcodeRect x = a, y = b;
    Shrink(x.left, x.right);
    Shrink(x.top, x.bottom);
    Shrink(y.left, y.right);
    Shrink(y.top, y.bottom);
    return !(x.right < y.left || y.right < x.left || x.bottom < y.top || y.bottom < x.top);
}

// Forwards to the stop hook of the running Process; never stops outside one.
class clsProcBarcode::ForwardStop final : public StopHook {
public:
    bool StopRequested() const override { return target_->StopRequested(); }
    const StopHook* target_ = &NeverStop();
};

clsProcBarcode::clsProcBarcode(RunState& run) : run_(run), stop_(std::make_unique<ForwardStop>()) {}
clsProcBarcode::~clsProcBarcode() = default;

void clsProcBarcode::EndWorkers() {
    pool_.reset();
    workers = 0;
    // The process that rendered the session's PDF pages ends with it too.
    if (const std::shared_ptr<vx::ImageObject>& image = run_.gSdkObjects().image) image->EndRendering();
}

const StopHook& clsProcBarcode::RunStop() const { return *stop_; }

std::chrono::nanoseconds clsProcBarcode::PageTime() const {
    IPreferences* preferences = run_.gEngineServices().preferences;
    return vx::PageBudget::TimeOfPreference(preferences != nullptr ? preferences->PageTimeLimit() : -1);
}

void clsProcBarcode::xAdjInit() {
    xdScaleX = 1;
    xdScaleY = 1;
    xdX = 0;
    xdY = 0;
    xdRot = 0;
}

void clsProcBarcode::xAdjBc(vx::BarcodeResult& bar) const {
    vx::BarcodeRect& r = bar.Rectangle()->rect;
    const auto moved = [](std::int32_t v, double scale, std::int32_t offset) {
        return RoundToInt32(RoundToInt32(v / scale) + static_cast<double>(offset));
    };
    r.left = moved(r.left, xdScaleX, xdX);
    r.right = moved(r.right, xdScaleX, xdX);
    r.top = moved(r.top, xdScaleY, xdY);
    r.bottom = moved(r.bottom, xdScaleY, xdY);
}

bool clsProcBarcode::DetectBlankPage(const std::shared_ptr<vx::ImageObject>& oImage) {
    const std::shared_ptr<vx::Repair>& repair = run_.gSdkObjects().repair;
    if (!repair) RaiseError(kObjectNotSet, "clsProcBarcode", "The blank-page test (Repair) is not available");
    repair->Image = oImage;
    return repair->IsBlankPage(0, 0, 0, 0, 0);
}

void clsProcBarcode::Init() {
    maxBarcodesToRead = 0;
    cReaders.clear();
    cScripts.clear();
    failed_.clear();
    scriptsNotLoaded_ = 0;
}

std::string clsProcBarcode::Process(const XmlDoc& document) { return Process(document, run_.gRunControl()); }

std::string clsProcBarcode::Process(const XmlDoc& document, const StopHook& stop) {
    if (!document) return "";
    ProcessPages(document, stop);
    return XmlText(document);
}

void clsProcBarcode::ProcessPages(const XmlDoc& document, const StopHook& stop) {
    if (!document) return;
    struct Scope {
        RunState& run;
        ForwardStop& forward;
        const StopHook* before;
        std::shared_ptr<vx::ImageObject> image;
        std::shared_ptr<vx::ImageObject>& opener;
        pugi::xml_node& page;
        ~Scope() {
            forward.target_ = before;
            opener.reset();
            page = pugi::xml_node();
            // The reading state points into the document, which may go once the run ends.
            run.Cursor().imageNode = pugi::xml_node();
            run.Cursor().resultsNode = pugi::xml_node();
            if (!image) return;
            image->SetStopHook(NeverStop());  // the processor's hook may not outlive the image
            run.gSdkObjects().image = image;
        }
    } scope{run_, *stop_, stop_->target_, run_.gSdkObjects().image, opener_, currentImage_};
    stop_->target_ = &stop;
    opener_ = run_.gSdkObjects().image;
    sessionEnded_ = false;
    givenUp_.clear();

    const bool testBlank = run_.Project().output.deleteBlankPage;
    if (cReaders.empty()) return;

    const pugi::xml_node session = GetSessionNode(document);
    std::vector<std::string> testIds;
    for (const auto& record : cReaders)
        testIds.push_back(PrepareTestFromObject(run_, automation::Variant(record->reader), session, false, pugi::xml_node()));

    const std::string pass = GetAttribute(session, "pass");
    std::vector<pugi::xml_node> files;
    for (const pugi::xpath_node& f : SelectNodes(document->document_element(), "//file"))
        if (GetAttribute(f.node(), "pass") == pass) files.push_back(f.node());
    // A script that carries something from page to page must see every page: read in process.
    const bool scriptsKeepState = std::any_of(cScripts.begin(), cScripts.end(), [](const auto& s) { return s->keepsPageState; });
    if (workers > 0 && !run_.gReadingWorkerProgram().empty() && !run_.gScriptTestMode() && !scriptsKeepState &&
        ProcessFilesInWorkers(files, testBlank, stop))
        return;
    for (const pugi::xml_node& file : files) {
        if (ReadingEnds()) break;
        ProcessFile(file, testIds, testBlank);
    }
}

bool clsProcBarcode::ReadingEnds() const { return sessionEnded_ || stop_->StopRequested(); }

void clsProcBarcode::BeginFile(pugi::xml_node file) {
    if (file.child("image")) return;
    const std::string path = GetAttribute(file, "path");
    // A file that is there but cannot be opened is no damaged file the user chose to pass over:
    // it is always said.
    if (run_.Project().input.badFile != BadInputFile::Skip || (IsExistingFile(path) && !FileOpenError(path).empty()))
        AddException(run_, file, exsrc::kPageListBuilder, NoPagesReason(path));
}

void clsProcBarcode::EndFile(pugi::xml_node file) {
    SetAttribute(file, "bcCount", std::to_string(SelectNodes(file, "descendant::Barcode").size()));
}

bool clsProcBarcode::BeyondPageLimit(std::int32_t page) const {
    return bFirstPageOnly && (page > 2 || (page == 2 && !bAlsoSecondPage));
}

bool clsProcBarcode::LeavesPageUnread(pugi::xml_node image, bool testBlank) const {
    if (!bProcessImageWithResults && image.find_child_by_attribute("Results", "type", "Barcode")) return true;
    return !testBlank && BeyondPageLimit(GetPageNumber(GetAttribute(image, "path")));
}

bool clsProcBarcode::FileReadWhole(pugi::xml_node file) const {
    if (file.child("Exception")) return true;
    const bool testBlank = run_.Project().output.deleteBlankPage;
    for (const pugi::xml_node image : file.children("image")) {
        if (ReadingStopped(image)) return false;
        if (LeavesPageUnread(image, testBlank) || image.child("Results") || image.attribute("isBlank")) continue;
        return false;
    }
    return true;
}

void clsProcBarcode::ProcessFile(pugi::xml_node file, const std::vector<std::string>& testIds, bool testBlank) {
    if (file.child("Exception")) return;
    BeginFile(file);
    std::vector<pugi::xml_node> images;
    for (pugi::xml_node image : file.children("image")) images.push_back(image);
    for (const pugi::xml_node& image : images) {
        if (ReadingEnds()) break;
        try {
            ProcessPage(image, testIds, testBlank);
        } catch (...) {
            const SvError e = CurrentErrorAsSvError(exsrc::kBarcodeReading);
            // A file gone or replaced fails each page alike: one line for the file.
            if (!stop_->StopRequested() && SayFileLost(file)) break;
            AddExceptionFromErr(run_, image, exsrc::kBarcodeReading, e,
                                stop_->StopRequested()                ? kReadingStoppedStatus
                                : e.number() == err::kFileNotAnswering ? kFileUnansweredStatus
                                                                       : "");
        }
        if (GivesUpFile(file, image)) break;
    }
    EndFile(file);
}

bool clsProcBarcode::GivesUpFile(pugi::xml_node file, pugi::xml_node image) {
    if (!image.find_child_by_attribute("Exception", "status", kFileUnansweredStatus)) return false;
    if (std::find(givenUp_.begin(), givenUp_.end(), file) == givenUp_.end()) givenUp_.push_back(file);
    return true;
}

bool clsProcBarcode::SayFileLost(pugi::xml_node file) {
    if (!claims || !file) return false;
    const std::string what = claims->Lost(GetAttribute(file, "path"));
    if (what.empty()) return false;
    const std::string text = LostFileText(what);
    if (!HoldsException(file, text)) AddException(run_, file, exsrc::kBarcodeReading, text);
    return true;
}

void clsProcBarcode::ProcessPage(pugi::xml_node image, const std::vector<std::string>& testIds, bool testBlank) {
    if (!bProcessImageWithResults && image.find_child_by_attribute("Results", "type", "Barcode")) return;
    const Stopwatch pageWatch;
    run_.Cursor().imageNode = image;
    currentImage_ = image;
    kept_.clear();
    failed_.clear();
    const std::string pagePath = GetAttribute(image, "path");
    const std::int32_t page = GetPageNumber(pagePath);
    if (!testBlank && BeyondPageLimit(page)) return;

    SdkObjects& sdk = run_.gSdkObjects();
    if (opener_) sdk.image = opener_;  // pages open into the shared image, which keeps its file open
    if (!sdk.image) RaiseError(kObjectNotSet, "clsProcBarcode", "The shared image object is not available");
    sdk.image->SetStopHook(RunStop());
    // Without an enhancement script only the readers see the page: a PDF page is rendered in grey,
    // as they read it. A script may work on its colours.
    const bool readOnly = std::none_of(cScripts.begin(), cScripts.end(), [](const auto& s) { return !s->fileName.empty(); });
    sdk.image->Reading().Budget().SetTime(PageTime());
    sdk.image->OpenPage(StripPageQuery(pagePath), page, readOnly);
    // Damage the decoder read past (corrupt JPEG data) goes into the session log.
    SetAttribute(image, "warning", sdk.image->LoadWarning());
    if (testBlank && DetectBlankPage(sdk.image)) {
        SetAttribute(image, "isBlank", "true");
        return;
    }
    if (BeyondPageLimit(page)) return;

    const std::shared_ptr<vx::ImageObject> opened = sdk.image;
    bcTimeAccum = 0;
    if (cScripts.empty() || run_.gScriptTestMode()) ProcessImageScripted(sdk.image, testIds, nullptr);
    // Copies: a script may change the lists through "Proc" while it runs.
    const std::vector<std::shared_ptr<clsScript>> scripts = cScripts;
    // A script may change the page copy it is handed, and the opened page too (the shared image
    // it knows as "Image"): each script gets a fresh copy of the page as it was opened, kept aside
    // while they run. Reading changes no page, so a read without script reads that page itself.
    const bool scripted = std::any_of(scripts.begin(), scripts.end(), [](const auto& s) { return !s->fileName.empty(); });
    const auto prepared = [&](std::shared_ptr<vx::ImageObject> copy) {
        copy->ShareReading(*opened);  // one reading context for the pages of the session
        copy->PdfOptions(0, 2, 300);
        copy->SetStopHook(RunStop());
        return copy;
    };
    const std::shared_ptr<vx::ImageObject> pristine = scripted ? prepared(opened->Duplicate()) : opened;
    for (const std::shared_ptr<clsScript>& entry : scripts) {
        if (maxBarcodesToRead > 0 && static_cast<std::int64_t>(kept_.size()) >= maxBarcodesToRead) break;
        if (ReadingEnds()) break;
        const bool withScript = !entry->fileName.empty();
        std::shared_ptr<vx::ImageObject> copy = withScript ? prepared(pristine->Duplicate()) : pristine;
        sdk.image = copy;
        ProcessImageScripted(copy, testIds, withScript ? entry : nullptr);
    }
    if (!stop_->StopRequested() && RecordFailedEntries(image, testIds)) return;
    // A page whose reading was cut short keeps none of it: it counts as not read.
    if (ReadingStopped(image)) {
        while (pugi::xml_node results = image.find_child_by_attribute("Results", "type", "Barcode"))
            image.remove_child(results);
        return;
    }

    if (run_.gMeasureTimes()) SetAttribute(image, "TimeMS", FormatNumberPattern(bcTimeAccum, "#.##"));
    const pugi::xpath_node_set barcodes = SelectNodes(image, "descendant::Barcode");
    SetAttribute(image, "bcCount", std::to_string(barcodes.size()));
    std::int64_t index = 0;
    for (const pugi::xpath_node& b : barcodes) SetAttribute(b.node(), "index", std::to_string(++index));
    if (onPageMeasured) onPageMeasured(image, pageWatch.Ms());
    else RaiseImageMeasured(run_, image, pageWatch.Ms());
}

std::int32_t clsProcBarcode::ProcessImageScripted(const std::shared_ptr<vx::ImageObject>& oImage,
                                                  const std::vector<std::string>& cHash,
                                                  const std::shared_ptr<clsScript>& oScript) {
    xAdjInit();
    current_.reset();
    const Stopwatch watch;
    double scriptMs = 0;
    if (oScript) {
        xImage = oImage;
        const std::int32_t width = oImage->Width();
        const std::int32_t height = oImage->Height();
        const bool fatalBefore = !run_.gFatalError().empty();
        if (!oScript->ExecScript(kEnhanceProcedure, false)) {
            if (oScript->TimedOut())
                AddException(run_, run_.Cursor().imageNode, exsrc::kBarcodeReading,
                             oScript->shortName() + ": " + oScript->LastErrorText());
            else if (!fatalBefore && !run_.gFatalError().empty())
                RecordSessionEndingError(run_.Cursor().imageNode, *oScript);
            else if (stop_->StopRequested())  // cut short by the stop: the page counts as not read
                AddException(run_, run_.Cursor().imageNode, exsrc::kBarcodeReading, "Barcode reading stopped",
                             kReadingStoppedStatus);
            else
                failed_.push_back({oScript, oScript->LastErrorText()});
            return 0;
        }
        if (width > 0) xdScaleX = static_cast<double>(oImage->Width()) / width;
        if (height > 0) xdScaleY = static_cast<double>(oImage->Height()) / height;
        current_ = oScript;
        scriptMs = watch.Ms();
    }
    std::int32_t total = 0;
    const std::vector<std::shared_ptr<clsBarcodeReader>> readers = cReaders;
    for (std::size_t i = 0; i < readers.size(); ++i) {
        const std::shared_ptr<clsBarcodeReader>& record = readers[i];
        run_.Cursor().testId = i < cHash.size() ? cHash[i] : std::string();
        record->reader->image = oImage;
        const std::vector<clsBarcode> found = ReadBarcodes(record, run_.Cursor().imageNode, scriptMs);
        const pugi::xml_node results = run_.Cursor().resultsNode;
        if (oScript) SetAttribute(results, "script", oScript->shortName());
        std::int32_t j = 0;
        for (const clsBarcode& b : found) {
            const pugi::xml_node node = AddBarcodeNode(run_, *b.bc, ++j);
            SetAttribute(node, "id", record->id);
        }
        SetAttribute(results, "count", std::to_string(j));
        total += j;
    }
    return total;
}

void clsProcBarcode::RecordSessionEndingError(pugi::xml_node image, const clsScript& script) {
    const std::string text = script.shortName() + ": " + script.LastErrorText();
    AddException(run_, image, exsrc::kBarcodeReading, text, "fatal");
    run_.gFatalError() = ExceptionLine(image, text);
    sessionEnded_ = true;
}

bool clsProcBarcode::RecordFailedEntries(pugi::xml_node image, const std::vector<std::string>& testIds) {
    // A script that failed on the page may be the one that would have read its separator: a page
    // no entry kept a barcode on is no page without barcodes then, but one whose reading failed.
    // A script test run only compares the scripts, and an error that ends the session says itself.
    const bool scriptError = std::any_of(failed_.begin(), failed_.end(), [](const FailedEntry& f) { return !f.error.empty(); });
    if (scriptError && kept_.empty() && !run_.gScriptTestMode() && run_.gFatalError().empty()) {
        while (pugi::xml_node results = image.find_child_by_attribute("Results", "type", "Barcode"))
            image.remove_child(results);
        for (const FailedEntry& entry : failed_) {
            const std::string text = entry.script->shortName() + ": " + entry.error;
            if (!entry.error.empty() && !HoldsException(image, text)) AddException(run_, image, exsrc::kBarcodeReading, text);
        }
        return true;
    }
    // No entry's readers ran on the page: each entry that failed is written as a read that found
    // nothing (an empty result for each reader, as such a read leaves), so that the page counts as
    // read with no barcode wherever the pages read are taken up.
    if (image.find_child_by_attribute("Results", "type", "Barcode")) return false;
    for (const FailedEntry& entry : failed_) {
        for (std::size_t i = 0; i < cReaders.size(); ++i) {
            run_.Cursor().testId = i < testIds.size() ? testIds[i] : std::string();
            const pugi::xml_node results = AddResultsNode(run_, image, "Barcode");
            SetAttribute(results, "script", entry.script->shortName());
            SetAttribute(results, "count", "0");
        }
    }
    return false;
}

std::vector<clsBarcode> clsProcBarcode::ReadBarcodes(const std::shared_ptr<clsBarcodeReader>& record,
                                                     pugi::xml_node image, double scriptMs) {
    DoEvents();
    AddResultsNode(run_, image, "Barcode");
    std::vector<clsBarcode> found;
    const Stopwatch watch;
    try {
        for (std::shared_ptr<vx::BarcodeResult> b = record->reader->FirstBarcode(); b; b = record->reader->NextBarcode()) {
            if (!IsValidBarcode(*b, *record)) continue;
            clsBarcode candidate{b, image, record, run_.Cursor().resultsNode, current_};
            xAdjBc(*b);
            if (!IsNewBarcode(candidate)) continue;
            found.push_back(candidate);
            kept_.push_back(std::move(candidate));
        }
    } catch (...) {
        // Said once for the page: a stop, or a page a reader cannot read, fails the readers after
        // this one alike.
        const SvError e = CurrentErrorAsSvError(exsrc::kBarcodeReading);
        if (!HoldsException(image, e.description())) {
            const char* status = stop_->StopRequested() ? kReadingStoppedStatus : !run_.gFatalError().empty() ? "fatal" : "";
            AddExceptionFromErr(run_, image, exsrc::kBarcodeReading, e, status);
        }
        return found;
    }
    const double ms = watch.Ms();
    bcTimeAccum += ms;
    const pugi::xml_node results = run_.Cursor().resultsNode;
    SetAttribute(results, "count", "0");
    if (run_.gMeasureTimes()) SetAttribute(results, "TimeMS", FormatNumberPattern(ms + scriptMs, "#.##"));
    return found;
}

bool clsProcBarcode::IsValidBarcode(const vx::BarcodeResult& barcode, const clsBarcodeReader& record) const {
    return ::sv::IsValidBarcode(barcode.Hit().text, run_.Project().reading.Definition(record.nodeRoot));
}

bool clsProcBarcode::IsNewBarcode(const clsBarcode& candidate) const {
    if (bDoNotCheckNewImageBar) return true;
    const vx::BarcodeHit hit = candidate.bc->Hit();
    for (const clsBarcode& k : kept_) {
        const vx::BarcodeHit other = k.bc->Hit();
        if (other.type == hit.type && other.text == hit.text && SameBarcodePlace(other.rect, hit.rect)) return false;
    }
    return true;
}

std::string clsProcBarcode::Purge(const XmlDoc& document) {
    if (!document) return "";
    // Test definitions are written under the session element: purge there as well as on the root.
    const pugi::xml_node root = document->document_element();
    const pugi::xml_node session = root.child("session");
    for (const auto& record : cReaders) {
        if (!record->reader) continue;
        const std::string type = record->reader->GetTypeInfo().name;
        PurgeTestDefinitions(root, type);
        if (session) PurgeTestDefinitions(session, type);
    }
    return XmlText(document);
}

}  // namespace sv

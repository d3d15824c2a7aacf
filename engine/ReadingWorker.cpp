#include "engine/ReadingWorker.h"

#include "engine/ReadingPhase.h"
#include "engine/ReadingWorkerPool.h"
#include "engine/RunContext.h"
#include "engine/clsProcBarcode.h"
#include "engine/clsScript.h"
#include "foundation/PageReference.h"
#include "foundation/SvError.h"
#include "foundation/UtilRadix64.h"
#include "foundation/UtilStrings.h"
#include "foundation/UtilXmlAPI.h"
#include "foundation/clsXmlSettings.h"
#include "sessioncore/EngineServices.h"
#include "sessioncore/RunState.h"
#include "sessioncore/SdkObjects.h"
#include "platform/vexilon/PageBudget.h"
#include "platform/vexilon/VxError.h"
#include "platform/vexilon/objects/ReaderObject.h"

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace sv {

namespace {

// A worker's address space: a page that needs more ends its worker, not the session.
constexpr rlim_t kWorkerMemoryLimit = rlim_t{4} << 30;
// A worker's page buffers stay in its heap from page to page: below this size a block comes from
// the heap (the largest size the allocator takes; an A4 colour page at 300 dpi fits), and freed
// memory goes back to the system only once this much lies unused at the top. Memory handed back
// after every page costs a fault per 4 KiB the next page touches, and an allocator that hands
// back by its own measure does so in a process that holds little besides a page.
constexpr int kWorkerMmapThreshold = 32 << 20;
constexpr int kWorkerTrimThreshold = 128 << 20;

class FixedPreferences final : public IPreferences {
public:
    int code = 0;
    long long pageTime = -1;
    int BinDataListCode() override { return code; }
    long long PageTimeLimit() override { return pageTime; }
};

std::string NumberText(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

int Int(pugi::xml_node node, const char* name) { return node.attribute(name).as_int(); }
bool Flag(pugi::xml_node node, const char* name) { return node.attribute(name).as_bool(); }

// The worker's own session objects, configured from the parent's set-up.
class Worker {
public:
    Worker() : run_(settings_) {}

    void Configure(const std::string& setup) {
        const XmlDoc doc = OpenXml(setup);
        pugi::xml_node root = doc->document_element();
        settings_.doc = NewXmlDocument("Sortivo");
        settings_.doc->remove_child(settings_.doc->document_element());
        if (pugi::xml_node project = root.child("Project").first_child()) settings_.doc->append_copy(project);
        run_.LoadProject();
        InitSdkObjects(run_.gSdkObjects());
        run_.gMeasureTimes() = Flag(root, "measureTimes");
        preferences_.code = Int(root, "binData");
        preferences_.pageTime = root.attribute("pageTime").as_llong(-1);
        run_.gEngineServices().preferences = &preferences_;
        run_.gRunControl().SetStopEnabled(true);
        run_.gSuppressEvents() = true;  // the parent raises the page's events

        clsProcBarcode& proc = run_.gProcBarcode();
        proc.Init();
        proc.maxBarcodesToRead = Int(root, "maxBarcodes");
        proc.bDoNotCheckNewImageBar = Flag(root, "keepAll");
        proc.bProcessImageWithResults = Flag(root, "withResults");
        proc.bFirstPageOnly = Flag(root, "firstOnly");
        proc.bAlsoSecondPage = Flag(root, "alsoSecond");
        for (pugi::xml_node r : root.children("Reader")) {
            auto record = std::make_shared<clsBarcodeReader>();
            vx::ReaderSettings settings;
            settings.kind = static_cast<vx::BarcodeReaderKind>(Int(r, "kind"));
            settings.type = Int(r, "type");
            settings.autoDetect1D = Flag(r, "autoDetect");
            settings.algorithm = Int(r, "algorithm");
            settings.validateOptChecksum = Int(r, "checksum");
            settings.encodings = Int(r, "encodings");
            settings.directions = Int(r, "directions");
            settings.diagFlags = Int(r, "diag");
            record->reader = MakeReader(settings.kind);
            record->reader->settings = settings;
            record->nodeRoot = GetAttribute(r, "root");
            record->id = GetAttribute(r, "id");
            proc.cReaders.push_back(std::move(record));
        }
        std::shared_ptr<clsScript> noScript;
        for (pugi::xml_node s : root.children("Script")) {
            const std::string file = GetAttribute(s, "file");
            if (!file.empty()) {
                proc.AddScriptText(file, Radix64Decode(GetAttribute(s, "text")));
                continue;
            }
            if (!noScript) noScript = std::make_shared<clsScript>(run_);
            proc.cScripts.push_back(noScript);
        }
        proc.onPageMeasured = [this](pugi::xml_node, double ms) {
            measured_ = true;
            ms_ = ms;
        };
    }

    // One page: its `image` element read in a results document of its own.
    std::string Read(const std::string& request) {
        const XmlDoc doc = OpenXml("<SortivoResults><session pass='1'/></SortivoResults>");
        pugi::xml_node session = doc->document_element().child("session");
        const XmlDoc page = OpenXml(request);
        const pugi::xml_node sent = page->document_element();
        pugi::xml_node file = session.append_child("file");
        SetAttribute(file, "pass", "1");
        SetAttribute(file, "path", StripPageQuery(GetAttribute(sent, "path")));
        const pugi::xml_node image = file.append_copy(sent);
        measured_ = false;
        ms_ = 0;
        run_.gCmdErrors().clear();
        run_.gFatalError().clear();
        run_.gProcBarcode().ProcessPages(doc, run_.gRunControl());

        const XmlDoc reply = NewXmlDocument("Reply");
        pugi::xml_node root = reply->document_element();
        SetAttribute(root, "measured", measured_ ? "1" : "0");
        SetAttribute(root, "ms", NumberText(ms_));
        root.append_child("Errors").text().set(run_.gCmdErrors().c_str());
        if (!run_.gFatalError().empty()) root.append_child("Fatal").text().set(run_.gFatalError().c_str());
        root.append_copy(image);
        return XmlText(reply);
    }

    // The parent's Stop for the page under way (called from the socket's watcher thread; the run
    // control's flags are atomic), and its end before the next page.
    void SetStopped(bool stopped) { run_.gRunControl().SetStopEnabled(!stopped); }

private:
    clsXmlSettings settings_;
    RunContext run_;
    FixedPreferences preferences_;
    bool measured_ = false;
    double ms_ = 0;
};

}  // namespace

int WorkerPageTimeLimit(std::chrono::nanoseconds pageTime) {
    if (pageTime == vx::kNoPageTimeLimit) return 0;
    const double largest = static_cast<double>(vx::kMaxPagePixels) / vx::kPagePixels;
    const double ms = 2 * largest * std::chrono::duration<double, std::milli>(pageTime).count();
    return static_cast<int>(std::min(ms, 2e9));
}

std::string ReadingWorkerSetup(const RunState& run, const clsProcBarcode& proc) {
    const XmlDoc doc = NewXmlDocument("ReadingWorker");
    pugi::xml_node root = doc->document_element();
    SetAttribute(root, "maxBarcodes", std::to_string(proc.maxBarcodesToRead));
    SetAttribute(root, "keepAll", proc.bDoNotCheckNewImageBar ? "1" : "0");
    SetAttribute(root, "withResults", proc.bProcessImageWithResults ? "1" : "0");
    SetAttribute(root, "firstOnly", proc.bFirstPageOnly ? "1" : "0");
    SetAttribute(root, "alsoSecond", proc.bAlsoSecondPage ? "1" : "0");
    SetAttribute(root, "measureTimes", run.gMeasureTimes() ? "1" : "0");
    IPreferences* preferences = run.gEngineServices().preferences;
    SetAttribute(root, "binData", std::to_string(preferences != nullptr ? preferences->BinDataListCode() : 0));
    SetAttribute(root, "pageTime", std::to_string(preferences != nullptr ? preferences->PageTimeLimit() : -1));
    pugi::xml_node project = root.append_child("Project");
    if (run.Settings().doc && run.Settings().doc->document_element()) {
        project.append_copy(run.Settings().doc->document_element());
    }
    for (const auto& record : proc.cReaders) {
        const vx::ReaderSettings& s = record->reader->settings;
        pugi::xml_node r = root.append_child("Reader");
        SetAttribute(r, "kind", std::to_string(static_cast<int>(s.kind)));
        SetAttribute(r, "type", std::to_string(s.type));
        SetAttribute(r, "autoDetect", s.autoDetect1D ? "1" : "0");
        SetAttribute(r, "algorithm", std::to_string(s.algorithm));
        SetAttribute(r, "checksum", std::to_string(s.validateOptChecksum));
        SetAttribute(r, "encodings", std::to_string(s.encodings));
        SetAttribute(r, "directions", std::to_string(s.directions));
        SetAttribute(r, "diag", std::to_string(s.diagFlags));
        SetAttribute(r, "root", record->nodeRoot);
        SetAttribute(r, "id", record->id);
    }
    for (const auto& script : proc.cScripts) {
        pugi::xml_node s = root.append_child("Script");
        SetAttribute(s, "file", script->fileName);
        // Workers load the text the program loaded, byte for byte; a script edited since takes
        // fresh workers.
        if (!script->fileName.empty()) SetAttribute(s, "text", Radix64Encode(script->sourceText));
    }
    return XmlText(doc);
}

int RunReadingWorker() {
#ifndef __SANITIZE_ADDRESS__  // the sanitizer's shadow memory lies far beyond any such limit, and its allocator is its own
    const rlimit memory{kWorkerMemoryLimit, kWorkerMemoryLimit};
    ::setrlimit(RLIMIT_AS, &memory);
    ::mallopt(M_MMAP_THRESHOLD, kWorkerMmapThreshold);
    ::mallopt(M_TRIM_THRESHOLD, kWorkerTrimThreshold);
#endif
    Worker worker;
    return ServeReadingWorker(
        kReadingWorkerFd, [&worker](const std::string& setup) { worker.Configure(setup); },
        [&worker](const std::string& request) { return worker.Read(request); },
        [&worker](bool stopped) { worker.SetStopped(stopped); });
}

}  // namespace sv

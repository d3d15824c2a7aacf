// The page processor's reading in worker processes: the same pages, results and events as the
// reading in process, in the same order.
#include "engine/ReadingWorker.h"
#include "engine/ReadingWorkerPool.h"
#include "engine/clsProcBarcode.h"
#include "foundation/SvError.h"
#include "foundation/UtilStrings.h"
#include "foundation/PageReference.h"
#include "sessioncore/ExceptionRecords.h"
#include "sessioncore/InputFileProblems.h"
#include "sessioncore/RunState.h"
#include "sessioncore/StatusEvents.h"

#include <algorithm>
#include <set>

namespace sv {

void clsProcBarcode::RecordWorkerAnswer(pugi::xml_node image, const WorkerAnswer& answer) {
    if (!answer.ok) {
        if (!answer.stopped && SayFileLost(image.parent())) return;
        AddException(run_, image, exsrc::kBarcodeReading, answer.failure, answer.stopped ? kReadingStoppedStatus : "");
        return;
    }
    // Only a text is parsed (OpenXml takes anything else for a file's path).
    const XmlDoc reply = answer.reply.starts_with('<') ? OpenXml(answer.reply) : nullptr;
    const pugi::xml_node root = reply ? reply->document_element() : pugi::xml_node();
    const pugi::xml_node read = root.child("image");
    if (!read) {
        AddException(run_, image, exsrc::kBarcodeReading, "page reading ended: the reading process answered without the page");
        return;
    }
    std::size_t before = 0;
    for (pugi::xml_node e = image.child("Exception"); e; e = e.next_sibling("Exception")) ++before;
    while (image.first_attribute()) image.remove_attribute(image.first_attribute());
    while (image.first_child()) image.remove_child(image.first_child());
    for (pugi::xml_attribute a : read.attributes()) image.append_attribute(a.name()).set_value(a.value());
    for (pugi::xml_node child : read.children()) image.append_copy(child);

    // A page of a file gone or replaced since the pass took it: the file's one line instead.
    std::size_t after = 0;
    for (pugi::xml_node e = image.child("Exception"); e; e = e.next_sibling("Exception")) ++after;
    if (after > before && SayFileLost(image.parent())) return;
    // The worker's error lines and exception events, as the reading in process has them, but for
    // those said already of a file the session takes again.
    // Line by line: added as one text, its lines would be joined into one.
    std::set<std::string> unsaid;
    const std::string file = StripPageQuery(GetAttribute(image, "path"));
    for (const pugi::xpath_node& e : SelectNodes(image, "descendant::Exception")) {
        if (run_.gLastingProblems().SaidAlready(file, KeptForRecord(e.node().attribute("source").value(), e.node().text().get())))
            unsaid.insert(ExceptionLine(e.node().parent(), e.node().text().get()));
    }
    for (std::string line : SplitByDelimiter(root.child("Errors").text().get(), "\n", false)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && unsaid.count(line) == 0) run_.AddCommandLineError(line);
    }
    // A script's fatal error ends the reading and the session, as it does in process.
    if (const pugi::xml_node fatal = root.child("Fatal")) {
        run_.gFatalError() = fatal.text().get();
        sessionEnded_ = true;
    }
    std::size_t index = 0;
    for (const pugi::xpath_node& e : SelectNodes(image, "descendant::Exception")) {
        if (e.node().parent() == image && index++ < before) continue;
        if (unsaid.count(ExceptionLine(e.node().parent(), e.node().text().get())) == 0)
            RaiseNewException(run_, e.node().text().get());
    }
    if (root.attribute("measured").as_bool()) RaiseImageMeasured(run_, image, root.attribute("ms").as_double());
}

bool clsProcBarcode::ProcessFilesInWorkers(const std::vector<pugi::xml_node>& files, bool testBlank,
                                           const StopHook& stop) {
    std::vector<pugi::xml_node> readFiles;
    for (const pugi::xml_node& file : files)
        if (!file.child("Exception")) readFiles.push_back(file);
    struct Page {
        std::size_t file;
        pugi::xml_node image;
    };
    std::vector<Page> pages;
    std::vector<std::string> requests;
    for (std::size_t f = 0; f < readFiles.size(); ++f) {
        for (pugi::xml_node image : readFiles[f].children("image")) {
            if (LeavesPageUnread(image, testBlank)) continue;
            pages.push_back({f, image});
            requests.push_back(XmlText(image));
        }
    }

    if (requests.empty()) return false;
    // The workers for this pass: a kept pool serves it when its workers have the pass's set-up.
    const std::string setup = ReadingWorkerSetup(run_, *this);
    if (pool_ && (pool_->Setup() != setup || pool_->Program() != run_.gReadingWorkerProgram())) pool_.reset();
    const int running = pool_ ? static_cast<int>(pool_->Pids().size()) : 0;
    const int count = workersFollowPages ? WorkersForPass(requests.size(), workers, running, pagesPerWorker)
                                         : std::min<int>(workers, static_cast<int>(requests.size()));
    if (count == 0) return false;

    std::size_t nextFile = 0;
    bool open = false;
    // Begins and ends the files before the page's file, and begins its own.
    const auto reach = [&](std::size_t file) {
        while (nextFile < file) {
            if (!open) BeginFile(readFiles[nextFile]);
            EndFile(readFiles[nextFile]);
            ++nextFile;
            open = false;
        }
        if (!open && nextFile < readFiles.size()) {
            BeginFile(readFiles[nextFile]);
            open = true;
        }
    };
    const int limit = workerPageTimeLimitMs >= 0 ? workerPageTimeLimitMs : WorkerPageTimeLimit(PageTime());
    if (!pool_) {
        pool_ = std::make_unique<ReadingWorkerPool>(run_.gReadingWorkerProgram(), count, setup, limit, workerProgress);
    } else {
        pool_->AddWorkers(count);
        pool_->SetPageTimeLimit(limit);
    }
    // A script error that ends the session ends the reading: the pages after it are not taken up.
    struct EndingStop final : StopHook {
        EndingStop(const StopHook& stop, const bool& ended) : stop_(stop), ended_(ended) {}
        bool StopRequested() const override { return ended_ || stop_.StopRequested(); }
        const StopHook& stop_;
        const bool& ended_;
    } ending(stop, sessionEnded_);
    pool_->Run(requests, ending, [&](std::size_t index, const WorkerAnswer& answer) {
        if (sessionEnded_) return;
        const pugi::xml_node file = readFiles[pages[index].file];
        // The pages after one whose file gives no answer are not taken: the file is left whole.
        if (std::find(givenUp_.begin(), givenUp_.end(), file) != givenUp_.end()) return;
        reach(pages[index].file);
        try {
            RecordWorkerAnswer(pages[index].image, answer);
        } catch (...) {
            AddExceptionFromErr(run_, pages[index].image, exsrc::kBarcodeReading,
                                CurrentErrorAsSvError(exsrc::kBarcodeReading));
        }
        GivesUpFile(file, pages[index].image);
    });
    if (ending.StopRequested()) {
        if (open) EndFile(readFiles[nextFile]);
        return true;
    }
    reach(readFiles.size());
    return true;
}

}  // namespace sv

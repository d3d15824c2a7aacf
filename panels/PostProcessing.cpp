#include "panels/PostProcessing.h"

#include "panels/InputMove.h"
#include "sessioncore/ExceptionRecords.h"
#include "sessioncore/InputFileProblems.h"
#include "sessioncore/OverwrittenPages.h"
#include "sessioncore/RunState.h"
#include "sessioncore/SessionResults.h"
#include "foundation/SvError.h"
#include "foundation/PageReference.h"
#include "foundation/UtilFileSystem.h"
#include "processing/KeptInputs.h"
#include "processing/MacroText.h"
#include "processing/OutputFolders.h"
#include "processing/ProcessingHelpers.h"
#include "processing/ProcessingMode.h"
#include "processing/clsMacros.h"
#include "sessioncore/SessionJournal.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <filesystem>
#include <iterator>
#include <set>
#include <system_error>
#include <unistd.h>

namespace sv {

namespace {

namespace fs = std::filesystem;

[[noreturn]] void Fail(const std::string& text) {
    RaiseError(err::kGeneral, kPostProcessingSource, text);
}

// A page the documents phase handled and left out of every document on purpose.
bool DroppedBySetting(pugi::xml_node image, const OutputSettings& output) {
    const pugi::xml_node results = SelectSingleNode(image, "Results[@type='Document']").node();
    if (!results) return false;
    if (IsTrueText(results.attribute("isBlank").value())) return true;
    const bool dropsIdPages = output.deleteDocIdPage || output.deleteFolderIdPage;
    return dropsIdPages && SelectSingleNode(image, ".//Barcode").node();
}

// The first page of the file that no written document holds and no setting dropped, or none.
pugi::xml_node FirstPageNotInOutput(pugi::xml_node file, const std::set<std::string>& written,
                                   const OutputSettings& output) {
    for (pugi::xml_node image : file.children("image")) {
        if (written.count(image.attribute("path").value()) == 0 && !DroppedBySetting(image, output)) return image;
    }
    return {};
}

std::string NotInOutputText(pugi::xml_node image) {
    if (!image) return {};
    return "Input file is kept: page " + std::to_string(GetPageNumber(image.attribute("path").value())) +
           " is in no written output or exception document";
}

// The first exception of the listing or the reading recorded on the file element itself.
pugi::xml_node ReadingException(pugi::xml_node file) {
    for (pugi::xml_node exception : file.children("Exception")) {
        if (IsReadingSource(exception.attribute("source").value())) return exception;
    }
    return {};
}

// The number of pages the file holds: its recorded page count, else the pages listed.
std::int64_t PageCount(pugi::xml_node file) {
    const pugi::xml_attribute images = file.attribute("images");
    if (!images) return std::distance(file.children("image").begin(), file.children("image").end());
    std::int64_t count = 0;
    const std::string_view text = images.value();
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    return error == std::errc() && end == text.data() + text.size() ? count : 0;
}

// The move target: the folder, the file's name, and a free name (with the session id, then
// numbered) when that is taken.
std::string FreeTarget(const std::string& folder, const std::string& input, const std::string& sessionId) {
    std::string target = AddBackslash(folder) + PathLastPart(input);
    if (!fs::exists(target)) return target;
    target = AddSessionIdToFileName(target, sessionId);
    return fs::exists(target) ? UniqueFileName(target) : target;
}

void DeleteInput(const std::string& input) {
    if (!fs::exists(input)) Fail("Input file to delete does not exist: " + input);
    std::error_code error;
    if (!fs::remove(input, error) || error) Fail("Input file could not be deleted: " + input + ": " + error.message());
}

void AppendProc(pugi::xml_node file, const char* type, const std::string& path = {}) {
    pugi::xml_node proc = file.append_child("Proc");
    SetAttribute(proc, "type", type);
    SetAttribute(proc, "path", path);
}

bool AlreadyDone(pugi::xml_node file) {
    for (pugi::xml_node proc : file.children("Proc")) {
        const std::string type = proc.attribute("type").value();
        if (type == "Move" || type == "Delete") return true;
    }
    return false;
}

// An exception of the listing or the reading held by the node itself.
bool HoldsReadingException(pugi::xml_node node) {
    for (pugi::xml_node exception : node.children("Exception")) {
        if (IsReadingSource(exception.attribute("source").value())) return true;
    }
    return false;
}

// A page of the file holds an exception of the listing or the reading.
bool PageHoldsReadingException(pugi::xml_node file) {
    for (pugi::xml_node image : file.children("image")) {
        if (HoldsReadingException(image)) return true;
    }
    return false;
}

}  // namespace

bool ReadingProblemSaid(pugi::xml_node file) {
    if (HoldsReadingException(file)) return true;
    for (pugi::xml_node image : file.children("image")) {
        if (!image.child("Results") && HoldsReadingException(image)) return true;
    }
    return false;
}

std::string InputFileUnread(pugi::xml_node file) {
    if (const pugi::xml_node exception = ReadingException(file)) {
        return std::string("Input file is kept: it could not be read: ") + exception.text().get();
    }
    if (!file.child("image") || PageCount(file) <= 0) {
        return "Input file is kept: none of its pages was read: " + NoPagesReason(file.attribute("path").value());
    }
    for (pugi::xml_node image : file.children("image")) {
        if (!image.child("Results") && image.child("Exception")) {
            return "Input file is kept: page " + std::to_string(GetPageNumber(image.attribute("path").value())) +
                   " could not be read";
        }
    }
    return {};
}

std::string PageNotInOutput(pugi::xml_node file, const OutputSettings& output) {
    pugi::xml_node session = file;
    while (session && std::string_view(session.name()) != "session") session = session.parent();
    return NotInOutputText(FirstPageNotInOutput(file, PagesInDocuments(session ? session : file.root()), output));
}

namespace {

// An input written again since the pass read it holds what the pass did not read: it stays for
// the next run.
void KeepIfChangedSinceRead(const JournalInput& input) {
    if (WrittenSinceListed(input.path, input.modif))
        Fail("Input file is kept: it was changed since the pass read it: " + input.path);
}

// An input the pass moves or deletes, and its file element.
struct PlannedInput {
    pugi::xml_node file;
    JournalInput input;
};

void CarryOut(RunState& runState, const PlannedInput& planned, SessionJournal* journal) {
    const JournalInput& input = planned.input;
    KeepIfChangedSinceRead(input);
    if (input.action == JournalInput::Action::Delete) {
        DeleteInput(input.path);
        if (journal) journal->Done(input.path);
        AppendProc(planned.file, "Delete");
        return;
    }
    const std::string target = FreeTarget(input.folder, input.path, runState.gSessionId());
    if (!CreateFolderPath(GetParentFolderName(target), false)) {
        Fail("Folder could not be created: " + GetParentFolderName(target));
    }
    if (!IsExistingFile(input.path)) Fail("File to copy does not exists: " + input.path);
    if (journal) journal->BeforeMove(input.path, target);
    MoveInputFile(input.path, target);
    if (journal) journal->Done(input.path);
    AppendProc(planned.file, "Move", target);
}

bool SameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    return fs::equivalent(a, b, error) && !error;
}

// The target holds the first bytes of the input and fewer of them: a copy cut short.
bool StartOfCopy(const std::string& input, const std::string& target) {
    std::error_code error;
    const auto inputSize = fs::file_size(input, error);
    const auto targetSize = error ? 0 : fs::file_size(target, error);
    if (error || targetSize >= inputSize) return false;
    std::ifstream a(input, std::ios::binary), b(target, std::ios::binary);
    std::string bytesA(1 << 16, '\0'), bytesB(1 << 16, '\0');
    for (std::uintmax_t left = targetSize; left > 0;) {
        const auto n = static_cast<std::streamsize>(std::min<std::uintmax_t>(left, bytesA.size()));
        if (!a.read(bytesA.data(), n) || !b.read(bytesB.data(), n)) return false;
        if (bytesA.compare(0, static_cast<std::size_t>(n), bytesB, 0, static_cast<std::size_t>(n)) != 0) return false;
        left -= static_cast<std::uintmax_t>(n);
    }
    return true;
}

bool SameContent(const std::string& a, const std::string& b) {
    std::error_code error;
    if (fs::file_size(a, error) != fs::file_size(b, error) || error) return false;
    std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
    return std::equal(std::istreambuf_iterator<char>(fa), std::istreambuf_iterator<char>(),
                      std::istreambuf_iterator<char>(fb));
}

}  // namespace

void RecordPostProcessing(pugi::xml_node file, const JournalInput& input, const std::string& target) {
    if (!file || AlreadyDone(file)) return;
    if (input.action == JournalInput::Action::Delete) AppendProc(file, "Delete");
    else AppendProc(file, "Move", target);
}

FinishedInput FinishInputPostProcessing(const JournalInput& input, const std::string& sessionId,
                                        const std::string& startedTarget, SessionJournal& journal,
                                        std::string* movedTo) {
    std::error_code error;
    if (!fs::exists(input.path, error)) {
        journal.Done(input.path);
        return FinishedInput::Nothing;
    }
    KeepIfChangedSinceRead(input);
    if (input.action == JournalInput::Action::Delete) {
        DeleteInput(input.path);
        journal.Done(input.path);
        return FinishedInput::Deleted;
    }
    std::string target = startedTarget;
    if (!target.empty() && fs::exists(target, error)) {
        if (SameFile(input.path, target) || SameContent(input.path, target)) {
            // Moved but for the removal of the input.
            if (!fs::remove(input.path, error) || error)
                Fail("Input file could not be removed from the input folder: " + input.path + ": " + error.message());
            journal.Done(input.path);
            if (movedTo) *movedTo = target;
            return FinishedInput::Moved;
        }
        if (StartOfCopy(input.path, target)) fs::remove(target, error);
        else target.clear();
    }
    if (target.empty()) target = FreeTarget(input.folder, input.path, sessionId);
    if (!CreateFolderPath(GetParentFolderName(target), false)) {
        Fail("Folder could not be created: " + GetParentFolderName(target));
    }
    journal.BeforeMove(input.path, target);
    MoveInputFile(input.path, target);
    journal.Done(input.path);
    if (movedTo) *movedTo = target;
    return FinishedInput::Moved;
}

namespace {

// The inputs of the pass to move or delete; each input kept gets its exception.
std::vector<PlannedInput> PlanPostProcessing(RunState& runState, const XmlDoc& results, clsMacros& table) {
    std::vector<PlannedInput> planned;
    const pugi::xml_node session = GetSessionNode(results);
    if (!session) return planned;
    const ProjectSettings settings = table.Project();
    const PostProcAction action = settings.postProcessing.action;
    if (action != PostProcAction::Move && action != PostProcAction::Delete) return planned;
    const std::int32_t mode = settings.profile.ProcessingMode();
    const bool documentMode = mode >= kModeRename && mode <= kModeAssemble;
    const std::string pass = session.attribute("pass").value();
    const std::set<std::string> written = PagesInDocuments(session);
    MacroWalk walk(table.Context(), results);
    MacroCursor& context = walk.Cursor();

    for (const pugi::xpath_node& found : session.select_nodes(".//file")) {
        const pugi::xml_node file = found.node();
        if (pass != file.attribute("pass").value()) continue;
        context.gNodeFile = file;
        if (AlreadyDone(file)) continue;
        try {
            // Kept for a problem said already: one problem, one line.
            if (ReadingProblemSaid(file) || KeptWithItsPagesTakenBack(file)) continue;
            if (const std::string unread = InputFileUnread(file); !unread.empty()) Fail(unread);
            if (!ResultsCoverImages(file, false)) continue;
            context.gNodeImage = pugi::xml_node();
            context.gNodeBarcode1 = pugi::xml_node();
            PlannedInput next{file, {}};
            next.input.path = file.attribute("path").value();
            next.input.modif = file.attribute("modif").value();
            if (documentMode) {
                if (const pugi::xml_node page = FirstPageNotInOutput(file, written, settings.output)) {
                    // A file with a page the reading recorded a problem of (a script out of its time)
                    // is in no document for that problem, which was said.
                    if (PageHoldsReadingException(file)) continue;
                    Fail(NotInOutputText(page));
                }
            } else if (action == PostProcAction::Delete) {
                Fail("Input file is kept: its pages are in no output document");
            }
            if (action == PostProcAction::Move) {
                next.input.action = JournalInput::Action::Move;
                next.input.folder = table.Expand(settings.postProcessing.folder, false);
                if (next.input.folder.empty()) continue;
            }
            planned.push_back(std::move(next));
        } catch (const std::exception&) {
            AddExceptionFromErr(runState, file, kPostProcessingSource, CurrentErrorAsSvError());
        }
    }
    return planned;
}

}  // namespace

void PostProcessInputFiles(RunState& runState, const XmlDoc& results, clsMacros& table) {
    const std::vector<PlannedInput> planned = PlanPostProcessing(runState, results, table);
    if (planned.empty()) return;

    // No input is touched before the pass is committed with the list of them.
    SessionJournal* journal = runState.Journal();
    if (journal) {
        std::vector<JournalInput> inputs;
        for (const PlannedInput& p : planned) inputs.push_back(p.input);
        journal->Commit(runState.gSessionId(), inputs);
    }
    for (const PlannedInput& p : planned) {
        try {
            CarryOut(runState, p, journal);
        } catch (const std::exception&) {
            AddExceptionFromErr(runState, p.file, kPostProcessingSource, CurrentErrorAsSvError());
        }
    }
}

}  // namespace sv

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
#include "platform/vexilon/codecs/FolderWriteLock.h"
#include "sessioncore/SessionJournal.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <filesystem>
#include <iterator>
#include <set>
#include <string_view>
#include <system_error>
#include <fcntl.h>
#include <sys/stat.h>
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

constexpr const char* kChangedSinceRead = "it was changed since the pass read it";

// An input written again since the pass read it holds what the pass did not read: it stays for
// the next run.
void KeepIfChangedSinceRead(const JournalInput& input) {
    if (WrittenSinceListed(input.path, input.modif))
        Fail("Input file is kept: " + std::string(kChangedSinceRead) + ": " + input.path);
}

// An input the pass moves or deletes, and its file element.
struct PlannedInput {
    pugi::xml_node file;
    JournalInput input;
};

// Why the input cannot be removed from its folder ("" when it can): the folder may not be
// written, or it keeps its files to their owners (the sticky bit).
std::string CannotRemove(const std::string& input) {
    const std::string folder = input.substr(0, input.rfind('/') + 1);
    if (::faccessat(AT_FDCWD, folder.empty() ? "." : folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return std::strerror(errno);
    struct stat dir {}, file {};
    const uid_t me = ::geteuid();
    if (me != 0 && ::stat(folder.c_str(), &dir) == 0 && (dir.st_mode & S_ISVTX) != 0 &&
        ::lstat(input.c_str(), &file) == 0 && file.st_uid != me && dir.st_uid != me)
        return std::strerror(EPERM);
    return {};
}

// The step of the pass's plan that places an input's copy.
std::string PlaceStep(const JournalInput& input) { return InputCopyStep(input.path); }

// Places the copy of a move's input in its folder (see PrepareInputFiles); where it is.
std::string PlaceCopy(const JournalInput& input, const std::string& sessionId, SessionJournal* journal) {
    if (const SessionJournal::DoneStep* done = journal ? journal->DoneStepOf(PlaceStep(input)) : nullptr)
        return done->path;
    const std::string folder = GetParentFolderName(FreeTarget(input.folder, input.path, sessionId));
    if (!CreateFolderPath(folder, false)) Fail("Folder could not be created: " + folder);
    // The free name is chosen and taken in one turn of the folder, as a document's is.
    const vx::FolderWriteLock turn(AddBackslash(folder) + PathLastPart(input.path));
    const std::string target = FreeTarget(input.folder, input.path, sessionId);
    if (!journal) {
        PlaceInputCopy(input.path, target);
        return target;
    }
    // A name taken meanwhile is another program's file: the journal never keeps it as a backup.
    if (fs::exists(target)) Fail("File already exists: " + target);
    const JournalUnit step(journal, PlaceStep(input));
    journal->BeforeWrite(target, true);
    bool told = false;
    try {
        PlaceInputCopy(input.path, target, [&](const std::string& copy) {
            journal->AfterWrite(target, copy);
            told = true;
        });
    } catch (...) {
        if (told) journal->LastStepFailed(target);
        throw;
    }
    return target;
}

// "Input file could not be copied to X: why" as what follows "Input file is kept: ".
std::string KeptReason(const std::string& failure) {
    constexpr std::string_view kSubject = "Input file ";
    if (failure.rfind(kSubject, 0) == 0) return "it " + failure.substr(kSubject.size());
    return "it could not be moved: " + failure;
}

void CarryOut(pugi::xml_node file, const JournalInput& input, SessionJournal* journal) {
    // Written again in the moment since the input was prepared: it stays, as one found then.
    KeepIfChangedSinceRead(input);
    if (input.action == JournalInput::Action::Delete) {
        DeleteInput(input.path);
        if (journal) journal->Done(input.path);
        AppendProc(file, "Delete");
        return;
    }
    RemoveMovedInput(input.path);
    if (journal) journal->Done(input.path);
    AppendProc(file, "Move", input.target);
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

void PreparedInputs::Keep(const std::set<pugi::xml_node>& kept) {
    const auto isKept = [&](const auto& input) { return kept.count(input.first) != 0; };
    inputs.erase(std::remove_if(inputs.begin(), inputs.end(), isKept), inputs.end());
}

PreparedInputs PrepareInputFiles(RunState& runState, const XmlDoc& results, clsMacros& table,
                                 const StopHook& stop) {
    PreparedInputs prepared;
    SessionJournal* journal = runState.Journal();
    for (PlannedInput& planned : PlanPostProcessing(runState, results, table)) {
        JournalInput& input = planned.input;
        // Written again since the pass read it: it holds what the pass did not read.
        if (WrittenSinceListed(input.path, input.modif)) {
            prepared.staying[planned.file] = kChangedSinceRead;
            continue;
        }
        if (const std::string why = CannotRemove(input.path); !why.empty()) {
            prepared.staying[planned.file] = "it cannot be removed from its folder: " + why;
            continue;
        }
        if (input.action == JournalInput::Action::Move) {
            if (journal && stop.StopRequested()) throw PassStopped();
            try {
                input.target = PlaceCopy(input, runState.gSessionId(), journal);
            } catch (const std::exception&) {
                prepared.staying[planned.file] = KeptReason(CurrentErrorAsSvError().description());
                continue;
            }
        }
        prepared.inputs.emplace_back(planned.file, input);
    }
    return prepared;
}

std::map<pugi::xml_node, std::string> InputsChangedSincePrepared(const PreparedInputs& prepared) {
    std::map<pugi::xml_node, std::string> changed;
    for (const auto& [file, input] : prepared.inputs)
        if (WrittenSinceListed(input.path, input.modif)) changed[file] = kChangedSinceRead;
    return changed;
}

void SayStayingInputs(RunState& runState, const PreparedInputs& prepared) {
    for (const auto& [file, why] : prepared.staying)
        AddException(runState, file, kPostProcessingSource, "Input file is kept: " + why);
}

void PostProcessInputFiles(RunState& runState, const PreparedInputs& prepared) {
    if (prepared.inputs.empty()) return;
    // No input is touched before the pass is committed with the list of them.
    SessionJournal* journal = runState.Journal();
    if (journal) {
        std::vector<JournalInput> inputs;
        for (const auto& [file, input] : prepared.inputs) inputs.push_back(input);
        journal->Commit(runState.gSessionId(), inputs, prepared.resultsStored);
    }
    for (const auto& [file, input] : prepared.inputs) {
        try {
            CarryOut(file, input, journal);
        } catch (const std::exception&) {
            AddExceptionFromErr(runState, file, kPostProcessingSource, CurrentErrorAsSvError());
        }
    }
}

}  // namespace sv

/*
 * Notes which input files a pass left in place for a passing problem and hands them to a later
 * pass. NotePass reads the outcome of each file from the session document and adds, updates or
 * drops its entry in kept_. TakeAgain runs before a pass, asks Due about each entry and gives
 * those due back to the image list. An entry outlives its retake, so repeated failures lengthen
 * the wait.
 */
#include "engine/KeptInputRetries.h"

#include "engine/ImageList.h"
#include "foundation/FileTimeStamp.h"
#include "foundation/UtilFileSystem.h"
#include "sessioncore/ExceptionRecords.h"
#include "sessioncore/LastingProblems.h"
#include "sessioncore/OverwrittenPages.h"
#include "sessioncore/RunState.h"
#include "sessioncore/SessionResults.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string_view>
#include <system_error>

namespace sv {

namespace {

bool PostProcessed(pugi::xml_node file) {
    for (const pugi::xml_node proc : file.children("Proc")) {
        const std::string_view type = proc.attribute("type").value();
        if (type == "Move" || type == "Delete") return true;
    }
    return false;
}

// Pages are matched by the path of the file's direct image children; one match is enough to bar
// the whole file from a retake.
bool AnyPageWritten(pugi::xml_node file, const std::set<std::string>& written) {
    return std::any_of(file.children("image").begin(), file.children("image").end(),
                       [&](pugi::xml_node image) { return written.count(image.attribute("path").value()) != 0; });
}

std::uint64_t FileSize(const std::string& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    // An unreadable size counts as 0, so a file kept for room then waits only until the free space
    // is no less than it was.
    return error ? 0 : static_cast<std::uint64_t>(size);
}

}  // namespace

void KeptInputRetries::Clear(LastingProblems& said) {
    while (!kept_.empty()) Forget(kept_.begin()->first, said);
    documentProblems_ = 0;
}

void KeptInputRetries::Forget(const std::string& path, LastingProblems& said) {
    const auto it = kept_.find(path);
    if (it == kept_.end()) return;
    // The path may be a reference to the key of this very entry, as it is when Clear calls, so it
    // must not be used once the entry is erased.
    said.DoneTakingAgain(path);
    kept_.erase(it);
}

std::optional<std::uint64_t> KeptInputRetries::FreeBytes(const std::string& folder) const {
    if (freeSpace_) return freeSpace_(folder);
    struct statvfs fs {};
    if (folder.empty() || ::statvfs(NearestExistingFolder(folder).c_str(), &fs) != 0) return std::nullopt;
    // Widened before multiplying, so the byte count is worked out in 64 bits.
    return static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize;
}

void KeptInputRetries::NotePass(RunState& run, const XmlDoc& doc, std::int64_t pass, const std::string& outputRoot) {
    const pugi::xml_node session = GetSessionNode(doc);
    const PostProcAction action = run.Project().postProcessing.action;
    if (!session || (action != PostProcAction::Move && action != PostProcAction::Delete)) return;
    LastingProblems& said = run.gLastingProblems();
    const std::string passText = std::to_string(pass);
    // A problem of the documents step that is no page's (what was written of a kept file could not
    // all be taken back out) leaves the documents unsure: their pages might be written twice.
    std::size_t documentProblems = 0;
    for (const pugi::xml_node exception : session.children("Exception"))
        if (std::string_view(exception.attribute("source").value()) == exsrc::kCreatingDocuments) ++documentProblems;
    // The session keeps the records of earlier passes, so only a change in the count concerns this
    // pass: going from 2 to 3 makes this pass unsure, and staying at 3 makes the next one sure
    // again.
    const bool documentsSure = documentProblems == documentProblems_;
    documentProblems_ = documentProblems;
    std::optional<std::set<std::string>> written;
    for (const pugi::xpath_node& found : session.select_nodes(".//file")) {
        const pugi::xml_node file = found.node();
        if (passText != file.attribute("pass").value()) continue;
        const std::string path = file.attribute("path").value();
        if (PostProcessed(file)) {
            Forget(path, said);
            continue;
        }
        const KeptFor why = WhyKept(file);
        if (why == KeptFor::Nothing) continue;
        SetAttribute(file, "keptFor", KeptForName(why));
        // Gathered once, at the first kept file, and shared by the rest of the loop.
        if (!written) written = PagesInDocuments(session);
        // A page in a written document would be written twice by a pass that takes the file again.
        if (why == KeptFor::Itself || !documentsSure || AnyPageWritten(file, *written)) {
            Forget(path, said);
            continue;
        }
        const std::string modif = file.attribute("modif").value();
        if (modif.empty()) continue;  // such a file is taken at every pass
        Kept& kept = kept_[path];
        // A new entry has an empty stamp and so always comes through here. A file written again
        // since its last keep does too, and its count of keeps starts over.
        if (kept.modif != modif) {
            said.DoneTakingAgain(path);
            kept = Kept{};
            kept.modif = modif;
        }
        kept.why = why;
        ++kept.keeps;
        kept.keptAt = pass;
        // No room: taken again once the device has it (or, for a device the output root is not on,
        // after the longest wait); anything else after a wait that doubles each time.
        const std::int64_t interval = why == KeptFor::Room ? kMaxRoomInterval
                                      : kept.keeps > 20  ? kMaxInterval
                                                         : std::min<std::int64_t>(std::int64_t{1} << (kept.keeps - 1), kMaxInterval);
        // Kept for output at pass 10 for the first time, a file is due at 11; the third keep in a
        // row waits 4 passes and the seventh 64, where the wait stays. The test for more than 20
        // keeps stops the shift from growing past the width of the type.
        kept.due = pass + interval;
        kept.folder = why == KeptFor::Room ? outputRoot : std::string();
        kept.freeThen = why == KeptFor::Room ? FreeBytes(outputRoot) : std::nullopt;
        kept.size = FileSize(path);
    }
}

// The pass number alone settles it for any reason but room. A file kept for room may come earlier,
// provided the free space was known when it was kept and can be measured now.
bool KeptInputRetries::Due(const Kept& kept, std::int64_t pass) const {
    if (pass >= kept.due) return true;
    if (kept.why != KeptFor::Room || !kept.freeThen) return false;
    const std::optional<std::uint64_t> now = FreeBytes(kept.folder);
    // With 100 MB free at the keep and a file of 5 MB, the device must show at least 105 MB.
    return now && *now >= *kept.freeThen + kept.size;
}

void KeptInputRetries::TakeAgain(std::int64_t pass, ImageListState& state, LastingProblems& said) {
    // Forget erases from kept_, which would invalidate the iterator of the loop below, so the
    // paths are collected first.
    std::vector<std::string> gone;
    for (const auto& [path, kept] : kept_) {
        if (GetFileTimeStamp(path, kFileTimeModified) != kept.modif) {
            gone.push_back(path);
            continue;
        }
        if (!Due(kept, pass)) continue;
        // The entry stays in kept_, so if this pass keeps the file again its count goes on from
        // where it was.
        state.Retake(path, kept.modif);
        said.TakingAgain(path, kept.why);
    }
    for (const std::string& path : gone) Forget(path, said);
}

std::vector<std::string> KeptInputRetries::Noted() const {
    std::vector<std::string> paths;
    for (const auto& entry : kept_) paths.push_back(entry.first);
    return paths;
}

}  // namespace sv

// The input files a monitoring session left in their folders for a problem of the pass that took
// them rather than of the file (KeptFor: no room for a document or for the copy in Processed,
// another write that failed, the process that read or rendered a page ending), none of whose pages
// a written document holds (nor might hold: the pass could take back all it wrote of them): each
// is taken again by a later pass, untouched, as a file that waited
// for a lasting problem is taken once that ends. What the pass kept a file for is recorded on its
// `file` element (attribute `keptFor`: itself, room, output, reader); a file kept for itself waits
// until it is written again.
//
// A problem of a pass may last. A file kept for no room is taken again by the first pass that
// finds the device of the output root freer by the file's size than the pass that kept it left it
// (and, for a device the output root is not on, kMaxRoomInterval passes on); any other by the next
// pass, then 2, 4, ... passes on each time it is kept again, at most kMaxInterval passes apart. What such a pass says of the file for the
// reason it was kept for is not said again (LastingProblems::SaidAlready): a problem of a file is
// said once.
//
// Threads: the session's thread only.
#pragma once

#include "foundation/UtilXmlAPI.h"
#include "sessioncore/InputFileProblems.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sv {

class ImageListState;
class LastingProblems;
class RunState;

class KeptInputRetries {
public:
    // Passes; passes come about once a second.
    static constexpr std::int64_t kMaxInterval = 64;
    static constexpr std::int64_t kMaxRoomInterval = 600;

    // The bytes free for the program on the device that holds the folder; nullopt when unknown.
    using FreeSpace = std::function<std::optional<std::uint64_t>(const std::string& folder)>;

    // Free space measured with statvfs(3) unless a test gives its own.
    void SetFreeSpace(FreeSpace freeSpace) { freeSpace_ = std::move(freeSpace); }

    // Forgets every file (a new session).
    void Clear(LastingProblems& said);

    // After pass `pass`, whose post-processing ran: each input file of the pass left in its
    // folder gets its `keptFor`, and those to take again are noted; a file moved or deleted, or
    // kept for itself, is forgotten. outputRoot: the session's output
    // root, whose device a file kept for no room waits on.
    void NotePass(RunState& run, const XmlDoc& doc, std::int64_t pass, const std::string& outputRoot);

    // Before pass `pass`: the files due to be taken again are no longer taken in the state, so the
    // pass's listing takes them; a file written again or gone since is forgotten (the listing takes
    // a file written again by itself).
    void TakeAgain(std::int64_t pass, ImageListState& state, LastingProblems& said);

    // The files noted, by path (for tests).
    std::vector<std::string> Noted() const;

private:
    struct Kept {
        std::string modif;
        KeptFor why = KeptFor::Nothing;
        int keeps = 0;               // passes in a row that kept it
        std::int64_t keptAt = 0;     // the last of them
        std::int64_t due = 0;        // the pass that takes it again
        std::string folder;          // for no room: the folder whose device it waits on
        std::optional<std::uint64_t> freeThen;
        std::uint64_t size = 0;
    };

    void Forget(const std::string& path, LastingProblems& said);
    std::optional<std::uint64_t> FreeBytes(const std::string& folder) const;
    bool Due(const Kept& kept, std::int64_t pass) const;

    FreeSpace freeSpace_;
    std::map<std::string, Kept> kept_;
    std::size_t documentProblems_ = 0;  // the session's own records of the documents step so far
};

}  // namespace sv

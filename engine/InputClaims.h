// The input files a pass works on, held against other programs that take files from the same
// folders (two monitoring services on one input folder): the pass opens each of its files as it
// takes it and locks it (an exclusive flock(2), never waited for) until the pass ends, or, for a
// file that a later pass is to take again, until that pass. A file
// another program holds, or one gone since the listing saw it, is not this pass's: it leaves the
// pass without a word, and a later listing sees what became of it. A folder, pipe or device that
// took a listed file's place is said once, as the listing says such an entry, and never read. On a
// file system without such locks every file is the pass's, as without them.
//
// While the pass reads and before it writes, a file whose path no longer leads to the file the pass
// holds (gone, replaced by another file, a folder, pipe or device) is said once, by name, and none
// of its pages is read on or written (Lost).
//
// Threads: the session's thread only.
#pragma once

#include <pugixml.hpp>
#include <sys/types.h>

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace sv {

class InputClaims {
public:
    InputClaims() = default;
    InputClaims(const InputClaims&) = delete;
    InputClaims& operator=(const InputClaims&) = delete;
    ~InputClaims() { ReleaseAll(); }

    enum class Claim {
        Held,      // opened and locked for this pass
        Unlocked,  // opened; the file system takes no lock (the pass works on it as before)
        Other,     // another program holds it
        Gone,      // nothing at the path any more
        NotAFile,  // a folder, pipe or device stands at the path
    };
    // Makes room for this many more files held at once: the limit of open descriptors is raised
    // as far as the system lets it, and files beyond what it allows are taken Unlocked.
    void Reserve(std::size_t files);
    // Takes the file for the pass (a path taken already stays as it is).
    Claim Take(const std::string& path);

    // What the path leads to now when it is no longer the file taken ("" while it is, or for a
    // path not taken): "gone", or the other thing standing there ("another file", "a folder",
    // "a pipe, socket or device", ...).
    std::string Lost(const std::string& path) const;

    // Lets every file go (the session's end).
    void ReleaseAll();
    // Lets every file go but those given (the pass's end: a file a later pass takes again stays
    // held, so no other program, nor a child of this one that still has its descriptor, holds it
    // when that pass takes it).
    void ReleaseAllBut(const std::vector<std::string>& kept);

private:
    struct Held {
        int fd = -1;
        dev_t device = 0;
        ino_t inode = 0;
    };
    std::map<std::string, Held> held_;
    std::size_t most_ = 0;  // files held at once
};

// The line of a file Lost: "The file is gone from its folder since the pass took it: none of its
// pages is filed" or "The file was replaced by <what> while the pass read it: none of its pages is
// filed".
std::string LostFileText(const std::string& what);
// The file element holds that line: what its path leads to is not the file the pass read.
bool SaidLost(pugi::xml_node file);

}  // namespace sv

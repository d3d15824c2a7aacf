// A caller's say on each file a folder walk finds, before the file is opened: the walk gives
// the file's path (as its `file` element will carry it), size and times from the folder read,
// and a file the gate refuses is left out of the list without being opened. A monitoring
// session uses it to pass over files it has taken already.
#pragma once

#include <cstdint>
#include <string>

namespace sv {

struct ListedFile {
    std::string path;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;  // last write, nanoseconds since 1970 (UTC)
    std::int64_t changedNs = 0;   // last change of contents or entry (write, rename, rights)
};

class IFileGate {
public:
    virtual ~IFileGate() = default;
    // False leaves the file out of this list.
    virtual bool TakeFile(const ListedFile& file) = 0;
};

}  // namespace sv

// File permission bits that hold for tests run as root as well: the superuser reads every file
// through two capabilities (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH); without them the bits hold
// for it as for any user. An ordinary user holds neither, and nothing here changes anything.
#pragma once

#include <string>

namespace sv::test {

// While it lives, the calling thread honours permission bits: the two capabilities are out of
// its effective set, and back in it when the object goes.
class PermissionBitsHold {
public:
    PermissionBitsHold();
    ~PermissionBitsHold();
    PermissionBitsHold(const PermissionBitsHold&) = delete;
    PermissionBitsHold& operator=(const PermissionBitsHold&) = delete;

private:
    unsigned effective_ = 0;  // the thread's first effective word as it was
    bool changed_ = false;
};

// Makes the calling process, and every program it runs next, honour permission bits for good
// (the capabilities leave its bounding set too). Only system calls: safe between fork and exec.
void DropPermissionOverride();

// A folder given other permission bits while the object lives; it is opened to its owner again
// when the object goes, so that the tree holding it can be removed.
class FolderMode {
public:
    FolderMode(std::string folder, unsigned mode);
    ~FolderMode();
    FolderMode(const FolderMode&) = delete;
    FolderMode& operator=(const FolderMode&) = delete;

private:
    std::string folder_;
};

// Whether the file is refused to a reader that honours permission bits ("Permission denied");
// false where the bits cannot be made to hold.
bool PermissionDeniedToReaders(const std::string& path);

}  // namespace sv::test

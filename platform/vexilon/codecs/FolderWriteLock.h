// Writers of documents take turns per folder, in this program and in others: a writer holds an
// exclusive lock on the folder of its document (flock on the folder itself, which the kernel lets
// go of when the process ends, however it ends) from reading what the document holds until its
// write is done with. Two programs appending to one document then never write over
// each other's pages. A folder that takes no lock at all (a file system without flock) is written
// unlocked.
//
// Threads: one lock is used by one thread. Locks of one process conflict with each other like
// those of two programs: a thread must not hold two writers into one folder at once.
#pragma once

#include <chrono>
#include <string>

namespace sv::vx {

class FolderWriteLock {
public:
    // How long a writer waits for the writer of another program before it gives up.
    static constexpr std::chrono::seconds kDefaultWait{300};

    // Takes the lock of the folder of `file`, waiting up to `wait` while another writer holds
    // it; raises when it is still held then (the document is not to be written).
    explicit FolderWriteLock(const std::string& file, std::chrono::milliseconds wait = kDefaultWait);
    ~FolderWriteLock();
    FolderWriteLock(const FolderWriteLock&) = delete;
    FolderWriteLock& operator=(const FolderWriteLock&) = delete;
    // A lock handed on (to the writer that writes what its holder chose under it).
    FolderWriteLock(FolderWriteLock&& other) noexcept;
    FolderWriteLock& operator=(FolderWriteLock&& other) noexcept;

    // Lets go of the lock before the object goes.
    void Release();

private:
    int fd_ = -1;
};

}  // namespace sv::vx

// A folder's regular files served read-only through a FUSE file system that this process runs, as
// a network share is: its requests can be held, as a share holds them that stopped answering.
// Names and sizes stay cached an hour, and data once read stays in the page cache, so that only
// what a share would have to answer (opening a file, reading what was not read) waits.
//
// Mounting needs the right to (root, /dev/fuse): where that is not given, Mounted() is false and a
// test that needs a share is skipped.
#pragma once

#include <memory>
#include <string>

namespace sv::test {

class StallingMount {
public:
    // Serves the regular files found in `source` now at `mountpoint` (an empty folder).
    StallingMount(const std::string& source, const std::string& mountpoint);
    // Answers what it holds and unmounts.
    ~StallingMount();
    StallingMount(const StallingMount&) = delete;
    StallingMount& operator=(const StallingMount&) = delete;

    bool Mounted() const;
    // From now on the requests of processes of that name (every process when empty) are taken and
    // held: a process waiting on one cannot end until it is answered, not even when killed.
    void Stall(const std::string& processName = "");
    // From now on no request is taken (as of a share whose server hangs): a process waiting on one
    // can be killed.
    void Freeze();
    // Answers what was held, and every request from now on.
    void Release();
    // How many requests are held now.
    int Held() const;

private:
    struct Server;
    std::unique_ptr<Server> server_;
};

}  // namespace sv::test

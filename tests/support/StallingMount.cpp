/*
 * Speaks the kernel's FUSE protocol directly over /dev/fuse, without a FUSE library. The
 * constructor lists the source folder, mounts, and starts one thread that runs Serve: it reads a
 * request, then either keeps a copy in `held` or lets Handle answer it. The public methods only
 * set flags under the mutex and, where the thread must notice at once, write to an eventfd that it
 * polls beside the FUSE descriptor. Held requests are answered by that same thread, so replies are
 * never written by two threads at once.
 */
#include "tests/support/StallingMount.h"

#include <linux/fuse.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>
#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

namespace sv::test {

namespace {

// How long the kernel keeps names and sizes: for the life of any test.
constexpr std::uint64_t kCachedSeconds = 3600;

// The stat is taken once, when the mount is made, and is what the kernel is told from then on; the
// contents are read through `path` when asked for.
struct File {
    std::string name, path;
    struct stat st {};
};

// The kernel cuts these names to 15 characters, so a longer name given to Stall matches nothing.
// The result is empty when the process is gone, and its request is then not held by name.
std::string ProcessName(std::uint32_t pid) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

}  // namespace

// The mutex guards the flags from `stalled` to `ending`, `heldName` and `held`. The file list and
// both descriptors are set before the thread starts and stay unchanged while it runs, so it reads
// them without a lock.
struct StallingMount::Server {
    std::string mountpoint;
    std::vector<File> files;
    int fuse = -1;
    int wake = -1;
    bool mounted = false;
    std::mutex mutex;
    bool stalled = false;
    bool frozen = false;  // no request is taken
    bool ending = false;
    std::string heldName;  // whose requests are held; empty: everyone's
    std::vector<std::vector<char>> held;
    std::thread thread;

    // A reply is one write of header and data together, matched to its request by `unique`. Errors
    // go out negated and without data: ENOENT gives a bare header with error -2.
    void Reply(std::uint64_t unique, int error, const void* data, std::size_t size) const {
        fuse_out_header h{};
        h.len = static_cast<std::uint32_t>(sizeof h + (error != 0 ? 0 : size));
        h.error = -error;
        h.unique = unique;
        std::vector<char> out(h.len);
        std::memcpy(out.data(), &h, sizeof h);
        if (error == 0 && size > 0) std::memcpy(out.data() + sizeof h, data, size);
        [[maybe_unused]] const ssize_t n = ::write(fuse, out.data(), out.size());  // a request since ended: ENOENT
    }

    // The node must be the root or a listed file: files[k] is node k + 2, since the root has
    // number 1.
    void Attributes(std::uint64_t node, fuse_attr& a) const {
        a = {};
        a.ino = node;
        if (node == FUSE_ROOT_ID) {
            a.mode = S_IFDIR | 0755;
            a.nlink = 2;
            return;
        }
        const struct stat& st = files[node - 2].st;
        a.mode = S_IFREG | 0444;
        a.nlink = 1;
        a.size = static_cast<std::uint64_t>(st.st_size);
        // Counted in units of 512 bytes, rounded up: 1000 bytes give 1511 / 512 = 2 blocks.
        a.blocks = (a.size + 511) / 512;
        a.mtime = a.ctime = a.atime = static_cast<std::uint64_t>(st.st_mtim.tv_sec);
        a.mtimensec = static_cast<std::uint32_t>(st.st_mtim.tv_nsec);
        a.blksize = 4096;
    }

    // Runs without the mutex, as it uses only the fixed file list and the descriptor. A case that
    // breaks out of the switch is answered with EIO at the end, so that the caller does not wait
    // forever.
    void Handle(const char* request) const {
        const auto* in = reinterpret_cast<const fuse_in_header*>(request);
        const char* arg = request + sizeof *in;
        const bool known = in->nodeid == FUSE_ROOT_ID || (in->nodeid >= 2 && in->nodeid - 2 < files.size());
        switch (in->opcode) {
            case FUSE_INIT: {
                const auto* i = reinterpret_cast<const fuse_init_in*>(arg);
                fuse_init_out o{};
                o.major = FUSE_KERNEL_VERSION;
                // Both sides go on with the older of the two minor versions.
                o.minor = std::min<std::uint32_t>(i->minor, FUSE_KERNEL_MINOR_VERSION);
                o.max_readahead = i->max_readahead;
                o.max_write = 1 << 20;
                o.max_background = 16;
                o.congestion_threshold = 12;
                o.time_gran = 1;
                Reply(in->unique, 0, &o, sizeof o);
                return;
            }
            case FUSE_LOOKUP:
                // Only the root has entries, so a lookup below a file skips the loop and ends in
                // ENOENT.
                for (std::size_t k = 0; in->nodeid == FUSE_ROOT_ID && k < files.size(); ++k) {
                    if (files[k].name != arg) continue;
                    fuse_entry_out e{};
                    e.nodeid = k + 2;
                    e.entry_valid = e.attr_valid = kCachedSeconds;
                    Attributes(k + 2, e.attr);
                    Reply(in->unique, 0, &e, sizeof e);
                    return;
                }
                Reply(in->unique, ENOENT, nullptr, 0);
                return;
            case FUSE_GETATTR: {
                if (!known) break;
                fuse_attr_out a{};
                a.attr_valid = kCachedSeconds;
                Attributes(in->nodeid, a.attr);
                Reply(in->unique, 0, &a, sizeof a);
                return;
            }
            case FUSE_OPEN:
            case FUSE_OPENDIR: {
                if (!known) break;
                fuse_open_out o{};
                o.fh = in->nodeid;
                // Without this flag the kernel drops a file's cached pages at each open, and data
                // already read would have to be asked for again.
                if (in->opcode == FUSE_OPEN) o.open_flags = FOPEN_KEEP_CACHE;
                Reply(in->unique, 0, &o, sizeof o);
                return;
            }
            case FUSE_READ: {
                if (!known || in->nodeid == FUSE_ROOT_ID) break;
                const auto* r = reinterpret_cast<const fuse_read_in*>(arg);
                std::vector<char> data(r->size);
                // Opened anew for each request, so a source file removed since the mount gives
                // EIO. At the end of the file pread returns less than asked, and the reply is that
                // much shorter.
                const int fd = ::open(files[in->nodeid - 2].path.c_str(), O_RDONLY | O_CLOEXEC);
                const ssize_t n = fd >= 0 ? ::pread(fd, data.data(), r->size, static_cast<off_t>(r->offset)) : -1;
                if (fd >= 0) ::close(fd);
                if (n < 0) break;
                Reply(in->unique, 0, data.data(), static_cast<std::size_t>(n));
                return;
            }
            case FUSE_READDIR: {
                const auto* r = reinterpret_cast<const fuse_read_in*>(arg);
                std::vector<std::pair<std::uint64_t, std::string>> entries{{FUSE_ROOT_ID, "."}, {FUSE_ROOT_ID, ".."}};
                for (std::size_t k = 0; k < files.size(); ++k) entries.emplace_back(k + 2, files[k].name);
                std::vector<char> out;
                // The offset is the index of the next entry, which each entry carries in `off`.
                // With two files there are four entries; if three fit, the last has off 3 and the
                // next request starts there. An empty reply ends the listing.
                for (std::size_t k = r->offset; k < entries.size(); ++k) {
                    // Entries are padded to 8 bytes: a name of 5 characters takes 24 + 5 = 29, so
                    // 32.
                    const std::size_t length = FUSE_DIRENT_ALIGN(FUSE_NAME_OFFSET + entries[k].second.size());
                    if (out.size() + length > r->size) break;
                    std::vector<char> entry(length, 0);
                    auto* d = reinterpret_cast<fuse_dirent*>(entry.data());
                    d->ino = entries[k].first;
                    d->off = k + 1;
                    d->namelen = static_cast<std::uint32_t>(entries[k].second.size());
                    d->type = entries[k].first == FUSE_ROOT_ID ? DT_DIR : DT_REG;
                    std::memcpy(d->name, entries[k].second.data(), entries[k].second.size());
                    out.insert(out.end(), entry.begin(), entry.end());
                }
                Reply(in->unique, 0, out.data(), out.size());
                return;
            }
            case FUSE_STATFS: {
                fuse_statfs_out s{};
                s.st.bsize = s.st.frsize = 4096;
                s.st.namelen = 255;
                Reply(in->unique, 0, &s, sizeof s);
                return;
            }
            case FUSE_ACCESS:
            case FUSE_RELEASE:
            case FUSE_RELEASEDIR:
            case FUSE_FLUSH:
            case FUSE_DESTROY:
                Reply(in->unique, 0, nullptr, 0);
                return;
            case FUSE_FORGET:
            case FUSE_BATCH_FORGET:
            case FUSE_INTERRUPT:
                return;  // answered by no reply
            default:
                Reply(in->unique, ENOSYS, nullptr, 0);
                return;
        }
        Reply(in->unique, EIO, nullptr, 0);
    }

    bool Holds(const fuse_in_header& in) {
        const std::lock_guard lock(mutex);
        // Nobody waits for a reply to the first three, and an interrupt is dropped in Handle, so a
        // signal does not free a process whose request is held.
        if (!stalled || in.opcode == FUSE_FORGET || in.opcode == FUSE_BATCH_FORGET || in.opcode == FUSE_INTERRUPT ||
            in.opcode == FUSE_DESTROY)
            return false;
        return heldName.empty() || ProcessName(in.pid) == heldName;
    }

    void AnswerHeld() {
        // Taken out under the lock but answered outside it, so that file reads and replies do not
        // block Stall or Held.
        std::vector<std::vector<char>> answering;
        {
            const std::lock_guard lock(mutex);
            answering.swap(held);
        }
        for (const std::vector<char>& request : answering) Handle(request.data());
    }

    void Serve() {
        // The kernel refuses reads into a buffer too small for the largest write agreed on, so
        // this must grow with max_write in the FUSE_INIT reply.
        std::vector<char> buffer(FUSE_MIN_READ_BUFFER + (1 << 20));
        for (;;) {
            bool takes = true;
            {
                const std::lock_guard lock(mutex);
                takes = !frozen;
            }
            // The wake descriptor comes first so that a frozen server can poll it alone. The FUSE
            // entry then keeps revents 0, and after the swap below the loop goes on without
            // reading a request.
            pollfd fds[2] = {{wake, POLLIN, 0}, {fuse, POLLIN, 0}};
            if (::poll(fds, takes ? 2 : 1, -1) < 0 && errno != EINTR) return;
            std::swap(fds[0], fds[1]);
            if (fds[1].revents != 0) {
                std::uint64_t count = 0;
                // Resets the counter. Several wakes may merge into one, which loses nothing
                // because the flags, not the count, say what to do.
                [[maybe_unused]] const ssize_t n = ::read(wake, &count, sizeof count);
                bool release = false, end = false;
                {
                    const std::lock_guard lock(mutex);
                    release = !stalled;
                    end = ending;
                }
                if (release) AnswerHeld();
                // Comes after the release, so that held requests are answered before the thread
                // ends.
                if (end) return;
            }
            if ((fds[0].revents & POLLIN) == 0) {
                if ((fds[0].revents & (POLLERR | POLLHUP)) != 0) return;
                continue;
            }
            const ssize_t n = ::read(fuse, buffer.data(), buffer.size());
            if (n < 0) {
                // ENOENT means that the request was withdrawn before it could be read. Other
                // errors, such as ENODEV after the unmount, end the thread.
                if (errno == EINTR || errno == EAGAIN || errno == ENOENT) continue;
                return;
            }
            const auto* in = reinterpret_cast<const fuse_in_header*>(buffer.data());
            // A Release that comes between this check and the push is not missed: its wake stays
            // readable, and the next round answers the request.
            if (Holds(*in)) {
                const std::lock_guard lock(mutex);
                held.emplace_back(buffer.begin(), buffer.begin() + n);
                continue;
            }
            Handle(buffer.data());
        }
    }

    void Wake() const {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(wake, &one, sizeof one);
    }
};

// Each early return leaves `mounted` false and no thread running; the destructor closes whatever
// was opened.
StallingMount::StallingMount(const std::string& source, const std::string& mountpoint) : server_(std::make_unique<Server>()) {
    Server& s = *server_;
    s.mountpoint = mountpoint;
    if (DIR* dir = ::opendir(source.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            File file{entry->d_name, source + "/" + entry->d_name, {}};
            // stat follows links, so a link to a regular file is served as a file; folders and
            // broken links are left out.
            if (::stat(file.path.c_str(), &file.st) == 0 && S_ISREG(file.st.st_mode)) s.files.push_back(file);
        }
        ::closedir(dir);
    }
    s.fuse = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
    s.wake = ::eventfd(0, EFD_CLOEXEC);
    if (s.fuse < 0 || s.wake < 0) return;
    // The root mode is octal, a directory. allow_other lets processes of other users in, which
    // FUSE otherwise refuses.
    const std::string options = "fd=" + std::to_string(s.fuse) + ",rootmode=40000,user_id=" + std::to_string(::getuid()) +
                                ",group_id=" + std::to_string(::getgid()) + ",allow_other";
    // Mounted read-only, the kernel turns writes away itself, so Handle needs no case for them.
    if (::mount("stalling", mountpoint.c_str(), "fuse.stalling", MS_NOSUID | MS_NODEV | MS_RDONLY, options.c_str()) != 0)
        return;
    s.mounted = true;
    // The thread keeps a reference to the Server, which the destructor frees only after joining
    // it.
    s.thread = std::thread([&s] { s.Serve(); });
}

StallingMount::~StallingMount() {
    Server& s = *server_;
    if (s.mounted) {
        // The thread must still be serving while the mount is detached, so `ending` is set only
        // afterwards. The descriptors are closed after the join, as the thread polls them until
        // then.
        Release();
        ::umount2(s.mountpoint.c_str(), MNT_DETACH);
        {
            const std::lock_guard lock(s.mutex);
            s.ending = true;
        }
        s.Wake();
        s.thread.join();
    }
    if (s.fuse >= 0) ::close(s.fuse);
    if (s.wake >= 0) ::close(s.wake);
}

bool StallingMount::Mounted() const { return server_->mounted; }

void StallingMount::Stall(const std::string& processName) {
    // No wake is needed: the flag is looked at for each request as it arrives.
    const std::lock_guard lock(server_->mutex);
    server_->stalled = true;
    server_->heldName = processName;
}

int StallingMount::Held() const {
    const std::lock_guard lock(server_->mutex);
    return static_cast<int>(server_->held.size());
}

void StallingMount::Freeze() {
    {
        const std::lock_guard lock(server_->mutex);
        server_->frozen = true;
    }
    // The thread may already be polling the FUSE descriptor; the wake makes it poll again without
    // it.
    server_->Wake();
}

void StallingMount::Release() {
    {
        const std::lock_guard lock(server_->mutex);
        server_->stalled = false;
        server_->frozen = false;
    }
    // Returns without waiting for the replies: Held() drops to 0 once the thread has taken the
    // requests up.
    server_->Wake();
}

}  // namespace sv::test

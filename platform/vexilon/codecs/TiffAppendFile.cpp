#include "platform/vexilon/codecs/TiffAppendFile.h"

#include "platform/vexilon/VxError.h"
#include "platform/vexilon/codecs/FileBytesAt.h"
#include "platform/vexilon/codecs/TiffReader.h"

#include <tiffio.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_set>
#include <vector>

namespace sv::vx {

namespace {

// Bytes laid over the file's own at an offset, as one cursor reads it.
struct Overlay {
    std::uint64_t offset = 0;
    std::vector<std::uint8_t> bytes;
};

[[noreturn]] void RaiseFileError(const std::string& what, const std::string& path, int errnum) {
    RaiseVxError(what + " " + path + ": " + std::strerror(errnum));
}

// The number of `count` bytes in the file's byte order.
std::uint64_t TiffNumber(const std::uint8_t* bytes, int count, bool bigEndian) {
    std::uint64_t v = 0;
    for (int i = 0; i < count; ++i) v = v << 8 | bytes[bigEndian ? i : count - 1 - i];
    return v;
}

void Lay(const std::vector<Overlay>& overlays, std::uint8_t* out, std::uint64_t pos, std::uint64_t size) {
    for (const Overlay& w : overlays) {
        const std::uint64_t from = std::max(pos, w.offset);
        const std::uint64_t to = std::min(pos + size, w.offset + w.bytes.size());
        if (from < to) std::memcpy(out + (from - pos), w.bytes.data() + (from - w.offset), to - from);
    }
}

}  // namespace

// libtiff writes through a view of the file whose header names no page: it writes the new
// pages' data and directories at the end and the first new directory's offset into the
// header, held back here. Read back through that header, the new pages are a file of their
// own; Commit writes the offset where the old chain ends instead.
struct TiffAppendFile::Io {
    // A position in the file as libtiff sees it: one for the writing handle, one for reading back.
    struct Cursor {
        Io* io = nullptr;
        std::uint64_t pos = 0;
    };

    int fd = -1;
    std::uint64_t oldSize = 0;
    std::uint64_t end = 0;  // the length with the new bytes
    bool bigEndian = false;
    bool bigTiff = false;
    std::uint64_t linkPos = 0;          // where the offset of the page after the old last one goes
    std::vector<Overlay> emptyHeader;   // the writer's view: the header names no page
    std::vector<Overlay> held;          // libtiff's writes inside the old bytes, in order
    int error = 0;                      // errno of the first failed read or write
    Cursor writing{this};
    Cursor reading{this};

    std::uint64_t HeaderLinkPos() const { return bigTiff ? 8 : 4; }
    int OffsetBytes() const { return bigTiff ? 8 : 4; }

    std::uint64_t Number(const std::uint8_t* bytes, int count) const { return TiffNumber(bytes, count, bigEndian); }

    static Cursor& Of(thandle_t h) { return *static_cast<Cursor*>(h); }

    static tmsize_t Read(thandle_t h, void* buf, tmsize_t size) {
        Cursor& c = Of(h);
        Io& io = *c.io;
        if (size <= 0 || c.pos >= io.end) return 0;
        const std::uint64_t want = std::min<std::uint64_t>(static_cast<std::uint64_t>(size), io.end - c.pos);
        auto* out = static_cast<std::uint8_t*>(buf);
        const ssize_t got = ReadAllAt(io.fd, out, want, c.pos);
        if (got < 0) {
            io.error = errno;
            return -1;
        }
        if (&c == &io.writing) Lay(io.emptyHeader, out, c.pos, static_cast<std::uint64_t>(got));
        Lay(io.held, out, c.pos, static_cast<std::uint64_t>(got));
        c.pos += static_cast<std::uint64_t>(got);
        return static_cast<tmsize_t>(got);
    }

    static tmsize_t Write(thandle_t h, void* buf, tmsize_t size) {
        Cursor& c = Of(h);
        Io& io = *c.io;
        if (size < 0 || &c != &io.writing) return -1;
        const auto* bytes = static_cast<const std::uint8_t*>(buf);
        std::uint64_t pos = c.pos;
        std::uint64_t left = static_cast<std::uint64_t>(size);
        if (pos < io.oldSize && left > 0) {
            const std::uint64_t n = std::min(left, io.oldSize - pos);
            io.held.push_back({pos, std::vector<std::uint8_t>(bytes, bytes + n)});
            pos += n;
            bytes += n;
            left -= n;
        }
        if (left > 0 && !WriteAllAt(io.fd, bytes, left, pos, io.error)) return -1;
        c.pos = pos + left;
        io.end = std::max(io.end, c.pos);
        return size;
    }

    static toff_t Seek(thandle_t h, toff_t off, int whence) {
        Cursor& c = Of(h);
        const std::uint64_t base = whence == SEEK_CUR ? c.pos : whence == SEEK_END ? c.io->end : 0;
        c.pos = base + off;
        return c.pos;
    }

    static int Close(thandle_t) { return 0; }
    static toff_t Size(thandle_t h) { return Of(h).io->end; }
    static int Map(thandle_t, void**, toff_t*) { return 0; }
    static void Unmap(thandle_t, void*, toff_t) {}

    TIFF* Open(const std::string& path, Cursor& cursor, const char* mode, TIFFOpenOptions* options) {
        cursor.pos = 0;
        return TIFFClientOpenExt(path.c_str(), mode, &cursor, Read, Write, Seek, Close, Size, Map, Unmap, options);
    }

    // The offset of the first new page as libtiff wrote it into the header (file byte order),
    // or nothing when it wrote something else inside the old bytes.
    const std::vector<std::uint8_t>* NewPagesLink() const {
        const std::vector<std::uint8_t>* link = nullptr;
        for (const Overlay& w : held) {
            if (w.offset != HeaderLinkPos() || w.bytes.size() != static_cast<std::size_t>(OffsetBytes()))
                return nullptr;
            link = &w.bytes;
        }
        return link;
    }
};

TiffAppendFile::TiffAppendFile(const std::string& path) : path_(path) {
    io_ = std::make_unique<Io>();
    io_->fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (io_->fd < 0) RaiseFileError("Cannot open for appending", path, errno);
    try {
        struct stat st {};
        if (::fstat(io_->fd, &st) != 0) RaiseFileError("Cannot read", path, errno);
        io_->oldSize = io_->end = static_cast<std::uint64_t>(st.st_size);
        CountPages();
        io_->emptyHeader = {{io_->HeaderLinkPos(), std::vector<std::uint8_t>(io_->OffsetBytes(), 0)}};
        out_ = std::make_unique<TiffHandle>(TiffHandle::OpenWith(
            path, [&](TIFFOpenOptions* options) { return io_->Open(path_, io_->writing, "a", options); },
            &io_->error));
    } catch (...) {
        ::close(io_->fd);
        throw;
    }
}

namespace {

// The chain of pages of a TIFF file, read as libtiff would, only each page's directory size and
// link: the header's byte order and offset size, and from a page's directory its link.
class PageChain {
public:
    PageChain(int fd, std::uint64_t size, const std::string& path) : fd_(fd), size_(size), path_(path) {
        if (size < 8) RaiseVxError("Not a TIFF file: " + path_);
        std::uint8_t block[16];
        Read(block, 0, static_cast<std::size_t>(std::min<std::uint64_t>(size, 16)));
        if (!((block[0] == 'I' && block[1] == 'I') || (block[0] == 'M' && block[1] == 'M')))
            RaiseVxError("Not a TIFF file: " + path_);
        bigEndian_ = block[0] == 'M';
        const std::uint64_t version = Number(block + 2, 2);
        bigTiff_ = version == 43;
        if (version != 42 && !(bigTiff_ && size >= 16 && Number(block + 4, 2) == 8))
            RaiseVxError("Not a TIFF file: " + path_);
    }

    bool BigEndian() const { return bigEndian_; }
    bool BigTiff() const { return bigTiff_; }
    std::uint64_t HeaderLinkPos() const { return bigTiff_ ? 8 : 4; }
    int OffsetBytes() const { return bigTiff_ ? 8 : 4; }

    std::uint64_t Number(const std::uint8_t* bytes, int count) const { return TiffNumber(bytes, count, bigEndian_); }
    // The offset the link at `pos` names.
    std::uint64_t LinkAt(std::uint64_t pos) const {
        std::uint8_t bytes[8];
        Read(bytes, pos, static_cast<std::size_t>(OffsetBytes()));
        return Number(bytes, OffsetBytes());
    }
    // Where the link of the page whose directory is at `ifd` stands; raises, naming the pages
    // found so far, when the directory does not lie whole within the file.
    std::uint64_t LinkPosOf(std::uint64_t ifd, int pagesBefore) const {
        const std::uint64_t header = bigTiff_ ? 16 : 8;
        const std::uint64_t countBytes = bigTiff_ ? 8 : 2, entryBytes = bigTiff_ ? 20 : 12;
        bool whole = ifd >= header && ifd + countBytes <= size_;
        std::uint64_t entries = 0;
        if (whole) {
            std::uint8_t bytes[8];
            Read(bytes, ifd, static_cast<std::size_t>(countBytes));
            entries = Number(bytes, static_cast<int>(countBytes));
            whole = entries <= (size_ - ifd - countBytes) / entryBytes &&
                    ifd + countBytes + entries * entryBytes + OffsetBytes() <= size_;
        }
        if (!whole) {
            RaiseVxError("Damaged or incomplete TIFF file (the pages after page " + std::to_string(pagesBefore) +
                         " cannot be found): " + path_);
        }
        return ifd + countBytes + entries * entryBytes;
    }

private:
    void Read(std::uint8_t* bytes, std::uint64_t offset, std::size_t count) const {
        if (ReadAllAt(fd_, bytes, count, offset) != static_cast<ssize_t>(count)) RaiseVxError("Cannot read " + path_);
    }

    int fd_;
    std::uint64_t size_;
    const std::string& path_;
    bool bigEndian_ = false;
    bool bigTiff_ = false;
};

}  // namespace

// Follows the chain of pages from the header to the link of the last page.
void TiffAppendFile::CountPages() {
    Io& io = *io_;
    const PageChain chain(io.fd, io.oldSize, path_);
    io.bigEndian = chain.BigEndian();
    io.bigTiff = chain.BigTiff();
    io.linkPos = chain.HeaderLinkPos();
    std::uint64_t next = chain.LinkAt(io.linkPos);
    std::unordered_set<std::uint64_t> seen;
    pages_ = 0;
    while (next != 0) {
        if (!seen.insert(next).second) {
            RaiseVxError("Damaged or incomplete TIFF file (the pages after page " + std::to_string(pages_) +
                         " cannot be found): " + path_);
        }
        io.linkPos = chain.LinkPosOf(next, pages_);
        next = chain.LinkAt(io.linkPos);
        ++pages_;
    }
}

int UnlinkPagesWithin(const std::string& path, const std::vector<ByteRange>& ranges) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) RaiseFileError("Cannot open", path, errno);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) RaiseFileError("Cannot read", path, errno);
    const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
    const PageChain chain(fd, size, path);
    const int width = chain.OffsetBytes();
    const auto within = [&](std::uint64_t ifd) {
        return std::any_of(ranges.begin(), ranges.end(), [&](const ByteRange& r) { return ifd >= r.from && ifd < r.to; });
    };
    // The chain as it runs, each link that names a page of the ranges made to name the first page
    // after the pages of the ranges that follow it.
    struct Relink {
        std::uint64_t pos, target;
    };
    std::vector<Relink> relinks;
    std::unordered_set<std::uint64_t> seen;
    int kept = 0, taken = 0;
    std::uint64_t linkPos = chain.HeaderLinkPos();
    std::uint64_t next = chain.LinkAt(linkPos);
    while (next != 0) {
        if (within(next)) {
            std::uint64_t after = next;
            while (after != 0 && within(after)) {
                if (!seen.insert(after).second) RaiseVxError("Damaged or incomplete TIFF file (its pages loop): " + path);
                after = chain.LinkAt(chain.LinkPosOf(after, kept + taken));
                ++taken;
            }
            relinks.push_back({linkPos, after});
            next = after;
            continue;
        }
        if (!seen.insert(next).second) RaiseVxError("Damaged or incomplete TIFF file (its pages loop): " + path);
        linkPos = chain.LinkPosOf(next, kept + taken);
        next = chain.LinkAt(linkPos);
        ++kept;
    }
    if (taken == 0) return 0;
    int error = 0;
    for (const Relink& relink : relinks) {
        std::uint8_t bytes[8];
        for (int i = 0; i < width; ++i)
            bytes[i] = static_cast<std::uint8_t>(relink.target >> (8 * (chain.BigEndian() ? width - 1 - i : i)));
        if (!WriteAllAt(fd, bytes, static_cast<std::size_t>(width), relink.pos, error))
            RaiseFileError("Cannot write", path, error);
    }
    // Two bytes more at the end, named by nothing: the file no longer has the length another
    // writer's record of it notes, so an undo of that writer's append never cuts it back over
    // the links laid here.
    const std::uint8_t pad[2] = {0, 0};
    if (!WriteAllAt(fd, pad, sizeof pad, size, error)) RaiseFileError("Cannot write", path, error);
    if (::fsync(fd) != 0) RaiseFileError("Cannot write", path, errno);
    return taken;
}

TiffAppendFile::~TiffAppendFile() { Abandon(); }

std::uint64_t TiffAppendFile::OldLength() const { return io_->oldSize; }
std::uint64_t TiffAppendFile::LinkOffset() const { return io_->linkPos; }
std::size_t TiffAppendFile::LinkSize() const { return static_cast<std::size_t>(io_->OffsetBytes()); }

TiffHandle& TiffAppendFile::Out() {
    if (done_) RaiseVxError("The pages appended to " + path_ + " are already finished");
    return *out_;
}

void TiffAppendFile::VerifyAppended(int added) {
    if (io_->NewPagesLink() == nullptr) RaiseVxError("The pages appended to " + path_ + " are not linked");
    // Through the header libtiff wrote, the chain holds the new pages alone.
    TiffHandle in = TiffHandle::OpenWith(
        path_, [&](TIFFOpenOptions* options) { return io_->Open(path_, io_->reading, "r", options); });
    bool ok = true;
    for (int p = 1; ok && p <= added; ++p) {
        RequireDecodableTiffDirectory(in.get(), path_ + " page " + std::to_string(pages_ + p), &in.LastError());
        if (p < added) ok = TIFFReadDirectory(in.get()) != 0;
    }
    if (!ok || !TIFFLastDirectory(in.get())) {
        RaiseVxError("The pages appended to " + path_ + " do not read back as " + std::to_string(added) +
                     " new pages");
    }
}

void TiffAppendFile::Commit(int added, const BeforeLastStep& beforeLastStep) {
    Out();
    try {
        out_->Close();
        if (io_->error != 0) RaiseFileError("Cannot write", path_, io_->error);
        if (added > 0) {
            VerifyAppended(added);
            // The new pages are on the disk before anything points at them.
            if (::fdatasync(io_->fd) != 0) RaiseFileError("Cannot write", path_, errno);
            if (beforeLastStep) beforeLastStep(path_);
            const std::vector<std::uint8_t>& link = *io_->NewPagesLink();
            std::vector<std::uint8_t> original(link.size());
            if (ReadAllAt(io_->fd, original.data(), original.size(), io_->linkPos) !=
                static_cast<ssize_t>(original.size()))
                RaiseFileError("Cannot read", path_, errno != 0 ? errno : EIO);
            int errnum = 0;
            const bool linked = WriteAllAt(io_->fd, link.data(), link.size(), io_->linkPos, errnum);
            if (!linked || ::fsync(io_->fd) != 0) {
                if (errnum == 0) errnum = errno;
                int ignored = 0;
                WriteAllAt(io_->fd, original.data(), original.size(), io_->linkPos, ignored);
                RaiseFileError("Cannot write", path_, errnum);
            }
        } else {
            ::ftruncate(io_->fd, static_cast<off_t>(io_->oldSize));
        }
    } catch (...) {
        Abandon();
        throw;
    }
    done_ = true;
    ::close(io_->fd);
}

void TiffAppendFile::Abandon() {
    if (done_) return;
    done_ = true;
    out_.reset();  // libtiff may still write its directory: it is cut off below
    // Nothing points past the old end while the link is not written.
    if (::ftruncate(io_->fd, static_cast<off_t>(io_->oldSize)) == 0) ::fdatasync(io_->fd);
    ::close(io_->fd);
}

}  // namespace sv::vx

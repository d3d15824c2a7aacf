/*
 * Serves qpdf's reads of a PDF from one 64 KiB block held in memory, so that seeking and asking
 * for the position only touch pos_. A read takes bytes at pos_ through Load, which refills the
 * block with pread when the position lies outside it, and the end-of-line search is built on the
 * same read. The size is taken once, when the file is opened.
 */
#include "platform/vexilon/codecs/PdfFileSource.h"

#include "foundation/RegularFile.h"

#include <qpdf/QPDFExc.hh>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sv::vx {

namespace {
constexpr std::size_t kBlockBytes = 64 * 1024;
}

PdfFileSource::PdfFileSource(const std::string& path) : name_(path), block_(kBlockBytes) {
    std::string reason;
    fd_ = OpenRegularFile(path, reason);
    struct stat st {};
    // fstat's errno is turned into text before close can change it, and the descriptor is closed
    // here because the destructor does not run for an object whose constructor throws.
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) {
        if (fd_ >= 0) reason = std::strerror(errno);
        if (fd_ >= 0) ::close(fd_);
        throw std::runtime_error("cannot open " + path + ": " + reason);
    }
    size_ = st.st_size;
}

PdfFileSource::~PdfFileSource() { ::close(fd_); }

bool PdfFileSource::Load(qpdf_offset_t at) {
    if (at >= blockStart_ && at < blockStart_ + blockLength_) return true;
    if (at < 0 || at >= size_) return false;
    // The block starts at the byte asked for and counts as empty until pread succeeds, so a failed
    // read leaves no stale bytes to be served.
    blockStart_ = at;
    blockLength_ = 0;
    for (;;) {
        const ssize_t got = ::pread(fd_, block_.data(), block_.size(), at);
        if (got >= 0) {
            blockLength_ = got;
            return got > 0;
        }
        if (errno != EINTR) throw QPDFExc(qpdf_e_system, name_, "", at, std::string("read: ") + std::strerror(errno));
    }
}

size_t PdfFileSource::read(char* into, size_t length) {
    last_offset = pos_;
    size_t done = 0;
    while (done < length && Load(pos_)) {
        const qpdf_offset_t from = pos_ - blockStart_;
        const auto n = std::min<std::size_t>(length - done, static_cast<std::size_t>(blockLength_ - from));
        std::memcpy(into + done, block_.data() + from, n);
        done += n;
        pos_ += static_cast<qpdf_offset_t>(n);
    }
    // Nothing read means the end: a position sought past it is brought back to the size, and
    // last_offset with it.
    if (done == 0 && length > 0) {
        pos_ = size_;
        last_offset = pos_;
    }
    return done;
}

// Returns the offset of the first CR or LF and stops after the whole run of them: from 0 in "ab",
// CR, LF, LF, "c" it returns 2 and leaves the position at 5.
qpdf_offset_t PdfFileSource::findAndSkipNextEOL() {
    for (char ch; read(&ch, 1) == 1;) {
        if (ch != '\r' && ch != '\n') continue;
        const qpdf_offset_t eol = pos_ - 1;
        while (read(&ch, 1) == 1) {
            if (ch != '\r' && ch != '\n') {
                unreadCh(ch);
                break;
            }
        }
        return eol;
    }
    return tell();
}

std::string const& PdfFileSource::getName() const { return name_; }

qpdf_offset_t PdfFileSource::tell() { return pos_; }

void PdfFileSource::seek(qpdf_offset_t offset, int whence) {
    const qpdf_offset_t base = whence == SEEK_CUR ? pos_ : whence == SEEK_END ? size_ : 0;
    if (base + offset < 0)
        throw std::runtime_error("seek to " + name_ + ", offset " + std::to_string(offset) + " (" +
                                 std::to_string(whence) + "): " + std::strerror(EINVAL));
    pos_ = base + offset;
}

void PdfFileSource::rewind() { pos_ = 0; }

void PdfFileSource::unreadCh(char) {
    if (pos_ > 0) --pos_;
}

void ReadPdfWithQpdf(QPDF& pdf, const std::string& path) {
    pdf.setSuppressWarnings(true);
    pdf.processInputSource(std::make_shared<PdfFileSource>(path));
}

}  // namespace sv::vx

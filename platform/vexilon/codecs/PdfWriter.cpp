/*
 * Builds a PDF page by page and writes it out in one step at the end. Pages are copied from other
 * PDFs through qpdf, or made from one image each: JPEG or TIFF data taken over as stored where a
 * PDF can hold it, else a raster coded as G4 or Flate. Image bytes left in a TIFF are noted as a
 * range with the file's identity and read during Commit, so that file must stay unchanged until
 * then. Source PDFs likewise stay open as long as the output does. Commit fills in the document
 * information, writes through a checked sink and then puts the file in place.
 */
#include "platform/vexilon/codecs/PdfWriter.h"

#include "foundation/SvError.h"
#include "platform/vexilon/VxError.h"
#include "platform/vexilon/codecs/ImageDocument.h"
#include "platform/vexilon/codecs/JpegToTiff.h"
#include "platform/vexilon/codecs/PdfFileSource.h"
#include "platform/vexilon/codecs/PdfPageBoxes.h"
#include "platform/vexilon/codecs/ReplaceFile.h"
#include "platform/vexilon/codecs/Resolution.h"
#include "platform/vexilon/codecs/TiffReader.h"
#include "platform/vexilon/codecs/TiffWriter.h"

#include <qpdf/Buffer.hh>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/Pl_Flate.hh>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <tiffio.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <map>
#include <string_view>
#include <utility>

#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace sv::vx {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void RaisePdf(const std::string& what, const std::exception& e) {
    RaiseVxError(what + ": " + e.what());
}

std::shared_ptr<QPDF> OpenPdf(const std::string& path) {
    auto pdf = std::make_shared<QPDF>();
    try {
        ReadPdfWithQpdf(*pdf, path);
    } catch (const std::exception& e) {
        RaisePdf("Cannot open PDF file " + path, e);
    }
    return pdf;
}

// Formats a number for a content stream: to_chars ignores the locale, so the decimal sign is a
// point, and fixed form avoids exponents, which PDF does not allow. Trailing zeros go, then the
// point: 612 becomes "612.0000", then "612", while 595.2 becomes "595.2".
std::string Number(double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 4);
    std::string s(buf, r.ptr);
    while (s.find('.') != std::string::npos && (s.back() == '0' || s.back() == '.')) {
        const bool dot = s.back() == '.';
        s.pop_back();
        // Stopping at the point keeps the zeros of the whole part: "100.0000" ends as "100", not
        // "1".
        if (dot) break;
    }
    return s;
}

// The page size in points of an image: 72 dpi where it has no sane resolution, and a missing
// Y resolution taken to equal X's.
std::pair<double, double> PageSizeOf(const PdfPageImage& image) {
    const PageDpi dpi = SanePageDpi(image.xDpi, image.yDpi);
    // Pixels divided by dots per inch give inches, and an inch is 72 points: 2480 pixels at 300
    // dpi make 595.2 points.
    return {image.width * 72.0 / (dpi.x > 0 ? dpi.x : 72.0), image.height * 72.0 / (dpi.y > 0 ? dpi.y : 72.0)};
}

std::shared_ptr<Buffer> Flate(const std::uint8_t* data, std::size_t size) {
    Pl_Buffer buffer("flate");
    Pl_Flate flate("flate", &buffer, Pl_Flate::a_deflate);
    flate.write(data, size);
    // Deflate holds back its last bytes until finish, and Pl_Buffer hands out its content only
    // after it.
    flate.finish();
    return buffer.getBufferSharedPointer();
}

std::shared_ptr<Buffer> BufferOf(const std::vector<std::uint8_t>& bytes) {
    auto b = std::make_shared<Buffer>(bytes.size());
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!bytes.empty()) std::memcpy(b->getBuffer(), bytes.data(), bytes.size());
    return b;
}

// Mirrors the bits of each byte in place by swapping halves, then pairs, then neighbours: 0x01
// becomes 0x10, then 0x40, then 0x80.
void ReverseBits(std::uint8_t* p, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        auto b = p[i];
        b = static_cast<std::uint8_t>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
        b = static_cast<std::uint8_t>((b & 0xCC) >> 2 | (b & 0x33) << 2);
        b = static_cast<std::uint8_t>((b & 0xAA) >> 1 | (b & 0x55) << 1);
        p[i] = b;
    }
}

// Compares the file's present state with what StoredTiffImage noted. The time must be put together
// in the same way there and here, as nanoseconds in one 64-bit number.
bool SameFileAs(const StoredBytes& r, const struct stat& st) {
    return static_cast<std::uint64_t>(st.st_dev) == r.device && static_cast<std::uint64_t>(st.st_ino) == r.inode &&
           static_cast<std::uint64_t>(st.st_size) == r.fileSize &&
           static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec == r.modifiedNs;
}

// Reads stored bytes into the PDF as it is written, page after page: the file read last stays
// open for the next page. A failure is kept (the writer's commit raises it) and thrown.
class StoredBytesReader {
public:
    ~StoredBytesReader() { Close(); }

    void Pipe(const StoredBytes& r, Pipeline* out) {
        try {
            PipeUnguarded(r, out);
        } catch (const std::exception& e) {
            // The first failure is the one kept; later ones, often its consequences, do not
            // replace it.
            if (error_.empty()) error_ = e.what();
            throw;
        }
    }
    const std::string& Error() const { return error_; }

private:
    void PipeUnguarded(const StoredBytes& r, Pipeline* out) {
        // A failed open leaves fd_ at -1, so the next call tries again even if path_ still names
        // the same file.
        if (fd_ < 0 || path_ != r.path) {
            Close();
            fd_ = ::open(r.path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd_ < 0) throw std::runtime_error("Cannot read " + r.path + ": " + std::strerror(errno));
            path_ = r.path;
        }
        struct stat st {};
        // Checked for each range, not just on opening, since a file held open can be rewritten
        // between two pages. The check is on the descriptor, so it covers the very file the bytes
        // come from.
        if (::fstat(fd_, &st) != 0 || !SameFileAs(r, st)) {
            throw std::runtime_error("The file changed before the document was written: " + r.path);
        }
        // At most 1 MiB is held at a time: a strip of 2.5 MiB passes in pieces of up to 1, 1 and
        // 0.5 MiB.
        buffer_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(r.size, 1 << 20)));
        for (std::uint64_t done = 0; done < r.size;) {
            const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(r.size - done, buffer_.size()));
            // pread may return fewer bytes than wanted, so the position is worked out from what
            // has been done so far. A return of 0 means the file ended before the range did and
            // counts as a failure; without that the loop would not end.
            const ssize_t n = ::pread(fd_, buffer_.data(), want, static_cast<off_t>(r.offset + done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) throw std::runtime_error("Cannot read " + r.path + ": " + (n < 0 ? std::strerror(errno) : "cut short"));
            // Each byte is mirrored on its own, so it does not matter where the pieces are cut.
            if (r.reverseBits) ReverseBits(buffer_.data(), static_cast<std::size_t>(n));
            out->write(buffer_.data(), static_cast<std::size_t>(n));
            done += static_cast<std::uint64_t>(n);
        }
    }
    void Close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    int fd_ = -1;
    std::string path_;
    std::vector<std::uint8_t> buffer_;
    std::string error_;
};

// qpdf's output into a ReplacingFile, where every write is checked: a full disk is caught
// instead of being lost in a stdio buffer flushed unchecked at the end. A failure is kept by
// the file (and raised by its commit), never thrown here: qpdf finishes its pipelines from
// destructors.
class ReplacingFileSink : public Pipeline {
public:
    explicit ReplacingFileSink(ReplacingFile& file) : Pipeline("replacing file", nullptr), file_(file) {
        buffer_.reserve(kBufferBytes);
    }
    void write(unsigned char const* data, size_t len) override {
        // What is held goes out before a block that would not fit, which keeps the bytes in order.
        // A block of 256 KiB or more then skips the buffer, which is empty by that point.
        if (buffer_.size() + len > kBufferBytes) Flush();
        if (len >= kBufferBytes) {
            file_.Write(std::string_view(reinterpret_cast<const char*>(data), len));
            return;
        }
        buffer_.append(reinterpret_cast<const char*>(data), len);
    }
    // May be called more than once, as qpdf and Commit both can: with nothing held, Flush writes
    // nothing.
    void finish() override { Flush(); }

private:
    static constexpr std::size_t kBufferBytes = 256 * 1024;
    void Flush() {
        if (!buffer_.empty()) file_.Write(buffer_);
        buffer_.clear();
    }
    ReplacingFile& file_;
    std::string buffer_;
};

// True when the source names a page, counted from 1, of a regular file in the given format; a null
// source is simply false.
bool FileHoldsPage(const PageSource* source, const char* format) {
    return source && source->format == format && source->pageNumber >= 1 && fs::is_regular_file(source->path);
}

}  // namespace

// ---------------------------------------------------------------------------
// Images

PdfPageImage JpegPageImage(const std::vector<std::uint8_t>& jpeg) {
    // Just the header is examined; the bytes are stored as they came. Twelve-bit samples and
    // two-component images are turned away, as the /DeviceGray, /DeviceRGB and /DeviceCMYK spaces
    // written later stand for 1, 3 and 4 components.
    const auto info = ReadJpegInfo(jpeg);
    if (!info || info->precision != 8 || info->components == 2) {
        RaiseVxError("Not a JPEG image a PDF can hold");
    }
    PdfPageImage img;
    img.filter = PdfPageImage::Filter::Dct;
    img.width = info->width;
    img.height = info->height;
    img.components = info->components;
    img.bitsPerComponent = 8;
    // Adobe applications write CMYK JPEG inverted, and mark them with APP14.
    img.invert = info->components == 4 && info->adobeTransform >= 0;
    // A PDF reader takes three-component JPEG data for YCbCr unless told otherwise. The data is
    // RGB when the Adobe marker says transform 0, or when there is no such marker (a negative
    // value) and the component ids spell RGB.
    img.noColorTransform = info->components == 3 && (info->adobeTransform == 0 || (info->rgbIds && info->adobeTransform < 0));
    img.xDpi = info->xDpi;
    img.yDpi = info->yDpi;
    img.data = BufferOf(jpeg);
    return img;
}

// Codes a decoded page without loss: 1-bit pages as G4, 8-bit grey and 24-bit colour as Flate.
// Other depths raise.
PdfPageImage RasterPageImage(const Raster& page) {
    PdfPageImage img;
    img.width = page.width;
    img.height = page.height;
    img.xDpi = page.xDpi;
    img.yDpi = page.yDpi;
    if (page.bitsPerPixel == 1) {
        const auto g4 = EncodeG4(page);
        img.filter = PdfPageImage::Filter::CcittG4;
        img.bitsPerComponent = 1;
        img.components = 1;
        img.data = BufferOf(g4);
        return img;
    }
    // The Flate branch below reads whole rows straight from the data, so a buffer shorter than
    // stride times height must be refused first.
    if (page.Empty() || (page.bitsPerPixel != 8 && page.bitsPerPixel != 24) ||
        page.data.size() < page.stride * static_cast<std::size_t>(page.height)) {
        RaiseVxError("No valid page to write");
    }
    img.filter = PdfPageImage::Filter::Flate;
    img.components = page.bitsPerPixel == 24 ? 3 : 1;
    img.bitsPerComponent = 8;
    const std::size_t rowBytes = Raster::StrideFor(page.width, page.bitsPerPixel);
    if (rowBytes == page.stride) {
        img.data = Flate(page.data.data(), rowBytes * static_cast<std::size_t>(page.height));
    } else {
        std::vector<std::uint8_t> packed(rowBytes * static_cast<std::size_t>(page.height));
        // PDF rows follow one another without extra bytes. With a stride of 304 and 300 bytes
        // used, row 2 starts at 608 in the raster but must start at 600 in the stream.
        for (int y = 0; y < page.height; ++y) std::copy_n(page.Row(y), rowBytes, packed.data() + y * rowBytes);
        img.data = Flate(packed.data(), packed.size());
    }
    return img;
}

namespace {

// The stored data of the current TIFF page as a PDF image, when a PDF can take it
// as it is: a single-strip G4 page, or a single-strip JPEG page with its own tables.
std::optional<PdfPageImage> StoredTiffImage(TiffHandle& in) {
    TIFF* t = in.get();
    std::uint16_t compression = 0, bps = 1, spp = 1, photometric = 0, fillOrder = FILLORDER_MSB2LSB;
    std::uint32_t width = 0, height = 0, g4Options = 0;
    // Tags the file may leave out get their TIFF defaults. Width and height start at 0 so that
    // missing ones are refused below; a missing photometric stays 0, which is MinIsWhite.
    TIFFGetFieldDefaulted(t, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetFieldDefaulted(t, TIFFTAG_FILLORDER, &fillOrder);
    TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(t, TIFFTAG_IMAGELENGTH, &height);
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(t, TIFFTAG_ORIENTATION, &orientation);
    // Strips are coded separately, so several cannot simply be joined into one PDF stream. A
    // turned page is left to the decoder too, because nothing in the PDF image would carry the
    // orientation tag over.
    if (TIFFIsTiled(t) || TIFFNumberOfStrips(t) != 1 || orientation != ORIENTATION_TOPLEFT || width == 0 ||
        height == 0) {
        return std::nullopt;
    }
    // G4 data using the uncompressed-mode extension is left out, since a PDF reader's fax decoder
    // need not know it.
    const bool g4 = compression == COMPRESSION_CCITTFAX4 && bps == 1 && spp == 1 &&
                    (photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK) &&
                    !(TIFFGetField(t, TIFFTAG_GROUP4OPTIONS, &g4Options) && (g4Options & GROUP4OPT_UNCOMPRESSED));
    std::uint32_t tablesSize = 0;
    void* tables = nullptr;
    // When the tables sit in a TIFF tag of their own, the strip alone is not a complete JPEG, so
    // such pages are decoded instead.
    const bool jpeg = compression == COMPRESSION_JPEG && bps == 8 &&
                      ((spp == 1 && photometric == PHOTOMETRIC_MINISBLACK) ||
                       (spp == 3 && photometric == PHOTOMETRIC_YCBCR)) &&
                      !(TIFFGetField(t, TIFFTAG_JPEGTABLES, &tablesSize, &tables) && tablesSize > 2);
    if (!g4 && !jpeg) return std::nullopt;

    const std::uint64_t* counts = nullptr;
    const std::uint64_t* offsets = nullptr;
    const auto fileSize = static_cast<std::uint64_t>(TIFFGetSizeProc(t)(TIFFClientdata(t)));
    // The count is tested against the file size before the subtraction, which therefore cannot
    // wrap. In a file of 1000 bytes a strip of 300 may start at 700 at the latest.
    if (!TIFFGetField(t, TIFFTAG_STRIPBYTECOUNTS, &counts) || !counts || counts[0] == 0 || counts[0] > fileSize ||
        !TIFFGetField(t, TIFFTAG_STRIPOFFSETS, &offsets) || !offsets || offsets[0] > fileSize - counts[0]) {
        return std::nullopt;
    }
    // The strip stays in the file: the PDF reads it when it is written.
    StoredBytes range;
    struct stat st {};
    // The identity is taken from the descriptor the TIFF was read through, and it must be a
    // regular file, because the strip is later read again by path and offset.
    if (TIFFFileno(t) < 0 || ::fstat(TIFFFileno(t), &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<std::uint64_t>(st.st_size) != fileSize) {
        return std::nullopt;
    }
    range.path = in.Name();
    range.offset = offsets[0];
    range.size = counts[0];
    // Fill order matters for G4, a stream of bits; JPEG data is a stream of bytes and is passed on
    // unaltered.
    range.reverseBits = g4 && fillOrder == FILLORDER_LSB2MSB;
    range.device = static_cast<std::uint64_t>(st.st_dev);
    range.inode = static_cast<std::uint64_t>(st.st_ino);
    range.fileSize = fileSize;
    range.modifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    PdfPageImage img;
    ReadTiffDpi(t, img.xDpi, img.yDpi);
    if (g4) {
        img.filter = PdfPageImage::Filter::CcittG4;
        img.width = static_cast<int>(width);
        img.height = static_cast<int>(height);
        img.components = 1;
        img.bitsPerComponent = 1;
        // G4 codes black runs as 1 bits; a MinIsBlack page's 1 bits are white.
        img.invert = photometric == PHOTOMETRIC_MINISBLACK;
        img.stored = std::move(range);
        return img;
    }
    // The JPEG strip is read now just to check its header and learn its colour form; the bytes are
    // dropped again below.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(range.size));
    if (TIFFReadRawStrip(t, 0, bytes.data(), static_cast<tmsize_t>(bytes.size())) != static_cast<tmsize_t>(bytes.size())) {
        return std::nullopt;
    }
    const auto info = ReadJpegInfo(bytes);
    // If the JPEG's own size disagrees with the TIFF tags, the strip is not the page the tags
    // describe, and the caller decodes the page instead.
    if (!info || info->width != static_cast<int>(width) || info->height != static_cast<int>(height)) return std::nullopt;
    PdfPageImage j = JpegPageImage(bytes);
    // The page keeps the range in place of the bytes, so a long document does not hold its JPEGs
    // in memory. The resolution comes from the TIFF tags, not from the JPEG header.
    j.data.reset();
    j.stored = std::move(range);
    j.xDpi = img.xDpi;
    j.yDpi = img.yDpi;
    return j;
}

}  // namespace

// ---------------------------------------------------------------------------
// PdfOutput

namespace {

// A source PDF as an output read it: the file's identity then, and qpdf's view of it.
struct PdfSource {
    ino_t inode = 0;
    off_t size = 0;
    timespec time{};
    std::shared_ptr<QPDF> pdf;
    std::vector<QPDFPageObjectHelper> pages;
};

// Inode, size and time together show a file replaced or rewritten under the same path since it was
// read.
bool SameFile(const PdfSource& s, const struct stat& st) {
    return s.inode == st.st_ino && s.size == st.st_size && s.time.tv_sec == st.st_mtim.tv_sec &&
           s.time.tv_nsec == st.st_mtim.tv_nsec;
}

}  // namespace

struct PdfOutput::Impl {
    std::string dest;
    WriteOptions options;
    QPDF pdf;
    std::unique_ptr<QPDFPageDocumentHelper> pages;
    int pageCount = 0;
    // Source documents must live until the output is written: copied pages refer to them.
    // The latest reading of each source file, by path, and every one read.
    std::map<std::string, PdfSource> sourceByPath;
    // An entry of sourceByPath is overwritten when its file has changed; this list keeps the
    // earlier reading alive for pages already copied from it.
    std::vector<std::shared_ptr<QPDF>> sources;
    // Reads the stored bytes of image pages while the document is written.
    std::shared_ptr<StoredBytesReader> storedReader = std::make_shared<StoredBytesReader>();

    // Returns the file's reading, opening it again if the file changed since. The reference stays
    // good until the same path is read anew.
    PdfSource& Source(const std::string& path) {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) RaiseVxError("File not found: " + path);
        auto it = sourceByPath.find(path);
        if (it != sourceByPath.end() && SameFile(it->second, st)) return it->second;
        PdfSource s{st.st_ino, st.st_size, st.st_mtim, OpenPdf(path), {}};
        try {
            s.pages = QPDFPageDocumentHelper(*s.pdf).getAllPages();
        } catch (const std::exception& e) {
            RaisePdf("Cannot read the pages of " + path, e);
        }
        // The map is touched after the pages have been found, so a file that cannot be read leaves
        // an earlier entry as it was.
        sources.push_back(s.pdf);
        return sourceByPath[path] = std::move(s);
    }
};

PdfOutput::PdfOutput(std::string dest, bool append, WriteOptions options) : impl_(std::make_unique<Impl>()) {
    impl_->dest = std::move(dest);
    impl_->options = std::move(options);
    impl_->pdf.setSuppressWarnings(true);
    try {
        // Appending to a file that does not exist yet starts an empty document.
        if (append && fs::exists(impl_->dest)) {
            ReadPdfWithQpdf(impl_->pdf, impl_->dest);
        } else {
            impl_->pdf.emptyPDF();
        }
        impl_->pages = std::make_unique<QPDFPageDocumentHelper>(impl_->pdf);
        // A damaged page tree fails here, not halfway through.
        impl_->pageCount = static_cast<int>(impl_->pages->getAllPages().size());
    } catch (const std::exception& e) {
        RaisePdf("Cannot open PDF file " + impl_->dest, e);
    }
}

PdfOutput::~PdfOutput() = default;

int PdfOutput::PageCount() const { return impl_->pageCount; }

// Pages are numbered from 1: first 3 and count 2 copy the entries at 2 and 3. If a page fails or
// the stop hook asks, the pages before it remain added.
void PdfOutput::AddPdfPages(const std::string& source, int first, int count, const StopHook& stop) {
    PdfSource& src = impl_->Source(source);
    CheckPageRange(first, count, static_cast<int>(src.pages.size()), source);
    try {
        for (int p = first - 1; p < first - 1 + count; ++p) {
            RaiseIfStopped(stop, "Page copying");
            QPDFPageObjectHelper& page = src.pages[static_cast<std::size_t>(p)];
            if (!page.getObjectHandle().isDictionary()) {
                RaiseVxError("Damaged PDF page " + std::to_string(p + 1) + " (its page object is no dictionary): " +
                             source);
            }
            // Source pages often share one resource dictionary; without this each copied page
            // could pull in fonts and images it never draws.
            page.removeUnreferencedResources();
            // The copy is drawn in the boxes the page is read in, whatever form the source gave them.
            NormalizePdfPageBoxes(page.getObjectHandle());
            impl_->pages->addPage(page, false);
            ++impl_->pageCount;
        }
    } catch (const SvError&) {
        // An SvError goes on with its own type and message; other exceptions are wrapped with the
        // source's path.
        throw;
    } catch (const std::exception& e) {
        RaisePdf("Cannot copy pages of " + source, e);
    }
}

void PdfOutput::AddImagePage(const PdfPageImage& image) {
    try {
        AddImagePageUnguarded(image);
    } catch (const SvError&) {
        throw;
    } catch (const std::exception& e) {
        RaisePdf("Cannot add a page to " + impl_->dest, e);
    }
}

void PdfOutput::AddImagePageUnguarded(const PdfPageImage& image) {
    // A stored range takes precedence over data in memory, here and where the stream is filled.
    const bool hasData = image.stored ? image.stored->size > 0 : image.data && image.data->getSize() > 0;
    if (image.width <= 0 || image.height <= 0 || !hasData) RaiseVxError("No valid image to write");
    QPDF& pdf = impl_->pdf;
    auto dict = QPDFObjectHandle::newDictionary();
    dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
    dict.replaceKey("/Width", QPDFObjectHandle::newInteger(image.width));
    dict.replaceKey("/Height", QPDFObjectHandle::newInteger(image.height));
    dict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(image.bitsPerComponent));
    const char* space = image.components == 4 ? "/DeviceCMYK" : image.components == 3 ? "/DeviceRGB" : "/DeviceGray";
    dict.replaceKey("/ColorSpace", QPDFObjectHandle::newName(space));
    if (image.invert) {
        auto decode = QPDFObjectHandle::newArray();
        // A /Decode of 1 0 for each component swaps its ends, so a CMYK image gets 1 0 1 0 1 0 1
        // 0.
        for (int c = 0; c < image.components; ++c) {
            decode.appendItem(QPDFObjectHandle::newInteger(1));
            decode.appendItem(QPDFObjectHandle::newInteger(0));
        }
        dict.replaceKey("/Decode", decode);
    }
    QPDFObjectHandle filter, parms = QPDFObjectHandle::newNull();
    switch (image.filter) {
    case PdfPageImage::Filter::CcittG4:
        // /K -1 means pure two-dimensional coding, that is G4. With /BlackIs1 false, black pixels
        // decode to 0, which is black in /DeviceGray.
        filter = QPDFObjectHandle::newName("/CCITTFaxDecode");
        parms = QPDFObjectHandle::parse("<< /K -1 /Columns " + std::to_string(image.width) + " /Rows " +
                                        std::to_string(image.height) + " /BlackIs1 false >>");
        break;
    case PdfPageImage::Filter::Dct:
        filter = QPDFObjectHandle::newName("/DCTDecode");
        if (image.noColorTransform) parms = QPDFObjectHandle::parse("<< /ColorTransform 0 >>");
        break;
    case PdfPageImage::Filter::Flate:
        filter = QPDFObjectHandle::newName("/FlateDecode");
        break;
    }
    auto stream = QPDFObjectHandle::newStream(&pdf);
    if (image.stored) {
        // Nothing is read here: qpdf calls this while Commit writes. The range is copied and the
        // reader shared, so the image passed in need not live on.
        stream.replaceStreamData([reader = impl_->storedReader, range = *image.stored](Pipeline* out) {
            reader->Pipe(range, out);
        }, filter, parms);
    } else {
        stream.replaceStreamData(image.data, filter, parms);
    }
    // Added key by key, because replaceStreamData has already put the filter and its parameters in
    // the stream's dictionary.
    for (const auto& [key, value] : dict.getDictAsMap()) stream.getDict().replaceKey(key, value);

    const auto [w, h] = PageSizeOf(image);
    // An image is drawn in a unit square, which this matrix stretches over the page: 2480 x 3508
    // pixels at 300 dpi give "q 595.2 0 0 841.92 0 0 cm". The size must match the /MediaBox below.
    auto contents = QPDFObjectHandle::newStream(&pdf, "q " + Number(w) + " 0 0 " + Number(h) + " 0 0 cm /Im0 Do Q\n");
    auto page = QPDFObjectHandle::parse("<< /Type /Page >>");
    auto box = QPDFObjectHandle::newArray();
    box.appendItem(QPDFObjectHandle::newInteger(0));
    box.appendItem(QPDFObjectHandle::newInteger(0));
    box.appendItem(QPDFObjectHandle::newReal(w, 4));
    box.appendItem(QPDFObjectHandle::newReal(h, 4));
    page.replaceKey("/MediaBox", box);
    auto xobjects = QPDFObjectHandle::newDictionary();
    xobjects.replaceKey("/Im0", stream);
    auto resources = QPDFObjectHandle::newDictionary();
    resources.replaceKey("/XObject", xobjects);
    page.replaceKey("/Resources", resources);
    page.replaceKey("/Contents", contents);
    // The page joins the document as the last step, so a failure above leaves neither a page nor a
    // wrong count.
    impl_->pages->addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(page)), false);
    ++impl_->pageCount;
}

void PdfOutput::AddTiffPages(const std::string& source, int first, int count, const StopHook& stop) {
    // The document may close on return: stored strips are remembered by path and offset, not
    // through this handle.
    ImageDocument doc(source);
    AddTiffPages(doc, first, count, stop);
}

void PdfOutput::AddTiffPages(ImageDocument& source, int first, int count, const StopHook& stop) {
    CheckPageRange(first, count, source.PageCount(), source.Path());
    for (int p = first; p < first + count; ++p) {
        RaiseIfStopped(stop, "Page copying");
        TiffHandle& in = source.TiffPage(p);
        // Stored data is tried first, as it saves decoding and keeps a JPEG from being decoded and
        // coded again.
        if (auto stored = StoredTiffImage(in)) {
            AddImagePage(*stored);
        } else {
            AddImagePage(RasterPageImage(DecodeTiffDirectory(in.get(), in.Name(), &in.LastError())));
        }
    }
}

// Picks the closest form to the original: the source's PDF page, its JPEG bytes, its TIFF strip,
// else the raster. On the first three routes the raster's pixels are not written, so a caller that
// altered them must not pass the old source.
void PdfOutput::AddRasterPage(const Raster& page, const PageSource* source) {
    if (FileHoldsPage(source, "PDF")) {
        AddPdfPages(source->path, source->pageNumber, 1);
        return;
    }
    if (source && source->format == "JPEG" && source->jpegBytes && ReadJpegInfo(*source->jpegBytes)) {
        PdfPageImage img = JpegPageImage(*source->jpegBytes);
        // A JPEG without a resolution takes the raster's; otherwise PageSizeOf would fall back to
        // 72 dpi and make the page far too large.
        if (img.xDpi <= 0) {
            img.xDpi = page.xDpi;
            img.yDpi = page.yDpi;
        }
        AddImagePage(img);
        return;
    }
    if (FileHoldsPage(source, "TIFF")) {
        try {
            TiffHandle in = TiffHandle::Open(source->path, "r");
            std::uint32_t w = 0, h = 0;
            // TIFF directories count from 0, page numbers from 1. Comparing the sizes catches a
            // file that now holds another page at this place.
            if (TIFFSetDirectory(in.get(), static_cast<tdir_t>(source->pageNumber - 1)) &&
                TIFFGetField(in.get(), TIFFTAG_IMAGEWIDTH, &w) && TIFFGetField(in.get(), TIFFTAG_IMAGELENGTH, &h) &&
                w == static_cast<std::uint32_t>(page.width) && h == static_cast<std::uint32_t>(page.height)) {
                if (auto stored = StoredTiffImage(in)) {
                    AddImagePage(*stored);
                    return;
                }
            }
        } catch (const SvError&) {
            // The stored file is gone or changed: write the decoded page instead.
        }
    }
    AddImagePage(RasterPageImage(page));
}

void PdfOutput::Commit(const BeforeLastStep& beforeLastStep) {
    QPDF& pdf = impl_->pdf;
    const WriteOptions& o = impl_->options;
    const std::pair<const char*, const std::string*> info[] = {{"/Creator", &o.pdfCreator},
                                                               {"/Title", &o.pdfTitle},
                                                               {"/Author", &o.pdfAuthor},
                                                               {"/Subject", &o.pdfSubject},
                                                               {"/Keywords", &o.pdfKeywords}};
    for (const auto& [key, value] : info) {
        // An empty option leaves alone what an appended-to file already says.
        if (value->empty()) continue;
        auto trailer = pdf.getTrailer();
        if (!trailer.getKey("/Info").isDictionary()) {
            trailer.replaceKey("/Info", pdf.makeIndirectObject(QPDFObjectHandle::newDictionary()));
        }
        trailer.getKey("/Info").replaceKey(key, QPDFObjectHandle::newUnicodeString(*value));
    }
    ReplacingFile file(impl_->dest);
    // Stops at once if the file could not be set up, before the whole document is written for
    // nothing.
    RequireNoFailure(file);
    try {
        ReplacingFileSink sink(file);
        QPDFWriter writer(pdf);
        writer.setOutputPipeline(&sink);
        writer.setStaticID(true);
        // Streams are written as they are stored: image data is never decoded and recompressed.
        writer.setDecodeLevel(qpdf_dl_none);
        // The short page contents made here thus stay plain text.
        writer.setCompressStreams(false);
        writer.write();
        // The sink's destructor does not flush, so what it still holds must go out here, before
        // the failure check below.
        sink.finish();
    } catch (const std::exception& e) {
        RaisePdf("Cannot write PDF file " + impl_->dest, e);
    }
    // A write the disk refused ends here, before anyone is told the document is complete.
    RequireNoFailure(file);
    // A source that could not be read is no fault of the output file, so the check above would
    // miss it.
    if (!impl_->storedReader->Error().empty()) {
        RaiseVxError("Cannot write PDF file " + impl_->dest + ": " + impl_->storedReader->Error());
    }
    // The callback sees the finished file under its temporary name; if it throws, the commit below
    // is not reached.
    if (beforeLastStep) beforeLastStep(file.TempPath());
    CommitReplacingFile(file);
}

}  // namespace sv::vx

#include "platform/vexilon/codecs/ImageDocument.h"

#include "foundation/SvError.h"
#include "platform/vexilon/VxError.h"
#include "platform/vexilon/codecs/ImageFormat.h"
#include "platform/vexilon/codecs/JpegCodec.h"
#include "platform/vexilon/codecs/PdfReader.h"
#include "platform/vexilon/codecs/QtImageReader.h"
#include "foundation/RegularFile.h"
#include "platform/vexilon/codecs/RenderProcess.h"
#include "platform/vexilon/codecs/TiffReader.h"
#include "platform/vexilon/codecs/TiffWriter.h"

#include <tiffio.h>

#include <optional>
#include <vector>

#include <sys/stat.h>

namespace sv::vx {

namespace {

// What tells that a file on disk is still the one opened: a replaced file has another inode.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec time{};
    bool regular = false;

    static std::optional<FileStamp> Of(const std::string& path) {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) return std::nullopt;
        return FileStamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim, S_ISREG(st.st_mode)};
    }
    bool operator==(const FileStamp& o) const {
        return device == o.device && inode == o.inode && size == o.size && time.tv_sec == o.time.tv_sec &&
               time.tv_nsec == o.time.tv_nsec;
    }
};

[[noreturn]] void RaiseNoSuchPage(int page, int count, const std::string& path) {
    RaiseVxError("Page " + std::to_string(page) + " does not exist (the file has " + std::to_string(count) +
                 (count == 1 ? " page): " : " pages): ") + path);
}

LoadedPage ReadJpegPage(const std::string& path, PageBudget& budget) {
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(ReadImageFileBytes(path));
    const JpegHeader header = ReadJpegHeader(bytes->data(), bytes->size(), path);
    CheckPageSize(header.width, header.height, 32, path);
    LoadedPage lp;
    lp.raster = DecodeJpeg(bytes->data(), bytes->size(), path, &lp.warning, &budget);
    lp.source.path = path;
    lp.source.format = "JPEG";
    lp.source.jpegBytes = std::move(bytes);
    return lp;
}

}  // namespace

// A TIFF whose chain of pages breaks after `found` pages is refused whole; the error says which
// pages were found and which were not, and libtiff's reason without the path it repeats.
[[noreturn]] void RaiseCutChain(const std::string& path, int found, std::string reason) {
    for (std::size_t at; (at = reason.find(path + ": ")) != std::string::npos;) reason.erase(at, path.size() + 2);
    const std::string n = std::to_string(found);
    const std::string what = found == 0   ? "no page was found"
                             : found == 1 ? "page 1 was found, the pages after it cannot be found"
                                          : "pages 1 to " + n + " were found, the pages after page " + n +
                                                " cannot be found";
    RaiseVxError("Damaged or incomplete TIFF file: " + what + " (" + reason + "): " + path);
}

// A TIFF's pages: the handle, the page it stands on and the directory offsets of the pages
// passed so far (0: not seen yet).
struct TiffPages {
    TiffHandle handle;
    int count = 0;
    int current = 0;  // 1-based; 0 when unknown (after a failed read)
    std::vector<std::uint64_t> offsets;
    bool mapped = false;

    // Read without a memory map: mapping and unmapping cost more than the reads of a page or
    // two. libtiff reads a few valid layouts (uncompressed chunks with spare bytes) only
    // through its map: ReadPage opens the file mapped when a page fails to decode unmapped.
    explicit TiffPages(const std::string& path, const char* mode = "rm") : handle(TiffHandle::Open(path, mode)) {
        mapped = mode[1] != 'm';
        handle.ForgetError();
        count = static_cast<int>(TIFFNumberOfDirectories(handle.get()));
        // A chain of pages that ends in a link libtiff cannot follow is a cut or damaged file,
        // not a shorter one: its missing pages must not pass unnoticed.
        if (!handle.LastError().empty()) RaiseCutChain(path, count, handle.LastError());
        offsets.assign(static_cast<std::size_t>(count), 0);
        // TIFFNumberOfDirectories leaves the handle on the first page.
        current = count > 0 ? 1 : 0;
        if (count > 0) offsets[0] = TIFFCurrentDirOffset(handle.get());
    }

    void GoTo(int page) {
        if (page < 1 || page > count) RaiseNoSuchPage(page, count, handle.Name());
        if (page == current) return;
        TIFF* t = handle.get();
        const std::uint64_t known = offsets[static_cast<std::size_t>(page - 1)];
        int ok = 0;
        if (current > 0 && page == current + 1) ok = TIFFReadDirectory(t);
        else if (known != 0) ok = TIFFSetSubDirectory(t, known);
        else ok = TIFFSetDirectory(t, static_cast<tdir_t>(page - 1));
        if (ok != 1) {
            current = 0;
            handle.Check(false, "Damaged TIFF page " + std::to_string(page));
        }
        current = page;
        offsets[static_cast<std::size_t>(page - 1)] = TIFFCurrentDirOffset(t);
    }
};

struct ImageDocument::Impl {
    std::string path;
    std::string format;
    std::optional<FileStamp> stamp;
    std::unique_ptr<TiffPages> tiff;
    std::unique_ptr<PdfDocument> pdf;
};

ImageDocument::ImageDocument(const std::string& path, RenderProcess* renderer) : impl_(std::make_unique<Impl>()) {
    impl_->stamp = FileStamp::Of(path);
    if (!impl_->stamp) RaiseVxError("File not found: " + path);
    if (!impl_->stamp->regular) RaiseVxError("Cannot open (" + std::string(kNotRegularFile) + "): " + path);
    impl_->path = path;
    impl_->format = DetectImageFormat(path);
    if (impl_->format.empty()) RaiseVxError("Unsupported image file format: " + path);
    if (impl_->format == "TIFF") impl_->tiff = std::make_unique<TiffPages>(path);
    if (impl_->format == "PDF") impl_->pdf = std::make_unique<PdfDocument>(path, renderer);
}

ImageDocument::~ImageDocument() = default;

const std::string& ImageDocument::Path() const { return impl_->path; }
const std::string& ImageDocument::Format() const { return impl_->format; }

bool ImageDocument::Unchanged() const {
    const auto now = FileStamp::Of(impl_->path);
    return now && *now == *impl_->stamp;
}

int ImageDocument::PageCount(const PdfOptions& pdfOptions) {
    if (impl_->tiff) return impl_->tiff->count;
    if (impl_->pdf) return impl_->pdf->PageCount(pdfOptions);
    return 1;
}

LoadedPage ImageDocument::ReadPage(int page, const PdfOptions& pdfOptions) {
    PageBudget budget;
    return ReadPage(page, pdfOptions, budget);
}

LoadedPage ImageDocument::ReadPage(int page, const PdfOptions& pdfOptions, PageBudget& budget, const StopHook& stop) {
    const PageBudget::Work work(budget);
    const std::string& path = impl_->path;
    if (impl_->pdf) return impl_->pdf->ReadPage(page, pdfOptions, budget, stop);
    if (impl_->tiff) {
        LoadedPage lp;
        const std::string what = path + " page " + std::to_string(page);
        try {
            TiffHandle& h = TiffPage(page);
            h.ForgetJpegWarning();
            lp.raster = DecodeTiffDirectory(h.get(), what, &h.LastError(), budget);
        } catch (const SvError&) {
            // A page over its budget is not read a second time.
            if (impl_->tiff->mapped || budget.TimeSpent()) throw;
            impl_->tiff = std::make_unique<TiffPages>(path, "r");
            TiffHandle& h = TiffPage(page);
            lp.raster = DecodeTiffDirectory(h.get(), what, &h.LastError(), budget);
        }
        TiffHandle& h = TiffPage(page);
        lp.warning = h.JpegWarning();
        lp.source.path = path;
        lp.source.format = "TIFF";
        lp.source.pageNumber = page;
        lp.source.pageCount = impl_->tiff->count;
        TIFFGetFieldDefaulted(h.get(), TIFFTAG_COMPRESSION, &lp.source.tiffCompression);
        return lp;
    }
    if (page != 1) RaiseNoSuchPage(page, 1, path);
    if (impl_->format == "JPEG") return ReadJpegPage(path, budget);
    return ReadQtImagePage(path, impl_->format, page, budget);
}

TiffHandle& ImageDocument::TiffPage(int page) {
    if (!impl_->tiff) RaiseVxError("Not a TIFF file: " + impl_->path);
    impl_->tiff->GoTo(page);
    return impl_->tiff->handle;
}

PdfDocument* ImageDocument::Pdf() { return impl_->pdf.get(); }

LastImageDocument::LastImageDocument() : LastImageDocument(nullptr) {}

LastImageDocument::LastImageDocument(RenderProcess* renderer)
    : own_(renderer ? nullptr : std::make_unique<RenderProcess>()), renderer_(renderer ? renderer : own_.get()) {}
LastImageDocument::~LastImageDocument() = default;

ImageDocument& LastImageDocument::Open(const std::string& path) {
    if (!doc_ || doc_->Path() != path || !doc_->Unchanged()) {
        doc_.reset();
        doc_ = std::make_unique<ImageDocument>(path, renderer_);
    }
    return *doc_;
}

void LastImageDocument::Close() {
    doc_.reset();
    renderer_->End();
}

}  // namespace sv::vx

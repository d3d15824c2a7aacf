#include "platform/vexilon/codecs/PdfReader.h"

#include "platform/vexilon/CheckedNumber.h"
#include "platform/vexilon/codecs/PdfFileSource.h"
#include "platform/vexilon/codecs/PdfImage.h"
#include "platform/vexilon/codecs/PdfPageImages.h"
#include "foundation/RegularFile.h"
#include "platform/vexilon/codecs/RenderProcess.h"
#include "platform/vexilon/VxError.h"

#include <unistd.h>

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace sv::vx {

namespace {

void IgnorePopplerMessage(const std::string&, void*) {}

// qpdf marks the objects of a document it closes with one shared "destroyed" value, made
// the first time a document with objects is closed and destroyed with the program's
// statics. A document closed after that value is gone (one held, directly or through an
// image object, by a static made before that first close) ends the program with a crash.
// Closing a small document while the program loads makes the value before any such static.
const bool kQpdfClosesAtExit = [] {
    QPDF pdf;
    pdf.emptyPDF();
    pdf.makeIndirectObject(QPDFObjectHandle::newInteger(0));
    return true;
}();

}  // namespace

struct PdfOpenFile {
    std::string path;
    std::filesystem::file_time_type time;
    std::uintmax_t size = 0;
    std::unique_ptr<poppler::document> doc;
    // qpdf's view of the file, for finding and extracting scanned images: opened on first
    // need; its pages go before it.
    std::unique_ptr<QPDF> qpdf;
    bool qpdfFailed = false;
    std::vector<QPDFPageObjectHelper> pages;
    RenderFileStamp stamp;
    // The process pages of the file are rendered in: the reader's (RenderProcess.h), else one of
    // the document's own, started at the first page rendered.
    RenderProcess* renderer = nullptr;
    std::unique_ptr<RenderProcess> ownRenderer;
    // 1-based numbers of the scanned pages (read mode 1), for the minimum sizes they were
    // found with.
    std::vector<int> scannedPages;
    bool scannedPagesKnown = false;
    int scannedMinWidth = 0, scannedMinHeight = 0;
};

namespace {

using OpenPdf = PdfOpenFile;

void SilencePoppler() {
    // poppler's message hook is process-wide: set once, to the same function, before the
    // first file is opened.
    static const bool silenced = (poppler::set_debug_error_function(IgnorePopplerMessage, nullptr), true);
    (void)silenced;
}

// qpdf's view of the file, for finding and extracting scanned images; nothing when
// qpdf cannot read the file (poppler's rendering still can).
QPDF* Qpdf(OpenPdf& c) {
    if (c.qpdf || c.qpdfFailed) return c.qpdf.get();
    try {
        auto q = std::make_unique<QPDF>();
        ReadPdfWithQpdf(*q, c.path);
        c.pages = QPDFPageDocumentHelper(*q).getAllPages();
        c.qpdf = std::move(q);
    } catch (const std::exception&) {
        c.qpdfFailed = true;
        c.pages.clear();
    }
    return c.qpdf.get();
}

bool BigEnough(const FullPageImage& img, const PdfOptions& o) {
    return (o.minImageWidth == kPdfNoLimit || img.width >= o.minImageWidth) &&
           (o.minImageHeight == kPdfNoLimit || img.height >= o.minImageHeight);
}

// The scanned image of a page (1-based in the whole file), if it has one.
std::optional<FullPageImage> ScannedImage(OpenPdf& c, int filePage, const PdfOptions& o) {
    if (o.readMode == 0 || !Qpdf(c) || filePage < 1 || filePage > static_cast<int>(c.pages.size())) return std::nullopt;
    try {
        auto img = FindFullPageImage(c.pages[static_cast<std::size_t>(filePage - 1)]);
        if (img && BigEnough(*img, o)) return img;
    } catch (const std::exception&) {
        // Damaged content: the page is rendered instead.
    }
    return std::nullopt;
}

const std::vector<int>& ScannedPages(OpenPdf& c, const PdfOptions& o) {
    if (!c.scannedPagesKnown || c.scannedMinWidth != o.minImageWidth || c.scannedMinHeight != o.minImageHeight) {
        c.scannedPages.clear();
        for (int p = 1; p <= c.doc->pages(); ++p)
            if (ScannedImage(c, p, o)) c.scannedPages.push_back(p);
        c.scannedPagesKnown = true;
        c.scannedMinWidth = o.minImageWidth;
        c.scannedMinHeight = o.minImageHeight;
    }
    return c.scannedPages;
}

int CountPages(OpenPdf& c, const PdfOptions& o) {
    return o.readMode == 1 ? static_cast<int>(ScannedPages(c, o).size()) : c.doc->pages();
}

// The page of the file that page number `page` names under the options.
int FilePage(OpenPdf& c, int page, const PdfOptions& o) {
    const int count = CountPages(c, o);
    if (page < 1 || page > count)
        RaiseVxError("Page " + std::to_string(page) + " does not exist (the file has " + std::to_string(count) +
                     " pages): " + c.path);
    return o.readMode == 1 ? ScannedPages(c, o)[static_cast<std::size_t>(page - 1)] : page;
}

// A number of pixels for a message; one beyond what a 64-bit count holds in short form (1.2e+43).
std::string PixelCount(double pixels) {
    if (std::fabs(pixels) < 1e15) return std::to_string(RoundedTo<long long>(pixels));
    char text[32];
    std::snprintf(text, sizeof text, "%.2g", pixels);
    return text;
}

// The page's size in pixels at the resolution, from its box: raises when the box has no finite
// size or one no page could have in pixels (a box written with a number of hundreds of digits).
struct PagePixels {
    double width = 0, height = 0;                // as the renderer is asked for them
    long long wholeWidth = 0, wholeHeight = 0;   // rounded
};
PagePixels PagePixelsOf(const poppler::rectf& box, bool turned, double xDpi, double yDpi, int filePage,
                        const std::string& path) {
    PagePixels p;
    p.width = (turned ? box.height() : box.width()) * xDpi / 72;
    p.height = (turned ? box.width() : box.height()) * yDpi / 72;
    // A whole number of pixels is held within int's range whatever the box says.
    constexpr double kMostPixelsAcross = 2'000'000'000;
    if (!(std::fabs(p.width) <= kMostPixelsAcross && std::fabs(p.height) <= kMostPixelsAcross)) {
        RaiseVxError("PDF page " + std::to_string(filePage) + " is damaged: its box is " +
                     (std::isfinite(p.width) && std::isfinite(p.height) ? "too large" : "not a finite size") +
                     " (" + PixelCount(p.width) + " x " + PixelCount(p.height) + " pixels at " +
                     std::to_string(RoundedTo<long long>(xDpi)) + " dpi): " + path);
    }
    p.wholeWidth = RoundedTo<long long>(p.width);
    p.wholeHeight = RoundedTo<long long>(p.height);
    return p;
}

// Raises unless what the page draws stays within a page's bounds at the resolution
// (PdfPageImages.h); a file qpdf cannot read is left to the renderer.
void CheckDrawnImages(OpenPdf& c, int filePage, double xDpi, double yDpi) {
    if (!Qpdf(c) || filePage < 1 || filePage > static_cast<int>(c.pages.size())) return;
    CheckPdfPageDrawing(c.pages[static_cast<std::size_t>(filePage - 1)], filePage, xDpi, yDpi, c.path);
}

Raster Render(OpenPdf& c, int filePage, double xDpi, double yDpi, bool forReading, PageBudget& budget,
              const StopHook& stop) {
    std::unique_ptr<poppler::page> p(c.doc->create_page(filePage - 1));
    if (!p) RaiseVxError("Damaged PDF page " + std::to_string(filePage) + ": " + c.path);
    const poppler::rectf box = p->page_rect();
    const double width = box.width() * xDpi / 72, height = box.height() * yDpi / 72;
    if (!(width * height <= static_cast<double>(kMaxPagePixels))) {
        RaiseVxError("PDF page " + std::to_string(filePage) + " is too large to render at " +
                     std::to_string(RoundedTo<long long>(xDpi)) + " dpi: " + PixelCount(width) + " x " +
                     PixelCount(height) + " pixels, more than " + std::to_string(kMaxPagePixels) + ": " + c.path);
    }
    const PagePixels size = PagePixelsOf(box, false, xDpi, yDpi, filePage, c.path);
    CheckPageSize(size.wholeWidth, size.wholeHeight, 32, c.path);
    CheckDrawnImages(c, filePage, xDpi, yDpi);
    budget.AllowPixels(RoundedTo<long long>(width * height));
    budget.Check("rendering", c.path);
    if (!c.renderer) {
        c.ownRenderer = std::make_unique<RenderProcess>();
        c.renderer = c.ownRenderer.get();
    }
    RenderJob job;
    job.path = c.path;
    job.stamp = c.stamp;
    job.filePage = filePage;
    job.xDpi = xDpi;
    job.yDpi = yDpi;
    job.bitsPerPixel = PdfRenderBitsPerPixel(width * height, forReading);
    job.width = width;
    job.height = height;
    return c.renderer->Render(job, budget, stop);
}

// The fewest bits that keep every pixel: colour without colour -> grey, grey with
// only black and white -> 1-bit.
Raster Minimize(Raster r) {
    if (r.bitsPerPixel == 24) {
        for (std::size_t i = 0; i + 2 < r.data.size(); i += 3)
            if (r.data[i] != r.data[i + 1] || r.data[i + 1] != r.data[i + 2]) return r;
        Raster g = Raster::Blank(r.width, r.height, 8, r.xDpi, r.yDpi);
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x) g.Row(y)[x] = r.Row(y)[3 * x];
        r = std::move(g);
    }
    if (r.bitsPerPixel == 8) {
        for (auto v : r.data)
            if (v != 0 && v != 255) return r;
        Raster b = Raster::Blank(r.width, r.height, 1, r.xDpi, r.yDpi);
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x) b.SetBlack1(x, y, r.Row(y)[x] == 0);
        r = std::move(b);
    }
    return r;
}

}  // namespace

PdfDocument::PdfDocument(const std::string& path, RenderProcess* renderer) : open_(std::make_unique<PdfOpenFile>()) {
    SilencePoppler();
    std::string why;
    const int fd = OpenRegularFile(path, why);
    if (fd < 0) RaiseVxError("Cannot open PDF file (" + why + "): " + path);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    // The file the helper renders pages of must be the one opened here.
    open_->stamp = RenderFileStampOf(fd);
    open_->renderer = renderer;
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) RaiseVxError("Cannot open PDF file (" + ec.message() + "): " + path);
    const auto time = std::filesystem::last_write_time(path, ec);
    // poppler reads the file opened here, whatever the path names by now.
    std::unique_ptr<poppler::document> doc(poppler::document::load_from_file("/proc/self/fd/" + std::to_string(fd)));
    if (!doc) RaiseVxError("Cannot open PDF file (damaged or not a PDF): " + path);
    if (doc->is_locked()) RaiseVxError("Cannot open PDF file (encrypted, a password is needed): " + path);
    // A file cut short may still show its catalogue (a writer that puts what the first page needs
    // first puts it there) while none of its pages can be reached.
    if (doc->pages() <= 0) RaiseVxError("Cannot open PDF file (damaged or incomplete: no page can be found): " + path);
    open_->path = path;
    open_->size = size;
    open_->time = time;
    open_->doc = std::move(doc);
}

PdfDocument::~PdfDocument() = default;

const std::string& PdfDocument::Path() const { return open_->path; }

bool PdfDocument::Unchanged() const {
    std::error_code ec;
    const auto size = std::filesystem::file_size(open_->path, ec);
    if (ec) return false;
    const auto time = std::filesystem::last_write_time(open_->path, ec);
    return !ec && size == open_->size && time == open_->time;
}

int PdfDocument::PageCount(const PdfOptions& options) { return CountPages(*open_, options); }

LoadedPage PdfDocument::ReadPage(int page, const PdfOptions& options) {
    PageBudget budget;
    return ReadPage(page, options, budget);
}

LoadedPage PdfDocument::ReadPage(int page, const PdfOptions& options, PageBudget& budget, const StopHook& stop) {
    const PageBudget::Work work(budget);
    OpenPdf& c = *open_;
    const std::string& path = c.path;
    const int filePage = FilePage(c, page, options);
    LoadedPage lp;
    std::optional<FullPageImage> scanned = ScannedImage(c, filePage, options);
    if (scanned) {
        CheckPageSize(scanned->width, scanned->height, 24, path);
        std::optional<Raster> r;
        try {
            r = DecodePdfImage(*scanned, &lp.warning, &budget);
        } catch (const std::exception&) {
            // A damaged image stream: show what a viewer shows; a page over its budget is refused.
            if (budget.TimeSpent()) throw;
        }
        if (r) {
            lp.raster = std::move(*r);
            lp.source.pdfScannedImage = true;
        } else {
            // At the asked resolution: the damaged image's own may be anything.
            lp.warning.clear();
            const double dpi = options.RenderDpi();
            lp.raster = Render(c, filePage, dpi, dpi, options.forReading, budget, stop);
        }
    } else {
        const double dpi = options.RenderDpi();
        lp.raster = Render(c, filePage, dpi, dpi, options.forReading, budget, stop);
    }
    if (options.minimizeBpp == 1) lp.raster = Minimize(std::move(lp.raster));
    lp.source.path = path;
    lp.source.format = "PDF";
    lp.source.pageNumber = page;
    lp.source.pageCount = CountPages(c, options);
    return lp;
}

PdfPageFacts PdfDocument::PageFacts(int page, const PdfOptions& options) {
    OpenPdf& c = *open_;
    PdfPageFacts f;
    f.pageCount = CountPages(c, options);
    const int filePage = FilePage(c, page, options);
    int scannedDepth = 0;
    if (auto scanned = ScannedImage(c, filePage, options)) {
        f.scannedImage = true;
        scannedDepth = scanned->storedBitsPerPixel;
        f.width = scanned->width;
        f.height = scanned->height;
        f.xDpi = scanned->xDpi;
        f.yDpi = scanned->yDpi;
        f.bitsPerPixel = scanned->bitsPerPixel;
    }
    if (!f.scannedImage && options.minimizeBpp != 1) {
        // A rendered page: at the rendering resolution, in colour unless it is very large.
        std::unique_ptr<poppler::page> p(c.doc->create_page(filePage - 1));
        if (!p) RaiseVxError("Damaged PDF page " + std::to_string(filePage) + ": " + c.path);
        const bool turned = p->orientation() == poppler::page::landscape || p->orientation() == poppler::page::seascape;
        const double dpi = options.RenderDpi();
        const PagePixels size = PagePixelsOf(p->page_rect(), turned, dpi, dpi, filePage, c.path);
        f.width = static_cast<int>(size.wholeWidth);
        f.height = static_cast<int>(size.wholeHeight);
        f.xDpi = f.yDpi = dpi;
        f.bitsPerPixel = PdfRenderBitsPerPixel(static_cast<double>(f.width) * f.height, options.forReading);
    } else if (f.bitsPerPixel == 0 || options.minimizeBpp == 1) {
        // Indexed images and minimised pages only show their depth once decoded.
        const LoadedPage lp = ReadPage(page, options);
        f.width = lp.raster.width;
        f.height = lp.raster.height;
        f.xDpi = lp.raster.xDpi;
        f.yDpi = lp.raster.yDpi;
        f.bitsPerPixel = lp.raster.bitsPerPixel;
    }
    const bool stored = f.scannedImage && options.minimizeBpp != 1;
    f.storedBitsPerPixel = stored && scannedDepth > 0 ? scannedDepth : f.bitsPerPixel;
    return f;
}

int PdfPageCount(const std::string& path, const PdfOptions& options) { return PdfDocument(path).PageCount(options); }

LoadedPage ReadPdfPage(const std::string& path, int page, const PdfOptions& options) {
    return PdfDocument(path).ReadPage(page, options);
}

PdfPageFacts ReadPdfPageFacts(const std::string& path, int page, const PdfOptions& options) {
    return PdfDocument(path).PageFacts(page, options);
}

}  // namespace sv::vx

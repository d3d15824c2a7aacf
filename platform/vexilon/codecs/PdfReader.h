// PDF pages as rasters: a page that is one full-page scanned image gives that image
// at its own resolution (no rendering); any other page is rendered with poppler.
// Encrypted, damaged or page-less files raise a clear error.
//
// An opened PdfDocument belongs to its caller, who reads pages of the file one after
// another without opening it again; the free functions open the file for one call. Pages are
// rendered by the caller's render process (RenderProcess.h), which serves every file it reads,
// or by one of the document's own.
// Threads: a PdfDocument is used by one thread at a time; different
// documents may be read on different threads.
#pragma once

#include "foundation/StopHook.h"
#include "platform/vexilon/PageBudget.h"
#include "platform/vexilon/codecs/LoadedPage.h"
#include "platform/vexilon/codecs/PdfOptions.h"

#include <memory>
#include <string>

namespace sv::vx {

class RenderProcess;

// What a page would decode to, found without decoding or rendering it.
struct PdfPageFacts {
    int pageCount = 0;
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;        // the depth of the page decoded (1, 8 or 24)
    // The page's own depth: a scanned image's as the file stores it (a CMYK image 32, a
    // 4-bit indexed one 4), a rendered page's as rendered.
    int storedBitsPerPixel = 0;
    double xDpi = 0;
    double yDpi = 0;
    bool scannedImage = false;
};

class PdfDocument {
public:
    // Opens the file; raises for a missing, damaged or encrypted one, and for one in which no
    // page can be found. `renderer` (which must outlive the document) renders its pages; null:
    // the document starts one of its own at its first page rendered.
    explicit PdfDocument(const std::string& path, RenderProcess* renderer = nullptr);
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    const std::string& Path() const;
    // True while the file on disk has the size and time it had when opened.
    bool Unchanged() const;

    // Pages of the file as the options count them (read mode 1 counts scanned pages only).
    int PageCount(const PdfOptions& options);
    // Page `page` (1-based, as the options count them) decoded or rendered within the page's
    // budget (PageBudget.h; one of its own when none is given). A page is rendered only when what
    // it declares (its size at the resolution asked, the images it draws) fits a page's bounds, and
    // refused with the reason otherwise; the renderer cannot be stopped part way, so it runs in a
    // process apart (RenderProcess.h), ended once the page's time or memory is used up or the
    // stop hook asks.
    LoadedPage ReadPage(int page, const PdfOptions& options);
    LoadedPage ReadPage(int page, const PdfOptions& options, PageBudget& budget, const StopHook& stop = NeverStop());
    // What the page would decode to, found without decoding or rendering it where the file tells.
    PdfPageFacts PageFacts(int page, const PdfOptions& options);

private:
    std::unique_ptr<struct PdfOpenFile> open_;
};

int PdfPageCount(const std::string& path, const PdfOptions& options);
LoadedPage ReadPdfPage(const std::string& path, int page, const PdfOptions& options);
PdfPageFacts ReadPdfPageFacts(const std::string& path, int page, const PdfOptions& options);

}  // namespace sv::vx

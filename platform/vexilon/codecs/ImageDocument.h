// An image file opened for reading its pages, owned by its caller: a TIFF keeps its libtiff
// handle and the offsets of the pages it has passed, so the next page costs one directory read
// and a page seen before is reached without walking from the first; a PDF keeps its
// PdfDocument; a JPEG, PNG, BMP or GIF file is its one page. Page sources of the document
// writer and of the image object's OpenPage.
//
// Threads: an ImageDocument (and a LastImageDocument) is used by one thread at a time;
// different documents may be read on different threads.
#pragma once

#include "foundation/StopHook.h"
#include "platform/vexilon/PageBudget.h"
#include "platform/vexilon/codecs/LoadedPage.h"
#include "platform/vexilon/codecs/PdfOptions.h"

#include <memory>
#include <string>

namespace sv::vx {

class PdfDocument;
class RenderProcess;
class TiffHandle;

class ImageDocument {
public:
    // Opens the file; raises for a missing file, an unsupported format or a file its reader
    // refuses (a TIFF libtiff cannot open, a damaged or encrypted PDF). A PDF's pages are rendered
    // by `renderer` (see PdfDocument).
    explicit ImageDocument(const std::string& path, RenderProcess* renderer = nullptr);
    ~ImageDocument();
    ImageDocument(const ImageDocument&) = delete;
    ImageDocument& operator=(const ImageDocument&) = delete;

    const std::string& Path() const;
    // "TIFF", "PDF", "JPEG", "PNG", "BMP" or "GIF".
    const std::string& Format() const;
    // True while the file on disk is the one opened (same file, size and time).
    bool Unchanged() const;

    // Pages of the file (a PDF as the options count them).
    int PageCount(const PdfOptions& pdfOptions = {});
    // Page `page` (1-based) decoded within the page's budget (PageBudget.h; one of its own when
    // none is given); raises for a bad page number, damaged data or a page over its budget, and
    // for a PDF page whose rendering the stop hook ended.
    LoadedPage ReadPage(int page, const PdfOptions& pdfOptions = {});
    LoadedPage ReadPage(int page, const PdfOptions& pdfOptions, PageBudget& budget, const StopHook& stop = NeverStop());

    // A TIFF's handle with 1-based `page` made its current page (raises for a bad page), for
    // copying the page's stored data.
    TiffHandle& TiffPage(int page);
    // A PDF's document (nullptr for other formats).
    PdfDocument* Pdf();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// The file read last, kept open for the next page of it: opened again for another file, or
// when the file changed on disk. Its owner (an image object, a document writer) is the cache,
// and the reader of its PDF files: their pages are rendered by one render process, started at
// the first page rendered and ended with the owner (or at Close).
class LastImageDocument {
public:
    LastImageDocument();
    // Renders PDF pages by `renderer` (one the caller keeps, which outlives this), or by its own
    // when null.
    explicit LastImageDocument(RenderProcess* renderer);
    ~LastImageDocument();
    // The document of the file; raises as ImageDocument does (and then keeps nothing open).
    ImageDocument& Open(const std::string& path);
    // Closes the file and ends the render process; the next Open starts again.
    void Close();
    // The render process of the PDF pages it reads (for tests: its helper's process id).
    const RenderProcess& Renderer() const { return *renderer_; }
    RenderProcess& Renderer() { return *renderer_; }

private:
    std::unique_ptr<RenderProcess> own_;  // outlives the documents that use it
    RenderProcess* renderer_;
    std::unique_ptr<ImageDocument> doc_;
};

}  // namespace sv::vx

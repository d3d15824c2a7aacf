/*
 * Builds one output document along one of three routes: a PDF held by a PdfOutput, an existing
 * TIFF grown in place, or a new TIFF written to a temporary file. The constructor takes the folder
 * lock, settles the format and picks the route; both TIFF routes then write through the same
 * `tiff` pointer. Appends run inside Impl::Append, which records a failure as the Spoiled state,
 * and Commit finishes whichever route is set. Appends and Commit both need the Open state.
 */
#include "platform/vexilon/codecs/DocumentWriter.h"

#include "platform/vexilon/VxError.h"
#include "platform/vexilon/codecs/FolderWriteLock.h"
#include "platform/vexilon/codecs/ImageDocument.h"
#include "platform/vexilon/codecs/ImageFormat.h"
#include "platform/vexilon/codecs/JpegCodec.h"
#include "platform/vexilon/codecs/JpegToTiff.h"
#include "platform/vexilon/codecs/PageAppend.h"
#include "platform/vexilon/codecs/PdfWriter.h"
#include "platform/vexilon/codecs/ReplaceFile.h"
#include "platform/vexilon/codecs/TiffAppendFile.h"
#include "platform/vexilon/codecs/TiffReader.h"
#include "platform/vexilon/codecs/TiffWriter.h"

#include <tiffio.h>

#include <filesystem>
#include <optional>

namespace sv::vx {

namespace fs = std::filesystem;

namespace {

std::string FormatOf(const std::string& dest, DocumentWriter::Start start, std::string format) {
    if (format.empty()) {
        std::error_code ec;
        // The error_code overload keeps a missing dest from throwing: the test is then false and
        // the extension decides.
        format = start == DocumentWriter::Start::Append && fs::is_regular_file(dest, ec) ? DetectImageFormat(dest)
                                                                                       : ImageFormatOfExtension(dest);
    }
    if (format != "TIFF" && format != "PDF") RaiseVxError("Pages can only be written into TIFF or PDF files: " + dest);
    return format;
}

// Copies the current page of `in` as it is stored when it can be, else decodes and encodes it.
// Either way the page is first checked to be one the component can open.
void CopyTiffPage(TiffHandle& in, TiffHandle& out, const std::string& what, const WriteOptions& options) {
    RequireDecodableTiffDirectory(in.get(), what, &in.LastError());
    if (CanCopyTiffPageRaw(in)) {
        CopyTiffPageRaw(in, out);
    } else {
        WriteTiffPage(out, DecodeTiffDirectory(in.get(), what, &in.LastError()), nullptr, options);
    }
}

// Tries to store the JPEG data itself as a page, and decodes it only when that is declined. The
// decoded page still carries the original bytes in its PageSource, shared rather than read again.
void AddJpegToTiff(TiffHandle& out, const std::string& path, const WriteOptions& options) {
    auto bytes = std::make_shared<const std::vector<std::uint8_t>>(ReadImageFileBytes(path));
    if (!ReadJpegInfo(*bytes)) RaiseVxError("Not a complete JPEG file: " + path);
    if (WriteJpegAsTiffPage(out, *bytes)) return;
    PageSource from;
    from.path = path;
    from.format = "JPEG";
    from.jpegBytes = bytes;
    WriteTiffPage(out, DecodeJpeg(bytes->data(), bytes->size(), path), &from, options);
}

// Walks the pages of a written TIFF from 1-based `first`: each must be one the component
// opens, and there must be `expected` pages in all.
void VerifyTiffPages(const std::string& path, const std::string& dest, int first, int expected) {
    // Opens the file afresh by its path, so the handle that wrote it must be closed first. Pages
    // before `first` are counted but not checked one by one.
    ImageDocument written(path);
    if (written.PageCount() != expected) {
        RaiseVxError("The TIFF file written for " + dest + " holds " + std::to_string(written.PageCount()) +
                     " pages instead of " + std::to_string(expected));
    }
    for (int p = first; p <= expected; ++p) {
        TiffHandle& h = written.TiffPage(p);
        RequireDecodableTiffDirectory(h.get(), dest + " page " + std::to_string(p), &h.LastError());
    }
}

}  // namespace

// Members are destroyed in reverse order, and the declarations rely on it: the TIFF handles and
// the PDF go before the lock, so the folder stays held while they clean up.
struct DocumentWriter::Impl {
    // Held from before dest is first looked at until the write is committed or dropped; the
    // last member to go.
    std::optional<FolderWriteLock> lock;
    std::string dest;
    std::string format;
    WriteOptions options;
    enum class State { Open, Spoiled, Committed, Abandoned } state = State::Open;
    // Shared by the appends that name a path and by TryCopyStoredTiffPage, so a decoded page and a
    // run of pages from the same file can use one open document.
    LastImageDocument lastSource;

    explicit Impl(RenderProcess* renderer) : lastSource(renderer) {}

    // TIFF: a new file built in a temporary file and its handle, or dest grown in place; the
    // pages dest had.
    std::optional<ReplacingFile> file;
    // Declared after `file` so that the handle is closed before the temporary file's owner goes.
    std::optional<TiffHandle> newTiff;
    std::unique_ptr<TiffAppendFile> grown;
    // Not owning: points into `grown` or `newTiff`, and stays null for a PDF.
    TiffHandle* tiff = nullptr;
    // Both counters serve the TIFF routes only and stay 0 for a PDF; existingPages is also 0 for a
    // new TIFF.
    int existingPages = 0;
    int addedPages = 0;
    // PDF: the document in memory.
    std::unique_ptr<PdfOutput> pdf;

    void RequireOpen() const {
        switch (state) {
        case State::Open: return;
        case State::Spoiled: RaiseVxError("An earlier append to " + dest + " failed: the document is not written");
        case State::Committed: RaiseVxError("The document " + dest + " is already written");
        case State::Abandoned: RaiseVxError("The document " + dest + " was abandoned");
        }
    }

    // Runs one append; a failure spoils the document.
    template <class Fn>
    void Append(Fn fn) {
        // Outside the try, so that an append to a committed or abandoned document raises without
        // changing its state to Spoiled.
        RequireOpen();
        try {
            fn();
        } catch (...) {
            state = State::Spoiled;
            throw;
        }
    }

    // Start::New over an existing dest takes the second branch, so its old pages are neither
    // opened nor counted.
    void OpenTiff(DocumentWriter::Start start, const DocumentWriter::Turn& turn) {
        std::error_code ec;
        if (start == DocumentWriter::Start::Append && fs::exists(dest, ec)) {
            grown = std::make_unique<TiffAppendFile>(dest);
            existingPages = grown->Pages();
            tiff = &grown->Out();
            // Runs only after TiffAppendFile has opened dest, because the old length and the link
            // position come from it.
            if (turn.beforeFirstWrite)
                turn.beforeFirstWrite(InPlaceGrowth{grown->OldLength(), grown->LinkOffset(), grown->LinkSize()});
        } else {
            // Has to come before the ReplacingFile is made, so that the caller hears of the write
            // before a temporary file can exist.
            if (turn.beforeFirstWrite) turn.beforeFirstWrite(std::nullopt);
            file.emplace(dest);
            RequireNoFailure(*file);
            tiff = &newTiff.emplace(TiffHandle::Create(file->TempPath(), dest));
        }
    }

    void AppendToTiff(ImageDocument& source, int first, int count, const StopHook& stop, const PdfOptions& pdfOptions) {
        const std::string& path = source.Path();
        // With first 3 and count 2 this handles pages 3 and 4, asking the stop hook ahead of each.
        for (int p = first; p < first + count; ++p) {
            RaiseIfStopped(stop, "Page copying");
            if (source.Format() == "TIFF") {
                CopyTiffPage(source.TiffPage(p), *tiff, path + " page " + std::to_string(p), options);
            } else if (source.Format() == "JPEG") {
                AddJpegToTiff(*tiff, path, options);
            } else {
                // A fresh budget for each page, so one page's use does not count against the next.
                PageBudget budget;
                const LoadedPage lp = source.ReadPage(p, pdfOptions, budget, stop);
                WriteTiffPage(*tiff, lp.raster, &lp.source, options);
            }
            // Counted only once the page is written; VerifyTiffPages later compares this count
            // with what the file really holds.
            ++addedPages;
        }
    }

    void AppendToPdf(ImageDocument& source, int first, int count, const StopHook& stop, const PdfOptions& pdfOptions) {
        const std::string& sourceFormat = source.Format();
        if (sourceFormat == "PDF") {
            // PDF and TIFF sources hand over the whole range and the stop hook; the other two
            // branches ask the hook themselves and add one page.
            pdf->AddPdfPages(source.Path(), first, count, stop);
        } else if (sourceFormat == "TIFF") {
            pdf->AddTiffPages(source, first, count, stop);
        } else if (sourceFormat == "JPEG") {
            RaiseIfStopped(stop, "Page copying");
            const auto bytes = ReadImageFileBytes(source.Path());
            if (!ReadJpegInfo(bytes)) RaiseVxError("Not a complete JPEG file: " + source.Path());
            pdf->AddImagePage(JpegPageImage(bytes));
        } else {
            RaiseIfStopped(stop, "Page copying");
            pdf->AddImagePage(RasterPageImage(source.ReadPage(first, pdfOptions).raster));
        }
    }

    // A stored TIFF page copied as it is when `source` names an unchanged page of that size.
    bool TryCopyStoredTiffPage(const Raster& page, const PageSource* source) {
        // Returning false is no error: AppendPage then encodes the raster it was given. Page
        // numbers start at 1, so a source numbered 0 names no stored page.
        if (!source || source->format != "TIFF" || source->pageNumber < 1 || page.Empty()) return false;
        try {
            ImageDocument& doc = lastSource.Open(source->path);
            if (doc.Format() != "TIFF" || source->pageNumber > doc.PageCount()) return false;
            TiffHandle& in = doc.TiffPage(source->pageNumber);
            // TIFFGetField leaves a variable alone when the tag is absent, so the zeros then fail
            // to match a page that has a size.
            std::uint32_t w = 0, h = 0;
            TIFFGetField(in.get(), TIFFTAG_IMAGEWIDTH, &w);
            TIFFGetField(in.get(), TIFFTAG_IMAGELENGTH, &h);
            // Only the size is compared, not the pixels: a page scaled from 2000 x 3000 to 1000 x
            // 1500 is encoded anew, but one altered at the same size would match. The caller must
            // therefore pass no source once it has changed pixels.
            if (w != static_cast<std::uint32_t>(page.width) || h != static_cast<std::uint32_t>(page.height) ||
                !CanCopyTiffPageRaw(in)) {
                return false;
            }
            RequireDecodableTiffDirectory(in.get(), source->path, &in.LastError());
        } catch (const SvError&) {
            return false;  // the stored file is gone, changed or refused: the decoded page is written
        }
        // Kept outside the try: once writing to the output has begun, an error must reach Append
        // and spoil the document instead of falling back to a second write of the same page.
        CopyTiffPageRaw(lastSource.Open(source->path).TiffPage(source->pageNumber), *tiff);
        return true;
    }
};

DocumentWriter::DocumentWriter(const std::string& dest, Start start, const WriteOptions& options, std::string format,
                               Turn turn)
    : impl_(std::make_unique<Impl>(turn.renderer)) {
    // A lock handed in must be reused. Locking the folder again through a new descriptor would
    // conflict with the one already held, and the constructor would wait for itself until the
    // timeout.
    if (turn.held) impl_->lock = std::move(turn.held);
    else impl_->lock.emplace(dest);
    // The lock is already held here, so what FormatOf and the routes below find in dest cannot be
    // changed by another writer that takes the lock. OpenTiff reads impl_->dest, so it must be set
    // first.
    impl_->dest = dest;
    impl_->format = FormatOf(dest, start, std::move(format));
    impl_->options = options;
    if (impl_->format == "TIFF") {
        impl_->OpenTiff(start, turn);
    } else {
        impl_->pdf = std::make_unique<PdfOutput>(dest, start == Start::Append, options);
        if (turn.beforeFirstWrite) turn.beforeFirstWrite(std::nullopt);  // built in memory until Commit
    }
}

// Defined here because unique_ptr needs the complete Impl to delete it. The members' own
// destructors do the cleaning up.
DocumentWriter::~DocumentWriter() = default;

const std::string& DocumentWriter::Destination() const { return impl_->dest; }
const std::string& DocumentWriter::Format() const { return impl_->format; }

int DocumentWriter::PageCount() const {
    // A TIFF of 10 pages that gained 3 gives 13. An abandoned PDF gives 0, as its PdfOutput is
    // gone and the counters were never raised.
    return impl_->pdf ? impl_->pdf->PageCount() : impl_->existingPages + impl_->addedPages;
}

std::optional<DocumentWriter::InPlaceGrowth> DocumentWriter::Growth() const {
    // Still answers after Commit, which keeps `grown`; after Abandon there is nothing to report.
    if (!impl_->grown) return std::nullopt;
    return InPlaceGrowth{impl_->grown->OldLength(), impl_->grown->LinkOffset(), impl_->grown->LinkSize()};
}

void DocumentWriter::AppendPages(const std::string& source, int first, int count, const StopHook& stop,
                                 const PdfOptions& pdfOptions) {
    impl_->Append([&] {
        // Opened inside Append so that a source that cannot be opened spoils the document too. The
        // call below enters Append a second time, which is harmless: a failure sets the same state
        // twice.
        ImageDocument& doc = impl_->lastSource.Open(source);
        AppendPages(doc, first, count, stop, pdfOptions);
    });
}

void DocumentWriter::AppendPages(ImageDocument& source, int first, int count, const StopHook& stop,
                                 const PdfOptions& pdfOptions) {
    impl_->Append([&] {
        // A PDF into a PDF counts its pages as they are stored (all of them).
        const int pages = source.Format() == "PDF" && impl_->pdf ? -1 : source.PageCount(pdfOptions);
        // The -1 skips this check for a PDF going into a PDF; AddPdfPages then receives the range
        // as given.
        if (pages >= 0) CheckPageRange(first, count, pages, source.Path());
        if (impl_->pdf) impl_->AppendToPdf(source, first, count, stop, pdfOptions);
        else impl_->AppendToTiff(source, first, count, stop, pdfOptions);
    });
}

void DocumentWriter::AppendPage(const Raster& page, const PageSource* source) {
    impl_->Append([&] {
        if (page.Empty()) RaiseVxError("No page to write");
        if (impl_->pdf) {
            impl_->pdf->AddRasterPage(page, source);
            // Leaves only the lambda, passing over the TIFF page counter.
            return;
        }
        if (!impl_->TryCopyStoredTiffPage(page, source)) WriteTiffPage(*impl_->tiff, page, source, impl_->options);
        ++impl_->addedPages;
    });
}

void DocumentWriter::Commit(const BeforeLastStep& beforeLastStep) {
    // Outside the try, so a second Commit raises but leaves the state Committed.
    impl_->RequireOpen();
    try {
        if (impl_->pdf) {
            impl_->pdf->Commit(beforeLastStep);
        } else if (impl_->grown) {
            impl_->grown->Commit(impl_->addedPages, beforeLastStep);
        } else {
            if (impl_->addedPages == 0) RaiseVxError("No pages to write into " + impl_->dest);
            // Closing finishes the file on disk before it is reopened for checking. On this route
            // existingPages is 0, so 3 added pages means pages 1 to 3 are all walked.
            impl_->tiff->Close();
            VerifyTiffPages(impl_->file->TempPath(), impl_->dest, impl_->existingPages + 1,
                            impl_->existingPages + impl_->addedPages);
            // The hook sees the temporary file after it has passed the check and before it takes
            // dest's place.
            if (beforeLastStep) beforeLastStep(impl_->file->TempPath());
            CommitReplacingFile(*impl_->file);
        }
    } catch (...) {
        impl_->state = Impl::State::Spoiled;
        throw;
    }
    impl_->state = Impl::State::Committed;
}

void DocumentWriter::Abandon() {
    // After a Commit nothing is dropped, the lock included; it is held until the writer is
    // destroyed.
    if (impl_->state == Impl::State::Committed) return;
    impl_->state = Impl::State::Abandoned;
    // The order matters: the borrowed pointer is cleared before its owners, the handle closes
    // before its temporary file is dropped, and the lock goes last so that the next writer finds
    // the folder already restored.
    impl_->tiff = nullptr;
    impl_->grown.reset();
    impl_->newTiff.reset();
    impl_->file.reset();
    impl_->pdf.reset();
    impl_->lock.reset();
}

}  // namespace sv::vx

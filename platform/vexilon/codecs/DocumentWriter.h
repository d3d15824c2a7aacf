// One output document (TIFF or PDF) being built: the documents phase opens one writer per
// output document, appends the runs of pages that go into it, and commits once.
//
//   DocumentWriter doc(dest, DocumentWriter::Start::Append, writeOptions);  // or Start::New
//   doc.AppendPages(scanFile, 3, 2, stop);   // pages 3-4 of any TIFF, PDF, JPEG, PNG, BMP, GIF
//   doc.AppendPages(openedScan, 5, 1, stop); // from an ImageDocument the caller keeps open
//   doc.AppendPage(raster, &source);         // a page the caller decoded (or changed)
//   doc.Commit();                            // or doc.Abandon(), or let it go out of scope
//
// - Dest's pages do not change before Commit. A new document is built in a temporary file
//   beside dest (TIFF) or in memory (PDF: dest's pages read once, the whole document written
//   once; the stored data of TIFF pages is read from their files only then, so those files
//   must not change before Commit, or Commit raises); Commit writes, syncs and renames it over
//   dest (foundation's ReplacingFile). Pages appended to an existing TIFF are written after
//   its end in place (TiffAppendFile.h): Commit links them in with a last small write, so an
//   append costs what its own pages cost, however long dest is. Abandon, an exception or the
//   destructor without Commit leave dest exactly as it was (cut back to its old length) and no
//   temporary file behind.
// - Each page is copied as it is stored where the output can hold it (TIFF strips, G4 and
//   JPEG data into PDF, PDF pages into PDF), else decoded and encoded anew (WriteOptions).
//   What is checked of a page copied as stored: a TIFF page's layout is one the component
//   decodes (size, depth, photometric, a codec libtiff has) and each strip or tile lies whole
//   within its file; a PDF page is a page dictionary. Its data is not decoded (that costs what
//   reading the page costs): damaged data is copied byte for byte as the input holds it, and
//   reading the input's page is what reports it. A page failing these checks is refused.
// - Writers into one folder take turns, also those of other programs (FolderWriteLock.h): a
//   writer waits in its constructor while another one writes into the folder, and holds the
//   folder until Abandon or its end (after Commit, so that the caller can still note what the
//   write left), so appends of two programs to one document never write over each other's pages.
// - Pages are appended at the end in the order given; the cost of a document is linear in
//   its pages, however many appends build it.
// - Errors are SvErrors. Once an append raises (a missing source, a bad page number, an
//   unreadable page, a stop between pages) the writer is spoiled: Commit raises and dest
//   stays as it was, so a document is either written whole or not at all.
//
// Threads: a writer, and the ImageDocument sources passed to it, are used by one thread at a
// time; different writers may run on different threads, also into different documents from the
// same source file (writers into one folder take turns; a thread holds one writer at a time).
#pragma once

#include "foundation/StopHook.h"
#include "platform/vexilon/codecs/FolderWriteLock.h"
#include "platform/vexilon/codecs/PageAppendOptions.h"
#include "platform/vexilon/codecs/PageSource.h"
#include "platform/vexilon/codecs/PdfOptions.h"
#include "platform/vexilon/Raster.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace sv::vx {

class ImageDocument;
class RenderProcess;

class DocumentWriter {
public:
    enum class Start {
        New,     // the document holds only the pages appended (dest replaced on Commit)
        Append,  // dest's pages first (a new document when dest is missing)
    };

    // An existing TIFF that the appends grow in place: its old length and where Commit links the
    // new pages in (see TiffAppendFile.h); what undoes the append, also after Commit. None when
    // dest is written whole (a new file, a PDF, Start::New), replaced by a rename on Commit.
    struct InPlaceGrowth {
        std::uint64_t oldLength = 0;
        std::uint64_t linkOffset = 0;
        std::size_t linkSize = 0;
    };
    // What a caller brings to the write: the lock of dest's folder when it holds it already (it
    // chose dest's name under it, so no other writer can take that name in between), what
    // to do once dest has been looked at and before anything is written beside it or into it
    // (a journal notes the write there, so that nothing it leaves is unknown to it): given the
    // growth in place (see Growth), none when dest is written whole; and the render process of
    // the PDF pages it decodes (RenderProcess.h), which outlives the writer and serves the
    // writers one after another (null: the writer starts its own). Made with braces (`Turn{}`,
    // `Turn{lock}`), which leave the members not given empty.
    struct Turn {
        std::optional<FolderWriteLock> held;
        std::function<void(const std::optional<InPlaceGrowth>& growth)> beforeFirstWrite;
        RenderProcess* renderer;
    };

    // Opens the document. `format` is "TIFF" or "PDF"; left empty it is the existing dest's
    // content when appending to it, else dest's extension (.tif, .tiff, .pdf). Raises for
    // another format, an existing dest that cannot be read, or (TIFF) a folder that cannot
    // take the temporary file.
    DocumentWriter(const std::string& dest, Start start, const WriteOptions& options, std::string format = "",
                   Turn turn = {});
    ~DocumentWriter();  // abandons unless committed
    DocumentWriter(const DocumentWriter&) = delete;
    DocumentWriter& operator=(const DocumentWriter&) = delete;

    const std::string& Destination() const;
    const std::string& Format() const;  // "TIFF" or "PDF"
    // Pages the document has so far (dest's own when appending, plus those appended).
    int PageCount() const;

    std::optional<InPlaceGrowth> Growth() const;

    // Appends `count` pages of the file `source` from 1-based `first`. The writer keeps the
    // source it read last open, so runs from one file in a row open it once. A PDF source
    // is read as `pdfOptions` say when its pages must be decoded (into a TIFF). Asks the stop
    // hook between pages.
    void AppendPages(const std::string& source, int first, int count, const StopHook& stop = NeverStop(),
                     const PdfOptions& pdfOptions = {});
    // The same from a document the caller opened and keeps (ImageDocument.h), which may serve
    // several writers one after another.
    void AppendPages(ImageDocument& source, int first, int count, const StopHook& stop = NeverStop(),
                     const PdfOptions& pdfOptions = {});
    // Appends a decoded page; `source` (may be null) says where it came from while its pixels
    // are unchanged, so that the stored data is copied instead of encoded again.
    void AppendPage(const Raster& page, const PageSource* source);

    // Writes the document over dest (see above). Raises when an append failed before or the
    // write fails; dest is then as it was. beforeLastStep: see PageAppendOptions.h.
    void Commit(const BeforeLastStep& beforeLastStep = {});
    // Drops the document; dest stays as it was. Later appends and Commit raise.
    void Abandon();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace sv::vx

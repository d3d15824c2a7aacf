// PDF output through qpdf: pages of other PDF files copied losslessly (resources
// they do not use dropped), and image pages embedded as CCITT G4, JPEG data passed
// through unchanged, or Flate, each page sized from its image's resolution.
#pragma once

#include "foundation/StopHook.h"
#include "platform/vexilon/codecs/PageAppendOptions.h"
#include "platform/vexilon/codecs/PageSource.h"
#include "platform/vexilon/Raster.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Buffer;  // qpdf's

namespace sv::vx {

class ImageDocument;

// Encoded bytes left in their file until the document is written (a TIFF page's strip), so
// that a long document never holds its pages' data in memory. The file must then still be
// the one it was when the page was added (same device, inode, size and modification time).
struct StoredBytes {
    std::string path;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    bool reverseBits = false;  // G4 data stored least significant bit first
    std::uint64_t device = 0, inode = 0, fileSize = 0;
    std::int64_t modifiedNs = 0;
};

// One image as a PDF image XObject takes it: already-encoded data and its filter.
struct PdfPageImage {
    enum class Filter { CcittG4, Dct, Flate };
    Filter filter = Filter::Flate;
    int width = 0;
    int height = 0;
    int components = 1;        // 1 grey / bilevel, 3 RGB, 4 CMYK
    int bitsPerComponent = 8;  // 1 for G4
    bool invert = false;       // /Decode [1 0 ...]: G4 data coded MinIsBlack, Adobe CMYK JPEG
    bool noColorTransform = false;  // DCT data stored as RGB (/ColorTransform 0)
    double xDpi = 0;           // page size = pixels * 72 / dpi; 72 dpi when not given
    double yDpi = 0;
    std::shared_ptr<Buffer> data;  // encoded bytes, as the filter reads them (handed to the PDF uncopied)
    std::optional<StoredBytes> stored;  // or where they lie, read when the document is written
};

// A PDF document being assembled: dest's existing pages first when appending, then
// the pages added. Nothing touches dest until Commit(), which writes a temporary
// file beside dest and renames it over. Errors are SvErrors.
class PdfOutput {
public:
    PdfOutput(std::string dest, bool append, WriteOptions options);
    ~PdfOutput();
    PdfOutput(const PdfOutput&) = delete;
    PdfOutput& operator=(const PdfOutput&) = delete;

    // Copies `count` pages of the PDF `source` from 1-based `first`. Raises when the stop
    // hook asks to stop (between pages, as AddTiffPages), and for a page whose page object
    // no PDF reader takes (a stream instead of a dictionary). A source is read once per
    // output, however many runs come from it (again when it changed on disk).
    void AddPdfPages(const std::string& source, int first, int count, const StopHook& stop = NeverStop());
    // Adds a page that shows one image over its whole area; the page keeps the image's data.
    void AddImagePage(const PdfPageImage& image);
    // Adds a page holding a decoded page: an unchanged PDF page is copied, an
    // unchanged JPEG page keeps its bytes, a stored G4 TIFF page keeps its G4 data;
    // otherwise 1 bit becomes G4 and grey or colour becomes Flate.
    void AddRasterPage(const Raster& page, const PageSource* source);
    // Adds `count` pages of the TIFF `source` from 1-based `first`, G4 and JPEG
    // strips passed through where a PDF can take them as they are. Raises when the stop
    // hook asks to stop (between pages: the pages added so far stay until Commit or the
    // output's end, which leaves dest as it was).
    void AddTiffPages(const std::string& source, int first, int count, const StopHook& stop = NeverStop());
    // The same from a TIFF the caller opened (its handle walks on from the page it stands on).
    void AddTiffPages(ImageDocument& source, int first, int count, const StopHook& stop = NeverStop());

    int PageCount() const;
    void Commit(const BeforeLastStep& beforeLastStep = {});

private:
    void AddImagePageUnguarded(const PdfPageImage& image);

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// An image from JPEG file bytes, passed through as DCT; throws when the bytes are
// no JPEG a PDF reader decodes.
PdfPageImage JpegPageImage(const std::vector<std::uint8_t>& jpeg);

// An image from a decoded page: G4 for 1 bit, Flate otherwise.
PdfPageImage RasterPageImage(const Raster& page);

}  // namespace sv::vx

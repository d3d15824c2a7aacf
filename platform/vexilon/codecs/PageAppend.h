// Page appends and single-page saves of the imaging component: the "AppendPages["
// and "Jpeg2Tiff[" commands, the "PdfAppendImagePages" and "PdfAppendPdfPages"
// parameters, and writing a loaded page to a file (SaveAs, AppendPage). Each call builds
// its document with one DocumentWriter (DocumentWriter.h): dest is replaced only when the
// whole call succeeded.
//
// A page append description reads "<dest>?src=<source>?page=<first>?pages=<count>"
// with decimal numbers; Jpeg2Tiff takes "<dest>?src=<source>".
#pragma once

#include "foundation/StopHook.h"
#include "platform/vexilon/codecs/PageAppendOptions.h"
#include "platform/vexilon/codecs/PageSource.h"
#include "platform/vexilon/Raster.h"

#include <optional>
#include <string>

namespace sv::vx {

struct PageAppendDescription {
    std::string dest;
    std::string source;
    int first = 0;   // 1-based (0 with count 0: the whole of a single-image file)
    int count = 0;
};

// Splits a description; nullopt when a part is missing or a number is malformed.
// With bPagesRequired false the "?page=...?pages=..." part may be left out.
std::optional<PageAppendDescription> ParsePageAppendDescription(const std::string& text, bool bPagesRequired = true);

// The commands take the text between "AppendPages[" / "Jpeg2Tiff[" and the closing
// "]", and answer the empty text on success or an error text. Page copying asks the stop
// hook between pages; stopped, it answers that error and leaves dest as it was.
std::string RunAppendPagesCommand(const std::string& argument, const WriteOptions& options,
                                  const StopHook& stop = NeverStop());
std::string RunJpeg2TiffCommand(const std::string& argument, const WriteOptions& options);

// The PDF appends: the source is a TIFF or JPEG file (image pages) or a PDF file
// (PDF pages). Throw SvError, also when the stop hook asks to stop (dest is then left as
// it was).
void PdfAppendImagePages(const std::string& description, const WriteOptions& options,
                         const StopHook& stop = NeverStop());
void PdfAppendPdfPages(const std::string& description, const WriteOptions& options,
                       const StopHook& stop = NeverStop());

// Appends `count` pages of the TIFF `source` from 1-based `first` to the TIFF `dest`
// (created when missing), copied as stored where possible. Throws SvError, also when the
// stop hook asks to stop (between pages).
void AppendTiffPages(const std::string& dest, const std::string& source, int first, int count,
                     const WriteOptions& options, const StopHook& stop = NeverStop());

// Appends the JPEG file `source` as a new page to the TIFF `dest` (created when missing),
// its JPEG data kept unchanged where TIFF allows, else recompressed as JPEG.
void AppendJpegToTiff(const std::string& dest, const std::string& source, const WriteOptions& options);

// Writes one page into a TIFF file: appended to dest when `append` (dest created when
// missing), else as a new single-page file. An unchanged TIFF page is copied as stored.
void WriteTiffFile(const std::string& dest, const Raster& page, const PageSource* source, const WriteOptions& options,
                   bool append);

// The format name of a file as the writers see it: of its content when it exists
// ("TIFF", "PDF", "JPEG", "PNG", "BMP", "GIF" or ""), else of its extension.
std::string WriterFormatOf(const std::string& path);

// Writes the page as a new single-page file in the format that the path's extension
// names (tif/tiff, pdf, jpg/jpeg, png, bmp, gif), replacing any file there.
void SavePageAs(const std::string& path, const Raster& page, const PageSource* source, const WriteOptions& options);

// Appends the page to a TIFF or PDF file, created when missing; the existing file's
// content decides its format. Throws SvError for other formats.
void AppendPageToFile(const std::string& path, const Raster& page, const PageSource* source,
                      const WriteOptions& options);

}  // namespace sv::vx

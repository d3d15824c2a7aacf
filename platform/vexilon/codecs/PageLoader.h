// Opening pages of any supported image file by its content: TIFF, PDF, JPEG, BMP,
// PNG and GIF. Missing files, unknown formats and bad page numbers raise a clear
// sv::SvError.
#pragma once

#include "platform/vexilon/codecs/ImageDocument.h"
#include "platform/vexilon/codecs/LoadedPage.h"
#include "platform/vexilon/codecs/PdfOptions.h"

#include <string>

namespace sv::vx {

// The file's format name; raises when the file is missing or of no supported format.
std::string RequireImageFormat(const std::string& path);

// Number of pages in the file (PDF: as the options count them). The file is read through
// `last` when given (kept open for the next call), else opened for this call.
int PageCount(const std::string& path, const PdfOptions& pdfOptions = {}, LastImageDocument* last = nullptr);

// Decodes page `page` (1-based) of the file, read as PageCount reads it, within the page's
// budget (one of its own when none is given); a PDF page's rendering ends when the stop hook asks.
LoadedPage LoadPage(const std::string& path, int page, const PdfOptions& pdfOptions = {},
                    LastImageDocument* last = nullptr);
LoadedPage LoadPage(const std::string& path, int page, const PdfOptions& pdfOptions, LastImageDocument* last,
                    PageBudget& budget, const StopHook& stop = NeverStop());

}  // namespace sv::vx

/*
 * Gives page counts and decoded pages through an ImageDocument, either the one a caller keeps open
 * in `last` or a temporary that lives for a single call. The format check stands apart: the page
 * functions here do not call RequireImageFormat themselves.
 */
#include "platform/vexilon/codecs/PageLoader.h"

#include "platform/vexilon/codecs/ImageFormat.h"
#include "foundation/RegularFile.h"
#include "platform/vexilon/VxError.h"

#include <filesystem>

namespace sv::vx {

std::string RequireImageFormat(const std::string& path) {
    std::error_code ec;
    // With the error code a missing path does not throw here; it gives a status that the exists
    // check rejects.
    const auto status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status)) RaiseVxError("File not found: " + path);
    if (!std::filesystem::is_regular_file(status)) RaiseVxError("Cannot open (" + std::string(kNotRegularFile) + "): " + path);
    std::string format = DetectImageFormat(path);
    if (format.empty()) RaiseVxError("Unsupported image file format: " + path);
    return format;
}

int PageCount(const std::string& path, const PdfOptions& pdfOptions, LastImageDocument* last) {
    if (last) return last->Open(path).PageCount(pdfOptions);
    return ImageDocument(path).PageCount(pdfOptions);
}

LoadedPage LoadPage(const std::string& path, int page, const PdfOptions& pdfOptions, LastImageDocument* last) {
    PageBudget budget;
    return LoadPage(path, page, pdfOptions, last, budget);
}

LoadedPage LoadPage(const std::string& path, int page, const PdfOptions& pdfOptions, LastImageDocument* last,
                    PageBudget& budget, const StopHook& stop) {
    // Held until the return expression is done, so it spans opening the file as well as reading
    // the page.
    const PageBudget::Work work(budget);
    if (last) return last->Open(path).ReadPage(page, pdfOptions, budget, stop);
    return ImageDocument(path).ReadPage(page, pdfOptions, budget, stop);
}

}  // namespace sv::vx

// The image file object: loads a page of an image file, tells its page count, type,
// size and depth, resamples it, saves it as BMP, and carries named text parameters
// (PDF reading and writing options, page appends into PDF files). Every call clears
// ErrorText and leaves the text of its failure there; the file and page operations
// (LoadPage, PageCount, Resample, SaveToFile) also raise it as an SvError, while
// parameters and settings (including the PDF page appends) only report it there.
#pragma once

#include "platform/automation/Dispatch.h"
#include "platform/vexilon/codecs/ImageDocument.h"
#include "platform/vexilon/codecs/PageAppendOptions.h"
#include "platform/vexilon/codecs/PageSource.h"
#include "platform/vexilon/codecs/PdfOptions.h"
#include "platform/vexilon/Raster.h"

#include <cstdint>
#include <string>

namespace sv::vx {

// GetFileType codes.
namespace vxfile {
inline constexpr int kNone = 0;
inline constexpr int kBmp = 1;
inline constexpr int kJpeg = 2;
inline constexpr int kPng = 3;
inline constexpr int kGif = 4;
inline constexpr int kTiff = 10;
inline constexpr int kPdf = 20;
}  // namespace vxfile

// The type library "VxCxImageCOM" that holds the class, created on first use.
automation::TypeLibPtr VxCxImageTypeLib();

class VxCxImage : public automation::DispatchObject {
public:
    // Script-visible as "VxCxImage" (VxCxImageDispatch.cpp).
    const automation::TypeInfo& GetTypeInfo() const override;

    // Loads page `page` (1-based; 0 means the first page) of the file. PDF pages are
    // read as the "PdfRead..." / "PdfImage..." parameters say.
    void LoadPage(const std::string& path, int page);
    bool IsValid() const { return !raster_.Empty(); }
    // Pages of the file; raises (and leaves ErrorText) when it cannot be read. While
    // "PdfReadReadMode" is "1" only a PDF's scanned-image pages count (0 for none).
    int PageCount(const std::string& path);
    int GetFileType() const { return fileType_; }
    int ImageWidth() const { return raster_.width; }
    int ImageHeight() const { return raster_.height; }
    int BitsPerPixel() const { return IsValid() ? raster_.bitsPerPixel : 0; }
    // Resizes the loaded page by area averaging (mode 0). A black-and-white page
    // becomes 8-bit grey, so that the reduced page keeps its detail.
    void Resample(int width, int height, int mode);
    // Writes the loaded page to the path; type 1 = BMP, the only type.
    void SaveToFile(const std::string& path, int type);
    void CopyImage(const VxCxImage& other);

    // Parameters: "PdfReadReadMode" (0, 1, 2), "PdfImageMinimizeBpp" (0, 1),
    // "PdfImageMinImageWidth" / "Height" (-98765 for no limit), "PdfCreator",
    // "PdfTitle", "PdfAuthor", "PdfSubject", "PdfKeywords" (written into PDF files),
    // and the actions "PdfAppendImagePages" and "PdfAppendPdfPages", whose value is
    // a page append description "<dest>?src=<source>?page=<n>?pages=<count>".
    std::string GetParam(const std::string& name);
    void SetParam(const std::string& name, const std::string& value);
    bool IsParam(const std::string& name) const;

    void SetJpegQuality(std::int32_t quality);  // 1..100
    // libtiff compression codes: black-and-white 1, 2, 3, 4, 5, 8, 32773;
    // colour 1, 5, 7, 8, 32773.
    void SetTiffComprBw(std::int32_t compression);
    void SetTiffComprColor(std::int32_t compression);

    const std::string& ErrorText() const { return errorText_; }

    const Raster& Page() const { return raster_; }
    const WriteOptions& Options() const { return writeOptions_; }

private:
    // Runs fn, catching every failure into ErrorText; returns whether it succeeded.
    template <class Fn>
    bool Guard(Fn fn);
    // Runs fn, noting a failure in ErrorText and raising it again.
    template <class Fn>
    void GuardAndRaise(Fn fn);
    void Fail(const std::string& text) { errorText_ = text; }

    Raster raster_;
    PageSource source_;
    int fileType_ = vxfile::kNone;
    PdfOptions pdfOptions_;
    WriteOptions writeOptions_;
    std::string errorText_;
    LastImageDocument last_;  // the file loaded last, kept open with the process rendering its PDF pages
};

}  // namespace sv::vx

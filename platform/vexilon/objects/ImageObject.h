// The image object of the imaging component: holds one page (opened from a file or
// made by the tools), reports its size and depth, saves or appends it to a file and
// answers the text commands ("TiffInfoXml[", "HashInfoXml[", "AppendPages[",
// "Jpeg2Tiff[", and the image cash letter commands, which answer "").
#pragma once

#include "platform/automation/Dispatch.h"
#include "platform/vexilon/codecs/PageAppendOptions.h"
#include "platform/vexilon/codecs/PageSource.h"
#include "platform/vexilon/codecs/PdfOptions.h"
#include "platform/vexilon/Raster.h"

#include <memory>
#include <optional>
#include <string>

namespace sv::vx {

class ImageObject : public automation::DispatchObject {
public:
    // Loads page `page` (1-based) of a TIFF, PDF, JPEG, BMP, PNG or GIF file. On
    // failure raises and keeps the page held before.
    void OpenPage(const std::string& file, int page);

    // An independent copy: page, origin and options.
    std::shared_ptr<ImageObject> Duplicate() const;

    int Width() const { return raster_.width; }
    int Height() const { return raster_.height; }
    int BitsPerPixel() const { return raster_.Empty() ? 0 : raster_.bitsPerPixel; }
    double XResolution() const { return raster_.xDpi; }
    double YResolution() const { return raster_.yDpi; }

    // The PDF-reading settings: minimise depth, read mode, rendering resolution, then the
    // minimum image width and height (kPdfNoLimit for none); see PdfOptions.
    void PdfOptions(int minimizeBpp, int readMode, int dpi, int minImageWidth = kPdfNoLimit,
                    int minImageHeight = kPdfNoLimit);
    const sv::vx::PdfOptions& pdfOptions() const { return pdfOptions_; }

    // Writes the page as a new single-page file in the format the extension names,
    // or appends it to a TIFF or PDF file (created when missing). `option` is 1.
    void SaveAs(const std::string& file, int option = 1) const;
    void AppendPage(const std::string& file, int option = 1) const;

    // "Name[argument]" -> the command's answer. Unknown commands raise.
    std::string RunCommand(const std::string& command) const;

    // The page. Changing it through MutableRaster or SetRaster forgets where it came
    // from, so writers encode the new pixels instead of copying the file's data.
    const Raster& raster() const { return raster_; }
    Raster& MutableRaster();
    void SetRaster(Raster raster);
    const std::optional<PageSource>& Source() const { return source_; }

    WriteOptions& writeOptions() { return writeOptions_; }

    // Script-visible as "VxImage" (ImageObjectDispatch.cpp).
    const automation::TypeInfo& GetTypeInfo() const override;

private:
    void RequirePage(const char* operation) const;

    Raster raster_;
    std::optional<PageSource> source_;
    sv::vx::PdfOptions pdfOptions_;
    WriteOptions writeOptions_;
};

}  // namespace sv::vx

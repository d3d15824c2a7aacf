// The image object of the imaging component: holds one page (opened from a file or
// made by the tools), reports its size and depth, saves or appends it to a file and
// answers the text commands ("TiffInfoXml[", "HashInfoXml[", "AppendPages[",
// "Jpeg2Tiff[", and the image cash letter commands, which answer "").
//
// An image object keeps the file it read last open, so the next page of that file opens
// without reading the file again (a TIFF's next page costs one directory read).
//
// Threads: an image object, with its reading context and the readers that read it, is
// used by one thread at a time; different image objects may be used on different threads,
// except images sharing a reading context (ShareReading), which are used by one thread.
#pragma once

#include "foundation/StopHook.h"
#include "platform/automation/Dispatch.h"
#include "platform/vexilon/codecs/PageAppendOptions.h"
#include "platform/vexilon/codecs/PageSource.h"
#include "platform/vexilon/codecs/PdfOptions.h"
#include "platform/vexilon/codecs/ImageDocument.h"
#include "platform/vexilon/Raster.h"

#include <memory>
#include <optional>
#include <string>

namespace sv::vx {

class ReadingContext;

class ImageObject : public automation::DispatchObject {
public:
    ImageObject();
    // A copy has the page, origin and options, and a reading context of its own whose pages have
    // the same time.
    ImageObject(const ImageObject& other);
    ImageObject& operator=(const ImageObject&) = delete;
    ~ImageObject() override;

    // Loads page `page` (1-based) of a TIFF, PDF, JPEG, BMP, PNG or GIF file. The page's budget
    // (PageBudget.h), kept in the reading context, starts here: opening the page and every reader
    // of it count against it, and the stop hook ends a PDF page's rendering. `forReading`: the page
    // is only read by barcode readers (PdfOptions::forReading: a rendered page comes in grey). On
    // failure raises and keeps the page held before.
    void OpenPage(const std::string& file, int page, bool forReading = false);
    // Closes the file read last and ends the process that rendered its PDF pages (a session's
    // end); the next page opens them again.
    void EndRendering();
    // The file read last (for tests: its render process).
    const LastImageDocument& LastDocument() const { return last_; }
    // The process that renders its PDF pages, which the session's document writers use too.
    RenderProcess& Renderer() { return last_.Renderer(); }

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
    std::string RunCommand(const std::string& command);

    // The page. Changing it through MutableRaster or SetRaster forgets where it came
    // from, so writers encode the new pixels instead of copying the file's data.
    const Raster& raster() const { return raster_; }
    Raster& MutableRaster();
    void SetRaster(Raster raster);
    const std::optional<PageSource>& Source() const { return source_; }
    // Damage the decoder read past when the page was opened (LoadedPage::warning); empty
    // when there was none or the page was not opened from a file.
    const std::string& LoadWarning() const { return loadWarning_; }

    WriteOptions& writeOptions() { return writeOptions_; }

    // What the barcode readers of this image keep of its page (ReadingContext.h).
    ReadingContext& Reading() { return *reading_; }
    // From now on this image is read through other's reading context (its scratch memory
    // and matrix reads then serve both; results stay those of each image's own page): for
    // a short-lived copy of a page, such as one made for each pass of a script over it,
    // which would otherwise start from a fresh context every time. Both images must then
    // be used by one thread at a time; the stop hook is the shared context's.
    void ShareReading(const ImageObject& other);
    // The stop hook that its readers and its page copies ("AppendPages[") ask; it must
    // outlive the image or its next SetStopHook.
    void SetStopHook(const StopHook& stop);

    // Script-visible as "VxImage" (ImageObjectDispatch.cpp).
    const automation::TypeInfo& GetTypeInfo() const override;

private:
    void RequirePage(const char* operation) const;

    Raster raster_;
    std::optional<PageSource> source_;
    std::string loadWarning_;
    sv::vx::PdfOptions pdfOptions_;
    WriteOptions writeOptions_;
    LastImageDocument last_;  // the file whose page or facts were read last, kept open
    std::shared_ptr<ReadingContext> reading_;
};

}  // namespace sv::vx

/*
 * Keeps one page in memory with the place it came from, and passes both to the codecs that load,
 * save and append pages. OpenPage fills raster, source and load warning together; SaveAs and
 * AppendPage hand the raster on, with the source as long as the pixels are still the file's. The
 * reading context holds the time budget and stop hook that loading shares with the barcode
 * readers.
 */
#include "platform/vexilon/objects/ImageObject.h"

#include "foundation/UtilStrings.h"
#include "platform/vexilon/codecs/InfoCommands.h"
#include "platform/vexilon/codecs/PageAppend.h"
#include "platform/vexilon/codecs/PageLoader.h"
#include "platform/vexilon/VxError.h"
#include "platform/vexilon/barcodes/ReadingContext.h"

namespace sv::vx {

ImageObject::ImageObject() : reading_(std::make_shared<ReadingContext>()) {}

// last_ is not in the list, so the copy starts with no document open.
ImageObject::ImageObject(const ImageObject& other)
    : automation::DispatchObject(other),
      raster_(other.raster_),
      source_(other.source_),
      loadWarning_(other.loadWarning_),
      pdfOptions_(other.pdfOptions_),
      writeOptions_(other.writeOptions_),
      reading_(std::make_shared<ReadingContext>(other.reading_->Stop())) {
    reading_->Budget().SetTime(other.reading_->Budget().BaseTime());
}

ImageObject::~ImageObject() = default;

void ImageObject::SetStopHook(const StopHook& stop) { reading_->SetStopHook(stop); }

void ImageObject::ShareReading(const ImageObject& other) { reading_ = other.reading_; }

void ImageObject::OpenPage(const std::string& file, int page, bool forReading) {
    // Must come before LoadPage, which is given the budget that starts here.
    reading_->BeginPage();
    // A local copy, so forReading holds for this call alone. The type is qualified because inside
    // the class PdfOptions names the method.
    sv::vx::PdfOptions options = pdfOptions_;
    options.forReading = forReading;
    LoadedPage lp = LoadPage(file, page, options, &last_, reading_->Budget(), reading_->Stop());
    // Reached only once LoadPage has returned, so when it raises the three members still describe
    // the former page.
    raster_ = std::move(lp.raster);
    source_ = std::move(lp.source);
    loadWarning_ = std::move(lp.warning);
}

void ImageObject::EndRendering() { last_.Close(); }

std::shared_ptr<ImageObject> ImageObject::Duplicate() const { return std::make_shared<ImageObject>(*this); }

void ImageObject::PdfOptions(int minimizeBpp, int readMode, int dpi, int minImageWidth, int minImageHeight) {
    pdfOptions_.minimizeBpp = minimizeBpp;
    pdfOptions_.readMode = readMode;
    pdfOptions_.dpi = dpi;
    pdfOptions_.minImageWidth = minImageWidth;
    pdfOptions_.minImageHeight = minImageHeight;
}

void ImageObject::RequirePage(const char* operation) const {
    if (raster_.Empty()) RaiseVxError(std::string(operation) + ": no page is loaded");
}

void ImageObject::SaveAs(const std::string& file, int) const {
    RequirePage("SaveAs");
    SavePageAs(file, raster_, source_ ? &*source_ : nullptr, writeOptions_);
}

void ImageObject::AppendPage(const std::string& file, int) const {
    RequirePage("AppendPage");
    AppendPageToFile(file, raster_, source_ ? &*source_ : nullptr, writeOptions_);
}

std::string ImageObject::RunCommand(const std::string& command) {
    // The first '[' and the last ']' bound the argument, so it may hold brackets itself:
    // "HashInfoXml[a[1].tif]" gives a[1].tif. Text after the last ']' is ignored.
    const auto open = command.find('[');
    const auto close = command.rfind(']');
    if (open == std::string::npos || close == std::string::npos || close < open)
        RaiseVxError("Malformed command (expected Name[argument]): " + command);
    const std::string name = command.substr(0, open);
    const std::string argument = command.substr(open + 1, close - open - 1);
    auto is = [&name](const char* n) { return EqualsNoCase(name, n); };
    if (is("TiffInfoXml")) return TiffInfoXml(argument, pdfOptions_, last_);
    if (is("HashInfoXml")) return HashInfoXml(argument);
    if (is("AppendPages")) return RunAppendPagesCommand(argument, writeOptions_, reading_->Stop());
    if (is("Jpeg2Tiff")) return RunJpeg2TiffCommand(argument, writeOptions_);
    // Image cash letter files are not read: no file is one.
    if (is("IclInfoXml") || is("IclItemInfoXml") || is("IclImageInfoXml")) return "";
    RaiseVxError("Unknown command: " + name);
}

Raster& ImageObject::MutableRaster() {
    // Dropped before the caller touches a pixel, since writes through the returned reference
    // cannot be noticed here. The load warning stays, unlike in SetRaster.
    source_.reset();
    return raster_;
}

void ImageObject::SetRaster(Raster raster) {
    raster_ = std::move(raster);
    source_.reset();
    loadWarning_.clear();
}

}  // namespace sv::vx

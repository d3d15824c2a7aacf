/*
 * Adapts the imaging component's image object to the listing's image interface: commands pass
 * through unchanged, and the PDF options are spread into separate arguments. The factory gives
 * each caller an image object of its own.
 */
#include "listing/IImageInfo.h"

#include "platform/vexilon/objects/ImageObject.h"

namespace sv {

namespace {

class VexilonImageInfo final : public IImageInfo {
public:
    std::string RunCommand(const std::string& command) override { return image_.RunCommand(command); }
    void PdfOptions(const vx::PdfOptions& o) override {
        image_.PdfOptions(o.minimizeBpp, o.readMode, o.dpi, o.minImageWidth, o.minImageHeight);
    }

private:
    vx::ImageObject image_;
};

}  // namespace

std::shared_ptr<IImageInfo> MakeVexilonImageInfo() { return std::make_shared<VexilonImageInfo>(); }

}  // namespace sv

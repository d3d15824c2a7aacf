// What the listing needs of the imaging component's image object: its information commands
// ("TiffInfoXml[", "IclInfoXml[", "IclItemInfoXml[", "IclImageInfoXml[", "HashInfoXml[") that
// answer XML text or "", and its PDF-reading options. Each lister's ListingContext holds its own.
#pragma once

#include "platform/vexilon/codecs/PdfOptions.h"

#include <memory>
#include <string>

namespace sv {

class IImageInfo {
public:
    virtual ~IImageInfo() = default;
    // The answer of an information command; "" when there is none.
    virtual std::string RunCommand(const std::string& command) = 0;
    virtual void PdfOptions(const vx::PdfOptions& options) = 0;
};

// An adapter over a new image object of the imaging component.
std::shared_ptr<IImageInfo> MakeVexilonImageInfo();

}  // namespace sv

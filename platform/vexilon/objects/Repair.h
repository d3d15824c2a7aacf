// The repair object: the blank-page test on an image object's page.
//
// IsBlankPage(margin, darkLevel, maxInk, speck, reserved); 0 takes the default:
//   margin    border ignored on every side, 1/100 inch (default 70: scanner edges and
//             punch holes); 8.5% of each side when the page has no resolution
//   darkLevel luminance below which a pixel is ink, 1..255 (default: 60% of the paper's
//             brightness, at most 128, so tinted paper is not ink)
//   maxInk    ink allowed on a blank page, parts per 100 000 of the inner area (default 10)
//   speck     ink counts only where a speck x speck square is all dark (default 2), so
//             scanner noise and dust do not count
//   reserved  must be 0
#pragma once

#include "platform/vexilon/objects/ImageHolder.h"
#include "platform/vexilon/Raster.h"

namespace sv::vx {

struct BlankPageSettings {
    int margin = 0;
    int darkLevel = 0;
    int maxInk = 0;
    int speck = 0;
};

// The test itself, on a raster.
bool IsBlankRaster(const Raster& page, const BlankPageSettings& settings = {});

class Repair : public ImageHolder {
public:
    // Raises when no image with a page is set.
    bool IsBlankPage(int margin = 0, int darkLevel = 0, int maxInk = 0, int speck = 0, int reserved = 0) const;

    const automation::TypeInfo& GetTypeInfo() const override;
};

}  // namespace sv::vx

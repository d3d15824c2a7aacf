// The advanced-colour object: tone and colour changes of the page of the image
// object set as its `Image`, for enhancement scripts; each changes it in place.
//
//   ConvertToGrey()                         colour or black-and-white page -> 8-bit grey
//   BrightnessContrast(brightness, contrast)  brightness -255..255 added, contrast
//                                           -100..100 (0 keeps it) about mid-grey
//   Normalize()                             stretches the darkest 1% .. brightest 1% of
//                                           the tones over the full range (faded scans)
#pragma once

#include "platform/vexilon/objects/ImageHolder.h"

namespace sv::vx {

class AdvColor : public ImageHolder {
public:
    void ConvertToGrey();
    void BrightnessContrast(int brightness, int contrast);
    void Normalize();

    const automation::TypeInfo& GetTypeInfo() const override;
};

}  // namespace sv::vx

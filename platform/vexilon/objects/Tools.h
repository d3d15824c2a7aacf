// The tools object: geometry and clean-up of the page of the image object set as
// its `Image`, for enhancement scripts. Every operation changes that image in place.
//
//   Rotate(degrees)             clockwise; multiples of 90 turn the page exactly, other
//                               angles turn it about its centre (same size, white corners)
//   Deskew([maxDegrees = 5])    straightens text lines skewed up to maxDegrees; returns
//                               the angle it turned the page by
//   Crop(left, top, width, height)   keeps that rectangle (clipped to the page)
//   Scale(percentX[, percentY]) resizes by percent (percentY defaults to percentX)
//   Resize(width, height)       resizes to that many pixels
//   Threshold([level = 0])      black and white: luminance below level is black; 0 picks
//                               the level from the page's histogram
//   Despeckle([maxPixels = 4])  removes black specks up to maxPixels pixels (black-and-white pages)
//   Invert()                    black for white, colours reversed
#pragma once

#include "platform/vexilon/objects/ImageHolder.h"

namespace sv::vx {

class Tools : public ImageHolder {
public:
    void Rotate(double degrees);
    double Deskew(double maxDegrees = 5);
    void Crop(int left, int top, int width, int height);
    void Scale(double percentX, double percentY);
    void Resize(int width, int height);
    void Threshold(int level = 0);
    void Despeckle(int maxPixels = 4);
    void Invert();

    const automation::TypeInfo& GetTypeInfo() const override;
};

}  // namespace sv::vx

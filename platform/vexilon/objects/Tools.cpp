/*
 * Carries out page operations on the image held by the object, each fetching it through
 * RequireImage under its own name. Rotation, deskewing, cropping, resizing and thresholding build
 * a new raster from the current one and hand it to SetRaster, while Despeckle and Invert work
 * directly on the raster from MutableRaster. The lambdas in GetTypeInfo convert script arguments
 * and fill in omitted ones before calling these methods.
 */
#include "platform/vexilon/objects/Tools.h"

#include "platform/vexilon/objects/RasterOps.h"

#include <cmath>

namespace sv::vx {

void Tools::Rotate(double degrees) {
    ImageObject& img = RequireImage("Rotate");
    img.SetRaster(RotateAngle(img.raster(), degrees));
}

double Tools::Deskew(double maxDegrees) {
    ImageObject& img = RequireImage("Deskew");
    // A limit of zero or less falls back to 5 degrees, and a larger one is capped at 45.
    const double skew = EstimateSkew(img.raster(), maxDegrees > 0 ? std::min(maxDegrees, 45.0) : 5);
    // Below 0.05 degrees the page counts as straight: the raster is left untouched and 0 is
    // returned.
    if (std::fabs(skew) < 0.05) return 0;
    // The correction is the opposite of the estimate: a skew of 1.5 turns the page by -1.5, which
    // is also the result.
    img.SetRaster(RotateAngle(img.raster(), -skew));
    return -skew;
}

void Tools::Crop(int left, int top, int width, int height) {
    ImageObject& img = RequireImage("Crop");
    img.SetRaster(sv::vx::Crop(img.raster(), left, top, width, height));
}

void Tools::Scale(double percentX, double percentY) {
    ImageObject& img = RequireImage("Scale");
    // Written as negated comparisons so that NaN is refused too; `<= 0` would let it through.
    if (!(percentX > 0) || !(percentY > 0)) RaiseVxError("Scale: percentages must be positive");
    const Raster& r = img.raster();
    // Each side stays at least 1 pixel: 10% of 4 pixels rounds to 0 and becomes 1. Both sizes are
    // computed from r before Resize replaces the raster.
    Resize(std::max(1, static_cast<int>(std::lround(r.width * percentX / 100))),
           std::max(1, static_cast<int>(std::lround(r.height * percentY / 100))));
}

void Tools::Resize(int width, int height) {
    ImageObject& img = RequireImage("Resize");
    img.SetRaster(sv::vx::Resize(img.raster(), width, height));
}

void Tools::Threshold(int level) {
    ImageObject& img = RequireImage("Threshold");
    img.SetRaster(ToBlackWhite(img.raster(), level));
}

void Tools::Despeckle(int maxPixels) {
    sv::vx::Despeckle(RequireImage("Despeckle").MutableRaster(), maxPixels);
}

void Tools::Invert() { sv::vx::Invert(RequireImage("Invert").MutableRaster()); }

const automation::TypeInfo& Tools::GetTypeInfo() const {
    using automation::CDbl;
    using automation::CLng;
    using automation::Variant;
    using Args = std::vector<Variant>;
    namespace vbtype = automation::vbtype;
    // Built once, on the first call, and shared by every Tools object. Scale called with one
    // argument reuses it for both axes, so Scale(50) halves width and height.
    static const automation::TypeInfo info = [] {
        automation::DispatchClass<Tools> cls("VxTools", "{6C1F3A20-5B1E-4C59-9A61-2F0D7E3B9A03}", VexilonTypeLib());
        AddImageProperty(cls)
            .Method("Rotate", 1, [](Tools& t, Args& a) { t.Rotate(CDbl(a[0])); }, vbtype::kVoid)
            .Method("Deskew", 1, [](Tools& t, Args& a) { return t.Deskew(ArgOr(a, 0, 5.0)); }, vbtype::kDouble, 1)
            .Method("Crop", 4, [](Tools& t, Args& a) { t.Crop(CLng(a[0]), CLng(a[1]), CLng(a[2]), CLng(a[3])); },
                    vbtype::kVoid)
            .Method("Scale", 2, [](Tools& t, Args& a) { t.Scale(CDbl(a[0]), ArgOr(a, 1, CDbl(a[0]))); },
                    vbtype::kVoid, 1)
            .Method("Resize", 2, [](Tools& t, Args& a) { t.Resize(CLng(a[0]), CLng(a[1])); }, vbtype::kVoid)
            .Method("Threshold", 1, [](Tools& t, Args& a) { t.Threshold(ArgOr(a, 0, 0)); }, vbtype::kVoid, 1)
            .Method("Despeckle", 1, [](Tools& t, Args& a) { t.Despeckle(ArgOr(a, 0, 4)); }, vbtype::kVoid, 1)
            .Method("Invert", 0, [](Tools& t, Args&) { t.Invert(); }, vbtype::kVoid);
        return cls.Build();
    }();
    return info;
}

}  // namespace sv::vx

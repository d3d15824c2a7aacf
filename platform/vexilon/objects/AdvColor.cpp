/*
 * Changes the tones of the image page held by the base class and offers these operations to
 * scripts. Each method first goes through RequireImage, which raises an error naming the operation
 * when no page is set, then works on the shared image object, so other holders of that object see
 * the change.
 */
#include "platform/vexilon/objects/AdvColor.h"

#include "platform/vexilon/objects/RasterOps.h"

#include <algorithm>
#include <array>

namespace sv::vx {

void AdvColor::ConvertToGrey() {
    ImageObject& img = RequireImage("ConvertToGrey");
    // A page already at 8 bits is left untouched.
    if (img.raster().bitsPerPixel != 8) img.SetRaster(ToGrey(img.raster()));
}

void AdvColor::BrightnessContrast(int brightness, int contrast) {
    AdjustBrightnessContrast(RequireImage("BrightnessContrast").MutableRaster(), brightness, contrast);
}

void AdvColor::Normalize() {
    ImageObject& img = RequireImage("Normalize");
    // Bytes of a 1-bit page hold packed pixels, not tones, so a tone map would scramble them.
    if (img.raster().bitsPerPixel == 1) return;
    std::array<long, 256> hist{};
    // Colour channels are pooled into one histogram and later share one map.
    for (auto v : img.raster().data) ++hist[v];
    const long total = static_cast<long>(img.raster().data.size());
    int lo = 0, hi = 255;
    // Stops at the first tone where the running count reaches 1%: with 1000 bytes, the tenth
    // darkest.
    for (long seen = 0; lo < 255 && (seen += hist[lo]) * 100 < total;) ++lo;
    for (long seen = 0; hi > 0 && (seen += hist[hi]) * 100 < total;) --hi;
    // A page of a single tone has no range to stretch and would divide by zero below.
    if (hi <= lo) return;
    std::array<std::uint8_t, 256> map{};
    // With lo 50 and hi 200, tone 125 becomes 75 * 255 / 150 = 127, and tones below 50 become 0.
    for (int i = 0; i < 256; ++i) map[i] = static_cast<std::uint8_t>(std::clamp((i - lo) * 255 / (hi - lo), 0, 255));
    for (auto& v : img.MutableRaster().data) v = map[v];
}

const automation::TypeInfo& AdvColor::GetTypeInfo() const {
    using automation::CLng;
    using automation::Variant;
    using Args = std::vector<Variant>;
    namespace vbtype = automation::vbtype;
    static const automation::TypeInfo info = [] {
        automation::DispatchClass<AdvColor> cls("VxAdvColor", "{6C1F3A20-5B1E-4C59-9A61-2F0D7E3B9A04}",
                                                VexilonTypeLib());
        AddImageProperty(cls)
            .Method("ConvertToGrey", 0, [](AdvColor& c, Args&) { c.ConvertToGrey(); }, vbtype::kVoid)
            .Method("BrightnessContrast", 2, [](AdvColor& c, Args& a) { c.BrightnessContrast(CLng(a[0]), CLng(a[1])); },
                    vbtype::kVoid)
            .Method("Normalize", 0, [](AdvColor& c, Args&) { c.Normalize(); }, vbtype::kVoid);
        return cls.Build();
    }();
    return info;
}

}  // namespace sv::vx

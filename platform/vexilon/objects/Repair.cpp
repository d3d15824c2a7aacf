/*
 * Decides whether a page is blank by counting small solid dark squares inside its margins and
 * comparing the count with a limit that grows with the area. Settings of zero or less select
 * defaults, which is how script arguments that are left out take effect. IsBlankPage passes the
 * object's image to IsBlankRaster, which does the work and leaves the raster unchanged.
 */
#include "platform/vexilon/objects/Repair.h"

#include "platform/vexilon/objects/RasterOps.h"
#include "platform/vexilon/objects/VexilonTypeLib.h"
#include "platform/vexilon/VxError.h"

#include <algorithm>
#include <array>

namespace sv::vx {

namespace {

// The paper's brightness: the 90th percentile of a sample of the area.
int PaperLevel(const Raster& r, int x0, int y0, int x1, int y1) {
    std::array<long, 256> hist{};
    long n = 0;
    // Samples about 200 positions along the shorter side: an area of 1000 x 2000 is read at every
    // fifth pixel.
    const int step = std::max(1, std::min(x1 - x0, y1 - y0) / 200);
    for (int y = y0; y < y1; y += step)
        for (int x = x0; x < x1; x += step, ++n) ++hist[GreyAt(r, x, y)];
    long seen = 0;
    for (int v = 0; v < 256; ++v) {
        seen += hist[v];
        // Compares in whole numbers: of 1000 samples, the first value with 900 at or below it is
        // returned.
        if (seen * 10 >= n * 9) return v;
    }
    return 255;
}

}  // namespace

bool IsBlankRaster(const Raster& r, const BlankPageSettings& s) {
    if (r.Empty()) RaiseVxError("IsBlankPage: no page is loaded");
    int mx, my;
    if (r.xDpi > 0 && r.yDpi > 0) {
        // The margin is in hundredths of an inch: 70 at 300 dpi ignores 210 pixels on each side.
        const int margin = s.margin > 0 ? s.margin : 70;
        mx = static_cast<int>(r.xDpi * margin / 100.0);
        my = static_cast<int>(r.yDpi * margin / 100.0);
    } else {
        mx = static_cast<int>(r.width * 0.085);
        my = static_cast<int>(r.height * 0.085);
    }
    // Never ignore more than a third of the page on each side.
    mx = std::min(mx, r.width / 3);
    my = std::min(my, r.height / 3);
    const int x0 = mx, y0 = my, x1 = r.width - mx, y1 = r.height - my;
    if (x1 <= x0 || y1 <= y0) return true;

    int level = s.darkLevel;
    // Follows the paper's brightness, so grey paper does not count as ink: paper at 200 gives 120,
    // while paper at 240 gives 144, held to 128. On a 1-bit page luminance is 0 or 255, and 128
    // parts them.
    if (level <= 0) level = r.bitsPerPixel == 1 ? 128 : std::min(128, PaperLevel(r, x0, y0, x1, y1) * 6 / 10);
    const int speck = std::clamp(s.speck > 0 ? s.speck : 2, 1, 16);
    const double maxInk = s.maxInk > 0 ? s.maxInk : 10;
    const double area = static_cast<double>(x1 - x0) * (y1 - y0);
    // maxInk counts squares per 100000 pixels: 10 on an area of 1000000 allows 100.
    const long limit = static_cast<long>(area * maxInk / 100000.0);

    auto dark = [&](int x, int y) { return GreyAt(r, x, y) < level; };
    long ink = 0;
    // The bounds keep the whole square inside the area, so dark never reads beyond it.
    for (int y = y0; y + speck <= y1; ++y) {
        for (int x = x0; x + speck <= x1; ++x) {
            if (!dark(x, y)) continue;
            bool solid = true;
            for (int dy = 0; dy < speck && solid; ++dy)
                for (int dx = 0; dx < speck && solid; ++dx) solid = dark(x + dx, y + dy);
            // Overlapping squares count separately: with speck 2 a lone pixel adds nothing and a 3
            // x 3 block adds 4. The scan ends as soon as the limit is passed.
            if (solid && ++ink > limit) return false;
        }
    }
    return true;
}

// The last argument is accepted but not used.
bool Repair::IsBlankPage(int margin, int darkLevel, int maxInk, int speck, int) const {
    return IsBlankRaster(RequireImage("IsBlankPage").raster(), {margin, darkLevel, maxInk, speck});
}

const automation::TypeInfo& Repair::GetTypeInfo() const {
    using automation::Variant;
    static const automation::TypeInfo info = [] {
        automation::DispatchClass<Repair> cls("VxRepair", "{6C1F3A20-5B1E-4C59-9A61-2F0D7E3B9A01}", VexilonTypeLib());
        AddImageProperty(cls).Method(
            "IsBlankPage", 5,
            [](Repair& r, std::vector<Variant>& a) {
                return r.IsBlankPage(ArgOr(a, 0, 0), ArgOr(a, 1, 0), ArgOr(a, 2, 0), ArgOr(a, 3, 0), ArgOr(a, 4, 0));
            },
            automation::vbtype::kBoolean, 5);
        return cls.Build();
    }();
    return info;
}

}  // namespace sv::vx

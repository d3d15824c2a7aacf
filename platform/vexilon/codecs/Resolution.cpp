/*
 * Converts stated resolutions to dots per inch, with 0 for one missing or out of range.
 */
#include "platform/vexilon/codecs/Resolution.h"

namespace sv::vx {

double SaneDpi(double dpi) {
    // Written so that NaN fails the test too.
    return dpi >= kMinDpi && dpi <= kMaxDpi ? dpi : 0;
}

PageDpi SanePageDpi(double xDpi, double yDpi) {
    PageDpi dpi{SaneDpi(xDpi), SaneDpi(yDpi)};
    // Only Y is filled in: 300 and 0 become 300 and 300, 0 and 300 stay.
    if (dpi.y == 0) dpi.y = dpi.x;
    return dpi;
}

double DpiFromTiff(double value, std::uint16_t unit) {
    constexpr std::uint16_t kCentimetre = 3;  // RESUNIT_CENTIMETER
    return SaneDpi(unit == kCentimetre ? value * 2.54 : value);
}

double DpiFromJfif(double density, int unit) {
    if (unit == 1) return SaneDpi(density);
    if (unit == 2) return SaneDpi(density * 2.54);
    return 0;
}

double DpiFromDotsPerMeter(double dotsPerMeter) { return SaneDpi(dotsPerMeter * 0.0254); }

double ScaledDpi(double dpi, int toPixels, int fromPixels) {
    // 300 dpi resized from 2000 to 1000 pixels gives 150; the test prevents division by zero.
    return fromPixels > 0 ? SaneDpi(dpi * toPixels / fromPixels) : 0;
}

}  // namespace sv::vx

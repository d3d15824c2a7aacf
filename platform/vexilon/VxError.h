// Errors of the imaging component: every failure (unreadable file, bad page number,
// damaged data) is raised as one sv::SvError with number 1 and a readable text.
#pragma once

#include "foundation/StopHook.h"
#include "foundation/SvError.h"

#include <string>

namespace sv::vx {

inline constexpr const char* kVxErrorSource = "Vexilon";

[[noreturn]] inline void RaiseVxError(const std::string& description) {
    RaiseError(err::kGeneral, kVxErrorSource, description);
}

// Raises "<work> stopped" once the hook asks to stop: long work (reading a page, copying
// pages) asks between its items and ends with this error, never with a partial result.
inline void RaiseIfStopped(const StopHook& stop, const char* work) {
    if (stop.StopRequested()) RaiseVxError(std::string(work) + " stopped");
}

// Largest page the component decodes, in bytes of raster data; guards against
// damaged headers that announce enormous pages.
inline constexpr std::size_t kMaxRasterBytes = std::size_t{1} << 30;

// Most pixels of one page (an A0 sheet at 300 dpi has 140 million): damaged headers that
// announce more would cost tens of seconds to decode or render, so they are refused first.
inline constexpr long long kMaxPagePixels = 150'000'000;

// Raises unless width x height at the given depth is a sane page.
inline void CheckPageSize(long long width, long long height, int bitsPerPixel, const std::string& path) {
    if (width <= 0 || height <= 0 || width > 1'000'000 || height > 1'000'000 ||
        static_cast<unsigned long long>((width * bitsPerPixel + 7) / 8) * static_cast<unsigned long long>(height) >
            kMaxRasterBytes) {
        RaiseVxError("Unsupported page size " + std::to_string(width) + " x " + std::to_string(height) + ": " + path);
    }
    if (width * height > kMaxPagePixels) {
        RaiseVxError("Page too large: " + std::to_string(width) + " x " + std::to_string(height) +
                     " pixels, more than " + std::to_string(kMaxPagePixels) + ": " + path);
    }
}

}  // namespace sv::vx

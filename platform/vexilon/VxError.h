// Errors of the imaging component: every failure (unreadable file, bad page number,
// damaged data) is raised as one sv::SvError with number 1 and a readable text.
#pragma once

#include "foundation/StopHook.h"
#include "foundation/SvError.h"

#include <chrono>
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

// Most memory the decoding of one page may take, its raster and the decoder's own images
// together: a page that would need more is refused before it is decoded.
inline constexpr long long kMaxDecodeBytes = 500LL << 20;

// Raises unless decoding a page of width x height, taking `bytes` in all (its raster and the
// decoder's own images), stays within kMaxDecodeBytes.
inline void CheckDecodeBytes(long long width, long long height, long long bytes, const std::string& path) {
    if (bytes > kMaxDecodeBytes) {
        RaiseVxError("Page too large to decode: " + std::to_string(width) + " x " + std::to_string(height) +
                     " pixels would need " + std::to_string(bytes >> 20) + " MB, more than " +
                     std::to_string(kMaxDecodeBytes >> 20) + " MB: " + path);
    }
}

// The same at `bytesPerPixel` bytes for each pixel over all the images the decoder makes.
inline void CheckDecodeMemory(long long width, long long height, int bytesPerPixel, const std::string& path) {
    const long long pixels = width > 0 && height > 0 ? width * height : 0;
    if (pixels > kMaxDecodeBytes / bytesPerPixel) CheckDecodeBytes(width, height, pixels * bytesPerPixel, path);
}

// Longest time the decoding of one page may take where the decoder can be stopped part way
// (libtiff's RGBA image, between its bands): a page not done by then is refused.
inline constexpr std::chrono::milliseconds kMaxDecodeTime{1000};

}  // namespace sv::vx

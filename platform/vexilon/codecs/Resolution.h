// Page resolutions as files state them. A value that no scanned page can have (below 1 or
// above 100,000 dots per inch, or no finite number: a denormal, a damaged tag) counts as no
// resolution, as a missing one does: every reader path takes its resolution through these
// functions, so every writer gives a page of a sane size that opens again.
#pragma once

#include <cstdint>

namespace sv::vx {

inline constexpr double kMinDpi = 1;
inline constexpr double kMaxDpi = 100000;

// dpi itself within kMinDpi..kMaxDpi, else 0 (no resolution).
double SaneDpi(double dpi);

// A page's X and Y resolution, each sane or 0, with a missing Y taken to equal X: what readers
// report and writers store.
struct PageDpi {
    double x = 0;
    double y = 0;
};
PageDpi SanePageDpi(double xDpi, double yDpi);

// A TIFF resolution tag's value in its ResolutionUnit: per centimetre for RESUNIT_CENTIMETER,
// per inch for any other unit (files that say "no unit" mean inches).
double DpiFromTiff(double value, std::uint16_t unit);

// A JFIF density in its unit: 1 per inch, 2 per centimetre; 0 (an aspect ratio only) and
// unknown units give no resolution.
double DpiFromJfif(double density, int unit);

// A resolution in dots per metre (PNG, BMP, Qt's images).
double DpiFromDotsPerMeter(double dotsPerMeter);

// The resolution of a page resized from `fromPixels` to `toPixels` along one axis.
double ScaledDpi(double dpi, int toPixels, int fromPixels);

}  // namespace sv::vx

// Pages of the imaging benchmarks, made by code: A4 300-dpi black-and-white pages that
// compress in G4 about as scanned text does.
#pragma once

#include "platform/vexilon/Raster.h"

#include <random>

namespace sv::vx::bench {

// A text-like A4 page: rows of small dark blocks, different per seed.
inline Raster TextPage(unsigned seed) {
    Raster r = Raster::Blank(2480, 3508, 1, 300, 300);
    std::mt19937 rng(seed);
    for (int line = 200; line + 40 < 3300; line += 60) {
        for (int x = 200; x + 30 < 2280;) {
            const int w = 12 + static_cast<int>(rng() % 18);
            if (rng() % 6 != 0) {
                for (int y = line; y < line + 32; ++y)
                    for (int dx = 0; dx < w; ++dx)
                        if (y < line + 4 || dx < 3 || (y - line) % 11 < 3) r.SetBlack1(x + dx, y, true);
            }
            x += w + 6;
        }
    }
    return r;
}

}  // namespace sv::vx::bench

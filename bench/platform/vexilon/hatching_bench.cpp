// Pages of hatching from a generator of its own (HatchPages.h: shapes filled with lines at any
// angle, crossed or not, of spacing even, grouped, jittered or graded, of one pen or of pens in
// turn or at random, solid or dashed, straight or wavy), sparse, busy or covering the page, at
// 1 and 8 bits. Each is read with the 1-D reporting set (Code 39, Code 128, Interleaved 2 of 5,
// EAN-13) at any angle, along the page's rows and columns only, and by bare ZXing-cpp for the
// same formats, one after another in every iteration, on this thread's processor time; reported:
// each read's milliseconds, any angle ÷ rows and columns (it should stay within 1.2), and any
// angle ÷ bare ZXing-cpp. A page of hatching holds no symbol: no read finds one.
#include "platform/vexilon/barcodes/ReaderSettings.h"
#include "platform/vexilon/barcodes/ReadingContext.h"

#include "platform/vexilon/objects/RasterOps.h"
#include "tests/support/HatchPages.h"

#include <ZXing/ReadBarcode.h>
#include <benchmark/benchmark.h>

#include <array>
#include <ctime>
#include <map>
#include <string>
#include <tuple>

namespace sv::vx {
namespace {

double ThreadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Two copies of the page, read in turn so that no read is served by the one before.
const std::array<Raster, 2>& Hatched(unsigned seed, int density, int bpp) {
    static std::map<std::tuple<unsigned, int, int>, std::array<Raster, 2>> cache;
    auto& slot = cache[{seed, density, bpp}];
    if (slot[0].Empty()) {
        slot[0] = test::HatchedPage(seed, static_cast<test::HatchDensity>(density), bpp, 300, seed % 2 == 1);
        slot[1] = slot[0];
    }
    return slot;
}

void BM_HatchedPage(benchmark::State& state) {
    const unsigned seed = static_cast<unsigned>(state.range(0));
    const int density = static_cast<int>(state.range(1)), bpp = static_cast<int>(state.range(2));
    static const char* densities[] = {"sparse", "busy", "covered"};
    state.SetLabel(std::string(densities[density]) + " hatching, seed " + std::to_string(seed));
    const auto& pages = Hatched(seed, density, bpp);
    ReaderSettings any;
    any.type = sym::kCode39 | sym::kCode128 | sym::kI25 | sym::kEan13;
    any.directions = dir::kAnyAngle;
    ReaderSettings upright = any;
    upright.directions = dir::kBoth;
    // Bare ZXing-cpp reads the page as 8-bit grey.
    const Raster grey = bpp == 1 ? ToGrey(pages[0]) : pages[0];
    const ZXing::ImageView view(grey.data.data(), grey.width, grey.height, ZXing::ImageFormat::Lum,
                                static_cast<int>(grey.stride));
    ZXing::DecodeHints hints;
    hints
        .setFormats(ZXing::BarcodeFormat::Code39 | ZXing::BarcodeFormat::Code128 | ZXing::BarcodeFormat::ITF |
                    ZXing::BarcodeFormat::EAN13)
        .setTryHarder(true)
        .setTryRotate(true)
        .setTryDownscale(false);
    ReadingContext context;
    // The context's memory is taken once, by whichever read comes first: both are read once
    // before the reads timed, so that neither pays for it.
    for (const ReaderSettings* settings : {&any, &upright}) ReadPageBarcodes(*settings, pages[1], context);
    double anyMs = 0, uprightMs = 0, bareMs = 0;
    std::size_t found = 0, i = 0;
    for (auto _ : state) {
        // Which read goes first changes from iteration to iteration.
        const bool anyFirst = i % 2 == 0;
        for (int k = 0; k < 2; ++k) {
            const bool anyNow = (k == 0) == anyFirst;
            const double t0 = ThreadMs();
            found += ReadPageBarcodes(anyNow ? any : upright, pages[i++ % 2], context).size();
            (anyNow ? anyMs : uprightMs) += ThreadMs() - t0;
        }
        const double t0 = ThreadMs();
        found += ZXing::ReadBarcodes(view, hints).size();
        bareMs += ThreadMs() - t0;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["any_ms"] = anyMs / n;
    state.counters["upright_ms"] = uprightMs / n;
    state.counters["any_per_upright"] = anyMs / uprightMs;
    state.counters["zxing_ms"] = bareMs / n;
    state.counters["any_per_zxing"] = anyMs / bareMs;
    state.counters["barcodes"] = static_cast<double>(found);
}

BENCHMARK(BM_HatchedPage)
    ->ArgsProduct({{1, 2, 3, 4, 5, 6}, {0, 1, 2}, {1, 8}})
    ->ArgNames({"seed", "density", "bpp"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sv::vx

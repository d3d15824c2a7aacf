// Thumbnail cost of the page picker's strip: one A4 page (300 dpi black and white, 200 dpi
// colour) loaded from a TIFF and reduced to its 100 x 130 thumbnail, against Qt's own smooth
// scaling of the same page (QImage::scaled). The render benchmarks report "x_qt_scaled": their
// CPU time as a multiple of Qt's (CPU time of this thread, so that other work on the machine
// does not tilt the ratio). One page is the time the strip holds the event loop.

#include "editors/RasterImage.h"
#include "editors/ThumbStripModel.h"
#include "platform/vexilon/objects/VxCxImage.h"
#include "tests/support/Fixtures.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include <time.h>

namespace {

using namespace sv;

double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct Page {
    sv::test::TempDir dir;
    std::string path;
    double qtSeconds = 0;  // QImage::scaled of the same page, once measured
};

Page& PageOf(int bits) {
    static std::map<int, Page> pages;
    Page& page = pages[bits];
    if (page.path.empty()) {
        page.path = page.dir.File("page.tif");
        const vx::Raster raster = bits == 1 ? vx::test::MakePattern(2480, 3508, 1, 300, 5)
                                            : vx::test::MakePattern(1654, 2339, 24, 200, 5);
        vx::test::TiffOptions options;
        options.compression = bits == 1 ? 4 : 5;
        vx::test::WriteTiff(page.path, {raster}, options);
    }
    return page;
}

double QtScaledSeconds(Page& page) {
    if (page.qtSeconds > 0) return page.qtSeconds;
    vx::VxCxImage image;
    image.LoadPage(page.path, 1);
    const QImage full = RasterToQImage(image.Page());
    const auto size = ThumbnailSteps(image.ImageWidth(), image.ImageHeight(), image.BitsPerPixel()).back();
    const int runs = 5;
    const double start = ThreadSeconds();
    for (int i = 0; i < runs; ++i) {
        benchmark::DoNotOptimize(full.scaled(size.width, size.height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    page.qtSeconds = (ThreadSeconds() - start) / runs;
    return page.qtSeconds;
}

void BM_RenderThumbnail(benchmark::State& state) {
    Page& page = PageOf(static_cast<int>(state.range(0)));
    vx::VxCxImage image;
    image.LoadPage(page.path, 1);
    const double qt = QtScaledSeconds(page);
    const double start = ThreadSeconds();
    for (auto _ : state) benchmark::DoNotOptimize(RasterToQImage(RenderThumbnail(image)));
    const double ours = (ThreadSeconds() - start) / static_cast<double>(state.iterations());
    state.counters["x_qt_scaled"] = ours / qt;
}
BENCHMARK(BM_RenderThumbnail)->Arg(1)->Arg(24)->Unit(benchmark::kMillisecond);

// What one page of the strip costs: loading it from the file and making its thumbnail.
void BM_StripPage(benchmark::State& state) {
    Page& page = PageOf(static_cast<int>(state.range(0)));
    vx::VxCxImage image;
    for (auto _ : state) {
        image.LoadPage(page.path, 1);
        benchmark::DoNotOptimize(RasterToQImage(RenderThumbnail(image)));
    }
}
BENCHMARK(BM_StripPage)->Arg(1)->Arg(24)->Unit(benchmark::kMillisecond);

}  // namespace

// Page opening costs: an A4 300-dpi G4 TIFF page, a PDF page holding one scanned G4
// image (taken as it is, no rendering) and a vector PDF page rendered at 300 dpi.
#include "platform/vexilon/objects/ImageObject.h"

#include "tests/support/Fixtures.h"

#include <benchmark/benchmark.h>
#include <tiffio.h>

namespace {

using namespace sv::vx;

struct Files {
    test::TempDir dir;
    std::string g4Tiff = dir.File("a4.tif");
    std::string scanPdf = dir.File("scan.pdf");
    std::string vectorPdf = dir.File("vector.pdf");
    Files() {
        const Raster a4 = test::MakePattern(2480, 3508, 1, 300, 1);
        test::TiffOptions g4;
        g4.compression = COMPRESSION_CCITTFAX4;
        test::WriteTiff(g4Tiff, {a4}, g4);
        test::WritePdf(scanPdf, {{test::PdfPage::Kind::ScannedImage, a4, test::PdfPage::Encoding::G4}});
        test::WritePdf(vectorPdf, {{test::PdfPage::Kind::Vector}});
    }
};

const Files& Fixture() {
    static const Files files;
    return files;
}

void Open(benchmark::State& state, const std::string& path, bool wantScanned) {
    ImageObject image;
    image.OpenPage(path, 1);  // first use loads fonts and opens the file
    for (auto _ : state) {
        image.OpenPage(path, 1);
        benchmark::DoNotOptimize(image.raster().data.data());
    }
    if (image.Source()->pdfScannedImage != wantScanned) state.SkipWithError("page taken the wrong way");
    state.counters["width"] = image.Width();
    state.counters["bpp"] = image.BitsPerPixel();
}

void BM_OpenG4TiffA4(benchmark::State& state) { Open(state, Fixture().g4Tiff, false); }
void BM_OpenScannedPdfPageA4(benchmark::State& state) { Open(state, Fixture().scanPdf, true); }
void BM_RenderVectorPdfPage300(benchmark::State& state) { Open(state, Fixture().vectorPdf, false); }

BENCHMARK(BM_OpenG4TiffA4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenScannedPdfPageA4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderVectorPdfPage300)->Unit(benchmark::kMillisecond);

}  // namespace

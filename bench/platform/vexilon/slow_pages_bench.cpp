// Pages that once cost seconds: a 400 x 32768 strip, 2-bit PackBits pages that go through
// libtiff's RGBA image (10000 x 10000 in strips of 64 rows, 6000 x 6000, and 10000 x 10000 in
// one strip), a GIF whose logical screen is 65535 x 300, an empty PDF page of 65000 x 108
// points (270,833 x 450 pixels at 300 dpi), a 400 x 300 PackBits TIFF page of 1,000 samples a
// pixel (30 KB). Each is opened, then read for Code
// 128 at any angle, as a job's page is (beside them an A4 300-dpi GIF page); a page over the bounds is refused (counter "refused" 1,
// the reason as the label) and costs what it took to find out. Peak memory is the process's:
// run one benchmark per process (--benchmark_filter) to read it for that page.
#include "platform/vexilon/barcodes/ReaderSettings.h"
#include "platform/vexilon/barcodes/ReadingContext.h"
#include "platform/vexilon/codecs/PageLoader.h"

#include "foundation/SvError.h"
#include "tests/platform/vexilon/WriterSupport.h"
#include "tests/support/Fixtures.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <tiffio.h>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace sv::vx {
namespace {

// A page of `bps`-bit grey samples (MinIsBlack), PackBits, one strip per `rowsPerStrip` rows:
// stripes of black and white, so it compresses to little.
void WriteGreyTiff(const std::string& path, std::uint32_t width, std::uint32_t height, std::uint16_t bps,
                   std::uint16_t compression, std::uint32_t rowsPerStrip) {
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif) throw std::runtime_error("cannot write " + path);
    vx::test::SetOneStripPage(tif, width, height, bps, PHOTOMETRIC_MINISBLACK, compression);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(TIFFScanlineSize(tif)));
    for (std::uint32_t y = 0; y < height; ++y) {
        std::fill(row.begin(), row.end(), (y / 64) % 2 ? 0xFF : 0x00);
        if (TIFFWriteScanline(tif, row.data(), y, 0) < 0) throw std::runtime_error("cannot write " + path);
    }
    TIFFClose(tif);
}

// A GIF whose logical screen is width x height, holding one 1 x 1 image.
void WriteWideGif(const std::string& path, std::uint16_t width, std::uint16_t height) {
    std::vector<std::uint8_t> b = {'G', 'I', 'F', '8', '9', 'a'};
    auto word = [&](std::uint16_t v) {
        b.push_back(static_cast<std::uint8_t>(v & 0xFF));
        b.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    word(width);
    word(height);
    b.insert(b.end(), {0x80, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF});  // two-colour global table
    b.push_back(0x2C);
    word(0);
    word(0);
    word(1);
    word(1);
    b.push_back(0);
    b.insert(b.end(), {0x02, 0x02, 0x44, 0x01, 0x00, 0x3B});  // LZW: clear, 0, end; trailer
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()),
                                                static_cast<std::streamsize>(b.size()));
}

struct Files {
    test::TempDir dir;
    std::string tall8 = dir.File("tall8.tif");
    std::string tall1 = dir.File("tall1.tif");
    std::string packBits2 = dir.File("packbits2.tif");
    std::string packBits2Small = dir.File("packbits2small.tif");
    std::string packBits2Strip = dir.File("packbits2strip.tif");
    std::string wideGif = dir.File("wide.gif");
    std::string a4Gif = dir.File("a4.gif");
    std::string widePdf = dir.File("wide.pdf");
    std::string manySamples = dir.File("samples1000.tif");
    Files() {
        WriteGreyTiff(tall8, 400, 32768, 8, COMPRESSION_NONE, 64);
        WriteGreyTiff(tall1, 400, 32768, 1, COMPRESSION_NONE, 64);
        WriteGreyTiff(packBits2, 10000, 10000, 2, COMPRESSION_PACKBITS, 64);
        WriteGreyTiff(packBits2Small, 6000, 6000, 2, COMPRESSION_PACKBITS, 64);
        WriteGreyTiff(packBits2Strip, 10000, 10000, 2, COMPRESSION_PACKBITS, 10000);
        WriteWideGif(wideGif, 65535, 300);
        test::WriteBytes(a4Gif, test::MakeGif(test::MakeIndexPattern(2480, 3508)));
        test::WriteEmptyPdfPage(widePdf, "0 0 65000 108");
        test::WriteManySampleTiff(manySamples, 1000);
    }
};

const Files& Fixture() {
    static const Files files;
    return files;
}

long PeakRssMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

void OpenAndRead(benchmark::State& state, const std::string& path) {
    ReaderSettings reader;
    reader.type = sym::kCode128;
    reader.directions = dir::kAnyAngle;
    bool refused = false;
    double decodeMs = 0, readMs = 0;
    const auto since = [](std::chrono::steady_clock::time_point start) {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    for (auto _ : state) {
        ReadingContext context;
        auto start = std::chrono::steady_clock::now();
        try {
            const LoadedPage page = LoadPage(path, 1);
            decodeMs += since(start);
            start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(ReadPageBarcodes(reader, page.raster, context).size());
            readMs += since(start);
        } catch (const SvError& e) {
            refused = true;
            state.SetLabel(e.what());
        }
    }
    state.counters["decode_ms"] = decodeMs / static_cast<double>(state.iterations());
    state.counters["read_ms"] = readMs / static_cast<double>(state.iterations());
    state.counters["refused"] = refused ? 1 : 0;
    state.counters["peakRssMB"] = static_cast<double>(PeakRssMb());
}

void BM_Tall8Bit400x32768(benchmark::State& state) { OpenAndRead(state, Fixture().tall8); }
void BM_Tall1Bit400x32768(benchmark::State& state) { OpenAndRead(state, Fixture().tall1); }
void BM_PackBits2Bit10000(benchmark::State& state) { OpenAndRead(state, Fixture().packBits2); }
void BM_PackBits2Bit6000(benchmark::State& state) { OpenAndRead(state, Fixture().packBits2Small); }
void BM_PackBits2Bit10000OneStrip(benchmark::State& state) { OpenAndRead(state, Fixture().packBits2Strip); }
void BM_WideGifScreen65535x300(benchmark::State& state) { OpenAndRead(state, Fixture().wideGif); }
void BM_GifA4(benchmark::State& state) { OpenAndRead(state, Fixture().a4Gif); }
void BM_PdfPage65000x108Points(benchmark::State& state) { OpenAndRead(state, Fixture().widePdf); }
void BM_Tiff1000SamplesAPixel(benchmark::State& state) { OpenAndRead(state, Fixture().manySamples); }

BENCHMARK(BM_Tall8Bit400x32768)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Tall1Bit400x32768)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PackBits2Bit10000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PackBits2Bit6000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PackBits2Bit10000OneStrip)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_WideGifScreen65535x300)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_GifA4)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PdfPage65000x108Points)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Tiff1000SamplesAPixel)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace sv::vx

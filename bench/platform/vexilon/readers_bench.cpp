// Barcode reading per A4 page at 300 dpi, 1-bit and 8-bit: Code 128 only, a typical
// reporting set (Code 39, Code 128, Interleaved 2 of 5, EAN-13, QR) and every symbology,
// each beside bare ZXing-cpp reading the same page for the same formats (its 1-bit pages
// unpacked to 8-bit first, as it has no 1-bit input). Our layer should stay within 1.15x.
// Colour photos of a page, with codes and without, beside bare ZXing-cpp reading the colour.
// Reads per symbology: one symbol per small page at several turns and places, counted as
// read (its value, once, where it stands, turned as it stands) beside bare ZXing-cpp.
// Pages as offices print them (a letter, a form, a table, mixed fonts, line art), without a
// symbol at 200, 300 and 600 dpi and with a separator upright or turned at 300 dpi, read for
// Code 128 at any angle and along the rows and columns only. Pages of hatching, read at any
// angle and along the rows and columns. A soft 8-bit scan of a tilted symbol of fine modules,
// at any angle and along the rows and columns.
#include "platform/vexilon/barcodes/ReaderSettings.h"
#include "platform/vexilon/barcodes/ReadingContext.h"
#include "platform/vexilon/barcodes/TurnedView.h"

#include "platform/vexilon/objects/RasterOps.h"
#include "tests/support/BarcodePages.h"
#include "tests/support/OfficePages.h"
#include "tests/support/PhotoPages.h"

#include <ZXing/ReadBarcode.h>
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <tuple>

namespace sv::vx {
namespace {

using ZXing::BarcodeFormat;
using test::PageCanvas;
using test::ZxSymbol;
using test::PhotoOf;

enum Set { kCode128Only, kReporting, kEverything };

// Two identical pages: alternating between them keeps the reading context from serving a
// page it has already prepared, as on a real run.
const std::array<Raster, 2>& Pages(Set set, int bpp) {
    static std::array<Raster, 2> cache[3][2];
    auto& slot = cache[set][bpp == 1 ? 0 : 1];
    if (slot[0].Empty()) {
        PageCanvas page(300);
        page.AddTextClutter(9, 900, 2300);
        page.Place(ZxSymbol(BarcodeFormat::Code128, "INV-2024-000123"), 1400, 400, 3);
        if (set != kCode128Only) {
            page.Place(ZxSymbol(BarcodeFormat::Code39, "DOC39"), 600, 700, 3);
            page.Place(ZxSymbol(BarcodeFormat::ITF, "00123456"), 1800, 2800, 3);
            page.Place(ZxSymbol(BarcodeFormat::EAN13, "5901234123457"), 600, 3100, 3);
            page.Place(ZxSymbol(BarcodeFormat::QRCode, "https://example.invalid/doc/42"), 2000, 3150, 5);
        }
        slot[0] = page.Finish(bpp);
        slot[1] = slot[0];
    }
    return slot;
}

std::vector<ReaderSettings> Readers(Set set) {
    ReaderSettings oneD;
    oneD.directions = dir::kBoth;
    ReaderSettings qr;
    qr.kind = BarcodeReaderKind::Qr;
    switch (set) {
        case kCode128Only:
            oneD.type = sym::kCode128;
            return {oneD};
        case kReporting:
            oneD.type = sym::kCode39 | sym::kCode128 | sym::kI25 | sym::kEan13;
            return {oneD, qr};
        case kEverything: {
            oneD.type = sym::kZxLinear | sym::kPatch | sym::kAirline25 | sym::kPostnetFamily | sym::kFourStateFamily;
            ReaderSettings dm = qr, pdf = qr;
            dm.kind = BarcodeReaderKind::DataMatrix;
            pdf.kind = BarcodeReaderKind::Pdf417;
            return {oneD, qr, dm, pdf};
        }
    }
    return {};
}

ZXing::BarcodeFormats BareFormats(Set set) {
    switch (set) {
        case kCode128Only: return BarcodeFormat::Code128;
        case kReporting:
            return BarcodeFormat::Code39 | BarcodeFormat::Code128 | BarcodeFormat::ITF | BarcodeFormat::EAN13 |
                   BarcodeFormat::QRCode;
        case kEverything:
            return BarcodeFormat::Code39 | BarcodeFormat::Code128 | BarcodeFormat::ITF | BarcodeFormat::EAN13 |
                   BarcodeFormat::EAN8 | BarcodeFormat::UPCA | BarcodeFormat::UPCE | BarcodeFormat::Codabar |
                   BarcodeFormat::Code93 | BarcodeFormat::QRCode | BarcodeFormat::DataMatrix | BarcodeFormat::PDF417;
    }
    return {};
}

void BM_Readers(benchmark::State& state) {
    const Set set = static_cast<Set>(state.range(0));
    const int bpp = static_cast<int>(state.range(1));
    const auto& pages = Pages(set, bpp);
    const auto readers = Readers(set);
    // One context for the run, as a session keeps one for the pages it reads.
    ReadingContext context;
    std::size_t i = 0, found = 0;
    for (auto _ : state) {
        const Raster& page = pages[i++ % 2];
        found = 0;
        for (const ReaderSettings& r : readers) found += ReadPageBarcodes(r, page, context).size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["barcodes"] = static_cast<double>(found);
}

// Bare ZXing-cpp: one multi-symbol read with rotation, without downscaling (which aborts
// this library build on 1-D pages).
void BM_BareZxing(benchmark::State& state) {
    const Set set = static_cast<Set>(state.range(0));
    const int bpp = static_cast<int>(state.range(1));
    const Raster& page = Pages(set, bpp)[0];
    ZXing::DecodeHints hints;
    hints.setFormats(BareFormats(set)).setTryHarder(true).setTryRotate(true).setTryDownscale(false);
    std::vector<std::uint8_t> grey;
    std::size_t found = 0;
    for (auto _ : state) {
        const std::uint8_t* data = page.data.data();
        int stride = static_cast<int>(page.stride);
        if (bpp == 1) {
            grey.resize(static_cast<std::size_t>(page.width) * page.height);
            for (int y = 0; y < page.height; ++y) {
                const std::uint8_t* src = page.Row(y);
                std::uint8_t* dst = grey.data() + static_cast<std::size_t>(y) * page.width;
                for (int x = 0; x < page.width; ++x) dst[x] = (src[x >> 3] << (x & 7)) & 0x80 ? 0 : 255;
            }
            data = grey.data();
            stride = page.width;
        }
        const ZXing::ImageView view(data, page.width, page.height, ZXing::ImageFormat::Lum, stride);
        found = ZXing::ReadBarcodes(view, hints).size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["barcodes"] = static_cast<double>(found);
}

void Args(benchmark::internal::Benchmark* b) {
    for (int set : {kCode128Only, kReporting, kEverything})
        for (int bpp : {1, 8}) b->Args({set, bpp});
    b->ArgNames({"set", "bpp"})->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Readers)->Apply(Args);
BENCHMARK(BM_BareZxing)->Apply(Args);

// A colour photo of an A4 page at 200 dpi (low contrast, uneven light, JPEG), with the
// reporting set's symbols or without any: a colour page that gives nothing is read twice.
const std::array<Raster, 2>& ColourPages(bool withCodes) {
    static std::array<Raster, 2> cache[2];
    auto& slot = cache[withCodes ? 1 : 0];
    if (slot[0].Empty()) {
        PageCanvas page(200);
        page.AddTextClutter(9, 600, 1500);
        if (withCodes) {
            page.Place(ZxSymbol(BarcodeFormat::Code128, "INV-2024-000123"), 930, 270, 2);
            page.Place(ZxSymbol(BarcodeFormat::Code39, "DOC39"), 400, 470, 2);
            page.Place(ZxSymbol(BarcodeFormat::ITF, "00123456"), 1200, 1870, 2);
            page.Place(ZxSymbol(BarcodeFormat::EAN13, "5901234123457"), 400, 2070, 2);
        }
        slot[0] = PhotoOf(page.Finish(8));
        slot[1] = slot[0];
    }
    return slot;
}

void BM_ReadersColour(benchmark::State& state) {
    const auto& pages = ColourPages(state.range(0) != 0);
    ReaderSettings oneD;
    oneD.directions = dir::kBoth;
    oneD.type = sym::kCode39 | sym::kCode128 | sym::kI25 | sym::kEan13;
    ReadingContext context;
    std::size_t i = 0, found = 0;
    for (auto _ : state) {
        found = ReadPageBarcodes(oneD, pages[i++ % 2], context).size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["barcodes"] = static_cast<double>(found);
}

// Bare ZXing-cpp reading an 8-bit or colour page for the formats: one multi-symbol read with
// rotation, without downscaling.
void BareReads(benchmark::State& state, const Raster& page, ZXing::BarcodeFormats formats) {
    ZXing::DecodeHints hints;
    hints.setFormats(formats).setTryHarder(true).setTryRotate(true).setTryDownscale(false);
    const ZXing::ImageView view(page.data.data(), page.width, page.height,
                                page.bitsPerPixel == 24 ? ZXing::ImageFormat::RGB : ZXing::ImageFormat::Lum,
                                static_cast<int>(page.stride));
    std::size_t found = 0;
    for (auto _ : state) {
        found = ZXing::ReadBarcodes(view, hints).size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["barcodes"] = static_cast<double>(found);
}

void BM_BareZxingColour(benchmark::State& state) {
    BareReads(state, ColourPages(state.range(0) != 0)[0],
              BarcodeFormat::Code39 | BarcodeFormat::Code128 | BarcodeFormat::ITF | BarcodeFormat::EAN13);
}

BENCHMARK(BM_ReadersColour)->Arg(1)->Arg(0)->ArgName("codes")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareZxingColour)->Arg(1)->Arg(0)->ArgName("codes")->Unit(benchmark::kMillisecond);

// "Any angle" adds views turned 45 degrees both ways and a search for bars at any other
// angle: its cost on the Code 128 page, on the same page with its symbol turned by an angle
// between those views (it should cost at most three times the upright page), and with its
// symbol turned a quarter (as cheap as the upright page).
void Code128AnyAngle(benchmark::State& state, const std::array<Raster, 2>& pages) {
    ReaderSettings r;
    r.type = sym::kCode128;
    r.directions = dir::kAnyAngle;
    ReadingContext context;
    std::size_t i = 0, found = 0;
    for (auto _ : state) {
        found = ReadPageBarcodes(r, pages[i++ % 2], context).size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["barcodes"] = static_cast<double>(found);
}
void BM_Code128AnyAngle(benchmark::State& state) {
    Code128AnyAngle(state, Pages(kCode128Only, static_cast<int>(state.range(0))));
}
BENCHMARK(BM_Code128AnyAngle)->Arg(1)->Arg(8)->ArgName("bpp")->Unit(benchmark::kMillisecond);

void BM_Code128Tilted(benchmark::State& state) {
    const int bpp = static_cast<int>(state.range(0)), degrees = static_cast<int>(state.range(1));
    static std::map<std::pair<int, int>, std::array<Raster, 2>> cache;
    auto& slot = cache[{bpp, degrees}];
    if (slot[0].Empty()) {
        PageCanvas page(300);
        page.AddTextClutter(9, 900, 2300);
        page.Place(ZxSymbol(BarcodeFormat::Code128, "INV-2024-000123"), 1400, 400, 3, degrees);
        slot[0] = page.Finish(bpp);
        slot[1] = slot[0];
    }
    Code128AnyAngle(state, slot);
}
BENCHMARK(BM_Code128Tilted)
    ->ArgsProduct({{1, 8}, {20, 30, 70, 90}})
    ->ArgNames({"bpp", "degrees"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sv::vx

namespace sv::vx {
namespace {

// The rows of a turned view the 1-D readers sample on an A4 page at 300 dpi (every 16th of
// the 45-degree view, every 9th of the quarter turn, as the library reads a whole view):
// the line sampler alone, beside the same rows sampled one by one.
void TurnedRows(benchmark::State& state, bool together) {
    const Raster& raster = Pages(kCode128Only, 8)[0];
    const GreyView page{raster.data.data(), raster.width, raster.height, static_cast<int>(raster.stride)};
    const double degrees = static_cast<double>(state.range(0));
    const TurnedView tv = degrees == 90 ? TurnedView::QuarterTurned(page.width, page.height)
                                        : TurnedView::Rotated(page.width, page.height, degrees);
    const int step = std::max(1, tv.height / 256);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(tv.width) * (tv.height / step + 1));
    std::vector<TurnedView::RowToSample> rows;
    for (int y = tv.height / 2 % step, i = 0; y < tv.height; y += step, ++i) {
        int first = 0, last = 0;
        tv.PageColumns(y, first, last);
        rows.push_back({y, first, last, pixels.data() + static_cast<std::size_t>(i) * tv.width});
    }
    for (auto _ : state) {
        if (together) {
            tv.SampleRows(page, rows);
        } else {
            for (const auto& r : rows) tv.SampleRow(page, r.y, r.x0, r.x1, r.dst);
        }
        benchmark::DoNotOptimize(pixels.data());
    }
}
void BM_TurnedRowsTogether(benchmark::State& state) { TurnedRows(state, true); }
void BM_TurnedRowsOneByOne(benchmark::State& state) { TurnedRows(state, false); }
BENCHMARK(BM_TurnedRowsTogether)->Arg(45)->Arg(90)->ArgName("degrees")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TurnedRowsOneByOne)->Arg(45)->Arg(90)->ArgName("degrees")->Unit(benchmark::kMillisecond);

// A window of the page turned by `degrees` and sampled between the four pixels around each of
// its points (as a region of bars at an angle is read), a quarter of the page's pixels, at the
// page's size and at twice it.
void BM_TurnedWindow(benchmark::State& state) {
    const Raster& raster = Pages(kCode128Only, 8)[0];
    const GreyView page{raster.data.data(), raster.width, raster.height, static_cast<int>(raster.stride)};
    const double degrees = static_cast<double>(state.range(0)), scale = static_cast<double>(state.range(1));
    const double c = std::cos(degrees * 3.14159265358979 / 180), s = std::sin(degrees * 3.14159265358979 / 180);
    const int width = static_cast<int>(raster.width / 2 * scale), height = static_cast<int>(raster.height / 2 * scale);
    const ViewToPage toPage = ViewToPage::Rotation(c / scale, s / scale, raster.width / 2.0, raster.height / 2.0, 0, 0);
    const ViewToPage window{toPage.xx, toPage.xy, toPage.x0 - width / 2.0 * toPage.xx - height / 2.0 * toPage.xy,
                            toPage.yx, toPage.yy, toPage.y0 - width / 2.0 * toPage.yx - height / 2.0 * toPage.yy};
    GreyImage image;
    for (auto _ : state) {
        image.AssignMapped(page, window, width, height);
        benchmark::DoNotOptimize(image.pixels.data());
    }
    state.counters["pixels"] = benchmark::Counter(static_cast<double>(width) * height * state.iterations(),
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TurnedWindow)->ArgsProduct({{30, 135}, {1, 2}})->ArgNames({"degrees", "scale"})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sv::vx

namespace sv::vx {
namespace {

// One symbology of the reads benchmark: the symbol, its module in pixels on a 300-dpi page,
// and the reader that looks for it.
struct SymbologyCase {
    const char* name;
    BarcodeFormat format;
    const char* value;
    double unit;
    std::int32_t type;  // 1-D reader's Type; 0 for the matrix readers
    BarcodeReaderKind kind;
};

constexpr SymbologyCase kSymbologies[] = {
    {"Code128", BarcodeFormat::Code128, "SV-12345", 3, sym::kCode128, BarcodeReaderKind::OneD},
    {"Code39", BarcodeFormat::Code39, "ABC-123", 3, sym::kCode39, BarcodeReaderKind::OneD},
    {"I25", BarcodeFormat::ITF, "12345678", 3, sym::kI25, BarcodeReaderKind::OneD},
    {"Codabar", BarcodeFormat::Codabar, "A40156B", 3, sym::kCodabar, BarcodeReaderKind::OneD},
    {"Code93", BarcodeFormat::Code93, "CODE93 TEST", 3, sym::kCode93, BarcodeReaderKind::OneD},
    {"Ean13", BarcodeFormat::EAN13, "5901234123457", 3, sym::kEan13, BarcodeReaderKind::OneD},
    {"Ean8", BarcodeFormat::EAN8, "96385074", 3, sym::kEan8, BarcodeReaderKind::OneD},
    {"UpcA", BarcodeFormat::UPCA, "036000291452", 3, sym::kUpcA, BarcodeReaderKind::OneD},
    {"UpcE", BarcodeFormat::UPCE, "12345670", 4, sym::kUpcE, BarcodeReaderKind::OneD},
    {"Pdf417", BarcodeFormat::PDF417, "PDF417 READS 0123456789", 3, 0, BarcodeReaderKind::Pdf417},
    {"DataMatrix", BarcodeFormat::DataMatrix, "DATAMATRIX 0123456789", 5, 0, BarcodeReaderKind::DataMatrix},
    {"QR", BarcodeFormat::QRCode, "https://example.invalid/qr/0123456789", 5, 0, BarcodeReaderKind::Qr},
};

// The turns a symbol is read at (clockwise degrees), each at a few places a fraction of a
// pixel apart: where a symbol's edges fall on the pixel grid decides what a tilted one
// looks like.
constexpr double kTurns[] = {0, 3, -3, 90, 93, 180, 270, 30};
constexpr int kPlaces = 4;
constexpr int kSide = 900;  // pixels of the square page cut around the symbol

struct ReadPage {
    Raster raster;
    BarcodeRect placed;
    std::int32_t rotation;
};

std::vector<ReadPage> SymbologyPages(const SymbologyCase& c, int bpp) {
    std::vector<ReadPage> pages;
    for (double turn : kTurns)
        for (int k = 0; k < kPlaces; ++k) {
            PageCanvas canvas(300);
            const double centre = kSide / 2.0 + 0.29 * k;
            const BarcodeRect at = canvas.Place(ZxSymbol(c.format, c.value), centre, centre + 0.17 * k, c.unit, turn);
            Raster page = Crop(canvas.Finish(8), 0, 0, kSide, kSide);
            if (bpp == 1) page = ToBlackWhite(page, 128);
            const int quarter = static_cast<int>(std::lround(turn / 90.0));
            pages.push_back({std::move(page), at, ((quarter % 4) + 4) % 4});
        }
    return pages;
}

bool Inside(const BarcodeRect& found, const BarcodeRect& placed) {
    const int cx = (found.left + found.right) / 2, cy = (found.top + found.bottom) / 2;
    return cx >= placed.left && cx <= placed.right && cy >= placed.top && cy <= placed.bottom;
}

// Our readers: a page counts as read when its one result is the symbol where it stands,
// turned as it stands; every other result counts as wrong.
void BM_SymbologyReads(benchmark::State& state) {
    const SymbologyCase& c = kSymbologies[state.range(0)];
    const int bpp = static_cast<int>(state.range(1));
    state.SetLabel(c.name);
    const std::vector<ReadPage> pages = SymbologyPages(c, bpp);
    ReaderSettings reader;
    reader.kind = c.kind;
    reader.type = c.type;
    reader.directions = dir::kAnyAngle;
    ReadingContext context;
    int reads = 0, wrong = 0;
    for (auto _ : state) {
        reads = wrong = 0;
        for (const ReadPage& p : pages) {
            const std::vector<BarcodeHit> hits = ReadPageBarcodes(reader, p.raster, context);
            for (const BarcodeHit& h : hits) {
                const bool right = h.text == c.value && h.rotation == p.rotation && Inside(h.rect, p.placed);
                (right && hits.size() == 1 ? reads : wrong)++;
            }
        }
        benchmark::DoNotOptimize(reads);
    }
    state.counters["pages"] = static_cast<double>(pages.size());
    state.counters["reads"] = reads;
    state.counters["wrong"] = wrong;
}

// Bare ZXing-cpp on the same pages (1-bit pages unpacked): its one result with rotation.
void BM_BareSymbologyReads(benchmark::State& state) {
    const SymbologyCase& c = kSymbologies[state.range(0)];
    const int bpp = static_cast<int>(state.range(1));
    state.SetLabel(c.name);
    std::vector<ReadPage> pages = SymbologyPages(c, bpp);
    for (ReadPage& p : pages)
        if (p.raster.bitsPerPixel == 1) p.raster = ToGrey(p.raster);
    ZXing::DecodeHints hints;
    hints.setFormats(c.format).setTryHarder(true).setTryRotate(true).setTryDownscale(false);
    int reads = 0;
    for (auto _ : state) {
        reads = 0;
        for (const ReadPage& p : pages) {
            const ZXing::ImageView view(p.raster.data.data(), p.raster.width, p.raster.height,
                                        ZXing::ImageFormat::Lum, static_cast<int>(p.raster.stride));
            reads += ZXing::ReadBarcode(view, hints).text() == c.value;
        }
        benchmark::DoNotOptimize(reads);
    }
    state.counters["pages"] = static_cast<double>(pages.size());
    state.counters["reads"] = reads;
}

void SymbologyArgs(benchmark::internal::Benchmark* b) {
    for (int i = 0; i < static_cast<int>(std::size(kSymbologies)); ++i)
        for (int bpp : {1, 8}) b->Args({i, bpp});
    b->ArgNames({"symbology", "bpp"})->Unit(benchmark::kMillisecond)->Iterations(1);
}

BENCHMARK(BM_SymbologyReads)->Apply(SymbologyArgs);
BENCHMARK(BM_BareSymbologyReads)->Apply(SymbologyArgs);

}  // namespace
}  // namespace sv::vx

namespace sv::vx {
namespace {

// A page as offices print it (OfficePages.h) at `dpi`, 1-bit or 8-bit, without a symbol (0),
// with a Code 128 separator upright (1) or turned 20 degrees (2); two copies, as for Pages.
const std::array<Raster, 2>& OfficePages(int kind, int symbol, int bpp, int dpi) {
    static std::map<std::tuple<int, int, int, int>, std::array<Raster, 2>> cache;
    auto& slot = cache[{kind, symbol, bpp, dpi}];
    if (slot[0].Empty()) {
        slot[0] = test::OfficePageWith(test::kOfficePages[kind], 7, symbol ? "DOC-1000" : "", bpp, symbol == 2 ? 20 : 0,
                                       dpi);
        slot[1] = slot[0];
    }
    return slot;
}

// Names the page of a benchmark (kind, symbol); false, and the benchmark skipped, without the fonts.
bool NameOfficePage(benchmark::State& state) {
    if (!test::OfficeFontsFound()) {
        state.SkipWithError("the DejaVu fonts are not installed");
        return false;
    }
    static const char* symbols[] = {"", ", separator", ", separator turned 20 degrees"};
    state.SetLabel(std::string(test::OfficePageName(test::kOfficePages[state.range(0)])) + symbols[state.range(1)] +
                   ", " + std::to_string(state.range(4)) + " dpi");
    return true;
}

// Reads the two copies of a page in turn (so no cache of one read serves the next) and counts,
// beside the barcodes, the any-angle search's regions, its probes and the regions with bars.
template <typename Pages>
void ReadInTurn(benchmark::State& state, const ReaderSettings& r, const Pages& pages) {
    ReadingContext context;
    std::size_t i = 0, found = 0;
    for (auto _ : state) {
        found = ReadPageBarcodes(r, pages[i++ % 2], context).size();
        benchmark::DoNotOptimize(found);
    }
    const auto& tally = context.scratch().regions.tally;
    state.counters["barcodes"] = static_cast<double>(found);
    state.counters["regions"] = tally.regions;
    state.counters["probes"] = tally.probes;
    state.counters["with_bars"] = tally.withBars;
}

// Code 128 at any angle (any: 1) or "Horizontal or Vertical" (any: 0). Any angle should cost
// at most 1.3 times as much on these pages. Counted beside the barcodes, for the any-angle
// search: the regions of cells whose edges run one way off the page's rows and columns, the
// probes it made of them, and the regions in which they found bars, which reach a turned window.
void BM_OfficePage(benchmark::State& state) {
    if (!NameOfficePage(state)) return;
    const auto& pages = OfficePages(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                                    static_cast<int>(state.range(3)), static_cast<int>(state.range(4)));
    ReaderSettings r;
    r.type = sym::kCode128;
    r.directions = state.range(2) ? dir::kAnyAngle : dir::kBoth;
    ReadInTurn(state, r, pages);
}

// Bare ZXing-cpp on the same pages (unpacked to 8 bits): Code 128.
void BM_BareZxingOffice(benchmark::State& state) {
    if (!NameOfficePage(state)) return;
    BareReads(state,
              ToGrey(OfficePages(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                                 static_cast<int>(state.range(3)), static_cast<int>(state.range(4)))[0]),
              BarcodeFormat::Code128);
}

// Each kind at 300 dpi with and without a separator; without one also at 200 and 600 dpi.
void OfficeArgs(benchmark::internal::Benchmark* b) {
    for (int kind = 0; kind < static_cast<int>(std::size(test::kOfficePages)); ++kind)
        for (int symbol : {0, 1, 2})
            for (int any : {0, 1})
                for (int bpp : {1, 8})
                    for (int dpi : {200, 300, 600})
                        if (dpi == 300 || symbol == 0) b->Args({kind, symbol, any, bpp, dpi});
    b->ArgNames({"kind", "symbol", "any", "bpp", "dpi"})->Unit(benchmark::kMillisecond);
}

// Hatching as drawings and shaded forms carry it, on an A4 page at 300 dpi without a symbol:
// six patches of lines of one pen one pitch apart at six slants (kind 0), or two large patches
// of lines at irregular spacing at 91 and 131 degrees, of one pen (kind 1) or of widths that vary
// at random (kind 2); two copies, as for Pages.
const std::array<Raster, 2>& HatchingPages(int kind, int bpp) {
    static std::map<std::pair<int, int>, std::array<Raster, 2>> cache;
    auto& slot = cache[{kind, bpp}];
    if (slot[0].Empty()) {
        PageCanvas canvas(300);
        std::mt19937 rng(4179);
        // A patch of lines `pen` pixels wide (kind 2: from a pixel to two more), `pitch` apart
        // or (irregular) half to twice that.
        const auto patch = [&](double pen, double pitch, bool irregular, double width, double height) {
            std::uniform_real_distribution<double> spacing(pitch / 2, 2 * pitch), pens(1, pen + 2);
            test::SymbolShape lines;
            double x = 0;
            while (x < width) {
                lines.boxes.push_back({x, 0, x + (kind == 2 ? pens(rng) : pen), height});
                x += irregular ? spacing(rng) : pitch;
            }
            lines.width = x;
            lines.height = height;
            return lines;
        };
        if (kind == 0) {
            const double slants[] = {17, 38, 52, 71, 113, 146};
            for (int i = 0; i < 6; ++i)
                canvas.Place(patch(1.5 + i % 3, 10 + 2 * i, false, 800, 800), 650 + (i % 2) * 1150,
                             700 + (i / 2) * 1100, 1, slants[i], 0);
        } else {
            canvas.Place(patch(2.5, 14, true, 1300, 2000), 1240, 1000, 1, 91, 0);
            canvas.Place(patch(3.2, 12, true, 1300, 2000), 1240, 2550, 1, 131, 0);
        }
        slot[0] = canvas.Finish(bpp);
        slot[1] = slot[0];
    }
    return slot;
}

// The 1-D readers of the reporting set (reader 0) and PDF417 (reader 1) on a page of hatching
// at any angle (any: 1) and "Horizontal or Vertical" (any: 0): hatching is no symbol, and at
// any angle should cost about what upright does. Counted: the regions of cells whose edges
// run one way and those in which probes found bars, which reach a turned window.
void BM_Hatching(benchmark::State& state) {
    const auto& pages = HatchingPages(static_cast<int>(state.range(0)), static_cast<int>(state.range(3)));
    ReaderSettings r;
    if (state.range(1)) r.kind = BarcodeReaderKind::Pdf417;
    else r.type = sym::kCode39 | sym::kCode128 | sym::kI25 | sym::kEan13;
    r.directions = state.range(2) ? dir::kAnyAngle : dir::kBoth;
    static const char* kinds[] = {"six patches of hatching", "irregular hatching at 91 and 131 degrees",
                                  "irregular hatching of random widths at 91 and 131 degrees"};
    state.SetLabel(std::string(kinds[state.range(0)]) + (state.range(1) ? ", PDF417" : ", 1-D"));
    ReadInTurn(state, r, pages);
}

BENCHMARK(BM_Hatching)
    ->ArgsProduct({{0, 1, 2}, {0, 1}, {1, 0}, {1, 8}})
    ->ArgNames({"kind", "reader", "any", "bpp"})
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_OfficePage)->Apply(OfficeArgs);
BENCHMARK(BM_BareZxingOffice)->Apply([](benchmark::internal::Benchmark* b) {
    for (int kind = 0; kind < static_cast<int>(std::size(test::kOfficePages)); ++kind)
        for (int symbol : {0, 1, 2})
            for (int bpp : {1, 8}) b->Args({kind, symbol, 1, bpp, 300});
    b->ArgNames({"kind", "symbol", "any", "bpp", "dpi"})->Unit(benchmark::kMillisecond);
});

}  // namespace
}  // namespace sv::vx

namespace sv::vx {
namespace {

// A soft scan of fine modules: a line drawing at 200 dpi, 8-bit and blurred, with a Code 39
// symbol of 2.4-pixel modules turned 214 degrees (any: 1), whose narrow bars and spaces stay
// grey between the levels of the wide ones; "Horizontal or Vertical" (any: 0) beside it.
void BM_SoftFineSymbol(benchmark::State& state) {
    if (!test::OfficeFontsFound()) {
        state.SkipWithError("the DejaVu fonts are not installed");
        return;
    }
    static std::array<Raster, 2> pages;
    if (pages[0].Empty()) {
        PageCanvas canvas(200);
        test::DrawOfficePage(canvas, test::OfficePage::LineArt, 754687137);
        canvas.Place(ZxSymbol(BarcodeFormat::Code39, "QX8OF", 33), canvas.Width() * 0.526, canvas.Height() * 0.455,
                     2.387, 214);
        pages[0] = canvas.Finish(8);
        test::SoftFocus(pages[0], 1);
        pages[1] = pages[0];
    }
    ReaderSettings r;
    r.type = sym::kCode39;
    r.directions = state.range(0) ? dir::kAnyAngle : dir::kBoth;
    ReadingContext context;
    std::size_t i = 0, found = 0;
    for (auto _ : state) {
        found = ReadPageBarcodes(r, pages[i++ % 2], context).size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["barcodes"] = static_cast<double>(found);
}

BENCHMARK(BM_SoftFineSymbol)->Arg(1)->Arg(0)->ArgName("any")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sv::vx

namespace sv::vx {
namespace {

// A letter at 300 dpi with a photo printed in dots (error diffusion) and a Code 128 separator
// turned a quarter beside it, the ends of its bars touching the photo; with (symbol: 1) and
// without (symbol: 0) the separator, read at any angle (any: 1) and along rows and columns
// (any: 0). The dither's pixels are no bars: at any angle such a page costs what it does
// along rows and columns.
void BM_PhotoBesideSeparator(benchmark::State& state) {
    if (!test::OfficeFontsFound()) {
        state.SkipWithError("the DejaVu fonts are not installed");
        return;
    }
    static std::map<int, std::array<Raster, 2>> pages;
    const int symbol = static_cast<int>(state.range(0));
    std::array<Raster, 2>& page = pages[symbol];
    if (page[0].Empty()) {
        PageCanvas canvas(300);
        test::DrawOfficePage(canvas, test::OfficePage::Letter, 4242);
        const int x0 = canvas.Width() * 45 / 100, y0 = canvas.Height() * 30 / 100;
        const test::SymbolShape separator = ZxSymbol(BarcodeFormat::Code128, "SEP-000042", 60);
        constexpr double kUnit = 3;
        if (symbol)
            canvas.Place(separator, x0 - separator.height * kUnit / 2, y0 + canvas.Height() * 0.17, kUnit, 90, 10);
        test::DrawDitheredPhoto(canvas, x0, y0, canvas.Width() * 45 / 100, canvas.Height() * 35 / 100, 7);
        page[0] = canvas.Finish(1);
        page[1] = page[0];
    }
    ReaderSettings r;
    r.type = sym::kCode128 | sym::kCode39 | sym::kI25 | sym::kEan13;
    r.directions = state.range(1) ? dir::kAnyAngle : dir::kBoth;
    ReadingContext context;
    std::size_t i = 0, found = 0;
    for (auto _ : state) {
        found = ReadPageBarcodes(r, page[i++ % 2], context).size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["barcodes"] = static_cast<double>(found);
}

BENCHMARK(BM_PhotoBesideSeparator)
    ->ArgsProduct({{1, 0}, {1, 0}})
    ->ArgNames({"symbol", "any"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sv::vx

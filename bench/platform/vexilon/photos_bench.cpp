// Reads on real photos: the public sample photos of the barcode library the readers are built
// on (its test/samples folder, named by SV_ZXING_SAMPLES; skipped without it), one benchmark
// per folder of a 1-D symbology or PDF417, each photo at its four quarter turns, read at any
// angle by the reader of that symbology. Counted per folder: pages read right (the printed
// value among the results), wrong results (any other value) and pages missed, beside bare
// ZXing-cpp (one read with rotation) on the same pages. The folders of false positives are
// read by every 1-D symbology and PDF417: each result there counts as wrong. The samples give
// UPC-A and UPC-E values in their EAN-13 form, which the readers' values are turned into
// before they are compared; samples of formats built on Code 39 that the readers do not
// know (their result file names a format) are left out.
#include "platform/vexilon/barcodes/ReaderSettings.h"
#include "platform/vexilon/barcodes/ReadingContext.h"
#include "platform/vexilon/codecs/PageLoader.h"
#include "platform/vexilon/objects/RasterOps.h"

#include <ZXing/ReadBarcode.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace sv::vx {
namespace {

using ZXing::BarcodeFormat;
namespace fs = std::filesystem;

struct PhotoFolder {
    const char* folder;
    BarcodeFormat format;  // None: every format (false positives)
    std::int32_t type;     // the 1-D reader's Type; 0 with a format: the PDF417 reader
};

constexpr PhotoFolder kFolders[] = {
    {"codabar-1", BarcodeFormat::Codabar, sym::kCodabar},
    {"codabar-2", BarcodeFormat::Codabar, sym::kCodabar},
    {"code128-1", BarcodeFormat::Code128, sym::kCode128},
    {"code128-2", BarcodeFormat::Code128, sym::kCode128},
    {"code128-3", BarcodeFormat::Code128, sym::kCode128},
    {"code39-1", BarcodeFormat::Code39, sym::kCode39},
    {"code39-2", BarcodeFormat::Code39, sym::kCode39},
    {"code39-3", BarcodeFormat::Code39, sym::kCode39},
    {"code93-1", BarcodeFormat::Code93, sym::kCode93},
    {"ean13-1", BarcodeFormat::EAN13, sym::kEan13},
    {"ean13-2", BarcodeFormat::EAN13, sym::kEan13},
    {"ean13-3", BarcodeFormat::EAN13, sym::kEan13},
    {"ean13-4", BarcodeFormat::EAN13, sym::kEan13},
    {"ean8-1", BarcodeFormat::EAN8, sym::kEan8},
    {"itf-1", BarcodeFormat::ITF, sym::kI25},
    {"itf-2", BarcodeFormat::ITF, sym::kI25},
    {"upca-1", BarcodeFormat::UPCA, sym::kUpcA},
    {"upca-2", BarcodeFormat::UPCA, sym::kUpcA},
    {"upca-3", BarcodeFormat::UPCA, sym::kUpcA},
    {"upca-4", BarcodeFormat::UPCA, sym::kUpcA},
    {"upca-5", BarcodeFormat::UPCA, sym::kUpcA},
    {"upce-1", BarcodeFormat::UPCE, sym::kUpcE},
    {"upce-2", BarcodeFormat::UPCE, sym::kUpcE},
    {"upce-3", BarcodeFormat::UPCE, sym::kUpcE},
    {"pdf417-1", BarcodeFormat::PDF417, 0},
    {"pdf417-2", BarcodeFormat::PDF417, 0},
    {"pdf417-3", BarcodeFormat::PDF417, 0},
    {"falsepositives-1", BarcodeFormat::None, 0},
    {"falsepositives-2", BarcodeFormat::None, 0},
};

struct Photo {
    Raster raster;         // one quarter turn of the photo
    std::string expected;  // the printed value; empty: none
};

std::string ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::string text = s.str();
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

// The EAN-13 form of a UPC-A value (12 digits) or of a UPC-E value (8 digits) as the samples
// give it; any other value as it is.
std::string AsSampleValue(BarcodeFormat format, const std::string& text) {
    if (format == BarcodeFormat::UPCA && text.size() == 12) return "0" + text;
    if (format != BarcodeFormat::UPCE || text.size() != 8) return text;
    const std::string d = text;
    std::string a;  // the UPC-A of the UPC-E: number system, 10 digits, check digit
    switch (d[6]) {
        case '0':
        case '1':
        case '2':
            a = d.substr(0, 3) + d[6] + "0000" + d.substr(3, 3);
            break;
        case '3':
            a = d.substr(0, 4) + "00000" + d.substr(4, 2);
            break;
        case '4':
            a = d.substr(0, 5) + "00000" + d[5];
            break;
        default:
            a = d.substr(0, 6) + "0000" + d[6];
            break;
    }
    return "0" + a + d[7];
}

// The folder's photos with a text value (or all of them for false positives), at each quarter
// turn; none when the samples are not at hand.
std::vector<Photo> Photos(const PhotoFolder& f) {
    std::vector<Photo> photos;
    const char* root = std::getenv("SV_ZXING_SAMPLES");
    if (!root || !*root) return photos;
    const fs::path folder = fs::path(root) / f.folder;
    if (!fs::is_directory(folder)) return photos;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string ext = e.path().extension().string();
        if (ext == ".png" || ext == ".jpg" || ext == ".jpeg" || ext == ".gif") files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        fs::path text = file;
        text.replace_extension(".txt");
        if (f.format != BarcodeFormat::None && !fs::exists(text)) continue;  // a binary value
        fs::path result = file;
        result.replace_extension(".result.txt");
        if (fs::exists(result) && ReadWhole(result).find("format=") != std::string::npos) continue;
        const std::string expected = f.format != BarcodeFormat::None ? ReadWhole(text) : std::string();
        Raster page = LoadPage(file.string(), 1).raster;
        for (int quarter = 0; quarter < 4; ++quarter)
            photos.push_back({quarter ? RotateQuarter(page, quarter) : page, expected});
    }
    return photos;
}

std::vector<ReaderSettings> ReadersFor(const PhotoFolder& f) {
    ReaderSettings oneD, pdf;
    oneD.directions = dir::kAnyAngle;
    oneD.type = f.type;
    pdf.kind = BarcodeReaderKind::Pdf417;
    pdf.encodings = enc::kAll;
    if (f.format == BarcodeFormat::None) {
        oneD.type = sym::kZxLinear;
        return {oneD, pdf};
    }
    if (f.type == 0) return {pdf};
    return {oneD};
}

void BM_PhotoReads(benchmark::State& state) {
    const PhotoFolder& f = kFolders[state.range(0)];
    state.SetLabel(f.folder);
    const std::vector<Photo> photos = Photos(f);
    if (photos.empty()) {
        state.SkipWithError("SV_ZXING_SAMPLES does not name the library's samples folder");
        return;
    }
    const std::vector<ReaderSettings> readers = ReadersFor(f);
    ReadingContext context;
    int reads = 0, wrong = 0;
    for (auto _ : state) {
        reads = wrong = 0;
        for (const Photo& p : photos) {
            bool right = false;
            for (const ReaderSettings& r : readers)
                for (const BarcodeHit& h : ReadPageBarcodes(r, p.raster, context)) {
                    if (!p.expected.empty() && AsSampleValue(f.format, h.text) == p.expected)
                        right = true;
                    else
                        ++wrong;
                }
            reads += right;
        }
    }
    state.counters["pages"] = static_cast<double>(photos.size());
    state.counters["reads"] = reads;
    state.counters["wrong"] = wrong;
}

// Bare ZXing-cpp on the same pages: every result of one read with rotation.
void BM_BarePhotoReads(benchmark::State& state) {
    const PhotoFolder& f = kFolders[state.range(0)];
    state.SetLabel(f.folder);
    std::vector<Photo> photos = Photos(f);
    if (photos.empty()) {
        state.SkipWithError("SV_ZXING_SAMPLES does not name the library's samples folder");
        return;
    }
    ZXing::DecodeHints hints;
    hints
        .setFormats(f.format == BarcodeFormat::None ? BarcodeFormat::LinearCodes | BarcodeFormat::PDF417
                                                    : f.format)
        .setTryHarder(true)
        .setTryRotate(true)
        .setTryDownscale(false)
        .setReturnCodabarStartEnd(true)
        .setTryCode39ExtendedMode(true);
    int reads = 0, wrong = 0;
    for (auto _ : state) {
        reads = wrong = 0;
        for (Photo& p : photos) {
            if (p.raster.bitsPerPixel == 1) p.raster = ToGrey(p.raster);
            const ZXing::ImageView view(
                p.raster.data.data(), p.raster.width, p.raster.height,
                p.raster.bitsPerPixel == 24 ? ZXing::ImageFormat::RGB : ZXing::ImageFormat::Lum,
                static_cast<int>(p.raster.stride));
            const ZXing::Result r = ZXing::ReadBarcode(view, hints);
            if (!r.isValid()) continue;
            if (!p.expected.empty() && AsSampleValue(f.format, r.text()) == p.expected)
                ++reads;
            else
                ++wrong;
        }
    }
    state.counters["pages"] = static_cast<double>(photos.size());
    state.counters["reads"] = reads;
    state.counters["wrong"] = wrong;
}

void FolderArgs(benchmark::internal::Benchmark* b) {
    for (int i = 0; i < static_cast<int>(std::size(kFolders)); ++i) b->Arg(i);
    b->ArgName("folder")->Unit(benchmark::kMillisecond)->Iterations(1);
}

BENCHMARK(BM_PhotoReads)->Apply(FolderArgs);
BENCHMARK(BM_BarePhotoReads)->Apply(FolderArgs);

}  // namespace
}  // namespace sv::vx

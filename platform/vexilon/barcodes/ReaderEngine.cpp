// ReadPageBarcodes: the symbologies of a reader's settings, read through ZXing-cpp or our
// own decoders, checked against the reader's directions and value kinds, in page order.
#include "platform/vexilon/barcodes/ReaderSettings.h"

#include "platform/vexilon/barcodes/Code32.h"
#include "platform/vexilon/barcodes/HitFilters.h"
#include "platform/vexilon/barcodes/ReaderPage.h"
#include "platform/vexilon/barcodes/ReadingContext.h"
#include "platform/vexilon/barcodes/SymbologyOwn.h"
#include "platform/vexilon/barcodes/TurnedView.h"
#include "platform/vexilon/barcodes/ZxAngles.h"
#include "platform/vexilon/barcodes/ZxReading.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <tuple>

namespace sv::vx {

namespace {

using ZXing::BarcodeFormat;

ZXing::BarcodeFormats LinearFormats(std::int32_t types) {
    ZXing::BarcodeFormats f;
    if (types & sym::kI25) f |= BarcodeFormat::ITF;
    if (types & (sym::kCode39 | sym::kCode32)) f |= BarcodeFormat::Code39;
    if (types & (sym::kCode128 | sym::kUcc128)) f |= BarcodeFormat::Code128;
    if (types & sym::kCodabar) f |= BarcodeFormat::Codabar;
    if (types & sym::kUpcA) f |= BarcodeFormat::UPCA;
    if (types & sym::kEan8) f |= BarcodeFormat::EAN8;
    if (types & sym::kCode93) f |= BarcodeFormat::Code93;
    if (types & sym::kUpcE) f |= BarcodeFormat::UPCE;
    if (types & sym::kEan13) f |= BarcodeFormat::EAN13;
    return f;
}

// A Code 39 value in its own characters followed by its modulo-43 check character.
void AppendCode39CheckCharacter(std::string& value) {
    static constexpr std::string_view kCharacters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
    std::size_t sum = 0;
    for (char c : value) {
        const std::size_t at = kCharacters.find(c);
        if (at == std::string_view::npos) return;
        sum += at;
    }
    value += kCharacters[sum % kCharacters.size()];
}

std::int32_t RotationOf(int degrees) {
    switch (degrees) {
        case 90: return rot::k90;
        case 180: return rot::k180;
        case 270: return rot::k270;
        default: return rot::k0;
    }
}

// Our type for a ZXing symbol, with the value it reports; 0 when the reader does not want it.
std::int32_t TypeOf(const ZxFound& f, std::int32_t types, std::string& text) {
    switch (f.format) {
        case BarcodeFormat::ITF: return sym::kI25;
        case BarcodeFormat::Code39:
            if (types & sym::kCode32) {
                if (auto c32 = Code32FromCode39(f.text)) {
                    text = *c32;
                    return sym::kCode32;
                }
            }
            return types & sym::kCode39 ? sym::kCode39 : 0;
        case BarcodeFormat::Code128:
            if (f.content == ZXing::ContentType::GS1 && (types & sym::kUcc128)) return sym::kUcc128;
            return types & sym::kCode128 ? sym::kCode128 : 0;
        case BarcodeFormat::Codabar: return sym::kCodabar;
        case BarcodeFormat::UPCA: return sym::kUpcA;
        case BarcodeFormat::EAN8: return sym::kEan8;
        case BarcodeFormat::Code93: return sym::kCode93;
        case BarcodeFormat::UPCE: return sym::kUpcE;
        case BarcodeFormat::EAN13: return sym::kEan13;
        case BarcodeFormat::PDF417: return sym::kPdf417;
        case BarcodeFormat::DataMatrix: return sym::kDataMatrix;
        case BarcodeFormat::QRCode: return sym::kQr;
        default: return 0;
    }
}

std::int32_t EncodingOf(ZXing::ContentType c) {
    switch (c) {
        case ZXing::ContentType::Binary:
        case ZXing::ContentType::Mixed:
        case ZXing::ContentType::UnknownECI: return enc::kBinary;
        default: return enc::kText;
    }
}

BarcodeHit HitOf(const ZxFound& f, std::int32_t type, std::string text, bool symbologyId) {
    BarcodeHit h;
    h.type = type;
    const bool converted = text != f.text;
    h.text = std::move(text);
    h.data = converted ? h.text : f.bytes;
    if (symbologyId) {
        const std::string id = type == sym::kCode32 ? "]A0" : f.symbologyId;
        h.text = id + h.text;
        h.data = id + h.data;
    }
    h.rect = {f.left, f.top, f.right, f.bottom};
    h.rotation = RotationOf(f.rotationDegrees);
    h.encoding = EncodingOf(f.content);
    h.moduleSize = f.moduleSize;
    return h;
}

bool DirectionAllowed(std::int32_t rotation, std::int32_t directions) {
    if ((directions & dir::kAnyAngle) == dir::kAnyAngle) return true;
    const bool horizontal = rotation == rot::k0 || rotation == rot::k180;
    return horizontal ? (directions & dir::kHorizontal) != 0 : (directions & dir::kVertical) != 0;
}

// ZXing-cpp reads the page as ForLibrary gives it; our own decoders read the thresholded page.
std::vector<BarcodeHit> ReadLinear(const ReaderSettings& s, const Raster& raster, ReadingContext& context) {
    CheckReaderPage(raster);
    const bool colour = raster.bitsPerPixel == 24;
    // A 1-bit page's library page is its thresholded page: it is prepared once for both.
    std::optional<GreyPage> prepared;
    auto thresholded = [&]() -> const GreyPage& {
        if (!prepared) prepared = context.Prepared(raster);
        return *prepared;
    };
    const double dpi = raster.yDpi > 0 ? raster.yDpi : raster.xDpi;
    const std::int32_t types = s.type | (s.autoDetect1D ? sym::kAutoDetectSet : 0);
    const std::int32_t directions = s.directions == 0 ? dir::kAnyAngle : s.directions;
    const bool validate = !(s.diagFlags & kDiagNoValidation);
    const bool raw = (s.diagFlags & kDiagRawData) != 0;
    const bool symbologyId = (s.diagFlags & kDiagSymbologyId) != 0;
    const bool horizontal = directions & dir::kHorizontal;
    const bool vertical = directions & dir::kVertical;
    const bool skewed = (directions & dir::kAnyAngle) == dir::kAnyAngle;

    std::vector<BarcodeHit> hits;
    ZxLinearOptions zx;
    zx.formats = LinearFormats(types);
    if (!zx.formats.empty()) {
        // Code 32 is read from its Code 39 characters, so it needs Code 39 without the
        // Full ASCII pairs when Code 39 itself is not wanted.
        zx.code39FullAscii = !(s.algorithm & kAlgoCode39Basic) && !raw && (types & sym::kCode39);
        zx.validateCode39 = validate && (s.validateOptChecksum & sym::kCode39) && (types & sym::kCode39);
        zx.validateItf = validate && (s.validateOptChecksum & sym::kI25);
        zx.horizontal = horizontal;
        zx.vertical = vertical;
        zx.skewed = skewed;
        zx.dpi = raster.xDpi > 0 && raster.yDpi > 0 ? std::min(raster.xDpi, raster.yDpi) : dpi;
        // Photos and colour scans: our threshold and the library's binarizer each read
        // symbols the other misses. A colour page is read on our thresholded page first
        // (cheaper: it is thresholded once for every reader of the page) and, when that
        // gave nothing or a value its grey levels contradict, on its luminance (made only
        // then) with the library's binarizer; the symbols of both stand.
        if (colour)
            zx.greyLevels = [&](int x0, int y0, int x1, int y1, GreyImage& into) {
                ConvertToLuminance(raster, x0, y0, x1, y1, into);
            };
        ZxLinearReads reads =
            ReadZxLinear(colour || raster.bitsPerPixel == 1 ? thresholded() : context.ForLibrary(raster), zx, context);
        std::vector<ZxFound> found = std::move(reads.found);
        if (colour && (found.empty() || reads.contradicted > 0)) {
            // The luminance read is checked on the page it reads, its grey levels.
            zx.greyLevels = nullptr;
            for (ZxFound& f : ReadZxLinear(context.ForLibrary(raster), zx, context).found) AddUnique(found, std::move(f));
        }
        for (const ZxFound& f : found) {
            std::string text = f.text;
            // Raw data keeps check characters: the library takes a validated Code 39's off, and an
            // Interleaved 2 of 5's check digit stays on its value either way.
            if (f.format == BarcodeFormat::Code39 && zx.validateCode39 && raw) AppendCode39CheckCharacter(text);
            const std::int32_t type = TypeOf(f, types, text);
            if (type) hits.push_back(HitOf(f, type, std::move(text), symbologyId));
        }
    }
    OwnReadOptions own;
    own.types = types & (sym::kPatch | sym::kAirline25 | sym::kPostnetFamily | sym::kFourStateFamily);
    if (own.types) {
        own.horizontal = horizontal;
        own.vertical = vertical;
        own.skewed = skewed;
        own.validateOptional = validate && (s.validateOptChecksum & sym::kAirline25);
        own.rawData = raw;
        own.dpi = dpi;
        for (BarcodeHit& h : ReadOwnSymbologies(thresholded(), own, context)) {
            if (symbologyId) {
                const std::string id = h.type == sym::kAirline25 ? "]R0" : "]X0";
                h.text = id + h.text;
                h.data = id + h.data;
            }
            hits.push_back(std::move(h));
        }
    }
    std::erase_if(hits, [&](const BarcodeHit& h) { return !DirectionAllowed(h.rotation, directions); });
    // Matrix symbols are not filtered so: a small one may stand in the empty corner of a
    // turned one's rectangle.
    DropReadingsInsideLongerSymbols(hits);
    return hits;
}

std::vector<BarcodeHit> ReadMatrix(const ReaderSettings& s, const Raster& raster, ReadingContext& context) {
    const BarcodeFormat format = s.kind == BarcodeReaderKind::DataMatrix ? BarcodeFormat::DataMatrix
                                 : s.kind == BarcodeReaderKind::Pdf417   ? BarcodeFormat::PDF417
                                                                         : BarcodeFormat::QRCode;
    const std::int32_t wanted = (s.encodings & enc::kAll) ? (s.encodings & enc::kAll) : enc::kAll;
    std::vector<BarcodeHit> hits;
    // Matrix codes are read on our thresholded page, which is shared by every matrix reader
    // of the page: thresholding it once is cheaper than the library doing it for each.
    const GreyPage page = context.Prepared(raster);
    std::vector<ZxFound> found = ReadZxMatrix(page, format, context);
    if (format == BarcodeFormat::DataMatrix) ReadZxDataMatrixWindows(page, found, context);
    if (format == BarcodeFormat::PDF417) {
        const bool anyAngle = s.directions == 0 || (s.directions & dir::kAnyAngle) == dir::kAnyAngle;
        std::vector<Pdf417Slant> slanted;
        ReadZxPdf417Windows(page, found, context, anyAngle ? &slanted : nullptr, kPdf417SlantDegrees);
        if (anyAngle) ReadPdf417AtAngles(page, found, context, slanted);
    }
    for (const ZxFound& f : found) {
        std::string text = f.text;
        const std::int32_t type = TypeOf(f, 0, text);
        BarcodeHit h = HitOf(f, type, std::move(text), (s.diagFlags & kDiagSymbologyId) != 0);
        if (h.encoding & wanted) hits.push_back(std::move(h));
    }
    return hits;
}

// Whether every pixel of the page is the same (a page with nothing drawn on it): no reader finds
// a symbol there, so none reads it.
bool PlainPage(const Raster& r) {
    const std::uint8_t* first = r.Row(0);
    for (int y = 1; y < r.height; ++y)
        if (std::memcmp(r.Row(y), first, r.stride) != 0) return false;
    if (r.bitsPerPixel == 1) {
        if (first[0] != 0x00 && first[0] != 0xFF) return false;
        const std::size_t whole = static_cast<std::size_t>(r.width) / 8;
        for (std::size_t i = 0; i < whole; ++i)
            if (first[i] != first[0]) return false;
        const int tail = r.width % 8;
        return tail == 0 || (first[whole] >> (8 - tail)) == (first[0] >> (8 - tail));
    }
    const std::size_t bytes = r.bitsPerPixel / 8;
    for (std::size_t i = bytes; i < r.stride; ++i)
        if (first[i] != first[i % bytes]) return false;
    return true;
}

}  // namespace

// What a read holds beside the page (measured reading pages of 1, 8 and 24 bits): the page
// prepared for the readers; for matrix symbols the library's own copy of it, for PDF417 its
// quarter turn besides; for our own 1-D symbologies read up and down the quarter turn, and at any
// angle the page turned 45 degrees each way (each the size of its box, more than the page); for a
// colour page its luminance. The sampled rows of the library's turned views, at any angle, are
// counted as they are sized (ZxReading.cpp). A turned page larger than the readers read is
// refused here, before anything is read.
long long ReadingMemory(const ReaderSettings& s, int width, int height, int bitsPerPixel) {
    const long long pixels = static_cast<long long>(width) * height;
    long long images = 1 + (bitsPerPixel == 24 ? 1 : 0);
    if (s.kind == BarcodeReaderKind::Pdf417) return (images + 2) * pixels;
    if (s.kind != BarcodeReaderKind::OneD) return (images + 1) * pixels;
    const std::int32_t types = s.type | (s.autoDetect1D ? sym::kAutoDetectSet : 0);
    if (!(types & (sym::kPatch | sym::kAirline25 | sym::kPostnetFamily | sym::kFourStateFamily))) return images * pixels;
    const std::int32_t directions = s.directions == 0 ? dir::kAnyAngle : s.directions;
    if (directions & dir::kVertical) ++images;
    long long turned = 0;
    if ((directions & dir::kAnyAngle) == dir::kAnyAngle) {
        const TurnedView view = TurnedView::Rotated(width, height, 45.0);
        const std::size_t each =
            ReaderImagePixels(view.width, view.height, "the page turned for skewed codes", kMaxTurnedPixels);
        turned = 2 * static_cast<long long>(each);
    }
    return images * pixels + turned;
}

std::vector<BarcodeHit> ReadPageBarcodes(const ReaderSettings& settings, const Raster& raster,
                                         ReadingContext& context) {
    context.CheckStop();
    CheckReaderPage(raster);
    if (PlainPage(raster)) return {};
    const ReadingContext::PageRead pageRead(context, raster,
                                            ReadingMemory(settings, raster.width, raster.height, raster.bitsPerPixel));
    std::vector<BarcodeHit> hits = settings.kind == BarcodeReaderKind::OneD ? ReadLinear(settings, raster, context)
                                                                            : ReadMatrix(settings, raster, context);
    ClipHitsToPage(hits, raster.width, raster.height);
    MergeRepeatedHits(hits);
    std::stable_sort(hits.begin(), hits.end(), [](const BarcodeHit& a, const BarcodeHit& b) {
        return std::tie(a.rect.top, a.rect.left, a.text) < std::tie(b.rect.top, b.rect.left, b.text);
    });
    return hits;
}

std::vector<BarcodeHit> ReadPageBarcodes(const ReaderSettings& settings, const Raster& raster) {
    ReadingContext context;
    return ReadPageBarcodes(settings, raster, context);
}

}  // namespace sv::vx

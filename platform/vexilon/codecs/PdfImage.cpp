/*
 * Decides whether a PDF page is in effect one upright image, and decodes that image straight to a
 * Raster without rendering the page. FindFullPageImage reads the page's content through
 * FindPlacement, checks that the image covers the page, and fills a FullPageImage with its size,
 * resolution and depth. DecodePdfImage takes that and chooses a path by filter: CCITT through
 * libtiff, JPEG through the JPEG codec, other streams through qpdf and DecodeSamples. Both return
 * nullopt for a form they do not handle, so a caller needs another way to get the page.
 */
#include "platform/vexilon/codecs/PdfImage.h"

#include "foundation/LittleEndian.h"
#include "platform/vexilon/codecs/JpegCodec.h"
#include "platform/vexilon/codecs/PdfPageImages.h"
#include "platform/vexilon/codecs/Resolution.h"
#include "platform/vexilon/codecs/TiffReader.h"
#include "platform/vexilon/drawing/PdfContentOperators.h"
#include "platform/vexilon/drawing/PdfDrawingCost.h"
#include "platform/vexilon/drawing/PdfGeometry.h"
#include "platform/vexilon/drawing/PdfStreamData.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string_view>
#include <string>
#include <vector>

namespace sv::vx {

namespace {

// Walks a page's content and remembers where the single image is drawn; anything that marks the
// page besides it (text, painted paths, shadings, inline images, a second image) spoils the page
// for extraction, and the walk stops there.
struct Placement {
    bool spoiled = false;
    int drawCount = 0;
    std::string name;
    // The matrix in force at the draw; it takes the unit square an image fills to its place on the
    // page.
    Matrix placement{};
};

// Follows q, Q and cm for the matrix and Do for the image; an operator that neither marks nor
// moves, such as n, passes without effect. A cm without exactly six numbers spoils the page, since
// the place of whatever follows would be unknown.
Placement FindPlacement(std::string_view content) {
    Placement found;
    Matrix ctm = kIdentity;
    std::vector<Matrix> stack;
    ContentOperators ops(content);
    std::string_view op;
    std::vector<ContentOperand> operands;
    const auto numbers = [&](std::size_t count) {
        if (operands.size() != count) return false;
        for (const ContentOperand& o : operands)
            if (o.kind != ContentOperand::Kind::Number) return false;
        return true;
    };
    static constexpr std::string_view kMarking[] = {"BT", "f", "F", "f*", "S", "s", "B", "B*", "b", "b*",
                                                    "sh", "BI", "Tj", "TJ", "'", "\""};
    while (!found.spoiled && ops.Next(op, operands)) {
        if (std::find(std::begin(kMarking), std::end(kMarking), op) != std::end(kMarking)) {
            found.spoiled = true;
        } else if (op == "q") {
            stack.push_back(ctm);
        } else if (op == "Q") {
            // An unmatched Q is ignored and leaves the matrix as it is.
            if (!stack.empty()) {
                ctm = stack.back();
                stack.pop_back();
            }
        } else if (op == "cm") {
            if (!numbers(6)) {
                found.spoiled = true;
            } else {
                Matrix m{};
                for (int i = 0; i < 6; ++i) m[i] = operands[i].number;
                // The new matrix comes first, so it acts in the coordinates already set up: 2 0 0
                // 2 0 0 cm and then 300 0 0 400 0 0 cm place the image 600 by 800.
                ctm = Multiply(m, ctm);
            }
        } else if (op == "Do") {
            // The count goes up only for a Do with one name as its operand, and a second such draw
            // spoils the page even when it repeats the same image.
            if (operands.size() != 1 || operands[0].kind != ContentOperand::Kind::Name || ++found.drawCount > 1) {
                found.spoiled = true;
            } else {
                found.name = "/" + std::string(operands[0].name);
                found.placement = ctm;
            }
        }
    }
    return found;
}

std::string BufferText(const std::shared_ptr<Buffer>& b) {
    return b ? std::string(reinterpret_cast<const char*>(b->getBuffer()), b->getSize()) : std::string();
}

int IntKey(QPDFObjectHandle dict, const char* key, int fallback) {
    QPDFObjectHandle v = dict.getKey(key);
    int out = fallback;
    if (v.isInteger()) out = v.getIntValueAsInt();
    return out;
}

// An image's /BitsPerComponent when it is one a PDF allows (1, 2, 4, 8 or 16), else 0: a
// damaged value must not reach the arithmetic of sample sizes.
int BitsPerComponent(QPDFObjectHandle dict) {
    const int bpc = IntKey(dict, "/BitsPerComponent", 8);
    return bpc == 1 || bpc == 2 || bpc == 4 || bpc == 8 || bpc == 16 ? bpc : 0;
}

bool BoolKey(QPDFObjectHandle dict, const char* key) {
    QPDFObjectHandle v = dict.getKey(key);
    return v.isBool() && v.getBoolValue();
}

std::vector<QPDFObjectHandle> AsList(QPDFObjectHandle v) {
    if (v.isArray()) return v.getArrayAsVector();
    if (v.isNull()) return {};
    return {v};
}

// A colour space the decoders here can turn into grey or RGB, as made by ResolveColourSpace;
// baseComponents, hival and lookup mean something only when indexed is set.
struct ColourSpace {
    int components = 0;        // of the samples: 1 or 3; indexed: 1
    bool indexed = false;
    int baseComponents = 0;    // indexed: 1 or 3
    int hival = 0;
    std::string lookup;
};

// Gives 1 for grey, 3 for RGB and 0 for whatever else, CMYK and Lab among them; ResolveColourSpace
// takes 0 as a refusal. An ICC profile is judged by its /N alone, its content unread.
int BaseComponents(QPDFObjectHandle cs) {
    if (cs.isName()) {
        const std::string n = cs.getName();
        if (n == "/DeviceGray" || n == "/CalGray" || n == "/G") return 1;
        if (n == "/DeviceRGB" || n == "/CalRGB" || n == "/RGB") return 3;
        return 0;
    }
    if (cs.isArray() && cs.getArrayNItems() >= 1 && cs.getArrayItem(0).isName()) {
        const std::string n = cs.getArrayItem(0).getName();
        if (n == "/CalGray") return 1;
        if (n == "/CalRGB") return 3;
        if (n == "/ICCBased" && cs.getArrayNItems() >= 2 && cs.getArrayItem(1).isStream()) {
            const int comps = IntKey(cs.getArrayItem(1).getDict(), "/N", 0);
            return comps == 1 || comps == 3 ? comps : 0;
        }
    }
    return 0;
}

std::optional<ColourSpace> ResolveColourSpace(QPDFObjectHandle cs) {
    ColourSpace out;
    if (cs.isArray() && cs.getArrayNItems() == 4 && cs.getArrayItem(0).isName() &&
        (cs.getArrayItem(0).getName() == "/Indexed" || cs.getArrayItem(0).getName() == "/I")) {
        out.indexed = true;
        out.components = 1;
        out.baseComponents = BaseComponents(cs.getArrayItem(1));
        QPDFObjectHandle hival = cs.getArrayItem(2);
        out.hival = hival.isInteger() ? hival.getIntValueAsInt() : -1;
        QPDFObjectHandle lookup = cs.getArrayItem(3);
        if (lookup.isString()) out.lookup = lookup.getStringValue();
        else if (lookup.isStream()) out.lookup = BufferText(lookup.getStreamData(qpdf_dl_generalized));
        // The length test keeps the palette loop of DecodeSamples inside lookup: hival 255 over an
        // RGB base needs 256 * 3 = 768 bytes. Bounding hival first keeps that product small.
        if (out.baseComponents == 0 || out.hival < 0 || out.hival > 255 ||
            out.lookup.size() < static_cast<std::size_t>((out.hival + 1) * out.baseComponents))
            return std::nullopt;
        return out;
    }
    out.components = BaseComponents(cs);
    if (out.components == 0) return std::nullopt;
    return out;
}

bool HasFilter(QPDFObjectHandle dict, std::initializer_list<const char*> names) {
    for (auto& f : AsList(dict.getKey("/Filter")))
        for (const char* n : names)
            if (f.isName() && f.getName() == n) return true;
    return false;
}

// The components of a sample in any colour space (0 when unknown): an indexed sample is
// one index whatever its base. A PDF colour space has at most 32.
constexpr int kMaxComponents = 32;
// Wider than BaseComponents, since its result only goes into storedBitsPerPixel and nothing is
// decoded by it: CMYK gives 4, Separation 1 and DeviceN its number of colorants.
int StoredComponents(QPDFObjectHandle cs) {
    if (cs.isArray() && cs.getArrayNItems() >= 1 && cs.getArrayItem(0).isName()) {
        const std::string n = cs.getArrayItem(0).getName();
        if (n == "/Indexed" || n == "/I" || n == "/Separation" || n == "/Pattern") return 1;
        if (n == "/DeviceN" && cs.getArrayNItems() >= 2 && cs.getArrayItem(1).isArray())
            return std::min(cs.getArrayItem(1).getArrayNItems(), kMaxComponents);
        if (n == "/Lab") return 3;
        if (n == "/ICCBased" && cs.getArrayNItems() >= 2 && cs.getArrayItem(1).isStream()) {
            const int comps = IntKey(cs.getArrayItem(1).getDict(), "/N", 0);
            return comps >= 1 && comps <= kMaxComponents ? comps : 0;
        }
        return BaseComponents(cs);
    }
    if (cs.isName() && (cs.getName() == "/DeviceCMYK" || cs.getName() == "/CMYK")) return 4;
    return BaseComponents(cs);
}

// A default /Decode array, or the inverted one for a single-component image.
std::optional<bool> DecodeInverted(QPDFObjectHandle dict, int components, int bpc, bool indexed) {
    QPDFObjectHandle decode = dict.getKey("/Decode");
    // false means the samples are used as they are, true that they are inverted, and nullopt that
    // the array asks for a mapping the decoders here do not carry out.
    if (decode.isNull()) return false;
    if (!decode.isArray() || decode.getArrayNItems() != 2 * components) return std::nullopt;
    std::vector<double> v;
    for (auto& item : decode.getArrayAsVector()) {
        double d = 0;
        if (!item.getValueAsNumber(d)) return std::nullopt;
        v.push_back(d);
    }
    const double top = indexed ? (1 << bpc) - 1 : 1;
    bool plain = true;
    for (int i = 0; i < components; ++i) plain = plain && v[2 * i] == 0 && v[2 * i + 1] == top;
    if (plain) return false;
    // Only [1 0] on one component gets true, so DecodeSamples need not look at the flag for RGB or
    // indexed samples.
    if (components == 1 && !indexed && v[0] == 1 && v[1] == 0) return true;
    return std::nullopt;
}

// A one-strip bilevel TIFF around a CCITT stream, so libtiff can decode it.
std::vector<std::uint8_t> WrapCcitt(const std::string& data, int width, int height, int k) {
    struct Entry {
        std::uint16_t tag, type;
        std::uint32_t value;
    };
    // A negative /K is pure two-dimensional coding (Group 4); zero and above are Group 3, where a
    // positive one has two-dimensional lines mixed in.
    const bool g4 = k < 0;
    std::vector<Entry> entries = {{256, 4, static_cast<std::uint32_t>(width)},
                                  {257, 4, static_cast<std::uint32_t>(height)},
                                  {258, 3, 1},
                                  {259, 3, g4 ? 4u : 3u},
                                  {262, 3, 0},
                                  {273, 4, 0},
                                  {278, 4, static_cast<std::uint32_t>(height)},
                                  {279, 4, static_cast<std::uint32_t>(data.size())}};
    // TIFF wants its entries in rising order of tag, so the one added for Group 3 must stay last.
    if (!g4) entries.push_back({292, 4, k > 0 ? 1u : 0u});
    // Header, entry count, 12 bytes an entry and the next-directory offset come before the data: 8
    // + 2 + 8 * 12 + 4 = 110 for Group 4, and 122 with the ninth entry.
    const std::uint32_t dataOffset = static_cast<std::uint32_t>(8 + 2 + entries.size() * 12 + 4);
    std::vector<std::uint8_t> b = {'I', 'I', 42, 0};
    AppendLe32(b, 8);
    AppendLe16(b, static_cast<std::uint16_t>(entries.size()));
    for (const Entry& e : entries) {
        AppendLe16(b, e.tag);
        AppendLe16(b, e.type);
        AppendLe32(b, 1);
        if (e.type == 3) {
            AppendLe16(b, static_cast<std::uint16_t>(e.value));
            AppendLe16(b, 0);
        } else {
            AppendLe32(b, e.tag == 273 ? dataOffset : e.value);
        }
    }
    AppendLe32(b, 0);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

std::optional<Raster> DecodeCcitt(QPDFObjectHandle stream, QPDFObjectHandle parms, const FullPageImage& img,
                                  bool inverted, PageBudget& budget) {
    // /DecodeParms may be an array with an entry per filter; the caller comes here with a single
    // filter, so the first entry counts. A missing one becomes an empty dictionary, and the
    // defaults below apply.
    if (parms.isArray()) parms = parms.getArrayNItems() ? parms.getArrayItem(0) : QPDFObjectHandle::newNull();
    if (!parms.isDictionary()) parms = QPDFObjectHandle::newDictionary();
    const int k = IntKey(parms, "/K", 0);
    const int columns = IntKey(parms, "/Columns", 1728);
    int rows = IntKey(parms, "/Rows", 0);
    if (rows <= 0) rows = img.height;
    if (columns != img.width || BoolKey(parms, "/EncodedByteAlign")) return std::nullopt;
    const std::string data = BufferText(stream.getRawStreamData());
    std::vector<std::uint8_t> tiff = WrapCcitt(data, columns, rows, k);
    std::string lastError;
    TiffPtr tif = OpenTiffMemory(tiff, "rm", &lastError);
    if (!tif) return std::nullopt;
    Raster r = DecodeTiffDirectory(tif.get(), "CCITT image", &lastError, budget);
    // The stream's black runs decode to 1 here; they are shown black unless
    // BlackIs1 and the /Decode array disagree.
    if (BoolKey(parms, "/BlackIs1") != inverted) {
        for (auto& b : r.data) b = static_cast<std::uint8_t>(~b);
        // The flip also turned the unused bits that end each row, so they are cleared. At width 10
        // two bits of the last byte count, and the mask is 0xFF << 6, cut to 0xC0.
        if (r.width % 8)
            for (int y = 0; y < r.height; ++y) r.Row(y)[r.stride - 1] &= static_cast<std::uint8_t>(0xFF << (8 - r.width % 8));
    }
    return r;
}

// Samples are packed from the high bit down and, with 1, 2, 4 or 8 bits, never cross a byte: at 2
// bits, index 5 starts at bit 10, so byte 1 is shifted right by 8 - 2 - 2 = 4 and masked with 3.
int Sample(const std::uint8_t* row, long index, int bpc) {
    if (bpc == 8) return row[index];
    const long bit = index * bpc;
    return (row[bit >> 3] >> (8 - bpc - (bit & 7))) & ((1 << bpc) - 1);
}

// Rows converted between two asks of the budget's time.
constexpr int kRowsBetweenChecks = 64;

std::optional<Raster> DecodeSamples(const std::string& data, const ColourSpace& cs, int bpc, bool inverted,
                                    const FullPageImage& img, const PageBudget& budget) {
    if (!(bpc == 1 || bpc == 2 || bpc == 4 || bpc == 8)) return std::nullopt;
    if (!cs.indexed && cs.components == 3 && bpc != 8) return std::nullopt;
    // Rows are padded to a whole byte: 10 samples of 1 bit take (10 + 7) / 8 = 2 bytes. Data too
    // short for the full height is refused here, so the loops below read without a bounds test;
    // longer data is let through.
    const std::size_t rowBytes = (static_cast<std::size_t>(img.width) * cs.components * bpc + 7) / 8;
    if (data.size() < rowBytes * static_cast<std::size_t>(img.height)) return std::nullopt;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
    const int maxValue = (1 << bpc) - 1;

    // Indexed samples map through the palette; decide the depth from its colours.
    std::vector<std::array<std::uint8_t, 3>> palette;
    int depth = cs.components == 3 ? 24 : (bpc == 1 ? 1 : 8);
    if (cs.indexed) {
        bool grey = true;
        for (int i = 0; i <= cs.hival; ++i) {
            std::array<std::uint8_t, 3> c{};
            for (int j = 0; j < 3; ++j)
                c[j] = static_cast<std::uint8_t>(cs.lookup[i * cs.baseComponents + (cs.baseComponents == 3 ? j : 0)]);
            grey = grey && c[0] == c[1] && c[1] == c[2];
            palette.push_back(c);
        }
        // A sample can exceed hival, since 4 bits reach 15 even when the palette is shorter.
        // Padding to 256 entries shows such a sample black and keeps the lookup inside the array;
        // it has no say in the depth, as grey is already settled.
        palette.resize(256, {0, 0, 0});
        // Only pure black and pure white, in either order, go down to one bit; two other greys
        // stay at 8.
        const bool blackWhite = cs.hival == 1 && grey &&
                                ((palette[0][0] == 0 && palette[1][0] == 255) || (palette[0][0] == 255 && palette[1][0] == 0));
        depth = blackWhite ? 1 : grey ? 8 : 24;
    }
    Raster r = Raster::Blank(img.width, img.height, depth, img.xDpi, img.yDpi);
    for (int y = 0; y < img.height; ++y) {
        if (y % kRowsBetweenChecks == 0) budget.Check("decoding", "PDF image");
        const std::uint8_t* in = bytes + rowBytes * static_cast<std::size_t>(y);
        std::uint8_t* out = r.Row(y);
        for (int x = 0; x < img.width; ++x) {
            if (cs.indexed) {
                const auto& c = palette[static_cast<std::size_t>(Sample(in, x, bpc))];
                if (depth == 1) r.SetBlack1(x, y, c[0] == 0);
                else if (depth == 8) out[x] = c[0];
                else std::memcpy(out + 3 * x, c.data(), 3);
            } else if (depth == 24) {
                std::memcpy(out + 3 * x, in + 3 * x, 3);
            } else {
                // Stretches the sample to 0..255: at 4 bits, 5 becomes 5 * 255 / 15 = 85. At 1 bit
                // the result is 0 or 255, so the test for black below is exact.
                int v = Sample(in, x, bpc) * 255 / maxValue;
                if (inverted) v = 255 - v;
                if (depth == 1) r.SetBlack1(x, y, v == 0);
                else out[x] = static_cast<std::uint8_t>(v);
            }
        }
    }
    return r;
}

}  // namespace

std::optional<FullPageImage> FindFullPageImage(QPDFPageObjectHelper page) {
    QPDFObjectHandle rotate = page.getAttribute("/Rotate", false);
    // /Rotate may be inherited from a parent page node; a whole turn, such as 360, counts as none.
    if (rotate.isInteger() && rotate.getIntValue() % 360 != 0) return std::nullopt;
    // A page that draws one image and invisible text holds far less than this; a larger one is
    // rendered.
    constexpr std::size_t kMaxScannedPageContentBytes = 2 << 20;
    QPDFObjectHandle contents = page.getObjectHandle().getKey("/Contents");
    std::string content, part;
    for (QPDFObjectHandle stream : contents.isArray() ? contents.getArrayAsVector() : std::vector{contents}) {
        if (!stream.isStream()) continue;
        const StreamData got = DecodeStreamCapped(stream, kMaxScannedPageContentBytes - content.size(), part);
        // Content cut short could hide a second image or text, so a page over the cap is not
        // judged at all.
        if (got == StreamData::OverCap) return std::nullopt;
        // The streams of an array are read as one, a token or an operator running on from one to the next.
        if (got == StreamData::Whole) content += part + "\n";
    }
    const Placement finder = FindPlacement(content);
    if (finder.spoiled || finder.drawCount != 1) return std::nullopt;
    auto images = page.getImages();
    auto it = images.find(finder.name);
    // The name drawn may be a form's, which getImages does not list.
    if (it == images.end()) return std::nullopt;
    QPDFObjectHandle image = it->second;
    QPDFObjectHandle dict = image.getDict();
    // A stencil, or an image with a mask of either kind, shows differently from its own samples.
    if (BoolKey(dict, "/ImageMask") || !dict.getKey("/SMask").isNull() || !dict.getKey("/Mask").isNull())
        return std::nullopt;

    const Matrix& m = finder.placement;
    const double a = m[0], b = m[1], c = m[2], d = m[3];
    // a and d are the image's width and height on the page in points. Mirrored, turned or skewed
    // images are refused; at a = 600, b may stray by 0.6.
    if (a <= 0 || d <= 0 || std::fabs(b) > 1e-3 * a || std::fabs(c) > 1e-3 * d) return std::nullopt;
    const auto box = PdfRenderedBox(page);
    const double boxW = std::fabs(box.urx - box.llx), boxH = std::fabs(box.ury - box.lly);
    if (boxW <= 0 || boxH <= 0) return std::nullopt;
    const double x0 = std::max(m[4], std::min(box.llx, box.urx)), x1 = std::min(m[4] + a, std::max(box.llx, box.urx));
    const double y0 = std::max(m[5], std::min(box.lly, box.ury)), y1 = std::min(m[5] + d, std::max(box.lly, box.ury));
    if (x1 <= x0 || y1 <= y0) return std::nullopt;
    const double visible = (x1 - x0) * (y1 - y0);
    // The first test asks that the image fill the page, the second that the page hardly crop it,
    // since the raster will hold the whole image: one of 600 by 900 points on a page of 600 by 800
    // shows 480000 of 540000, under nine tenths, and is refused.
    if (visible < 0.95 * boxW * boxH || visible < 0.9 * a * d) return std::nullopt;

    FullPageImage out;
    out.image = image;
    out.width = IntKey(dict, "/Width", 0);
    out.height = IntKey(dict, "/Height", 0);
    if (out.width <= 0 || out.height <= 0) return std::nullopt;
    // 72 points make an inch: 2550 pixels across 612 points give 300 dpi.
    const PageDpi dpi = SanePageDpi(out.width * 72.0 / a, out.height * 72.0 / d);
    out.xDpi = dpi.x;
    out.yDpi = dpi.y;
    const int bpc = BitsPerComponent(dict);
    // Without a colour space the data says: CCITT and JBIG2 images are bilevel, JPX ones unknown.
    out.storedBitsPerPixel = dict.getKey("/ColorSpace").isNull()
                                 ? (HasFilter(dict, {"/CCITTFaxDecode", "/CCF", "/JBIG2Decode"}) ? 1 : 0)
                                 : StoredComponents(dict.getKey("/ColorSpace")) * bpc;
    if (auto cs = ResolveColourSpace(dict.getKey("/ColorSpace"))) {
        // 0 for an indexed image: its depth depends on the palette's colours, which DecodeSamples
        // looks at.
        out.bitsPerPixel = cs->indexed ? 0 : cs->components == 3 ? 24 : bpc == 1 ? 1 : 8;
    } else if (dict.getKey("/ColorSpace").isNull()) {
        out.bitsPerPixel = 1;  // JPX and CCITT may omit it; CCITT is always bilevel
    }
    return out;
}

std::optional<Raster> DecodePdfImage(const FullPageImage& img, std::string* warning, PageBudget* budget) {
    PageBudget own;
    if (!budget) budget = &own;
    const PageBudget::Work work(*budget);
    // Widened before multiplying, since 50000 by 50000 pixels would overflow an int.
    budget->AllowPixels(static_cast<long long>(img.width) * img.height);
    QPDFObjectHandle image = img.image;
    QPDFObjectHandle dict = image.getDict();
    std::vector<std::string> filters;
    // A filter that is not a name keeps its place as "?", so the tests for a single known filter
    // fail on it.
    for (auto& f : AsList(dict.getKey("/Filter"))) filters.push_back(f.isName() ? f.getName() : "?");
    const int bpc = BitsPerComponent(dict);
    auto cs = ResolveColourSpace(dict.getKey("/ColorSpace"));

    if (filters.size() == 1 && (filters[0] == "/CCITTFaxDecode" || filters[0] == "/CCF")) {
        // A missing colour space is allowed here, as CCITT is bilevel by nature; that is why this
        // branch comes before the test of cs below.
        if (!dict.getKey("/ColorSpace").isNull() && (!cs || cs->indexed || cs->components != 1)) return std::nullopt;
        auto inverted = DecodeInverted(dict, 1, 1, false);
        if (!inverted) return std::nullopt;
        auto r = DecodeCcitt(image, dict.getKey("/DecodeParms"), img, *inverted, *budget);
        if (r) {
            r->xDpi = img.xDpi;
            r->yDpi = img.yDpi;
        }
        return r;
    }
    if (!cs || bpc == 0) return std::nullopt;
    auto inverted = DecodeInverted(dict, cs->components, bpc, cs->indexed);
    if (!inverted) return std::nullopt;
    if (filters.size() == 1 && (filters[0] == "/DCTDecode" || filters[0] == "/DCT")) {
        // The JPEG's pixels are returned as decoded, with no step here that would apply a palette
        // or an inverted /Decode.
        if (cs->indexed || *inverted) return std::nullopt;
        const std::string data = BufferText(image.getRawStreamData());
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
        if (ReadJpegHeader(bytes, data.size(), "PDF image").components != cs->components) return std::nullopt;
        Raster r = DecodeJpeg(bytes, data.size(), "PDF image", warning, budget);
        r.xDpi = img.xDpi;
        r.yDpi = img.yDpi;
        return r;
    }
    // Flate, LZW, RunLength, ASCIIHex and ASCII85, decoded by qpdf as far as the samples go (a
    // stream that inflates beyond them is not decoded further); JBIG2, JPX and chains ending in
    // DCT are left to rendering.
    if (!(bpc == 1 || bpc == 2 || bpc == 4 || bpc == 8)) return std::nullopt;
    const std::size_t samples = (static_cast<std::size_t>(img.width) * cs->components * bpc + 7) / 8 *
                                static_cast<std::size_t>(img.height);
    std::string data;
    // Passing the cap is accepted here, unlike in FindFullPageImage: bytes after the last sample
    // are not needed, and DecodeSamples refuses data that is too short.
    if (DecodeStreamCapped(image, samples, data) == StreamData::Undecodable) return std::nullopt;
    budget->Check("decoding", "PDF image");
    return DecodeSamples(data, *cs, bpc, *inverted, img, *budget);
}

}  // namespace sv::vx

/*
 * Finds how much work and memory decoding an image takes, from its headers and markers alone,
 * without decoding a pixel. The last filter of the image decides the path: CCITT is worked out
 * from numbers in the dictionary, while JBIG2, JPEG 2000 and JPEG data go to a parser each, after
 * a Flate filter in front is undone. The parsers share a bounded reader and a record of the
 * largest bitmap. Data that is cut short ends a parser's loop, and what was counted until then is
 * still used; what is not recognised gives a default result.
 */
#include "platform/vexilon/drawing/PdfImageData.h"

#include "platform/vexilon/drawing/PdfStreamData.h"

#include <qpdf/Buffer.hh>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace sv::vx::drawing {

namespace {

// Most bytes of a Flate filter in front of the coding inflated to read the coding's data.
constexpr std::size_t kMaxInflatedBytes = 64 << 20;

// A big-endian reader over borrowed data: the string must outlive it. Skip and Seek stop at the
// end, so the position never passes the size, but Big and At check nothing: call Has first for as
// many bytes as will be read.
class Bytes {
public:
    explicit Bytes(const std::string& data) : data_(reinterpret_cast<const std::uint8_t*>(data.data())), size_(data.size()) {}
    // Subtracts rather than adding to the position, so that a huge n cannot wrap around.
    bool Has(std::size_t n) const { return pos_ <= size_ && size_ - pos_ >= n; }
    std::uint32_t Big(int n) {
        std::uint32_t v = 0;
        for (int i = 0; i < n; ++i) v = (v << 8) | data_[pos_++];
        return v;
    }
    void Skip(std::size_t n) { pos_ = n > size_ - pos_ ? size_ : pos_ + n; }
    std::size_t Position() const { return pos_; }
    void Seek(std::size_t at) { pos_ = std::min(at, size_); }
    std::size_t Size() const { return size_; }
    const std::uint8_t* At(std::size_t at) const { return data_ + at; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// Keeps the two sides of the one largest bitmap, not the largest of each side: after 100 x 10, a
// 20 x 60 one replaces both. Of equal areas the first stays.
void Bitmap(ImageData& d, double width, double height) {
    if (width * height > d.largestWidth * d.largestHeight) d.largestWidth = width, d.largestHeight = height;
}

// Segments of an embedded JBIG2 stream: its page's bitmap and every region's, each decoded whole
// at the size its segment declares (a region larger than the page too) and held while it is put
// on the page.
ImageData Jbig2(const std::string& data) {
    ImageData d;
    d.coding = "JBIG2";
    Bytes b(data);
    double page = 0, region = 0;
    // The shortest segment header has 11 bytes: number 4, flags 1, referred segments 1, page 1,
    // length 4.
    while (b.Has(11)) {
        const std::uint32_t number = b.Big(4);
        const int flags = static_cast<int>(b.Big(1));
        const int type = flags & 63;
        std::uint32_t referred = b.Big(1) >> 5;
        if (referred == 7) {
            if (!b.Has(3)) break;
            // In the long form the byte just read is the first of a four-byte count, so the reader
            // steps back to take it again.
            b.Seek(b.Position() - 1);
            referred = b.Big(4) & 0x1FFFFFFF;
            b.Skip((referred + 9) / 8);
        }
        // The size of each reference depends on this segment's own number: segment 300 referring
        // to three others skips 3 * 2 = 6 bytes. The count is below 2^29, so four times it still
        // fits 32 bits.
        b.Skip(referred * (number <= 256 ? 1 : number <= 65536 ? 2 : 4));
        b.Skip(flags & 0x40 ? 4 : 1);
        if (!b.Has(4)) break;
        const std::uint32_t length = b.Big(4);
        const std::size_t start = b.Position();
        const bool isRegion = type == 4 || type == 6 || type == 7 || type == 20 || type == 22 || type == 23 ||
                              type == 36 || type == 38 || type == 39 || type == 40 || type == 42 || type == 43;
        if ((type == 48 || isRegion) && b.Has(8)) {
            // The declarations are worked out from left to right, so the width is read first, as
            // it is stored.
            const double width = b.Big(4), height = b.Big(4);
            // A striped page (height unknown) grows as its regions reach down.
            const double pageHeight = type == 48 && height == 0xFFFFFFFFu ? 0 : height;
            Bitmap(d, width, type == 48 ? pageHeight : height);
            // Samples add up over the regions, but for memory only the largest counts: two regions
            // of 100 x 50 give 10000 samples and a region of 5000.
            if (type == 48) page = std::max(page, width * pageHeight);
            else region = std::max(region, width * height), d.samples += width * height;
        } else if (type == 16 && b.Has(7)) {
            // A pattern dictionary's patterns side by side in one bitmap.
            b.Skip(1);
            // The data gives the highest pattern index, hence the one more; adding it as a double
            // keeps 0xFFFFFFFF from wrapping to 0. Patterns of 8 x 8 with index 15 make a bitmap
            // of 128 x 8.
            const double width = b.Big(1), height = b.Big(1), patterns = b.Big(4) + 1.0;
            Bitmap(d, width * patterns, height);
            d.samples += width * patterns * height;
            region = std::max(region, width * patterns * height);
        }
        if (length == 0xFFFFFFFFu) break;  // a region of unknown length runs to the end
        // The length counts from the start of the segment's data, however much of it was read
        // above.
        b.Seek(start);
        b.Skip(length);
    }
    d.samples += page;
    // One bit a pixel, for the page and the largest region held together.
    d.bytes = (page + region) / 8;
    return d;
}

// A JPEG 2000 codestream's image size (the SIZ marker after SOC, inside a JP2 file's boxes too):
// every component's samples, held as 32-bit numbers while decoded.
ImageData Jpx(const std::string& data) {
    ImageData d;
    // The search for the header stops after the first mebibyte.
    const std::size_t reach = std::min<std::size_t>(data.size(), 1 << 20);
    const std::size_t at = std::string_view(data.data(), reach).find("\xFF\x4F\xFF\x51");
    if (at == std::string::npos) return d;
    Bytes b(data);
    // Past the two markers, of two bytes each, and the segment's two-byte length.
    b.Seek(at + 6);
    if (!b.Has(36 + 2)) return d;
    b.Skip(2);
    const double xs = b.Big(4), ys = b.Big(4), xo = b.Big(4), yo = b.Big(4);
    b.Skip(16);
    const int components = static_cast<int>(b.Big(2));
    // The size is the extent of the grid less the image's offset in it, and zero rather than
    // negative when the offset is larger.
    const double width = xs > xo ? xs - xo : 0, height = ys > yo ? ys - yo : 0;
    d.coding = "JPEG 2000";
    Bitmap(d, width, height);
    for (int c = 0; c < components && b.Has(3); ++c) {
        b.Skip(1);
        // Components may be stored at a lower resolution: in an image of 1000 x 800, steps of 2
        // and 2 give 500 * 400 = 200000 samples. A step of 0 is taken as 1 to avoid dividing by
        // it.
        const double dx = std::max(b.Big(1), 1u), dy = std::max(b.Big(1), 1u);
        d.samples += width / dx * (height / dy);
    }
    d.bytes = d.samples * 4;
    return d;
}

// A progressive JPEG: its image's coefficients held whole (two bytes each), gone over by each scan.
ImageData Jpeg(const std::string& data) {
    ImageData d;
    Bytes b(data);
    double width = 0, height = 0, components = 0, scans = 0;
    bool progressive = false;
    if (!b.Has(2) || b.Big(2) != 0xFFD8) return d;
    while (b.Has(4)) {
        if (*b.At(b.Position()) != 0xFF) {
            // Entropy-coded data: on to the next marker.
            const std::size_t from = b.Position();
            const void* next = std::memchr(b.At(from), 0xFF, b.Size() - from);
            if (!next) break;
            b.Seek(static_cast<std::size_t>(static_cast<const std::uint8_t*>(next) - b.At(0)));
            continue;
        }
        const std::uint32_t marker = b.Big(2);
        // Stuffed bytes and restart markers have no length after them. Of two 0xFF in a row the
        // first is filler, so the reader goes back one byte to let the second begin a marker.
        if (marker == 0xFF00 || marker == 0xFFFF || (marker >= 0xFFD0 && marker <= 0xFFD7)) {
            if (marker == 0xFFFF) b.Seek(b.Position() - 1);
            continue;
        }
        if (marker == 0xFFD9) break;
        const std::uint32_t length = b.Big(2);
        const std::size_t start = b.Position();
        const std::uint32_t kind = marker & 0xFF;
        // C4, C8 and CC lie among the frame header codes but are not frame headers.
        if (kind >= 0xC0 && kind <= 0xCF && kind != 0xC4 && kind != 0xC8 && kind != 0xCC && b.Has(6)) {
            b.Skip(1);
            // A frame header stores the height before the width.
            height = b.Big(2), width = b.Big(2), components = b.Big(1);
            progressive = kind == 0xC2 || kind == 0xC6 || kind == 0xCA || kind == 0xCE;
        }
        if (kind == 0xDA) scans += 1;
        // The length includes its own two bytes, already read. A smaller one moves nothing, but
        // the reader is past the marker by then, so the loop still advances.
        b.Seek(start + (length >= 2 ? length - 2 : 0));
    }
    if (!progressive) return d;
    d.coding = "JPEG";
    Bitmap(d, width, height);
    // Each scan goes over the whole image: 1000 x 800 with 3 components in 10 scans counts 24
    // million samples.
    d.samples = width * height * components * std::max(scans, 1.0);
    d.bytes = width * height * components * 2;
    return d;
}

}  // namespace

ImageData ReadCcittRows(double columns, double declaredRows, double width, double height, double bits) {
    ImageData d;
    // Written so that NaN is turned away as well.
    if (!(width > 0 && height > 0)) return d;
    columns = std::isfinite(columns) ? std::clamp(std::floor(columns), 1.0, 2147483645.0) : 1728;
    // Enough coded rows to fill the image's bytes: 1000 x 100 at 1 bit needs 12500 bytes, and rows
    // of 1728 columns give 216 each, so 58 rows.
    double rows = std::max(1.0, std::ceil(height * std::ceil(width * bits / 8) / std::ceil(columns / 8)));
    // A declared number of rows can only lower the estimate; 0 means none was declared.
    if (std::isfinite(declaredRows) && declaredRows >= 1) rows = std::min(rows, std::floor(declaredRows));
    // Only samples beyond the image's own pixels count: 58 * 1728 - 100000 = 224 in the example
    // above, and none when the columns match the width.
    const double beyond = rows * columns - width * height;
    if (!(beyond > 0)) return d;
    d.coding = "CCITT";
    Bitmap(d, columns, rows);
    d.samples = beyond;
    d.bytes = 2 * (columns + 2) * 4;
    return d;
}

ImageData ReadImageBytes(const std::string& filter, const std::string& bytes) {
    if (filter == "/JBIG2Decode") return Jbig2(bytes);
    if (filter == "/JPXDecode") return Jpx(bytes);
    if (filter == "/DCTDecode" || filter == "/DCT") return Jpeg(bytes);
    return {};
}

ImageData ReadImageData(QPDFObjectHandle image) {
    if (!image.isStream()) return {};
    QPDFObjectHandle filter = image.getDict().getKey("/Filter");
    std::vector<std::string> filters;
    if (filter.isName()) filters.push_back(filter.getName());
    // An entry that is not a name becomes "?", which keeps the count right and matches no coding.
    for (int i = 0; filter.isArray() && i < filter.getArrayNItems(); ++i)
        filters.push_back(filter.getArrayItem(i).isName() ? filter.getArrayItem(i).getName() : "?");
    if (filters.empty() || filters.size() > 2) return {};
    const std::string coding = filters.back();
    if (coding == "/CCITTFaxDecode" || coding == "/CCF") {
        QPDFObjectHandle dict = image.getDict(), parms = dict.getKey("/DecodeParms");
        // Parameters in an array go with the filters by position, so the last entry is used only
        // when the counts agree; otherwise the defaults apply.
        if (parms.isArray()) parms = parms.getArrayNItems() == static_cast<int>(filters.size())
                                         ? parms.getArrayItem(static_cast<int>(filters.size()) - 1)
                                         : QPDFObjectHandle::newNull();
        const auto number = [](QPDFObjectHandle d, const char* key, double otherwise) {
            QPDFObjectHandle v = d.isDictionary() ? d.getKey(key) : QPDFObjectHandle::newNull();
            return v.isNumber() && std::isfinite(v.getNumericValue()) && v.getNumericValue() > 0 ? v.getNumericValue() : otherwise;
        };
        // CCITT needs only the dictionary, so it is answered before the stream is read and
        // whatever filter stands in front.
        return ReadCcittRows(number(parms, "/Columns", 1728), number(parms, "/Rows", 0), number(dict, "/Width", 0),
                             number(dict, "/Height", 0), std::min(number(dict, "/BitsPerComponent", 1), 16.0));
    }
    if (coding != "/JBIG2Decode" && coding != "/JPXDecode" && coding != "/DCTDecode" && coding != "/DCT") return {};
    if (filters.size() == 2 && filters[0] != "/FlateDecode" && filters[0] != "/Fl") return {};
    // qpdf throws on data it cannot read; the image then gives a default result instead of ending
    // the caller's walk.
    try {
        const std::shared_ptr<Buffer> raw = image.getRawStreamData();
        if (filters.size() == 2) return ReadImageBytes(coding, InflatedHead(*raw, kMaxInflatedBytes));
        return ReadImageBytes(coding, std::string(reinterpret_cast<const char*>(raw->getBuffer()), raw->getSize()));
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace sv::vx::drawing

#include "platform/vexilon/drawing/PdfStreamData.h"

#include "platform/vexilon/drawing/DeflatedSize.h"

#include <qpdf/Pipeline.hh>
#include <zlib.h>

#include <algorithm>
#include <stdexcept>

namespace sv::vx {

namespace {

// Keeps what a stream decodes to, and stops the decoding once it would hold more than the cap.
class CappedPipe final : public Pipeline {
public:
    CappedPipe(std::string& out, std::size_t cap) : Pipeline("capped", nullptr), out_(out), cap_(cap) {}
    void write(unsigned char const* data, size_t length) override {
        const std::size_t room = cap_ - out_.size();
        out_.append(reinterpret_cast<const char*>(data), std::min(length, room));
        if (length > room) {
            over = true;
            throw std::length_error("stream data beyond the cap");
        }
    }
    void finish() override {}
    bool over = false;

private:
    std::string& out_;
    std::size_t cap_;
};

}  // namespace

StreamData DecodeStreamCapped(QPDFObjectHandle stream, std::size_t cap, std::string& out) {
    out.clear();
    // Data qpdf cannot decode would come through as it is stored: it is not the stream's decoded
    // data, however long it is, and is not read. (Asked without a pipe, qpdf only says whether it
    // can; once piping has stopped it says it did not.)
    bool filterable = false;
    try {
        filterable = stream.pipeStreamData(nullptr, nullptr, 0, qpdf_dl_generalized, true);
    } catch (const std::exception&) {
        filterable = false;
    }
    if (!filterable) return StreamData::Undecodable;
    CappedPipe pipe(out, cap);
    bool filtered = false;
    bool whole = false;
    try {
        // qpdf stops at the pipe's exception and answers false.
        whole = stream.pipeStreamData(&pipe, &filtered, 0, qpdf_dl_generalized, true);
    } catch (const std::exception&) {
        whole = false;
    }
    if (pipe.over) return StreamData::OverCap;
    return whole && filtered ? StreamData::Whole : StreamData::Undecodable;
}

namespace {

// Whether the stream's only filter is Flate, without parameters (no predictor).
bool DeflatedAlone(QPDFObjectHandle stream) {
    if (!stream.isStream()) return false;
    QPDFObjectHandle dict = stream.getDict();
    QPDFObjectHandle filter = dict.getKey("/Filter");
    if (filter.isArray() && filter.getArrayNItems() == 1) filter = filter.getArrayItem(0);
    if (!filter.isNameAndEquals("/FlateDecode") && !filter.isNameAndEquals("/Fl")) return false;
    QPDFObjectHandle parms = dict.getKey("/DecodeParms");
    if (parms.isArray() && parms.getArrayNItems() == 1) parms = parms.getArrayItem(0);
    return parms.isNull() || (parms.isDictionary() && parms.getKeys().empty());
}

// Counts a stream's decoded bytes, keeping none, and stops once they pass the cap.
class CountingPipe final : public Pipeline {
public:
    explicit CountingPipe(double cap) : Pipeline("counting", nullptr), cap_(cap) {}
    void write(unsigned char const*, size_t length) override {
        bytes += static_cast<double>(length);
        if (bytes > cap_) throw std::length_error("stream data beyond the cap");
    }
    void finish() override {}
    double bytes = 0;

private:
    double cap_;
};

// Whether the data begins with the header of deflated data with no preset dictionary; anything else
// is read as bare deflate data from its start.
bool ZlibHeader(const unsigned char* data, std::size_t size) {
    return size >= 2 && (data[0] & 0x0F) == 8 && (data[0] * 256 + data[1]) % 31 == 0 && !(data[1] & 0x20);
}

}  // namespace

// zlib's inflate of the data past its two-byte header, without the checksum the renderer does
// not check either.
struct StreamPieces::Inflater {
    explicit Inflater(const Buffer& raw) {
        const unsigned char* data = raw.getBuffer();
        const std::size_t size = raw.getSize();
        const bool header = ZlibHeader(data, size);
        stream.next_in = const_cast<unsigned char*>(data) + (header ? 2 : 0);
        stream.avail_in = static_cast<uInt>(std::min<std::size_t>(size - (header ? 2 : 0), 0x7FFFFFFF));
        ok = inflateInit2(&stream, -15) == Z_OK;
    }
    ~Inflater() {
        if (ok) inflateEnd(&stream);
    }
    // Inflates up to `room` bytes into `to`; how many came, 0 once the data ends (or breaks off).
    std::size_t More(unsigned char* to, std::size_t room) {
        if (!ok || done) return 0;
        stream.next_out = to;
        stream.avail_out = static_cast<uInt>(room);
        // At its end, or at damaged data: what came out counts.
        if (inflate(&stream, Z_NO_FLUSH) != Z_OK) done = true;
        return room - stream.avail_out;
    }
    z_stream stream{};
    bool ok = false, done = false;
};

std::unique_ptr<StreamPieces> StreamPieces::Of(QPDFObjectHandle stream) {
    if (!DeflatedAlone(stream)) return nullptr;
    std::unique_ptr<StreamPieces> pieces(new StreamPieces);
    pieces->raw_ = stream.getRawStreamData();
    pieces->inflater_ = std::make_unique<Inflater>(*pieces->raw_);
    return pieces;
}

StreamPieces::~StreamPieces() = default;

bool StreamPieces::More(std::string& out) {
    constexpr std::size_t kPiece = 1 << 20;
    if (!piece_) piece_ = std::make_unique<unsigned char[]>(kPiece);
    const std::size_t n = inflater_->More(piece_.get(), kPiece);
    out.append(reinterpret_cast<const char*>(piece_.get()), n);
    return n > 0;
}

std::string InflatedHead(const Buffer& deflated, std::size_t max) {
    constexpr std::size_t kPiece = 1 << 20;
    StreamPieces::Inflater inflater(deflated);
    std::string out;
    for (;;) {
        const std::size_t at = out.size(), room = std::min(kPiece, max - at);
        if (room == 0) break;
        out.resize(at + room);
        const std::size_t n = inflater.More(reinterpret_cast<unsigned char*>(out.data()) + at, room);
        out.resize(at + n);
        if (n == 0) break;
    }
    return out;
}

double DecodedBytes(QPDFObjectHandle stream, double cap) {
    if (!stream.isStream()) return 0;
    if (DeflatedAlone(stream)) {
        // Counted from the deflate codes: data of a few kilobytes may inflate to gigabytes.
        const std::shared_ptr<Buffer> raw = stream.getRawStreamData();
        const std::size_t header = ZlibHeader(raw->getBuffer(), raw->getSize()) ? 2 : 0;
        return DeflatedSize(raw->getBuffer() + header, raw->getSize() - header, cap);
    }
    CountingPipe count(cap);
    try {
        stream.pipeStreamData(&count, nullptr, 0, qpdf_dl_generalized, true);
    } catch (const std::exception&) {
        // Past the cap, or damaged: what was counted.
    }
    return count.bytes;
}

}  // namespace sv::vx

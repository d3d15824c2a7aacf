#include "platform/vexilon/drawing/PdfStreamData.h"

#include <qpdf/Pipeline.hh>
#include <qpdf/Pl_Flate.hh>
#include <qpdf/Pl_String.hh>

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

struct StreamPieces::Pipes {
    std::string piece;
    Pl_String sink{"piece", nullptr, piece};
    Pl_Flate flate{"inflate", &sink, Pl_Flate::a_inflate};
};

std::unique_ptr<StreamPieces> StreamPieces::Of(QPDFObjectHandle stream) {
    if (!stream.isStream()) return nullptr;
    QPDFObjectHandle dict = stream.getDict();
    QPDFObjectHandle filter = dict.getKey("/Filter");
    if (filter.isArray() && filter.getArrayNItems() == 1) filter = filter.getArrayItem(0);
    const bool deflated = filter.isNameAndEquals("/FlateDecode") || filter.isNameAndEquals("/Fl");
    QPDFObjectHandle parms = dict.getKey("/DecodeParms");
    if (!deflated || !(parms.isNull() || (parms.isDictionary() && parms.getKeys().empty()))) return nullptr;
    std::unique_ptr<StreamPieces> pieces(new StreamPieces);
    pieces->raw_ = stream.getRawStreamData();
    pieces->pipes_ = std::make_unique<Pipes>();
    return pieces;
}

StreamPieces::~StreamPieces() = default;

bool StreamPieces::More(std::string& out) {
    // A kilobyte of deflated data inflates to a megabyte at most.
    constexpr std::size_t kRawPiece = 1024;
    Pipes& p = *pipes_;
    while (p.piece.empty() && at_ < raw_->getSize()) {
        const std::size_t n = std::min(kRawPiece, raw_->getSize() - at_);
        p.flate.write(raw_->getBuffer() + at_, n);
        at_ += n;
        if (at_ == raw_->getSize()) p.flate.finish();
    }
    if (p.piece.empty()) return false;
    out += p.piece;
    inflated_ += p.piece.size();
    p.piece.clear();
    return true;
}

}  // namespace sv::vx

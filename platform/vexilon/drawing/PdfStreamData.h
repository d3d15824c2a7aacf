// The decoded data of PDF streams, read no further than a cap: qpdf decodes a stream whole however
// large it turns out (a few kilobytes may inflate to gigabytes).
#pragma once

#include <qpdf/Buffer.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <cstddef>
#include <memory>
#include <string>

namespace sv::vx {

// The decoded data of a stream, up to `cap` bytes: decoding stops at the cap (`out` then holds its
// first `cap` bytes).
enum class StreamData { Whole, OverCap, Undecodable };
StreamData DecodeStreamCapped(QPDFObjectHandle stream, std::size_t cap, std::string& out);

// The decoded data of a stream deflated and nothing else, inflated a piece at a time as it is
// read, so that a content of megabytes is read without being held whole (see ContentOperators).
class StreamPieces {
public:
    // Null when the stream is not deflated alone (it is then decoded whole).
    static std::unique_ptr<StreamPieces> Of(QPDFObjectHandle stream);
    ~StreamPieces();
    // Appends the next piece (at most about a megabyte) to `out`; false at the end. Raises for
    // data that does not inflate.
    bool More(std::string& out);

    struct Inflater;  // zlib's, on the stored data

private:
    StreamPieces() = default;
    std::shared_ptr<Buffer> raw_;
    std::unique_ptr<Inflater> inflater_;
    std::unique_ptr<unsigned char[]> piece_;
};

// The first `max` bytes (or fewer) that deflated data (with or without its zlib header) inflates
// to, inflated no further: what a filter in front of an image's coding gives of its start.
std::string InflatedHead(const Buffer& deflated, std::size_t max);

// The bytes a stream decodes to, counted without keeping them, no further than a little past
// `cap` (a count past it means more than it).
double DecodedBytes(QPDFObjectHandle stream, double cap);

}  // namespace sv::vx

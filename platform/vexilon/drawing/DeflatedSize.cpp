/*
 * Walks deflate data block by block and adds up how many bytes it would give, without producing
 * them. DeflatedSize reads each block's header, has Build make the two Huffman codes (from fixed
 * lengths, or from those DynamicCodes reads) and lets CountCodes decode the block with
 * Bits::Symbol. One Bits object carries the position through all of this, so even values that do
 * not matter to the count have to be read. A failure comes back as false or -1 and ends the walk
 * with the count so far.
 */
#include "platform/vexilon/drawing/DeflatedSize.h"

#include <array>

namespace sv::vx {

namespace {

// A canonical Huffman code: how many codes of each length, the symbols in code order, and a
// table of the codes of up to kFastBits bits by their first bits as they come (symbol << 4 | length).
constexpr int kFastBits = 9;
struct Huffman {
    std::array<std::uint16_t, 16> count{};
    std::array<std::uint16_t, 320> symbol{};
    // Zero marks bits that begin no short code; a filled entry is not zero, since its low four
    // bits hold a length of 1 or more.
    std::array<std::uint16_t, 1 << kFastBits> fast{};
};

// Reads the data's bits, lowest first.
class Bits {
public:
    Bits(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    // The next `n` bits (n <= 32); false at the end of the data.
    bool Take(int n, std::uint32_t& value) {
        // Fill leaves at least 57 bits unless the data has ended, so too few bits here means the
        // end. With n = 0 this succeeds and sets value to 0.
        Fill();
        if (count_ < n) return false;
        value = static_cast<std::uint32_t>(buffer_ & ((std::uint64_t{1} << n) - 1));
        buffer_ >>= n;
        count_ -= n;
        return true;
    }
    // Passes over what is left of the byte under way, and then `bytes` whole bytes.
    bool SkipBytes(std::size_t bytes) {
        // Fill adds whole bytes, so the remainder by 8 is what is left of the current byte: with
        // 61 bits held after a 3-bit header, 5 are dropped.
        const int partial = count_ % 8;
        buffer_ >>= partial;
        count_ -= partial;
        while (bytes > 0 && count_ > 0) buffer_ >>= 8, count_ -= 8, --bytes;
        // If bytes are still to be skipped the buffer is empty by now, so pos_ is the next unread
        // byte. Comparing with what remains avoids an overflow in pos_ + bytes.
        if (bytes > size_ - pos_) return false;
        pos_ += bytes;
        return true;
    }
    int Symbol(const Huffman& h);

private:
    void Fill() {
        while (count_ <= 56 && pos_ < size_) buffer_ |= std::uint64_t{data_[pos_++]} << count_, count_ += 8;
    }

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    std::uint64_t buffer_ = 0;
    int count_ = 0;
};

// The code's symbol, -1 for none: by the table for a short code, else bit by bit (a code's first
// bit is its highest).
int Bits::Symbol(const Huffman& h) {
    Fill();
    const std::uint16_t entry = h.fast[buffer_ & ((1u << kFastBits) - 1)];
    // Near the end of the data the missing bits read as zero and may match a code longer than the
    // bits left. The length test sends that case to the loop below, which returns -1 when the bits
    // run out.
    if (entry != 0 && (entry & 15) <= count_) {
        buffer_ >>= entry & 15;
        count_ -= entry & 15;
        return entry >> 4;
    }
    // `first` is the lowest code of the current length and `index` the place of its symbol. With
    // codes 0, 10 and 11, the bits 1, 0 fail at length 1, then give code 2, first 2, index 1, and
    // so symbol[1].
    int code = 0, first = 0, index = 0;
    for (int length = 1; length < 16; ++length) {
        if (count_ == 0) return -1;
        code |= static_cast<int>(buffer_ & 1);
        buffer_ >>= 1;
        --count_;
        const int n = h.count[static_cast<std::size_t>(length)];
        if (code - n < first) return h.symbol[static_cast<std::size_t>(index + code - first)];
        index += n;
        first = (first + n) << 1;
        code <<= 1;
    }
    return -1;
}

// The code of symbols of the lengths given; false for lengths that make no code.
bool Build(Huffman& h, const std::uint8_t* lengths, int symbols) {
    h.count.fill(0);
    for (int s = 0; s < symbols; ++s) ++h.count[lengths[s]];
    // `left` is the number of codes still free at each length; below zero, the lengths ask for
    // more codes than exist. Codes left over are accepted, and Symbol returns -1 on bits that
    // match none.
    int left = 1;
    for (int length = 1; length < 16; ++length) {
        left = (left << 1) - h.count[static_cast<std::size_t>(length)];
        if (left < 0) return false;
    }
    // A counting sort: symbols are grouped by length and stay in rising order within one, which is
    // the order canonical codes are given out in.
    std::array<std::uint16_t, 16> offset{};
    for (int length = 1; length < 15; ++length)
        offset[static_cast<std::size_t>(length + 1)] = offset[static_cast<std::size_t>(length)] + h.count[static_cast<std::size_t>(length)];
    for (int s = 0; s < symbols; ++s)
        if (lengths[s] != 0) h.symbol[offset[lengths[s]]++] = static_cast<std::uint16_t>(s);
    h.fast.fill(0);
    unsigned code = 0;
    int index = 0;
    for (int length = 1; length <= kFastBits; ++length) {
        for (int k = 0; k < h.count[static_cast<std::size_t>(length)]; ++k, ++index) {
            unsigned reversed = 0;
            // Codes are defined highest bit first but arrive in the buffer's low bits, so the
            // index is the code reversed. Code 10 becomes 01 and fills slots 1, 5, 9 and so on,
            // whatever bits follow it.
            for (int b = 0; b < length; ++b) reversed |= ((code + k) >> b & 1u) << (length - 1 - b);
            for (unsigned i = reversed; i < (1u << kFastBits); i += 1u << length)
                h.fast[i] = static_cast<std::uint16_t>(h.symbol[static_cast<std::size_t>(index)] << 4 | length);
        }
        code = (code + h.count[static_cast<std::size_t>(length)]) << 1;
    }
    return true;
}

constexpr std::uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                           31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                             6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Counts a block's codes: literals one byte each, matches their length.
bool CountCodes(Bits& in, const Huffman& lengths, const Huffman& distances, double& bytes, double cap) {
    std::uint32_t extra = 0;
    while (bytes <= cap) {
        const int symbol = in.Symbol(lengths);
        if (symbol < 0) return false;
        if (symbol < 256) {
            bytes += 1;
        } else if (symbol == 256) {
            return true;
        } else {
            const int length = symbol - 257;
            // The fixed code also has symbols 286 and 287, which stand for no length and fail
            // here.
            if (length >= 29 || !in.Take(kLengthExtra[length], extra)) return false;
            bytes += kLengthBase[length] + extra;
            // The distance adds nothing to the count, but its code and extra bits must be consumed
            // to reach the next symbol.
            const int distance = in.Symbol(distances);
            if (distance < 0 || distance >= 30 || !in.Take(kDistanceExtra[distance], extra)) return false;
        }
    }
    // Past the cap the block is left part way; the loop in DeflatedSize stops on the same test, so
    // nothing reads on from here.
    return true;
}

// Reads a dynamic block's code lengths, themselves Huffman coded, and builds both codes from them.
// The two sets come as one run, so a repeat may cross from the literals into the distances.
bool DynamicCodes(Bits& in, Huffman& lengths, Huffman& distances) {
    std::uint32_t literals = 0, distanceCodes = 0, codeCodes = 0;
    if (!in.Take(5, literals) || !in.Take(5, distanceCodes) || !in.Take(4, codeCodes)) return false;
    literals += 257, distanceCodes += 1, codeCodes += 4;
    if (literals > 286 || distanceCodes > 30) return false;
    constexpr std::uint8_t kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    std::uint8_t size[320] = {};
    std::uint32_t v = 0;
    for (std::uint32_t i = 0; i < codeCodes; ++i) {
        if (!in.Take(3, v)) return false;
        size[kOrder[i]] = static_cast<std::uint8_t>(v);
    }
    Huffman code;
    if (!Build(code, size, 19)) return false;
    std::uint8_t all[320] = {};
    for (std::uint32_t at = 0; at < literals + distanceCodes;) {
        const int symbol = in.Symbol(code);
        if (symbol < 0) return false;
        if (symbol < 16) {
            all[at++] = static_cast<std::uint8_t>(symbol);
            continue;
        }
        std::uint8_t repeated = 0;
        std::uint32_t times = 0;
        if (symbol == 16) {
            if (at == 0 || !in.Take(2, times)) return false;
            repeated = all[at - 1], times += 3;
        } else if (symbol == 17) {
            if (!in.Take(3, times)) return false;
            times += 3;
        } else {
            if (!in.Take(7, times)) return false;
            times += 11;
        }
        // Tested before writing, so a repeat cannot run past the lengths announced, at most 286 +
        // 30 = 316 of the array's 320.
        if (at + times > literals + distanceCodes) return false;
        while (times-- > 0) all[at++] = repeated;
    }
    if (all[256] == 0) return false;  // no end of block
    return Build(lengths, all, static_cast<int>(literals)) &&
           Build(distances, all + literals, static_cast<int>(distanceCodes));
}

}  // namespace

double DeflatedSize(const std::uint8_t* data, std::size_t size, double cap) {
    Bits in(data, size);
    double bytes = 0;
    std::uint32_t last = 0, type = 0;
    Huffman lengths, distances;
    do {
        if (!in.Take(1, last) || !in.Take(2, type)) break;
        if (type == 0) {
            std::uint32_t length = 0, check = 0;
            // A stored block's length begins on a byte boundary, so the rest of the header's byte
            // is dropped first.
            in.SkipBytes(0);
            // The second value must be the first with its 16 bits inverted: length 5 comes with
            // 0xFFFA.
            if (!in.Take(16, length) || !in.Take(16, check) || (length ^ 0xFFFF) != check) break;
            if (!in.SkipBytes(length)) break;
            bytes += length;
        } else if (type == 1) {
            std::uint8_t fixed[288 + 30];
            for (int s = 0; s < 288; ++s) fixed[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
            for (int s = 0; s < 30; ++s) fixed[288 + s] = 5;
            Build(lengths, fixed, 288);
            Build(distances, fixed + 288, 30);
            if (!CountCodes(in, lengths, distances, bytes, cap)) break;
        } else if (type == 2) {
            if (!DynamicCodes(in, lengths, distances) || !CountCodes(in, lengths, distances, bytes, cap)) break;
        } else {
            break;
        }
    } while (last == 0 && bytes <= cap);
    return bytes;
}

}  // namespace sv::vx

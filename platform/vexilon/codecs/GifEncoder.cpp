#include "platform/vexilon/codecs/GifEncoder.h"

#include "foundation/LittleEndian.h"
#include "foundation/SvError.h"
#include "platform/vexilon/codecs/PageAppendEncoders.h"
#include "platform/vexilon/VxError.h"

#include <algorithm>
#include <array>

namespace sv::vx {

namespace {

constexpr int kMaxCodeBits = 12;
constexpr unsigned kMaxCodes = 1u << kMaxCodeBits;
constexpr int kMaxSide = 0xFFFF;

// Packs codes least significant bit first and cuts the bytes into data sub-blocks of
// at most 255 bytes, each led by its length.
class CodeWriter {
public:
    explicit CodeWriter(std::vector<std::uint8_t>& out) : out_(out) {}

    void Put(unsigned code, int bits) {
        acc_ |= static_cast<std::uint32_t>(code) << pending_;
        pending_ += bits;
        while (pending_ >= 8) {
            PutByte(static_cast<std::uint8_t>(acc_));
            acc_ >>= 8;
            pending_ -= 8;
        }
    }

    // Writes the last partial byte, the last sub-block and the terminating empty one.
    void Finish() {
        if (pending_ > 0) PutByte(static_cast<std::uint8_t>(acc_));
        acc_ = 0;
        pending_ = 0;
        FlushBlock();
        out_.push_back(0);
    }

private:
    void PutByte(std::uint8_t b) {
        block_[blockLen_++] = b;
        if (blockLen_ == block_.size()) FlushBlock();
    }

    void FlushBlock() {
        if (blockLen_ == 0) return;
        out_.push_back(static_cast<std::uint8_t>(blockLen_));
        out_.insert(out_.end(), block_.begin(), block_.begin() + static_cast<std::ptrdiff_t>(blockLen_));
        blockLen_ = 0;
    }

    std::vector<std::uint8_t>& out_;
    std::array<std::uint8_t, 255> block_{};
    std::size_t blockLen_ = 0;
    std::uint32_t acc_ = 0;
    int pending_ = 0;
};

// LZW as GIF decoders expect it: a clear code first; codes one bit wider than the
// minimum code size, widening as the table grows up to 12 bits; when all 4096 codes
// are taken, a clear code and a fresh table.
class LzwEncoder {
public:
    LzwEncoder(int minCodeSize, std::vector<std::uint8_t>& out)
        : writer_(out), minCodeSize_(minCodeSize), clear_(1u << minCodeSize), end_(clear_ + 1) {
        out.push_back(static_cast<std::uint8_t>(minCodeSize));
        Reset();
        writer_.Put(clear_, codeBits_);
    }

    void Add(const std::uint8_t* indexes, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            const unsigned k = indexes[i];
            if (!started_) {
                prefix_ = k;
                started_ = true;
                continue;
            }
            const std::int32_t key = static_cast<std::int32_t>((prefix_ << 8) | k);
            const std::size_t slot = Slot(key);
            if (keys_[slot] == key) {
                prefix_ = codes_[slot];
                continue;
            }
            writer_.Put(prefix_, codeBits_);
            if (next_ < kMaxCodes) {
                // The decoder adds its entry one code later, and widens when its
                // table reaches the current code range: widen in step with it.
                if (next_ == (1u << codeBits_)) ++codeBits_;
                keys_[slot] = key;
                codes_[slot] = static_cast<std::uint16_t>(next_++);
            } else {
                writer_.Put(clear_, codeBits_);
                Reset();
            }
            prefix_ = k;
        }
    }

    void Finish() {
        if (started_) {
            writer_.Put(prefix_, codeBits_);
            if (next_ == (1u << codeBits_) && codeBits_ < kMaxCodeBits) ++codeBits_;
        }
        writer_.Put(end_, codeBits_);
        writer_.Finish();
    }

private:
    // Open addressing over twice the largest table: a probe always ends at the key
    // or at an empty slot.
    static constexpr int kSlotBits = kMaxCodeBits + 1;
    static constexpr std::size_t kSlots = std::size_t{1} << kSlotBits;

    std::size_t Slot(std::int32_t key) const {
        std::size_t s = (static_cast<std::uint32_t>(key) * 2654435761u) >> (32 - kSlotBits);
        while (keys_[s] != -1 && keys_[s] != key) s = (s + 1) & (kSlots - 1);
        return s;
    }

    void Reset() {
        keys_.assign(kSlots, -1);
        codes_.resize(kSlots);
        codeBits_ = minCodeSize_ + 1;
        next_ = end_ + 1;
    }

    CodeWriter writer_;
    int minCodeSize_;
    unsigned clear_;
    unsigned end_;
    int codeBits_ = 0;
    unsigned next_ = 0;
    unsigned prefix_ = 0;
    bool started_ = false;
    std::vector<std::int32_t> keys_;
    std::vector<std::uint16_t> codes_;
};

std::uint32_t Rgb(const std::uint8_t* p) {
    return (static_cast<std::uint32_t>(p[0]) << 16) | (static_cast<std::uint32_t>(p[1]) << 8) | p[2];
}

// The palette of a page and the mapping of its rows to palette indexes.
class PageColours {
public:
    explicit PageColours(const Raster& page) : page_(page) {
        if (page.bitsPerPixel == 1) {
            // Index 0 white, 1 black: the bits of a row are its indexes.
            table_ = {0xFFFFFF, 0x000000};
        } else if (page.bitsPerPixel == 8) {
            for (std::uint32_t v = 0; v < 256; ++v) table_.push_back(v * 0x010101u);
        } else if (CollectColours()) {
            exact_ = true;
            table_ = colours_;
        } else {
            for (int r = 0; r < 6; ++r)
                for (int g = 0; g < 7; ++g)
                    for (int b = 0; b < 6; ++b)
                        table_.push_back((Level(r, 5) << 16) | (Level(g, 6) << 8) | Level(b, 5));
        }
        bits_ = 1;
        while ((1u << bits_) < table_.size()) ++bits_;
        table_.resize(std::size_t{1} << bits_, 0);
    }

    // log2 of the table's length (1 to 8): GIF tables hold a power of two colours.
    int Bits() const { return bits_; }
    const std::vector<std::uint32_t>& Table() const { return table_; }

    void IndexRow(int y, std::uint8_t* out) {
        const std::uint8_t* row = page_.Row(y);
        const int w = page_.width;
        if (page_.bitsPerPixel == 1) {
            for (int x = 0; x < w; ++x) out[x] = (row[x >> 3] >> (7 - (x & 7))) & 1;
        } else if (page_.bitsPerPixel == 8) {
            std::copy(row, row + w, out);
        } else if (exact_) {
            for (int x = 0; x < w; ++x) out[x] = ExactIndex(Rgb(row + 3 * x));
        } else {
            for (int x = 0; x < w; ++x) {
                const std::uint8_t* p = row + 3 * x;
                out[x] = static_cast<std::uint8_t>(Nearest(p[0], 5) * 42 + Nearest(p[1], 6) * 6 + Nearest(p[2], 5));
            }
        }
    }

private:
    static std::uint32_t Level(int i, int steps) { return static_cast<std::uint32_t>((i * 255 + steps / 2) / steps); }
    static int Nearest(std::uint8_t v, int steps) { return (v * steps + 127) / 255; }

    // The page's colours in ascending order; false when there are more than 256.
    bool CollectColours() {
        bool any = false;
        std::uint32_t last = 0;
        for (int y = 0; y < page_.height; ++y) {
            const std::uint8_t* row = page_.Row(y);
            for (int x = 0; x < page_.width; ++x) {
                const std::uint32_t c = Rgb(row + 3 * x);
                if (any && c == last) continue;
                any = true;
                last = c;
                const auto at = std::lower_bound(colours_.begin(), colours_.end(), c);
                if (at != colours_.end() && *at == c) continue;
                if (colours_.size() == 256) return false;
                colours_.insert(at, c);
            }
        }
        return true;
    }

    std::uint8_t ExactIndex(std::uint32_t c) {
        if (c != lastColour_ || !haveLast_) {
            lastColour_ = c;
            haveLast_ = true;
            lastIndex_ = static_cast<std::uint8_t>(std::lower_bound(colours_.begin(), colours_.end(), c) -
                                                   colours_.begin());
        }
        return lastIndex_;
    }

    const Raster& page_;
    std::vector<std::uint32_t> table_;
    std::vector<std::uint32_t> colours_;
    bool exact_ = false;
    int bits_ = 1;
    std::uint32_t lastColour_ = 0;
    std::uint8_t lastIndex_ = 0;
    bool haveLast_ = false;
};

}  // namespace

std::vector<std::uint8_t> EncodeGif(const Raster& page) {
    CheckEncodablePage(page);
    if (page.width > kMaxSide || page.height > kMaxSide) {
        RaiseVxError("Page too large for a GIF file: " + std::to_string(page.width) + " x " +
                     std::to_string(page.height));
    }
    PageColours colours(page);
    const int bits = colours.Bits();

    std::vector<std::uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
    AppendLe16(out, static_cast<std::uint16_t>(page.width));
    AppendLe16(out, static_cast<std::uint16_t>(page.height));
    out.push_back(static_cast<std::uint8_t>(0x80 | 0x70 | (bits - 1)));  // global table, 8 bits per primary
    out.push_back(0);                                                     // background: index 0
    out.push_back(0);                                                     // square pixels
    for (std::uint32_t c : colours.Table()) {
        out.push_back(static_cast<std::uint8_t>(c >> 16));
        out.push_back(static_cast<std::uint8_t>(c >> 8));
        out.push_back(static_cast<std::uint8_t>(c));
    }
    out.push_back(0x2C);  // image descriptor: the whole screen, no local table, not interlaced
    AppendLe16(out, 0);
    AppendLe16(out, 0);
    AppendLe16(out, static_cast<std::uint16_t>(page.width));
    AppendLe16(out, static_cast<std::uint16_t>(page.height));
    out.push_back(0);

    LzwEncoder lzw(std::max(2, bits), out);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(page.width));
    for (int y = 0; y < page.height; ++y) {
        colours.IndexRow(y, row.data());
        lzw.Add(row.data(), row.size());
    }
    lzw.Finish();
    out.push_back(0x3B);
    return out;
}

}  // namespace sv::vx

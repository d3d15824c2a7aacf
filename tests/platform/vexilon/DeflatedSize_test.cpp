// The size deflated data inflates to is counted from its codes, the same as inflating it gives,
// for every kind of block a compressor writes, and as far as the data goes when it breaks off.

#include "platform/vexilon/drawing/DeflatedSize.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

namespace sv::vx {
namespace {

// The data deflated bare (no header) at the level and strategy.
std::vector<std::uint8_t> Deflate(const std::string& data, int level, int strategy) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, -15, 8, strategy), Z_OK);
    std::vector<std::uint8_t> out(deflateBound(&z, data.size()) + 16);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

TEST(DeflatedSize, CountsWhatInflatingGivesForEveryKindOfBlock) {
    std::mt19937 rng(7);
    std::string noise(300'000, '\0'), text, zeros(5'000'000, '\0');
    for (char& c : noise) c = static_cast<char>(rng());
    for (int i = 0; i < 20'000; ++i) text += "BT /F1 10 Tf 72 " + std::to_string(700 - i % 60 * 11) + " Td (invoice) Tj ET\n";
    const struct {
        const char* name;
        const std::string& data;
        int level, strategy;
    } cases[] = {
        {"stored blocks", noise, 0, Z_DEFAULT_STRATEGY},
        {"incompressible, dynamic codes", noise, 9, Z_DEFAULT_STRATEGY},
        {"text, dynamic codes", text, 6, Z_DEFAULT_STRATEGY},
        {"text, fixed codes", text, 6, Z_FIXED},
        {"text, literals only", text, 6, Z_HUFFMAN_ONLY},
        {"runs of one byte", zeros, 9, Z_RLE},
        {"zeros", zeros, 9, Z_DEFAULT_STRATEGY},
        {"nothing", std::string(), 6, Z_DEFAULT_STRATEGY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> deflated = Deflate(c.data, c.level, c.strategy);
        EXPECT_EQ(DeflatedSize(deflated.data(), deflated.size(), 1e18), static_cast<double>(c.data.size()));
        // Counting stops a little past a cap.
        if (c.data.size() > 1000) {
            const double capped = DeflatedSize(deflated.data(), deflated.size(), 1000);
            EXPECT_GT(capped, 1000);
            EXPECT_LE(capped, static_cast<double>(c.data.size()));
        }
        // Data that breaks off counts as far as it goes, never more than the whole.
        const double half = DeflatedSize(deflated.data(), deflated.size() / 2, 1e18);
        EXPECT_LE(half, static_cast<double>(c.data.size()));
    }
    // Bytes that are no deflate data count as nothing or little, and never run past their end.
    const std::string junk = "no deflate data here at all";
    EXPECT_LT(DeflatedSize(reinterpret_cast<const std::uint8_t*>(junk.data()), junk.size(), 1e18), 1e6);
}

}  // namespace
}  // namespace sv::vx

/*
 * Compares the digest function with known MD5 values, given as 32 lower-case hex digits. Published
 * vectors check the algorithm, lengths around one block check the padding, and bytes above 127
 * check that text is hashed byte by byte.
 */
#include "foundation/UtilMd5.h"

#include <gtest/gtest.h>

#include <string>

using sv::Md5OfString;

namespace {

struct DigestCase {
    std::string text;
    std::string digest;
};

TEST(Md5OfString, MatchesRfc1321TestSuite) {
    const DigestCase cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) EXPECT_EQ(Md5OfString(c.text), c.digest) << c.text;
}

// Around the lengths where the bit count stops fitting the first block.
TEST(Md5OfString, PaddingBoundaries) {
    // MD5 appends one marker byte and an eight-byte length. With 55 bytes that makes exactly 64,
    // one block; with 56 it spills into a second. 64 bytes fill a block, so the padding gets its
    // own.
    const DigestCase cases[] = {
        {std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
        {std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
        {std::string(63, 'a'), "b06521f39153d618550606be297466d5"},
        {std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
        {std::string(65, 'a'), "c743a45e0d2e6a95cb859adae0248435"},
    };
    for (const auto& c : cases) EXPECT_EQ(Md5OfString(c.text), c.digest) << c.text.size();
}

TEST(Md5OfString, HighBytesEnterAsSingleBytes) {
    // Where char is signed, bytes from 128 up are negative; sign extension would spoil the digest.
    std::string all;
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    EXPECT_EQ(Md5OfString(all), "e2c865db4162bed963bfaa9ef6ac18f0");
    EXPECT_EQ(Md5OfString("\xc3\xa4"), "8419b71c87a225a2c70b50486fbee545");  // UTF-8 bytes of U+00E4
}

}  // namespace

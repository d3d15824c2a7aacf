/*
 * Checks that 16-bit and 32-bit numbers are appended, overwritten in place and read back low byte
 * first.
 */
#include "foundation/LittleEndian.h"

#include <gtest/gtest.h>

namespace sv {
namespace {

TEST(LittleEndian, WritesLowByteFirstAndReadsBack) {
    std::vector<std::uint8_t> bytes;
    AppendLe16(bytes, 0x1234);
    AppendLe32(bytes, 0xA1B2C3D4u);
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0x34, 0x12, 0xD4, 0xC3, 0xB2, 0xA1}));
    EXPECT_EQ(ReadLe16(bytes, 0), 0x1234);
    EXPECT_EQ(ReadLe32(bytes, 2), 0xA1B2C3D4u);

    PutLe16(bytes, 4, 0xFFFF);
    PutLe32(bytes, 0, 0x00000001u);
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF}));
    // The read spans both numbers just put: 00 00 from the first, FF FF from the second.
    EXPECT_EQ(ReadLe32(bytes, 2), 0xFFFF0000u);  // the top byte read as unsigned
}

}  // namespace
}  // namespace sv

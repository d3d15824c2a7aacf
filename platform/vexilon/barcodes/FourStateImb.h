// The USPS Intelligent Mail barcode: 65 four-state bars holding a 20-digit tracking code and
// a routing code of 0, 5, 9 or 11 digits, guarded by an 11-bit CRC. Bars are written as
// letters in printed order: 'F' full, 'A' ascender, 'D' descender, 'T' tracker.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace sv::vx {

namespace imb {

inline constexpr int kBars = 65;
inline constexpr int kCodewords = 10;

// The 102-bit binary data of a code.
__extension__ using Binary = unsigned __int128;

// 13-bit characters by codeword: 0..1286 have five bits set, 1287..1364 two.
const std::array<std::uint16_t, 1365>& CharacterTable();

// Which character bit each bar's descender and ascender show (characters 'A'..'J', bits 0..12).
struct BarBits {
    char descChar;
    int descBit;
    char ascChar;
    int ascBit;
};
const std::array<BarBits, kBars>& BarMap();

// The 11-bit frame check sequence of the binary data.
std::uint16_t FrameCheck(Binary data);

// The binary data divides into codewords A..J: A by 1365^8 * 636, B..I modulo 1365, J modulo 636.
inline constexpr std::uint32_t kCodewordRange = 1365;
inline constexpr std::uint32_t kLastCodewordRange = 636;
inline constexpr std::uint32_t kFirstCodewordRange = 659;

}  // namespace imb

// The tracking digits followed by the routing digits of a code read in printed order;
// empty when the bars are no Intelligent Mail barcode or its frame check fails.
std::string DecodeIntelligentMail(std::string_view bars);

}  // namespace sv::vx

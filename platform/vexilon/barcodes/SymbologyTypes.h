// The numbers the barcode readers and their results exchange with scripts: symbology
// bits (a reader's Type mask and a result's Type), rotations, value encodings, reading
// directions, algorithm and diagnostic bits. Names are those of the type library.
#pragma once

#include <cstdint>

namespace sv::vx {

// Symbology bits of a 1-D reader's Type. A result's Type is one of these values; the
// sub-kinds of a family (Planet within Postnet, the three four-state codes) have values
// of their own that a reader's Type may also name to select only that sub-kind.
namespace sym {
inline constexpr std::int32_t kNone = 0;
inline constexpr std::int32_t kI25 = 0x1;
inline constexpr std::int32_t kCode39 = 0x2;
inline constexpr std::int32_t kCode128 = 0x4;
inline constexpr std::int32_t kCodabar = 0x8;
inline constexpr std::int32_t kUpcA = 0x10;
inline constexpr std::int32_t kEan8 = 0x20;
inline constexpr std::int32_t kCode93 = 0x40;
inline constexpr std::int32_t kUpcE = 0x80;
inline constexpr std::int32_t kEan13 = 0x100;
inline constexpr std::int32_t kPlanet = 0x200;
inline constexpr std::int32_t kIntelligentMail = 0x400;
inline constexpr std::int32_t kRoyalMail = 0x800;
inline constexpr std::int32_t kAustraliaPost = 0x1000;
inline constexpr std::int32_t kAirline25 = 0x80000;
inline constexpr std::int32_t kUcc128 = 0x100000;
inline constexpr std::int32_t kPatch = 0x200000;
inline constexpr std::int32_t kCode32 = 0x800000;
inline constexpr std::int32_t kPostnet = 0x1000000;
inline constexpr std::int32_t kFourState = 0x2000000;
inline constexpr std::int32_t kPdf417 = 0x4000000;
inline constexpr std::int32_t kDataMatrix = 0x8000000;
inline constexpr std::int32_t kQr = 0x10000000;

// The symbologies an auto-detecting 1-D reader looks for besides its Type.
inline constexpr std::int32_t kAutoDetectSet =
    kI25 | kCode39 | kCode128 | kCodabar | kUpcA | kEan8 | kCode93 | kUpcE | kEan13 | kUcc128;
// Symbologies read through ZXing-cpp by a 1-D reader.
inline constexpr std::int32_t kZxLinear = kAutoDetectSet | kCode32;
inline constexpr std::int32_t kPostnetFamily = kPostnet | kPlanet;
inline constexpr std::int32_t kFourStateFamily = kFourState | kIntelligentMail | kRoyalMail | kAustraliaPost;
}  // namespace sym

// A result's Rotation: the direction in which its value reads on the page, clockwise.
namespace rot {
inline constexpr std::int32_t k0 = 0;     // left to right
inline constexpr std::int32_t k90 = 1;    // top to bottom
inline constexpr std::int32_t k180 = 2;   // right to left (upside down)
inline constexpr std::int32_t k270 = 3;   // bottom to top
}  // namespace rot

// A result's Encoding, and the bits of a reader's Encodings (which kinds of value a 2-D
// reader reports; 0 counts as both).
namespace enc {
inline constexpr std::int32_t kNone = 0;
inline constexpr std::int32_t kText = 1;    // characters (every 1-D value, text in 2-D codes)
inline constexpr std::int32_t kBinary = 2;  // bytes that are not text
inline constexpr std::int32_t kAll = kText | kBinary;
}  // namespace enc

// A reader's Directions: which orientations of 1-D and postal codes it reports.
namespace dir {
inline constexpr std::int32_t kHorizontal = 1;  // bars upright: reads left to right or right to left
inline constexpr std::int32_t kVertical = 2;    // bars lying: reads top to bottom or bottom to top
inline constexpr std::int32_t kBoth = 3;
inline constexpr std::int32_t kAnyAngle = 7;    // also codes skewed between the two
}  // namespace dir

// A reader's Algorithm and DiagFlags bits.
inline constexpr std::int32_t kAlgoCode39Basic = 1024;  // Code 39 without Full ASCII pairs
inline constexpr std::int32_t kDiagRawData = 0x40;       // values as encoded: no Full ASCII, check characters kept
inline constexpr std::int32_t kDiagNoValidation = 0x200; // optional check characters are not validated
inline constexpr std::int32_t kDiagSymbologyId = 0x2000; // values start with the symbology identifier ("]C0")

// ValidateOptChecksum: a mask of the symbology bits whose optional check character is
// validated (and removed from the value); 0xFFFF covers Code 39 and Interleaved 2 of 5.
inline constexpr std::int32_t kValidateAll = 0xFFFF;

}  // namespace sv::vx

// Barcode values as text. A value is a run of bytes; a results document stores it either as the
// element text (format "Ascii") or as Base64 with a readable form beside it (format "Base64"), and
// one conversion turns a stored value into any of eight text formats for macros, reports and names.
// Bytes travel in std::string, one byte per char; nothing here re-encodes them. Every function is
// pure and may be called from any thread.
#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace sv {

// The text formats of a barcode value.
enum BcTextFormat : std::int32_t {
    kBcFmtAscii = 0,
    kBcFmtBinary = 1,      // the raw bytes
    kBcFmtAsciiHex = 2,    // the escaped display text
    kBcFmtHex = 3,         // two lower-case hexadecimal digits per byte
    kBcFmtBase64 = 4,
    kBcFmtSkipBinary = 5,  // printable characters only
    kBcFmtReplace = 6,     // each non-printable byte replaced
    kBcFmtAsciiCsv = 7,
};

// "Ascii", "Binary", "AsciiHex", "Hex", "Base64", "SkipBinary", "Replace", "AsciiCsv"; "" for any
// other number.
std::string BarcodeTextFormatName(std::int32_t format);

// The format of a binary-data list code: 100 AsciiHex, 101 Hex, 102 Base64, 103 SkipBinary,
// 104 Replace, 111 Binary, anything else Ascii.
std::int32_t GetBinDataFormat(std::int32_t code);

// True when every byte is 32 to 127, a tab, a line feed or a carriage return ("" is plain).
bool IsPlainText(std::string_view text);

// The escaped display text of bytes: printable ASCII as it is with "/", "<" and ">" written "//",
// "/<" and "/>", and each run of other bytes (0x7F included) as "<" + lower-case hex pairs + ">".
std::string BytesToEscapedText(std::string_view bytes);

// Undoes the three character escapes ("//", "/<", "/>"), reading left to right.
std::string UnescapeText(std::string_view text);

// The bytes of a hexadecimal text, read in pairs (a last single digit is ignored, either case).
// A non-hex digit raises error 1 "Invalid Hex Character in '<text>'" (source "HexToBin") when
// raise is set, else gives "".
std::string HexToBin(std::string_view text, bool raise);

// The bytes an escaped display text shows. With replace set every byte of a hex group becomes
// the replacement text (once per two digits, halves rounded to even) instead of being decoded; a
// bad group raises as HexToBin does when raise is set, else contributes nothing. A "<" that is
// never closed is dropped and the rest is read as plain text.
std::string ParseEscapedText(std::string_view text, bool replace, std::string_view replacement, bool raise);

// The text (UTF-8) of an escaped display text that begins with a UTF-16 byte-order mark,
// "<fffe>" (little-endian) or "<feff>" (big-endian), in any letter case; "" for any other text or
// one shorter than 3 characters. A last odd byte is ignored; broken surrogates become U+FFFD.
std::string EscapedTextToUnicode(std::string_view text, bool raise);

// The value of an element encoded like a `Barcode` element, in the requested format.
//  - format "Ascii" or none: the element text; SkipBinary drops CR and LF, Replace puts the
//    replacement for each (line feeds first); format comes back as Ascii when the text is
//    unchanged, else AsciiCsv; dataType is not touched.
//  - format "Base64": the stored bytes in the requested format (see BcTextFormat); Ascii,
//    AsciiCsv and unknown numbers give ""; dataType becomes "bin.hex" for Hex, "bin.base64" for
//    Base64, else ""; format is not touched.
//  - any other format attribute: "".
std::string ConvertBarcodeValue(pugi::xml_node element, std::int32_t& format, std::string_view replacement,
                                std::string& dataType);

}  // namespace sv

// The barcode kinds a definition can ask for, as data: the type codes of a document definition
// with their item texts and the reader query each one answers, the check boxes of the reporting
// definition with the symbology bit each one stands for, and the orientation codes. The bits are
// the imaging component's own symbology values, so a definition asks the readers for exactly what
// they read. Constant data and pure functions: safe from any thread.
#pragma once

#include "platform/vexilon/barcodes/SymbologyTypes.h"
#include "sessioncore/ProjectSettings.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sv {

// The item text of kBarcodeTypeNone; kDefaultBarcodeType and kDefaultOrientation are a new
// definition's (sessioncore/ProjectSettings.h).
inline constexpr std::string_view kBarcodeTypeNoneText = "NONE";

// The reader that a definition's answer goes to, and how that reader is set up.
enum class BarcodeQuery {
    None,           // no reader
    Plain,          // 1-D reader: Type = the answer, AutoDetect1D = isAutoDetect
    Basic,          // 1-D reader, Code 39 with its basic character set (Algorithm OR 1024)
    Checksum,       // 1-D reader validating the optional check character (ValidateOptChecksum 0xFFFF)
    BasicChecksum,  // both of the above
    Postal,         // 1-D reader for Postnet/Planet and the four-state codes
    Patch,          // 1-D reader for patch codes
    Pdf417,         // a reader of its own kind, Encodings 3
    DataMatrix,
    Qr
};

// One type code of a document definition (settings root\Type).
struct BarcodeTypeInfo {
    std::int32_t code;
    std::string_view text;     // the item text of the type list
    BarcodeQuery query;
    std::int32_t symbology;    // the bits the query answers (the 2-D kinds: their result type)
};

// The 24 types in the order the type list shows them.
inline constexpr std::array<BarcodeTypeInfo, 24> kBarcodeTypes{{
    {2, "1-D: Code 39 Full ASCII", BarcodeQuery::Plain, vx::sym::kCode39},
    {3, "1-D: Code 128", BarcodeQuery::Plain, vx::sym::kCode128},
    {17, "1-D: EAN/UCC 128", BarcodeQuery::Plain, vx::sym::kUcc128},
    {1, "1-D: Inteleaved 2/5", BarcodeQuery::Plain, vx::sym::kI25},
    {7, "1-D: Code 93", BarcodeQuery::Plain, vx::sym::kCode93},
    {4, "1-D: Codabar", BarcodeQuery::Plain, vx::sym::kCodabar},
    {31, "2-D: PDF417", BarcodeQuery::Pdf417, vx::sym::kPdf417},
    {30, "2-D: DataMatrix", BarcodeQuery::DataMatrix, vx::sym::kDataMatrix},
    {36, "2-D: QR", BarcodeQuery::Qr, vx::sym::kQr},
    {5, "Retail: UPCA", BarcodeQuery::Plain, vx::sym::kUpcA},
    {8, "Retail: UPCE", BarcodeQuery::Plain, vx::sym::kUpcE},
    {6, "Retail: EAN-8", BarcodeQuery::Plain, vx::sym::kEan8},
    {9, "Retail: EAN-13", BarcodeQuery::Plain, vx::sym::kEan13},
    {19, "Postal: Postnet/Planet", BarcodeQuery::Postal, vx::sym::kPostnet},
    {33, "Postal: USPS Intelligent Mail", BarcodeQuery::Postal, vx::sym::kFourState},
    {34, "Postal: British Postcode", BarcodeQuery::Postal, vx::sym::kFourState},
    {35, "Postal: Australian Post", BarcodeQuery::Postal, vx::sym::kFourState},
    {18, "Specialty: PatchCode", BarcodeQuery::Patch, vx::sym::kPatch},
    {16, "Specialty: Airline 2/5", BarcodeQuery::Plain, vx::sym::kAirline25},
    {12, "Specialty: PharmaCode 32", BarcodeQuery::Plain, vx::sym::kCode32},
    {1002, "1-D: Code 39 Basic", BarcodeQuery::Basic, vx::sym::kCode39},
    {2002, "1-D: Code 39 Full ASCII with checksum", BarcodeQuery::Checksum, vx::sym::kCode39},
    {3002, "1-D: Code 39 Basic with checksum", BarcodeQuery::BasicChecksum, vx::sym::kCode39},
    {2001, "1-D: Inteleaved 2/5 with checksum", BarcodeQuery::Checksum, vx::sym::kI25},
}};

// The type of a code; nullptr for 101 and for every code the table lacks.
const BarcodeTypeInfo* FindBarcodeType(std::int32_t code);

// The type list as design-time items ("[2]1-D: Code 39 Full ASCII"), with "[101]NONE" first when asked.
std::vector<std::string> BarcodeTypeComboItems(bool withNone);

// One orientation (settings root\Orientation): the code is the reader's Directions value itself.
struct OrientationInfo {
    std::int32_t code;
    std::string_view text;
};

inline constexpr std::array<OrientationInfo, 4> kOrientations{{
    {vx::dir::kAnyAngle, "Any Angle"},
    {vx::dir::kHorizontal, "Horizontal"},
    {vx::dir::kVertical, "Vertical"},
    {vx::dir::kBoth, "Horizontal or Vertical"},
}};

// The orientation list as design-time items ("[7]Any Angle").
std::vector<std::string> OrientationComboItems();

// One symbology check box of the reporting definition (settings Barcode\<key>).
struct ReportingSymbology {
    std::string_view control;   // "Code39"
    std::string_view caption;   // "Code 39 ASCII"
    std::string_view key;       // "Code39", below Barcode
    std::string_view tooltip;
    BarcodeQuery query;         // Plain, Basic, Checksum, BasicChecksum, Postal, Patch or a 2-D kind
    std::int32_t symbology;
    bool autoDetected;          // in the frame that auto-detection disables
};

// The check boxes that take part in reading, in the order of the panel.
inline constexpr std::array<ReportingSymbology, 24> kReportingSymbologies{{
    {"Code39", "Code 39 ASCII", "Code39", "Read Code39 barcodes", BarcodeQuery::Plain, vx::sym::kCode39, true},
    {"Code128", "Code 128", "Code128", "Read Code128 barcodes", BarcodeQuery::Plain, vx::sym::kCode128, true},
    {"Codabar", "Codabar", "Codabar", "Read Codabar barcodes", BarcodeQuery::Plain, vx::sym::kCodabar, true},
    {"Ucc128", "UCC\\EAN-128", "Ucc128", "Read UCC\\EAN 128 barcodes", BarcodeQuery::Plain, vx::sym::kUcc128, true},
    {"Code93", "Code 93", "Code93", "Read Code93 barcodes", BarcodeQuery::Plain, vx::sym::kCode93, true},
    {"i25", "Interleaved 2/5", "I25", "Read Interleaved 2/5 barcodes", BarcodeQuery::Plain, vx::sym::kI25, true},
    {"UPCA", "UPC-A", "Upca", "Read UPCA barcodes", BarcodeQuery::Plain, vx::sym::kUpcA, true},
    {"UPCE", "UPC-E", "Upce", "Read UPCE barcodes", BarcodeQuery::Plain, vx::sym::kUpcE, true},
    {"EAN8", "EAN-8", "Ean8", "Read EAN-8 barcodes", BarcodeQuery::Plain, vx::sym::kEan8, true},
    {"EAN13", "EAN-13", "Ean13", "Read EAN13 barcodes", BarcodeQuery::Plain, vx::sym::kEan13, true},
    {"Code39Basic", "C39 Basic", "Code39Basic", "Read Code39 Basic barcodes", BarcodeQuery::Basic, vx::sym::kCode39, false},
    {"Code39BasicCsum", "C39 Basic CSUM", "Code39BasicCSum", "Read Code39 Basic with checksum", BarcodeQuery::BasicChecksum, vx::sym::kCode39, false},
    {"Code39Csum", "C39 ASCII CSUM", "Code39Csum", "Read Code39 Full ASCII with checksum", BarcodeQuery::Checksum, vx::sym::kCode39, false},
    {"i25Csum", "I2/5 CSUM", "I25Csum", "Read Interleaved 2/5 with checksum", BarcodeQuery::Checksum, vx::sym::kI25, false},
    {"PDF417", "PDF417", "Pdf417", "Read PDF417 barcodes", BarcodeQuery::Pdf417, vx::sym::kPdf417, false},
    {"DataMatrix", "DataMatrix", "DataMatrix", "Read DataMatrix barcodes", BarcodeQuery::DataMatrix, vx::sym::kDataMatrix, false},
    {"QR", "QR", "QR", "", BarcodeQuery::Qr, vx::sym::kQr, false},
    {"Patch", "Patch Codes", "Patch", "Read Patch codes", BarcodeQuery::Patch, vx::sym::kPatch, false},
    {"Postnet", "Postal: Postnet / Planet", "Postnet", "Read Postal barcodes", BarcodeQuery::Postal, vx::sym::kPostnet, false},
    {"IntelMail", "Postal: USPS Intelligent Mail", "IntelMail", "Read USPS Intelligent Mail code", BarcodeQuery::Postal, vx::sym::kFourState, false},
    {"Bpo", "Postal: British Postcode", "Bpo", "Read British Postcode", BarcodeQuery::Postal, vx::sym::kFourState, false},
    {"Austral", "Postal: Australian Post", "Austral", "Read Australian Postcode", BarcodeQuery::Postal, vx::sym::kFourState, false},
    {"Code32", "PharamaCode 32", "Code32", "Read Code32 barcodes", BarcodeQuery::Plain, vx::sym::kCode32, false},
    {"Iata25", "Airline(IATA) 2/5", "Airline25", "Read Airline 2/5 barcodes", BarcodeQuery::Plain, vx::sym::kAirline25, false},
}};

}  // namespace sv

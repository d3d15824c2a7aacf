// The sample data of the name-template editor, without a window: the sample settings (file,
// page, two barcode values, the unique number) and their defaults, the small sample session
// document a template is expanded on, values generated to fit the barcode validation settings,
// the sample file taken from the input sources, and a read barcode turned into a sample value.
// Works on the documents, settings and macro context it is given; one thread at a time.
#pragma once

#include "foundation/UtilXmlAPI.h"
#include "foundation/clsXmlSettings.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace sv {

class RunState;
struct MacroContext;

// The settings of the sample frame (group Sample of the project).
inline constexpr const char* kSampleFileSetting = "Sample\\File";
inline constexpr const char* kSamplePageSetting = "Sample\\Page";
inline constexpr const char* kSampleValueSetting = "Sample\\BarcodeValue";
inline constexpr const char* kSampleValue2Setting = "Sample\\BarcodeValue2";
inline constexpr const char* kSampleGroupIndexSetting = "Sample\\GroupIndex";

// The default sample file: a file three folders below the documents folder.
std::string DefaultSampleFileSetting();
inline constexpr const char* kDefaultSamplePage = "1";
inline constexpr const char* kDefaultSampleValue = "1234567890";
inline constexpr const char* kDefaultSampleValue2 = "ABCDEFGHIJ";
inline constexpr const char* kDefaultSampleGroupIndex = "23";

// The unique number used when the sample box holds no number.
inline constexpr std::int32_t kNoSampleGroupIndex = 9999;
inline constexpr const char* kGroupIndexMessage = "Document Index should be positive integer";

// A number box's text held to [minimum, maximum]: "" stays ""; a text that is no number gives
// the minimum; a number is rounded (halves to even) and clamped.
std::string ToInteger(std::string_view text, std::int32_t minimum, std::int32_t maximum);

// A barcode value for definition n (1 primary, 2 secondary) that passes its validation
// (Barcode<n>\Validation: 101 length within MinBcLength..MaxBcLength, 102 Pattern; otherwise
// 12 characters): a run of letters from "A" (n = 1) or "a" (n = 2), 27 characters a round; a
// pattern's any-digit symbol gives the position's last digit, its any-character symbol the
// run's letter, every other character is copied.
std::string GenerateSampleValue(const clsXmlSettings& settings, std::int32_t n);

// A sample file from the Input panel's sources (Input\Source): the first source that is an
// existing file; else, when the first source is an existing folder, "sampleFile.tif" in it;
// else "Images/sampleFile.tif" in the documents folder. "" when there are no sources.
std::string DefaultSampleFile(const clsXmlSettings& settings);

// The input root a sample file implies: the folder three levels above the file when it exists,
// else two levels above when that exists, else the file's own folder.
std::string SampleInputRoot(const std::string& sampleFile);

// The values the sample document is made of, as the boxes hold them.
struct SampleValues {
    std::string file;
    std::string page;
    std::string barcode1;
    std::string barcode2;
    std::string groupIndex;
    bool groupIndexShown = true;  // the unique-number box is offered
};

// A new `Barcode` element under the results element: the value as its text (none when empty),
// then index, l, t, r, b, type, length, rotation, modPix, format and id in this order.
pugi::xml_node AddSampleBarcode(pugi::xml_node results, const std::string& value, std::int32_t index,
                                const std::string& role);

// Builds the sample session document and points the cursor of the table's context at it
// (session, input file, page, results, the two barcodes; the cursor holds the document) and sets
// gFileIndex. A walk must be under way in the context (MacroCursorScope). The session
// header is the run's, under a session id of the current time. The output `file` element's
// path is the document name template expanded on that context (unknown macros dropped; "" when
// the expansion fails). Returns the lines the result box gets ("" or kGroupIndexMessage).
class clsMacros;
std::string BuildSampleDocument(RunState& run, clsMacros& table, const SampleValues& values,
                                const std::string& documentTemplate);

// The text a read barcode gives as a sample value, by the output's invalid-character rule
// (Doc\InvalidChr); "" with the rule's message when the value is refused.
std::string SampleBarcodeText(pugi::xml_node barcode, const clsXmlSettings& settings, std::string& message);

}  // namespace sv

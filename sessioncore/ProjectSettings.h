// The project's settings as typed values, one struct per settings group (profile, input, output,
// reading, post-processing, reports), each with its codes as enums and one Load from the project
// document. A session loads them once when it starts; every reader of a setting reads these.
// A setting the project lacks takes the option panel's default, which is given here only.
// Values only: copy them freely; Load reads the document on the caller's thread.
#pragma once

#include "foundation/UtilXmlAPI.h"
#include "platform/vexilon/barcodes/SymbologyTypes.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace sv {

class clsXmlSettings;

// Processing modes: the document profile, or Barcode Reporting, that the settings choose.
inline constexpr std::int32_t kModeNone = 0;
inline constexpr std::int32_t kModeRename = 1;
inline constexpr std::int32_t kModeSeparate = 2;
inline constexpr std::int32_t kModeSeparateCont = 3;
inline constexpr std::int32_t kModeAssemble = 4;
inline constexpr std::int32_t kModeReporting = 5;

// The folder that exception files go to when Output\ExceptionFolder is blank, and the default
// folder that processed input files are moved to.
inline constexpr const char* kExceptionsFolderTemplate = "<OutputRoot>/Exceptions/";
inline constexpr const char* kProcessedFolderTemplate = "<OutputRoot>/Processed/";
// Scripts\Read naming the plain read without a script.
inline constexpr const char* kNoScript = "No_Script";
inline constexpr std::int32_t kDefaultScriptTimeLimitMs = 5000;

// The codes below are those the project stores; a stored code outside the list keeps its number,
// so a reader that compares it with the listed codes finds none of them.

// Main\Profile: the processing goal.
enum class Goal : std::int32_t { BarcodeReporting = 104, DocumentProcessing = 105 };
// Doc\Profile: the document profile.
enum class DocProfile : std::int32_t { Rename = 100, Separate = 101, SeparateCont = 102, Assemble = 103 };
// Doc\FileMode: one folder, folders named from barcode values, folders named from a Folder ID page.
// None is no stored code: the checks of a name template for a file mode are left out.
enum class FileMode : std::int32_t { None = 0, SingleFolder = 101, MultiFolder = 102, FolderIdPage = 103 };
// Doc\SecondaryBc: what the second barcode is for.
enum class SecondaryUse : std::int32_t { NotUsed = 101, OnPrimaryPage = 102, Alternative = 103, FolderId = 104 };
// Input\Sort.
enum class InputSort : std::int32_t { ByName = 100, ByDate = 101 };
// Input\Exception: what becomes of an input file without pages.
enum class BadInputFile : std::int32_t { Skip = 100, ReportAndCopy = 101, Report = 102 };
// Doc\NoDocId: where the pages of a document without a Document ID go.
enum class NoDocIdPages : std::int32_t { ExceptionsFolder = 101, LastDocumentFolder = 102 };
// Doc\IfExists: a document whose file exists already.
enum class IfDocExists : std::int32_t { Append = 100, UniqueName = 101, NoDocIdException = 102, Overwrite = 203 };
// Doc\InvalidChr: a character of a barcode value that no file name may hold.
enum class InvalidChr : std::int32_t { Skip = 103, Replace = 104, Report = 105 };
// Output\PostProc: what becomes of an input file once all its pages are written.
enum class PostProcAction : std::int32_t { Leave = 100, Move = 101, Delete = 102 };
// <root>\Validation: the value filter of a barcode definition.
enum class BarcodeValidation : std::int32_t { None = 100, Length = 101, Pattern = 102, StartWith = 103 };

// The barcode type code that means "no barcode" (also how a secondary barcode that is not used
// is stored in Barcode2\Type), and a new definition's type ("1-D: Code 39 Full ASCII") and
// orientation ("Any Angle").
inline constexpr std::int32_t kBarcodeTypeNone = 101;
inline constexpr std::int32_t kDefaultBarcodeType = 2;
inline constexpr std::int32_t kDefaultOrientation = vx::dir::kAnyAngle;
// Barcode\Autodetect of a new reporting definition: the common 1-D symbologies are auto-detected.
inline constexpr bool kDefaultAutoDetect = true;

// The processing goal and document profile (Main\Profile and the Profile panel).
struct ProfileSettings {
    Goal goal = Goal::DocumentProcessing;
    DocProfile profile = DocProfile::Rename;
    FileMode fileMode = FileMode::SingleFolder;
    SecondaryUse secondary = SecondaryUse::NotUsed;

    // kModeRename .. kModeAssemble for document processing with a listed profile, kModeReporting
    // for Barcode Reporting, kModeNone otherwise (a goal or profile code 100 to 104 reads as the
    // mode it numbers, as the stored codes always have).
    std::int32_t ProcessingMode() const;
    static ProfileSettings Load(const clsXmlSettings& settings);
};

// The input sources and how they are listed (the Input panel).
struct InputSettings {
    std::string sources;  // Input\Source as stored: quoted paths, macros unexpanded
    bool pdf = true;
    bool tiff = true;
    bool jpeg = false;
    std::string includeMask;
    std::string excludeMask;
    bool subfolders = false;
    InputSort sort = InputSort::ByName;
    BadInputFile badFile = BadInputFile::Skip;
    std::string monitorAge = "5";  // Input\MonitorAge as stored (minutes)
    std::int32_t monitorAgeMinutes = 5;  // the same as a number; 0 when not numeric

    static InputSettings Load(const clsXmlSettings& settings);
};

// Where and how the documents are written (the Output panel).
struct OutputSettings {
    std::string root = "<MyDocuments>/Sortivo/<SessionID>";
    std::string exceptionFolder = kExceptionsFolderTemplate;  // never blank
    std::string fileName;  // Doc\FileName: folder, file and extension templates joined by "|"
    std::string uniqueLength = "4";
    bool deleteDocIdPage = false;
    bool deleteFolderIdPage = false;
    bool deleteBlankPage = false;
    NoDocIdPages noDocId = NoDocIdPages::ExceptionsFolder;
    IfDocExists ifExists = IfDocExists::Append;
    InvalidChr invalidChr = InvalidChr::Skip;
    std::string invalidChrReplace = "_";

    static OutputSettings Load(const clsXmlSettings& settings);
};

// One barcode definition below its root ("Barcode", "Barcode1", "Barcode2").
struct BarcodeSettings {
    std::int32_t type = kDefaultBarcodeType;
    std::int32_t orientation = kDefaultOrientation;
    BarcodeValidation validation = BarcodeValidation::None;
    std::int32_t minLength = 0;
    std::int32_t maxLength = 0;
    std::string pattern;
    std::string startWith;
    XmlDoc names;  // Names\Reports1: the field names (`BcNames`); null when there are none

    static BarcodeSettings Load(const clsXmlSettings& settings, const std::string& root);
};

// The stored names of the reporting definition's symbology boxes (Barcode\<key>), in the order
// of the Barcodes panel.
inline constexpr std::array<std::string_view, 24> kReportingSymbologyKeys{
    "Code39", "Code128", "Codabar", "Ucc128", "Code93", "I25", "Upca", "Upce",
    "Ean8", "Ean13", "Code39Basic", "Code39BasicCSum", "Code39Csum", "I25Csum", "Pdf417", "DataMatrix",
    "QR", "Patch", "Postnet", "IntelMail", "Bpo", "Austral", "Code32", "Airline25"};

// The symbology boxes of the reporting definition as stored: each box's number (1 checked), and
// Barcode\Autodetect. A box the project lacks reads 0; a missing Barcode\Autodetect reads as the
// panel's default, auto-detection on.
struct SymbologyBoxes {
    bool autoDetect = kDefaultAutoDetect;
    std::array<std::int32_t, kReportingSymbologyKeys.size()> stored{};  // in the order of the keys

    // The number stored for the box; 0 for a name not in the list.
    std::int32_t Stored(std::string_view key) const;
    static SymbologyBoxes Load(const clsXmlSettings& settings);
};

// What the pages are read for: the barcode definitions and the reading scripts.
struct ReadingSettings {
    BarcodeSettings reporting;  // "Barcode": Barcode Reporting
    BarcodeSettings primary;    // "Barcode1": the Document ID
    BarcodeSettings secondary;  // "Barcode2"
    SymbologyBoxes symbologies;  // the reporting definition's symbology boxes
    std::string scripts = kNoScript;  // Scripts\Read: script names separated by blanks
    std::int32_t scriptTimeLimitMs = kDefaultScriptTimeLimitMs;  // above 0
    // Why the stored Scripts\TimeLimit was not taken (the default is used then); "" when it was,
    // or when the project has none.
    std::string scriptTimeLimitProblem;

    // The definition below the root; the reporting one for any other root.
    const BarcodeSettings& Definition(const std::string& root) const;
    static ReadingSettings Load(const clsXmlSettings& settings);
};

// What becomes of the input files after a pass.
struct PostProcessingSettings {
    PostProcAction action = PostProcAction::Leave;
    std::string folder = kProcessedFolderTemplate;

    static PostProcessingSettings Load(const clsXmlSettings& settings);
};

// The report definitions and the selected reports (the Reports panel).
struct ReportsSettings {
    std::string definitions;  // the `SvReports` text; an embedded definitions element as its XML text
    std::string selected;     // the selected names, each in double quotes

    static ReportsSettings Load(const clsXmlSettings& settings);
};

// Every group, as a session reads them.
struct ProjectSettings {
    ProfileSettings profile;
    InputSettings input;
    OutputSettings output;
    ReadingSettings reading;
    PostProcessingSettings postProcessing;
    ReportsSettings reports;

    // The secondary barcode is used: Doc\SecondaryBc and Barcode2\Type both say so.
    bool SecondaryInUse() const;
    // Each group loaded. A setting the document (or the whole document) lacks takes its default
    // even while the reader raises for missing settings; a whole number beyond 32 bits raises
    // the reader's "Overflow".
    static ProjectSettings Load(const clsXmlSettings& settings);
};

}  // namespace sv

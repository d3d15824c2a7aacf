/*
 * Produces the data a name template is tried out on: default values, generated barcode values and
 * a small session document. BuildSampleDocument is the centre: it writes the document from top to
 * bottom, points the macro cursor at each new node on the way, and expands the template last,
 * because the expansion works on that cursor and on gFileIndex. The cursor and the context belong
 * to the macro table, so what is set here stays visible to later expansions on the same table. The
 * remaining functions supply or clean the values that go into the document.
 */
#include "editors/SampleData.h"

#include "foundation/PathLists.h"
#include "foundation/SvError.h"
#include "foundation/UtilFileSystem.h"
#include "foundation/UtilStrings.h"
#include "processing/BarcodeNameText.h"
#include "processing/MacroCatalogue.h"
#include "processing/clsMacros.h"
#include "sessioncore/NumberFormat.h"
#include "sessioncore/ProjectSettings.h"
#include "sessioncore/RunState.h"
#include "sessioncore/SessionResults.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace sv {

namespace {

constexpr std::int32_t kGeneratedLength = 12;
constexpr const char* kSampleFileName = "sampleFile.tif";

// The UTF-8 characters of a text, one string each.
std::vector<std::string> Characters(std::string_view text) {
    std::vector<std::string> characters;
    for (const char c : text) {
        // A byte that starts a character opens a new string and the bytes after it are joined to
        // it; a text that begins in the middle of a character still gets a first string to hold
        // them.
        if (IsUtf8Lead(c) || characters.empty()) characters.emplace_back();
        characters.back() += c;
    }
    return characters;
}

}  // namespace

std::string DefaultSampleFileSetting() {
    return AddBackslash(GetMyDocumentsFolder()) + "RootFolder/SubFolder1/SubFolder2/File.tif";
}

std::string ToInteger(std::string_view text, std::int32_t minimum, std::int32_t maximum) {
    if (text.empty()) return {};
    double value = 0;
    if (!IsNumericText(text, &value)) return std::to_string(minimum);
    value = std::nearbyint(value);  // the default rounding mode: halves to even
    // Clamping comes before the cast, so a number beyond the 32-bit range ends at a bound: "1e12"
    // with a maximum of 99 gives "99".
    value = std::clamp(value, static_cast<double>(minimum), static_cast<double>(maximum));
    return std::to_string(static_cast<std::int32_t>(value));
}

std::string GenerateSampleValue(const clsXmlSettings& settings, std::int32_t n) {
    const BarcodeSettings definition = BarcodeSettings::Load(settings, "Barcode" + std::to_string(n));
    const BarcodeValidation validation = definition.validation;
    const std::int32_t minimum = definition.minLength;
    const std::int32_t maximum = definition.maxLength;
    // The pattern is split into characters, so a multi-byte character takes one position and is
    // compared and copied whole.
    const std::vector<std::string> pattern = Characters(definition.pattern);

    std::int32_t length = kGeneratedLength;
    if (validation == BarcodeValidation::Length) {
        // A bound of zero or less is not applied. With limits 15 and 20 the length becomes 15,
        // with 0 and 8 it becomes 8; the maximum is applied last and wins if the two conflict.
        if (minimum > 0) length = std::max(length, minimum);
        if (maximum > 0) length = std::min(length, maximum);
    } else if (validation == BarcodeValidation::Pattern) {
        length = static_cast<std::int32_t>(pattern.size());
    }
    const char base = n == 2 ? 'a' : 'A';
    std::string letters;
    // For a pattern the run is as long as the pattern, which keeps letters[i] in range in the loop
    // below.
    for (std::int32_t i = 0; i < length; ++i) letters += static_cast<char>(base + i % 27);
    if (validation != BarcodeValidation::Pattern) return letters;

    std::string value;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == AnyNumberChar()) {
            // Digits count from 1 and wrap after 9, so the tenth position gives 0. For n = 1, two
            // any-digit symbols, a "-" and an any-character symbol give "12-D".
            value += static_cast<char>('0' + (i + 1) % 10);
        } else if (pattern[i] == AnyCharChar()) {
            value += letters[i];
        } else {
            value += pattern[i];
        }
    }
    return value;
}

std::string DefaultSampleFile(const clsXmlSettings& settings) {
    const std::vector<std::string> sources = SplitFileList(InputSettings::Load(settings).sources);
    if (sources.empty()) return {};
    // All sources are searched for an existing file before the first one is tried as a folder, so
    // a file later in the list wins over a folder at its head.
    for (const std::string& source : sources) {
        if (IsExistingFile(source)) return source;
    }
    if (IsExistingFolder(sources.front())) return AddBackslash(ToSlashPath(sources.front())) + kSampleFileName;
    return AddBackslash(GetMyDocumentsFolder()) + "Images/" + kSampleFileName;
}

std::string SampleInputRoot(const std::string& sampleFile) {
    // For "/in/a/b/c.tif" the folder is "/in/a/b", up1 is "/in/a" and up2 is "/in"; the highest of
    // them that exists is preferred.
    const std::string folder = GetParentFolderName(ToSlashPath(sampleFile));
    const std::string up1 = GetParentFolderName(folder);
    const std::string up2 = GetParentFolderName(up1);
    if (!up2.empty() && IsExistingFolder(up2)) return up2;
    if (!up1.empty() && IsExistingFolder(up1)) return up1;
    return folder;
}

pugi::xml_node AddSampleBarcode(pugi::xml_node results, const std::string& value, std::int32_t index,
                                const std::string& role) {
    pugi::xml_node barcode = results.append_child("Barcode");
    if (!value.empty()) barcode.text().set(value.c_str());
    SetAttribute(barcode, "index", std::to_string(index));
    SetAttribute(barcode, "l", "210");
    SetAttribute(barcode, "t", "120");
    SetAttribute(barcode, "r", "830");
    SetAttribute(barcode, "b", "440");
    SetAttribute(barcode, "type", "Code128");
    // The length counts characters, not bytes, so a value with accented letters is not overstated.
    SetAttribute(barcode, "length", std::to_string(Characters(value).size()));
    SetAttribute(barcode, "rotation", "None");
    SetAttribute(barcode, "modPix", "2.45");
    SetAttribute(barcode, "format", "Ascii");
    SetAttribute(barcode, "id", role);
    return barcode;
}

std::string BuildSampleDocument(RunState& run, clsMacros& table, const SampleValues& values,
                                const std::string& documentTemplate) {
    MacroContext& context = table.Context();
    MacroCursor& cursor = context.Walk();
    XmlDoc doc = NewXmlDocument("Test", kXmlEncoding);
    {
        // The header carries a sample session id; the run keeps its own.
        std::string& sessionId = run.gSessionId();
        const std::string kept = sessionId;
        // The header is written from the run's state, so the id is swapped just for that call and
        // put back afterwards.
        sessionId = NowLocalText("%Y-%m-%d_%H-%M-%S");
        cursor.gNodeSession = WriteSessionHeader(run, doc);
        sessionId = kept;
    }
    pugi::xml_node folder = cursor.gNodeSession.append_child("folder");
    SetAttribute(folder, "path", SampleInputRoot(values.file));
    cursor.gNodeFile = folder.append_child("file");
    SetAttribute(cursor.gNodeFile, "path", values.file);
    SetAttribute(cursor.gNodeFile, "images", "3");
    cursor.gNodeImage = cursor.gNodeFile.append_child("image");
    // The page is joined to the file path in the same "?image=" form that the sample reader uses.
    SetAttribute(cursor.gNodeImage, "path", values.file + "?image=" + values.page);
    cursor.gNodeResults = cursor.gNodeImage.append_child("Results");
    SetAttribute(cursor.gNodeResults, "type", "Barcode");
    SetAttribute(cursor.gNodeResults, "time", NowGeneralDateText());
    SetAttribute(cursor.gNodeResults, "count", "4");
    cursor.gNodeBarcode1 = AddSampleBarcode(cursor.gNodeResults, TrimBlanks(values.barcode1), 1, "primary");
    cursor.gNodeBarcode2 = AddSampleBarcode(cursor.gNodeResults, TrimBlanks(values.barcode2), 2, "secondary");
    // Cleared so that a page node from an earlier walk is not left pointing into another document.
    cursor.gNodeDocPage = pugi::xml_node();
    // The nodes above are bare handles into the document, so the cursor has to hold the document
    // for as long as they are used.
    cursor.document = doc;

    std::string lines;
    double index = 0;
    const bool number = IsNumericText(values.groupIndex, &index);
    if (values.groupIndexShown && !number) lines = kGroupIndexMessage;
    // Rounded and clamped before the cast: "23.5" gives 24, while "abc" gives kNoSampleGroupIndex.
    // It has to be set before ExpandFile, so that the template is expanded with this number.
    context.gFileIndex =
        number ? static_cast<std::int32_t>(std::clamp(std::nearbyint(index), -2147483648.0, 2147483647.0))
               : kNoSampleGroupIndex;

    cursor.gNodeDocument = folder.append_child("file");
    std::string documentPath;
    try {
        documentPath = table.ExpandFile(documentTemplate, true);
    } catch (const std::exception&) {
        // A template that cannot be expanded on the sample names no output document.
    }
    SetAttribute(cursor.gNodeDocument, "path", documentPath);
    return lines;
}

std::string SampleBarcodeText(pugi::xml_node barcode, const clsXmlSettings& settings, std::string& message) {
    const NameText prepared = BarcodeValueToNameText(barcode, OutputSettings::Load(settings));
    // Written on every call, so a message left from an earlier barcode does not survive; the
    // caller reads it to tell a refusal from an empty value.
    message = prepared.message;
    if (!prepared.element) return {};
    return GetNodeText(prepared.element);
}

}  // namespace sv

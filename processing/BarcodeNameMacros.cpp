/*
 * Cuts named pieces out of a barcode value by the rules a project stores, and lists those names as
 * macros. ExpandBarcodeName finds the field's entry and branches on its Type, giving an empty
 * string for whatever does not fit. LoadBarcodeNameMacros reads such entries from the settings but
 * takes their names alone, and RefreshBarcodeNameMacros puts its tables into an existing one. The
 * functions after it are independent helpers.
 */
#include "processing/BarcodeNameMacros.h"

#include "foundation/UtilXmlAPI.h"
#include "foundation/UtilFileSystem.h"
#include "processing/MacroText.h"
#include "processing/SourceList.h"
#include "processing/clsMacros.h"

#include <random>
#include <vector>

namespace sv {

namespace {

std::string FieldText(pugi::xml_node entry, const char* item) { return GetXmlTextTrimmed(entry, item, ""); }

std::int32_t FieldNumber(pugi::xml_node entry, const char* item) { return WholeNumberOrZero(FieldText(entry, item)); }

// The section'th (from 1) piece of the text cut at every delimiter; "" when there is none.
std::string Section(const std::string& text, const std::string& delimiter, std::int32_t section) {
    if (section < 1) return {};
    // An empty delimiter would be found at once and move the search nowhere, so section 1 would
    // come back empty instead of whole.
    if (delimiter.empty()) return section == 1 ? text : std::string();
    std::size_t from = 0;
    for (std::int32_t n = 1;; ++n) {
        const std::size_t at = text.find(delimiter, from);
        // Tested before the missing delimiter, because the last piece has none after it: "A-B-C"
        // cut at "-" gives "B" for section 2 and "C" for section 3, while section 4 ends at the
        // next line.
        if (n == section) return text.substr(from, at == std::string::npos ? std::string::npos : at - from);
        if (at == std::string::npos) return {};
        from = at + delimiter.size();
    }
}

pugi::xml_node FindField(const XmlDoc& doc, const std::string& field) {
    for (const pugi::xpath_node& found : SelectNodes(*doc, "//NameEntry")) {
        if (found.node().attribute("name").value() == field) return found.node();
    }
    return {};
}

}  // namespace

std::string GetBarcodeNameMacro(std::int32_t number, const std::string& field) {
    return "BcValue" + std::to_string(number) + "-" + field;
}

std::string ExpandBarcodeName(const std::string& number, const std::string& field, const std::string& text,
                              const ReadingSettings& reading) {
    if (number != "1" && number != "2") return {};
    if (field.empty()) return text;
    const XmlDoc& doc = reading.Definition("Barcode" + number).names;
    if (!doc) return {};
    const pugi::xml_node entry = FindField(doc, field);
    if (!entry) return {};

    const std::string type = FieldText(entry, "Type");
    if (type == "101") return text;
    if (type == "102") {
        const std::int32_t start = FieldNumber(entry, "SubStart");
        const std::int32_t length = FieldNumber(entry, "SubLng");
        // Checked before the casts below, where a negative number would turn into a huge one.
        // SubStart counts from 1: SubStart 3 and SubLng 2 ask for offset 2 and length 2.
        if (start <= 0 || length < 0) return {};
        return Utf8Mid(text, static_cast<std::size_t>(start - 1),
                       length == 0 ? std::string::npos : static_cast<std::size_t>(length));
    }
    if (type == "103") {
        // A blank delimiter is a real one: only trim it when something is left.
        std::string delimiter = FieldText(entry, "Delimeter");
        if (delimiter.empty()) delimiter = GetXmlValue(entry, "Delimeter", "");
        // With no delimiter stored at all, section 1 is the whole text and any other section is
        // empty.
        return Section(text, delimiter, FieldNumber(entry, "DelimSect"));
    }
    // The barcode text plays no part here: the result is itself a macro, such as "<fidx:i4>" for a
    // UniqueLength of 4.
    if (type == "104") return "<fidx:i" + FieldText(entry, "UniqueLength") + ">";
    return {};
}

std::unique_ptr<clsMacros> LoadBarcodeNameMacros(std::int32_t number, const clsXmlSettings& settings,
                                                 MacroContext& context) {
    // Made first, so that the early returns hand back an empty table, not a null pointer.
    auto table = std::make_unique<clsMacros>(context, settings);
    if (number == 2) {
        const SecondaryUse secondary = ProfileSettings::Load(settings).secondary;
        if (secondary == SecondaryUse::NotUsed || secondary == SecondaryUse::Alternative) return table;
    }
    const XmlDoc doc = BarcodeSettings::Load(settings, "Barcode" + std::to_string(number)).names;
    if (!doc) return table;
    for (const pugi::xpath_node& found : SelectNodes(doc->document_element(), "BcNames/NameEntry")) {
        const pugi::xml_node entry = found.node();
        const std::string name = entry.attribute("name") ? entry.attribute("name").value() : "Unknown";
        table->Add(GetBarcodeNameMacro(number, name), "   " + name, "", "");
    }
    return table;
}

void RefreshBarcodeNameMacros(clsMacros& table) {
    // Without the purge, fields since removed from the settings would stay in the table.
    table.PurgeBarcodeNames();
    for (std::int32_t number : {1, 2}) {
        table.AddCollection(*LoadBarcodeNameMacros(number, table.Settings(), table.Context()));
    }
}

std::int32_t NewNameID() {
    // Seeded anew on each call, with no state kept: a caller that needs distinct numbers has to
    // compare them itself.
    std::random_device seed;
    std::mt19937 generator(seed());
    return std::uniform_int_distribution<std::int32_t>(10000000, 99999999)(generator);
}

MacroList GetMacroList(clsMacros& table, std::string_view listText) { return table.MacrosList(listText); }

std::vector<std::string> GetMacroTokenList(clsMacros& table, std::string_view text) { return table.TokenList(text); }

bool InputSourceFolderExists(const clsXmlSettings& settings) {
    for (const std::string& path : SplitFileList(InputSettings::Load(settings).sources)) {
        if (IsExistingFolder(path)) return true;
    }
    return false;
}

}  // namespace sv

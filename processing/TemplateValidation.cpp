/*
 * Checks file name templates and barcode settings before a run and answers with the first problem
 * as a message, or "" when there is none. A template is split into folder, file and extension, and
 * the macros of each part are scanned into a BarcodeUse, which tells whether it draws on the
 * primary, the secondary or any barcode. The filing mode then decides which uses are required. The
 * settings check adds the rules of the two barcode definitions and, last, whether both could
 * accept the same barcode. The order of the checks decides which message the user sees.
 */
#include "processing/TemplateValidation.h"

#include "foundation/UtilIsValidFileName.h"
#include "processing/MacroText.h"
#include "processing/clsMacros.h"

namespace sv {

namespace {

// Without macros in the table a template cannot be judged: FolderAndFileBarcodesDiffer then
// answers false, and ValidateBarcodeSettings passes.
bool TableBuilt(const clsMacros& table) { return table.Count() > 0; }

BarcodeUse Joined(BarcodeUse a, const BarcodeUse& b) {
    a.any = a.any || b.any;
    a.primary = a.primary || b.primary;
    a.secondary = a.secondary || b.secondary;
    return a;
}

std::size_t Occurrences(std::string_view text, std::string_view what) {
    std::size_t count = 0;
    // Goes on after the whole match, so matches do not overlap.
    for (std::size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + what.size())) {
        ++count;
    }
    return count;
}

// One barcode definition's validation settings.
struct BarcodeRules {
    std::int32_t type = 0;
    BarcodeValidation validation = BarcodeValidation::None;
    std::int32_t minLength = 0;
    std::int32_t maxLength = 0;
    std::string pattern;
    std::string startWith;
};

BarcodeRules RulesOf(const BarcodeSettings& barcode) {
    BarcodeRules rules{barcode.type,     barcode.validation, barcode.minLength, barcode.maxLength,
                       barcode.pattern, barcode.startWith};
    // A maximum of 0 or less means no limit was set; without the substitute, a minimum of 5 with a
    // maximum of 0 would fail LengthRule.
    if (rules.maxLength <= 0) rules.maxLength = 9999;
    return rules;
}

// The rule messages of one barcode ("primary" or "secondary"), in their order of checking.
std::string IncompleteRule(const BarcodeRules& rules, const std::string& which) {
    // An empty text matters only for the kind of validation in use.
    if (rules.validation == BarcodeValidation::StartWith && rules.startWith.empty()) {
        return "No start pattern specified for " + which + " barcode";
    }
    if (rules.validation == BarcodeValidation::Pattern && rules.pattern.empty()) {
        return "No match pattern specified for " + which + " barcode";
    }
    return {};
}

std::string LengthRule(const BarcodeRules& rules, const std::string& which) {
    if (rules.validation == BarcodeValidation::Length && rules.minLength > rules.maxLength) {
        return "Min length greater than max length for " + which + " barcode";
    }
    return {};
}

// Expects two barcodes of the same type, where only the validation can tell them apart. Rules of
// different kinds are accepted without a comparison.
std::string Ambiguity(const BarcodeRules& primary, const BarcodeRules& secondary) {
    if (primary.validation == BarcodeValidation::None || secondary.validation == BarcodeValidation::None) {
        return "No validation for primary or secondary barcode of the same type.";
    }
    if (primary.validation != secondary.validation) return {};
    switch (primary.validation) {
        case BarcodeValidation::Length:
            // Both ends belong to the range. Primary 5 to 8 and secondary 8 to 10 overlap at 8;
            // with secondary 9 to 10 the test 8 < 9 holds and they are apart.
            if (!(secondary.maxLength < primary.minLength || primary.maxLength < secondary.minLength)) {
                return "Overlapping primary and secondary barcodes length range of the same type";
            }
            break;
        case BarcodeValidation::Pattern:
            // Compares the texts only: two different patterns pass even if some barcode matches
            // both.
            if (primary.pattern == secondary.pattern) {
                return "The same match pattern specified for primary and secondary barcodes";
            }
            break;
        case BarcodeValidation::StartWith:
            if (primary.startWith == secondary.startWith) {
                return "The same start pattern specified for primary and secondary barcodes";
            }
            break;
        default: break;
    }
    return {};
}

// The template rules of the barcode check; "" when they pass.
std::string TemplateRules(clsMacros& table, FileMode fileMode, std::string_view nameTemplate,
                          bool secondaryInUse, BarcodeUse& fileUse) {
    // Scans the whole template, so a secondary barcode in the folder part is refused here too.
    if (ScanBarcodeValueMacros(table, nameTemplate).secondary && !secondaryInUse) {
        return "Secondary barcode is used in document file name but not specified";
    }
    const NameTemplateParts parts = SplitNameTemplate(table, nameTemplate, false, false);
    const BarcodeUse folderUse = ScanBarcodeValueMacros(table, parts.folder);
    fileUse = ScanBarcodeValueMacros(table, parts.file);
    const bool multilevel = fileMode == FileMode::MultiFolder || fileMode == FileMode::FolderIdPage;
    if (multilevel && folderUse.None()) return "Multilevel mode: No barcode specified for document folder";
    if (fileMode == FileMode::FolderIdPage) {
        // Must come before the next test, which also fails for an "any" barcode in the file name
        // but gives a less exact message.
        if (fileUse.any) {
            return "Multilevel mode - separate Folder ID: Only primary or secondary barcodes should be used in file name";
        }
        if (!FolderAndFileBarcodesDiffer(table, nameTemplate)) {
            return "Multilevel mode - separate Folder ID: Different barcodes should be used in file and folder names";
        }
    }
    return {};
}

std::string CheckBarcodeSettings(const ProjectSettings& settings, FileMode fileMode,
                                 std::string_view nameTemplate, clsMacros* table) {
    const bool secondaryInUse = settings.SecondaryInUse();
    // Folder and file need a barcode each in this mode, so a missing secondary one is reported
    // before the template is looked at.
    if (fileMode == FileMode::FolderIdPage && !secondaryInUse) {
        return "Multilevel mode - separate Folder ID: Secondary barcode type should be specified";
    }
    // Without a template it is unknown which barcodes the name uses, so ambiguity is checked; with
    // one, it counts only when the file part names both primary and secondary.
    bool ambiguityMatters = true;
    if (!nameTemplate.empty() && table != nullptr) {
        BarcodeUse fileUse;
        std::string message = TemplateRules(*table, fileMode, nameTemplate, secondaryInUse, fileUse);
        // `fileUse` may be unfilled when a message comes back, so it is read only after this
        // return.
        if (!message.empty()) return message;
        ambiguityMatters = fileUse.primary && fileUse.secondary;
    }

    const BarcodeRules primary = RulesOf(settings.reading.primary);
    const BarcodeRules secondary = RulesOf(settings.reading.secondary);
    // The list order is the order of report: missing patterns of both barcodes come before wrong
    // lengths. An unused secondary barcode gives an empty text and is passed over.
    for (std::string message : {IncompleteRule(primary, "primary"),
                                secondaryInUse ? IncompleteRule(secondary, "secondary") : std::string(),
                                LengthRule(primary, "primary"),
                                secondaryInUse ? LengthRule(secondary, "secondary") : std::string()}) {
        if (!message.empty()) return message;
    }
    if (!ambiguityMatters || !secondaryInUse || primary.type != secondary.type) return {};
    const std::string ambiguity = Ambiguity(primary, secondary);
    // The prefix goes only before a real message, since a non-empty result means failure to the
    // caller.
    return ambiguity.empty() ? ambiguity : "Ambiguous barcodes: " + ambiguity;
}

}  // namespace

NameTemplateParts SplitNameTemplate(clsMacros& table, std::string_view nameTemplate, bool noExpansion,
                                    bool deleteUnknownMacros) {
    NameTemplateParts parts = SplitTemplateParts(nameTemplate);
    if (noExpansion) return parts;
    // The expansion serves only as a test; the part keeps its macros. A folder that expands to
    // nothing gets no separator, which would otherwise stand alone before the file name.
    if (!table.Expand(parts.folder, deleteUnknownMacros).empty()) AddTrailingSeparator(parts.folder);
    // An extension macro that expands to ".tif" stays as it is; one that expands to "tif" gets the
    // dot in front of the macro.
    if (!parts.ext.empty() && !table.Expand(parts.ext, deleteUnknownMacros).starts_with('.')) {
        parts.ext.insert(parts.ext.begin(), '.');
    }
    return parts;
}

BarcodeUse ScanBarcodeValueMacros(clsMacros& table, std::string_view text) {
    BarcodeUse use;
    for (const std::string& token : table.TokenList(text)) {
        const std::size_t bar = token.find('|');
        // With no bar, `bar` is npos and the whole token is the name.
        const std::string_view name = std::string_view(token).substr(0, bar);
        // The numbered names must be tested first, because they also begin with "BcValue" and
        // would otherwise be judged by their parameters.
        if (name.starts_with("BcValue1")) {
            use.primary = true;
        } else if (name.starts_with("BcValue2")) {
            use.secondary = true;
        } else if (name.starts_with("BcValue")) {
            const ParamItems items =
                ReadParams(bar == std::string::npos ? std::string_view() : std::string_view(token).substr(bar + 1));
            // For the plain macro the `b` parameter picks the barcode; a value other than 0, 1 or
            // 2 sets no flag.
            switch (items.Number('b')) {
                case 0: use.any = true; break;
                case 1: use.primary = true; break;
                case 2: use.secondary = true; break;
                default: break;
            }
        }
    }
    return use;
}

bool FolderAndFileBarcodesDiffer(clsMacros& table, std::string_view nameTemplate) {
    if (!TableBuilt(table)) return false;
    // Split without expansion, as only the macros in the parts matter here.
    const NameTemplateParts parts = SplitNameTemplate(table, nameTemplate, true, false);
    const BarcodeUse file = ScanBarcodeValueMacros(table, parts.file);
    const BarcodeUse folder = ScanBarcodeValueMacros(table, parts.folder);
    // "Any" could turn out to be the barcode the other part uses, so a difference cannot be
    // promised.
    if (file.any || folder.any) return false;
    // A file name without a barcode has nothing to share with the folder.
    if (!file.primary && !file.secondary) return true;
    // One crossed pair is enough: primary in the file and secondary in the folder passes, primary
    // in both alone does not, nor does a folder without a barcode.
    return (file.primary && folder.secondary) || (file.secondary && folder.primary);
}

std::string ValidateFileNameTemplate(clsMacros& table, FileMode fileMode, std::string_view nameTemplate) {
    if (fileMode == FileMode::None) return {};
    const NameTemplateParts parts = SplitNameTemplate(table, nameTemplate, false, false);
    const BarcodeUse folderUse = ScanBarcodeValueMacros(table, parts.folder);
    // The uses of both parts are joined, so a barcode in either one is enough at this point; the
    // multilevel modes ask for one in the folder further down.
    if (Joined(folderUse, ScanBarcodeValueMacros(table, parts.file)).None()) {
        return "Barcode value is required in Folder or File name";
    }
    // Counts ":u" across the whole file part, whichever macros carry it, but only when a barcode
    // value macro is there as well.
    if (parts.file.find("<BcValue") != std::string::npos && Occurrences(parts.file, ":u") >= 2) {
        return "File: Unique file name macro can not be combined with another unique file name";
    }
    if ((fileMode == FileMode::MultiFolder || fileMode == FileMode::FolderIdPage) && folderUse.None()) {
        return "Multilevel filing requires barcode value in Folder";
    }
    // Also fails when the macro table is empty, since the comparison then answers false.
    if (fileMode == FileMode::FolderIdPage && !FolderAndFileBarcodesDiffer(table, nameTemplate)) {
        return "Multilevel filing with separate Folder ID requires different barcode source for Folder and File";
    }
    return {};
}

std::string ValidateBarcodeSettings(clsMacros& table, FileMode fileMode, std::string_view nameTemplate) {
    if (!TableBuilt(table)) return {};
    return CheckBarcodeSettings(table.Project(), fileMode, nameTemplate, &table);
}

std::string ValidateBarcodeSettings(const clsXmlSettings& settings) {
    // With no table and an empty template the template rules are skipped, leaving the barcode
    // definitions and their ambiguity to check.
    return CheckBarcodeSettings(ProjectSettings::Load(settings), FileMode::None, {}, nullptr);
}

}  // namespace sv

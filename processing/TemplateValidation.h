// The checks that stop a badly configured document project before it touches a page: whether a
// name template uses barcode values where its file mode needs them, and whether the barcode
// definitions are complete and can be told apart. Each check gives "" when all is well, else the
// message of the first rule that fails; the caller decides what the message means. Also the
// helpers they share: cutting a name template into its parts and scanning a text for the barcode
// values it uses.
// The checks read the settings and the macro table they are given; use them on the thread that
// owns those.
#pragma once

#include "foundation/clsXmlSettings.h"
#include "processing/MacroTokens.h"
#include "sessioncore/ProjectSettings.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace sv {

class clsMacros;

// A name template cut at "|" into folder, file and extension. Unless noExpansion, a folder part
// whose expansion is not empty gets a trailing "/" (the part keeps its macros), and an extension
// part whose expansion does not begin with "." gets a "." in front. Expanding raises the table's
// "Unknown Macro: " error for an unknown macro unless deleteUnknownMacros.
NameTemplateParts SplitNameTemplate(clsMacros& table, std::string_view nameTemplate, bool noExpansion,
                                    bool deleteUnknownMacros);

// Which barcode values a text uses: an unqualified one ("<BcValue>"), the primary's
// ("<BcValue1>", its fields, "<BcValue:b1>") and the secondary's.
struct BarcodeUse {
    bool any = false;
    bool primary = false;
    bool secondary = false;
    bool None() const { return !any && !primary && !secondary; }
};

// The barcode values the known macro tokens of the text use (unknown tokens are skipped).
BarcodeUse ScanBarcodeValueMacros(clsMacros& table, std::string_view text);

// True when the file part and the folder part of the template take their barcode values from
// different barcodes (or the file part uses none); false when either uses an unqualified value,
// and while the table is not built.
bool FolderAndFileBarcodesDiffer(clsMacros& table, std::string_view nameTemplate);

// The document name template's rules for the file mode ("" for FileMode::None).
std::string ValidateFileNameTemplate(clsMacros& table, FileMode fileMode, std::string_view nameTemplate);

// The barcode definitions of the project (the table's settings) checked for the file mode and
// name template: the secondary barcode configured where needed, validation rules complete, and
// a primary and a secondary barcode of the same symbology that can be told apart. A template is
// only looked at while the table is built; unknown macros in it raise the table's error.
std::string ValidateBarcodeSettings(clsMacros& table, FileMode fileMode, std::string_view nameTemplate);

// The same checks without a file mode and template, as the barcode panels show them.
std::string ValidateBarcodeSettings(const clsXmlSettings& settings);

}  // namespace sv

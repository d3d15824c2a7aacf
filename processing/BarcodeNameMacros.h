// Barcode field macros: user-defined pieces of a barcode value ("<BcValue1-Invoice>"), each cut
// out of the value by the field's rule in the project (Barcode1\Names\Reports1 for barcode 1):
// the whole value, a substring, a delimited section or a unique index.
// Also the small helpers of the macro text boxes: new field identifiers, the entries and tokens
// of a list text, and whether an input source is an existing folder.
// Reads the settings and tables it is given; use it on the thread that owns them.
#pragma once

#include "foundation/clsXmlSettings.h"
#include "processing/MacroContext.h"
#include "processing/clsMacro.h"
#include "sessioncore/ProjectSettings.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sv {

class clsMacros;

// "BcValue" + the barcode number + "-" + the field name.
std::string GetBarcodeNameMacro(std::int32_t number, const std::string& field);

// The value of field `field` of barcode `number` ("1" or "2") for the barcode text, from that
// definition's field names: the text itself without a field; otherwise by the field's Type: 101
// the text, 102 SubStart/SubLng substring (0 length: to the end), 103 section DelimSect of the text cut at
// Delimeter, 104 the unique-index token "<fidx:i" + UniqueLength + ">". "" for another number,
// missing field names or field and every case that does not fit; never raises. Field names
// compare exactly.
std::string ExpandBarcodeName(const std::string& number, const std::string& field, const std::string& text,
                              const ReadingSettings& reading);

// A new table holding the field macros of barcode number (1 or 2), in the order of the stored
// fields, each popping up as three blanks and the field name; a second field of the same name
// (without regard to case) adds nothing. Empty for barcode 2 while the secondary barcode has no
// fields of its own (Doc\SecondaryBc 101 "is not in use" or 103 "as alternative"), and when the
// setting is missing or does not load.
std::unique_ptr<clsMacros> LoadBarcodeNameMacros(std::int32_t number, const clsXmlSettings& settings,
                                                 MacroContext& context);

// Replaces the table's field macros by those of its current settings.
void RefreshBarcodeNameMacros(clsMacros& table);

// A random eight-digit field identifier (10000000 to 99999999). Calls in quick succession give
// independent numbers.
std::int32_t NewNameID();

// The entries of a list text's tokens, and the names of a text's known tokens (clsMacros.h).
MacroList GetMacroList(clsMacros& table, std::string_view listText);
std::vector<std::string> GetMacroTokenList(clsMacros& table, std::string_view text);

// True when a path of Input\Source, as written (no macros expanded), is an existing folder.
bool InputSourceFolderExists(const clsXmlSettings& settings);

}  // namespace sv

// The macro catalogue: the fixed vocabulary of name templates (pop-up commands, top-level value
// macros, groups and their sub-macros) that fills a macro table, and the four pattern symbols of
// barcode validation patterns. Building touches only the table it is given.
#pragma once

#include <string>

namespace sv {

class clsMacros;

// The pattern symbols, the Latin-1 characters of codes 241, 227, 209 and 195 as UTF-8 text:
// one digit (ñ), any one character (ã), only digits to the end (Ñ), any characters to the end (Ã).
std::string AnyNumberChar();
std::string AnyCharChar();
std::string NumbersToEndChar();
std::string CharsToEndChar();

// Empties the table and adds the catalogue's 105 entries in catalogue order.
void BuildMacroTable(clsMacros& table);

}  // namespace sv

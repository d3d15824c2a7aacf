/*
 * Turns an error number into its English text by a binary search in a constant table.
 * ErrorDescription is the way in: it asks Find for the entry and copies the text, or falls back to
 * one general text, so an unknown number is an ordinary case and not a failure. The search depends
 * on the table's ascending order, which is checked while compiling. Nothing here changes at run
 * time, so calls need no preparation and do not influence one another.
 */
#include "foundation/ErrorCatalogue.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace sv {

namespace {

// One row of the table. The text is a view of a string literal, which lives as long as the
// program, so rows own no memory and the whole table can be a compile-time constant.
struct Entry {
    std::int32_t number;
    std::string_view text;
};

// Sorted by number.
constexpr Entry kTexts[] = {
    {3, "Return without GoSub"},
    {5, "Invalid procedure call or argument"},
    {6, "Overflow"},
    {7, "Out of memory"},
    {9, "Subscript out of range"},
    {10, "This array is fixed or temporarily locked"},
    {11, "Division by zero"},
    {13, "Type mismatch"},
    {14, "Out of string space"},
    {17, "Can't perform requested operation"},
    {18, "User interrupt occurred"},
    {28, "Out of stack space"},
    {35, "Sub or Function not defined"},
    {48, "Error in loading DLL"},
    {51, "Internal error"},
    {52, "Bad file name or number"},
    {53, "File not found"},
    {54, "Bad file mode"},
    {55, "File already open"},
    {57, "Device I/O error"},
    {58, "File already exists"},
    {61, "Disk full"},
    {62, "Input past end of file"},
    {67, "Too many files"},
    {68, "Device unavailable"},
    {70, "Permission denied"},
    {71, "Disk not ready"},
    {74, "Can't rename with different drive"},
    {75, "Path/File access error"},
    {76, "Path not found"},
    {91, "Object variable not set"},
    {92, "For loop not initialized"},
    {94, "Invalid use of Null"},
    {322, "Can't create necessary temporary file"},
    {343, "Object not an array"},
    {424, "Object required"},
    {429, "ActiveX component can't create object"},
    {430, "Class doesn't support Automation"},
    {432, "File name or class name not found during Automation operation"},
    {438, "Object doesn't support this property or method"},
    {440, "Automation error"},
    {445, "Object doesn't support this action"},
    {446, "Object doesn't support named arguments"},
    {447, "Object doesn't support current locale setting"},
    {448, "Named argument not found"},
    {449, "Argument not optional"},
    {450, "Wrong number of arguments or invalid property assignment"},
    {451, "Object not a collection"},
    {453, "Specified DLL function not found"},
    {455, "Code resource lock error"},
    {457, "This key is already associated with an element of this collection"},
    {458, "Variable uses an Automation type not supported in VBScript"},
    {462, "The remote server machine does not exist or is unavailable"},
    {481, "Invalid picture"},
    {500, "Variable is undefined"},
    {501, "Illegal assignment"},
    {502, "Object not safe for scripting"},
    {503, "Object not safe for initializing"},
    {504, "Object not safe for creating"},
    {505, "Invalid or unqualified reference"},
    {506, "Class not defined"},
    {507, "An exception occurred"},
    {1001, "Out of memory"},
    {1002, "Syntax error"},
    {1003, "Expected ':'"},
    {1005, "Expected '('"},
    {1006, "Expected ')'"},
    {1007, "Expected ']'"},
    {1010, "Expected identifier"},
    {1011, "Expected '='"},
    {1012, "Expected 'If'"},
    {1013, "Expected 'To'"},
    {1014, "Expected 'End'"},
    {1015, "Expected 'Function'"},
    {1016, "Expected 'Sub'"},
    {1017, "Expected 'Then'"},
    {1018, "Expected 'Wend'"},
    {1019, "Expected 'Loop'"},
    {1020, "Expected 'Next'"},
    {1021, "Expected 'Case'"},
    {1022, "Expected 'Select'"},
    {1023, "Expected expression"},
    {1024, "Expected statement"},
    {1025, "Expected end of statement"},
    {1026, "Expected integer constant"},
    {1027, "Expected 'While' or 'Until'"},
    {1028, "Expected 'While', 'Until' or end of statement"},
    {1029, "Expected 'With'"},
    {1030, "Identifier too long"},
    {1031, "Invalid number"},
    {1032, "Invalid character"},
    {1033, "Unterminated string constant"},
    {1034, "Unterminated comment"},
    {1037, "Invalid use of 'Me' keyword"},
    {1038, "'loop' without 'do'"},
    {1039, "Invalid 'exit' statement"},
    {1040, "Invalid 'for' loop control variable"},
    {1041, "Name redefined"},
    {1042, "Must be first statement on the line"},
    {1043, "Cannot assign to non-ByVal argument"},
    {1044, "Cannot use parentheses when calling a Sub"},
    {1045, "Expected literal constant"},
    {1046, "Expected 'In'"},
    {1047, "Expected 'Class'"},
    {1048, "Must be defined inside a Class"},
    {1049, "Expected Let or Set or Get in property declaration"},
    {1050, "Expected 'Property'"},
    {1051, "Number of arguments must be consistent across properties specification"},
    {1052, "Cannot have multiple default property/method in a Class"},
    {1053, "Class initialize or terminate do not have arguments"},
    {1054, "Property set or let must have at least one argument"},
    {1055, "Unexpected 'Next'"},
    {1056, "'Default' specification can only be on Property Get"},
    {1057, "'Default' specification must also specify 'Public'"},
    {5016, "Regular Expression object expected"},
    {5017, "Syntax error in regular expression"},
    {5018, "Unexpected quantifier"},
    {5019, "Expected ']' in regular expression"},
    {5020, "Expected ')' in regular expression"},
    {5021, "Invalid range in character set"},
    {32811, "Element not found"},
};

// Stops the build when a row is added out of order, since the binary search could then miss
// numbers that are in the table. Equal neighbours still pass this test; Find would return the
// first of them and the second would stay unreachable, so a number should be entered once.
static_assert(std::is_sorted(std::begin(kTexts), std::end(kTexts),
                             [](const Entry& a, const Entry& b) { return a.number < b.number; }));

// Returns a pointer into the constant table, valid for the whole run, or null when the number has
// no row. Callers have to test for null before reading the text.
const Entry* Find(std::int32_t number) {
    // Finds the first row whose number is not below the one sought, which is the match or the
    // place where it would stand. For 6 that is the "Overflow" row; for 12, which has no row, it
    // is the row of 13.
    const Entry* it = std::lower_bound(std::begin(kTexts), std::end(kTexts), number,
                                       [](const Entry& e, std::int32_t n) { return e.number < n; });
    // The end test has to come first: a number above the last row, such as 40000, yields the end
    // position, which must not be read. The comparison then rejects a mere neighbour, so 12 gives
    // null and not the text of 13.
    return it != std::end(kTexts) && it->number == number ? it : nullptr;
}

}  // namespace

// Accepts any number, including zero and negative ones, which simply find no row. Texts do not
// identify a number, as 7 and 1001 share "Out of memory", so code that must tell errors apart
// should compare numbers.
std::string ErrorDescription(std::int32_t number) {
    const Entry* entry = Find(number);
    // Both branches build a std::string so that the conditional has a single type; the caller gets
    // its own copy and may change it without touching the table.
    return entry ? std::string(entry->text) : std::string("Unknown runtime error");
}

}  // namespace sv

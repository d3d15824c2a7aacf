/*
 * Pins down which barcode values a validation rule accepts and how such a rule is read from the
 * project settings. A table of settings, values and expected results runs through IsValidBarcode,
 * with patterns written in a plain notation that a helper turns into the real symbols. The other
 * tests cover symbol characters that occur in the value itself, and BarcodeSettings::Load, whose
 * result is handed to IsValidBarcode.
 */
#include "panels/BarcodeValidation.h"

#include "foundation/clsXmlSettings.h"
#include "panels/ControlBinder.h"
#include "panels/ProjectDocument.h"
#include "processing/MacroCatalogue.h"

#include <gtest/gtest.h>

namespace sv {
namespace {

// The pattern symbols as a test writes them: # one digit, ? any character, * any characters to
// the end, % digits to the end.
std::string Pattern(std::string text) {
    // The symbols come from functions, so the table does not depend on their actual characters. A
    // literal #, ?, * or % cannot be written in this notation.
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '#': out += AnyNumberChar(); break;
            case '?': out += AnyCharChar(); break;
            case '*': out += CharsToEndChar(); break;
            case '%': out += NumbersToEndChar(); break;
            default: out += c;
        }
    }
    return out;
}

// Rows fill these fields by position. For 101 a limit of zero or less is no limit: 3 and 0 reject
// "AB" but accept "ABC", and -5 and -1 accept eight characters. Some rows for other kinds carry
// limits too, to show that they are ignored.
struct ValidationCase {
    std::int32_t validation;
    std::int32_t minLength;
    std::int32_t maxLength;
    const char* pattern;  // Pattern for 102, StartWith for 103, in the notation of Pattern()
    const char* value;
    bool valid;
};

// Shared with the page processor's tests: settings in, IsValidBarcode out.
const ValidationCase kValidationCases[] = {
    {100, 5, 6, "", "anything", true},
    {104, 5, 6, "X", "anything", true},
    {101, 0, 0, "", "", true},
    {101, 3, 0, "", "AB", false},
    {101, 3, 0, "", "ABC", true},
    {101, 0, 3, "", "ABCD", false},
    {101, 2, 4, "", "ABCD", true},
    {101, -5, -1, "", "ABCDEFGH", true},
    {101, 2, 2, "", "\xC3\xA9\xC3\xA9", true},  // two characters, four bytes
    {102, 0, 0, "", "whatever", true},
    {102, 0, 0, "INV-####", "INV-1234", true},
    {102, 0, 0, "INV-####", "INV-12A4", false},
    {102, 0, 0, "INV-####", "INV-12345", false},
    {102, 0, 0, "INV-####", "inv-1234", false},
    {102, 0, 0, "A??B", "AxyB", true},
    {102, 0, 0, "A??B", "AxyC", false},
    {102, 0, 0, "AB%", "AB", true},
    {102, 0, 0, "AB%", "AB123456", true},
    {102, 0, 0, "AB%", "AB12X", false},
    {102, 0, 0, "AB%", "A", false},
    {102, 0, 0, "A%B", "A12", true},  // after the digits symbol every character is a digit
    {102, 0, 0, "A%B", "A1B", false},
    {102, 0, 0, "A%B", "A1234", false},  // not ending in a to-the-end symbol: lengths must agree
    {102, 0, 0, "AB*", "ABXYZ", true},
    {102, 0, 0, "AB*", "AB", true},
    {102, 0, 0, "AB*", "A", false},
    {102, 0, 0, "?#*", "x9", true},
    {102, 0, 0, "?#*", "xy", false},
    {103, 0, 0, "", "anything", true},
    {103, 0, 0, "INV", "INV", true},
    {103, 0, 0, "INV", "INVOICE-7", true},
    {103, 0, 0, "INV", "IN", false},
    {103, 0, 0, "INV", "XINV", false},
    {103, 0, 0, "##-", "12-abc", true},
    {103, 0, 0, "##-", "1a-abc", false},
    {103, 5, 6, "A", "ABCDEFGHIJ", true},  // limits count only for 101
};

TEST(IsValidBarcodeTest, SettingsDecideWhichValuesPass) {
    for (const ValidationCase& c : kValidationCases) {
        // A fresh rule for each row keeps one row's pattern or start text from reaching the next.
        BarcodeSettings rule;
        rule.validation = static_cast<BarcodeValidation>(c.validation);
        rule.minLength = c.minLength;
        rule.maxLength = c.maxLength;
        (rule.validation == BarcodeValidation::StartWith ? rule.startWith : rule.pattern) = Pattern(c.pattern);
        // With "?#*" the value "x9" passes: ? takes x, # takes 9 and * is content with nothing.
        // "xy" fails at #, as y is no digit.
        EXPECT_EQ(IsValidBarcode(c.value, rule), c.valid)
            << c.validation << " " << c.minLength << "-" << c.maxLength << " '" << c.pattern << "' '" << c.value << "'";
    }
}

TEST(IsValidBarcodeTest, ASymbolCharacterInTheValueIsOnlyMatchedByItselfOrAWildcard) {
    BarcodeSettings rule;
    rule.validation = BarcodeValidation::Pattern;
    rule.pattern = std::string("A") + AnyCharChar();
    // The wildcard takes the symbol like any other character.
    EXPECT_TRUE(IsValidBarcode(std::string("A") + AnyNumberChar(), rule));
    rule.pattern = std::string("A") + AnyNumberChar();
    // Value and pattern are now the same text, yet they do not match: in the pattern the symbol
    // asks for a digit, and the symbol is not one.
    EXPECT_FALSE(IsValidBarcode(std::string("A") + AnyNumberChar(), rule));
    EXPECT_FALSE(IsValidBarcode("A\xF1", rule));  // a lone byte is no character of the pattern
}

TEST(ReadValidationRuleTest, ReadsTheFiveKeysBelowTheRootWithEmptyNumbersAsTheirDefaults) {
    XmlDoc doc = NewProjectDocument();
    const pugi::xml_node root = EnsureElementPath(doc->document_element(), kProjectRootPath, false);
    WriteNodeText(root, "Barcode2\\Validation", "101");
    WriteNodeText(root, "Barcode2\\MinBcLength", "4");
    // An empty number is read as 0, which for a maximum means no limit.
    WriteNodeText(root, "Barcode2\\MaxBcLength", "");
    // Text stored behind @@@ is encoded and is read back as ABC; StartWith has no such prefix and
    // is taken as it stands.
    WriteNodeText(root, "Barcode2\\Pattern", "@@@" "QUJD");
    WriteNodeText(root, "Barcode2\\StartWith", "X");
    clsXmlSettings settings;
    settings.doc = doc;
    const BarcodeSettings rule = BarcodeSettings::Load(settings, "Barcode2");
    EXPECT_EQ(rule.validation, BarcodeValidation::Length);
    EXPECT_EQ(rule.minLength, 4);
    EXPECT_EQ(rule.maxLength, 0);
    EXPECT_EQ(rule.pattern, "ABC");
    EXPECT_EQ(rule.startWith, "X");
    // Nothing was written for Barcode1, so the rule falls back to None and lets any value through.
    const BarcodeSettings missing = BarcodeSettings::Load(settings, "Barcode1");
    EXPECT_EQ(missing.validation, BarcodeValidation::None);
    EXPECT_TRUE(IsValidBarcode("any", missing));
}

}  // namespace
}  // namespace sv

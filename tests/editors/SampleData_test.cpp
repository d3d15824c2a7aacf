/*
 * Tests the helpers that supply sample data for trying out templates and report what is wrong with
 * a template's macros. Sample values, the default file and the input root are worked out from
 * settings and from folders made in a temporary directory. Macro checks expand a template against
 * a barcode node held by a cursor. The last tests choose a barcode from a results document built
 * by hand and turn it into file name text, so no image is decoded here.
 */
#include "editors/SampleData.h"
#include "editors/SampleReader.h"
#include "editors/TemplateCheck.h"

#include "foundation/UtilFileSystem.h"
#include "foundation/UtilXmlAPI.h"
#include "foundation/clsXmlSettings.h"
#include "processing/MacroCatalogue.h"
#include "processing/MacroContext.h"
#include "processing/clsMacros.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sv {
namespace {

class SampleDataTest : public ::testing::Test {
protected:
    SampleDataTest() {
        // Set looks up the Root element by name and writes below it, so the element has to exist
        // before the first call.
        settings.doc = NewXmlDocument("Sortivo");
        settings.doc->document_element().append_child("Root");
    }
    // The path is relative to Root. Setting the same path again replaces the earlier value, which
    // several tests use to step through cases.
    void Set(const std::string& path, const std::string& value) {
        EnsureElementPath(settings.doc->document_element().child("Root"), path, false).text().set(value.c_str());
    }
    test::TempDir temp;
    clsXmlSettings settings;
};

TEST_F(SampleDataTest, GeneratedValuesFitTheValidation) {
    struct Case {
        const char* name;
        std::int32_t n;
        std::string validation, minimum, maximum, pattern;
        std::string value;
    };
    // The pattern symbols come from the functions that define them, so the cases do not depend on
    // their character codes.
    const std::string anyDigit = AnyNumberChar(), anyChar = AnyCharChar();
    // The default value has 12 characters. For a minimum of 30 the sequence runs A to Z, then "[",
    // and starts over: 27 characters plus "ABC" make 30, and the maximum of "0" does not cap it.
    // Pattern symbols are filled by position, so in the first pattern the digit in second place
    // becomes 2 and the character in third place becomes C.
    const std::vector<Case> cases = {
        {"none, primary", 1, "100", "", "", "", "ABCDEFGHIJKL"},
        {"none, secondary", 2, "100", "", "", "", "abcdefghijkl"},
        {"no setting", 1, "", "", "", "", "ABCDEFGHIJKL"},
        {"length at least 30", 1, "101", "30", "0", "", "ABCDEFGHIJKLMNOPQRSTUVWXYZ[ABC"},
        {"length at most 5", 2, "101", "2", "5", "", "abcde"},
        {"pattern", 1, "102", "", "", "X" + anyDigit + anyChar + "-", "X2C-"},
        {"pattern symbols to the end are copied", 1, "102", "", "", anyDigit + NumbersToEndChar(),
         "1" + NumbersToEndChar()},
        {"starts with", 1, "103", "", "", "", "ABCDEFGHIJKL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string group = "Barcode" + std::to_string(c.n) + "/";
        // A new document for each case keeps the settings of the case before from leaking in. An
        // empty field leaves its element out altogether, which is what "no setting" tests.
        settings.doc = NewXmlDocument("Sortivo");
        settings.doc->document_element().append_child("Root");
        if (!c.validation.empty()) Set(group + "Validation", c.validation);
        if (!c.minimum.empty()) Set(group + "MinBcLength", c.minimum);
        if (!c.maximum.empty()) Set(group + "MaxBcLength", c.maximum);
        if (!c.pattern.empty()) Set(group + "Pattern", c.pattern);
        EXPECT_EQ(GenerateSampleValue(settings, c.n), c.value);
    }
}

TEST_F(SampleDataTest, TheDefaultSampleFileComesFromTheInputSources) {
    EXPECT_EQ(DefaultSampleFile(settings), "");
    const std::string file = temp.Write("in/a.tif", "x");
    temp.Folder("scans");
    // A missing first entry is passed over for the next one that exists. A folder gets the sample
    // name appended, with or without a trailing slash, although no such file is there; when
    // nothing exists the documents folder is used.
    const std::pair<std::string, std::string> cases[] = {
        {"\"" + temp.File("missing") + "\" \"" + file + "\"", file},
        {temp.File("scans"), temp.File("scans/sampleFile.tif")},
        {temp.File("scans") + "/", temp.File("scans/sampleFile.tif")},
        {temp.File("gone"), AddBackslash(GetMyDocumentsFolder()) + "Images/sampleFile.tif"},
    };
    for (const auto& [source, sample] : cases) {
        Set("Input/Source", source);
        EXPECT_EQ(DefaultSampleFile(settings), sample) << source;
    }
}

TEST_F(SampleDataTest, TheInputRootIsTheNearestExistingFolderUpToThreeLevelsUp) {
    temp.Folder("a/b/c");
    // Three steps up from a/b/c/f.tif is a, and three up from b/c/f.tif is the temporary folder,
    // even though b is not there. When that climb meets no existing folder, as in the last case,
    // the file's own folder is returned.
    EXPECT_EQ(SampleInputRoot(temp.File("a/b/c/f.tif")), temp.File("a"));
    EXPECT_EQ(SampleInputRoot(temp.File("b/c/f.tif")), temp.path());
    EXPECT_EQ(SampleInputRoot("/no/such/folder/at/all/f.tif"), "/no/such/folder/at/all");
}

TEST_F(SampleDataTest, MacroChecksListEveryProblemOfAPart) {
    MacroContext context;
    MacroCursor cursor;
    // The cursor is filled after this scope opens and the checks still see its barcode, so they
    // work on this very object and not on a snapshot.
    const MacroCursorScope walk(context, cursor);
    clsMacros table(context, settings);
    BuildMacroTable(table);
    XmlDoc doc = NewXmlDocument("Test");
    cursor.gNodeBarcode1 = doc->document_element().append_child("Barcode");
    cursor.gNodeBarcode1.text().set("a?b");
    // pugi nodes are handles into their document, so doc has to live as long as the cursor is
    // used. The second barcode node stays unset, which is why <BcValue2> expands to nothing below.
    cursor.document = doc;

    EXPECT_EQ(CheckTemplateMacros(table, "<$CL>plain", "File"), "");
    EXPECT_EQ(CheckTemplateMacros(table, "<Nope>", "File"), "_Unknown Macros: <Nope>");
    EXPECT_EQ(CheckTemplateMacros(table, "<BcValue1>", "File"),
              "Macro <BcValue1>[Primary Barcode value] in File : Expands to invalid file name: Name should not contain "
              "\"*/:<>?\\|\n   a?b");
    EXPECT_EQ(CheckTemplateMacros(table, "<BcValue1>", "Folder"), "");  // no folder macro, no file part
    // The macro stands twice in the template and is reported twice: problems are listed per
    // occurrence, without merging equal lines.
    EXPECT_EQ(CheckTemplateMacros(table, "<BcValue2>-<BcValue2>", "Extension"),
              "Macro <BcValue2>[Secondary Barcode value] in Extension : Expands to empty string.\n"
              "Macro <BcValue2>[Secondary Barcode value] in Extension : Expands to empty string.");
    // The line break is put only between two texts that are both non-empty, so a list of problems
    // never starts or ends with a blank line.
    EXPECT_EQ(AppendLine("", "b"), "b");
    EXPECT_EQ(AppendLine("a", ""), "a");
    EXPECT_EQ(AppendLine("a", "b"), "a\nb");
}

// A results document of one page with the barcodes (value, id), and an exception when given.
XmlDoc ReadResults(const std::vector<std::pair<std::string, std::string>>& barcodes, const std::string& exception = {}) {
    XmlDoc doc = NewXmlDocument("SortivoResults");
    pugi::xml_node image = doc->document_element().append_child("session").append_child("file").append_child("image");
    // The exception is a sibling of Results, and Results is created even when there are no
    // barcodes, so a failed read and a blank page differ only in this element.
    if (!exception.empty()) image.append_child("Exception").text().set(exception.c_str());
    pugi::xml_node results = image.append_child("Results");
    for (const auto& [value, id] : barcodes) {
        pugi::xml_node barcode = results.append_child("Barcode");
        barcode.text().set(value.c_str());
        SetAttribute(barcode, "id", id);
    }
    return doc;
}

TEST_F(SampleDataTest, AReadGivesTheBarcodeOfTheBoxOrSaysWhyNot) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> barcodes;
        std::int32_t index;
        bool reporting;
        std::string value, message;
    };
    const std::string none = kNoSampleBarcodesMessage;
    // With reporting set, the index is a position in the document, and a single barcode serves for
    // index 1 as well. Otherwise index 0 means the id "primary" and 1 means "secondary", whatever
    // their order, and a missing role gives a message and no substitute.
    const std::vector<Case> cases = {
        {"reporting, first", {{"A", ""}, {"B", ""}, {"C", ""}}, 0, true, "A", ""},
        {"reporting, second of three", {{"A", ""}, {"B", ""}, {"C", ""}}, 1, true, "B", ""},
        {"reporting, the only one", {{"A", ""}}, 1, true, "A", ""},
        {"document, by role", {{"S", "secondary"}, {"P", "primary"}}, 0, false, "P", ""},
        {"document, secondary", {{"S", "secondary"}, {"P", "primary"}}, 1, false, "S", ""},
        {"document, no such role", {{"P", "primary"}}, 1, false, "",
         "No secondary barcode found.  Select diffrent image or reconfigure Barcodes panel"},
        {"blank page", {}, 0, false, "", none},
        {"blank page, reporting", {}, 1, true, "", none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SampleBarcodeChoice choice = ChooseSampleBarcode(ReadResults(c.barcodes), c.index, c.reporting);
        EXPECT_EQ(GetNodeText(choice.barcode), c.value);
        EXPECT_EQ(choice.message, c.message);
    }
    // A failed read fills both fields: the exception carries the cause, while the message is the
    // same as for a blank page.
    const SampleBarcodeChoice failed = ChooseSampleBarcode(ReadResults({}, "Invalid File format"), 0, false);
    EXPECT_EQ(failed.exception, "Invalid File format");
    EXPECT_EQ(failed.message, none);
}

TEST_F(SampleDataTest, ARefusedBarcodeValueGivesItsMessageAndNoText) {
    XmlDoc doc = ReadResults({{"A?B", "primary"}});
    const pugi::xml_node barcode = SelectSingleNode(doc->document_element(), "//Barcode").node();
    std::string message;
    Set("Doc/InvalidChr", "105");
    // Under this setting the "?" makes the whole value unusable; under the next one it is replaced
    // and the value goes through.
    EXPECT_EQ(SampleBarcodeText(barcode, settings, message), "");
    EXPECT_EQ(message, "Invalid file name character in barcode value: ?");
    Set("Doc/InvalidChr", "104");
    Set("Doc/InvalidChrReplace", "_");
    EXPECT_EQ(SampleBarcodeText(barcode, settings, message), "A_B");
    // The variable still held the refusal from the first call, so this shows that a successful
    // call clears it.
    EXPECT_EQ(message, "");
}

}  // namespace
}  // namespace sv

/*
 * Checks the rules that turn one page's facts into a step of the document walk, and the reading of
 * a page element from which such facts can be taken. The rule tests are tables: a row holds plain
 * facts with the expected result, and a loop passes them to the function under test, so no image
 * files or settings are needed. The helpers build a row in two stages, first the facts common to
 * all file modes, then those that count pages from a Folder ID page. The last test parses a small
 * XML page instead and looks at the fields read from it.
 */
#include "processing/DocumentIdRules.h"

#include "processing/InputPage.h"
#include "processing/ProcessingMode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace documentid_test {

using sv::BarcodeUse;
using sv::DocumentIdDecision;
using sv::DocumentIdFacts;
using sv::OpenGroup;
using sv::PageStep;

// The flags are, in order: one barcode of either kind is enough, a primary is needed, a secondary
// is needed. The rows below show the effect: one secondary alone satisfies kEither, while kBoth
// refuses a lone primary.
constexpr BarcodeUse kPrimary{false, true, false};
constexpr BarcodeUse kBoth{false, true, true};
constexpr BarcodeUse kEither{true, false, false};

// These texts are compared in full with the decision's exception, so a change of wording in the
// rules has to be made here too.
const std::string kNoBarcode = "No barcode on expected DocumentID page";
const std::string kMultiple = "Multiple barcodes on DocumentID page";
const std::string kOnlyOne = "Expected to have 2 barcodes, but only one is present";

struct IdCase {
    const char* what;
    DocumentIdFacts facts;
    DocumentIdDecision decision;
};

// Leaves the Folder ID fields at their defaults, which is how a row describes a page outside the
// Folder ID file mode. The count is given as {primary, secondary}.
DocumentIdFacts Facts(std::int32_t profile, std::int32_t number, OpenGroup open, BarcodeUse use,
                      sv::BarcodeCount count) {
    DocumentIdFacts facts;
    facts.profile = profile;
    facts.pageNumber = number;
    facts.open = open;
    facts.nameUse = use;
    facts.barcodes = count;
    return facts;
}

// A page of file mode "Folder ID page", counted from the Folder ID page of the file.
DocumentIdFacts FromFolderId(DocumentIdFacts facts, std::int32_t folderIdPageNumber, bool newFolderId) {
    // The distance from the Folder ID page matters, not the page number alone. Under Rename with
    // the Folder ID page at 1, page 2 must name the document and page 3 joins it even though it
    // has a barcode.
    facts.countedFromFolderId = true;
    facts.folderIdPageNumber = folderIdPageNumber;
    facts.newFolderId = newFolderId;
    return facts;
}

TEST(DocumentIdRulesTest, DecideFromThePageAndTheWalk) {
    using sv::kModeAssemble, sv::kModeRename, sv::kModeSeparate, sv::kModeSeparateCont;
    const DocumentIdDecision start{PageStep::StartDocument, ""};
    const DocumentIdDecision join{PageStep::JoinOpenGroup, ""};
    const DocumentIdDecision keep{PageStep::KeepFolderIdPage, ""};
    // Refuse is the one step here that carries a text; the other three expect an empty exception.
    const auto refuse = [](const std::string& text) { return DocumentIdDecision{PageStep::Refuse, text}; };
    // Many rows differ from a neighbour in a single fact, which shows what decides. Page 1 without
    // a barcode is refused under Separate although a document is open, but joins under Separate
    // with continuation. Under Separate a bare page with no open group is refused, yet joins once
    // pages are counted from a Folder ID page.
    const std::vector<IdCase> cases = {
        {"separator page", Facts(kModeSeparate, 3, OpenGroup::Document, kPrimary, {1, 0}), start},
        {"page of the open document", Facts(kModeSeparate, 3, OpenGroup::Document, kPrimary, {0, 0}), join},
        {"no document open yet", Facts(kModeSeparate, 3, OpenGroup::None, kPrimary, {0, 0}), refuse(kNoBarcode)},
        {"after an exception page", Facts(kModeSeparate, 2, OpenGroup::Exception, kPrimary, {0, 0}),
         refuse(kNoBarcode)},
        {"first page of a file", Facts(kModeSeparate, 1, OpenGroup::Document, kPrimary, {0, 0}), refuse(kNoBarcode)},
        {"continued across files", Facts(kModeSeparateCont, 1, OpenGroup::Document, kPrimary, {0, 0}), join},
        {"two Document IDs", Facts(kModeSeparate, 2, OpenGroup::Document, kPrimary, {2, 0}), refuse(kMultiple)},
        {"a second barcode only", Facts(kModeSeparate, 2, OpenGroup::Document, kPrimary, {0, 1}), join},
        {"both named, one there", Facts(kModeSeparate, 2, OpenGroup::Document, kBoth, {1, 0}), refuse(kOnlyOne)},
        {"both named, both there", Facts(kModeSeparate, 2, OpenGroup::Document, kBoth, {1, 1}), start},
        {"either, the secondary", Facts(kModeSeparate, 1, OpenGroup::None, kEither, {0, 1}), start},
        {"either, both there", Facts(kModeSeparate, 1, OpenGroup::None, kEither, {1, 1}), refuse(kMultiple)},
        {"rename: first page names", Facts(kModeRename, 1, OpenGroup::None, kPrimary, {1, 0}), start},
        {"rename: later barcode", Facts(kModeRename, 2, OpenGroup::Document, kPrimary, {1, 0}), join},
        {"rename: after an exception", Facts(kModeRename, 2, OpenGroup::Exception, kPrimary, {0, 0}), join},
        {"assemble: every page names", Facts(kModeAssemble, 4, OpenGroup::Document, kPrimary, {0, 0}),
         refuse(kNoBarcode)},
        {"assemble: later page", Facts(kModeAssemble, 4, OpenGroup::Document, kPrimary, {1, 0}), start},
        // File mode "Folder ID page": the Folder ID page itself starts no document.
        {"rename: Folder ID page", FromFolderId(Facts(kModeRename, 1, OpenGroup::None, kPrimary, {1, 0}), 1, true),
         keep},
        {"rename: page after it", FromFolderId(Facts(kModeRename, 2, OpenGroup::None, kPrimary, {1, 0}), 1, false),
         start},
        {"rename: page after it bare",
         FromFolderId(Facts(kModeRename, 2, OpenGroup::None, kPrimary, {0, 0}), 1, false), refuse(kNoBarcode)},
        {"rename: two pages after", FromFolderId(Facts(kModeRename, 3, OpenGroup::Document, kPrimary, {1, 0}), 1, false),
         join},
        {"assemble: Folder ID page",
         FromFolderId(Facts(kModeAssemble, 5, OpenGroup::None, kPrimary, {1, 0}), 5, true), keep},
        {"assemble: a page of it", FromFolderId(Facts(kModeAssemble, 6, OpenGroup::None, kPrimary, {0, 0}), 5, false),
         refuse(kNoBarcode)},
        {"separate: no page due", FromFolderId(Facts(kModeSeparate, 4, OpenGroup::None, kPrimary, {0, 0}), 1, false),
         join},
        {"separate: separator", FromFolderId(Facts(kModeSeparate, 4, OpenGroup::Document, kPrimary, {1, 0}), 1, false),
         start},
        {"separate: Folder ID page", FromFolderId(Facts(kModeSeparate, 4, OpenGroup::None, kPrimary, {1, 0}), 4, true),
         keep},
    };
    for (const IdCase& c : cases) {
        const DocumentIdDecision got = sv::DecideDocumentId(c.facts);
        // The row's label is the only hint to which case failed, since the loop goes on after a
        // failed expectation.
        EXPECT_EQ(got.step, c.decision.step) << c.what;
        EXPECT_EQ(got.exception, c.decision.exception) << c.what;
    }
}

TEST(DocumentIdRulesTest, BarcodesCarriedAndSeveral) {
    struct Count {
        BarcodeUse use;
        sv::BarcodeCount count;
        bool carries;
        bool several;
    };
    // Only barcodes the use asks for count: {1, 3} is not several under kPrimary because
    // secondaries are ignored, whereas {1, 2} is several under kBoth. kEither adds the two kinds,
    // so {1, 1} is already several. A use that asks for nothing is satisfied by {0, 0}.
    const std::vector<Count> cases = {
        {kPrimary, {0, 0}, false, false}, {kPrimary, {1, 3}, true, false}, {kPrimary, {2, 0}, true, true},
        {kBoth, {1, 0}, false, false},    {kBoth, {1, 2}, true, true},     {kEither, {0, 1}, true, false},
        {kEither, {1, 1}, true, true},    {BarcodeUse{}, {0, 0}, true, false},
    };
    for (const Count& c : cases) {
        EXPECT_EQ(sv::CarriesBarcodes(c.use, c.count), c.carries) << c.count.primary << "," << c.count.secondary;
        EXPECT_EQ(sv::HasSeveralBarcodes(c.use, c.count), c.several) << c.count.primary << "," << c.count.secondary;
    }
}

TEST(InputPageTest, ReadsThePageOnce) {
    pugi::xml_document doc;
    // The sample repeats a primary value, spreads primaries over two Results elements and has one
    // barcode without an id, which must not be counted as primary.
    ASSERT_TRUE(doc.load_string(R"(<image path="/in/a.tif?image=3" isBlank="True">
        <Results type="Barcode"><Barcode id="primary">A</Barcode><Barcode id="primary">A</Barcode>
          <Barcode id="secondary">F</Barcode><Barcode>X</Barcode></Results>
        <Results type="Barcode"><Barcode id="primary">B</Barcode></Results></image>)"));
    const sv::InputPage page = sv::ReadInputPage(doc.document_element());
    EXPECT_EQ(page.reference, "/in/a.tif?image=3");
    EXPECT_EQ(page.file, "/in/a.tif");
    EXPECT_EQ(page.number, 3);
    EXPECT_TRUE(page.blank);
    EXPECT_FALSE(page.handled);
    // Equal primaries collapse to one, and values are gathered across both Results elements. The
    // assertion must stop the test on a wrong size, because primary[1] is used below.
    ASSERT_EQ(page.primary.size(), 2u);  // one A, one B
    EXPECT_STREQ(page.FirstPrimary().text().get(), "A");
    EXPECT_STREQ(page.primary[1].text().get(), "B");
    EXPECT_STREQ(page.FirstSecondary().text().get(), "F");

    // Two Barcode results left the page unhandled; adding a Document result is what makes a fresh
    // read report it as handled.
    doc.document_element().append_child("Results").append_attribute("type") = "Document";
    EXPECT_TRUE(sv::ReadInputPage(doc.document_element()).handled);
}

}  // namespace documentid_test

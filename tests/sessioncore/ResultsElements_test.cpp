/*
 * Checks the elements that link reading results to the reader settings they came from.
 * PrepareTestFromObject describes a reader in a TestDefinition under the session and returns its
 * id; the caller stores that id in the run's cursor, and AddResultsNode then stamps it on each new
 * Results element. The shared id is what lets results be removed together with, or because of,
 * their definition. The cursor must therefore be set before results are added, or they carry no
 * id. Small helpers for trimming text and emptying collections are tested at the end.
 */
#include "sessioncore/ResultsElements.h"

#include "sessioncore/RunState.h"
#include "foundation/UtilMd5.h"
#include "platform/vexilon/barcodes/SymbologyTypes.h"
#include "platform/vexilon/objects/ReaderObject.h"
#include "tests/sessioncore/SessionCoreFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/XmlAssertions.h"

#include <list>

namespace sv::test {
namespace {

// Returns the names in document order, so comparing the lists also checks the order in which
// attributes were written.
std::vector<std::string> AttributeNames(pugi::xml_node node) {
    std::vector<std::string> names;
    for (pugi::xml_attribute a : node.attributes()) names.push_back(a.name());
    return names;
}

class ResultsElementsTest : public SessionCoreTest {
protected:
    void SetUp() override {
        SessionCoreTest::SetUp();
        ConnectServices();
        doc = ParsedXml("<SortivoResults><session><file path='/in/a.tif'><image path='/in/a.tif?image=1'/>"
                        "</file></session></SortivoResults>");
        session = doc->document_element().child("session");
        image = session.child("file").child("image");
    }

    // The two nodes below point into this document and are valid only while it lives.
    XmlDoc doc;
    pugi::xml_node session;
    pugi::xml_node image;
};

TEST_F(ResultsElementsTest, ResultsElementIsNewEachTimeAndBecomesCurrent) {
    pugi::xml_node first = AddResultsNode(run, image, "Barcode");
    EXPECT_EQ(run.Cursor().resultsNode, first);
    EXPECT_EQ(AttributeNames(first), (std::vector<std::string>{"type", "time"}));  // no test id yet
    // AddResultsNode takes no id argument; it reads this one from the cursor, so the next element
    // gets an id attribute.
    run.Cursor().testId = "0123abcd";
    pugi::xml_node second = AddResultsNode(run, image, "Barcode");
    EXPECT_NE(first, second);
    EXPECT_EQ(run.Cursor().resultsNode, second);
    EXPECT_EQ(AttributeNames(second), (std::vector<std::string>{"type", "time", "id"}));
    EXPECT_EQ(GetAttribute(second, "id"), "0123abcd");
    // New results go to the end of the image, so its last Results element is the most recent.
    EXPECT_EQ(image.last_child(), second);
}

TEST_F(ResultsElementsTest, SameReaderSettingsShareOneTestDefinition) {
    auto reader = vx::CreateReader1D();
    reader->settings.type = vx::sym::kCode128;
    const std::string id = PrepareTestFromObject(run, automation::Variant(reader), session, false, {});
    // 32 characters is the length of an MD5 digest in hexadecimal.
    EXPECT_EQ(id.size(), 32u);
    const pugi::xml_node def = session.child("TestDefinition");
    ASSERT_TRUE(def);
    EXPECT_EQ(GetAttribute(def, "type"), "VxReader1D");
    EXPECT_EQ(GetAttribute(def, "id"), id);
    EXPECT_TRUE(def.child("property"));

    // A different object with equal settings must give the same id and add no second definition:
    // the id depends on the content, not on the object.
    auto twin = vx::CreateReader1D();
    twin->settings.type = vx::sym::kCode128;
    EXPECT_EQ(PrepareTestFromObject(run, automation::Variant(twin), session, false, {}), id);
    EXPECT_EQ(SelectNodes(session, "TestDefinition").size(), 1u);

    // One changed setting is enough for a new id, and the first definition stays beside the new
    // one.
    auto other = vx::CreateReader1D();
    other->settings.type = vx::sym::kCode39;
    const std::string otherId = PrepareTestFromObject(run, automation::Variant(other), session, false, {});
    EXPECT_NE(otherId, id);
    EXPECT_EQ(SelectNodes(session, "TestDefinition").size(), 2u);
}

TEST_F(ResultsElementsTest, RemoveFlagDropsTheResultsOfAKnownDefinition) {
    auto reader = vx::CreateReader1D();
    const std::string id = PrepareTestFromObject(run, automation::Variant(reader), session, false, {});
    run.Cursor().testId = id;
    AddResultsNode(run, image, "Barcode");
    // The second Results element belongs to another id, so the removal below can show that it
    // spares foreign results.
    run.Cursor().testId = "other";
    AddResultsNode(run, image, "Barcode");

    PrepareTestFromObject(run, automation::Variant(reader), session, false, {});
    EXPECT_EQ(SelectNodes(image, "Results").size(), 2u);  // kept without the flag
    // The flag clears the results of the matching id before a new reading; the definition itself
    // is found again and keeps its id.
    EXPECT_EQ(PrepareTestFromObject(run, automation::Variant(reader), session, true, {}), id);
    EXPECT_EQ(SelectNodes(image, "Results").size(), 1u);
    EXPECT_EQ(GetXmlValue(image, "Results/@id"), "other");
}

TEST_F(ResultsElementsTest, OptionsAreMovedInAndChangeTheId) {
    auto reader = vx::CreateReader1D();
    const std::string plain = PrepareTestFromObject(run, automation::Variant(reader), session, false, {});
    XmlDoc options = ParsedXml("<opts><script>Deskew</script><scale>2</scale></opts>");
    const std::string id = PrepareTestFromObject(run, automation::Variant(reader), session, false, options->first_child());
    EXPECT_NE(id, plain);
    // The caller's options element is left empty, so it cannot be passed a second time with the
    // same effect.
    EXPECT_FALSE(options->first_child().first_child());  // moved, not copied
    const pugi::xml_node def = SelectSingleNode(session, "TestDefinition[@id='" + id + "']").node();
    ASSERT_TRUE(def);
    EXPECT_EQ(GetXmlValue(def, "script"), "Deskew");
    // The options keep their order and follow the reader's own properties: script first, then
    // scale.
    EXPECT_STREQ(def.last_child().name(), "scale");
}

TEST_F(ResultsElementsTest, FailureIsRecordedNotShown) {
    run.gSessionId() = "s";
    const std::string id = PrepareTestFromObject(run, automation::Variant::Nothing(), session, false, {});
    // An empty id is the sign of failure, as the call does not raise. The reason is found in the
    // Exception element instead, under the session where the definition would have been.
    EXPECT_EQ(id, "");
    EXPECT_FALSE(session.child("TestDefinition"));
    const pugi::xml_node ex = session.child("Exception");
    ASSERT_TRUE(ex);
    EXPECT_EQ(GetAttribute(ex, "source"), "PrepareTestFromObject");
    EXPECT_FALSE(GetNodeText(ex).empty());
    EXPECT_NE(run.gCmdErrors().find(" in session"), std::string::npos);
    // No session element: nothing to record under, still no id and no error.
    EXPECT_EQ(PrepareTestFromObject(run, automation::Variant::Nothing(), pugi::xml_node(), false, {}), "");
}

TEST_F(ResultsElementsTest, PurgeRemovesDefinitionsOfATypeWithTheirResults) {
    XmlDoc results = ParsedXml(
        "<SortivoResults><session>"
        "<TestDefinition type='VxReader1D' id='a'/><TestDefinition type='VxQrReader' id='b'/>"
        "<TestDefinition type='VxReader1D' id='c'/>"
        "<file><image><Results id='a'/><Results id='b'/><Results id='c'/><Results/></image></file>"
        "</session></SortivoResults>");
    pugi::xml_node s = results->document_element().child("session");
    // Purging a type that no definition has must leave the document unchanged to the letter, so
    // the whole text is compared.
    const std::string before = XmlText(results);
    PurgeTestDefinitions(s, "VxPdf417Reader");
    EXPECT_EQ(XmlText(results), before);

    PurgeTestDefinitions(s, "VxReader1D");
    EXPECT_EQ(SelectNodes(s, "TestDefinition").size(), 1u);
    EXPECT_EQ(GetXmlValue(s, "TestDefinition/@id"), "b");
    // Definitions a and c are gone and their results with them. What remains is the result of b
    // and the one without an id, which belongs to no definition and is not touched.
    EXPECT_EQ(SelectNodes(s, "//Results").size(), 2u);
    EXPECT_EQ(GetXmlValue(s, "//Results/@id"), "b");

    RemoveResultsById(s.child("file"), "b");  // any node of the document reaches all of it
    EXPECT_EQ(SelectNodes(s, "//Results").size(), 1u);
}

TEST_F(ResultsElementsTest, TrimSpacesTakesOnlyBlanks) {
    // Only spaces are taken, and only at the ends: a tab stays where it is, as does the space
    // inside "ab c".
    const std::pair<std::string, std::string> cases[] = {
        {"  ab c  ", "ab c"}, {"   ", ""}, {"", ""}, {"\tab ", "\tab"}, {"ab\t", "ab\t"}};
    for (const auto& [value, trimmed] : cases) EXPECT_EQ(TrimSpaces(value), trimmed) << value;
}

// A vector and a list are used because the helper has to work for different container types.
TEST_F(ResultsElementsTest, ClearCollectionEmptiesAnyCollection) {
    std::vector<std::string> texts{"a", "b"};
    std::list<int> numbers{1, 2, 3};
    ClearCollection(texts);
    ClearCollection(numbers);
    EXPECT_TRUE(texts.empty());
    EXPECT_TRUE(numbers.empty());
}

}  // namespace
}  // namespace sv::test

/*
 * Checks how the results XML gets its session element and the attributes that describe a run. The
 * fixture loads a small project into the shared run state, and the tests then write a header from
 * that state into a fresh or pre-filled document and read it back. Changes to the settings tree,
 * services or window therefore have to come before the header is written.
 */
#include "sessioncore/SessionResults.h"

#include "sessioncore/RunState.h"
#include "foundation/UtilFileSystem.h"
#include "foundation/UtilVersion.h"
#include "foundation/clsXmlSettings.h"
#include "tests/sessioncore/SessionCoreFixture.h"
#include "tests/support/XmlAssertions.h"

namespace sv::test {
namespace {

class SessionResultsTest : public SessionCoreTest {
protected:
    // The settings tree has to be in place before LoadProject runs. The session id is a fixed
    // value so tests can compare it exactly.
    void SetUp() override {
        SessionCoreTest::SetUp();
        settings.doc = ParsedXml(
            "<Sortivo><Root><Doc><Profile dscr='Separate'>101</Profile><FileMode>100</FileMode></Doc></Root></Sortivo>");
        run.LoadProject();
        run.gSessionId() = "2026-03-09_07-05-02";
    }

    // pugixml iterates attributes in document order, so comparing the returned list checks order
    // as well as presence.
    static std::vector<std::string> AttributeNames(pugi::xml_node node) {
        std::vector<std::string> names;
        for (pugi::xml_attribute a : node.attributes()) names.push_back(a.name());
        return names;
    }
};

TEST_F(SessionResultsTest, SessionNodeIsFoundOrAppended) {
    EXPECT_FALSE(GetSessionNode(nullptr));
    XmlDoc doc = NewXmlDocument(kResultsRoot);
    pugi::xml_node made = GetSessionNode(doc);
    ASSERT_TRUE(made);
    EXPECT_STREQ(made.name(), "session");
    // Node equality in pugixml means the same underlying node, so a second call must find the
    // first element, not append a lookalike.
    EXPECT_EQ(GetSessionNode(doc), made);
    EXPECT_EQ(SelectNodes(doc->root(), "/SortivoResults/session").size(), 1u);
}

TEST_F(SessionResultsTest, HeaderAttributesComeInTheirOrder) {
    ConnectServices();
    window.project = "/projects/batch.svp";
    window.modified = true;
    XmlDoc doc = NewXmlDocument(kResultsRoot);
    pugi::xml_node session = WriteSessionHeader(run, doc);
    ASSERT_TRUE(session);
    // Comparing the whole list also fails on an extra or missing attribute.
    EXPECT_EQ(AttributeNames(session),
              (std::vector<std::string>{"sessionId", "producer", "ver", "date", "project", "modif", "profile",
                                        "computer"}));
    EXPECT_EQ(GetAttribute(session, "sessionId"), "2026-03-09_07-05-02");
    EXPECT_EQ(GetAttribute(session, "producer"), "Sortivo");
    EXPECT_EQ(GetAttribute(session, "ver"), GetFileVersionString(std::string()));
    EXPECT_FALSE(GetAttribute(session, "date").empty());
    EXPECT_EQ(GetAttribute(session, "project"), "/projects/batch.svp");
    EXPECT_EQ(GetAttribute(session, "modif"), "1");
    // Joins Doc/Profile 101 and Doc/FileMode 100 from the SetUp settings.
    EXPECT_EQ(GetAttribute(session, "profile"), "101 - 100");
    EXPECT_EQ(GetAttribute(session, "computer"), GetComputerNameText());
}

TEST_F(SessionResultsTest, NoProjectAndNoChangesLeaveTheirAttributesOut) {
    ConnectServices();
    // Root is the first child of the document element, so Main becomes a sibling of Doc. SetUp has
    // already loaded the project, hence the second LoadProject after this edit.
    settings.doc->document_element().first_child().append_child("Main").append_child("Profile").text().set("104");
    run.LoadProject();
    XmlDoc doc = NewXmlDocument(kResultsRoot);
    pugi::xml_node session = WriteSessionHeader(run, doc);
    EXPECT_FALSE(session.attribute("project"));
    EXPECT_FALSE(session.attribute("modif"));
    EXPECT_EQ(GetAttribute(session, "profile"), "Barcode Reporting");
}

TEST_F(SessionResultsTest, RewritingTheHeaderReplacesValuesInPlace) {
    run.gEngineServices().processing = &processing;  // the header names the processing mode
    // pass stands before sessionId and is not a header attribute, so it shows both that foreign
    // attributes survive and that nothing is moved ahead of them.
    XmlDoc doc = ParsedXml("<SortivoResults><session pass='3' sessionId='old'><file/></session></SortivoResults>");
    pugi::xml_node session = WriteSessionHeader(run, doc);
    EXPECT_EQ(GetAttribute(session, "sessionId"), "2026-03-09_07-05-02");
    EXPECT_EQ(GetAttribute(session, "pass"), "3");
    EXPECT_EQ(AttributeNames(session).front(), "pass");  // attributes keep their places
    EXPECT_TRUE(session.child("file"));
    EXPECT_FALSE(WriteSessionHeader(run, nullptr));
}

}  // namespace
}  // namespace sv::test

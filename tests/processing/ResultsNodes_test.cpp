#include "processing/ResultsNodes.h"

#include "support/XmlAssertions.h"

#include <gtest/gtest.h>

namespace {

TEST(ResultsNodes, ReportNodesAreFoundByExactPath) {
    const sv::XmlDoc doc = sv::OpenXml("<SortivoResults><session pass='1'/></SortivoResults>");
    const pugi::xml_node first = sv::GetReportNode(doc, "Daily", "SessionLog", "/out/it's.xml", "");
    EXPECT_EQ(sv::XmlText(first), R"(<report type="SessionLog" name="Daily" path="/out/it's.xml"/>)");
    // The same path again: the element as it is, whatever the other arguments.
    EXPECT_EQ(sv::GetReportNode(doc, "Other", "X", "/out/it's.xml", "r"), first);
    EXPECT_EQ(sv::GetAttribute(first, "name"), "Daily");
    // Paths differing in letter case are different files.
    const pugi::xml_node second = sv::GetReportNode(doc, "Daily", "SessionLog", "/out/IT'S.xml", "ref");
    EXPECT_NE(second, first);
    EXPECT_EQ(sv::GetAttribute(second, "ref"), "ref");
    EXPECT_EQ(sv::SelectNodes(doc->document_element(), "session/report").size(), 2u);

    // A document without a session gets one; no document is an error.
    const sv::XmlDoc bare = sv::NewXmlDocument("SortivoResults");
    sv::GetReportNode(bare, "n", "t", "/p", "");
    EXPECT_EQ(sv::SelectNodes(bare->document_element(), "session/report").size(), 1u);
    EXPECT_EQ(sv::test::CaughtError([] { sv::GetReportNode(nullptr, "n", "t", "/p", ""); }).number(), sv::err::kObjectNotSet);
}

}  // namespace

#include "ReportsFixture.h"

#include "sessioncore/SessionResults.h"

#include <cstdlib>
#include <filesystem>

namespace sv::test {

namespace {

constexpr const char* kResults = R"(<?xml version="1.0" encoding="ISO-8859-1"?>
<SortivoResults>
<session sessionId="2026-12-14_10-00-00" computer="scanhost" project="/proj/jobs/Invoices.svp" pass="1">
  <file path="$TMP/in/scan,1.tif" images="2" pass="1">
    <image path="$TMP/in/scan,1.tif?image=1">
      <Results type="Barcode" count="2" TimeMS="5">
        <Barcode id="primary" index="1" type="Code128" length="16" format="Ascii">He said "hi", ok</Barcode>
        <Barcode id="secondary" index="2" type="QRCode" length="15" format="Ascii">line1&#13;&#10;line2&#9;end</Barcode>
      </Results>
      <Results type="Document" isDocId="1" bc1val="He said &quot;hi&quot;, ok" bc1type="Code128" isFolderId="0"/>
    </image>
    <image path="$TMP/in/scan,1.tif?image=2">
      <Results type="Barcode" count="0"/>
      <Results type="Document" isDocId="0" isFolderId="0"/>
    </image>
  </file>
  <file path="$TMP/in/bin.tif" images="1" pass="1">
    <image path="$TMP/in/bin.tif?image=1">
      <Results type="Barcode" count="3">
        <Barcode index="1" type="DataMatrix" length="4" format="Base64" text="??A">AAH/QQ==</Barcode>
        <Barcode index="2" type="PDF417" length="260" format="Ascii">$LONG</Barcode>
        <Barcode index="3" type="Code39" length="8" format="Ascii">=1+2@cmd</Barcode>
      </Results>
      <Results type="Document" isDocId="0" isFolderId="0" bc1val="-5" bc1type="Code39"/>
    </image>
  </file>
  <file path="$TMP/in/unread.tif" images="1" pass="1"><image path="$TMP/in/unread.tif?image=1"/></file>
  <file path="$TMP/in/old.tif" images="1" pass="0">
    <image path="$TMP/in/old.tif?image=1"><Results type="Barcode" count="1"><Barcode index="1" format="Ascii">OLD</Barcode></Results></image>
  </file>
  <document path="$TMP/out/INV.pdf" images="2" pass="1">
    <page path="$TMP/out/INV.pdf?image=1" source="$TMP/in/scan,1.tif?image=1"/>
    <page path="$TMP/out/INV.pdf?image=2" source="$TMP/in/scan,1.tif?image=2"/>
  </document>
  <document path="$TMP/out/B.pdf" images="1" pass="1">
    <page path="$TMP/out/B.pdf?image=1" source="$TMP/in/scan,1.tif?image=1"/>
  </document>
</session>
</SortivoResults>)";

void ReplaceAll(std::string& text, const std::string& find, const std::string& with) {
    for (std::size_t at = text.find(find); at != std::string::npos; at = text.find(find, at + with.size())) {
        text.replace(at, find.size(), with);
    }
}

std::string GoldenFolder() { return SV_REPORTS_GOLDEN; }

}  // namespace

ReportsTest::ReportsTest() {
    settings.doc = OpenXml("<Sortivo><Project><Output><Root>" + tmp.path() +
                           "/out</Root></Output></Project></Sortivo>");
    std::string xml = kResults;
    std::string longValue;
    for (int i = 0; i < 26; ++i) longValue += "abcdefghi,";
    ReplaceAll(xml, "$LONG", longValue);
    ReplaceAll(xml, "$TMP", tmp.path());
    results = ParsedXml(xml);
    BuildMacroTable(table);
    nodes = MacroCursor::AtSession(results);
}

std::string ReportsTest::Portable(std::string text) const {
    ReplaceAll(text, tmp.path(), "$TMP");
    return text;
}

void ReportsTest::ExpectGolden(const std::string& path, const std::string& goldenName) const {
    const std::string actual = Portable(ReadText(path));
    const std::string goldenPath = GoldenFolder() + "/" + goldenName;
    if (std::getenv("SV_UPDATE_GOLDEN") != nullptr) WriteText(goldenPath, actual);
    EXPECT_EQ(actual, ReadText(goldenPath)) << "golden file " << goldenName << " for " << path;
}

std::string ReportsTest::SessionExceptions() const {
    std::string out;
    for (const pugi::xpath_node& found : SelectNodes(GetSessionNode(results), "Exception")) {
        if (!out.empty()) out += "\n";
        out += GetAttribute(found.node(), "source", "") + ": " + GetNodeText(found.node());
    }
    return Portable(out);
}

std::string ReportsTest::ReportElements() const {
    std::string out;
    for (const pugi::xpath_node& found : SelectNodes(GetSessionNode(results), "report")) {
        const pugi::xml_node r = found.node();
        out += GetAttribute(r, "type", "") + "|" + GetAttribute(r, "name", "") + "|" + GetAttribute(r, "path", "") +
               "|" + GetAttribute(r, "ref", "") + "\n";
    }
    return Portable(out);
}

void ReportsTest::NextPass(const std::string& pass) {
    GetSessionNode(results).attribute("pass").set_value(pass.c_str());
    for (const pugi::xpath_node& found : SelectNodes(results->document_element(), "//file[@pass!='0']")) {
        found.node().attribute("pass").set_value(pass.c_str());
    }
    for (const pugi::xpath_node& found : SelectNodes(results->document_element(), "//document")) {
        found.node().attribute("pass").set_value(pass.c_str());
    }
}

}  // namespace sv::test

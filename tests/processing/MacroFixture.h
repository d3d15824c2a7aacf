// Test support for the macros: a project document read by the test's own settings reader, a
// handmade results document, and a macro table filled with the catalogue over a context of the
// test's own (nothing process-wide is touched).
//
// The results document, which the context walks: a session (project /proj/jobs/Invoices.svp) with the file
// /in/sub/scan.b.tif listed below the folders /in and /in/sub, two pages (page 1 carries a plain
// primary barcode INV2024-0815, a binary secondary barcode, the documents phase's results and an
// exception), a file /loose/x listed without folder, and three output documents.
#pragma once

#include "foundation/SvError.h"
#include "support/TempDir.h"
#include "support/XmlAssertions.h"
#include "foundation/UtilXmlAPI.h"
#include "foundation/clsXmlSettings.h"
#include "processing/MacroCatalogue.h"
#include "processing/MacroContext.h"
#include "processing/clsMacros.h"

#include <gtest/gtest.h>

#include <string>

namespace sv::test {

inline constexpr const char* kResultsXml = R"(<SortivoResults>
<session sessionId="2024-05-06_07-08-09" project="/proj/jobs/Invoices.svp" pass="1">
  <folder path="/in">
    <folder path="/in/sub">
      <file path="/in/sub/scan.b.tif" images="2" pass="1">
        <image path="/in/sub/scan.b.tif?image=1" bcCount="2">
          <Results type="Barcode" count="2" script="Sharpen" TimeMS="12.50">
            <Barcode id="primary" index="1" l="10" t="20" r="110" b="60" type="Code128" length="12" rotation="Rot0" enc="Ascii" modPix="2.5" script="Sharpen" format="Ascii">INV2024-0815</Barcode>
            <Barcode id="secondary" index="2" type="DataMatrix" length="7" format="Base64" text="A?/&lt;&gt;?B">QQAvPD5/Qg==</Barcode>
          </Results>
          <Results type="Document" isDocId="1" bc1val="INV2024-0815" bc1type="Code128" isFolderId="0"/>
          <Exception source="Reading">Bad page</Exception>
        </image>
        <image path="/in/sub/scan.b.tif?image=2" isBlank="true"/>
      </file>
    </folder>
  </folder>
  <file path="/loose/x" images="1"><image path="/loose/x?image=1"/></file>
  <document path="/out/Output/INV.pdf" images="2" pass="1">
    <page path="/out/Output/INV.pdf?image=1" source="/in/sub/scan.b.tif?image=1"/>
    <page path="/out/Output/INV.pdf?image=2" source="/in/sub/scan.b.tif?image=2"/>
  </document>
  <document path="/out/Output/B.pdf" images="1"/>
  <document path="/out/Output/C.pdf" images="1"/>
</session>
</SortivoResults>)";

class MacroTest : public ::testing::Test {
protected:
    MacroTest() {
        settings.doc = OpenXml("<Sortivo><Project><Output><Root>/out</Root></Output>"
                               "<Doc><UniqueLength>3</UniqueLength></Doc></Project></Sortivo>");
        settings.errOnNotFound = true;
        results = ParsedXml(kResultsXml);
        BuildMacroTable(table);
        PointAtFirstPage();
    }

    pugi::xml_node Select(const std::string& xpath) const { return SelectSingleNode(results->document_element(), xpath).node(); }

    // The context at page 1 of the scanned file, its barcodes, the first output document and its
    // second page.
    void PointAtFirstPage() {
        nodes.document = results;
        nodes.gNodeSession = Select("/SortivoResults/session");
        nodes.gNodeFile = Select("//file[@path='/in/sub/scan.b.tif']");
        nodes.gNodeImage = Select("//image[@path='/in/sub/scan.b.tif?image=1']");
        nodes.gNodeBarcode1 = Select("//Barcode[@id='primary']");
        nodes.gNodeBarcode2 = Select("//Barcode[@id='secondary']");
        nodes.gNodeResults = Select("//Results[@type='Document']");
        nodes.gNodeDocument = Select("//document[1]");
        nodes.gNodeDocPage = Select("//document[1]/page[2]");
    }

    // Sets a project setting (a backslash path below the project element), creating it.
    void SetSetting(const std::string& path, const std::string& value) {
        std::string xpath = path;
        for (char& c : xpath) {
            if (c == '\\') c = '/';
        }
        EnsureElementPath(settings.doc->document_element().first_child(), xpath, false).text().set(value.c_str());
    }

    clsXmlSettings settings;
    MacroContext ctx;
    MacroCursor nodes;  // the walk the tests stand in for
    MacroCursorScope walk{ctx, nodes};
    clsMacros table{ctx, settings};
    XmlDoc results;
};

}  // namespace sv::test

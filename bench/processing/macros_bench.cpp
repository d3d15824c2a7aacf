// The cost of the macro expansions the documents phase and the reports make for every page or
// row: a document name template, a report row of field macros, the second expansion of a
// unique-index path, and a binary barcode value in escaped text.
#include "foundation/UtilRadix64.h"
#include "foundation/UtilXmlAPI.h"
#include "foundation/clsXmlSettings.h"
#include "processing/BarcodeValueText.h"
#include "processing/MacroCatalogue.h"
#include "processing/clsMacros.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace sv;

// Everything an expansion needs, held ready for the benchmarks: settings and a results document
// are parsed from literals, the macro table is built over ctx and settings, and the cursor is
// pointed at one session, file, image and barcode. The constructor body runs after all members
// exist, so walk is tied to the cursor while it is still empty and the nodes are filled in
// afterwards.
struct Setup {
    Setup() {
        settings.doc = OpenXml("<Sortivo><Project><Output><Root>/out</Root></Output>"
                               "<Doc><UniqueLength>4</UniqueLength></Doc></Project></Sortivo>");
        results = OpenXml(
            "<SortivoResults><session sessionId='2024-05-01_10-00-00'><folder path='/scans/in'>"
            "<file path='/scans/in/batch_7.tif' images='4'><image path='/scans/in/batch_7.tif?image=3'>"
            "<Results type='Barcode' TimeMS='12.5'><Barcode id='primary' index='1' type='Code128' format='Ascii' "
            "length='12'>INV2024-0815</Barcode></Results></image></file></folder></session></SortivoResults>");
        BuildMacroTable(table);
        nodes.document = results;
        // "session" is looked up as a child of the root, while the "//" paths search the whole
        // document. The first match is the right one because the sample holds one element of each
        // kind.
        nodes.gNodeSession = SelectSingleNode(results->document_element(), "session").node();
        nodes.gNodeFile = SelectSingleNode(results->document_element(), "//file").node();
        nodes.gNodeImage = SelectSingleNode(results->document_element(), "//image").node();
        nodes.gNodeBarcode1 = SelectSingleNode(results->document_element(), "//Barcode").node();
        ctx.gFileIndex = 12;
    }
    clsXmlSettings settings;
    MacroContext ctx;
    MacroCursor nodes;
    // Keep this order: walk is built from ctx and nodes, and table from ctx and settings, so those
    // must be declared first. Destruction runs in reverse, so walk ends before the cursor it
    // refers to.
    MacroCursorScope walk{ctx, nodes};
    clsMacros table{ctx, settings};
    XmlDoc results;
};

void BM_ExpandDocumentName(benchmark::State& state) {
    // Made outside the loop, so parsing and building the table are not timed.
    Setup s;
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.table.ExpandFile("<OutputRoot>Output/<BcValue1>|<InpBaseName>_<InpPage>|<InpExt>"));
    }
}
BENCHMARK(BM_ExpandDocumentName);

void BM_ExpandReportRow(benchmark::State& state) {
    Setup s;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            s.table.Expand("<ses#sesid>,<fil#path>,<inp#page>,<bcp#val>,<bcp#type>,<bcp#len>,<bcp#time>,<fil#bccnt>"));
    }
}
BENCHMARK(BM_ExpandReportRow);

void BM_ExpandUniqueIndex(benchmark::State& state) {
    Setup s;
    // The first expansion happens once, before timing; the loop measures only the second one, on
    // the same path each time.
    const std::string path = "/out/Output/" + s.table.Expand("<BcValue:u>") + ".tif";
    for (auto _ : state) benchmark::DoNotOptimize(s.table.ExpandUniqueIndex(path));
}
BENCHMARK(BM_ExpandUniqueIndex);

void BM_EscapedBinaryValue(benchmark::State& state) {
    std::string bytes;
    // 37 is odd, so the 64 products stay distinct modulo 256: 1 gives 37, 7 gives 259, stored as
    // 3. The first byte is zero, which the node's C string text could not carry, hence the
    // encoding below.
    for (int i = 0; i < 64; ++i) bytes += static_cast<char>(i * 37);
    const XmlDoc doc = NewXmlDocument("r");
    pugi::xml_node barcode = doc->document_element().append_child("Barcode");
    barcode.append_attribute("format") = "Base64";
    barcode.text().set(Radix64Encode(bytes).c_str());
    for (auto _ : state) {
        // Set anew in each iteration, so every call starts from the same format and an empty type,
        // whatever the previous call left there.
        std::int32_t format = kBcFmtReplace;
        std::string dataType;
        benchmark::DoNotOptimize(ConvertBarcodeValue(barcode, format, "?", dataType));
    }
}
BENCHMARK(BM_EscapedBinaryValue);

}  // namespace

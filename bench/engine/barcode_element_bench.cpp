// Writing a `Barcode` element for a barcode read (a text value and a binary one), as the reading
// phase does for every barcode it keeps.
#include "engine/BarcodeElement.h"
#include "foundation/clsXmlSettings.h"
#include "platform/vexilon/barcodes/SymbologyTypes.h"
#include "platform/vexilon/objects/BarcodeResult.h"
#include "sessioncore/ResultsElements.h"
#include "sessioncore/RunState.h"

#include <benchmark/benchmark.h>

namespace {

sv::vx::BarcodeResult BarcodeRead(const std::string& text) {
    sv::vx::BarcodeHit hit;
    hit.type = sv::vx::sym::kCode128;
    hit.text = text;
    hit.data = text;
    hit.rect = {120, 340, 820, 460};
    hit.encoding = sv::vx::enc::kText;
    hit.moduleSize = 3.2;
    return sv::vx::BarcodeResult(hit);
}

void AddBarcodeElements(benchmark::State& state, const std::string& value) {
    sv::clsXmlSettings settings;
    sv::RunState run(settings);
    const sv::vx::BarcodeResult barcode = BarcodeRead(value);
    sv::XmlDoc doc = sv::NewXmlDocument("SortivoResults");
    pugi::xml_node image = doc->document_element().append_child("image");
    int index = 0;
    for (auto _ : state) {
        if (index % 64 == 0) {  // a page's worth, then a fresh page, so the document stays small
            state.PauseTiming();
            doc = sv::NewXmlDocument("SortivoResults");
            image = doc->document_element().append_child("image");
            sv::AddResultsNode(run, image, "Barcode");
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(sv::AddBarcodeNode(run, barcode, ++index));
    }
}

void BM_AddBarcodeNodeText(benchmark::State& state) { AddBarcodeElements(state, "INV-2026-0000123456"); }
BENCHMARK(BM_AddBarcodeNodeText);

void BM_AddBarcodeNodeBinary(benchmark::State& state) {
    AddBarcodeElements(state, std::string("\x01\x02\xC8\xFF binary payload of a 2-D code", 36));
}
BENCHMARK(BM_AddBarcodeNodeBinary);

}  // namespace

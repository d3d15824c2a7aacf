// XPath lookups on a results-like document and whole-file saves and loads of about 1 MB.
#include "foundation/UtilXmlAPI.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using namespace sv;

// SortivoResults/session/folder/file/image/Results/Barcode with files x 4 pages x 2 barcodes.
XmlDoc ResultsDocument(int files) {
    // Each file brings 17 elements: itself, plus four pages of one image, one Results and two
    // Barcodes. With the root, session and folder, 500 files make 8,503 elements and 700 files
    // make 11,903.
    XmlDoc doc = NewXmlDocument("SortivoResults");
    pugi::xml_node session = AddTextElement(doc->document_element(), "session", "X");
    SetAttribute(session, "sessionId", "2024-05-01_10-00-00");
    pugi::xml_node folder = AddTextElement(session, "folder", "X");
    SetAttribute(folder, "path", "/scans/in");
    for (int f = 0; f < files; ++f) {
        const std::string filePath = "/scans/in/batch_" + std::to_string(f) + ".tif";
        pugi::xml_node file = AddTextElement(folder, "file", "X");
        SetAttribute(file, "path", filePath);
        SetAttribute(file, "modif", "2024-05-01  10:00:00.000");
        // Pages count from 1 while files and barcodes count from 0, so 500 files end with the
        // barcode DOC-499-4-1. The XPath strings in the benchmarks below are written for this
        // numbering.
        for (int p = 1; p <= 4; ++p) {
            pugi::xml_node image = AddTextElement(file, "image", "X");
            SetAttribute(image, "path", filePath + "?image=" + std::to_string(p));
            pugi::xml_node results = AddTextElement(image, "Results", "X");
            SetAttribute(results, "TimeMS", "12.5");
            for (int b = 0; b < 2; ++b) {
                pugi::xml_node barcode = AddTextElement(results, "Barcode", "X");
                SetAttribute(barcode, "format", "Ascii");
                SetAttribute(barcode, "type", "Code128");
                barcode.text().set(("DOC-" + std::to_string(f) + "-" + std::to_string(p) + "-" + std::to_string(b)).c_str());
            }
        }
    }
    return doc;
}

void BM_GetXmlValue_ChildPath(benchmark::State& state) {
    const XmlDoc doc = ResultsDocument(500);  // about 9,000 elements
    // The session node is found once, outside the timed loop, so only the attribute lookup is
    // measured. It is a handle into doc, which must outlive it.
    const pugi::xml_node session = doc->document_element().child("session");
    for (auto _ : state) benchmark::DoNotOptimize(GetXmlValue(session, "@sessionId", ""));
}
BENCHMARK(BM_GetXmlValue_ChildPath);

void BM_GetXmlValue_PredicateOnFiles(benchmark::State& state) {
    const XmlDoc doc = ResultsDocument(500);
    const pugi::xml_node session = doc->document_element().child("session");
    for (auto _ : state) {
        // batch_250 is the 251st of 500 files, so a scan in document order finds it about halfway.
        // XPath positions start at 1, so image[3] is the page ending in "?image=3", which holds
        // the barcodes DOC-250-3-0 and DOC-250-3-1. With fewer than 251 files the path would match
        // nothing.
        benchmark::DoNotOptimize(
            GetXmlValue(session, "folder/file[@path='/scans/in/batch_250.tif']/image[3]/Results/Barcode", ""));
    }
}
BENCHMARK(BM_GetXmlValue_PredicateOnFiles);

void BM_GetXmlValue_DescendantSearch(benchmark::State& state) {
    const XmlDoc doc = ResultsDocument(500);
    for (auto _ : state) {
        // The text sought belongs to the very last barcode, so nearly the whole tree lies before
        // it. The two parent steps climb from Barcode through Results to image, whose path is
        // "/scans/in/batch_499.tif?image=4". The value is tied to the 500 files built above, so
        // change both together.
        benchmark::DoNotOptimize(GetXmlValue(*doc, "//Barcode[.='DOC-499-4-1']/../../@path", ""));
    }
}
BENCHMARK(BM_GetXmlValue_DescendantSearch);

// About 1 MB on disk.
constexpr int kFilesPerMegabyte = 700;

void BM_SaveXml_1MB(benchmark::State& state) {
    sv::test::TempDir folder;
    const XmlDoc doc = ResultsDocument(kFilesPerMegabyte);
    const std::string path = folder.path() + "/results.svr.xml";
    for (auto _ : state) benchmark::DoNotOptimize(SaveXml(doc, path));
    // The size is asked for after the loop, once a save has written the file; this form of
    // file_size throws when the file is missing.
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
}
BENCHMARK(BM_SaveXml_1MB)->Unit(benchmark::kMillisecond);

void BM_OpenXml_1MB(benchmark::State& state) {
    sv::test::TempDir folder;
    const std::string path = folder.path() + "/results.svr.xml";
    // Building and saving the document happen before the loop, so only the loads are timed.
    SaveXml(ResultsDocument(kFilesPerMegabyte), path);
    for (auto _ : state) benchmark::DoNotOptimize(OpenXml(path, true));
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
}
BENCHMARK(BM_OpenXml_1MB)->Unit(benchmark::kMillisecond);

}  // namespace

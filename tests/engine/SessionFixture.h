// The fixture of the whole-session tests: a temporary tree (input, output, exceptions and
// processed folders), a project document driven from code with the program's real macro table,
// processing services and reports, input files of barcode pages in TIFF, PDF and JPEG, and checks
// of what a session leaves: output documents page by page, exception documents, the stored
// session, and which inputs post-processing moved.
#pragma once

#include "engine/ReadingPhase.h"
#include "engine/RunContext.h"
#include "engine/clsProcBarcode.h"
#include "engine/clsSession.h"
#include "foundation/UtilXmlAPI.h"
#include "foundation/clsXmlSettings.h"
#include "panels/PanelServices.h"
#include "panels/oucBarcodeRead.h"
#include "platform/vexilon/Raster.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sv::test {

// One page of an input file: "C:VALUE" a Code 128 separator, "Q:VALUE" a QR separator, "" a
// content page without barcode (each content page differs from the others).
using PageSpec = std::string;

// The Imaging Scripts panel as a user set it up: the selected list, from the user's own
// script library (here the test's folder instead of the one beside the program).
class LibraryScripts final : public IScriptsPanel {
public:
    LibraryScripts(std::string list, std::string folder) : list_(std::move(list)), folder_(std::move(folder)) {}
    void Configure(vx::BarcodeReaderObject&) override {}
    void ConfigureProc(clsProcBarcode& oProc, const std::string&) override { oProc.AddScriptsList(list_, folder_); }

private:
    std::string list_, folder_;
};

class SessionTest : public ::testing::Test {
public:
    void SetUp() override;
    void TearDown() override;

    // A project setting by its backslash path.
    void Set(const std::string& path, const std::string& value);
    // Document processing with the profile (100 Rename, 101 Separate, 102 Separate with
    // continuation, 103 Assemble), documents named "<BcValue1>.tif" in the output folder,
    // primary barcode Code 128 (3) or QR (36), no secondary barcode.
    void DocumentProject(int docProfile, int barcodeType);
    // Barcode Reporting of Code 128 and QR with a session report.
    void ReportingProject();
    // The one report of the project, of that type and name, each session appending to it
    // (by default the output pages report out/Reports/DocumentPagesReport.svd.csv).
    void AppendingReport(const std::string& type = "$RDOC", const std::string& name = "Pages");

    // Writes an input file below the input folder; the extension picks TIFF (G4), PDF (G4
    // scanned pages) or JPEG (one 8-bit page). Returns its path.
    std::string MakeInput(const std::string& name, const std::vector<PageSpec>& pages);
    // The page as drawn.
    static vx::Raster DrawPage(const PageSpec& spec, int bitsPerPixel, unsigned seed);

    // Runs a single-pass session; returns the results document.
    XmlDoc RunSession();

    // The written output documents (element `document`) or exception documents (`docExcept`),
    // each as the file name relative to its folder mapped to the input pages it holds, in order,
    // each as "<input file name>#<page>" (a document written in several groups lists them all).
    std::map<std::string, std::vector<std::string>> Documents(const XmlDoc& doc, const char* element = "document") const;
    // Every written page equals its input page, pixel for pixel.
    void ExpectPagesEqualTheirSources(const XmlDoc& doc) const;
    // The exception texts of the session, in document order.
    static std::vector<std::string> ExceptionTexts(const XmlDoc& doc);
    // The file names in a folder, sorted.
    static std::vector<std::string> FilesIn(const std::string& folder);

    // Stop pressed (the main window's Cancel): no run is active any more, the state is terminating.
    void Stop();
    // The pages of every image file below the folder (its path relative to the folder), each as
    // the input page whose drawing it equals pixel for pixel ("<input file name>#<page>", "?" for
    // a page that equals none): what the files hold, whichever session wrote them.
    std::map<std::string, std::vector<std::string>> PagesBelow(const std::string& folder) const;
    // What is wrong with the output pages report (its CSV file; "" when there is none) against
    // the documents below the output folder: a row whose document page does not hold the input
    // page it names, an input page in no row or in two, a document page no row names. Empty when
    // every row names the page that is there and each page once.
    std::vector<std::string> PagesReportFaults(const std::string& report) const;

    clsXmlSettings settings;  // the project the run reads
    std::optional<RunContext> context_;
    RunContext& run = context_.emplace(settings);
    TempDir dir;
    std::string root, in, out, exc, processed;
    PanelServices panelServices;
    std::unique_ptr<oucBarcodeRead> barcodeRead;
};


}  // namespace sv::test

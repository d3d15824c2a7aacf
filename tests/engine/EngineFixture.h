// The fixture of the session-run tests: a fresh run context for every test (and every SetUp)
// with the imaging component's shared objects made and a run active, a project document to put
// settings in, and pages with barcodes written to TIFF files with a results document listing them.
#pragma once

#include "engine/RunContext.h"
#include "engine/clsBarcodeReader.h"
#include "sessioncore/EngineServices.h"
#include "tests/support/PlainProcessing.h"
#include "foundation/UtilXmlAPI.h"
#include "foundation/clsXmlSettings.h"
#include "platform/vexilon/Raster.h"
#include "platform/vexilon/barcodes/BarcodeHit.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sv::test {

// A Code 128 symbol to place on a test page, centred at (x, y) pixels of an A4 300-dpi page.
struct PlacedCode {
    std::string text;
    double x = 1200;
    double y = 800;
    double unit = 3;  // pixels per module
};

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Sets a project setting ("Doc\\FileMode") to the text, and loads the run's typed settings
    // again, as a session start would.
    void SetSetting(const std::string& path, const std::string& value);
    // Sets the goal and document profile of a processing mode: 1 to 4 the document profiles,
    // 5 Barcode Reporting (each test starts in it), 0 neither.
    void SetProcessingMode(int mode);

    // An A4 300-dpi page with the codes, 1-bit unless asked otherwise.
    static vx::Raster Page(const std::vector<PlacedCode>& codes, int bitsPerPixel = 1);
    static vx::Raster BlankPage();
    // Writes the pages into a TIFF file of the temporary folder; returns its path.
    std::string WritePages(const std::string& name, const std::vector<vx::Raster>& pages);

    // A results document of the current pass (1) listing the files, each with `pages` pages
    // (0: a file element without image elements).
    struct ListedFile {
        std::string path;
        int pages = 1;
    };
    static XmlDoc ResultsFor(const std::vector<ListedFile>& files);

    // A reader record of the shared kinds: Code 128 1-D reader, settings root and id.
    static std::shared_ptr<clsBarcodeReader> Code128Reader(const std::string& root = "Barcode",
                                                           const std::string& id = "");

    // Texts of the Barcode elements below the node, in document order.
    static std::vector<std::string> BarcodeTexts(pugi::xml_node node);
    // The image elements of the document in order.
    static std::vector<pugi::xml_node> Images(const XmlDoc& doc);
    // The exception texts below the node.
    static std::vector<std::string> Exceptions(pugi::xml_node node);

    clsXmlSettings settings;  // the project the run reads
    std::optional<RunContext> context_;
    RunContext& run = context_.emplace(settings);
    PlainProcessing processing;
    TempDir temp;
};

}  // namespace sv::test

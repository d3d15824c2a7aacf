// The sample read of the name-template editor: the page processor run over one page of a sample
// image with the project's barcode settings, and the barcode the editor takes from what it found.
// ISampleReader is the reading itself (RunContextSampleReader: the program's page processor);
// the choice of the barcode is a pure function of the results document.
// One thread, the windows'.
#pragma once

#include "foundation/StopHook.h"
#include "foundation/UtilXmlAPI.h"

#include <cstdint>
#include <string>

namespace sv {

class RunContext;

inline constexpr const char* kNoSampleBarcodesMessage =
    "No barcodes found.  Select diffrent image or reconfigure Barcodes panel";

class ISampleReader {
public:
    virtual ~ISampleReader() = default;
    // A run (a session or a sample read) is active: no read starts.
    virtual bool IsProcessing() const = 0;
    // The goal is Barcode Reporting (else a document mode).
    virtual bool IsReportingMode() const = 0;
    // Readers and scripts configured from the project; false when no reader results.
    virtual bool Configure() = 0;
    // The page ("1", "2", ...) of the file read into a new results document, while the run
    // counts as active and raises no status events; the document it made.
    virtual XmlDoc Read(const std::string& file, const std::string& page) = 0;
    // Ends a read under way at its next step (the window's Cancel).
    virtual void Cancel() = 0;
};

// The barcode a read gives the sample box of the index (0 primary, 1 secondary), or the message
// why none: in Barcode Reporting the first barcode (index 0), else the second one or the only
// one; in a document mode the first barcode of the role ("primary", "secondary") on the first
// barcode's page.
struct SampleBarcodeChoice {
    XmlDoc document;  // holds the barcode's document
    pugi::xml_node barcode;
    std::string exception;  // the text of the document's first exception, "" when none
    std::string message;    // why no barcode is taken; "" when one is
};
SampleBarcodeChoice ChooseSampleBarcode(const XmlDoc& doc, std::int32_t index, bool reporting);

// The program's page processor as the sample reader: its readers configured afresh (a project
// without readers changes no run state), the results document with one pass holding the file
// and page, the run's test-read flag and suppressed events set for the read and restored after
// it, and a read that Cancel and the stop hook end.
class RunContextSampleReader final : public ISampleReader {
public:
    explicit RunContextSampleReader(RunContext& run) : run_(run) {}
    bool IsProcessing() const override;
    bool IsReportingMode() const override;
    bool Configure() override;
    XmlDoc Read(const std::string& file, const std::string& page) override;
    void Cancel() override;

private:
    RunContext& run_;
};

}  // namespace sv

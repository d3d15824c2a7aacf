// The barcode-definition interface: the eight questions the session engine asks a Barcodes panel
// about the definition under a settings root ("Barcode", "Barcode1", "Barcode2"), and the reader
// settings their answers make: at most nine readers per definition, in a fixed order. The
// document definition's answers come from its type code alone (DocumentDefinitionAnswers).
// A definition is asked on the thread that owns its panel and settings; the answers change nothing.
#pragma once

#include "foundation/clsXmlSettings.h"
#include "panels/BarcodeTypes.h"
#include "platform/vexilon/barcodes/ReaderSettings.h"
#include "sessioncore/ProjectSettings.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sv {

class IBarcodeDefinition {
public:
    virtual ~IBarcodeDefinition() = default;

    // The symbology mask of one of the four 1-D queries: plain (false, false), basic (true, false),
    // with checksum (false, true), basic with checksum (true, true).
    virtual std::int32_t Get1DType(const std::string& root, bool basic, bool checksum) const = 0;
    // Postnet/Planet and the four-state bit, either, both or 0.
    virtual std::int32_t GetPostalType(const std::string& root) const = 0;
    // The patch-code bit or 0.
    virtual std::int32_t GetPatchType(const std::string& root) const = 0;
    // The Directions value handed to every reader (7, 1, 2, 3; 0 when none is set).
    virtual std::int32_t GetDirections(const std::string& root) const = 0;
    // The 1-D reader also searches the common symbologies by itself.
    virtual bool isAutoDetect(const std::string& root) const = 0;
    virtual bool isPDF417(const std::string& root) const = 0;
    virtual bool isDataMatrix(const std::string& root) const = 0;
    virtual bool isQR(const std::string& root) const = 0;
};

// Which shared readers of the imaging component exist: a query is asked only when its kind does.
struct SharedReaders {
    bool oneD = true;
    bool pdf417 = true;
    bool dataMatrix = true;
    bool qr = true;
};

// The settings of every reader the definition asks for, in this order: plain, basic, checksum,
// basic with checksum, postal, patch (1-D readers), PDF417, DataMatrix, QR. A 1-D reader is made
// for a non-zero answer (the plain one also when auto-detection is on); every reader gets the
// definition's directions.
std::vector<vx::ReaderSettings> DefinitionReaderSettings(const IBarcodeDefinition& definition, const std::string& root,
                                                         const SharedReaders& shared = {});

// The answers of a document definition (Barcode1, Barcode2): each rests on the definition's type
// code alone; the directions are its orientation code unchanged. Auto-detection is never used.
// Type 101 and codes the type table lacks answer 0 or false everywhere. A definition the project
// leaves out has the panel's defaults (type 2, "1-D: Code 39 Full ASCII"; orientation 7, "Any
// Angle"), as the typed settings give them. Built over a session's loaded settings, or over a
// settings reader whose document is read again at each question (a panel being edited).
class DocumentDefinitionAnswers final : public IBarcodeDefinition {
public:
    explicit DocumentDefinitionAnswers(const ReadingSettings& loaded) : loaded_(&loaded) {}
    explicit DocumentDefinitionAnswers(const clsXmlSettings& settings) : settings_(&settings) {}

    std::int32_t Get1DType(const std::string& root, bool basic, bool checksum) const override;
    std::int32_t GetPostalType(const std::string& root) const override;
    std::int32_t GetPatchType(const std::string& root) const override;
    std::int32_t GetDirections(const std::string& root) const override;
    bool isAutoDetect(const std::string& root) const override;
    bool isPDF417(const std::string& root) const override;
    bool isDataMatrix(const std::string& root) const override;
    bool isQR(const std::string& root) const override;

private:
    BarcodeSettings Definition(const std::string& root) const;
    std::int32_t Answer(const std::string& root, BarcodeQuery query) const;

    const ReadingSettings* loaded_ = nullptr;
    const clsXmlSettings* settings_ = nullptr;
};

}  // namespace sv

// The Barcodes panel of Barcode Reporting: the one definition of a reporting project under
// "Barcode": a check box per symbology, auto-detection of the common 1-D symbologies, the
// orientation and the value filter. Its rules keep the Code 39 and the Interleaved 2 of 5 boxes
// exclusive, disable what auto-detection covers, and keep Airline 2/5 and PharmaCode 32 from
// being read beside the symbologies they overlap. It answers the barcode-definition interface
// from the stored symbology boxes, read afresh at each question, whatever the root, and the
// orientation from its combo.
// One thread, like every control model.
#pragma once

#include "panels/BarcodeDefinition.h"
#include "panels/PanelServices.h"
#include "panels/OptionPanel.h"
#include "panels/eucBcValidation.h"
#include "sessioncore/ProjectSettings.h"

namespace sv {

// The answers of the reporting definition from its symbology boxes as loaded (1-D types only
// from boxes that hold exactly 1, the others from any set box); the directions from another
// definition (the panel's orientation combo). The panel builds it afresh at each question.
class ReportingDefinitionAnswers final : public IBarcodeDefinition {
public:
    ReportingDefinitionAnswers(SymbologyBoxes boxes, const IBarcodeDefinition& directions)
        : boxes_(std::move(boxes)), directions_(directions) {}

    std::int32_t Get1DType(const std::string& root, bool basic, bool checksum) const override;
    std::int32_t GetPostalType(const std::string& root) const override;
    std::int32_t GetPatchType(const std::string& root) const override;
    std::int32_t GetDirections(const std::string& root) const override;
    bool isAutoDetect(const std::string& root) const override;
    bool isPDF417(const std::string& root) const override;
    bool isDataMatrix(const std::string& root) const override;
    bool isQR(const std::string& root) const override;

private:
    std::int32_t StoredMask(BarcodeQuery query, bool onlyOne) const;

    SymbologyBoxes boxes_;
    const IBarcodeDefinition& directions_;
};

class oucBarcodeRead : public OptionPanel, public IBarcodeDefinition {
public:
    explicit oucBarcodeRead(PanelServices& services);

    // Runs the auto-detect rule, so the enabled states match the loaded values.
    void AfterLoad() override;

    std::int32_t Get1DType(const std::string& root, bool basic, bool checksum) const override;
    std::int32_t GetPostalType(const std::string& root) const override;
    std::int32_t GetPatchType(const std::string& root) const override;
    std::int32_t GetDirections(const std::string& root) const override;
    bool isAutoDetect(const std::string& root) const override;
    bool isPDF417(const std::string& root) const override;
    bool isDataMatrix(const std::string& root) const override;
    bool isQR(const std::string& root) const override;

    eucBcValidation& ValidationCtrl() const { return *validation_; }

private:
    void GroupClicked(ControlField& box, const std::vector<ControlField*>& group);
    void AutoDetectRule();
    void EnableRule();
    // The answers from the symbology boxes as the project holds them now.
    ReportingDefinitionAnswers Stored() const;

    PanelServices& services_;
    eucBcValidation* validation_;
    std::vector<ControlField*> code39Group_;
    std::vector<ControlField*> i25Group_;
    bool inEnableRule_ = false;
};

}  // namespace sv

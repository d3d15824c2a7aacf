// The Barcodes panel of Document Processing: the primary definition (Barcode1), which identifies
// documents, and the secondary one (Barcode2), whose role the Profile panel's Doc\SecondaryBc
// chooses, each an embedded definition editor; below them a status line with what is wrong with
// the two taken together. Its barcode definitions (Definition) are the answers of the stored type
// codes for either root.
// One thread, like every control model.
#pragma once

#include "panels/BarcodeDefinition.h"
#include "panels/PanelServices.h"
#include "panels/OptionPanel.h"
#include "panels/eucBarcodeValid.h"

#include <string>

namespace sv {

class oucBarcodeDocs : public OptionPanel {
public:
    explicit oucBarcodeDocs(PanelServices& services);

    // Refreshes both editors, shows the secondary frame and field names as Doc\SecondaryBc says,
    // refreshes the status line and reloads the field lists.
    void AfterLoad() override;
    void BeforeSave() override;

    // The barcode definitions of the panel's project (Barcode1, Barcode2).
    const IBarcodeDefinition& Definition() const { return answers_; }

    // The project document rebuilt from the panels, then the status line set from the check of
    // both definitions ("" when they agree). Nothing while a project is being loaded.
    void RefreshStatus();
    const std::string& StatusText() const { return statusText_; }
    bool SecondaryVisible() const { return secondaryVisible_; }

    eucBarcodeValid& Barcode1() const { return *barcode1_; }
    eucBarcodeValid& Barcode2() const { return *barcode2_; }

private:
    PanelServices& services_;
    DocumentDefinitionAnswers answers_;
    eucBarcodeValid* barcode1_;
    eucBarcodeValid* barcode2_;
    std::string statusText_;
    bool secondaryVisible_ = false;
};

}  // namespace sv

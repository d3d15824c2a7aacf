#include "panels/oucBarcodeDocs.h"

#include "processing/TemplateValidation.h"

namespace sv {

oucBarcodeDocs::oucBarcodeDocs(PanelServices& services)
    : OptionPanel("oucBarcodeDocs", "oBarcodeDocs", "Barcodes", 192, 52),
      services_(services),
      answers_(services.Settings()) {
    AddOther("frmPrimary");
    barcode1_ = &AddEditor("Barcode1", "Node[Barcode1]", std::make_unique<eucBarcodeValid>(services));
    AddOther("frmSecondary");
    barcode2_ = &AddEditor("Barcode2", "Node[Barcode2]", std::make_unique<eucBarcodeValid>(services));
    AddOther("lblStatus");
    // Both definitions offer the primary's list: whether a secondary barcode is used at all is
    // Doc\SecondaryBc's choice.
    barcode1_->FillComboType(1);
    barcode2_->FillComboType(1);
    barcode1_->NamesCtrl().nBcIndex = 1;
    barcode2_->NamesCtrl().nBcIndex = 2;
    barcode1_->OnChanged([this] { RefreshStatus(); });
    barcode2_->OnChanged([this] { RefreshStatus(); });
}

void oucBarcodeDocs::AfterLoad() {
    barcode1_->Update();
    barcode2_->Update();
    const SecondaryUse secondary = ProfileSettings::Load(services_.Settings()).secondary;
    secondaryVisible_ = secondary != SecondaryUse::NotUsed;
    FindControl("frmSecondary")->SetVisible(secondaryVisible_);
    barcode2_->NamesCtrl().SetVisible(secondary != SecondaryUse::Alternative);
    RefreshStatus();
    barcode1_->AfterLoad();
    barcode2_->AfterLoad();
}

void oucBarcodeDocs::BeforeSave() {
    barcode1_->BeforeSave();
    barcode2_->BeforeSave();
}

void oucBarcodeDocs::RefreshStatus() {
    // A project being loaded sets the editors one value at a time; a rebuild then would hand the
    // settings reader a half-loaded project. The panel refreshes when it is opened afterwards.
    if (services_.Loading()) return;
    services_.UpdateConfigDoc();
    statusText_ = ValidateBarcodeSettings(services_.Settings());
}

}  // namespace sv

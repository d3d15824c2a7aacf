// The view of the Barcodes panel of Barcode Reporting (oucBarcodeRead): a check box per
// symbology in the 1-D, 2-D and special frames with auto-detection, the orientation and the
// value filter. The exclusive groups and what auto-detection disables are the model's rules; the
// view shows them. The thread of the windows only.
#pragma once

#include "panels/ui/PanelViewServices.h"

#include <QWidget>

namespace sv {

class BarcodeValidationView;
class FieldBinder;
class oucBarcodeRead;

class BarcodeReadPanelView : public QWidget {
public:
    // The model must outlive the view.
    BarcodeReadPanelView(oucBarcodeRead& model, PanelViewServices services, QWidget* parent = nullptr);

    void Refresh();

private:
    oucBarcodeRead& model_;
    FieldBinder* binder_;
    BarcodeValidationView* validation_;
};

}  // namespace sv

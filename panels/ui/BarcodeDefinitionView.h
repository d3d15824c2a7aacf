// The view of one barcode definition of a document project (eucBarcodeValid): its type and
// orientation lists, its value filter and its user-defined fields. The lists, including a kept
// "NONE" type, come from the model. The thread of the windows only.
#pragma once

#include "panels/ui/PanelViewServices.h"

#include <QWidget>

namespace sv {

class BarcodeFieldNamesView;
class BarcodeValidationView;
class FieldBinder;
class eucBarcodeValid;

class BarcodeDefinitionView : public QWidget {
public:
    // The model must outlive the view.
    BarcodeDefinitionView(eucBarcodeValid& model, PanelViewServices services, QWidget* parent = nullptr);

    void Refresh();

private:
    FieldBinder* binder_;
    BarcodeValidationView* validation_;
    BarcodeFieldNamesView* names_;
};

}  // namespace sv

// The view of the Barcodes panel of Document Processing (oucBarcodeDocs): the primary and the
// secondary definition in their frames and the red status line with what is wrong with the two
// taken together. The model decides whether the secondary frame and its fields show (by the
// second barcode's role) and what the status line says. The thread of the windows only.
#pragma once

#include "panels/ChangeListeners.h"
#include "panels/ui/PanelViewServices.h"

#include <QWidget>

class QLabel;

namespace sv {

class BarcodeDefinitionView;
class FieldBinder;
class oucBarcodeDocs;

class BarcodeDocsPanelView : public QWidget {
public:
    // The model must outlive the view.
    BarcodeDocsPanelView(oucBarcodeDocs& model, PanelViewServices services, QWidget* parent = nullptr);

    void Refresh();

private:
    oucBarcodeDocs& model_;
    FieldBinder* binder_;
    BarcodeDefinitionView* definitions_[2] = {};
    QLabel* status_;
    // The status line's listeners on the two definitions, which go with the view.
    ChangeListeners::Subscription statusListeners_[2];
};

}  // namespace sv

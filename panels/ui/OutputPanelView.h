// The view of the Output panel (oucOutput): the output root with its menu, the exceptions folder
// and the document name template with their Edit buttons, the pages documents leave out, and the
// three exception choices with their help buttons. The model decides which frames show (none but
// the folders in Barcode Reporting) and which boxes are enabled. The thread of the windows only.
#pragma once

#include "panels/ui/PanelViewServices.h"

#include <QWidget>

class QLineEdit;

namespace sv {

class FieldBinder;
class oucOutput;

class OutputPanelView : public QWidget {
public:
    // The model must outlive the view.
    OutputPanelView(oucOutput& model, PanelViewServices services, QWidget* parent = nullptr);

    void Refresh();

private:
    void RootMenu();
    void EditExceptionsFolder();
    void EditDocumentName();
    void Help(std::int32_t topic);

    oucOutput& model_;
    PanelViewServices services_;
    FieldBinder* binder_;
    QLineEdit* txtDefaultFolder_;
};

}  // namespace sv

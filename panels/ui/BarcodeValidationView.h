// The view of a barcode definition's value filter (eucBcValidation): the filter list, the length
// boxes, and the pattern and start boxes in a fixed-pitch font with the pattern-symbol menu. Which
// boxes show, and the clamping of the lengths, are the model's. Used inside the reporting panel and
// inside each definition editor of a document project. The thread of the windows only.
#pragma once

#include "panels/ui/PanelViewServices.h"

#include <QWidget>

class QLineEdit;

namespace sv {

class FieldBinder;
class eucBcValidation;

// The pattern-symbol commands of the pattern box's menu, in menu order.
inline constexpr const char* kPatternSymbolMenu = "<$AN><$AA><$ANS><$AAS>";

class BarcodeValidationView : public QWidget {
public:
    // The model must outlive the view.
    BarcodeValidationView(eucBcValidation& model, PanelViewServices services, QWidget* parent = nullptr);

    void Refresh();
    // The pattern button's menu of pattern symbols on the pattern box.
    void PatternMenu();

private:
    eucBcValidation& model_;
    PanelViewServices services_;
    FieldBinder* binder_;
    QLineEdit* pattern_;
};

}  // namespace sv

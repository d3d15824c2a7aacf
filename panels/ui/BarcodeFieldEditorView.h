// The view of a barcode field's extraction rule (eucBcName): the value type and the row of values
// of that type (substring start and length, delimiter and field number, index digits). Which row
// shows and the ranges of the numbers are the model's. The thread of the windows only.
#pragma once

#include <QWidget>

namespace sv {

class FieldBinder;
class eucBcName;

class BarcodeFieldEditorView : public QWidget {
public:
    // The model must outlive the view.
    explicit BarcodeFieldEditorView(eucBcName& model, QWidget* parent = nullptr);

    void Refresh();

private:
    eucBcName& model_;
    FieldBinder* binder_;
};

}  // namespace sv

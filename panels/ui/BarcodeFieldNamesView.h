// The view of a barcode definition's user-defined fields (eucBcNameCombo): the list of field
// names with Add, Rename and Delete, and the extraction rule of the selected field. The prompts,
// questions, the stored document and what is shown or enabled are the model's.
// The thread of the windows only.
#pragma once

#include <QWidget>

namespace sv {

class BarcodeFieldEditorView;
class FieldBinder;
class eucBcNameCombo;

class BarcodeFieldNamesView : public QWidget {
public:
    // The model must outlive the view.
    explicit BarcodeFieldNamesView(eucBcNameCombo& model, QWidget* parent = nullptr);

    // Shows the model: the list, the buttons, the field editor, and whether the editor is shown.
    void Refresh();

private:
    eucBcNameCombo& model_;
    FieldBinder* binder_;
    BarcodeFieldEditorView* fieldEditor_;
};

}  // namespace sv

// The view of the Input panel (oucInput): the source list with its title and source menu, the
// file types, masks, sub-folders and sort order, the input exception choice, and the
// after-processing action with the processed folder and its Edit button. The model decides the
// title and which boxes are enabled. The thread of the windows only.
#pragma once

#include "panels/ui/PanelViewServices.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;

namespace sv {

class FieldBinder;
class oucInput;

class InputPanelView : public QWidget {
public:
    // The model must outlive the view.
    InputPanelView(oucInput& model, PanelViewServices services, QWidget* parent = nullptr);

    void Refresh();

private:
    void SourceMenu();
    void EditProcessedFolder();

    oucInput& model_;
    PanelViewServices services_;
    FieldBinder* binder_;
    QLabel* lblInputSrc_;
    QLineEdit* txtSource_;
};

}  // namespace sv

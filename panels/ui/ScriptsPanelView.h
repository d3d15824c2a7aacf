// The view of the Imaging Scripts panel (oucScripts): the available and selected reading scripts
// with add, remove, up, down and clear, and the Script Wizard, which asks, runs the script test
// run and takes its proposal. The lists, their order and the enabled buttons are the model's; a
// refused name shows marked in red until the user removes it. The thread of the windows only.
#pragma once

#include "panels/ui/PanelViewServices.h"

#include <QWidget>

class QListWidget;

namespace sv {

class FieldBinder;
class oucScripts;

class ScriptsPanelView : public QWidget {
public:
    // The model must outlive the view.
    ScriptsPanelView(oucScripts& model, PanelViewServices services, QWidget* parent = nullptr);

    // Shows the model's lists, their marks and the buttons' states.
    void Refresh();
    // The Script Wizard button's work.
    void RunScriptWizard();

private:
    void ShowList(QListWidget& list, int index, bool selected);
    void TakeMarks();

    oucScripts& model_;
    PanelViewServices services_;
    FieldBinder* binder_;
    QListWidget* lists_[2][2] = {};  // [reading, blank page][available, selected]
    bool showing_ = false;
};

}  // namespace sv

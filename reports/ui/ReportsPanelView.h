// The view of the Reports panel: the checked list of report definitions (the check marks choose
// the reports a session writes), Add with its menu of report types, Remove, Rename, Duplicate,
// and the frame showing the editor view of the current definition with its help button. A
// definitions text that cannot be read is shown as an error line with the choice to start an
// empty list. The rules are the panel model's. The thread of the windows only.
#pragma once

#include "reports/ui/ReportEditorView.h"

#include <QWidget>

#include <cstdint>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QToolButton;

namespace sv {

class FittedTitleFrame;
class ReportsSettingsPanel;
class frmFieldsSelector;

class ReportsPanelView : public QWidget {
public:
    // The panel must outlive the view.
    ReportsPanelView(ReportsSettingsPanel& panel, PanelViewServices services, QWidget* parent = nullptr);
    ~ReportsPanelView() override;

    // Shows the model again: the list, the buttons, the frame and its editor.
    void Rebuild();

    // The services the editors use; tests replace the menu and the modal runner.
    ReportEditorServices& EditorServices() { return services_; }

    QListWidget& lstA() const { return *lstA_; }
    QPushButton& cmdNew() const { return *cmdNew_; }
    QPushButton& cmdDeleteReport() const { return *cmdDelete_; }
    QPushButton& cmdRename(int index) const { return index == 0 ? *cmdRename_ : *cmdDuplicate_; }
    QPushButton& cmdStartEmpty() const { return *cmdStartEmpty_; }
    FittedTitleFrame& frmRUC() const { return *frmRUC_; }
    QToolButton& cmdRucHelp() const { return *cmdRucHelp_; }
    QLabel& lblError() const { return *lblError_; }
    // The editor of the definition shown; null when none is.
    ReportEditorView* Editor() const { return editor_; }
    frmFieldsSelector& FieldsSelector() const { return *selector_; }

private:
    void Add();
    void Rename(int index);
    void Remove();
    void StartEmpty();
    void CurrentChanged();
    void ItemChanged(QListWidgetItem* item);
    std::string CurrentName() const;
    // The model's texts into the panel's boxes, then the view again.
    void Changed();
    void ShowEditor();

    ReportsSettingsPanel& panel_;
    ReportEditorServices services_;
    QLabel* lblError_;
    QPushButton* cmdStartEmpty_;
    QListWidget* lstA_;
    QPushButton* cmdNew_;
    QPushButton* cmdDelete_;
    QPushButton* cmdRename_;
    QPushButton* cmdDuplicate_;
    FittedTitleFrame* frmRUC_;  // titled by the report's name, of any length
    QToolButton* cmdRucHelp_;
    ReportEditorView* editor_ = nullptr;
    std::uint64_t editorSerial_ = ~std::uint64_t{0};  // the model's shown runner the editor shows
    frmFieldsSelector* selector_;
    bool rebuilding_ = false;
};

}  // namespace sv

// The editor views of the report types: each shows the settings of one runner (the runner stays
// the model, so a run without a window keeps working) and sets them for the user; the states
// that depend on other settings come from the runner's Update. Edit opens the name-template
// editor on a report file or folder template, Select the field selector, Preset a menu of the
// runner's presets. MakeReportEditor picks the view of a runner's type code.
// The thread of the windows only.
#pragma once

#include "panels/ui/PanelViewServices.h"
#include "reports/FieldList.h"
#include "reports/ReportRunner.h"

#include <QWidget>

#include <functional>
#include <string>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QDialog;
class QLineEdit;

namespace sv {

class clsMacros;
class clsXmlSettings;
class frmFieldsSelector;

// A pop-up menu item: its caption and its command ("<$RLOG>", "PSTD").
using MenuChoice = std::pair<std::string, std::string>;

struct ReportEditorServices {
    PanelViewServices panel;          // the name-template editor, help, saving the working configuration
    const clsMacros* macros = nullptr;  // the field groups and the types' default names
    const clsXmlSettings* settings = nullptr;  // the project's input sources (the editor's macro lists)
    // The command of the item chosen in a pop-up menu at the widget, "" when it closed without a
    // choice; empty: a menu shown at the widget.
    std::function<std::string(QWidget& anchor, const std::vector<MenuChoice>& items)> chooseFromMenu;
    // Shows a modal dialog (the field selector); empty: exec().
    std::function<int(QDialog&)> runModal;
    frmFieldsSelector* fieldsSelector = nullptr;  // the one field selector; none: Select does nothing
    // The name of the report being edited (the value of <ReportName> in the name-template editor).
    std::function<std::string()> reportName;
};

// The chosen command through the services' menu (a real menu when none is given).
std::string ChooseFromMenu(const ReportEditorServices& services, QWidget& anchor, const std::vector<MenuChoice>& items);

class ReportEditorView : public QWidget {
public:
    ReportEditorView(ReportRunner& runner, ReportEditorServices services, QWidget* parent);

    ReportRunner& Runner() const { return runner_; }
    // Runs the runner's Update, then shows every setting and state again.
    void Refresh();

protected:
    // Widgets bound to a runner setting; each change sets it and refreshes the view.
    QComboBox* Combo(const char* name, std::int32_t& code, const std::vector<ReportComboItem>& items);
    QCheckBox* Check(const char* name, const QString& caption, bool& value);
    QLineEdit* Text(const char* name, std::string& text, bool readOnly);
    // A widget whose enabled state follows a runner state.
    void EnableWith(QWidget* widget, const bool& state);
    // A read-only list of the chosen fields as the field selector shows them.
    QComboBox* FieldsCombo(const std::string& fields, std::initializer_list<const char*> groups);

    // The name-template editor on a template setting (file mode 0); OK writes it back.
    void EditTemplate(std::string& value, const TemplateEditRequest& lists);
    // The field selector over the groups; OK writes the field list back.
    void SelectFields(std::string& fields, std::initializer_list<const char*> groups);
    // A menu of the presets; the chosen one is applied, then the working configuration saved.
    void PresetMenu(QWidget& anchor, const std::vector<MenuChoice>& presets);

    MacroList Groups(std::initializer_list<const char*> names) const;

    ReportEditorServices services_;

private:
    ReportRunner& runner_;
    std::vector<std::function<void()>> shows_;
    bool showing_ = false;
};

// The editor view of the runner's type; nullptr for a type without one.
ReportEditorView* MakeReportEditor(ReportRunner& runner, const ReportEditorServices& services, QWidget* parent);

}  // namespace sv

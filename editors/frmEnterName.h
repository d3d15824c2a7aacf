// The name prompt: a small dialog that asks for the name of a new or renamed thing ("Enter Report
// Name", "Enter Field Name") with the proposed text in its box. The caller sets sNameType and
// the text before every showing and reads bOk afterwards; OK is the only way to answer yes.
// The thread of the windows only.
#pragma once

#include "panels/PanelServices.h"

#include <QDialog>

#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace sv {

class frmEnterName : public QDialog {
public:
    explicit frmEnterName(QWidget* parent = nullptr);

    std::string sNameType = "Report";  // the kind of name asked for
    bool bOk = false;                  // closed with OK (cleared at every showing)

    QLineEdit& txtName() const { return *txtName_; }
    QLabel& Label1() const { return *label1_; }
    QPushButton& OKButton() const { return *okButton_; }
    QPushButton& CancelButton() const { return *cancelButton_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* txtName_;
    QLabel* label1_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
};

// The name prompt of the panels over one frmEnterName: the typed text, or nothing when the prompt
// was cancelled or closed. runModal shows the dialog modally (empty: exec()); the dialog must
// outlive the prompt.
NamePrompt EnterNamePrompt(frmEnterName& dialog, std::function<int(QDialog&)> runModal = {});

}  // namespace sv

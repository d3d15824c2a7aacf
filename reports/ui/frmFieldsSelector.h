// The field selector: the modal window in which a table report's columns are chosen and ordered
// from the fields of its groups (group list, Available and Selected lists, Add, Delete, Up, Down,
// OK, Cancel, Help). The rules are FieldSelector's; the window shows them and hands clicks on.
// bOk says whether the last showing was closed with OK. The thread of the windows only.
#pragma once

#include "reports/FieldSelector.h"

#include <QDialog>

#include <cstdint>
#include <functional>
#include <string>

class QComboBox;
class QListWidget;
class QPushButton;
class QToolButton;

namespace sv {

class frmFieldsSelector : public QDialog {
public:
    explicit frmFieldsSelector(QWidget* parent = nullptr);

    // The groups offered and the field list to edit (strOut in, and out after OK).
    void Init(MacroList groups, const std::string& fieldList);
    std::string strOut;
    bool bOk = false;  // cleared at every showing
    std::int32_t helpContextNmb = 62;
    std::function<void(std::int32_t topic)> showHelp;

    FieldSelector& Model() { return model_; }
    QComboBox& cmbGroup() const { return *cmbGroup_; }
    QListWidget& lstA() const { return *lstA_; }
    QListWidget& lstS() const { return *lstS_; }
    QToolButton& cmdAdd() const { return *cmdAdd_; }
    QToolButton& cmdDelete() const { return *cmdDelete_; }
    QToolButton& cmdUp() const { return *cmdUp_; }
    QToolButton& cmdDown() const { return *cmdDown_; }
    QPushButton& OKButton() const { return *okButton_; }
    QPushButton& CancelButton() const { return *cancelButton_; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Fill(const std::vector<int>& selectedRows);
    void UpdateButtons();
    void Add();
    void Delete();
    void Move(bool down);
    void Help();

    FieldSelector model_;
    QComboBox* cmbGroup_;
    QListWidget* lstA_;
    QListWidget* lstS_;
    QToolButton* cmdAdd_;
    QToolButton* cmdDelete_;
    QToolButton* cmdUp_;
    QToolButton* cmdDown_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
    bool filling_ = false;
};

}  // namespace sv

// The macro sample grid "Macros with Sample Data": every macro of the template being edited with
// its description and its value on the sample data, in a three-column table refilled each time
// the window is shown. "Done" closes it.
// The thread of the windows only.
#pragma once

#include "editors/MacroSampleList.h"

#include <QDialog>

class QPushButton;
class QTableWidget;

namespace sv {

class clsMacros;

class frmShowMacros : public QDialog {
public:
    // The table gives descriptions and values; it must outlive the window.
    explicit frmShowMacros(clsMacros& macros, QWidget* parent = nullptr);

    // The macros to list (the editor sets them before showing the window).
    MacroSampleList cItems;

    // Fills the grid from cItems on the current sample data.
    void FillGrid();

    QTableWidget& grd() const { return *grd_; }
    QPushButton& cmdDone() const { return *cmdDone_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    clsMacros& macros_;
    QTableWidget* grd_;
    QPushButton* cmdDone_;
};

}  // namespace sv

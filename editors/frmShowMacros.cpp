/*
 * Lists macros in a read-only table of name, description and sample value. The rows come from
 * cItems, evaluated against the macro table held by reference, so cItems has to be filled before
 * the window is shown. Each showing rebuilds the grid, which keeps the values in step with the
 * current sample data.
 */
#include "editors/frmShowMacros.h"

#include "foundation/ui/InterfaceHelpers.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace sv {

frmShowMacros::frmShowMacros(clsMacros& macros, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      macros_(macros),
      grd_(new QTableWidget(this)),
      cmdDone_(new QPushButton(QStringLiteral("Done"), this)) {
    setObjectName(QStringLiteral("frmShowMacros"));
    setWindowTitle(QStringLiteral("Macros with Sample Data"));
    setModal(true);
    grd_->setObjectName(QStringLiteral("grd"));
    grd_->setColumnCount(3);
    grd_->setHorizontalHeaderLabels({QStringLiteral("Macro"), QStringLiteral("Description"), QStringLiteral("Value")});
    QFont bold = grd_->horizontalHeader()->font();
    bold.setBold(true);
    grd_->horizontalHeader()->setFont(bold);
    grd_->horizontalHeader()->setStretchLastSection(true);
    grd_->verticalHeader()->hide();
    grd_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grd_->setSelectionMode(QAbstractItemView::SingleSelection);
    cmdDone_->setObjectName(QStringLiteral("cmdDone"));
    cmdDone_->setDefault(true);
    connect(cmdDone_, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grd_, 1);
    layout->addWidget(cmdDone_, 0, Qt::AlignRight);
    resize(820, 420);
}

void frmShowMacros::FillGrid() {
    const std::vector<MacroSampleRow> rows = cItems.Rows(macros_);
    // Deletes the old cells but keeps the headers. The table owns the new items passed to
    // setItem().
    grd_->clearContents();
    grd_->setRowCount(static_cast<int>(rows.size()));
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const MacroSampleRow& row = rows[static_cast<std::size_t>(i)];
        grd_->setItem(i, 0, new QTableWidgetItem(QString::fromStdString(row.macro)));
        grd_->setItem(i, 1, new QTableWidgetItem(QString::fromStdString(row.description)));
        grd_->setItem(i, 2, new QTableWidgetItem(QString::fromStdString(row.value)));
    }
    // Falls back to the window's width while the viewport has none, so the shares below are not
    // computed from 0.
    const int gridWidth = grd_->viewport()->width() > 0 ? grd_->viewport()->width() : width();
    // The macro and description columns take 14 and 18 hundredths of the grid, or their texts'
    // widths when those are wider; the value column the rest.
    const int shares[] = {14, 18};
    // Each column is first fitted to its texts, then widened to its share if that is larger. With
    // a grid of 800 pixels the shares are 112 and 144: a macro column needing 90 becomes 112, a
    // description column needing 300 stays 300. The last column stretches by itself.
    for (int column = 0; column < 2; ++column) {
        grd_->resizeColumnToContents(column);
        grd_->setColumnWidth(column, std::max(gridWidth * shares[column] / 100, grd_->columnWidth(column)));
    }
}

void frmShowMacros::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CenterForm(this);
    // Filled here and not in the constructor, because cItems is set after construction.
    FillGrid();
}

}  // namespace sv

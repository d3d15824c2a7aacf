/*
 * Builds the panel's symbology check boxes from the table kReportingSymbologies: PlaceOf picks the
 * frame of an entry, and the binder ties the box to the model field the entry names. The
 * orientation list hangs on the same binder. The value filter below is a view with its own model
 * and binder, so Refresh has to reach both.
 */
#include "panels/ui/BarcodeReadPanelView.h"

#include "panels/BarcodeTypes.h"
#include "panels/oucBarcodeRead.h"
#include "panels/ui/BarcodeValidationView.h"
#include "panels/ui/FieldBinder.h"
#include "panels/ui/PanelViewParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <string_view>

namespace sv {

namespace {

constexpr const char* kBlue = "#0000C0";

// The frames the symbology boxes sit in, by control name.
enum class Place { AutoDetected, OneD, TwoD, Special };

// autoDetected is tested first and wins over the query: an auto-detected symbology with the query
// Basic goes to the auto-detected frame, not straight into the 1-D one. A query without a case
// here falls to the special frame, and so would a newly added one.
Place PlaceOf(const ReportingSymbology& box) {
    if (box.autoDetected) return Place::AutoDetected;
    switch (box.query) {
        case BarcodeQuery::Basic:
        case BarcodeQuery::Checksum:
        case BarcodeQuery::BasicChecksum: return Place::OneD;
        case BarcodeQuery::Pdf417:
        case BarcodeQuery::DataMatrix:
        case BarcodeQuery::Qr: return Place::TwoD;
        default: return Place::Special;
    }
}

}  // namespace

BarcodeReadPanelView::BarcodeReadPanelView(oucBarcodeRead& model, PanelViewServices services, QWidget* parent)
    : QWidget(parent), model_(model), binder_(new FieldBinder(model, this)) {
    setObjectName(QStringLiteral("oucBarcodeReadView"));
    auto* layout = new QVBoxLayout(this);

    QGroupBox* oneD = PanelFrame("frm1D", "1-D Barcodes", this);
    auto* oneDLayout = new QHBoxLayout(oneD);
    auto* autoFrame = new QGroupBox(QStringLiteral("Auto-detected"), oneD);
    autoFrame->setObjectName(QStringLiteral("frmAutoDetected"));
    // The selector carries the object name, so the color stays with this frame's title and does
    // not reach other group boxes.
    autoFrame->setStyleSheet(QStringLiteral("QGroupBox#frmAutoDetected::title { color: %1; }").arg(QString::fromUtf8(kBlue)));
    auto* autoGrid = new QGridLayout(autoFrame);
    QCheckBox* autoDetect = binder_->Check("AutoDetect", "Enable autodetect", autoFrame);
    autoDetect->setToolTip(QStringLiteral("Enable search for the most popular barcode types"));
    autoGrid->addWidget(autoDetect, 0, 0, 1, 2);
    // Filled in the loop but added to the 1-D frame's layout only after it, so that it stands to
    // the right of the auto-detected frame. Until then its boxes have their parent from
    // parentFrame.
    auto* variants = new QVBoxLayout;
    QGroupBox* twoD = PanelFrame("frm2D", "2-D Barcodes", this);
    auto* twoDLayout = new QVBoxLayout(twoD);
    QGroupBox* special = PanelFrame("frmSpecial", "Special Barcodes", this);
    auto* specialLayout = new QVBoxLayout(special);

    int autoCount = 0;
    for (const ReportingSymbology& symbology : kReportingSymbologies) {
        // Check takes a null-terminated name, hence the copy into a string.
        const std::string control(symbology.control);
        const QString caption = QString::fromUtf8(symbology.caption.data(), static_cast<int>(symbology.caption.size()));
        const Place place = PlaceOf(symbology);
        QWidget* parentFrame = place == Place::AutoDetected ? static_cast<QWidget*>(autoFrame)
                               : place == Place::OneD       ? static_cast<QWidget*>(oneD)
                               : place == Place::TwoD       ? static_cast<QWidget*>(twoD)
                                                            : static_cast<QWidget*>(special);
        QCheckBox* box = binder_->Check(control.c_str(), caption, parentFrame);
        if (!symbology.tooltip.empty()) {
            box->setToolTip(QString::fromUtf8(symbology.tooltip.data(), static_cast<int>(symbology.tooltip.size())));
        }
        switch (place) {
            case Place::AutoDetected:
                // Row 0 holds the autodetect switch across both columns, so the boxes start in row
                // 1, two to a row. With autoCount 0 a box goes to row 1, column 0; with 1 to row
                // 1, column 1; with 2 to row 2, column 0.
                autoGrid->addWidget(box, 1 + autoCount / 2, autoCount % 2);
                ++autoCount;
                break;
            case Place::OneD: variants->addWidget(box); break;
            case Place::TwoD: twoDLayout->addWidget(box); break;
            case Place::Special: specialLayout->addWidget(box); break;
        }
    }
    oneDLayout->addWidget(autoFrame, 1);
    variants->addStretch(1);
    oneDLayout->addLayout(variants);
    twoDLayout->addStretch(1);

    auto* frames = new QGridLayout;
    frames->addWidget(oneD, 0, 0, 2, 1);
    frames->addWidget(twoD, 0, 1);
    frames->addWidget(special, 1, 1);
    frames->setColumnStretch(0, 3);
    frames->setColumnStretch(1, 2);
    layout->addLayout(frames);

    auto* orientation = new QHBoxLayout;
    // Made before its caption, which takes the box as an argument, although the caption comes
    // first in the row.
    QComboBox* orientationBox = binder_->Combo("cmbOrientation", this);
    orientation->addWidget(binder_->Follow("lblOrientation", Caption("Orientation:", this, orientationBox)));
    orientation->addWidget(orientationBox);
    orientation->addStretch(1);
    layout->addLayout(orientation);

    // This view makes no use of the services itself, so it moves them on instead of keeping a
    // copy.
    validation_ = new BarcodeValidationView(model_.ValidationCtrl(), std::move(services), this);
    layout->addWidget(validation_);
    layout->addStretch(1);
    binder_->Refresh();
}

void BarcodeReadPanelView::Refresh() {
    binder_->Refresh();
    validation_->Refresh();
}

}  // namespace sv

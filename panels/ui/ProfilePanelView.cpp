/*
 * Lays out the profile's option buttons in three frames, bound to the model by name, and runs the
 * picture window that illustrates the chosen profile. The window is made at the first "Show" and
 * kept for later ones. While it is visible each binder refresh passes it the key of the current
 * profile; while it is hidden it is left alone and brought up to date at the next "Show".
 */
#include "panels/ui/ProfilePanelView.h"

#include "panels/ProfileShow.h"
#include "panels/oucProfile.h"
#include "panels/ui/FieldBinder.h"
#include "panels/ui/PanelViewParts.h"
#include "panels/ui/ProfileShowWindow.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace sv {

namespace {

// Used twice: as the space before the check box and as the empty first column of the second
// barcode's options.
constexpr int kIndent = 24;

}  // namespace

ProfilePanelView::ProfilePanelView(oucProfile& model, QWidget* parent)
    : QWidget(parent), model_(model), binder_(new FieldBinder(model, this)) {
    setObjectName(QStringLiteral("oucProfileView"));
    auto* layout = new QVBoxLayout(this);

    QGroupBox* use = binder_->Follow("frmUse", PanelFrame("frmUse", "Document creation rules", this));
    auto* useLayout = new QGridLayout(use);
    // The number is the choice's place within the group "optProfile"; the check box for the
    // input's first page stands between choices 1 and 2 without taking a number.
    useLayout->addWidget(binder_->Option("optProfile", 0,
                                         "Rename:  Use the barcode(s) on the first page to name the output document", use),
                         0, 0);
    useLayout->addWidget(
        binder_->Option("optProfile", 1,
                        "Separate: Use barcodes found anywhere in the input to create new output documents", use),
        1, 0);
    auto* indented = new QHBoxLayout;
    indented->addSpacing(kIndent);
    indented->addWidget(binder_->Check("chkSeparate", "Input file always begins with a barcode page", use));
    useLayout->addLayout(indented, 2, 0);
    // The longest caption on two lines: on one it made the panel wider than a 1024-pixel screen.
    useLayout->addWidget(binder_->Option("optProfile", 2,
                                         "Sort:  A barcode on every page of the input file.\nSort pages into "
                                         "individual output documents by  barcode value.",
                                         use),
                         3, 0);
    QPushButton* show = binder_->Follow("cmdIllustrate", TextButton("cmdIllustrate", "Show", use));
    useLayout->addWidget(show, 0, 1, Qt::AlignRight | Qt::AlignTop);
    // Column 0 takes the spare width, which keeps "Show" at the right edge.
    useLayout->setColumnStretch(0, 1);
    layout->addWidget(use);

    QGroupBox* folder = binder_->Follow("frmFolderBc", PanelFrame("frmFolderBc", "Use barcode(s) value to create:", this));
    auto* folderLayout = new QVBoxLayout(folder);
    folderLayout->addWidget(binder_->Option("optFolderBc", 0, "Only file name", folder));
    folderLayout->addWidget(binder_->Option("optFolderBc", 1, "Both file and folder names", folder));
    layout->addWidget(folder);

    QGroupBox* barcodes = binder_->Follow("frmBarcode", PanelFrame("frmBarcode", "Barcodes  use", this));
    auto* barcodeLayout = new QVBoxLayout(barcodes);
    barcodeLayout->addWidget(binder_->Option("optBarcodes", 0, "One Barcode", barcodes));
    barcodeLayout->addWidget(binder_->Option("optBarcodes", 1, "Two (2) barcodes", barcodes));
    auto* secondUse = new QGridLayout;
    secondUse->setColumnMinimumWidth(0, kIndent);
    secondUse->addWidget(Caption("Second barcode use:", barcodes), 0, 1);
    // optSecond shares its frame with optBarcodes. The name passed to Option tells the two groups
    // apart.
    secondUse->addWidget(binder_->Option("optSecond", 0, "on primary barcode page as additional data", barcodes), 1, 1);
    secondUse->addWidget(binder_->Option("optSecond", 1, "on primary barcode page as alternative type", barcodes), 2, 1);
    secondUse->addWidget(binder_->Option("optSecond", 2, "on another page as output Folder ID", barcodes), 3, 1);
    barcodeLayout->addLayout(secondUse);
    layout->addWidget(barcodes);
    layout->addStretch(1);

    connect(show, &QPushButton::clicked, this, [this] { ShowPicture(); });
    // Set before the first Refresh below, when picture_ is still null, hence the null test. A
    // hidden picture may fall behind the profile, which does no harm because ShowPicture updates
    // it before showing it.
    binder_->onRefresh = [this] {
        if (picture_ != nullptr && picture_->isVisible()) picture_->Update(ProfilePictureKey(model_));
    };
    binder_->Refresh();
}

// The picture is a child of the top-level window, not of this view, so it would outlive the view.
// If the window has destroyed it first, the QPointer is null and the delete does nothing.
ProfilePanelView::~ProfilePanelView() { delete picture_.data(); }

void ProfilePanelView::Refresh() { binder_->Refresh(); }

void ProfilePanelView::ShowPicture() {
    // Also true again if the window that owned the picture has destroyed it; a new one is then
    // made under the present window.
    if (picture_ == nullptr) {
        // A tool window of the view's window; closing it only hides it.
        picture_ = new ProfileShowWindow(window());
    }
    // The content and place are set before show(), so the window does not appear with an old
    // picture. raise() matters when it is already open behind another window.
    picture_->Update(ProfilePictureKey(model_));
    picture_->PositionUL();
    picture_->show();
    picture_->raise();
}

void ProfilePanelView::hideEvent(QHideEvent* event) {
    // Coming back to the panel does not reopen the picture; the user has to click "Show" again.
    if (picture_ != nullptr) picture_->hide();
    QWidget::hideEvent(event);
}

}  // namespace sv

/*
 * Stacks two definition views in frames above a status line whose text is read from the model. The
 * text is fetched again when either definition reports a change and when the binder's refresh hook
 * runs. That hook also refreshes both nested views, so the panel's own Refresh only has to call
 * the binder.
 */
#include "panels/ui/BarcodeDocsPanelView.h"

#include "panels/oucBarcodeDocs.h"
#include "panels/ui/BarcodeDefinitionView.h"
#include "panels/ui/FieldBinder.h"
#include "panels/ui/PanelViewParts.h"

#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace sv {

BarcodeDocsPanelView::BarcodeDocsPanelView(oucBarcodeDocs& model, PanelViewServices services, QWidget* parent)
    : QWidget(parent), model_(model), binder_(new FieldBinder(model, this)) {
    setObjectName(QStringLiteral("oucBarcodeDocsView"));
    auto* layout = new QVBoxLayout(this);
    const struct {
        const char* frame;
        const char* title;
        eucBarcodeValid& definition;
    } frames[] = {{"frmPrimary", "Primary Barcode", model_.Barcode1()},
                  {"frmSecondary", "Secondary Barcode", model_.Barcode2()}};
    for (int index = 0; index < 2; ++index) {
        const auto& f = frames[index];
        QGroupBox* frame = binder_->Follow(f.frame, PanelFrame(f.frame, f.title, this));
        auto* frameLayout = new QVBoxLayout(frame);
        // The services are passed as a copy, not moved, because the second round of the loop needs
        // them too.
        definitions_[index] = new BarcodeDefinitionView(f.definition, services, frame);
        frameLayout->addWidget(definitions_[index]);
        layout->addWidget(frame);
    }
    status_ = binder_->Follow("lblStatus", new QLabel(this));
    status_->setStyleSheet(QStringLiteral("font-weight: bold; color: red;"));
    status_->setWordWrap(true);
    layout->addWidget(status_);
    layout->addStretch(1);

    // The model checks the definitions on every change of either; the line shows its verdict.
    eucBarcodeValid* definitions[] = {&model_.Barcode1(), &model_.Barcode2()};
    for (int index = 0; index < 2; ++index) {
        // The verdict covers both definitions together, so a change in either one reads the same
        // text again. The returned subscriptions are stored because the callbacks capture this
        // view.
        statusListeners_[index] = definitions[index]->SubscribeChanged(
            [this] { status_->setText(QString::fromStdString(model_.StatusText())); });
    }
    // Assigned before the first Refresh below, so that the hook is already in place for the
    // initial fill.
    binder_->onRefresh = [this] {
        status_->setText(QString::fromStdString(model_.StatusText()));
        for (BarcodeDefinitionView* definition : definitions_) definition->Refresh();
    };
    binder_->Refresh();
}

void BarcodeDocsPanelView::Refresh() { binder_->Refresh(); }

}  // namespace sv

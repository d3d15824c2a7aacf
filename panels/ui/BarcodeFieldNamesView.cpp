/*
 * Lays out the field names and their three buttons in one row, with the rule editor below. A click
 * runs the matching model method and then shows the model again, whether the method returned or
 * threw. The binder drives the list and the buttons; its onRefresh hook decides whether the editor
 * and the view itself are shown. The editor works on a model of its own, so a full refresh has two
 * steps.
 */
#include "panels/ui/BarcodeFieldNamesView.h"

#include "foundation/MessageBox.h"
#include "panels/eucBcNameCombo.h"
#include "panels/ui/BarcodeFieldEditorView.h"
#include "panels/ui/FieldBinder.h"
#include "panels/ui/PanelViewParts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include <exception>
#include <functional>

namespace sv {

namespace {

QPushButton* BoldButton(QPushButton* button) {
    QFont font = button->font();
    font.setBold(true);
    button->setFont(font);
    return button;
}

}  // namespace

BarcodeFieldNamesView::BarcodeFieldNamesView(eucBcNameCombo& model, QWidget* parent)
    : QWidget(parent), model_(model), binder_(new FieldBinder(model, this)) {
    setObjectName(QStringLiteral("eucBcNameComboView"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    QLabel* title = binder_->Follow("Label1", Caption("User defined Fields:", this));
    title->setStyleSheet(QStringLiteral("font-weight: bold;"));
    grid->addWidget(title, 0, 0);
    QComboBox* names = binder_->Combo("cmbName", this);
    names->setMinimumWidth(160);
    // The names are the user's own: a long one never widens the box, and so the window.
    names->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The buttons keep their place while there is no field to list.
    QSizePolicy keepPlace = names->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    names->setSizePolicy(keepPlace);
    grid->addWidget(names, 0, 1);
    title->setBuddy(names);
    const struct {
        const char* control;
        const char* text;
        std::function<void()> action;
    } buttons[] = {{"cmdNew", "Add", [this] { model_.Add(); }},
                   {"cmdRename", "Rename", [this] { model_.Rename(); }},
                   {"cmdDeleteReport", "Delete", [this] { model_.Delete(); }}};
    int column = 2;
    for (const auto& b : buttons) {
        QPushButton* button = binder_->Follow(b.control, BoldButton(TextButton(b.control, b.text, this)));
        grid->addWidget(button, 0, column++);
        // The action is copied into the lambda because the buttons array is gone once the
        // constructor returns. The error ends here in a message, as an exception must not pass
        // through Qt's event loop.
        connect(button, &QPushButton::clicked, this, [this, action = b.action] {
            try {
                action();
            } catch (const std::exception& error) {
                ShowMessage(error.what());
            }
            // Also after an error: the action may have changed part of the model before it threw.
            Refresh();
        });
    }
    // The three buttons leave column at 5. That empty column takes the spare width, and the editor
    // spans five columns, 1 to 5.
    grid->setColumnStretch(column, 1);
    fieldEditor_ = new BarcodeFieldEditorView(model_.FieldEditor(), this);
    grid->addWidget(fieldEditor_, 1, 1, 1, column);
    // Set after fieldEditor_ exists, since the hook uses it, and before the first refresh, so that
    // the hook applies from the start.
    binder_->onRefresh = [this] {
        fieldEditor_->setVisible(model_.FieldEditorVisible());
        setVisible(model_.Visible());
    };
    binder_->Refresh();
}

void BarcodeFieldNamesView::Refresh() {
    binder_->Refresh();
    fieldEditor_->Refresh();
}

}  // namespace sv

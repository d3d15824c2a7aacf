/*
 * Builds the editor for how one field takes its value: a type combo followed by three rows of
 * inputs, for a substring, a delimited section and an index. Inputs are bound to the model by
 * control name through the binder, which also follows the model for the rows themselves. The two
 * buttons bypass the binder and call the model directly.
 */
#include "panels/ui/BarcodeFieldEditorView.h"

#include "panels/eucBcName.h"
#include "panels/ui/FieldBinder.h"
#include "panels/ui/PanelViewParts.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace sv {

namespace {

constexpr int kNumberWidth = 60;

// The row gets its layout here, and the constructor adds widgets through row->layout(), which
// would be null without it. Zero margins keep the row in line with the type combo beside it.
QFrame* Row(const char* name, QWidget* parent) {
    auto* row = new QFrame(parent);
    row->setObjectName(QString::fromUtf8(name));
    row->setFrameShape(QFrame::NoFrame);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    return row;
}

// Limits only the width on screen and sets no validator, so the delimiter box can use it as well.
// The box is returned to let the call wrap its creation.
QLineEdit* Number(QLineEdit* box, const char* toolTip) {
    box->setMaximumWidth(kNumberWidth);
    box->setToolTip(QString::fromUtf8(toolTip));
    return box;
}

}  // namespace

BarcodeFieldEditorView::BarcodeFieldEditorView(eucBcName& model, QWidget* parent)
    : QWidget(parent), model_(model), binder_(new FieldBinder(model, this)) {
    setObjectName(QStringLiteral("eucBcNameView"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QComboBox* type = binder_->Combo("cmbType", this);
    layout->addWidget(binder_->Follow("lblType", Caption("Value:", this, type)));
    type->setToolTip(QStringLiteral("Field data extraction type"));
    layout->addWidget(type);

    // All rows sit at one place; the model shows the row of the selected type.
    QFrame* substring = binder_->Follow("frmSubstring", Row("frmSubstring", this));
    QLineEdit* start = Number(binder_->Text("txtStart_", substring), "Starting position of barcode value substring");
    substring->layout()->addWidget(Caption(" Starting at:", substring, start));
    substring->layout()->addWidget(start);
    QPushButton* first = TextButton("cmdFirst", "from the first", substring);
    substring->layout()->addWidget(first);
    QLineEdit* length = Number(binder_->Text("txtLength_", substring), "Length of barcode value substring (0 - to the end)");
    substring->layout()->addWidget(Caption("Length:", substring, length));
    substring->layout()->addWidget(length);
    QPushButton* last = TextButton("cmdLast", "to the last", substring);
    substring->layout()->addWidget(last);
    layout->addWidget(substring);

    // The name is the key under which the binder finds the model's control, so its spelling, like
    // that of the boxes below, must match the model exactly.
    QFrame* delimited = binder_->Follow("frmDelimeterd", Row("frmDelimeterd", this));
    QLineEdit* delimiter = Number(binder_->Text("txtDelimeter_", delimited), "Delimeter value");
    delimited->layout()->addWidget(Caption("Delimiter:", delimited, delimiter));
    delimited->layout()->addWidget(delimiter);
    QLineEdit* section = Number(binder_->Text("txtDelimSection_", delimited), "Delimited field number");
    delimited->layout()->addWidget(Caption("Field number:", delimited, section));
    delimited->layout()->addWidget(section);
    layout->addWidget(delimited);

    QFrame* presence = binder_->Follow("frmPresence", Row("frmPresence", this));
    QLineEdit* digits = Number(binder_->Text("txtUniqueNameLength_", presence),
                               "Number of characters in index (4 ->  0045, 3 -> 045)");
    presence->layout()->addWidget(Caption("Digits for index value:", presence, digits));
    presence->layout()->addWidget(digits);
    layout->addWidget(presence);
    // Takes up the rest of the width, so that the row shown stays next to the type combo.
    layout->addStretch(1);

    // With this view as the context object, Qt drops the connection when the view is destroyed,
    // and the lambda cannot run on a dead view.
    connect(first, &QPushButton::clicked, this, [this] { model_.FromTheFirst(); });
    connect(last, &QPushButton::clicked, this, [this] { model_.ToTheLast(); });
    binder_->Refresh();
}

void BarcodeFieldEditorView::Refresh() { binder_->Refresh(); }

}  // namespace sv

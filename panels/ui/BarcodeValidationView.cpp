/*
 * Puts the filter list and the boxes for the lengths, the pattern and the start value side by
 * side. The boxes exist from the start; a hidden one takes no room in the layout, so the model
 * swaps them through their shown states alone. Typed text reaches the model through the binder.
 * The list button calls a menu service given by the owner and then has the model update itself.
 */
#include "panels/ui/BarcodeValidationView.h"

#include "panels/eucBcValidation.h"
#include "panels/ui/FieldBinder.h"
#include "panels/ui/PanelViewParts.h"
#include "processing/MacroCatalogue.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace sv {

namespace {

constexpr double kPatternPointSize = 9.75;

// The symbols come from the macro catalogue's functions, so the help follows a change made there.
// One call of arg fills the four places in a single pass; in chained calls a symbol with a percent
// sign and a digit could be taken for a place.
QString PatternToolTip() {
    const auto symbol = [](const std::string& text) { return QString::fromStdString(text); };
    return QStringLiteral(
               "Barcode value pattern to match\n"
               "%1  any number (one digit)\n"
               "%2  any character, number or symbol (one character)\n"
               "%3  numbers to the end of barcode\n"
               "%4  characters to the end of barcode\n"
               "Any other character must be found as it is.")
        .arg(symbol(AnyNumberChar()), symbol(AnyCharChar()), symbol(NumbersToEndChar()), symbol(CharsToEndChar()));
}

QLineEdit* PatternBox(QLineEdit* box) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(kPatternPointSize);
    box->setFont(font);
    box->setToolTip(PatternToolTip());
    return box;
}

}  // namespace

BarcodeValidationView::BarcodeValidationView(eucBcValidation& model, PanelViewServices services, QWidget* parent)
    : QWidget(parent), model_(model), services_(std::move(services)), binder_(new FieldBinder(model, this)) {
    setObjectName(QStringLiteral("eucBcValidationView"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    QComboBox* filter = binder_->Combo("cmbBcLength", this);
    grid->addWidget(binder_->Follow("Label5", Caption("Filter:", this, filter)), 0, 0);
    filter->setToolTip(QStringLiteral("Barcode validation type"));
    grid->addWidget(filter, 0, 1);

    // The length boxes, and in their place the pattern or the start box.
    auto* row = new QHBoxLayout;
    QLineEdit* minimum = binder_->Text("txtBcLngMin_", this);
    row->addWidget(binder_->Follow("lblFrom", Caption("From:", this, minimum)));
    minimum->setToolTip(QStringLiteral("Minimum barcode value length.  Set to 0 to ignore."));
    minimum->setMaximumWidth(60);
    row->addWidget(minimum);
    QLineEdit* maximum = binder_->Text("txtBcLngMax_", this);
    row->addWidget(binder_->Follow("lblTo", Caption("To:", this, maximum)));
    maximum->setMaximumWidth(60);
    row->addWidget(maximum);
    pattern_ = PatternBox(binder_->Text("txtBcMatch_", this));
    QLabel* patternCaption = binder_->Follow("lblPattern", Caption("Pattern:", this, pattern_));
    row->addWidget(patternCaption);
    row->addWidget(pattern_, 1);
    // The start box takes the pattern box's place and its caption.
    QLineEdit* start = PatternBox(binder_->Text("txtBcStart_", this));
    // The visible caption belongs to the pattern box, so without this name assistive tools would
    // find none for the start box.
    start->setAccessibleName(patternCaption->text());
    row->addWidget(start, 1);
    QToolButton* list = binder_->Follow(
        "cmdList", PictureButton("cmdList", QStyle::SP_ArrowDown, "Edit barcode match pattern", this));
    row->addWidget(list);
    // With stretch 0 the spacer leaves the spare width to a shown pattern or start box, which has
    // stretch 1. When both are hidden, it takes that width and keeps the length boxes at the left.
    row->addStretch(0);
    grid->addLayout(row, 0, 2);
    grid->setColumnStretch(2, 1);

    connect(list, &QToolButton::clicked, this, [this] { PatternMenu(); });
    binder_->Refresh();
}

void BarcodeValidationView::Refresh() { binder_->Refresh(); }

void BarcodeValidationView::PatternMenu() {
    // Enabled before the focus is set, because a disabled widget does not take the focus.
    pattern_->setEnabled(true);
    pattern_->setFocus();
    if (services_.showMacroMenu) {
        services_.showMacroMenu({pattern_, model_.PatternBox().Tag(), kPatternSymbolMenu, {}, {}});
    }
    // Runs even where the owner gave no menu service.
    model_.Update();
}

}  // namespace sv

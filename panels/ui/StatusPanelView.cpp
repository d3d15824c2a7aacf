/*
 * Paints the status model's fields into read-only widgets and takes no input but the "View All"
 * click. The constructor enters each value widget in shown_ under its control name, and Refresh()
 * walks that map to fetch text and visibility from the model's field of the same name. The model
 * starts each repaint through onShown, which the view holds from construction to destruction.
 */
#include "panels/ui/StatusPanelView.h"

#include "foundation/ui/InterfaceHelpers.h"
#include "panels/oucStatus.h"
#include "panels/ui/PanelViewParts.h"
#include "panels/ui/FittedTextWidgets.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace sv {

namespace {

// Boxes of a whole line of text and of a count.
constexpr int kCountWidth = 90;

void ValueLabel(QLabel* label, const char* name) {
    label->setObjectName(QString::fromUtf8(name));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long text is cut at the panel's edge: the window never widens for it.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

// Labels draw their text with the WindowText role and line edits with Text, so setting both lets
// one function serve either kind. A colour other than kStatusColorRed gives black.
void SetTextColour(QWidget& widget, std::int32_t colour) {
    QPalette palette = widget.palette();
    const QColor text = colour == kStatusColorRed ? QColor(Qt::red) : QColor(Qt::black);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Text, text);
    widget.setPalette(palette);
}

}  // namespace

StatusPanelView::StatusPanelView(oucStatus& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QString::fromStdString(model.ControlName().empty() ? "oucStatus1" : model.ControlName()));
    auto* grid = new QGridLayout;
    // Only the value columns 1, 3 and 5 stretch; the caption columns between them keep their
    // natural width.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setColumnStretch(5, 1);

    const auto caption = [this](const char* text) {
        QLabel* label = Caption(QString::fromUtf8(text), this);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return label;
    };
    // The span counts the value's columns only. "Session ID:" at column 0 with span 3 puts its
    // value in columns 1 to 3, which leaves column 4 for the "Pass:" caption.
    auto addLabel = [&](const char* text, const char* name, int row, int column, int span, QLabel* value) {
        ValueLabel(value, name);
        shown_[name] = value;
        grid->addWidget(caption(text), row, column);
        grid->addWidget(value, row, column + 1, 1, span);
    };
    auto addBox = [&](QLabel* label, const char* name, int row, int column, int span) {
        QLineEdit* box = Box(name, this);
        label->setBuddy(box);
        grid->addWidget(label, row, column);
        grid->addWidget(box, row, column + 1, 1, span);
        return box;
    };

    addLabel("Session ID:", "lblSessionID", 0, 0, 3, new QLabel(this));
    addLabel("Pass:", "lblPass", 0, 4, 1, new QLabel(this));
    addLabel("State:", "lblPhase", 1, 0, 5, new QLabel(this));
    addBox(caption("Files:"), "txtTF", 2, 0, 1)->setMaximumWidth(kCountWidth);
    addBox(caption("Pages:"), "txtTP", 2, 2, 1)->setMaximumWidth(kCountWidth);
    addBox(caption("Barcodes:"), "txtPB", 2, 4, 1)->setMaximumWidth(kCountWidth);
    lblPD_ = caption("Documents:");
    lblPD_->setObjectName(QStringLiteral("lblPD"));
    addBox(lblPD_, "txtPD", 3, 0, 1)->setMaximumWidth(kCountWidth);
    lblPE_ = caption("Exceptions:");
    lblPE_->setObjectName(QStringLiteral("lblPE"));
    addBox(lblPE_, "txtPE", 3, 2, 1)->setMaximumWidth(kCountWidth);
    lblEX_ = caption("Exception: ");
    // Span 4 fills columns 1 to 4 and leaves column 5 of this row to the "View All" button.
    addBox(lblEX_, "txtEX", 4, 0, 4);
    cmdViewExceptions_ = new QPushButton(QStringLiteral("View All"), this);
    cmdViewExceptions_->setObjectName(QStringLiteral("cmdViewExceptions"));
    grid->addWidget(cmdViewExceptions_, 4, 5);
    // The current file keeps its file name readable in whatever width the panel has.
    addLabel("Current File:", "lblCF", 5, 0, 3, new PathLabel(this));
    addBox(caption("Page:"), "txtCP", 5, 4, 1)->setMaximumWidth(kCountWidth);
    // "Images:" is never shown; its box keeps the measured page count for the model.
    QLineEdit* images = Box("txtPP", this);
    images->setProperty("svKeepHidden", true);
    // The box is in no layout, so unless hidden it would appear at the panel's top left corner.
    // Refresh() still writes its text but passes over its visibility.
    images->hide();

    txtOut_ = new QPlainTextEdit(this);
    txtOut_->setObjectName(QStringLiteral("txtOut"));
    txtOut_->setAccessibleName(QStringLiteral("Status messages"));
    txtOut_->setReadOnly(true);
    txtOut_->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtOut_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtOut_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(txtOut_, 1);

    connect(cmdViewExceptions_, &QPushButton::clicked, this, [this] { model_.ViewAllClicked(); });
    // The first Refresh() is called directly, since the model may already hold values and would
    // announce only later changes.
    model_.onShown = [this] { Refresh(); };
    Refresh();
}

// The model outlives the view, and its callback holds a bare pointer to the view; left in place,
// the next change would call into a destroyed widget.
StatusPanelView::~StatusPanelView() { model_.onShown = nullptr; }

// Makes a locked box and enters it in shown_, which is what gets it filled by Refresh(). Placing
// it in a layout is left to the caller.
QLineEdit* StatusPanelView::Box(const char* control, QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromUtf8(control));
    box->setReadOnly(true);
    SetTextBoxColorByLocked(*box);
    shown_[control] = box;
    return box;
}

void StatusPanelView::Refresh() {
    for (const auto& [name, widget] : shown_) {
        const ControlField& field = model_.Control(name);
        const QString text = QString::fromStdString(field.Text());
        // A PathLabel is also a QLabel, so it has to be tested first; the next branch would accept
        // it and bypass SetPath().
        if (auto* path = dynamic_cast<PathLabel*>(widget)) {
            path->SetPath(text);
        } else if (auto* label = qobject_cast<QLabel*>(widget)) {
            label->setText(text);
        } else if (auto* box = qobject_cast<QLineEdit*>(widget)) {
            // Equal text is left alone so that a selection the user is making survives a repaint.
            // After a change the cursor goes to the start, because setText() leaves it at the end
            // and a long text would show only its tail.
            if (box->text() != text) {
                box->setText(text);
                box->setCursorPosition(0);
            }
        }
        if (name != "txtPP") widget->setVisible(field.Visible());
    }
    lblPD_->setVisible(model_.Control("lblPD").Visible());
    for (QWidget* w : {static_cast<QWidget*>(lblPE_), shown_["txtPE"], shown_["txtEX"]}) {
        SetTextColour(*w, model_.ExceptionColor());
    }
    cmdViewExceptions_->setEnabled(model_.Control("cmdViewExceptions").Enabled());
    QString out = QString::fromStdString(model_.Control("txtOut").Text());
    // The text box gives its lines back separated by a bare line feed. Without this step "a\r\nb"
    // would never equal the "a\nb" it returns, and each repaint would set the text anew and lose
    // the scroll position.
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (txtOut_->toPlainText() != out) txtOut_->setPlainText(out);
}

}  // namespace sv

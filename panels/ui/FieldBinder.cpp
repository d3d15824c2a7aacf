/*
 * Keeps widgets and model fields in step in both directions. The functions that make or bind an
 * input widget connect its user signal to a setter of the field; Add then records the pair in
 * bound_ and shows it at once. A field's change, a user's change and a Show event of the view lead
 * to Refresh, which shows the recorded pairs and then calls onRefresh. While showing_ is set,
 * signals from the widgets write nothing back to the model.
 */
#include "panels/ui/FieldBinder.h"

#include "foundation/ui/InterfaceHelpers.h"
#include "panels/ControlContainer.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QWidget>

#include <stdexcept>

namespace sv {

namespace {

// A negative index means no array: -1 leaves the name as it is, while index 0 already adds "_0".
QString ObjectName(const char* control, std::int32_t index) {
    std::string name = control;
    if (index >= 0) {
        name += '_';  // piece by piece: GCC 12 warns falsely on "_" + std::to_string(...)
        name += std::to_string(index);
    }
    return QString::fromStdString(name);
}

// Rebuilds the list only when a text, a code or the count differs, as clear drops the current
// index and would do so on every refresh. The caller sets the index afterwards.
void ShowItems(QComboBox& combo, const ControlField& field) {
    const std::vector<ComboItem>& items = field.Items();
    bool same = combo.count() == static_cast<int>(items.size());
    for (int i = 0; same && i < combo.count(); ++i) {
        same = combo.itemText(i).toStdString() == items[static_cast<std::size_t>(i)].text &&
               combo.itemData(i).toInt() == items[static_cast<std::size_t>(i)].code;
    }
    if (same) return;
    combo.clear();
    for (const ComboItem& item : items) combo.addItem(QString::fromStdString(item.text), item.code);
}

}  // namespace

FieldBinder::FieldBinder(ControlContainer& model, QWidget* view) : QObject(view), model_(model) {
    // A panel's AfterLoad may set states without a change to notify: each showing shows them.
    view->installEventFilter(this);
    listeners_.reserve(model_.GetControls().size());
    // Listens to fields without a widget too, since onRefresh may show what depends on them. The
    // model's fields are read once, here: one added later gets no listener.
    for (ControlField* field : model_.GetControls()) {
        listeners_.push_back(field->SubscribeChange([this](ControlField&) { Refresh(); }));
    }
}

ControlField& FieldBinder::Field(const char* control, std::int32_t index) const {
    return model_.Control(control, index);
}

// Refreshes even if the field reported no change, so a value the model adjusted or did not take is
// replaced in the widget.
template <class F>
void FieldBinder::UserChange(F&& change) {
    if (showing_) return;
    change();
    Refresh();
}

void FieldBinder::Add(const char* control, std::int32_t index, QWidget* widget, Role role) {
    if (widget->objectName().isEmpty()) widget->setObjectName(ObjectName(control, index));
    bound_.push_back({&Field(control, index), widget, role});
    Show(bound_.back());
}

QCheckBox* FieldBinder::Check(const char* control, const QString& caption, QWidget* parent) {
    auto* box = new QCheckBox(caption, parent);
    ControlField& field = Field(control, -1);
    // The click writes checked or unchecked; gray comes from the model alone. Once gray was shown,
    // the box is tristate, and a click on an empty box makes it partly checked. isChecked is true
    // for that state as well, so the field becomes checked and the refresh shows a plain check
    // mark.
    connect(box, &QCheckBox::clicked, this, [this, &field, box] {
        UserChange([&] { field.SetCheckState(box->isChecked() ? kChecked : kUnchecked); });
    });
    Add(control, -1, box, Role::Check);
    return box;
}

QComboBox* FieldBinder::Combo(const char* control, QWidget* parent) {
    return BindCombo(control, new QComboBox(parent));
}

void FieldBinder::Bind(const char* control, QComboBox* combo) {
    ControlField& field = Field(control, -1);
    // activated reports a choice by the user, not a setCurrentIndex from code.
    connect(combo, &QComboBox::activated, this, [this, &field](int index) {
        UserChange([&] { field.SetListIndex(index); });
    });
    Add(control, -1, combo, Role::Combo);
}

QRadioButton* FieldBinder::Option(const char* control, std::int32_t index, const QString& caption, QWidget* parent) {
    auto* button = new QRadioButton(caption, parent);
    // The lookup adds a null entry for a new control name, and the first button fills it. Buttons
    // of one control thus share a group even if their parents differ.
    QButtonGroup*& group = groups_[control];
    if (group == nullptr) group = new QButtonGroup(this);
    group->addButton(button, index);
    ControlField& field = Field(control, index);
    connect(button, &QRadioButton::clicked, this, [this, &field] {
        UserChange([&] { field.SetOptionValue(true); });
    });
    Add(control, index, button, Role::Option);
    return button;
}

QLineEdit* FieldBinder::Text(const char* control, QWidget* parent, bool readOnly) {
    auto* box = new QLineEdit(parent);
    box->setReadOnly(readOnly);
    ControlField& field = Field(control, -1);
    // textChanged rather than textEdited: menu commands and editors set the text of a locked box.
    connect(box, &QLineEdit::textChanged, this, [this, &field](const QString& text) {
        UserChange([&] { field.SetText(text.toStdString()); });
    });
    Add(control, -1, box, Role::Text);
    return box;
}

bool FieldBinder::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show) Refresh();
    return QObject::eventFilter(watched, event);
}

void FieldBinder::Refresh() {
    // The old value is restored, not false, because a refresh can start inside another one, for
    // example through a Show event; the outer one must stay marked as showing. onRefresh runs
    // under the flag too, so texts it sets do not count as typing.
    const bool was = showing_;
    showing_ = true;
    for (const Bound& bound : bound_) {
        if (bound.widget) Show(bound);
    }
    if (onRefresh) onRefresh();
    showing_ = was;
}

// Signals of the widget stay blocked until the end. Its shown state is compared through isHidden,
// the widget's own flag, because isVisible is also false while the window around it is not shown.
void FieldBinder::Show(const Bound& bound) {
    const ControlField& field = *bound.field;
    QWidget& widget = *bound.widget;
    const QSignalBlocker block(&widget);
    switch (bound.role) {
        case Role::Check:
            static_cast<QCheckBox&>(widget).setCheckState(field.CheckState() == kChecked   ? Qt::Checked
                                                          : field.CheckState() == kGrayed ? Qt::PartiallyChecked
                                                                                          : Qt::Unchecked);
            break;
        case Role::Combo: {
            auto& combo = static_cast<QComboBox&>(widget);
            ShowItems(combo, field);
            combo.setCurrentIndex(field.ListIndex());
            break;
        }
        case Role::Option: {
            auto& button = static_cast<QRadioButton&>(widget);
            // Going from option 0 to option 1, the pass first clears button 0 and then checks
            // button 1. In between no button is checked, which an exclusive group would refuse.
            if (button.isChecked() != field.OptionValue()) {
                // A group never shows no button checked; let it go while clearing one.
                QButtonGroup* group = button.group();
                if (group != nullptr) group->setExclusive(false);
                button.setChecked(field.OptionValue());
                if (group != nullptr) group->setExclusive(true);
            }
            break;
        }
        case Role::Text: {
            auto& box = static_cast<QLineEdit&>(widget);
            const QString text = QString::fromStdString(field.Text());
            // An equal text is left alone, since setText drops the selection and the undo history
            // while the user types. After a real change the caret returns to its place or to the
            // new end: from 8 in a text now 5 long, it goes to 5.
            if (box.text() != text) {
                const int caret = box.cursorPosition();
                box.setText(text);
                box.setCursorPosition(std::min(caret, static_cast<int>(text.size())));
            }
            break;
        }
        case Role::Follow: break;
    }
    // A widget the view placed outside the visible area keeps its own hidden state.
    if (widget.isHidden() == field.Visible() && !widget.property("svKeepHidden").toBool()) widget.setVisible(field.Visible());
    // Comes before the coloring, whose helpers get just the widget and so depend on the state it
    // has by then.
    widget.setEnabled(field.Enabled());
    // Boxes show whether they take typing: a locked or disabled box has the button face.
    if (bound.role == Role::Text) {
        if (static_cast<QLineEdit&>(widget).isReadOnly()) {
            SetTextBoxColorByLocked(widget);
        } else {
            SetTextBoxColorByEnabled(widget);
        }
    } else if (bound.role == Role::Combo) {
        SetControlColorByEnabled(widget);
    }
}

}  // namespace sv

/*
 * Builds input widgets bound by reference to the settings of a runner and keeps the two in step.
 * Each builder connects its widget so that user input goes into the setting, and adds to shows_ a
 * function that copies the setting back. Refresh runs the runner's Update and then those functions
 * in the order they were added, so a new widget shows its setting only after the next Refresh. The
 * bound settings must live as long as the view can use them.
 */
#include "reports/ui/ReportEditorView.h"

#include "panels/ControlContainer.h"
#include "processing/clsMacros.h"
#include "reports/ui/frmFieldsSelector.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>

namespace sv {

namespace {

// Read-only and disabled boxes have the button face, editable ones the window colour.
void PaintBox(QWidget& box, bool editable) {
    // Starts from the application's palette, not the box's own, so a box that becomes editable
    // again gets its normal colour back.
    QPalette palette = QApplication::palette(&box);
    if (!editable) palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    box.setPalette(palette);
}

}  // namespace

std::string ChooseFromMenu(const ReportEditorServices& services, QWidget& anchor, const std::vector<MenuChoice>& items) {
    if (services.chooseFromMenu) return services.chooseFromMenu(anchor, items);
    QMenu menu(&anchor);
    for (const auto& [caption, command] : items) menu.addAction(QString::fromStdString(caption))->setData(QString::fromStdString(command));
    // Blocks until the menu closes and gives null when nothing was picked. The actions die with
    // the menu, so the command is copied out before returning.
    const QAction* chosen = menu.exec(anchor.mapToGlobal(QPoint(0, anchor.height())));
    return chosen != nullptr ? chosen->data().toString().toStdString() : std::string();
}

ReportEditorView::ReportEditorView(ReportRunner& runner, ReportEditorServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), runner_(runner) {}

void ReportEditorView::Refresh() {
    runner_.Update();
    // Setting a widget fires the same signals as the user does; the flag makes the combo and check
    // handlers ignore them, or each would start another Refresh inside this one.
    showing_ = true;
    for (const auto& show : shows_) show();
    showing_ = false;
}

QComboBox* ReportEditorView::Combo(const char* name, std::int32_t& code, const std::vector<ReportComboItem>& items) {
    auto* combo = new QComboBox(this);
    combo->setObjectName(QString::fromUtf8(name));
    for (const ReportComboItem& item : items) combo->addItem(QString::fromUtf8(item.label), item.code);
    // Connected after the items are in: a combo box selects its first item by itself, and the
    // handler would write that code over the setting.
    connect(combo, &QComboBox::currentIndexChanged, this, [this, combo, &code](int index) {
        if (showing_ || index < 0) return;
        code = combo->itemData(index).toInt();
        Refresh();
    });
    // A code that no item has gives index -1: the box shows no choice and the setting keeps its
    // value.
    shows_.push_back([combo, &code] { combo->setCurrentIndex(combo->findData(code)); });
    return combo;
}

QCheckBox* ReportEditorView::Check(const char* name, const QString& caption, bool& value) {
    auto* box = new QCheckBox(caption, this);
    box->setObjectName(QString::fromUtf8(name));
    connect(box, &QCheckBox::toggled, this, [this, &value](bool checked) {
        if (showing_) return;
        value = checked;
        Refresh();
    });
    shows_.push_back([box, &value] { box->setChecked(value); });
    return box;
}

QLineEdit* ReportEditorView::Text(const char* name, std::string& text, bool readOnly) {
    auto* box = new QLineEdit(this);
    box->setObjectName(QString::fromUtf8(name));
    box->setReadOnly(readOnly);
    if (readOnly) PaintBox(*box, false);
    // textEdited fires for typing but not for setText, so no showing_ test is needed. Typing does
    // not refresh the view; dependent states follow at the next Refresh.
    connect(box, &QLineEdit::textEdited, this, [&text](const QString& typed) { text = typed.toStdString(); });
    // An equal text is left alone, so a Refresh does not move the user's cursor.
    shows_.push_back([box, &text] {
        if (box->text().toStdString() == text) return;
        box->setText(QString::fromStdString(text));
        box->setCursorPosition(0);
    });
    return box;
}

void ReportEditorView::EnableWith(QWidget* widget, const bool& state) {
    // Keeps a reference and reads it at each Refresh, so the state must be a lasting variable, not
    // a temporary.
    shows_.push_back([widget, &state] {
        widget->setEnabled(state);
        if (auto* box = qobject_cast<QLineEdit*>(widget)) PaintBox(*box, state);
    });
}

MacroList ReportEditorView::Groups(std::initializer_list<const char*> names) const {
    return services_.macros != nullptr ? FieldGroups(*services_.macros, names) : MacroList{};
}

QComboBox* ReportEditorView::FieldsCombo(const std::string& fields, std::initializer_list<const char*> groups) {
    auto* combo = new QComboBox(this);
    combo->setObjectName(QStringLiteral("cmbFields"));
    PaintBox(*combo, false);
    // The names are copied into a vector because the array behind an initializer list is gone once
    // the call ends. Only the pointers are copied, so the strings themselves must last, as
    // literals do.
    shows_.push_back([this, combo, &fields, names = std::vector<const char*>(groups)] {
        combo->clear();
        MacroList list;
        if (services_.macros != nullptr) {
            for (const char* name : names) {
                if (auto entry = services_.macros->Find(name)) list.push_back(std::move(entry));
            }
        }
        for (const FieldItem& item : ParseFieldList(fields, list)) combo->addItem(QString::fromStdString(item.text));
        combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
    });
    return combo;
}

void ReportEditorView::EditTemplate(std::string& value, const TemplateEditRequest& lists) {
    if (!services_.panel.editTemplate) return;
    // The editor writes into a bound box: a one-box container carries the template there and back.
    ControlContainer holder("ruc" + runner_.TypeCode().substr(2));
    ControlField& box = holder.AddTextBox("txtTemplate_", "title[" + lists.caption + "]", value);
    // A copy, since the caller's lists are const. Its box points into the local holder, so the
    // editor must be done with it when the call returns.
    TemplateEditRequest request = lists;
    request.box = &box;
    if (services_.reportName) request.reportName = services_.reportName();
    services_.panel.editTemplate(request);
    value = box.Text();
    Refresh();
}

void ReportEditorView::SelectFields(std::string& fields, std::initializer_list<const char*> groups) {
    frmFieldsSelector* selector = services_.fieldsSelector;
    if (selector == nullptr) return;
    selector->setWindowTitle(QStringLiteral("Select Fields"));
    selector->helpContextNmb = 62;
    // The selector is shared, so each opening has to load this view's groups and fields over those
    // of the last use.
    selector->Init(Groups(groups), fields);
    if (services_.runModal) {
        services_.runModal(*selector);
    } else {
        selector->exec();
    }
    if (selector->bOk) fields = selector->strOut;
    Refresh();
}

void ReportEditorView::PresetMenu(QWidget& anchor, const std::vector<MenuChoice>& presets) {
    const std::string id = ChooseFromMenu(services_, anchor, presets);
    // An empty command, from a menu closed without a choice, never reaches the runner. A preset
    // changes settings behind the widgets, hence the Refresh.
    if (!id.empty() && runner_.PresetReport(id)) Refresh();
    if (services_.panel.saveConfig) services_.panel.saveConfig();
}

}  // namespace sv

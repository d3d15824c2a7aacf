/*
 * Filters keys and pastes in MacroLineEdit before they change the text, then lets CodeChanged
 * process the result. CodeChanged cleans the template, writes its readable form, sets the bound
 * field and calls onChange. The flag cleaning_ breaks the circle: while it is set, the box's own
 * corrections and the field's answer to being set are ignored. Qt counts a caret in UTF-16 units
 * and the text rules count UTF-8 bytes, so positions are converted on the way in and out.
 */
#include "editors/eucMacroTextBox.h"

#include "editors/MacroPopUpMenu.h"
#include "editors/QtPopUpCommands.h"
#include "foundation/FlagScope.h"
#include "foundation/UtilStrings.h"
#include "foundation/ui/InterfaceHelpers.h"
#include "panels/ControlField.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace sv {

namespace {

bool IsPasteKey(const QKeyEvent& event) {
    return event.matches(QKeySequence::Paste) ||
           (event.key() == Qt::Key_Insert && event.modifiers() == Qt::ShiftModifier);
}

}  // namespace

MacroLineEdit::MacroLineEdit(eucMacroTextBox& owner, QWidget* parent) : QLineEdit(parent), owner_(owner) {
    setAcceptDrops(false);  // dropped text would pass the rules by
}

void MacroLineEdit::PasteText(const std::string& text) {
    if (isReadOnly()) return;
    // Takes the place of a selection, as a normal paste does. typing_ is not set here, so
    // CodeChanged does not keep blanks at the end of pasted text.
    insert(QString::fromStdString(FilterInsertedText(owner_.Rules(), text)));
}

bool MacroLineEdit::Refuses(const QKeyEvent& event) const {
    const QString current = text();
    // The two counts differ after a character such as é: the caret behind it is 1 for Qt and 2 as
    // a UTF-8 offset.
    const std::size_t caret = Utf8Offset(current, cursorPosition());
    const std::string utf8 = current.toStdString();
    // With a selection the key removes exactly what is selected, such as a token that CheckCaret
    // has selected whole, so it is let through.
    if (event.key() == Qt::Key_Delete) return !hasSelectedText() && RefusesDelete(utf8, caret);
    if (event.key() == Qt::Key_Backspace) return !hasSelectedText() && RefusesBackspace(utf8, caret);
    for (const QChar c : event.text()) {
        // Control characters, which Enter or Tab may carry as text, are not printable and pass to
        // the base class.
        if (c.isPrint() && RefusesCharacter(owner_.Rules(), QString(c).toStdString())) return true;
    }
    return false;
}

void MacroLineEdit::keyPressEvent(QKeyEvent* event) {
    // Must come before the normal handling, because QLineEdit would paste the clipboard without
    // asking the rules.
    if (IsPasteKey(*event)) {
        PasteText(ClipboardText().value_or(std::string()));
        event->accept();
        return;
    }
    if (!isReadOnly() && Refuses(*event)) {
        event->accept();  // refused before it changes anything
        return;
    }
    // textChanged is sent from inside the base call, so CodeChanged sees Typing() as true for this
    // key and can keep a blank just typed.
    const FlagScope typing(typing_);
    QLineEdit::keyPressEvent(event);
}

void MacroLineEdit::keyReleaseEvent(QKeyEvent* event) {
    QLineEdit::keyReleaseEvent(event);
    // Done after the base class has handled the release, when the caret has its final place.
    owner_.CheckCaret(*this);
}

void MacroLineEdit::mouseReleaseEvent(QMouseEvent* event) {
    QLineEdit::mouseReleaseEvent(event);
    owner_.CheckCaret(*this);
}

void MacroLineEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // Both boxes are of this class, but the readable one holds no template to trim.
    if (this == &owner_.txtCode()) owner_.FinishTyping();
}

void MacroLineEdit::contextMenuEvent(QContextMenuEvent* event) {
    std::unique_ptr<QMenu> menu(createStandardContextMenu());
    // The standard Paste would pass the rules by: it pastes through them instead.
    for (QAction* action : menu->actions()) {
        if (action->objectName() != QStringLiteral("edit-paste")) continue;
        // Takes away the standard slot. If it stayed, the text would be pasted twice, once without
        // the rules.
        action->disconnect();
        connect(action, &QAction::triggered, this, [this] { PasteText(ClipboardText().value_or(std::string())); });
    }
    menu->exec(event->globalPos());
}

eucMacroTextBox::eucMacroTextBox(clsMacros& macros, QWidget* parent)
    : QWidget(parent),
      macros_(macros),
      lblName_(new QLabel(this)),
      txtCode_(new MacroLineEdit(*this, this)),
      txtRead_(new MacroLineEdit(*this, this)),
      cmdList_(new QToolButton(this)) {
    lblName_->setObjectName(QStringLiteral("lblName"));
    txtCode_->setObjectName(QStringLiteral("txtCode"));
    txtRead_->setObjectName(QStringLiteral("txtRead"));
    cmdList_->setObjectName(QStringLiteral("cmdList"));
    QFont bold = lblName_->font();
    bold.setBold(true);
    lblName_->setFont(bold);
    txtRead_->setReadOnly(true);  // the readable form is shown, never edited
    cmdList_->setArrowType(Qt::DownArrow);
    cmdList_->setToolTip(QStringLiteral("Insert a macro or run a command"));
    // A click on the button leaves the focus in the code box, so its caret stays and FinishTyping
    // does not trim the text before the menu opens.
    cmdList_->setFocusPolicy(Qt::NoFocus);
    lblName_->setBuddy(txtCode_);  // the part's name names its template box

    auto* codeRow = new QHBoxLayout;
    codeRow->setContentsMargins(0, 0, 0, 0);
    codeRow->addWidget(txtCode_, 1);
    codeRow->addWidget(cmdList_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lblName_);
    layout->addLayout(codeRow);
    layout->addWidget(txtRead_);

    connect(txtCode_, &QLineEdit::textChanged, this, [this] { CodeChanged(); });
    connect(cmdList_, &QToolButton::clicked, this, [this] { ListClicked(); });
    SetTextBoxColorByLocked(*txtRead_);
}

void eucMacroTextBox::Init() {
    cList.clear();
    // Clearing a filled box runs CodeChanged, so the emptied template also reaches the bound field
    // and onChange.
    txtCode_->clear();
    txtRead_->clear();
}

bool eucMacroTextBox::IsMacroPresent(const std::string& sMacro) const {
    // This is a plain substring search: "<Session" would be found in "<SessionID>", so a whole
    // token needs both brackets. Empty text counts as present.
    return cList.find(sMacro) != std::string::npos;
}

// Works from cList and the template as they are now, so it must be called after both are set and
// again when the list changes.
void eucMacroTextBox::Init2() {
    const bool shown = !txtCode_->text().isEmpty() || !cList.empty();
    lblName_->setVisible(shown);
    txtCode_->setVisible(shown);
    txtRead_->setVisible(shown);
    txtCode_->setReadOnly(cList.empty());
    SetTextBoxColorByLocked(*txtCode_);
    SetTextBoxColorByLocked(*txtRead_);
    cmdList_->setVisible(!cList.empty());
}

std::string eucMacroTextBox::sName() const { return lblName_->text().toStdString(); }

void eucMacroTextBox::SetName(const std::string& caption) {
    const QString name = QString::fromStdString(caption);
    lblName_->setText(name);
    // The readable form and the list button of each part, told apart by the part's name.
    txtRead_->setAccessibleName(name + QStringLiteral(" as read"));
    cmdList_->setAccessibleName(cmdList_->toolTip() + QStringLiteral(": ") + name);
    // The rules apply to later keys and pastes; text already in the box is not checked again here.
    rules_ = RulesForCaption(caption);
    SetPopUpRules(*txtCode_, rules_);
}

std::string eucMacroTextBox::text() const { return txtCode_->text().toStdString(); }

void eucMacroTextBox::setText(const std::string& value) {
    txtCode_->setText(QString::fromStdString(value));
    // Measured on the box's text and not on value, because CodeChanged has run by now and may have
    // shortened it.
    txtCode_->setCursorPosition(static_cast<int>(txtCode_->text().size()));
}

void eucMacroTextBox::ProcPopUpItem(const std::string& sIn) {
    MacroPopUpMenu* menu = PopUpMenu();
    if (menu == nullptr) return;
    menu->InitMacroMenu(*txtCode_);
    if (menu->onCommand) menu->onCommand(sIn, txtCode_);
}

void eucMacroTextBox::Bind(ControlField& field) {
    field_ = &field;
    SetBindingText(field.Tag());
    fieldChange_ = field.SubscribeChange([this](ControlField& changed) {
        // CodeChanged is setting the field itself; answering would overwrite the text being
        // processed.
        if (cleaning_) return;
        // Compared without outer blanks, so a blank still being typed at the end does not count as
        // a difference and get lost.
        if (changed.Text() != TrimBlanks(text())) setText(changed.Text());
    });
    setText(field.Text());
}

void eucMacroTextBox::SetBindingText(const std::string& bindingText) { SetPopUpBinding(*txtCode_, bindingText); }

void eucMacroTextBox::CheckCaret(MacroLineEdit& box) {
    if (gPopUpBusy()) return;
    LineEditTextBox target(box);
    cmdList_->setEnabled(CheckMacroAtCaret(target, true));
}

void eucMacroTextBox::FinishTyping() {
    const std::string current = text();
    const std::string trimmed = TrimBlanks(current);
    // No key is being applied at this point, so CodeChanged does not keep the blank at the end.
    // Text that is trimmed already is left alone and its caret stays.
    if (trimmed != current) setText(trimmed);
}

MacroPopUpMenu* eucMacroTextBox::PopUpMenu() const { return menu_ != nullptr ? menu_ : gMacroPopUpMenu(); }

void eucMacroTextBox::CodeChanged() {
    if (cleaning_) return;
    const QString raw = txtCode_->text();
    const std::string rawText = raw.toStdString();
    std::size_t caret = Utf8Offset(raw, txtCode_->cursorPosition());
    const std::string clean = CleanTemplate(macros_, rawText, &caret);
    std::string shown = clean;
    // A blank typed at the end stays in the box until the next character or until the box
    // loses the focus, so words can be typed; the template itself is always trimmed.
    if (txtCode_->Typing() && !clean.empty() && caret == clean.size() && !rawText.empty() &&
        rawText.back() == ' ' && txtCode_->cursorPosition() == raw.size()) {
        // Puts the typed blanks back. For "Report " the raw size is 7 and the last other character
        // is at 5, so 7 - 5 - 1 = 1 blank is added to the clean "Report". The result equals the
        // raw text and the box is not rewritten.
        shown += std::string(rawText.size() - rawText.find_last_not_of(' ') - 1, ' ');
        caret = shown.size();
    }
    const FlagScope cleaning(cleaning_);
    // setText moves the caret and drops the undo history, so the box is rewritten only when
    // cleaning changed something.
    if (shown != rawText) {
        const QString value = QString::fromStdString(shown);
        txtCode_->setText(value);
        txtCode_->setCursorPosition(QtIndex(value, caret));
    }
    // Both the readable form and the field get the clean template, without the blank kept for
    // typing.
    txtRead_->setText(QString::fromStdString(ReadableTemplate(macros_, clean)));
    if (field_ != nullptr && field_->Text() != clean) field_->SetText(clean);
    // cleaning_ is still set here: a handler that sets this box's text changes what is shown
    // without coming back into CodeChanged.
    if (onChange) onChange();
}

void eucMacroTextBox::ListClicked() {
    MacroPopUpMenu* menu = PopUpMenu();
    if (menu != nullptr) menu->ShowMacroListMenu(*txtCode_, cList);
}

}  // namespace sv

/*
 * Builds one reusable pop-up menu and passes a clicked item's command on to a handler. The last
 * entry of items_ is a spare: AddMacroMenuItem fills it and appends the next, and ShowMacroMenu
 * can take the unused one away. The order is therefore InitMacroMenu, any number of
 * AddMacroMenuItem calls, then ShowMacroMenu; ShowMacroListMenu does all three from a list text.
 * Showing returns at once, and the click arrives later through the triggered signal, which uses
 * the target box and follow-up step stored until then.
 */
#include "editors/MacroPopUpMenu.h"

#include "editors/QtPopUpCommands.h"
#include "foundation/FlagScope.h"
#include "foundation/MessageBox.h"
#include "processing/BarcodeNameMacros.h"
#include "processing/clsMacros.h"

#include <QAction>
#include <QCursor>
#include <QLineEdit>
#include <QMenu>
#include <QString>
#include <QVariant>

#include <utility>

namespace sv {

namespace {

constexpr const char* kCommandProperty = "command";

MacroPopUpMenu*& InstalledMenu() {
    static MacroPopUpMenu* menu = nullptr;
    return menu;
}

}  // namespace

bool& gPopUpBusy() {
    static bool busy = false;
    return busy;
}

MacroPopUpMenu::MacroPopUpMenu(QWidget* owner, clsMacros& macros) : macros_(macros), menu_(new QMenu(owner)) {
    menu_->setObjectName(QStringLiteral("mnuPopUp"));
    menu_->setTitle(QStringLiteral("PopUp"));
    QAction* first = AddSpare();
    first->setText(QStringLiteral("Item"));
    // With menu_ as context object, Qt drops the connection when the menu is deleted. The box is
    // held by a QPointer, so the handler receives null if it has been destroyed since the menu was
    // prepared.
    QObject::connect(menu_, &QMenu::triggered, menu_, [this](QAction* item) {
        // Taken first: the command may show the menu again, with a step of its own.
        const std::function<void()> after = std::exchange(afterCommand_, nullptr);
        if (onCommand) onCommand(Command(*item), target_.data());
        if (after) after();
    });
}

MacroPopUpMenu::~MacroPopUpMenu() {
    if (InstalledMenu() == this) InstalledMenu() = nullptr;
    delete menu_.data();  // its items call back into this object
}

bool MacroPopUpMenu::InitMacroMenu(QLineEdit& textBox) {
    const FlagScope busy(gPopUpBusy());
    // Disabling a widget takes the keyboard focus from it, which is why focus is set again below.
    // The busy flag is raised first so that the boxes ignore these changes.
    textBox.setEnabled(false);
    textBox.setEnabled(true);
    if (textBox.isVisible()) textBox.setFocus();
    // Item 0 stays and serves as the spare that the next AddMacroMenuItem fills.
    while (items_.size() > 1) {
        QAction* item = items_.back();
        items_.pop_back();
        menu_->removeAction(item);
        delete item;
    }
    target_ = &textBox;
    LineEditTextBox box(textBox);
    return CheckMacroAtCaret(box, false);
}

void MacroPopUpMenu::AddMacroMenuItem(const std::string& name, const std::string& caption,
                                      const std::string& parameter) {
    const std::shared_ptr<clsMacro> entry = macros_.Find(name);
    if (entry == nullptr) {
        ShowMessage("Invalid macro: " + name);
        return;
    }
    std::string command = entry->bReplaceAll ? "*" : "";
    command += "<" + name + ">";
    if (!parameter.empty()) command += ":" + parameter;
    QAction* item = items_.back();
    const std::string text = caption.empty() ? entry->PopUp : caption;
    // A separator shows no text (some styles would draw it as a heading).
    const bool separator = text == "-";
    item->setText(separator ? QString() : QString::fromStdString(text));
    // Set in both directions, because item 0 is reused and may have been a separator in the
    // previous menu.
    item->setSeparator(separator);
    item->setProperty(kCommandProperty, QString::fromStdString(command));
    AddSpare();
}

void MacroPopUpMenu::ShowMacroMenu(bool removeSpare, std::function<void()> afterCommand) {
    const FlagScope busy(gPopUpBusy());
    afterCommand_ = std::move(afterCommand);
    // The size test keeps item 0 when nothing was added. After two additions there are three
    // items, and removing the spare leaves two.
    if (removeSpare && items_.size() > 1) {
        QAction* spare = items_.back();
        items_.pop_back();
        menu_->removeAction(spare);
        delete spare;
    }
    menu_->popup(QCursor::pos());
}

void MacroPopUpMenu::ShowMacroListMenu(QLineEdit& textBox, const std::string& listText,
                                       std::function<void()> afterCommand) {
    InitMacroMenu(textBox);
    for (const std::shared_ptr<clsMacro>& entry : GetMacroList(macros_, listText)) {
        const bool command = !entry->Name.empty() && entry->Name.front() == '$';
        if (command && isOffered && !isOffered(entry->Name)) continue;
        std::string caption;
        // A macro's caption ends in a blank or " *", so it is never empty and never equals "-". A
        // command keeps the empty caption, which makes AddMacroMenuItem use its pop-up text.
        if (!command) caption = entry->PopUp + " " + (entry->bReplaceAll ? "*" : "");
        AddMacroMenuItem(entry->Name, caption, "");
    }
    ShowMacroMenu(true, std::move(afterCommand));
}

std::string MacroPopUpMenu::Command(const QAction& item) {
    return item.property(kCommandProperty).toString().toStdString();
}

// The menu owns the action and items_ holds a plain pointer to it, so whoever deletes an item must
// also take it out of items_.
QAction* MacroPopUpMenu::AddSpare() {
    QAction* item = menu_->addAction(QString());
    item->setObjectName(QStringLiteral("mnuItem"));
    items_.push_back(item);
    return item;
}

// Ownership does not change hands; the returned pointer lets a caller put the previous menu back.
MacroPopUpMenu* SetMacroPopUpMenu(MacroPopUpMenu* menu) {
    MacroPopUpMenu* previous = InstalledMenu();
    InstalledMenu() = menu;
    return previous;
}

MacroPopUpMenu* gMacroPopUpMenu() { return InstalledMenu(); }

void ShowFileNameEditor(const FileNameEditorHooks& hooks) {
    if (hooks.saveConfigLocal) hooks.saveConfigLocal();
    if (hooks.showEditor) hooks.showEditor();
    if (hooks.afterEditor) hooks.afterEditor();
}

}  // namespace sv

#include "editors/MacroPopUpMenu.h"

#include "foundation/MessageBox.h"
#include "processing/MacroTokens.h"
#include "processing/clsMacros.h"

#include <QAction>
#include <QCursor>
#include <QLineEdit>
#include <QMenu>
#include <QString>
#include <QVariant>

namespace sv {

namespace {

constexpr const char* kCommandProperty = "command";

// Sets gPopUpBusy for the life of the object.
class PopUpBusy {
public:
    PopUpBusy() { gPopUpBusy() = true; }
    ~PopUpBusy() { gPopUpBusy() = false; }
    PopUpBusy(const PopUpBusy&) = delete;
    PopUpBusy& operator=(const PopUpBusy&) = delete;
};

MacroPopUpMenu*& InstalledMenu() {
    static MacroPopUpMenu* menu = nullptr;
    return menu;
}

}  // namespace

bool& gPopUpBusy() {
    static bool busy = false;
    return busy;
}

bool CaretOutsideMacro(const std::string& text, int selectionStart, int selectionEnd) {
    const int from = std::min(selectionStart, selectionEnd);
    const int to = std::max(selectionStart, selectionEnd);
    for (const MacroToken& token : SplitMacroTokens(text)) {
        // Token bounds in characters of the box.
        const int begin = static_cast<int>(QString::fromStdString(text.substr(0, token.pos)).size());
        const int end = begin + static_cast<int>(QString::fromStdString(token.text).size());
        // A caret strictly between "<" and ">", or a selection that reaches into the token.
        if (from < end && to > begin) return false;
    }
    return true;
}

MacroPopUpMenu::MacroPopUpMenu(QWidget* owner, clsMacros& macros) : macros_(macros), menu_(new QMenu(owner)) {
    menu_->setObjectName(QStringLiteral("mnuPopUp"));
    menu_->setTitle(QStringLiteral("PopUp"));
    QAction* first = AddSpare();
    first->setText(QStringLiteral("Item"));
    QObject::connect(menu_, &QMenu::triggered, menu_, [this](QAction* item) {
        if (onCommand) onCommand(Command(*item), target_.data());
    });
}

MacroPopUpMenu::~MacroPopUpMenu() {
    if (InstalledMenu() == this) InstalledMenu() = nullptr;
    delete menu_.data();  // its items call back into this object
}

bool MacroPopUpMenu::InitMacroMenu(QLineEdit& textBox) {
    const PopUpBusy busy;
    textBox.setEnabled(false);
    textBox.setEnabled(true);
    if (textBox.isVisible()) textBox.setFocus();
    while (items_.size() > 1) {
        QAction* item = items_.back();
        items_.pop_back();
        menu_->removeAction(item);
        delete item;
    }
    target_ = &textBox;
    const int start = textBox.hasSelectedText() ? textBox.selectionStart() : textBox.cursorPosition();
    const int end = textBox.hasSelectedText() ? textBox.selectionEnd() : textBox.cursorPosition();
    return CaretOutsideMacro(textBox.text().toStdString(), start, end);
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
    item->setText(QString::fromStdString(text));
    item->setSeparator(text == "-");
    item->setProperty(kCommandProperty, QString::fromStdString(command));
    AddSpare();
}

void MacroPopUpMenu::ShowMacroMenu(bool removeSpare) {
    const PopUpBusy busy;
    if (removeSpare && items_.size() > 1) {
        QAction* spare = items_.back();
        items_.pop_back();
        menu_->removeAction(spare);
        delete spare;
    }
    menu_->popup(QCursor::pos());
}

std::string MacroPopUpMenu::Command(const QAction& item) {
    return item.property(kCommandProperty).toString().toStdString();
}

QAction* MacroPopUpMenu::AddSpare() {
    QAction* item = menu_->addAction(QString());
    item->setObjectName(QStringLiteral("mnuItem"));
    items_.push_back(item);
    return item;
}

MacroPopUpMenu* SetMacroPopUpMenu(MacroPopUpMenu* menu) {
    MacroPopUpMenu* previous = InstalledMenu();
    InstalledMenu() = menu;
    return previous;
}

MacroPopUpMenu* gMacroPopUpMenu() { return InstalledMenu(); }

FileNameEditorHooks& gFileNameEditorHooks() {
    static FileNameEditorHooks hooks;
    return hooks;
}

void ShowFileNameEditor() {
    FileNameEditorHooks& hooks = gFileNameEditorHooks();
    if (hooks.saveConfigLocal) hooks.saveConfigLocal();
    if (hooks.showEditor) hooks.showEditor();
    if (hooks.afterEditor) hooks.afterEditor();
}

}  // namespace sv

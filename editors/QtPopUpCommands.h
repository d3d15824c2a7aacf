// The pop-up commands on Qt's widgets: any QLineEdit as the box a command works on (its binding
// text and character rules carried as properties of the line edit), the services of the
// commands made of the program's dialogs and the clipboard, and the wiring that lets a click on
// the main window's pop-up menu run its command. The thread of the windows only.
#pragma once

#include "editors/MacroPopUpCommands.h"

#include <functional>
#include <optional>
#include <string>

class QDialog;
class QLineEdit;
class QString;

namespace sv {

class MacroPopUpMenu;

// The binding text (tag[value] items) and the rules a line edit offers the commands.
void SetPopUpBinding(QLineEdit& box, const std::string& bindingText);
void SetPopUpRules(QLineEdit& box, MacroBoxRules rules);

// A line edit seen by the commands; positions are converted between the box's characters and
// the UTF-8 bytes of the commands.
class LineEditTextBox : public IPopUpTextBox {
public:
    explicit LineEditTextBox(QLineEdit& box) : box_(box) {}
    std::string Text() const override;
    std::size_t SelStart() const override;
    std::size_t SelLength() const override;
    void SetText(const std::string& text, std::size_t caret) override;
    void SetSelection(std::size_t start, std::size_t length) override;
    std::string BindingItem(const std::string& tag) const override;
    MacroBoxRules Rules() const override;

private:
    QLineEdit& box_;
};

// Offsets between a text's characters (as Qt counts them) and its UTF-8 bytes.
std::size_t Utf8Offset(const QString& text, int index);
int QtIndex(const QString& text, std::size_t offset);

// The text on the application's clipboard; nothing when it holds none.
std::optional<std::string> ClipboardText();

// The services made of the program's windows: the image-file open dialog, the save dialog and
// the folder picker (all through the file dialog runner), the file and folder list dialog run
// by runModal (exec() when empty), and the application's clipboard. formsEnable and the
// windows that take commands are left for their owners to fill.
PopUpServices QtPopUpServices(std::function<int(QDialog&)> runModal = {});

// A click on the menu runs its command on the menu's box, and the menu offers only the commands
// that `commands` can run. Both must live as long as the menu.
void ConnectMacroCommands(MacroPopUpMenu& menu, MacroPopUpCommands& commands);

}  // namespace sv

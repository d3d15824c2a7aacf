// The macro pop-up menu of the template boxes: a box's pop-up button prepares the menu for the
// box (InitMacroMenu), adds one item per macro or command (AddMacroMenuItem) and shows it at the
// mouse (ShowMacroMenu). An item carries its command ("<name>", "*<name>" for a macro that
// replaces the whole text, ":" and a parameter behind); a click hands the command and the box
// to the command handler. The main window owns the one menu and installs it.
// The thread of the windows only.
#pragma once

#include <QLineEdit>
#include <QMenu>
#include <QPointer>

#include <functional>
#include <string>
#include <vector>

class QAction;
class QWidget;

namespace sv {

class clsMacros;

// gPopUpBusy: true while a pop-up menu is prepared or shown (the boxes skip their caret
// handling then).
bool& gPopUpBusy();

class MacroPopUpMenu {
public:
    // Runs an item's command on the box it was opened for.
    using CommandHandler = std::function<void(const std::string& command, QLineEdit* textBox)>;

    // The menu belongs to the owner window; the macro table answers AddMacroMenuItem.
    MacroPopUpMenu(QWidget* owner, clsMacros& macros);
    ~MacroPopUpMenu();
    MacroPopUpMenu(const MacroPopUpMenu&) = delete;
    MacroPopUpMenu& operator=(const MacroPopUpMenu&) = delete;

    // Prepares the menu for the box: the box is disabled and enabled again and gets the focus
    // when visible, every item but the first is removed and the box becomes the pop-up target.
    // True when the box's caret or selection lies outside any macro (CheckMacroAtCaret).
    bool InitMacroMenu(QLineEdit& textBox);
    // Fills the spare last item with the macro's caption (its pop-up text when the caption is
    // empty) and command, then adds a new spare item. An unknown name shows "Invalid macro: "
    // and the name in a message box and adds nothing.
    void AddMacroMenuItem(const std::string& name, const std::string& caption, const std::string& parameter);
    // Removes the spare last item when asked, then shows the menu at the mouse. The menu does not
    // wait for a choice: afterCommand runs once the chosen item's command has run (nothing runs
    // when the menu closes without a choice; showing the menu again drops it).
    void ShowMacroMenu(bool removeSpare, std::function<void()> afterCommand = {});
    // The menu of a list text's macros and commands ("<$CL><$DD><OutputRoot>...") for the box:
    // a command shows its own pop-up text, a macro its pop-up text, a blank and "*" when it
    // replaces the whole text; unknown tokens and commands that are not offered give no item.
    void ShowMacroListMenu(QLineEdit& textBox, const std::string& listText, std::function<void()> afterCommand = {});

    // The box the menu works on (gPopUpTextBox); null when none.
    QLineEdit* PopUpTextBox() const { return target_; }
    QMenu& Menu() const { return *menu_; }
    // The items in order (item 0 first) and the command each carries.
    std::vector<QAction*> Items() const { return items_; }
    static std::string Command(const QAction& item);

    // What a click runs; empty: nothing.
    CommandHandler onCommand;
    // Whether a list menu offers a catalogue entry (its name, "$SD"); empty: every entry.
    std::function<bool(const std::string& name)> isOffered;

private:
    QAction* AddSpare();

    clsMacros& macros_;
    QPointer<QMenu> menu_;  // the owner window may delete it first; this object deletes it last
    std::vector<QAction*> items_;
    QPointer<QLineEdit> target_;
    std::function<void()> afterCommand_;
};

// The menu ShowMacroListMenu-style callers use (null: none); returns the previous one.
MacroPopUpMenu* SetMacroPopUpMenu(MacroPopUpMenu* menu);
MacroPopUpMenu* gMacroPopUpMenu();

// The name-template editor, shown by ShowFileNameEditor: the main window first writes its panels
// into the project document, the editor is shown modally, and the main window then owns the
// pop-up menus again. Each step is a hook of the editor that its owner fills; an empty hook is
// skipped.
struct FileNameEditorHooks {
    std::function<void()> saveConfigLocal;
    std::function<void()> showEditor;
    std::function<void()> afterEditor;
};
void ShowFileNameEditor(const FileNameEditorHooks& hooks);

}  // namespace sv

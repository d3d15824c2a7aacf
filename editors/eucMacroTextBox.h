// The macro text box: one part of a name template (folder, file name, extension) typed as plain
// text with macros such as <SessionID>, shown again below in readable form (each macro as its
// description). It refuses the characters its part may not hold (chosen by its caption), keeps
// macro tokens whole (a click inside a token selects it; Delete and Backspace do not cut one),
// cleans the text after each change and offers the macros and commands of its list through the
// main window's pop-up menu. It may show and set a text-box field of a panel model.
// The thread of the windows only.
#pragma once

#include "editors/MacroTextRules.h"
#include "panels/ChangeListeners.h"

#include <QLineEdit>
#include <QWidget>

#include <functional>
#include <string>

class QLabel;
class QToolButton;

namespace sv {

class ControlField;
class MacroPopUpMenu;
class clsMacros;
class eucMacroTextBox;

// A box of the macro text box: its keys, pastes and drops go through the owner's rules before
// they change the text.
class MacroLineEdit : public QLineEdit {
public:
    MacroLineEdit(eucMacroTextBox& owner, QWidget* parent);
    // True while a key typed by the user is being applied.
    bool Typing() const { return typing_; }
    // Inserts text at the caret as pasted text: through the owner's rules.
    void PasteText(const std::string& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    bool Refuses(const QKeyEvent& event) const;

    eucMacroTextBox& owner_;
    bool typing_ = false;
};

class eucMacroTextBox : public QWidget {
public:
    // The table gives the known macros and their pop-up texts; it must outlive the box.
    explicit eucMacroTextBox(clsMacros& macros, QWidget* parent = nullptr);

    // The macros and commands the list button offers, as a run of tokens
    // ("<$CL><$DD><OutputRoot><$SD>"); empty when the box is read-only.
    std::string cList;

    // cList and both boxes emptied.
    void Init();
    // True when cList holds the text.
    bool IsMacroPresent(const std::string& sMacro) const;
    // Shows the parts when there is a template or a list, locks both boxes (button-face colour)
    // when there is no list, and shows the list button only with a list.
    void Init2();

    // The caption above the boxes; it chooses the character rules.
    std::string sName() const;
    void SetName(const std::string& caption);
    MacroBoxRules Rules() const { return rules_; }

    // The template; setting it puts the caret after its last character.
    std::string text() const;
    void setText(const std::string& value);

    // Makes the code box the pop-up target and runs a pop-up command on it ("<$CL>").
    void ProcPopUpItem(const std::string& sIn);

    // Shows the text-box field and sets it whenever the template changes (the binding text
    // becomes the box's); the box follows the field's changes while it is bound. Binding another
    // field lets the first go. The field must outlive the box's use of it; the box's listener on
    // it goes with the box.
    void Bind(ControlField& field);
    // The tag[value] items the commands read (filesave, defext, filefilters, filetitle, dirtitle).
    void SetBindingText(const std::string& bindingText);

    // The menu the list button opens; by default the main window's (gMacroPopUpMenu).
    void SetPopUpMenu(MacroPopUpMenu* menu) { menu_ = menu; }

    // Raised after every change of the template has been processed.
    std::function<void()> onChange;

    QLabel& lblName() const { return *lblName_; }
    MacroLineEdit& txtCode() const { return *txtCode_; }
    MacroLineEdit& txtRead() const { return *txtRead_; }
    QToolButton& cmdList() const { return *cmdList_; }

    // Keeps tokens whole after a click or key in a box: selects the token the caret is in and
    // enables the list button only outside tokens.
    void CheckCaret(MacroLineEdit& box);
    // Trims and cleans the template now (when the code box loses the focus).
    void FinishTyping();

private:
    MacroPopUpMenu* PopUpMenu() const;
    void CodeChanged();
    void ListClicked();

    clsMacros& macros_;
    QLabel* lblName_;
    MacroLineEdit* txtCode_;
    MacroLineEdit* txtRead_;
    QToolButton* cmdList_;
    MacroBoxRules rules_ = MacroBoxRules::None;
    MacroPopUpMenu* menu_ = nullptr;
    ControlField* field_ = nullptr;
    ChangeListeners::Subscription fieldChange_;
    bool cleaning_ = false;
};

}  // namespace sv

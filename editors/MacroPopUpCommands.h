// The commands of the macro pop-up menu, without widgets: a chosen item's command text runs on
// the box the menu was opened for (IPopUpTextBox): insert or replace macros and pattern
// symbols, put back a default, clear, copy, paste, fill the box from a file, folder or list
// dialog, or hand the command to a report or support window. The dialogs, the clipboard and
// the windows that take commands are services the window layer gives (PopUpServices); a
// command whose service is missing is not offered in any menu. One thread, like the windows.
#pragma once

#include "editors/MacroTextRules.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace sv {

class clsMacros;

// The text box a command works on. Positions are byte offsets into Text() on character
// boundaries; a selection is its start and length (length 0: the caret).
class IPopUpTextBox {
public:
    virtual ~IPopUpTextBox() = default;
    virtual std::string Text() const = 0;
    virtual std::size_t SelStart() const = 0;
    virtual std::size_t SelLength() const = 0;
    // Replaces the whole text and puts the caret at `caret` with nothing selected; the box's own
    // change handling (clean-up of a macro text box) runs on the new text.
    virtual void SetText(const std::string& text, std::size_t caret) = 0;
    virtual void SetSelection(std::size_t start, std::size_t length) = 0;
    // The value of a tag[value] item of the box's binding text (filesave, defext, filefilters,
    // filetitle, dirtitle); "" when there is none.
    virtual std::string BindingItem(const std::string& tag) const = 0;
    // The character rules the box applies to typed and pasted text.
    virtual MacroBoxRules Rules() const = 0;
};

// True when the caret and the selection lie outside every macro token. When not and select is
// true, the whole token ("<" through ">") is selected when both its ends are found.
bool CheckMacroAtCaret(IPopUpTextBox& box, bool select);

// What the commands need of the windows. An empty function: that service is absent.
struct PopUpServices {
    // The open dialog for one file, starting at a path, with "desc|pat;pat|" filters and a title
    // (each "" for the dialog's default). The chosen path; "" when cancelled.
    std::function<std::string(const std::string& start, const std::string& filters, const std::string& title)>
        openFile;
    // The save dialog starting at a path, offering the types ("*.csv;*.txt") and all files,
    // with a default extension. The chosen path; "".
    std::function<std::string(const std::string& start, const std::string& types, const std::string& defext)>
        saveFile;
    // The folder dialog starting at a folder, with a title. The chosen folder; "".
    std::function<std::string(const std::string& start, const std::string& title)> selectFolder;
    // The file and folder list dialog filled from a list text (quoted paths), with a file
    // filter. Its list text when closed with OK; nothing when cancelled.
    std::function<std::optional<std::string>(const std::string& list, const std::string& filter)> fileList;
    // The clipboard: its text (nothing when it holds none); emptied and then given a text.
    std::function<std::optional<std::string>()> clipboardText;
    std::function<void(const std::string&)> setClipboardText;
    // The program's windows disabled (false) while a dialog is open, enabled again (true).
    std::function<void(bool enable)> formsEnable;
    // Windows that take commands: the Reports panel (a new report of the command's type, a
    // preset report by parameter), the support request (files by parameter), the name-template
    // editor's sample file (the Input panel's source, or picked with the image picker).
    std::function<void(const std::string& command)> newReport;
    std::function<void(const std::string& parameter)> presetReport;
    std::function<void(const std::string& parameter)> submitFiles;
    std::function<void()> useInputSource;
    std::function<void()> selectSampleFile;
};

class MacroPopUpCommands {
public:
    MacroPopUpCommands(clsMacros& macros, PopUpServices services);

    // gDefaultFolderTemplate and gDefaultFileTemplate: what "<$DD>" and "<$DF>" put into the box
    // (the name-template editor and the Output panel set them).
    std::string defaultFolderTemplate;
    std::string defaultFileTemplate;

    // Runs a command text ("<$SD>", "<$PREP>:PSTD", "*<OutputRoot>", "<SessionID>") on the box.
    void DoPopUpCommand(IPopUpTextBox& box, const std::string& text);

    // Whether a menu may offer the catalogue entry (a name without "<" ">"): every macro, and
    // each command whose service is present. "$SEP" is the separator line.
    bool IsOffered(std::string_view name) const;

    // Fills the box from the open dialog, started at the box's text with its macros expanded
    // (unknown ones dropped); a failure shows "FileOpen" with the error, the box keeps its text.
    void SelectFileIntoTextBox(IPopUpTextBox& box, const std::string& filters, const std::string& title);

    PopUpServices& Services() { return services_; }

private:
    std::string ExpandedStart(const std::string& text);
    std::string WithFormsDisabled(const std::function<std::string()>& dialog);
    void SelectFolder(IPopUpTextBox& box);
    void SelectOrSaveFile(IPopUpTextBox& box);
    bool RunWindowCommand(const std::string& command, const std::string& parameter);

    clsMacros& macros_;
    PopUpServices services_;
};

// Replaces the box's selection by the text (inserts it at the caret); the caret follows it.
void ReplaceSelection(IPopUpTextBox& box, const std::string& text);

}  // namespace sv

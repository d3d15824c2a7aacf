// Message boxes without a display dependency. Core code asks through ShowMessageBox;
// the GUI installs a handler that shows a real dialog. With no handler (no display,
// windowless runs, tests) the message goes to standard error and the default answer
// is returned at once: a message box never blocks a run that has no window.
#pragma once

#include <functional>
#include <string>

namespace sv {

// Title of message boxes that name no other.
inline constexpr const char* kAppTitle = "Sortivo";

enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgIcon { None, Information, Question, Warning, Critical };
enum class MsgAnswer { Ok, Cancel, Yes, No };

struct MessageBoxRequest {
    std::string text;
    std::string title = kAppTitle;
    MsgButtons buttons = MsgButtons::Ok;
    MsgIcon icon = MsgIcon::None;
    MsgAnswer defaultAnswer = MsgAnswer::Ok;  // what a windowless run answers
    std::string details = "";  // more text the user may unfold (a list); "" for none
};

using MessageBoxHandler = std::function<MsgAnswer(const MessageBoxRequest&)>;

// Shows the message through the installed handler, or writes it to standard error
// and returns its default answer.
MsgAnswer ShowMessageBox(const MessageBoxRequest& request);

// Convenience: an OK box with the application title.
void ShowMessage(const std::string& text, const std::string& title = kAppTitle);

// A question with Yes and No, No the default: true when the answer is Yes.
bool AskYesNo(const std::string& text);

// True when a handler is installed: the program shows its message boxes in windows. Runs
// without a display record instead what a window would have shown.
bool HasMessageBoxHandler();

// Installs the handler (an empty function restores the windowless behaviour);
// returns the previous one so tests can restore it.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

}  // namespace sv

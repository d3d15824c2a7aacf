/*
 * Lets the pop-up commands, which work with plain text and UTF-8 byte offsets, act on Qt line
 * edits. A menu click reaches the handler set by ConnectMacroCommands, which wraps the clicked box
 * in a short-lived LineEditTextBox and passes it to the commands. Binding text and character rules
 * travel as dynamic properties of the box, so they have to be set before a command asks for them.
 * Dialogs and the clipboard are reached through the functions that QtPopUpServices fills in.
 */
#include "editors/QtPopUpCommands.h"

#include "editors/MacroPopUpMenu.h"
#include "foundation/CFmtStr.h"
#include "foundation/UtilFileSystem.h"
#include "foundation/ui/InterfaceHelpers.h"
#include "foundation/ui/UtilGetFolderName.h"
#include "foundation/ui/frmFileSelector.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QVariant>

#include <utility>

namespace sv {

namespace {

// The setters and the readers BindingItem and Rules share these names; a property read under
// another name would look as if it had never been set.
constexpr const char* kBindingProperty = "svPopUpBinding";
constexpr const char* kRulesProperty = "svPopUpRules";

}  // namespace

void SetPopUpBinding(QLineEdit& box, const std::string& bindingText) {
    box.setProperty(kBindingProperty, QString::fromStdString(bindingText));
}

void SetPopUpRules(QLineEdit& box, MacroBoxRules rules) { box.setProperty(kRulesProperty, static_cast<int>(rules)); }

// Qt counts UTF-16 units, so the part before the index is encoded and its bytes are counted: in
// "aéb" index 2 gives offset 3.
std::size_t Utf8Offset(const QString& text, int index) {
    return static_cast<std::size_t>(text.left(index).toUtf8().size());
}

int QtIndex(const QString& text, std::size_t offset) {
    const QByteArray bytes = text.toUtf8();
    // An offset past the end is cut to the byte count and so maps to the end of the text.
    const auto cut = static_cast<qsizetype>(std::min<std::size_t>(offset, static_cast<std::size_t>(bytes.size())));
    return static_cast<int>(QString::fromUtf8(bytes.constData(), cut).size());
}

std::string LineEditTextBox::Text() const { return box_.text().toStdString(); }

std::size_t LineEditTextBox::SelStart() const {
    // The cursor may stand at either end of a selection, so the selection's own start is taken
    // when there is one.
    const int at = box_.hasSelectedText() ? box_.selectionStart() : box_.cursorPosition();
    return Utf8Offset(box_.text(), at);
}

std::size_t LineEditTextBox::SelLength() const {
    if (!box_.hasSelectedText()) return 0;
    const QString text = box_.text();
    return Utf8Offset(text, box_.selectionEnd()) - Utf8Offset(text, box_.selectionStart());
}

void LineEditTextBox::SetText(const std::string& text, std::size_t caret) {
    const QString value = QString::fromStdString(text);
    // The index is worked out on the new text itself, before setText can run handlers that change
    // what the box holds.
    const int at = QtIndex(value, caret);
    box_.setText(value);
    // The box's change handling may have cleaned the text: the caret stays within it.
    box_.setCursorPosition(std::min(at, static_cast<int>(box_.text().size())));
}

void LineEditTextBox::SetSelection(std::size_t start, std::size_t length) {
    const QString text = box_.text();
    const int from = QtIndex(text, start);
    // Qt wants the length in its own units, so both ends are converted and subtracted; the byte
    // length would select too much after a non-ASCII character.
    box_.setSelection(from, QtIndex(text, start + length) - from);
}

std::string LineEditTextBox::BindingItem(const std::string& tag) const {
    CFmtStr items;
    items.SetStr(box_.property(kBindingProperty).toString().toStdString());
    return items.GetString(tag);
}

MacroBoxRules LineEditTextBox::Rules() const {
    const QVariant rules = box_.property(kRulesProperty);
    // The enum is stored as an int; a box that was never given rules has an invalid property and
    // counts as None.
    return rules.isValid() ? static_cast<MacroBoxRules>(rules.toInt()) : MacroBoxRules::None;
}

std::optional<std::string> ClipboardText() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (data == nullptr || !data->hasText()) return std::nullopt;
    return data->text().toStdString();
}

PopUpServices QtPopUpServices(std::function<int(QDialog&)> runModal) {
    PopUpServices services;
    services.openFile = [](const std::string& start, const std::string& filters, const std::string& title) {
        return BrowseForImageFile(start, filters, title);
    };
    services.saveFile = [](const std::string& start, const std::string& types, const std::string& defext) {
        return SaveFileDialogForExt(start, types, defext, true);
    };
    services.selectFolder = [](const std::string& start, const std::string& title) {
        std::string path = start;
        return GetFolderName(gDialogOwner(), path, title, false);
    };
    // The runner is moved into the closure, so it lives as long as the service does. The dialog is
    // built anew for each call, with the owner current at that time.
    services.fileList = [runModal = std::move(runModal)](const std::string& list,
                                                         const std::string& filter) -> std::optional<std::string> {
        frmFileSelector dialog(gDialogOwner());
        dialog.Clear();
        dialog.AddString(list);
        if (!filter.empty()) dialog.fileFilter = filter;
        if (runModal) {
            runModal(dialog);
        } else {
            dialog.exec();
        }
        // The dialog's own flag decides the outcome; the runner's return value is ignored.
        if (!dialog.bOk) return std::nullopt;
        return dialog.GetString();
    };
    services.clipboardText = &ClipboardText;
    services.setClipboardText = [](const std::string& text) {
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setText(QString::fromStdString(text));
    };
    return services;
}

void ConnectMacroCommands(MacroPopUpMenu& menu, MacroPopUpCommands& commands) {
    menu.onCommand = [&commands](const std::string& command, QLineEdit* box) {
        if (box == nullptr) return;
        // The wrapper lives only for this call, so a command must not keep a reference to it.
        LineEditTextBox target(*box);
        commands.DoPopUpCommand(target, command);
    };
    menu.isOffered = [&commands](const std::string& name) { return commands.IsOffered(name); };
}

}  // namespace sv
